// The property, method, message handler and delete commands.
#include "wizard/frmKiv.h"

#include "core/Fields.h"
#include "core/Project.h"
#include "dialogs/AddMethod.h"
#include "dialogs/AddMsg.h"
#include "dialogs/AddProp.h"
#include "platform/Prompts.h"
#include "wizard/TreeNodes.h"

#include <QScrollBar>
#include <QSet>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

// Add Property ----------------------------------------------------------------------------------

void TfrmMain::btnNewPropClick(QObject* Sender) {
    TTreeNode* folder = tvExplore->currentItem();
    if (!FTable || !folder)
        return;
    // Only a section that takes properties; the command is off everywhere else.
    const int folderImage = NodeImage(folder);
    if (folderImage < img::Protected || folderImage > img::Published)
        return;
    // Checked by the dialog's OK, so that a name in use is changed there with nothing typed lost.
    const TOkCheck refusal = [this, folder]() -> std::optional<QString> {
        const bool found = TProject(*FTable).Scan(FPropName).NameFound;
        LocateKey(NodeKey(folder)); // the scan moved the cursor off the selected record
        return found ? std::optional(PropertyExistsMessage(FPropName)) : std::nullopt;
    };
    if (RunCheckedDialog(frmAddProp, refusal, State(), folderImage, this) != mrOk)
        return;
    // A folder shows no code, so no edit can be pending here; were one left all the same, the
    // selections below would offer to store it into a record it was not typed for.
    SetModified(false);

    TAddPropertyRecords records = AddPropertyRecords(State(), folderImage);

    TTreeNode* property = nullptr;
    const bool written = WriteCommand([&] {
        property = AddDecNode(folder, records.Property);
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
        if (records.PointerType && propertyKey != 0) {
            records.PointerType->ParentKey = propertyKey;
            TProject(*FTable).Add(TypeRecordParent, *records.PointerType);
        }
        UpdateConstructor();
        tvExplore->setCurrentItem(property);

        TTreeNode* protectedNode = SectionNode(classNode, TSection::Protected);
        for (std::optional<TDecRecord>* accessor :
             {&records.ReadAccessor, &records.WriteAccessor}) {
            if (!*accessor || !protectedNode)
                continue;
            TDecRecord& record = **accessor;
            FAccessorType = record.DeclareType;
            record.ParentKey = propertyKey;
            AddDecNode(protectedNode, record);
            AlphaSort(protectedNode);
        }
    });
    if (!written || !property)
        return;

    tvExplore->setCurrentItem(property);
    tvExploreChange(Sender, property);
}

// Add Method ------------------------------------------------------------------------------------

void TfrmMain::btnNewMethodClick(QObject*) {
    TTreeNode* folder = tvExplore->currentItem();
    if (!FTable || !folder)
        return;
    const TOkCheck refusal = [this, folder]() -> std::optional<QString> {
        const bool found =
            TProject(*FTable).Scan(FMethodName, {ProceduresFolderKey, std::nullopt}).NameFound;
        LocateKey(NodeKey(folder)); // the scan moved the cursor off the selected record
        return found ? std::optional(MethodExistsMessage(FMethodName)) : std::nullopt;
    };
    if (RunCheckedDialog(frmAddMethod, refusal, State(), NodeImage(folder), this) != mrOk)
        return;
    TTreeNode* node = AddDecNode(folder, MethodRecord(State()));
    if (!node)
        return;
    // The editor shows the new record's code now; whatever was typed before is gone with it.
    SetModified(false);
    AlphaSort(folder);
    tvExplore->setCurrentItem(node);
}

// Add Message Handler ---------------------------------------------------------------------------

void TfrmMain::btnNewMsgClick(QObject* Sender) {
    TTreeNode* folder = tvExplore->currentItem();
    if (!FTable || !folder)
        return;
    FMaxMsgConst = TProject(*FTable).MaxMsgConstant();
    LocateKey(NodeKey(folder));
    const TOkCheck refusal = [this, folder]() -> std::optional<QString> {
        if (!IsMessageNameForm(FMsgName))
            return MessageNameFormMessage();
        const TScanResult scan =
            TProject(*FTable).Scan(MsgHandlerName(FMsgName), MsgHandlerScanOptions(State()));
        LocateKey(NodeKey(folder)); // the scan moved the cursor off the selected record
        return MsgHandlerRefusal(State(), scan);
    };
    if (RunCheckedDialog(frmAddMsg, refusal, State(), this) != mrOk)
        return;
    const TMsgHandlerRecords records = MsgHandlerRecords(State());
    TTreeNode* handler = nullptr;
    const bool written = WriteCommand([&] {
        handler = AddDecNode(folder, records.Handler);
        if (!handler)
            return;
        // The editor shows the new record's code now; whatever was typed before is gone with it.
        SetModified(false);
        AlphaSort(folder);
        if (records.Constant && LocateKey(NodeKey(handler))) {
            TDecRecord constant = *records.Constant;
            constant.ParentKey = NodeKey(handler);
            TTreeNode* constVar = ConstVarNode(*tvExplore);
            if (AddDecNode(constVar, constant))
                AlphaSort(constVar);
        }
    });
    if (!written || !handler)
        return;
    tvExplore->setCurrentItem(handler);
    tvExploreChange(Sender, handler);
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
    if (ConfirmYesNo(DeleteQuestion(declaration.Name), mrNo) != mrYes)
        return;
    // Unsaved edits of its code go with the declaration: the class node's selection below would
    // otherwise offer to store them into whatever record the table then stands on.
    SetModified(false);
    QSet<int> deleted{declaration.Key};
    TProject(*FTable).VisitAll([&](const TRecordView& r) {
        if (r.ParentKey() == declaration.Key)
            deleted.insert(r.Key());
    });
    DeleteDeclaration(*FTable, declaration);
    ShowDeleted(deleted);
}

void TfrmMain::ShowDeleted(const QSet<int>& keys) {
    // The tree as a rebuild from the table would show it, its nodes kept: a project's thousands
    // of nodes are neither made again nor measured again.
    RemoveNodesOfKeys(*tvExplore, keys);
    SetTreeSortByCaption(false);
    for (TTreeNode* folder : {ClassesNode(*tvExplore), ConstVarNode(*tvExplore),
                              ProceduresNode(*tvExplore), ClassNode(*tvExplore)}) {
        KeySort(folder);
    }
    for (const TSection s : AllSections)
        AlphaSort(SectionNode(*tvExplore, s));
    for (QTreeWidgetItemIterator it(tvExplore, QTreeWidgetItemIterator::HasChildren); *it; ++it) {
        if (!(*it)->isExpanded())
            (*it)->setExpanded(true);
    }
    tvExplore->setCurrentItem(ClassNode(*tvExplore));
    tvExplore->scrollToTop();
    tvExplore->horizontalScrollBar()->setValue(0);
}
