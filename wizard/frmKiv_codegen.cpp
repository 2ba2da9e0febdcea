// Member code templates.
#include "wizard/frmKiv.h"

QString TfrmMain::GetCode(TDecType, const QString&, const QString&) const {
    return {};
}
void TfrmMain::UpdateConstructor() {
}
