#pragma once

#include <QString>
#include <QStringList>

// The unit of a new project "TMyEdit: TEdit" in unit MyEdit on the Samples page, line by line:
// what the wizard must write for it, and so also a unit the compile tests know to be sound.
// Read from tests/pascal/units/vcl/MyEdit.pas.
QStringList MyEditUnitLines();

// The same project written for the Lazarus LCL: the compiler mode line after the unit line, the
// LCL's standard uses line, and "LCL" in Register's comment; nothing else differs. Read from
// tests/pascal/units/lcl/MyEdit.pas.
QStringList LclMyEditUnitLines();

// Generated text: every line ended by CR LF.
QString CrLfLines(const QStringList& lines);
