#pragma once

#include <QString>
#include <QStringList>

// What the command line asks the host to do. Parsing needs no application object, so that
// --help and --version answer even where no display is available.
struct TCommandLine {
    enum TAction { Run, Exit, Unit };
    TAction Action = Run;
    int ExitCode = 0;  // when Action is Exit
    QString Out;       // for stdout, when Action is Exit
    QString Err;       // for stderr, when Action is Exit
    QStringList Files; // source files to open, when Action is Run
    QString Project;   // the project whose unit to print, when Action is Unit
    bool Lf = false;   // print it with LF line ends, when Action is Unit
};

// Parses the program's arguments (the first is the program itself). Qt's own window-system
// options (-platform, -style, ...) are accepted and left for the application object.
// --help and --version answer with exit code 0; an unknown option or a missing option value
// answers with an error and exit code 2, and so do --lf without --unit and --unit with files.
TCommandLine ParseCommandLine(const QStringList& arguments);
