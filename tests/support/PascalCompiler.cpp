#include "support/PascalCompiler.h"

#include "core/UnitCheck.h"
#include "platform/Targets.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <iostream>
#include <memory>
#include <mutex>

namespace {

// Two minutes for each wait, counted from when that wait begins and not from the start of the
// process.
constexpr int CompileTimeoutMs = 120000;

// One compilation under way. Dir must last until Finish has looked for the compiled unit, because
// its destructor deletes the files; being declared before Process, it is also destroyed after it.
// Started stays false when nothing was launched, and Result then already holds the reason.
struct TRun {
    std::unique_ptr<QTemporaryDir> Dir;
    std::unique_ptr<QProcess> Process;
    QString Ppu; // the compiled unit that success must leave behind
    TCompileResult Result;
    bool Started = false;
};

void Start(TRun& run, const QString& fpc, const QStringList& args, const QString& workDir) {
    run.Process = std::make_unique<QProcess>();
    // Errors and normal output arrive as one text, in the order they were written.
    run.Process->setProcessChannelMode(QProcess::MergedChannels);
    run.Process->setWorkingDirectory(workDir);
    run.Process->start(fpc, args);
    // Says only that a launch was asked for; one that fails is noticed in Finish.
    run.Started = true;
}

void Finish(TRun& run) {
    QProcess& p = *run.Process;
    if (!p.waitForStarted(CompileTimeoutMs)) {
        run.Result = {false, QStringLiteral("fpc could not be started: ") + p.errorString()};
        return;
    }
    const bool finished = p.waitForFinished(CompileTimeoutMs);
    // Read before the timeout is dealt with, so a compiler that hangs still shows what it printed.
    run.Result.Output = QString::fromLocal8Bit(p.readAll());
    if (!finished) {
        p.kill();
        // Lets the killed process end before its QProcess is destroyed.
        p.waitForFinished();
        run.Result.Ok = false;
        run.Result.Output += QStringLiteral("\n(fpc did not finish in time)");
        return;
    }
    // An exit code of 0 is not enough: the compiled unit must be there as well.
    run.Result.Ok =
        p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 && QFileInfo::exists(run.Ppu);
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The check's own stand-ins, built as Check Unit builds them but into a directory of the
// process's own rather than the user's cache.
struct TLibrary {
    QTemporaryDir Dir;
    // Built under Dir, so it is usable only as long as Dir exists.
    unitcheck::TLibrary Units;
    TCompileResult Build;
};

// An Exception, such as one from loading the catalogue, becomes the Problem text. Thrown out of
// call_once it would leave the flag unset, and each later call would try the build again.
std::unique_ptr<TLibrary> BuildLibrary(const QString& fpc) {
    auto lib = std::make_unique<TLibrary>();
    try {
        lib->Units = unitcheck::StandInLibrary(
            fpc, TTypeCatalogue::LoadFile(QString::fromLatin1(ShippedCatalogue)), lib->Dir.path());
    } catch (const Exception& e) {
        lib->Units.Problem = e.Message();
    }
    lib->Build = {lib->Units.Problem.isEmpty(), lib->Units.Problem};
    return lib;
}

// Built on the first call and kept until the process ends, a failed build included. The compiler
// given in that first call is the one that counts; later calls get the same library.
const TLibrary& Library(const QString& fpc) {
    static std::once_flag once;
    static std::unique_ptr<TLibrary> library;
    std::call_once(once, [&] { library = BuildLibrary(fpc); });
    return *library;
}

// Accepts "Unit1.pas" and "UNIT1.PAS"; refuses "a/Unit1.pas", ".pas" and "Unit1.pp". The backslash
// has its own test because QFileInfo does not take it for a separator on Unix.
bool IsBarePascalFileName(const QString& name) {
    return !name.isEmpty() && QFileInfo(name).fileName() == name && !name.startsWith('.') &&
           name.endsWith(QLatin1String(".pas"), Qt::CaseInsensitive) &&
           !name.contains(QLatin1Char('\\'));
}

// Writes the source into a directory of the run's own and names the unit it must leave there;
// false, with the reason in the run's result, when it cannot.
bool PrepareRun(TRun& run, const TPascalSource& s) {
    // Tested before the name is joined to the directory, so the source cannot land outside it.
    if (!IsBarePascalFileName(s.FileName)) {
        run.Result = {false, QStringLiteral("Not a bare .pas file name: ") + s.FileName};
        return false;
    }
    run.Dir = std::make_unique<QTemporaryDir>();
    const QString dir = run.Dir->path();
    if (!run.Dir->isValid() || !WriteFile(dir + QLatin1Char('/') + s.FileName, s.Text.toUtf8())) {
        run.Result = {false, QStringLiteral("Cannot write ") + s.FileName};
        return false;
    }
    // completeBaseName drops only the last suffix: "My.Unit.pas" gives "My.Unit.ppu", where
    // baseName would give "My".
    run.Ppu =
        dir + QLatin1Char('/') + QFileInfo(s.FileName).completeBaseName() + QStringLiteral(".ppu");
    return true;
}

} // namespace

// Returns an empty string when there is no compiler. A KIV2_FPC that does not name an executable
// file also gives that, with no fallback to the fpc on the search path.
QString FreePascalCompiler() {
    const QByteArray chosen = qgetenv("KIV2_FPC");
    if (!chosen.isEmpty()) {
        const QFileInfo f(QString::fromLocal8Bit(chosen));
        return f.isFile() && f.isExecutable() ? f.absoluteFilePath() : QString();
    }
    return QStandardPaths::findExecutable(QStringLiteral("fpc"));
}

// Builds the library if that has not been done yet. Both results are static, so the reference
// stays valid.
const TCompileResult& ClassLibraryBuild() {
    static const TCompileResult none{false, QStringLiteral("fpc is not installed")};
    const QString fpc = FreePascalCompiler();
    return fpc.isEmpty() ? none : Library(fpc).Build;
}

TCompileResult CompileUnit(const QString& unitText, const QString& unitFileName) {
    return CompileUnits({{unitText, unitFileName}}).front();
}

// Starts a compiler for every source at once, with no limit on their number; CompileUnitsAgainst
// is the one that works in batches.
std::vector<TCompileResult> CompileUnits(const std::vector<TPascalSource>& sources) {
    std::vector<TRun> runs(sources.size());
    const QString fpc = FreePascalCompiler();
    const TLibrary* lib = nullptr;
    // Asked only when a compiler was found, since the first call to Library runs it.
    if (!fpc.isEmpty() && Library(fpc).Build.Ok)
        lib = &Library(fpc);
    for (std::size_t i = 0; i < sources.size(); ++i) {
        TRun& run = runs[i];
        const TPascalSource& s = sources[i];
        if (fpc.isEmpty()) {
            run.Result = {false, QStringLiteral("fpc is not installed: nothing was compiled")};
        } else if (!lib) {
            run.Result = {false, QStringLiteral("The class library's units do not compile:\n") +
                                     Library(fpc).Build.Output};
        } else if (PrepareRun(run, s)) {
            const QString dir = run.Dir->path();
            Start(run, fpc, unitcheck::CompilerArguments(lib->Units, dir, s.FileName), dir);
        }
    }
    std::vector<TCompileResult> results;
    for (TRun& run : runs) {
        // Runs that never started keep the reason set above.
        if (run.Started)
            Finish(run);
        results.push_back(run.Result);
    }
    return results;
}

std::vector<TCompileResult> CompileUnitsAgainst(const std::vector<TPascalSource>& sources,
                                                const QStringList& unitDirs, int parallel) {
    std::vector<TRun> runs(sources.size());
    const QString fpc = FreePascalCompiler();
    // Zero or a negative number counts as one, since a step of 0 would never end the loop. Five
    // sources with parallel 2 run as 0 and 1, then 2 and 3, then 4.
    const std::size_t step = static_cast<std::size_t>(std::max(1, parallel));
    for (std::size_t first = 0; first < sources.size(); first += step) {
        const std::size_t last = std::min(sources.size(), first + step);
        for (std::size_t i = first; i < last; ++i) {
            TRun& run = runs[i];
            if (fpc.isEmpty()) {
                run.Result = {false, QStringLiteral("fpc is not installed: nothing was compiled")};
            } else if (PrepareRun(run, sources[i])) {
                const QString dir = run.Dir->path();
                // -Cn leaves out linking, -FU puts the compiled unit where Finish looks for it,
                // and each -Fu adds a directory to search for used units.
                QStringList args{QStringLiteral("-Cn"), QStringLiteral("-FU") + dir};
                for (const QString& unitDir : unitDirs)
                    args << QStringLiteral("-Fu") + unitDir;
                args << sources[i].FileName;
                Start(run, fpc, args, dir);
            }
        }
        // The whole batch is waited for before the next begins, which keeps the number of running
        // compilers within parallel.
        for (std::size_t i = first; i < last; ++i) {
            if (runs[i].Started)
                Finish(runs[i]);
        }
    }
    std::vector<TCompileResult> results;
    for (TRun& run : runs)
        results.push_back(run.Result);
    return results;
}

// Runs the script once per process and keeps the outcome: Missing when a needed tool is absent,
// Problem when the script failed, otherwise the directories.
const TLclUnits& LclUnits() {
    static std::once_flag once;
    static TLclUnits units;
    std::call_once(once, [] {
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        if (python.isEmpty()) {
            units.Missing = QStringLiteral("python3 is not installed");
            return;
        }
        QProcess p;
        p.start(python, {QStringLiteral(KIV2_SOURCE_DIR "/scripts/lcl_catalogue.py"),
                         QStringLiteral("units")});
        // Building the units from the sources takes about twenty seconds, more on a busy machine.
        const bool finished = p.waitForFinished(600000);
        const QString err = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
        // Status 77 means something is missing rather than broken. It is tested before the general
        // failure below, which would catch it as a nonzero code.
        if (finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 77) {
            units.Missing = err;
            return;
        }
        // A python3 that could not be started ends up here too, because waitForFinished then
        // returns false.
        if (!finished || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            units.Problem =
                err.isEmpty() ? QStringLiteral("scripts/lcl_catalogue.py units failed") : err;
            return;
        }
        QStringList lines = QString::fromLocal8Bit(p.readAllStandardOutput())
                                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (lines.size() < 2) {
            units.Problem = QStringLiteral("scripts/lcl_catalogue.py units printed no directories");
            return;
        }
        // The last line is the Lazarus directory and the ones before it are unit directories,
        // hence the minimum of two: lines a, b, c give a and b as UnitDirs and c as LazarusDir.
        units.LazarusDir = lines.takeLast();
        units.UnitDirs = lines;
    });
    return units;
}

std::vector<TCompileResult>
CompileUnitsFor(TTarget target, const std::vector<TPascalSource>& sources, int parallel) {
    // parallel matters only for a target with OwnUnits; the other branch starts everything
    // together.
    return TargetPieces(target).OwnUnits
               ? CompileUnitsAgainst(sources, LclUnits().UnitDirs, parallel)
               : CompileUnits(sources);
}

bool LibraryAvailable(TTarget target) {
    // For a target without OwnUnits the script is not run at all. A Problem still gives true, so a
    // failed build of the units is not passed over as if they were absent.
    if (!TargetPieces(target).OwnUnits || LclUnits().Missing.isEmpty())
        return true;
    std::cout << "[          ] not compiled against the " << TargetPieces(target).LibraryName
              << ": " << LclUnits().Missing.toStdString() << "\n";
    return false;
}
