// `kiv2 --unit PROJECT.DB`: a saved project's unit on standard output, without a display.
#include "support/FileBytes.h"
#include "support/Process.h"
#include "support/ProjectFixture.h"
#include "support/ScriptedPrompter.h"
#include "support/SqlFile.h"

#include "host/CommandLine.h"
#include "host/UnitCommand.h"
#include "wizard/CodeEditor.h"
#include "wizard/TreeNodes.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>
#include <vector>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Hidden entries are listed too, since a leftover file could have a name that starts with a dot.
// Sorting by name lets two listings be compared directly.
QStringList Entries(const QString& dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// The environment of the program: neither a display nor a Qt platform; its temporary directory
// the one given, if any.
QProcessEnvironment Kiv2Environment(const QString& tempDir = QString()) {
    QProcessEnvironment env = NoDisplayEnvironment();
    // With no directory given, TMPDIR stays as the test run has it. Tests that look for leftover
    // copies pass a directory of their own.
    if (!tempDir.isEmpty()) {
        env.insert(QStringLiteral("TMPDIR"), tempDir);
        // Else Qt makes its runtime directory in there.
        if (!env.contains(QStringLiteral("XDG_RUNTIME_DIR")))
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"),
                       QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation));
    }
    return env;
}

// Runs the program itself; one that has not finished in time is killed and fails the test.
TProgramRun RunKiv2(const QStringList& arguments, const QString& tempDir = QString(),
                    int timeoutMs = 60000) {
    const TProgramRun run =
        RunProgram(QStringLiteral(KIV2_BINARY), arguments,
                   {.Environment = Kiv2Environment(tempDir), .TimeoutMs = timeoutMs});
    // Not fatal, so the caller's expectations still run and show how far the program got.
    if (!run.Finished)
        ADD_FAILURE() << "kiv2 did not finish";
    return run;
}

// A saved project with a member of its own, and the unit View Output showed for it.
struct SavedProject {
    // The order matters: the member is added, View Output assembles the unit into the editor, the
    // text is taken from there, and only then is the project closed. After that the file is
    // complete on disk and can be read by another process.
    SavedProject() {
        TfrmMain& form = P.Form;
        // The name has letters outside ASCII, so a wrong encoding in the file or on standard
        // output shows up when the bytes are compared.
        EXPECT_TRUE(form.AddDecNode(SectionNode(form, 2), dtMethod, QStringLiteral("Grüße"),
                                    QStringLiteral("Grüße"), {}, {}, {},
                                    QStringLiteral("procedure Grüße;"),
                                    QStringLiteral("procedure TMyEdit.Grüße;\r\nbegin\r\nend;\r\n"),
                                    img::WriteMember, 0, 0));
        form.btnViewOutputClick(form.btnViewOutput);
        Shown = form.memoCode->CodeText();
        form.CloseDB();
    }
    // Owns the directory with the project file, so the file stays until the test is over although
    // the form has closed it.
    ProjectFixture P;
    QString Shown;
};

} // namespace

TEST(UnitCommandLine, TakesOneProjectAndLf) {
    struct Case {
        QStringList Args;
        TCommandLine::TAction Action;
        QString Project;
        bool Lf;
        int ExitCode;
    };
    // The rows cover a path with a space, --lf ahead of --unit, a missing project, --lf without a
    // unit to print, and a second project. The last three are errors of usage and give 2.
    const std::vector<Case> cases = {
        {{"kiv2", "--unit", "a b/Edit1.DB"}, TCommandLine::Unit, "a b/Edit1.DB", false, 0},
        {{"kiv2", "--lf", "--unit", "Edit1.DB"}, TCommandLine::Unit, "Edit1.DB", true, 0},
        {{"kiv2", "--unit"}, TCommandLine::Exit, "", false, 2},
        {{"kiv2", "--lf"}, TCommandLine::Exit, "", false, 2},
        {{"kiv2", "--unit", "Edit1.DB", "Other.pas"}, TCommandLine::Exit, "", false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Args.join(u' ').toStdString());
        // Parsed in this process; as in argv, the first entry is the name of the program.
        const TCommandLine line = ParseCommandLine(c.Args);
        EXPECT_EQ(line.Action, c.Action);
        EXPECT_EQ(line.Project, c.Project);
        EXPECT_EQ(line.Lf, c.Lf);
        EXPECT_EQ(line.ExitCode, c.ExitCode);
    }
    const QString help = ParseCommandLine({"kiv2", "--help"}).Out;
    EXPECT_TRUE(help.contains(QStringLiteral("kiv2 --unit PROJECT.DB [--lf]")));
    EXPECT_TRUE(help.contains(QStringLiteral("--lf")));
}

