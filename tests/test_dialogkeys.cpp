// The keys every dialog shares, through a real modal run: what exec() returns is what the
// commands read.
#include "core/WizardState.h"
#include "dialogs/AddEvent.h"
#include "dialogs/AddMethod.h"
#include "dialogs/AddMsg.h"
#include "dialogs/AddProp.h"
#include "dialogs/DialogKeys.h"
#include "dialogs/DialogLayout.h"
#include "platform/Prompts.h"
#include "wizard/TreeNodes.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Sends key events to dialogs and checks how they end, first on a bare dialog with a field, a side
// button, OK and Cancel, then on the Add dialogs, which a table describes by functions to create,
// fill and check them. As exec() blocks, each action is queued with a zero timer beforehand and
// runs inside the dialog's own event loop. An action that leaves the dialog open records a failure
// and ends it with -1, so that a key without effect cannot hang the run. The last test feeds
// hand-made events to IsFocusExit.
struct KeysDialog : QDialog {
    KeysDialog() {
        auto* layout = new QHBoxLayout(this);
        // The widgets exist by now, because member initialisers run before the constructor's body.
        // They are listed in visual order, which is not tied to the order they were created in.
        for (QWidget* w : std::initializer_list<QWidget*>{Field, Browse, Ok, Cancel})
            layout->addWidget(w);
        connect(Ok, &QPushButton::clicked, this, [this] { done(mrOk); });
        connect(Cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
        connect(Browse, &QPushButton::clicked, this, [this] { ++Browsed; });
        // Comes after the widgets are set up. The tests below expect OK to be the default button
        // afterwards and the side button to have lost its automatic default.
        SetDialogKeys(*this, *Ok, {Browse});
    }
    QLineEdit* Field = new QLineEdit(this);
    QPushButton* Browse = new QPushButton(QStringLiteral("..."), this);
    QPushButton* Ok = new QPushButton(QStringLiteral("OK"), this);
    QPushButton* Cancel = new QPushButton(QStringLiteral("Cancel"), this);
    // Counts presses of the side button; it must stay 0 when Enter is meant for OK.
    int Browsed = 0;
};

// sendEvent delivers the key before it returns and does not take ownership, so the event can live
// on the stack and callers can look at the result at once. A key the target does not accept moves
// on to its parent, which is how the dialog gets to see it.
void Press(QWidget* target, int key, const QString& text = QString()) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
}

