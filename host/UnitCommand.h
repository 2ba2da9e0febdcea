#pragma once

#include <QByteArray>
#include <QString>

// `kiv2 --unit PROJECT.DB`: the unit of a saved project, as View Output shows it, without a
// window on screen.
struct TUnitOutput {
    bool Ok = false;
    QByteArray Text; // the unit in UTF-8, when Ok
    QString Error;   // one line naming the file and the reason, when not Ok
};

// Reads the project through a copy, so the file and its companions stay as they are, and
// assembles its unit without a window: Qt Core is all it needs. lf: LF line ends instead of
// CR LF.
TUnitOutput ProjectUnit(const QString& path, bool lf);

// The whole command, under a QCoreApplication: writes the unit to stdout or the error to
// stderr; 0 on success, 1 on failure.
int RunUnitCommand(const QString& path, bool lf);
