/*
 * Runs a child program synchronously, up to a time limit, and gathers its exit code and output
 * into one result.
 */
#include "support/Process.h"

#include <QProcess>

TProgramRun RunProgram(const QString& program, const QStringList& arguments,
                       const TProgramOptions& options) {
    QProcess process;
    if (options.MergeChannels)
        process.setProcessChannelMode(QProcess::MergedChannels);
    process.setProcessEnvironment(options.Environment);
    if (!options.WorkingDir.isEmpty())
        process.setWorkingDirectory(options.WorkingDir);
    process.start(program, arguments);
    TProgramRun run;
    if (!process.waitForFinished(options.TimeoutMs)) {
        // Also reached when the program could not be started. kill() only requests the end, so the
        // second wait lets the child finish before process is destroyed.
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.Finished = true;
    // After a crash exitCode() means nothing, hence the fixed -1.
    run.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.Out = process.readAllStandardOutput();
    run.Err = process.readAllStandardError();
    return run;
}

QProcessEnvironment NoDisplayEnvironment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    return env;
}
