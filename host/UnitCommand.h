#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// What the commands say of a file they cannot look at (stat's errno), in lower case, as the rest
// of their line: "no such file", "cannot be read (permission denied)"...
QString StatProblem(int error);
// Qt Core alone: no window, no display, no platform plugin. False, with the reason printed,
// when the catalogue cannot be used.
bool LoadCatalogue();
// Runs a command-line command under a QCoreApplication with Qt's own warnings silenced and the
// catalogue loaded; its exit status, or failure when the catalogue cannot be used.
int RunWithoutWindow(int failure, const std::function<int()>& command);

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

// `kiv2 --check PROJECT.DB`: the compiler's messages on the project's unit, each followed by the
// declaration it belongs to.
struct TCheckOutput {
    int Exit = 2;    // 0: the unit compiles; 1: the compiler reports errors; 2: nothing was checked
    QString Text;    // the messages, each "UNIT.pas(line,col) Error: text" and "  in " its record
    QString Problem; // why nothing was checked, one line naming the file, when Exit is 2
};
// Checks the project, read through a copy as ProjectUnit reads it, with the compiler fpc.
TCheckOutput ProjectCheck(const QString& path, const QString& fpc);

// The whole command, under a QCoreApplication; the compiler is the stored one or fpc on PATH.
int RunCheckCommand(const QString& path);
