#pragma once

// A program run to its end, as the command-line tests run kiv2 and the tools beside it.

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

struct TProgramRun {
    bool Finished = false; // within the time given; a program that was not is killed
    int ExitCode = -1;     // -1 as well when it did not finish or crashed
    QByteArray Out;        // its standard output, and its errors when MergeChannels
    QByteArray Err;
};

struct TProgramOptions {
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    QString WorkingDir{}; // empty: the test's own
    int TimeoutMs = 60000;
    bool MergeChannels = false;
};

TProgramRun RunProgram(const QString& program, const QStringList& arguments,
                       const TProgramOptions& options = {});

// The test's environment without a display or a Qt platform named, which kiv2's command-line
// actions must do without.
QProcessEnvironment NoDisplayEnvironment();
