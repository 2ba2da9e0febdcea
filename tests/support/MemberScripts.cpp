/*
 * Drives the window's add commands as a user would: each helper makes a tree item current, queues
 * a script for the dialog, then calls the window's click handler. That order matters, because the
 * handler works from the current item and the script must be waiting when the dialog opens. The
 * scripts capture the helper's arguments by reference, so they have to run before the helper
 * returns. RichLclUnits puts the helpers together into whole projects and collects the generated
 * units.
 */
#include "support/MemberScripts.h"

#include "dialogs/AddEvent.h"
#include "dialogs/AddMethod.h"
#include "dialogs/AddMsg.h"
#include "support/ProjectFixture.h"
#include "support/PropertyScript.h"
#include "support/ScriptedModal.h"
#include "support/ScriptedPrompter.h"
#include "wizard/TreeNodes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// The user types into a box and leaves it.
void TypeAndLeave(QLineEdit* box, const QString& text) {
    // With everything selected, insert replaces the old text, and unlike setText it respects the
    // box's validator.
    box->selectAll();
    box->insert(text);
    // Sent straight to the box, so no real focus is needed, and whatever the dialog does on
    // leaving the box is done before the next step.
    QFocusEvent event(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(box, &event);
}

} // namespace

void AddMethodAsUser(TfrmMain& form, const TMethodInput& m) {
    form.tvExplore->setCurrentItem(SectionNode(form, m.Section));
    ScopedModal modal;
    modal->Then<TfrmAddMethod>([&](TfrmAddMethod& dlg) {
        dlg.editMethodName->setText(QString::fromLatin1(m.Name));
        dlg.cmbMethodType->setCurrentIndex(m.Kind);
        // Kind is used as the list index itself, so the order of the combo box entries must match
        // the numbers in TMethodInput.
        dlg.editMethodParams->setText(QString::fromLatin1(m.Params));
        dlg.cmbReturnType->setEditText(QString::fromLatin1(m.ReturnType));
        dlg.SetAccessIndex(m.Access);
        dlg.cbAbstractMethod->setChecked(m.Abstract);
        dlg.cbOverrideMethod->setChecked(m.Override);
        dlg.btnOK->click();
        return ScriptedModal::Result(dlg);
    });
    form.btnNewMethodClick(form.btnNewMethod);
}

void AddHandlerAsUser(TfrmMain& form, const char* name, const char* type) {
    form.tvExplore->setCurrentItem(SectionNode(form, 1));
    ScopedModal modal;
    modal->Then<TfrmAddMsg>([&](TfrmAddMsg& dlg) {
        // Without a type the message is picked from the list; with one, both boxes are filled by
        // hand.
        if (!type) {
            QListWidgetItem* item =
                dlg.lbWMsgs->findItems(QString::fromLatin1(name), Qt::MatchExactly).value(0);
            // EXPECT rather than ASSERT, since ASSERT can only be used in a function returning
            // void and this script returns the dialog's result.
            EXPECT_TRUE(item) << name;
            dlg.lbWMsgs->setCurrentItem(item);
            // Making an item current raises no double-click, so the signal is emitted by hand.
            emit dlg.lbWMsgs->itemDoubleClicked(item);
        } else {
            dlg.editMsgName->setText(QString::fromLatin1(name));
            dlg.cmbMsgType->setEditText(QString::fromLatin1(type));
        }
        dlg.btnOK->click();
        return ScriptedModal::Result(dlg);
    });
    form.btnNewMsgClick(form.btnNewMsg);
}

void NewEventAsUser(TfrmMain& form, int section, const char* name, const char* type,
                    const char* params) {
    form.tvExplore->setCurrentItem(SectionNode(form, section));
    ScopedModal modal;
    modal->Then<TfrmAddEvent>([&](TfrmAddEvent& dlg) {
        TypeAndLeave(dlg.editEventName, QString::fromLatin1(name));
        dlg.cmbEventType->lineEdit()->selectAll();
        dlg.cmbEventType->lineEdit()->insert(QString::fromLatin1(type));
        // A null params leaves the box as the dialog filled it; an empty string would clear it.
        if (params)
            TypeAndLeave(dlg.editEventParams, QString::fromLatin1(params));
        dlg.btnOK->click();
        return ScriptedModal::Result(dlg);
    });
    form.btnNewEventClick(nullptr);
}

void RedeclareAsUser(TfrmMain& form, QTreeWidget& list, const char* entry, bool override) {
    TTreeNode* node = FindNode(list, QString::fromLatin1(entry));
    // A missing entry ends the helper here, before a script is queued that no dialog would use up.
    ASSERT_TRUE(node) << entry;
    list.setCurrentItem(node);
    ScopedModal modal;
    modal->Then<TfrmAddEvent>([&](TfrmAddEvent& dlg) {
        // The lists are told apart by address. For the inherited list the tick is left as the
        // dialog shows it, whatever override says.
        if (&list == form.tvStdEvents) {
            // setChecked also works on a disabled box, so this makes sure that a user could have
            // ticked it. A disabled box passes only when no tick is wanted.
            EXPECT_TRUE(dlg.cbOverrideEvent->isEnabled() || !override) << entry;
            dlg.cbOverrideEvent->setChecked(override);
        }
        dlg.btnOK->click();
        return ScriptedModal::Result(dlg);
    });
    if (&list == form.tvStdEvents)
        form.tvStdEventsDblClick(nullptr);
    else
        form.tvInhEventsDblClick(nullptr);
}

