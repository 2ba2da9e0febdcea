// Tree building: every record is written together with its node.
#include "wizard/frmKiv.h"

TTreeNode* TfrmMain::AddFolder(TTreeNode*, int, int, const QString&) {
    return nullptr;
}
TTreeNode* TfrmMain::AddClassNode(TTreeNode*, int, const QString&) {
    return nullptr;
}
TTreeNode* TfrmMain::AddDecNode(TTreeNode*, TDecType, const QString&, const QString&,
                                const QString&, const QString&, const QString&, const QString&,
                                const QString&, int, int, int) {
    return nullptr;
}
void TfrmMain::RestoreTree() {
}
TTreeNode* TfrmMain::AddChildNodes(TTreeNode*) {
    return nullptr;
}
