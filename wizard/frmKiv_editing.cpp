// Selection handling and code editing.
#include "wizard/frmKiv.h"

void TfrmMain::tvExploreChanging(QObject*, TTreeNode*, bool&) {
}
void TfrmMain::tvExploreChange(QObject*, TTreeNode*) {
}
void TfrmMain::memoCodeChange(QObject*) {
}
void TfrmMain::memoCodeKeyPress(QObject*, QChar&) {
}
void TfrmMain::SetModified(bool Value) {
    FModified = Value;
}
void TfrmMain::SaveCodeChanges(QObject*) {
}
void TfrmMain::btnSaveChangesClick(QObject*) {
}
void TfrmMain::btnUndoClick(QObject*) {
}
void TfrmMain::btnExpandTreeClick(QObject*) {
}
void TfrmMain::btnCollapseTreeClick(QObject*) {
}
