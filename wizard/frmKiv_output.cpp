// Unit assembly, View Output, Export and the module hand-off arrive with the code generator.
#include "wizard/frmKiv.h"

QString TfrmMain::GetOutputCode() {
    return {};
}
QString TfrmMain::GetUsesClause() {
    return {};
}
void TfrmMain::GetData(TTreeNode*, QStringList&, QStringList&) {
}
void TfrmMain::BuildUnit() {
}
void TfrmMain::btnViewOutputClick(QObject*) {
}
void TfrmMain::btnOutToDelphiClick(QObject*) {
}
