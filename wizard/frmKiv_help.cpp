// About and help.
#include "wizard/frmKiv.h"

void TfrmMain::btnAboutClick(QObject*) {
}
void TfrmMain::btnKivHelpClick(QObject*) {
}
void TfrmMain::btnDelphiHelpClick(QObject*) {
}
