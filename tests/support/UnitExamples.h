#pragma once

#include <QString>
#include <QStringList>

// The unit of a new project "TMyEdit: TEdit" in unit MyEdit on the Samples page, line by line:
// what the wizard must write for it, and so also a unit the compile tests know to be sound.
QStringList MyEditUnitLines();

// The same project written for the Lazarus LCL: the compiler mode line after the unit line, the
// LCL's standard uses line, and "LCL" in Register's comment; nothing else differs.
QStringList LclMyEditUnitLines();

// Generated text: every line ended by CR LF.
QString CrLfLines(const QStringList& lines);
