// The property, method, message handler and delete commands arrive with their dialogs.
#include "wizard/frmKiv.h"

void TfrmMain::btnNewPropClick(QObject*) {
}
void TfrmMain::btnNewMethodClick(QObject*) {
}
void TfrmMain::btnNewMsgClick(QObject*) {
}
void TfrmMain::btnDeleteClick(QObject*) {
}
