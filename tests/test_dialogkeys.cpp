// The keys every dialog shares, through a real modal run: what exec() returns is what the
// commands read.
#include "dialogs/DialogKeys.h"
#include "platform/Prompts.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

struct KeysDialog : QDialog {
    KeysDialog() {
        auto* layout = new QHBoxLayout(this);
        for (QWidget* w : std::initializer_list<QWidget*>{Field, Browse, Ok, Cancel})
            layout->addWidget(w);
        connect(Ok, &QPushButton::clicked, this, [this] { done(mrOk); });
        connect(Cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
        connect(Browse, &QPushButton::clicked, this, [this] { ++Browsed; });
        SetDialogKeys(*this, *Ok, {Browse});
    }
    QLineEdit* Field = new QLineEdit(this);
    QPushButton* Browse = new QPushButton(QStringLiteral("..."), this);
    QPushButton* Ok = new QPushButton(QStringLiteral("OK"), this);
    QPushButton* Cancel = new QPushButton(QStringLiteral("Cancel"), this);
    int Browsed = 0;
};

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
        QTimer::singleShot(0, &dialog, [&] {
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
    dialog.show();
    Press(dialog.Field, Qt::Key_Return, "\r");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_EQ(dialog.Browsed, 0);
}

} // namespace
