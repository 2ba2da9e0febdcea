#include "host/UnitCommand.h"

#include "core/Fields.h"
#include "core/Project.h"
#include "core/UnitAssembly.h"
#include "core/UnitCheck.h"
#include "core/UnitNames.h"
#include "platform/Errors.h"
#include "platform/Table.h"
#include "platform/Targets.h"
#include "platform/TypInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void Print(std::FILE* stream, const QByteArray& bytes) {
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
}

// Qt's own warnings are not the command's output.
void QuietMessages(QtMsgType, const QMessageLogContext&, const QString&) {
}

// The names the copy of a project and its companions take.
constexpr std::array<const char*, 4> kSuffixes = {"", "-wal", "-shm", "-journal"};

// What a command stopped by a signal removes before it dies of it: the copy, what the engine
// may have made beside it, and their directory. Plain arrays, for a signal handler may do no
// more than unlink and rmdir.
struct TCopyCleanup {
    std::array<std::array<char, PATH_MAX>, kSuffixes.size()> Files{};
    std::array<char, PATH_MAX> Dir{};
};
TCopyCleanup Cleanup;
constexpr std::array kStopSignals = {SIGINT, SIGTERM, SIGHUP};

extern "C" void RemoveCopyAndStop(int signal) {
    for (const auto& file : Cleanup.Files) {
        if (file[0] != 0)
            ::unlink(file.data());
    }
    if (Cleanup.Dir[0] != 0)
        ::rmdir(Cleanup.Dir.data());
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

bool CopyName(std::array<char, PATH_MAX>& to, const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    if (name.size() >= PATH_MAX)
        return false;
    std::memcpy(to.data(), name.constData(), static_cast<std::size_t>(name.size()) + 1);
    return true;
}

// While it lives, SIGINT, SIGTERM and SIGHUP remove the copy before the command stops.
class TCopyGuard {
public:
    TCopyGuard(const QString& dir, const QString& copy) {
        bool named = CopyName(Cleanup.Dir, dir);
        for (std::size_t i = 0; i < kSuffixes.size(); ++i)
            named = CopyName(Cleanup.Files[i], copy + QString::fromLatin1(kSuffixes[i])) && named;
        if (!named)
            Cleanup = TCopyCleanup();
        struct sigaction action {};
        action.sa_handler = RemoveCopyAndStop;
        sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < kStopSignals.size(); ++i) {
            // A signal the command was started to ignore (nohup) stays ignored.
            ::sigaction(kStopSignals[i], nullptr, &FPrevious[i]);
            if (FPrevious[i].sa_handler != SIG_IGN)
                ::sigaction(kStopSignals[i], &action, nullptr);
        }
    }
    ~TCopyGuard() {
        for (std::size_t i = 0; i < kStopSignals.size(); ++i)
            ::sigaction(kStopSignals[i], &FPrevious[i], nullptr);
        Cleanup = TCopyCleanup();
    }
    TCopyGuard(const TCopyGuard&) = delete;
    TCopyGuard& operator=(const TCopyGuard&) = delete;

private:
    std::array<struct sigaction, kStopSignals.size()> FPrevious{};
};

// Holds the stop signals back while the copy's directory is made and its guard set up, so that
// a signal in between leaves no directory behind; one that came meanwhile arrives at the end.
class TSignalsHeld {
public:
    TSignalsHeld() {
        sigset_t held;
        sigemptyset(&held);
        for (const int signal : kStopSignals)
            sigaddset(&held, signal);
        ::pthread_sigmask(SIG_BLOCK, &held, &FPrevious);
    }
    ~TSignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &FPrevious, nullptr); }
    TSignalsHeld(const TSignalsHeld&) = delete;
    TSignalsHeld& operator=(const TSignalsHeld&) = delete;

private:
    sigset_t FPrevious{};
};

enum class TCopyFailure { None, NotRegular, Read, Write };

struct TCopyResult {
    TCopyFailure Failure = TCopyFailure::None;
    int Error = 0;
};

