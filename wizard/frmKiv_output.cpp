// Unit assembly, View Output, Export and the module hand-off.
#include "wizard/frmKiv.h"

#include "core/Project.h"
#include "core/UnitAssembly.h"
#include "platform/Errors.h"
#include "platform/Prompts.h"
#include "platform/ToolsApi.h"
#include "wizard/CodeEditor.h"
#include "wizard/ModCreator.h"
#include "wizard/TreeNodes.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QTreeWidget>

namespace {

// The first steps of both output commands: pending code saved or dropped, then the unit in
// the editor, read-only, with the class node selected.
void ShowUnit(TfrmMain& form, QObject* Sender) {
    form.SaveCodeChanges(Sender);
    form.SetModified(false);
    if (TTreeNode* classes = ClassesNode(*form.tvExplore))
        form.tvExplore->setCurrentItem(classes);
    const QString unit = form.GetOutputCode();
    if (TTreeNode* classNode = ClassNode(*form.tvExplore))
        form.tvExplore->setCurrentItem(classNode);
    form.memoCode->SetCodeText(unit);
    form.memoCode->setReadOnly(true);
}

} // namespace

QString TfrmMain::GetOutputCode() {
    if (!FTable)
        return {};
    return AssembleUnit(TProject(*FTable), FTarget,
                        {FUnitName, FCompClassName, FAncestorName, FAncestorClass})
        .Text;
}

QString TfrmMain::GetUsesClause() {
    return UsesClause(FAncestorClass, FTarget);
}

void TfrmMain::GetData(TTreeNode* Node, QStringList& DeclList, QStringList& CodeList) {
    if (!Node || !FTable)
        return;
    AppendFolderData(TProject(*FTable).Children(NodeKey(Node)), DeclList, CodeList);
}

void TfrmMain::BuildUnit() {
    // Without an IDE the unit would be lost once the window closes; the error keeps it open.
    if (!ToolServices)
        throw Exception(QStringLiteral("There is no IDE to take the unit."));
    auto* creator = new TModCreator;
    const auto freeCreator = qScopeGuard([creator] { creator->Release(); });
    if (TIModuleInterface* module = ToolServices->ModuleCreate(creator, ExportModuleFlags))
        module->Release();
}

void TfrmMain::btnViewOutputClick(QObject* Sender) {
    ShowUnit(*this, Sender);
}

void TfrmMain::btnOutToDelphiClick(QObject* Sender) {
    IOTAActionServices* actions =
        BorlandIDEServices ? BorlandIDEServices->ActionServices() : nullptr;
    ShowUnit(*this, Sender);
    if (!CheckBeforeExport())
        return;
    if (QFileInfo::exists(FUnitFileName)) {
        switch (ConfirmYesNoCancel(
            FUnitFileName + QStringLiteral(" already exists. Do you want to replace it?"), mrNo)) {
        case mrYes:
            BuildUnit();
            break;
        case mrNo:
            if (actions)
                actions->OpenFile(FUnitFileName);
            break;
        default:
            return;
        }
    } else {
        BuildUnit();
    }
    close();
}
