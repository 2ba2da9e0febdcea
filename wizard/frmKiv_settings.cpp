// Persisted settings and the option commands.
#include "wizard/frmKiv.h"

void TfrmMain::LoadFormSettings() {
}
void TfrmMain::SaveFormSettings() {
}
void TfrmMain::btnFontClick(QObject*) {
}
void TfrmMain::btnBackColorClick(QObject*) {
}
void TfrmMain::Tree1Click(QObject*) {
}
void TfrmMain::Synchronize1Click(QObject*) {
}
void TfrmMain::SetDefinitionDirectory1Click(QObject*) {
}
void TfrmMain::SetUnitDirectory1Click(QObject*) {
}