TEST(UnitCommand, PrintsTheUnitViewOutputShows) {
    SavedProject project;
    // Makes sure that the text compared below has CR LF line ends and the member of its own;
    // otherwise the --lf part could pass without replacing anything.
    ASSERT_TRUE(project.Shown.startsWith(QStringLiteral("unit MyEdit;\r\n")));
    ASSERT_TRUE(project.Shown.contains(QStringLiteral("    procedure Grüße;\r\n")));
    const QString path = project.P.DbPath;

    // The function behind the option is called directly first, so a failure here is one of
    // assembling the unit and not of starting the program or writing its output.
    const TUnitOutput unit = ProjectUnit(path, false);
    ASSERT_TRUE(unit.Ok) << unit.Error.toStdString();
    EXPECT_EQ(unit.Text, project.Shown.toUtf8());
    EXPECT_TRUE(unit.Error.isEmpty());

    const TProgramRun crlf = RunKiv2({"--unit", path});
    EXPECT_EQ(crlf.ExitCode, 0);
    EXPECT_EQ(crlf.Out, project.Shown.toUtf8());
    EXPECT_EQ(crlf.Err, QByteArray());

    const TProgramRun lf = RunKiv2({"--unit", path, "--lf"});
    EXPECT_EQ(lf.ExitCode, 0);
    QByteArray expected = project.Shown.toUtf8();
    expected.replace("\r\n", "\n");
    EXPECT_EQ(lf.Out, expected);
    EXPECT_FALSE(lf.Out.contains('\r'));

    // Only the project file is left, unchanged by the runs.
    const QByteArray bytes = ReadBytes(path);
    EXPECT_EQ(RunKiv2({"--unit", path}).ExitCode, 0);
    EXPECT_EQ(ReadBytes(path), bytes);
    // No log or index file may be left beside the project, which SQLite would make if the project
    // itself were opened in the log mode.
    EXPECT_EQ(Entries(project.P.Dir), QStringList({"MyEdit.DB"}));

    // A project another tool keeps in the rollback journal mode is not switched to the log.
    RunSql(path, QStringLiteral("PRAGMA journal_mode=DELETE;"));
    const QByteArray rollback = ReadBytes(path);
    ASSERT_NE(rollback, bytes);
    const TProgramRun again = RunKiv2({"--unit", path});
    EXPECT_EQ(again.ExitCode, 0);
    EXPECT_EQ(again.Out, project.Shown.toUtf8());
    // A switch back to the log mode would change the header again, so equal bytes show that the
    // mode was left alone.
    EXPECT_EQ(ReadBytes(path), rollback);
    EXPECT_EQ(Entries(project.P.Dir), QStringList({"MyEdit.DB"}));
}

// Qt Core alone: with a platform plugin that does not exist and no display the unit is printed,
// and no platform plugin is ever loaded (the dynamic loader's own log says which were).
TEST(UnitCommand, NeedsNoDisplayAndNoPlatformPlugin) {
    SavedProject project;
    QTemporaryDir loaderLog;
    QProcessEnvironment env = Kiv2Environment();
    // An application that starts Qt Gui would fail on this name, so the run succeeds only if no
    // platform is asked for.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("kiv2-no-such-platform"));
    env.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
    // Sends the loader's log to files in this directory. Without it the log would go to standard
    // error, which has to be empty below. The loader adds the process id to the name, so the whole
    // directory is read back.
    env.insert(QStringLiteral("LD_DEBUG_OUTPUT"), loaderLog.filePath(QStringLiteral("ld")));
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(KIV2_BINARY), {"--unit", project.P.DbPath});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_EQ(process.readAllStandardOutput(), project.Shown.toUtf8());
    EXPECT_EQ(process.readAllStandardError(), QByteArray());

    QByteArray loaded;
    for (const QString& name : Entries(loaderLog.path()))
        loaded += ReadBytes(loaderLog.filePath(name));
    // Fatal and first: with an empty log the check for platform plugins would pass without having
    // looked at anything.
    ASSERT_TRUE(loaded.contains("libQt6Core")) << "the loader kept no log";
    // Qt keeps its platform plugins in a directory named platforms, so this part of a path shows
    // up in the log if one was loaded.
    EXPECT_FALSE(loaded.contains("/platforms/")) << loaded.toStdString();
}

