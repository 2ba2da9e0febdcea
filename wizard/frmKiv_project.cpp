// New, Open, Close and Delete Project.
#include "wizard/frmKiv.h"

void TfrmMain::btnNewClick(QObject*) {
}
void TfrmMain::btnOpenClick(QObject*) {
}
void TfrmMain::btnCloseProjectClick(QObject*) {
}
void TfrmMain::btnDeleteDBClick(QObject*) {
}