// Copies a regular file and refuses anything else without ever waiting on it: the file is
// opened without blocking and looked at before a byte is read, so that a pipe cannot hang the
// command, not even one put in the file's place after a first look.
TCopyResult CopyRegularFile(const QString& from, const QString& to) {
    const int in =
        ::open(QFile::encodeName(from).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (in < 0)
        return {TCopyFailure::Read, errno};
    const auto closeIn = qScopeGuard([in] { ::close(in); });
    struct stat st {};
    if (::fstat(in, &st) != 0)
        return {TCopyFailure::Read, errno};
    if (!S_ISREG(st.st_mode))
        return {TCopyFailure::NotRegular, 0};
    const int out =
        ::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0)
        return {TCopyFailure::Write, errno};
    std::array<char, 65536> buffer;
    for (;;) {
        const ssize_t read = ::read(in, buffer.data(), buffer.size());
        if (read < 0 && errno == EINTR)
            continue;
        if (read <= 0) {
            const int error = read < 0 ? errno : 0;
            if (::close(out) != 0 && error == 0)
                return {TCopyFailure::Write, errno};
            return {error ? TCopyFailure::Read : TCopyFailure::None, error};
        }
        for (ssize_t done = 0; done < read;) {
            const ssize_t written =
                ::write(out, buffer.data() + done, static_cast<std::size_t>(read - done));
            if (written < 0 && errno == EINTR)
                continue;
            if (written < 0) {
                const int error = errno;
                ::close(out);
                return {TCopyFailure::Write, error};
            }
            done += written;
        }
    }
}

QString ErrnoText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

QString StatProblem(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("no such file");
    case EACCES:
        return QStringLiteral("cannot be read (permission denied)");
    default: {
        QString text = ErrnoText(error);
        if (!text.isEmpty())
            text[0] = text[0].toLower();
        return text;
    }
    }
}

TUnitOutput ReadProjectCopy(const QString& path,
                            const std::function<void(const TProject&, TTarget)>& use) {
    TUnitOutput out;
    auto fail = [&](const QString& reason) {
        out.Error = QStringLiteral("kiv2: %1: %2").arg(path, reason);
        return out;
    };
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return fail(StatProblem(errno));
    if (S_ISDIR(st.st_mode))
        return fail(QStringLiteral("is a directory, not a project file"));
    if (!S_ISREG(st.st_mode))
        return fail(QStringLiteral("is not a regular file, not a project file"));
    if (::access(QFile::encodeName(path).constData(), R_OK) != 0)
        return fail(StatProblem(errno));
    // The companions are beside the file a symbolic link leads to, where the engine keeps them.
    const QFileInfo info(path);
    const QString source = info.canonicalFilePath();

    // The project is read from a copy: opening a table may change its file (the log mode, a
    // log left by a crash applied), and a script's run must leave the project as it was.
    // The companions go with it, so that a log not yet folded in is read too.
    std::optional<TCopyGuard> guard;
    std::optional<QTemporaryDir> copyDir;
    QString copy;
    {
        const TSignalsHeld held;
        copyDir.emplace();
        if (!copyDir->isValid())
            return fail(QStringLiteral("no temporary directory for a copy: %1")
                            .arg(copyDir->errorString()));
        copy = copyDir->filePath(info.fileName());
        guard.emplace(copyDir->path(), copy);
    }
    for (const char* suffix : kSuffixes) {
        const QString from = source + QString::fromLatin1(suffix);
        const QString name = info.fileName() + QString::fromLatin1(suffix);
        struct stat companion {};
        if (*suffix && ::lstat(QFile::encodeName(from).constData(), &companion) != 0)
            continue;
        const TCopyResult copied = CopyRegularFile(from, copy + QString::fromLatin1(suffix));
        const QString beside = *suffix ? QStringLiteral("%1 beside it ").arg(name) : QString();
        switch (copied.Failure) {
        case TCopyFailure::None:
            break;
        case TCopyFailure::NotRegular:
            return fail(beside + QStringLiteral("is not a regular file"));
        case TCopyFailure::Read:
            return fail(beside +
                        QStringLiteral("cannot be read (%1)").arg(ErrnoText(copied.Error)));
        case TCopyFailure::Write:
            if (copied.Error == ENOSPC || copied.Error == EDQUOT)
                return fail(QStringLiteral("the temporary directory %1 is full (%2)")
                                .arg(QDir::tempPath(), ErrnoText(copied.Error)));
            return fail(QStringLiteral("cannot be copied into the temporary directory %1 (%2)")
                            .arg(QDir::tempPath(), ErrnoText(copied.Error)));
        }
    }
    // What the wizard says of the copy it says of the user's file.
    const auto ofTheFile = [&](QString text) { return text.replace(copy, path); };

    try {
        // As Open Project opens it, with its refusals, and as View Output assembles it.
        TTable table;
        table.SetDatabaseName(DirectoryPart(copy));
        table.SetTableName(FilePart(copy));
        try {
            table.Open();
            table.SetIndexName(fld::ParentIndex);
        } catch (const std::exception& e) {
            return fail(QStringLiteral("not a Kiv2 project (%1)")
                            .arg(ofTheFile(
                                (QStringLiteral("Unable to open database: ") + ExceptionMessage(e))
                                    .simplified())));
        }
        const TProject project(table);
        const std::optional<TDecRecord> classRecord = project.Record(project.SoleClassKey());
        if (!classRecord)
            return fail(QStringLiteral("not a Kiv2 project (%1)").arg(NoClassRecordMessage()));
        const std::optional<TTarget> target = TargetOfStoredName(classRecord->Code);
        if (!target)
            return fail(QStringLiteral("not a Kiv2 project (%1)")
                            .arg(ofTheFile(UnknownTargetMessage(classRecord->Code).simplified())));
        use(project, *target);
    } catch (const std::exception& e) {
        return fail(ofTheFile(ExceptionMessage(e).simplified()));
    }
    out.Ok = true;
    return out;
}