TEST(UnitCommand, ABadFileFailsWithOneLineAndStaysAsItWas) {
    QTemporaryDir dir;
    // The space and the ü in the directory show that the path gets into the message whole and in
    // the right encoding.
    const QString base = dir.path() + QStringLiteral("/bad ü/");
    QDir().mkpath(base);
    // An SQLite file without the table, and a table without the class record.
    auto makeDatabase = [](const QString& path, const char* sql) {
        RunSql(path, QString::fromLatin1(sql));
    };
    const auto makeFifo = [](const QString& path) {
        // Opening a pipe for reading blocks until someone opens it for writing, and nobody does
        // here. The command therefore has to look at the kind of file before it opens it.
        ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    };
    // A project as the wizard leaves it, to be broken.
    ProjectFixture made;
    // Closed first, since the cases below copy the database file alone, without any log beside it.
    made.Form.CloseDB();
    const QString project = made.DbPath;
    // The copies are made here, which must be empty again after each run.
    QTemporaryDir copies;
    struct Case {
        const char* File;
        std::function<void(const QString&)> Make; // null: the file does not exist
        const char* Reason;
    };
    const std::vector<Case> cases = {
        {"Missing.DB", nullptr, "no such file"},
        {"Empty.DB", [](const QString& p) { WriteBytes(p, {}); }, "not a Kiv2 project"},
        {"Text.DB", [](const QString& p) { WriteBytes(p, "unit Text;\r\nend.\r\n"); },
         "not a Kiv2 project"},
        {"Other.DB",
         [&](const QString& p) { makeDatabase(p, "CREATE TABLE other (a INTEGER, b TEXT);"); },
         "not a Kiv2 project"},
        {"NoClass.DB",
         [&](const QString& p) {
             // The table has its columns but only the row Classes, so the file gets past the test
             // for a project and fails on the missing class record.
             makeDatabase(p, "CREATE TABLE declarations (Key INTEGER PRIMARY KEY AUTOINCREMENT,"
                             " Parent INTEGER NOT NULL, ParentKey INTEGER, ImgIndex INTEGER NOT"
                             " NULL, DeclareType INTEGER, Desc TEXT NOT NULL, Name TEXT,"
                             " Parameters TEXT, DataType TEXT, DefaultValue TEXT, MsgConstant"
                             " INTEGER, Declaration TEXT, Code TEXT);"
                             "INSERT INTO declarations (Parent, ImgIndex, Desc) VALUES"
                             " (0, 1, 'Classes');");
         },
         "no class record"},
        {"Folder.DB", [](const QString& p) { QDir().mkpath(p); }, "is a directory"},
        {"Zero.DB",
         [&](const QString& p) {
             // An otherwise whole project in which one record is given the Key 0. This relies on a
             // new project having a record with the Key 12.
             ASSERT_TRUE(QFile::copy(project, p));
             makeDatabase(p, "UPDATE declarations SET Key = 0 WHERE Key = 12;");
         },
         "the file is damaged (a record has the Key 0"},
        // What would keep the command waiting for ever, in each role a file has.
        {"Pipe.DB", [&](const QString& p) { makeFifo(p); }, "is not a regular file"},
        {"Log pipe.DB",
         [&](const QString& p) {
             // SQLite looks for -wal, -shm and -journal beside a database. The project copied here
             // is a whole one, so the pipe is the only thing wrong in this case and the two after
             // it.
             ASSERT_TRUE(QFile::copy(project, p));
             makeFifo(p + QStringLiteral("-wal"));
         },
         "Log pipe.DB-wal beside it is not a regular file"},
        {"Index pipe.DB",
         [&](const QString& p) {
             ASSERT_TRUE(QFile::copy(project, p));
             makeFifo(p + QStringLiteral("-shm"));
         },
         "Index pipe.DB-shm beside it is not a regular file"},
        {"Journal pipe.DB",
         [&](const QString& p) {
             ASSERT_TRUE(QFile::copy(project, p));
             makeFifo(p + QStringLiteral("-journal"));
         },
         "Journal pipe.DB-journal beside it is not a regular file"},
        {"Loop.DB",
         [&](const QString& p) {
             // A link may be made before its target exists. The next line points Round.DB back at
             // this one, which closes the loop.
             ASSERT_TRUE(QFile::link(base + QStringLiteral("Round.DB"), p));
             ASSERT_TRUE(QFile::link(p, base + QStringLiteral("Round.DB")));
         },
         "too many levels of symbolic links"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.File);
        const QString path = base + QString::fromLatin1(c.File);
        if (c.Make)
            c.Make(path);
        // Only a regular file is read: reading one of the pipes would block the test itself.
        const QByteArray before = QFileInfo(path).isFile() ? ReadBytes(path) : QByteArray();
        // Taken after Make, so the links and other files it put there belong to the expected
        // state.
        const QStringList entries = Entries(base);

        // 20 seconds instead of the usual 60: a command that hangs on a pipe is killed and
        // reported sooner.
        const TProgramRun run = RunKiv2({"--unit", path}, copies.path(), 20000);
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_EQ(run.Out, QByteArray());
        const QString err = QString::fromLocal8Bit(run.Err);
        // The command works on a copy, but the user knows only the project, so the path of the
        // copy must not appear in the message.
        EXPECT_FALSE(err.contains(copies.path())) << "names the copy: " << err.toStdString();
        EXPECT_EQ(Entries(copies.path()), QStringList());
        // One line end in all, and that at the very end, means exactly one line.
        EXPECT_EQ(err.count(u'\n'), 1) << err.toStdString();
        EXPECT_TRUE(err.endsWith(u'\n'));
        EXPECT_TRUE(err.startsWith(QStringLiteral("kiv2: ") + path + QStringLiteral(": ")))
            << err.toStdString();
        EXPECT_TRUE(err.contains(QString::fromLatin1(c.Reason))) << err.toStdString();

        EXPECT_EQ(Entries(base), entries);
        if (QFileInfo(path).isFile()) {
            EXPECT_EQ(ReadBytes(path), before);
        }
    }
}

