// Ancestor introspection and the event commands.
#include "wizard/frmKiv.h"

void TfrmMain::GetInhProps(TClass, TTypeKinds, QStringList& List) {
    List.clear();
}
void TfrmMain::GetStdEvents() {
}
QString TfrmMain::GetEventParams(PTypeInfo) {
    return {};
}
QString TfrmMain::GetHandlerName(const QString& EventName, const QString& ParamText) const {
    return EventName + ParamText;
}

// The event commands arrive with the Add Event dialog.
void TfrmMain::AddEventNodes() {
}
void TfrmMain::btnNewEventClick(QObject*) {
}
void TfrmMain::tvInhEventsDblClick(QObject*) {
}
void TfrmMain::tvStdEventsDblClick(QObject*) {
}