TEST(DialogKeys, ExecEndsWithOkOnEnterAndCancelOnEscapeOrTheCloseBox) {
    const struct {
        const char* what;
        std::function<void(KeysDialog&)> act;
        int result;
    } cases[] = {
        {"Enter in a field", [](KeysDialog& d) { Press(d.Field, Qt::Key_Return, "\r"); }, mrOk},
        {"Enter on the side button",
         [](KeysDialog& d) {
             // The case needs the focus on this button, because an automatic default button would
             // take Enter for itself once focused.
             d.Browse->setFocus();
             Press(d.Browse, Qt::Key_Return, "\r");
         },
         mrOk},
        {"Escape", [](KeysDialog& d) { Press(d.Field, Qt::Key_Escape); }, mrCancel},
        {"close box", [](KeysDialog& d) { d.close(); }, mrCancel},
        {"Cancel", [](KeysDialog& d) { d.Cancel->click(); }, mrCancel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        KeysDialog dialog;
        // The dialog is passed as context, so the call is dropped if the dialog is destroyed
        // first. Capturing by reference works because exec() keeps this scope alive until the
        // action has run.
        QTimer::singleShot(0, &dialog, [&] {
            // Keyboard focus only takes effect in the active window, and a test run cannot count
            // on the window system to activate it.
            QApplication::setActiveWindow(&dialog);
            c.act(dialog);
            if (dialog.isVisible()) {
                ADD_FAILURE() << "the dialog is still open";
                dialog.done(-1);
            }
        });
        EXPECT_EQ(dialog.exec(), c.result);
        EXPECT_EQ(dialog.Browsed, 0);
        EXPECT_TRUE(dialog.Ok->isDefault());
        EXPECT_FALSE(dialog.Browse->autoDefault());
    }
}

TEST(DialogKeys, EnterDoesNothingWhileOkIsOff) {
    KeysDialog dialog;
    dialog.Ok->setEnabled(false);
    // Shown without exec(), as nothing is expected to end the dialog and a modal loop would not
    // return.
    dialog.show();
    Press(dialog.Field, Qt::Key_Return, "\r");
    EXPECT_TRUE(dialog.isVisible());
    // A new dialog's result is 0, so this shows that it was not finished with some other code
    // either.
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_EQ(dialog.Browsed, 0);
}

// The four Add dialogs, each filled in far enough for OK: the box the user is in, and what
// the wizard state must read once OK has been pressed by Enter from that box.
struct AddDialog {
    const char* what;
    // The dialog gets the state by reference and writes its results there, so the state must
    // outlive the dialog.
    std::function<std::unique_ptr<QDialog>(TWizardState&)> make;
    // Returns the box that gets the focus and the key, so that Enter comes from the place where
    // the user typed last.
    std::function<QWidget*(QDialog&)> fill;
    std::function<void(const TWizardState&)> check;
};

// The cast is not checked at run time, so a fill function may only be given the dialog made by its
// own row.
template <class D> D& As(QDialog& d) {
    return static_cast<D&>(d);
}

const AddDialog AddDialogs[] = {
    {"Add Property",
     [](TWizardState& s) { return std::make_unique<TfrmAddProp>(s, img::Published); },
     [](QDialog& d) -> QWidget* {
         auto& f = As<TfrmAddProp>(d);
         f.editPropName->setText(QStringLiteral("Size"));
         f.cmbDataType->setCurrentText(QStringLiteral("Integer"));
         return f.editPropName;
     },
     [](const TWizardState& s) {
         EXPECT_EQ(s.FPropName, QStringLiteral("Size"));
         EXPECT_EQ(s.FPropDataType, QStringLiteral("Integer"));
     }},
    {"Add Method", [](TWizardState& s) { return std::make_unique<TfrmAddMethod>(s, img::Public); },
     [](QDialog& d) -> QWidget* {
         auto& f = As<TfrmAddMethod>(d);
         f.editMethodName->setText(QStringLiteral("Recount"));
         f.cmbMethodType->setCurrentText(QStringLiteral("Procedure"));
         f.editMethodParams->setText(QStringLiteral("Step: Integer"));
         return f.editMethodParams;
     },
     [](const TWizardState& s) {
         EXPECT_EQ(s.FMethodName, QStringLiteral("Recount"));
         // The parameters were typed without parentheses and the focus never left their box, so
         // Enter itself must have led to the completed text.
         EXPECT_EQ(s.FMethodParams, QStringLiteral("(Step: Integer)"));
     }},
    {"Add Message Handler", [](TWizardState& s) { return std::make_unique<TfrmAddMsg>(s); },
     [](QDialog& d) -> QWidget* {
         auto& f = As<TfrmAddMsg>(d);
         f.editMsgName->setText(QStringLiteral("WMRecount"));
         return f.editMsgName;
     },
     [](const TWizardState& s) { EXPECT_EQ(s.FMsgName, QStringLiteral("WMRecount")); }},
    // Enter in the name box must complete the name as leaving the box does.
    {"Add Event, Enter in the name",
     [](TWizardState& s) {
         return std::make_unique<TfrmAddEvent>(
             s, QStringList{QStringLiteral("OnChange: TNotifyEvent")}, QStringList(),
             img::Published);
     },
     [](QDialog& d) -> QWidget* {
         auto& f = As<TfrmAddEvent>(d);
         // The small first letter is deliberate: the name must be matched with the OnChange entry
         // and stored in that entry's spelling.
         f.editEventName->setText(QStringLiteral("onChange"));
         return f.editEventName;
     },
     [](const TWizardState& s) {
         EXPECT_EQ(s.FEventName, QStringLiteral("OnChange"));
         // The fill step enters no type, so TNotifyEvent can only come from the entry "OnChange:
         // TNotifyEvent".
         EXPECT_EQ(s.FEventType, QStringLiteral("TNotifyEvent"));
         EXPECT_TRUE(s.FInheritedEvent);
     }},
    {"Add Event, Enter in the parameters",
     [](TWizardState& s) {
         return std::make_unique<TfrmAddEvent>(s, QStringList(), QStringList(), img::Published);
     },
     [](QDialog& d) -> QWidget* {
         auto& f = As<TfrmAddEvent>(d);
         f.editEventName->setText(QStringLiteral("OnRecount"));
         f.cmbEventType->setCurrentText(QStringLiteral("TRecountEvent"));
         f.editEventParams->setText(QStringLiteral("Sender: TObject; Step: Integer"));
         return f.editEventParams;
     },
     [](const TWizardState& s) {
         EXPECT_EQ(s.FEventName, QStringLiteral("OnRecount"));
         // As with the method's parameters, the text is completed by Enter from within the box,
         // here with two parameters in the list.
         EXPECT_EQ(s.FEventParams, QStringLiteral("(Sender: TObject; Step: Integer)"));
     }},
};

TEST(DialogKeys, TheAddDialogsEndWithOkOnEnterAndCancelOnEscapeOrCancel) {
    const struct {
        const char* what;
        std::function<void(QDialog&, QWidget* box)> act;
        int result;
    } keys[] = {
        {"Enter in the box", [](QDialog&, QWidget* box) { Press(box, Qt::Key_Return, "\r"); },
         mrOk},
        {"keypad Enter in the box", [](QDialog&, QWidget* box) { Press(box, Qt::Key_Enter, "\r"); },
         mrOk},
        {"Escape in the box", [](QDialog&, QWidget* box) { Press(box, Qt::Key_Escape); }, mrCancel},
        {"Enter on Cancel",
         [](QDialog& d, QWidget*) {
             auto* cancel = d.findChild<QPushButton*>(QStringLiteral("btnCancel"));
             // Cancel is the exception to Enter meaning OK: with the focus on it, Enter presses
             // Cancel, while on the side button of KeysDialog it still ends with OK.
             cancel->setFocus();
             Press(cancel, Qt::Key_Return, "\r");
         },
         mrCancel},
        {"close box", [](QDialog& d, QWidget*) { d.close(); }, mrCancel},
    };
    for (const AddDialog& dialog : AddDialogs) {
        // Each of the five dialog rows meets each of the five keys, which makes 25 modal runs, and
        // the trace names the pair that failed.
        for (const auto& key : keys) {
            SCOPED_TRACE(std::string(dialog.what) + ", " + key.what);
            // Declared before the dialog so that it is destroyed after it, since the dialog was
            // created with this state.
            TWizardState state;
            std::unique_ptr<QDialog> d = dialog.make(state);
            // Filled in once shown: showing the dialog sets its boxes up afresh.
            QTimer::singleShot(0, d.get(), [&] {
                QApplication::setActiveWindow(d.get());
                QWidget* box = dialog.fill(*d);
                box->setFocus();
                // Makes sure the fill step was enough. With OK still disabled, Enter would do
                // nothing and the failure would look like a fault in the key handling.
                EXPECT_TRUE(d->findChild<QPushButton*>(QStringLiteral("btnOK"))->isEnabled());
                key.act(*d, box);
                if (d->isVisible()) {
                    ADD_FAILURE() << "the dialog is still open";
                    d->done(-1);
                }
            });
            const int result = d->exec();
            EXPECT_EQ(result, key.result);
            // The state is only read after OK; what a cancelled dialog leaves in it is not tested
            // here.
            if (result == mrOk)
                dialog.check(state);
        }
    }
}

TEST(DialogKeys, EnterInAnAddDialogDoesNothingWhileOkIsOff) {
    for (const AddDialog& dialog : AddDialogs) {
        SCOPED_TRACE(dialog.what);
        TWizardState state;
        std::unique_ptr<QDialog> d = dialog.make(state);
        d->show();
        auto* ok = d->findChild<QPushButton*>(QStringLiteral("btnOK"));
        // The precondition of the test: a dialog just opened lacks what OK needs. If OK were
        // enabled, Enter would rightly close the dialog and the checks below would mean nothing.
        ASSERT_FALSE(ok->isEnabled());
        // No control may have the focus yet, in which case focusWidget() is null and the key goes
        // to the dialog itself.
        QWidget* focus = d->focusWidget() ? d->focusWidget() : d.get();
        Press(focus, Qt::Key_Return, "\r");
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(d->result(), 0);
    }
}

// The dialogs complete a box's text when the user leaves it, not when the window loses focus.
TEST(DialogLayout, OnlyLeavingForAnotherControlIsAFocusExit) {
    struct Case {
        QEvent::Type type;
        Qt::FocusReason reason;
        bool exit;
    };
    // Leaving by Tab, mouse or code counts. Switching to another window or opening a popup also
    // sends FocusOut, but the user is still in the box and would see unfinished text being
    // changed. Gaining focus never counts, whatever the reason.
    const Case cases[] = {
        {QEvent::FocusOut, Qt::TabFocusReason, true},
        {QEvent::FocusOut, Qt::BacktabFocusReason, true},
        {QEvent::FocusOut, Qt::MouseFocusReason, true},
        {QEvent::FocusOut, Qt::OtherFocusReason, true},
        {QEvent::FocusOut, Qt::ActiveWindowFocusReason, false},
        {QEvent::FocusOut, Qt::PopupFocusReason, false},
        {QEvent::FocusIn, Qt::TabFocusReason, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << ", reason " << c.reason);
        const QFocusEvent event(c.type, c.reason);
        EXPECT_EQ(IsFocusExit(event), c.exit);
    }
    // The function accepts an event of any type, so it must look at the type before treating the
    // event as a focus event with a reason.
    EXPECT_FALSE(IsFocusExit(QEvent(QEvent::KeyPress)));
}

} // namespace