// A project reached through a link, with its latest records still in the log beside the file the
// link leads to: the unit has them.
TEST(UnitCommand, ReadsAProjectThroughALinkWithTheLogBesideItsFile) {
    // The form stays open for the whole test. Closing it could move the log into the database, and
    // then there would be no records left in the log to read.
    ProjectFixture project;
    TfrmMain& form = project.Form;
    ASSERT_TRUE(form.AddDecNode(
        SectionNode(form, 2), dtMethod, QStringLiteral("Logged"), QStringLiteral("Logged"), {}, {},
        {}, QStringLiteral("procedure Logged;"),
        QStringLiteral("procedure TMyEdit.Logged;\r\nbegin\r\nend;\r\n"), img::WriteMember, 0, 0));
    form.btnViewOutputClick(form.btnViewOutput);
    const QByteArray shown = form.memoCode->CodeText().toUtf8();
    ASSERT_TRUE(shown.contains("procedure Logged;"));
    // The file and its log as a crash leaves them.
    QTemporaryDir elsewhere;
    const QString real = elsewhere.path() + QStringLiteral("/Real.DB");
    // Copies the database and its log but no index file.
    for (const QString& suffix : {QString(), QStringLiteral("-wal")})
        ASSERT_TRUE(QFile::copy(project.DbPath + suffix, real + suffix));
    // The link is in another directory and has another name, so a log looked for as Linked.DB-wal
    // would not be found. The link has to be followed first.
    const QString link = project.Dir + QStringLiteral("Linked.DB");
    ASSERT_TRUE(QFile::link(real, link));
    const QStringList files = Entries(elsewhere.path());
    const QByteArray bytes = ReadBytes(real);

    const TProgramRun run = RunKiv2({"--unit", link});
    EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    // The member Logged is in this text, so a reader that ignored the log would print a shorter
    // unit.
    EXPECT_EQ(run.Out, shown);
    EXPECT_EQ(Entries(elsewhere.path()), files);
    EXPECT_EQ(ReadBytes(real), bytes);
}

