// The property, method, message handler and delete commands.
#include "wizard/frmKiv.h"

#include "core/Project.h"
#include "dialogs/AddMethod.h"
#include "dialogs/AddMsg.h"
#include "dialogs/AddProp.h"
#include "platform/Errors.h"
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
    const TOkCheck refusal = [this]() -> std::optional<QString> {
        if (TProject(*FTable).Scan(FPropName).NameFound)
            return PropertyExistsMessage(FPropName);
        return std::nullopt;
    };
    if (RunCheckedDialog(frmAddProp, refusal, State(), folderImage, this) != mrOk)
        return;
    // A folder shows no code, so no edit can be pending here; were one left all the same, the
    // selections below would offer to store it into a record it was not typed for.
    SetModified(false);

    const TAddPropertyRecords records = AddPropertyRecords(State(), folderImage);
    TPropertyKeys keys;
    if (!WriteCommand([&] {
            keys = TProject(*FTable).AddProperty(records, NodeKey(folder), FPropName, FPropDefault);
        }))
        return;

    TTreeNode* property = AddRecordNode(folder, records.Property, keys.Property);
    AlphaSort(folder);
    const TTreeNode* classNode = ClassNode(*tvExplore);
    TTreeNode* privateNode = SectionNode(classNode, TSection::Private);
    if (AddRecordNode(privateNode, records.Field, keys.Field))
        AlphaSort(privateNode);
    TTreeNode* protectedNode = SectionNode(classNode, TSection::Protected);
    const std::pair<const std::optional<TDecRecord>*, int> accessors[] = {
        {&records.ReadAccessor, keys.ReadAccessor}, {&records.WriteAccessor, keys.WriteAccessor}};
    for (const auto& [accessor, key] : accessors) {
        if (!*accessor || !AddRecordNode(protectedNode, **accessor, key))
            continue;
        FAccessorType = (*accessor)->DeclareType;
        AlphaSort(protectedNode);
    }
    if (!property)
        return;
    tvExplore->setCurrentItem(property);
    tvExploreChange(Sender, property);
}

// Add Method ------------------------------------------------------------------------------------

void TfrmMain::btnNewMethodClick(QObject*) {
    TTreeNode* folder = tvExplore->currentItem();
    if (!FTable || !folder)
        return;
    const TOkCheck refusal = [this]() -> std::optional<QString> {
        if (TProject(*FTable).Scan(FMethodName, {ProceduresFolderKey, std::nullopt}).NameFound)
            return MethodExistsMessage(FMethodName);
        return std::nullopt;
    };
    if (RunCheckedDialog(frmAddMethod, refusal, State(), NodeImage(folder), this) != mrOk)
        return;
    const TDecRecord method = MethodRecord(State());
    int key = 0;
    try {
        key = TProject(*FTable).AddMethod(method, NodeKey(folder));
    } catch (...) {
        ErrorBox(CurrentExceptionMessage());
        return;
    }
    TTreeNode* node = AddRecordNode(folder, method, key);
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
    const TOkCheck refusal = [this]() -> std::optional<QString> {
        if (!IsMessageNameForm(FMsgName))
            return MessageNameFormMessage();
        return MsgHandlerRefusal(State(), TProject(*FTable).Scan(MsgHandlerName(FMsgName),
                                                                 MsgHandlerScanOptions(State())));
    };
    if (RunCheckedDialog(frmAddMsg, refusal, State(), this) != mrOk)
        return;
    const TMsgHandlerRecords records = MsgHandlerRecords(State());
    TMsgHandlerKeys keys;
    if (!WriteCommand([&] { keys = TProject(*FTable).AddMsgHandler(records, NodeKey(folder)); }))
        return;

    TTreeNode* handler = AddRecordNode(folder, records.Handler, keys.Handler);
    // The editor shows the new record's code now; whatever was typed before is gone with it.
    SetModified(false);
    AlphaSort(folder);
    TTreeNode* constVar = ConstVarNode(*tvExplore);
    if (records.Constant && AddRecordNode(constVar, *records.Constant, keys.Constant))
        AlphaSort(constVar);
    if (!handler)
        return;
    tvExplore->setCurrentItem(handler);
    tvExploreChange(Sender, handler);
}

// Delete Declaration ----------------------------------------------------------------------------

void TfrmMain::btnDeleteClick(QObject*) {
    TTreeNode* node = tvExplore->currentItem();
    if (!FTable || !node)
        return;
    const std::optional<TDecRecord> found = TProject(*FTable).Record(NodeKey(node));
    if (!found || !IsDeletableDeclaration(found->ImgIndex, found->ParentKey))
        return;
    const TDecRecord& declaration = *found;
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
