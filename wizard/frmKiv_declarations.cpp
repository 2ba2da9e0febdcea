// The property, method, message handler and delete commands.
#include "wizard/frmKiv.h"

#include "dialogs/AddProp.h"
#include "platform/Modal.h"
#include "platform/Prompts.h"
#include "wizard/Fields.h"
#include "wizard/TreeNodes.h"

#include <QTreeWidget>

// Add Property ----------------------------------------------------------------------------------

void TfrmMain::btnNewPropClick(QObject* Sender) {
    TTreeNode* folder = tvExplore->currentItem();
    if (!FTable || !folder)
        return;
    // Only a section that takes properties; the command is off everywhere else.
    const int folderImage = NodeImage(folder);
    if (folderImage < img::Protected || folderImage > img::Published)
        return;
    if (RunModalDialog(frmAddProp, State(), folderImage, this) != mrOk)
        return;
    // A folder shows no code, so no edit can be pending here; were one left all the same, the
    // selections below would offer to store it into a record it was not typed for.
    SetModified(false);

    if (DeclarationScan(*FTable, FPropName).NameFound) {
        ErrorBox(PropertyExistsMessage(FPropName));
        return;
    }
    TAddPropertyRecords records = AddPropertyRecords(State(), folderImage);

    TTreeNode* property = AddDecNode(folder, records.Property);
    if (!property)
        return;
    AlphaSort(folder);
    tvExplore->setCurrentItem(property);
    const int propertyKey =
        LocateKey(NodeKey(property)) ? FTable->FieldByName(fld::Key).AsInteger() : 0;

    const TTreeNode* classNode = ClassNode(*tvExplore);
    if (TTreeNode* privateNode = SectionNode(classNode, TSection::Private)) {
        records.Field.ParentKey = propertyKey;
        AddDecNode(privateNode, records.Field);
        AlphaSort(privateNode);
    }
    UpdateConstructor();
    tvExplore->setCurrentItem(property);

    TTreeNode* protectedNode = SectionNode(classNode, TSection::Protected);
    for (std::optional<TDecRecord>* accessor : {&records.ReadAccessor, &records.WriteAccessor}) {
        if (!*accessor || !protectedNode)
            continue;
        TDecRecord& record = **accessor;
        FAccessorType = record.DeclareType;
        record.ParentKey = propertyKey;
        AddDecNode(protectedNode, record);
        AlphaSort(protectedNode);
    }

    tvExplore->setCurrentItem(property);
    tvExploreChange(Sender, property);
}

void TfrmMain::btnNewMethodClick(QObject*) {
}
void TfrmMain::btnNewMsgClick(QObject*) {
}

// Delete Declaration ----------------------------------------------------------------------------

void TfrmMain::btnDeleteClick(QObject*) {
    // The selected node's record, which the cursor stands on whenever the selection was handled.
    TTreeNode* node = tvExplore->currentItem();
    if (!FTable || !node || !LocateKey(NodeKey(node)))
        return;
    const TDecRecord declaration = CurrentDecRecord(*FTable);
    if (!IsDeletableDeclaration(declaration.ImgIndex, declaration.ParentKey))
        return;
    if (ConfirmYesNoDefaultNo(DeleteQuestion(declaration.Name)) != mrYes)
        return;
    // Unsaved edits of its code go with the declaration: the rebuilt tree's selection would
    // otherwise offer to store them into whatever record the table then stands on.
    SetModified(false);
    DeleteDeclaration(*FTable, declaration);
    RestoreTree();
}