// A project large enough that the command is still at work when it is stopped.
QString LargeProject(ProjectFixture& project) {
    // The recursive query counts i from 1 to 30000 and adds the fields FField1 to FField30000 in
    // one statement, much faster than adding them through the form.
    project.Form.CloseDB();
    RunSql(project.DbPath,
           QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE "
                          "i < 30000) INSERT INTO declarations (Parent, ParentKey, ImgIndex, "
                          "DeclareType, Desc, Name, DataType, Declaration, MsgConstant) SELECT 6, "
                          "0, 2, 0, 'FField' || i || ': Integer;', 'FField' || i, 'Integer', "
                          "'FField' || i || ': Integer;', 0 FROM n;"));
    return project.DbPath;
}

// Stopped by SIGINT or SIGTERM at whatever point, the command leaves no copy behind.
TEST(UnitCommand, AStoppedCommandLeavesNoCopy) {
    ProjectFixture project;
    const QString path = LargeProject(project);
    const QByteArray bytes = ReadBytes(path);
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        // A new directory for each signal, so a copy left by the first cannot be taken for one of
        // the second.
        QTemporaryDir copies;
        QProcess process;
        process.setProcessEnvironment(Kiv2Environment(copies.path()));
        process.start(QStringLiteral(KIV2_BINARY), {"--unit", path});
        ASSERT_TRUE(process.waitForStarted());
        // Stopped as soon as its copy is there.
        const auto copied = [&] {
            // The command makes a directory of its own and puts the copy inside. Waiting for the
            // file and not just the directory makes sure that there is something to clean up.
            const QStringList dirs = Entries(copies.path());
            return !dirs.isEmpty() && !Entries(copies.filePath(dirs.first())).isEmpty();
        };
        const auto start = std::chrono::steady_clock::now();
        // Polls every 200 microseconds to catch the short time in which the copy exists, and gives
        // up after 60 seconds.
        while (!copied() && process.state() == QProcess::Running &&
               std::chrono::steady_clock::now() - start < std::chrono::seconds(60))
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        ASSERT_EQ(process.state(), QProcess::Running) << "it finished before it could be stopped";
        ASSERT_TRUE(copied());
        ::kill(static_cast<pid_t>(process.processId()), signal);
        ASSERT_TRUE(process.waitForFinished(60000));
        // Qt reports a process ended by a signal as CrashExit. So the command has to remove its
        // copy and still die of the signal, and not exit with a code.
        EXPECT_EQ(process.exitStatus(), QProcess::CrashExit) << "it did not stop";
        EXPECT_EQ(Entries(copies.path()), QStringList());
    }
    EXPECT_EQ(ReadBytes(path), bytes);
}

// A temporary directory with no room for the copy is named as the cause, not the project.
TEST(UnitCommand, AFullTemporaryDirectoryIsSaidSo) {
    SavedProject project;
    const QString path = project.P.DbPath;
    QTemporaryDir mountPoint;
    const QByteArray point = QFile::encodeName(mountPoint.path());
    // Mounting needs privileges that a test run often lacks, so the test is skipped then. The 64
    // KB make a file system that is quickly filled.
    if (::mount("tmpfs", point.constData(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a file system here";
    {
        QFile filler(mountPoint.path() + QStringLiteral("/filler"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        // flush() is part of the condition because QFile buffers: write() alone can succeed while
        // the data has no room on the disk.
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }
    const TProgramRun run = RunKiv2({"--unit", path}, mountPoint.path());
    const QString err = QString::fromLocal8Bit(run.Err);
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_TRUE(err.startsWith(QStringLiteral("kiv2: ") + path + QStringLiteral(": ")))
        << err.toStdString();
    // The directory that is full is named, so the user knows where to make room.
    EXPECT_TRUE(err.contains(QStringLiteral("the temporary directory ") + mountPoint.path() +
                             QStringLiteral(" is full")))
        << err.toStdString();
    EXPECT_FALSE(err.contains(QStringLiteral("cannot be read"))) << err.toStdString();
    // Whatever part of the copy was written before the space ran out has to be removed again.
    EXPECT_EQ(Entries(mountPoint.path()), QStringList{QStringLiteral("filler")});
    // Unmounted here because mountPoint is removed at the end of the test, which fails for a
    // directory still mounted on. MNT_DETACH takes it off the tree even if something in it is
    // still in use.
    EXPECT_EQ(::umount2(point.constData(), MNT_DETACH), 0);
}
