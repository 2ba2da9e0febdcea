#pragma once

#include "platform/TypInfo.h"

#include <QString>
#include <QStringList>

#include <optional>

// What the command line asks the host to do. Parsing needs no application object, so that
// --help and --version answer even where no display is available.
struct TCommandLine {
    enum TAction { Run, Exit, Unit, Check, Expert, Import };
    TAction Action = Run;
    int ExitCode = 0;       // when Action is Exit
    QString Out;            // for stdout, when Action is Exit
    QString Err;            // for stderr, when Action is Exit
    QStringList Files;      // source files to open, when Action is Run
    QStringList Projects;   // projects to open in the wizard in turn (Run), or the one (Expert)
    QString Project;        // the project whose unit to print (Unit) or check (Check), or
                            // the new one to write (Import)
    bool Lf = false;        // print it with LF line ends, when Action is Unit
    TTarget Target = tgVcl; // the target New Project proposes, when Action is Expert
    QString Dir;            // Expert: the directory for new projects and units, ending in "/";
                            // "" keeps the stored ones
    QString UnitFile;       // Import: the unit to read
    std::optional<TTarget> ImportTarget; // Import: the class library named, else the unit's own
    bool Force = false;                  // Import: also when parts of the unit are left out
};

// True when a command-line file is a project for the wizard rather than a source file for the
// editor: its name ends in ".DB" (in any case) or it begins with the SQLite 3 header.
bool IsProjectPath(const QString& path);

// Parses the program's arguments (the first is the program itself). Qt's own window-system
// options (-platform, -style, ...) are accepted and left for the application object.
// --help and --version answer with exit code 0; an unknown option or a missing option value
// answers with an error and exit code 2, and so do --lf without --unit, --unit or --check with
// files, --check with --unit, --lf or --expert, --target or --dir without --expert (--target
// also goes with --import), --expert with source files or more than one project, --force
// without --import, and --import without exactly one project file or with another command.
TCommandLine ParseCommandLine(const QStringList& arguments);
