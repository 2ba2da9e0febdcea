/*
 * Turns a unit file into a new project from the command line. ImportUnitFile vets the unit, plans
 * the import from its bytes and creates the project last; the first check that fails ends the run.
 * It prints nothing itself: its text gathers in the outcome, which RunImportCommand writes to
 * stderr before returning the exit code.
 */
#include "host/ImportCommand.h"

#include "core/UnitImport.h"
#include "host/UnitCommand.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

TImportOutcome ImportUnitFile(const QString& unitPath, const QString& dbPath,
                              std::optional<TTarget> target, bool force) {
    TImportOutcome out;
    // Adds to Err rather than replacing it, so a late failure keeps the left-out list of a forced
    // import.
    auto fail = [&](const QString& file, const QString& reason) {
        out.Exit = 2;
        out.Err += QStringLiteral("kiv2: %1: %2\n").arg(file, reason);
        return out;
    };
    // Looked at before it is opened: a named pipe would wait for a writer.
    struct stat st {};
    if (::stat(QFile::encodeName(unitPath).constData(), &st) != 0)
        return fail(unitPath, StatProblem(errno));
    if (S_ISDIR(st.st_mode))
        return fail(unitPath, QStringLiteral("is a directory, not a unit file"));
    if (!S_ISREG(st.st_mode))
        return fail(unitPath, QStringLiteral("is not a regular file, not a unit file"));
    if (::access(QFile::encodeName(unitPath).constData(), R_OK) != 0)
        return fail(unitPath, StatProblem(errno));
    QFile file(unitPath);
    if (!file.open(QIODevice::ReadOnly))
        return fail(unitPath, QStringLiteral("cannot be read (%1)").arg(file.errorString()));
    const QByteArray source = file.readAll();
    file.close();

    const TImportPlan plan = PlanImport(source, target);
    if (!plan.Ok()) {
        // Exit is still 2 here, from its initialiser.
        out.Err = ErrorLine(plan, unitPath) + u'\n';
        return out;
    }
    if (!plan.LeftOut.empty()) {
        out.Err += LeftOutLines(plan, unitPath);
        // With force the list stays in Err and the import goes on, so a run that exits with 0 can
        // still print to stderr.
        if (!force) {
            out.Exit = 1;
            out.Err += QStringLiteral("kiv2: nothing was written; --force imports without them.\n");
            return out;
        }
    }
    // A project is never replaced from the command line, nor a file a link leads to.
    const QFileInfo db(dbPath);
    // exists() follows links and is false for a dangling one, which isSymLink() catches.
    if (db.exists() || db.isSymLink()) {
        out.Exit = 2;
        out.Err += QStringLiteral("kiv2: %1 already exists.\n").arg(dbPath);
        return out;
    }
    // A value is the error text; an empty optional means success.
    if (const std::optional<QString> error =
            CreateImportedProject(plan, dbPath, QFileInfo(unitPath).absoluteFilePath(), false))
        return fail(dbPath, *error);
    for (const QString& note : plan.Notes)
        out.Err += QStringLiteral("kiv2: %1\n").arg(note);
    out.Exit = 0;
    return out;
}

int RunImportCommand(const QString& unitPath, const QString& dbPath, std::optional<TTarget> target,
                     bool force) {
    // The 2 is the exit code when the class catalogue cannot be loaded; the unit is then never
    // looked at.
    return RunWithoutWindow(2, [&] {
        const TImportOutcome out = ImportUnitFile(unitPath, dbPath, target, force);
        const QByteArray err = out.Err.toLocal8Bit();
        std::fwrite(err.constData(), 1, static_cast<std::size_t>(err.size()), stderr);
        std::fflush(stderr);
        return out.Exit;
    });
}
