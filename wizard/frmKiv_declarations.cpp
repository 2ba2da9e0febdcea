// The property, method, message and delete commands arrive with their dialogs.
#include "wizard/frmKiv.h"

#include "dialogs/AddMethod.h"
#include "dialogs/AddMsg.h"
#include "platform/Modal.h"
#include "platform/Prompts.h"
#include "wizard/TreeNodes.h"

#include <QTreeWidget>

void TfrmMain::btnNewPropClick(QObject*) {
}

// Add Method ------------------------------------------------------------------------------------

void TfrmMain::btnNewMethodClick(QObject*) {
    TTreeNode* folder = tvExplore->currentItem();
    if (!FTable || !folder)
        return;
    if (RunModalDialog(frmAddMethod, State(), NodeImage(folder), this) != mrOk)
        return;
    if (DeclarationScan(*FTable, FMethodName, {ProceduresFolderKey, std::nullopt}).NameFound) {
        LocateKey(NodeKey(folder)); // the scan moved the cursor off the selected record
        ErrorBox(MethodExistsMessage(FMethodName));
        return;
    }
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
    FMaxMsgConst = DeclarationScan(*FTable, QString()).MaxMsgConstant;
    LocateKey(NodeKey(folder));
    if (RunModalDialog(frmAddMsg, State(), this) != mrOk)
        return;
    if (!IsMessageNameForm(FMsgName)) {
        ErrorBox(MessageNameFormMessage());
        return;
    }
    const TMsgHandlerRecords records = MsgHandlerRecords(State());
    const TScanResult scan =
        DeclarationScan(*FTable, records.Handler.Name, MsgHandlerScanOptions(State()));
    if (const std::optional<QString> refusal = MsgHandlerRefusal(State(), scan)) {
        LocateKey(NodeKey(folder)); // the scan moved the cursor off the selected record
        ErrorBox(*refusal);
        return;
    }
    TTreeNode* handler = AddDecNode(folder, records.Handler);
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
    tvExplore->setCurrentItem(handler);
    tvExploreChange(Sender, handler);
}

void TfrmMain::btnDeleteClick(QObject*) {
}
