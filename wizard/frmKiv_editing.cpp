// Selection handling and code editing.
#include "wizard/frmKiv.h"

#include "core/EditDeclaration.h"
#include "core/Fields.h"
#include "core/RecordEdit.h"
#include "platform/Errors.h"
#include "platform/Prompts.h"
#include "wizard/CodeEditor.h"
#include "wizard/StatusBar.h"
#include "wizard/TreeNodes.h"

#include <QAction>
#include <QLabel>
#include <QTabWidget>
#include <QTreeWidget>

namespace {

struct DeclarationCommands {
    bool Prop, Event, Method, Msg;
};

// What may be added under a node of each kind; declarations (11 to 13) take no members.
DeclarationCommands CommandsFor(int imgIndex) {
    switch (imgIndex) {
    case img::Private:
        return {false, false, true, false};
    case img::Protected:
        return {true, true, true, true};
    case img::Public:
        return {true, true, true, false};
    case img::Published:
        return {true, true, false, false};
    default:
        return {false, false, false, false};
    }
}

bool HasCode(int imgIndex) {
    return imgIndex == img::ReadMember || imgIndex == img::WriteMember;
}

} // namespace

bool TfrmMain::LocateKey(int Key) {
    return FTable && FTable->Locate(fld::Key, Key);
}

void TfrmMain::EnableDeclarationCommands(TTreeNode* Node) {
    const int image = NodeImage(Node);
    if (image < 0 || image >= img::Count)
        return;
    const DeclarationCommands on = CommandsFor(image);
    EnablePair(btnNewProp, mnuProperty1, on.Prop);
    EnablePair(btnNewEvent, mnuEvent1, on.Event);
    EnablePair(btnNewMethod, mnuMethod1, on.Method);
    EnablePair(btnNewMsg, mnuMsg1, on.Msg);
    bool deletable = false;
    bool editable = false;
    if (image >= img::Property && LocateKey(NodeKey(Node))) {
        const int parentKey = FTable->FieldByName(fld::ParentKey).AsInteger();
        deletable = parentKey == 0;
        editable = IsEditableDeclaration(image, parentKey,
                                         FTable->FieldByName(fld::DeclareType).AsInteger());
    }
    EnablePair(btnDelete, mnuDeletePropEvent1, deletable);
    EnablePair(btnEditDecl, mnuEditDecl1, editable);
}

void TfrmMain::ShowNodeCode(TTreeNode* Node) {
    const int image = NodeImage(Node);
    if (HasCode(image)) {
        if (LocateKey(NodeKey(Node))) {
            memoCode->SetCodeText(FTable->FieldByName(fld::Code).AsString());
            FCodeKey = NodeKey(Node);
            lblDeclaration->setText(FTable->FieldByName(fld::Declaration).AsString());
            memoCode->setReadOnly(false);
        }
        return;
    }
    memoCode->ClearCode();
    FCodeKey = 0;
    memoCode->setReadOnly(true);
    if (image >= 0 && image < img::Count && LocateKey(NodeKey(Node)))
        lblDeclaration->setText(FTable->FieldByName(fld::Declaration).AsString());
}

bool TfrmMain::LocateCodeRecord() {
    return FCodeKey > 0 && LocateKey(FCodeKey);
}

void TfrmMain::WriteEditorCode() {
    if (!FTable)
        return;
    if (!LocateCodeRecord())
        throw Exception(QStringLiteral("The code shown belongs to no declaration of the project."));
    TRecordEdit record(*FTable, TRecordEdit::Edit);
    record.Field(fld::Code).SetAsString(memoCode->CodeText());
    record.Post();
    memoCode->MarkStored();
}

void TfrmMain::tvExploreChanging(QObject* Sender, TTreeNode*, bool& AllowChange) {
    SaveCodeChanges(Sender);
    AllowChange = true;
}

void TfrmMain::tvExploreChange(QObject*, TTreeNode* Node) {
    // With no node left (the tree was emptied) the callers clear label and editor themselves.
    if (!Node)
        return;
    tvExplore->viewport()->update();
    try {
        EnableDeclarationCommands(Node);
        ShowNodeCode(Node);
        SetModified(false);
    } catch (...) {
        ErrorBox(CurrentExceptionMessage());
    }
}

void TfrmMain::memoCodeChange(QObject*) {
    if (memoCode->isModified())
        SetModified(true);
    EnablePair(btnUndo, mnuUndo1, memoCode->CanUndo());
}

void TfrmMain::memoCodeKeyPress(QObject*, QChar&) {
    // A key in the read-only editor changes nothing, so it marks nothing.
    if (!memoCode->isReadOnly())
        SetModified(true);
}

void TfrmMain::SetModified(bool Value) {
    FModified = Value;
    StatusBar1->SetPanelText(1, Value ? QStringLiteral("Modified") : QStringLiteral(" "));
    EnablePair(btnSaveChanges, mnuSaveCodeChanges1, FModified);
}

QString TfrmMain::SaveChangesQuestion(const QString& Name) {
    return QStringLiteral("Code has been changed for ") + Name +
           QStringLiteral(".\r\nDo you want to save changes?");
}

bool TfrmMain::SaveCodeChanges(QObject* Sender) {
    try {
        if (Sender == btnSaveChanges || Sender == mnuSaveCodeChanges1) {
            WriteEditorCode();
            SetModified(false);
            EnablePair(btnUndo, mnuUndo1, false);
            return true;
        }
        // Without its record the edit has nowhere to go: there is nothing to ask.
        if (!FModified || !FTable || !LocateCodeRecord())
            return true;
        if (ConfirmYesNo(SaveChangesQuestion(FTable->FieldByName(fld::Name).AsString())) != mrYes)
            return true;
        // Written before the indicator is cleared, so that a write that fails leaves the edit
        // shown as unsaved.
        WriteEditorCode();
        SetModified(false);
        EnablePair(btnUndo, mnuUndo1, false);
    } catch (...) {
        ErrorBox(CurrentExceptionMessage());
        return false;
    }
    return true;
}

void TfrmMain::btnSaveChangesClick(QObject* Sender) {
    if (FModified)
        SaveCodeChanges(Sender);
}

void TfrmMain::btnUndoClick(QObject*) {
    memoCode->undo();
    EnablePair(btnUndo, mnuUndo1, false);
}

void TfrmMain::btnExpandTreeClick(QObject*) {
    if (PageControlMain->currentWidget() == tbshtExplore)
        FullExpand(*tvExplore);
}

void TfrmMain::btnCollapseTreeClick(QObject* Sender) {
    if (PageControlMain->currentWidget() != tbshtExplore)
        return;
    tvExplore->collapseAll();
    // A node inside a collapsed folder cannot stay selected: its top folder takes over,
    // through the tree's handlers as a click would.
    if (TTreeNode* current = tvExplore->currentItem()) {
        TTreeNode* top = current;
        while (top->parent())
            top = top->parent();
        if (top != current)
            tvExplore->setCurrentItem(top);
    }
    if (TTreeNode* selected = tvExplore->currentItem())
        tvExploreChange(Sender, selected);
}