TUnitOutput ProjectUnit(const QString& path, bool lf) {
    QString unit;
    TUnitOutput out = ReadProjectCopy(path, [&](const TProject& project, TTarget target) {
        unit = AssembleUnit(project, target).Text;
    });
    if (!out.Ok)
        return out;
    if (lf)
        unit.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.Text = unit.toUtf8();
    return out;
}

bool LoadCatalogue() {
    try {
        Catalogue();
    } catch (const std::exception& e) {
        Print(stderr, QStringLiteral("kiv2: the class catalogue cannot be used: %1\n")
                          .arg(ExceptionMessage(e))
                          .toLocal8Bit());
        return false;
    }
    return true;
}

int RunWithoutWindow(int failure, const std::function<int()>& command) {
    static char program[] = "kiv2";
    char* args[] = {program, nullptr};
    int argc = 1;
    qInstallMessageHandler(QuietMessages);
    QCoreApplication app(argc, args);
    QCoreApplication::setApplicationName(QStringLiteral("Kiv2"));
    if (!LoadCatalogue())
        return failure;
    return command();
}

int RunUnitCommand(const QString& path, bool lf) {
    return RunWithoutWindow(1, [&] {
        const TUnitOutput out = ProjectUnit(path, lf);
        if (!out.Ok) {
            Print(stderr, (out.Error + u'\n').toLocal8Bit());
            return 1;
        }
        Print(stdout, out.Text);
        return 0;
    });
}

TCheckOutput ProjectCheck(const QString& path, const QString& fpc) {
    TCheckOutput check;
    const TUnitOutput read = ReadProjectCopy(path, [&](const TProject& project, TTarget target) {
        const unitcheck::TResult result = unitcheck::CheckUnit(project, target, fpc);
        if (!result.Checked) {
            check.Problem = result.Problem;
            return;
        }
        check.Exit = result.Errors > 0 ? 1 : 0;
        for (const unitcheck::TMessage& m : result.Messages) {
            check.Text += unitcheck::CompilerLine(m, result.FileName) + u'\n';
            const QString declaration = unitcheck::DeclarationText(project, m);
            if (!declaration.isEmpty())
                check.Text += QStringLiteral("  in ") + declaration.simplified() + u'\n';
        }
    });
    if (!read.Ok)
        check.Problem = read.Error;
    else if (!check.Problem.isEmpty())
        check.Problem = QStringLiteral("kiv2: %1: %2").arg(path, check.Problem);
    if (!check.Problem.isEmpty())
        check.Exit = 2;
    return check;
}

int RunCheckCommand(const QString& path) {
    return RunWithoutWindow(2, [&] {
        const QString fpc = unitcheck::FindCompiler(unitcheck::StoredCompilerPath());
        if (fpc.isEmpty()) {
            Print(
                stderr,
                (QStringLiteral("kiv2: ") + unitcheck::NoCompilerMessage() + u'\n').toLocal8Bit());
            return 2;
        }
        const TCheckOutput out = ProjectCheck(path, fpc);
        Print(stdout, out.Text.toUtf8());
        if (!out.Problem.isEmpty())
            Print(stderr, (out.Problem + u'\n').toLocal8Bit());
        return out.Exit;
    });
}
