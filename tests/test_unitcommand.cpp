// `kiv2 --unit PROJECT.DB`: a saved project's unit on standard output, without a display.
#include "support/ProjectFixture.h"

#include "host/CommandLine.h"
#include "host/UnitCommand.h"
#include "wizard/CodeEditor.h"
#include "wizard/TreeNodes.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <functional>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

// The marker text keeps a file that cannot be opened distinct from an empty one, which reads as an
// empty array.
QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// A failed ASSERT leaves only this helper, so the calling test runs on with the failure recorded.
// The file is flushed and closed when `file` goes out of scope, before the program reads it.
void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Hidden entries and folders count too, so any leftover beside a project shows up. Sorting by name
// lets two listings be compared directly.
QStringList Entries(const QString& dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

struct ProgramRun {
    // Stays -1 for a run that timed out or crashed, so no expected code (0 or 1) can match it by
    // chance.
    int ExitCode = -1;
    QByteArray Out;
    QByteArray Err;
};

// Runs the program itself with neither a display nor a Qt platform in its environment.
ProgramRun RunKiv2(const QStringList& arguments) {
    QProcess process;
    // Starts from the full environment and takes out only the display settings, because the
    // program may still need the rest, such as its library paths.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(KIV2_BINARY), arguments);
    ProgramRun run;
    // Also false when the program could not be started. ADD_FAILURE is used because a fatal
    // assertion cannot leave a function that returns a value.
    if (!process.waitForFinished(60000)) {
        ADD_FAILURE() << "kiv2 did not finish";
        process.kill();
        // Waits for the killed process to end, so that `process` is not destroyed while its child
        // still runs.
        process.waitForFinished();
        return run;
    }
    // exitCode() means something only after a normal exit; a crash is mapped to -1.
    run.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.Out = process.readAllStandardOutput();
    run.Err = process.readAllStandardError();
    return run;
}

// A saved project with a member of its own, and the unit View Output showed for it.
struct SavedProject {
    SavedProject() {
        // Uses EXPECT because GoogleTest's fatal assertions cannot be used in a constructor. The
        // non-ASCII member name makes every later comparison depend on the text encoding as well.
        TfrmMain& form = P.Form;
        EXPECT_TRUE(form.AddDecNode(SectionNode(form, 2), dtMethod, QStringLiteral("Grüße"),
                                    QStringLiteral("Grüße"), {}, {}, {},
                                    QStringLiteral("procedure Grüße;"),
                                    QStringLiteral("procedure TMyEdit.Grüße;\r\nbegin\r\nend;\r\n"),
                                    img::WriteMember, 0, 0));
        form.btnViewOutputClick(form.btnViewOutput);
        // The expected text is copied out before CloseDB, and the tests turn to the file only
        // after that call.
        Shown = form.memoCode->CodeText();
        form.CloseDB();
    }
    ProjectFixture P;
    QString Shown;
};

} // namespace

