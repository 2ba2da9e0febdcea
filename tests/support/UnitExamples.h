#pragma once

#include <QString>
#include <QStringList>

// The unit of a new project "TMyEdit: TEdit" in unit MyEdit on the Samples page, line by line:
// what the wizard must write for it, and so also a unit the compile tests know to be sound.
QStringList MyEditUnitLines();

// Generated text: every line ended by CR LF.
QString CrLfLines(const QStringList& lines);