// The calls are spread over the section folders and the kinds of member, so that one unit
// exercises many forms of declaration at once.
void FillRichLclEdit(TfrmMain& f) {
    AddPropertyAsUser(f, 3,
                      {"Size", "Integer", "10", false, false, false, false, true, std::nullopt});
    AddPropertyAsUser(f, 3, {"Flag", "Boolean", "True", false, false, false, true, true, false});
    AddPropertyAsUser(f, 3,
                      {"Glyph", "TBitmap", "", false, false, false, false, false, std::nullopt});
    AddPropertyAsUser(f, 2, {"Items", "string", "", false, true, true, true, true, std::nullopt});
    AddPropertyAsUser(f, 1, {"Ratio", "Double", "", false, false, false, true, true, std::nullopt});
    AddMethodAsUser(f, {0, "Reset", 1, "", "", 0, false});
    // A protected, virtual, abstract function whose parameters come in brackets; Describe below
    // gives them without, so both ways of typing them are covered.
    AddMethodAsUser(f, {1, "Calc", 0, "(A, B: Integer)", "Integer", 2, true});
    AddMethodAsUser(f,
                    {2, "Describe", 0, "const Prefix: string; Level: Integer", "string", 1, false});
    AddHandlerAsUser(f, "LM_KEYDOWN", "TLMKeyDown");
    // No type given, so this one goes through the dialog's list.
    AddHandlerAsUser(f, "CM_MOUSEENTER");
    AddHandlerAsUser(f, "LM_SIZE", "TLMSize");
    AddHandlerAsUser(f, "WM_RECALC", "TLMessage");
    NewEventAsUser(f, 3, "OnSelectionChange", "TNotifyEvent");
    // TValidateEvent is a type of the project's own, hence the parameters; the other two events
    // name existing types.
    NewEventAsUser(f, 3, "OnValidate", "TValidateEvent", "Sender: TObject; var Accept: Boolean");
    NewEventAsUser(f, 2, "OnUtf8Check", "TUTF8KeyPressEvent");
    for (const char* entry : {"OnKeyDown: TKeyEvent", "OnChange: TNotifyEvent",
                              "OnEditingDone: TNotifyEvent", "OnUTF8KeyPress: TUTF8KeyPressEvent",
                              "OnMouseWheel: TMouseWheelEvent", "OnDragOver: TDragOverEvent"})
        RedeclareAsUser(f, *f.tvInhEvents, entry, true);
}

// OnClick is redeclared without the override and the rest with it, so both forms end up in one
// unit.
void FillRichLclControl(TfrmMain& f) {
    RedeclareAsUser(f, *f.tvStdEvents, "OnClick: TNotifyEvent", false);
    for (const char* entry :
         {"OnEnter: TNotifyEvent", "OnKeyPress: TKeyPressEvent", "OnStartDock: TStartDockEvent",
          "OnMouseEnter: TNotifyEvent", "OnMouseWheel: TMouseWheelEvent",
          "OnUTF8KeyPress: TUTF8KeyPressEvent"})
        RedeclareAsUser(f, *f.tvStdEvents, entry, true);
}

namespace {

// Fill runs on a form whose project already has this class and ancestor, and it must suit that
// ancestor, since it looks up events by name.
struct RichProject {
    const char* ClassName;
    const char* Ancestor;
    void (*Fill)(TfrmMain&);
};

const RichProject RichProjects[] = {
    {"TMyEdit", "TEdit", FillRichLclEdit},
    {"TMyCtl", "TCustomControl", FillRichLclControl},
};

} // namespace

std::vector<TPascalSource> RichLclUnits() {
    // Outlives every fixture below, so the count at the end covers all the projects.
    ScopedPrompter prompts;
    std::vector<TPascalSource> sources;
    for (const RichProject& p : RichProjects) {
        ProjectFixture fixture(QString::fromLatin1(p.ClassName), QString::fromLatin1(p.Ancestor),
                               tgLcl);
        p.Fill(fixture.Form);
        // The file is named after the unit because Free Pascal expects the two to match. Text and
        // name are both taken before the fixture goes at the end of the turn.
        sources.push_back({fixture.Form.GetOutputCode(),
                           fixture.Form.State().FUnitName + QStringLiteral(".pas")});
    }
    // A box shown on the way means that a command met something unexpected; its text becomes the
    // failure message, and the sources are still returned.
    EXPECT_EQ(prompts->Count(), 0) << prompts->Texts().join(u'\n').toStdString();
    return sources;
}