// Checks the parser alone, without starting the program. Usage errors give exit code 2, whereas a
// project that cannot be read gives 1 in the test of bad files below.
TEST(UnitCommandLine, TakesOneProjectAndLf) {
    struct Case {
        QStringList Args;
        TCommandLine::TAction Action;
        QString Project;
        bool Lf;
        int ExitCode;
    };
    // A rejected line reports an empty project and no Lf, even where the arguments held a file
    // name or `--lf`. `--lf` without `--unit` and a second file name are both errors.
    const std::vector<Case> cases = {
        {{"kiv2", "--unit", "a b/Edit1.DB"}, TCommandLine::Unit, "a b/Edit1.DB", false, 0},
        {{"kiv2", "--lf", "--unit", "Edit1.DB"}, TCommandLine::Unit, "Edit1.DB", true, 0},
        {{"kiv2", "--unit"}, TCommandLine::Exit, "", false, 2},
        {{"kiv2", "--lf"}, TCommandLine::Exit, "", false, 2},
        {{"kiv2", "--unit", "Edit1.DB", "Other.pas"}, TCommandLine::Exit, "", false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Args.join(u' ').toStdString());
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

// Compares three sources of the same unit: the editor's text, ProjectUnit called in this process,
// and the output of the program run on the saved file.
TEST(UnitCommand, PrintsTheUnitViewOutputShows) {
    SavedProject project;
    // Makes sure the reference text is a real unit holding the added member; otherwise two empty
    // texts would agree and the test would prove nothing.
    ASSERT_TRUE(project.Shown.startsWith(QStringLiteral("unit MyEdit;\r\n")));
    ASSERT_TRUE(project.Shown.contains(QStringLiteral("    procedure Grüße;\r\n")));
    const QString path = project.P.DbPath;

    const TUnitOutput unit = ProjectUnit(path, false);
    ASSERT_TRUE(unit.Ok) << unit.Error.toStdString();
    EXPECT_EQ(unit.Text, project.Shown.toUtf8());
    EXPECT_TRUE(unit.Error.isEmpty());

    const ProgramRun crlf = RunKiv2({"--unit", path});
    EXPECT_EQ(crlf.ExitCode, 0);
    // Compared as raw UTF-8 bytes, so a converted line end or a different encoding on standard
    // output fails here.
    EXPECT_EQ(crlf.Out, project.Shown.toUtf8());
    EXPECT_EQ(crlf.Err, QByteArray());

    // Here the option follows the project, while the parser test puts it first, so both positions
    // are covered.
    const ProgramRun lf = RunKiv2({"--unit", path, "--lf"});
    EXPECT_EQ(lf.ExitCode, 0);
    QByteArray expected = project.Shown.toUtf8();
    expected.replace("\r\n", "\n");
    EXPECT_EQ(lf.Out, expected);
    // The replacement above touches only CR LF pairs; a lone CR would survive in both texts and is
    // caught here.
    EXPECT_FALSE(lf.Out.contains('\r'));

    // Only the project file is left, unchanged by the runs.
    const QByteArray bytes = ReadBytes(path);
    EXPECT_EQ(RunKiv2({"--unit", path}).ExitCode, 0);
    EXPECT_EQ(ReadBytes(path), bytes);
    // SQLite can put journal, "-wal" and "-shm" files beside a database; none may remain after a
    // run.
    EXPECT_EQ(Entries(project.P.Dir), QStringList({"MyEdit.DB"}));

    // A project another tool keeps in the rollback journal mode is not switched to the log.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    // The journal mode is recorded in the database header, so this changes the file itself.
    EXPECT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=DELETE;", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    const QByteArray rollback = ReadBytes(path);
    // Proves that the mode really changed. Without a difference, the unchanged bytes checked below
    // would say nothing about a switch of mode.
    ASSERT_NE(rollback, bytes);
    const ProgramRun again = RunKiv2({"--unit", path});
    EXPECT_EQ(again.ExitCode, 0);
    EXPECT_EQ(again.Out, project.Shown.toUtf8());
    EXPECT_EQ(ReadBytes(path), rollback);
    EXPECT_EQ(Entries(project.P.Dir), QStringList({"MyEdit.DB"}));
}

// Every case must give exit code 1, nothing on standard output and a single line on standard
// error, and must leave the folder and the file as they were.
TEST(UnitCommand, ABadFileFailsWithOneLineAndStaysAsItWas) {
    QTemporaryDir dir;
    // The space and the non-ASCII letter check that the path survives both argument passing and
    // the error message.
    const QString base = dir.path() + QStringLiteral("/bad ü/");
    QDir().mkpath(base);
    // An SQLite file without the table, and a table without the class record.
    auto makeDatabase = [](const QString& path, const char* sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
        // sqlite3_exec runs all statements in the string, so one call can create the table and
        // fill it.
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    };
    struct Case {
        const char* File;
        std::function<void(const QString&)> Make; // null: the file does not exist
        const char* Reason;
    };
    // SQLite accepts a zero-length file as an empty database, so Empty.DB opens without an error
    // and has to be refused for what it lacks. Text.DB, by contrast, is no database at all.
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
             // The table has the full set of columns and one 'Classes' row, but no class record,
             // so the failure comes from the content and not from the layout.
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.File);
        const QString path = base + QString::fromLatin1(c.File);
        if (c.Make)
            c.Make(path);
        // The missing file and the folder have no bytes to compare; for them only the listing is
        // checked.
        const QByteArray before = QFileInfo(path).isFile() ? ReadBytes(path) : QByteArray();
        // Taken after Make, since the cases share one folder and its listing grows from case to
        // case.
        const QStringList entries = Entries(base);

        const ProgramRun run = RunKiv2({"--unit", path});
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_EQ(run.Out, QByteArray());
        const QString err = QString::fromLocal8Bit(run.Err);
        // One line feed, which is also the last character, means exactly one complete line.
        EXPECT_EQ(err.count(u'\n'), 1) << err.toStdString();
        EXPECT_TRUE(err.endsWith(u'\n'));
        EXPECT_TRUE(err.startsWith(QStringLiteral("kiv2: ") + path + QStringLiteral(": ")))
            << err.toStdString();
        EXPECT_TRUE(err.contains(QString::fromLatin1(c.Reason))) << err.toStdString();

        // For Missing.DB this shows that the run did not create the file, which a plain
        // sqlite3_open would allow.
        EXPECT_EQ(Entries(base), entries);
        if (QFileInfo(path).isFile()) {
            EXPECT_EQ(ReadBytes(path), before);
        }
    }
}
