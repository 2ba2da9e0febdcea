// Selection handling and code editing.
#include "wizard/frmKiv.h"

#include "core/EditDeclaration.h"
#include "core/Project.h"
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

// Follows the selection in the tree and carries code between the editor and the project's table.
// Before the selection moves, tvExploreChanging offers to save a pending edit; afterwards
// tvExploreChange sets the commands for the new node, shows its code and clears the modified mark.
// FCodeKey ties the editor's text to the record it came from, and FModified tells whether that
// text has an unsaved edit. SaveCodeChanges therefore has to run before the text or the key is
// replaced.
struct DeclarationCommands {
    bool Prop, Event, Method, Msg;
};

// What may be added under a node of each kind; declarations (11 to 13) take no members.
DeclarationCommands CommandsFor(int imgIndex) {
    // The values stand in the order of the fields: property, event, method, message. Published,
    // for example, takes properties and events but no methods or message handlers.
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

void TfrmMain::EnableDeclarationCommands(TTreeNode* Node) {
    const int image = NodeImage(Node);
    // An image outside the known range leaves the commands as they were.
    if (image < 0 || image >= img::Count)
        return;
    const DeclarationCommands on = CommandsFor(image);
    EnablePair(btnNewProp, mnuProperty1, on.Prop);
    EnablePair(btnNewEvent, mnuEvent1, on.Event);
    EnablePair(btnNewMethod, mnuMethod1, on.Method);
    EnablePair(btnNewMsg, mnuMsg1, on.Msg);
    bool deletable = false;
    bool editable = false;
    // Nodes with an image below img::Property are not looked up, so both commands stay off for
    // them.
    if (const std::optional<TDecRecord> r =
            image >= img::Property ? NodeRecord(Node) : std::nullopt) {
        // A record with a parent key belongs to another declaration and goes when that one is
        // deleted, so it cannot be deleted by itself.
        deletable = r->ParentKey == 0;
        editable = IsEditableDeclaration(image, r->ParentKey, r->DeclareType);
    }
    EnablePair(btnDelete, mnuDeletePropEvent1, deletable);
    EnablePair(btnEditDecl, mnuEditDecl1, editable);
}

void TfrmMain::ShowNodeCode(TTreeNode* Node) {
    const int image = NodeImage(Node);
    if (HasCode(image)) {
        if (const std::optional<TDecRecord> r = NodeRecord(Node)) {
            memoCode->SetCodeText(r->Code);
            // Set together with the text, so that a save reaches the record the text came from and
            // not whichever node is selected by then.
            FCodeKey = r->Key;
            lblDeclaration->setText(r->Declaration);
            memoCode->setReadOnly(false);
        }
        return;
    }
    memoCode->ClearCode();
    // With key 0 CodeRecord finds nothing, and SaveCodeChanges has nothing to ask about.
    FCodeKey = 0;
    memoCode->setReadOnly(true);
    if (const std::optional<TDecRecord> r =
            image >= 0 && image < img::Count ? NodeRecord(Node) : std::nullopt)
        lblDeclaration->setText(r->Declaration);
}

std::optional<TDecRecord> TfrmMain::NodeRecord(const TTreeNode* Node) const {
    if (!FTable || !Node)
        return std::nullopt;
    return TProject(*FTable).Record(NodeKey(Node));
}

std::optional<TDecRecord> TfrmMain::CodeRecord() const {
    if (!FTable || FCodeKey <= 0)
        return std::nullopt;
    return TProject(*FTable).Record(FCodeKey);
}

void TfrmMain::WriteEditorCode() {
    if (!FTable)
        return;
    // The exception is turned into a message by SaveCodeChanges, which then returns false.
    if (!CodeRecord())
        throw Exception(QStringLiteral("The code shown belongs to no declaration of the project."));
    TProject(*FTable).SetCode(FCodeKey, memoCode->CodeText());
    // Only after SetCode has succeeded; a write that throws leaves the editor's text unmarked.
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
        // Last, because only now does the editor show the stored text of the new node.
        SetModified(false);
    } catch (...) {
        ErrorBox(CurrentExceptionMessage());
    }
}

void TfrmMain::memoCodeChange(QObject*) {
    // A change signal alone is no edit: the editor must also report its text as modified.
    if (memoCode->isModified())
        SetModified(true);
    EnablePair(btnUndo, mnuUndo1, memoCode->CanUndo());
}

void TfrmMain::memoCodeKeyPress(QObject*, QChar&) {
    // A key in the read-only editor changes nothing, so it marks nothing.
    if (!memoCode->isReadOnly())
        SetModified(true);
}

// Keeps the flag, the status bar and the save commands in step, so FModified should not be set by
// itself.
void TfrmMain::SetModified(bool Value) {
    FModified = Value;
    StatusBar1->SetPanelText(1, Value ? QStringLiteral("Modified") : QStringLiteral(" "));
    EnablePair(btnSaveChanges, mnuSaveCodeChanges1, FModified);
}

QString TfrmMain::SaveChangesQuestion(const QString& Name) {
    return QStringLiteral("Code has been changed for ") + Name +
           QStringLiteral(".\r\nDo you want to save changes?");
}

// The save commands write at once; other senders ask first, and only about a modified text. False
// means that the write failed. A declined question also returns true and leaves FModified set, so
// a caller about to replace the text clears it, as btnEditDeclClick does.
bool TfrmMain::SaveCodeChanges(QObject* Sender) {
    try {
        if (Sender == btnSaveChanges || Sender == mnuSaveCodeChanges1) {
            WriteEditorCode();
            SetModified(false);
            EnablePair(btnUndo, mnuUndo1, false);
            return true;
        }
        if (!FModified)
            return true;
        // Without its record the edit has nowhere to go: there is nothing to ask.
        const std::optional<TDecRecord> shown = CodeRecord();
        if (!shown)
            return true;
        if (ConfirmYesNo(SaveChangesQuestion(shown->Name)) != mrYes)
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
    // Stays off until the next change of the text, when memoCodeChange sets it anew.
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
        // Climbs to the top-level ancestor: a node two levels down takes two steps, and a
        // top-level node takes none and stays selected.
        TTreeNode* top = current;
        while (top->parent())
            top = top->parent();
        if (top != current)
            tvExplore->setCurrentItem(top);
    }
    if (TTreeNode* selected = tvExplore->currentItem())
        tvExploreChange(Sender, selected);
}
