/*
 * Scripts the Add Property dialog and runs it from the main window, with the dialog filled inside
 * a ScriptedModal step.
 */
#include "support/PropertyScript.h"

#include "support/ProjectFixture.h"

#include "dialogs/AddProp.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

// The step runs later, when the dialog opens, so it captures its own copy of in.
void ScriptAddPropDialog(ScriptedModal& modal, const TPropInput& in) {
    modal.Then<TfrmAddProp>([in](TfrmAddProp& dlg) {
        dlg.editPropName->setText(in.Name);
        dlg.cmbDataType->setEditText(in.Type);
        dlg.cmbDefaultPropVal->setEditText(in.Default);
        dlg.cbPointer->setChecked(in.Pointer);
        // click() also emits clicked, which setChecked() does not, and it toggles the box, so it
        // is called only when the option is wanted.
        if (in.ReadOnly)
            dlg.cbReadOnly->click();
        dlg.cbReadMethod->setChecked(in.ReadMethod);
        // When the box is disabled, in.WriteMethod is ignored without a failure.
        if (dlg.cbWriteMethod->isEnabled())
            dlg.cbWriteMethod->setChecked(in.WriteMethod);
        if (in.Array)
            dlg.cbArrayProp->click();
        if (in.Stored)
            dlg.cbStoredProp->setChecked(*in.Stored);
        EXPECT_TRUE(dlg.btnOK->isEnabled()) << in.Name.toStdString();
        dlg.btnOK->click();
        return ScriptedModal::Result(dlg);
    });
}

// The step must be queued before the handler runs, because the handler opens the dialog.
void AddPropertyAsUser(TfrmMain& form, int section, const TPropInput& in) {
    ScopedModal modal;
    ScriptAddPropDialog(*modal, in);
    form.tvExplore->setCurrentItem(SectionNode(form, section));
    // The handler is called directly, which would work even with the button disabled, so the
    // enabled state is checked first.
    ASSERT_TRUE(form.btnNewProp->isEnabled());
    form.btnNewPropClick(form.btnNewProp);
}
