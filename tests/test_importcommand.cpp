// `kiv2 --import UNIT.pas PROJECT.DB`: a component unit read into a new project, as a process.
#include "support/ProjectFixture.h"
#include "support/ScriptedPrompter.h"

#include "host/CommandLine.h"
#include "wizard/TreeNodes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

struct ProgramRun {
    // Stays -1 when the program could not be run to its end, so it cannot pass for one of the exit
    // codes the tests expect.
    int ExitCode = -1;
    QByteArray Out;
    QByteArray Err;
};

// The program itself, without a display.
ProgramRun RunKiv2(const QStringList& arguments) {
    // A copy of the test's own environment without the variables that name a display or a Qt
    // platform. The commands have to work without either, even when the tests themselves run on a
    // desktop or with a platform preset.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(KIV2_BINARY), arguments);
    ProgramRun run;
    // Waits up to a minute. The call also returns false when the program could not be started, so
    // a missing binary ends up here too.
    if (!process.waitForFinished(60000)) {
        ADD_FAILURE() << "kiv2 did not finish";
        process.kill();
        // Waits for the killed process to end, since a QProcess must not be destroyed while its
        // program still runs.
        process.waitForFinished();
        return run;
    }
    // After a crash exitCode() means nothing, so a crash is reported as -1.
    run.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.Out = process.readAllStandardOutput();
    run.Err = process.readAllStandardError();
    return run;
}

QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    // The marker keeps an unreadable file apart from an empty one, so a comparison with the
    // expected bytes fails visibly.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
    // The file is flushed and closed when this object goes out of scope, so the bytes are complete
    // on disk before the program is started on them.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(ImportCommandLine, TakesAUnitAProjectATargetAndForce) {
    struct Case {
        QStringList Args;
        TCommandLine::TAction Action;
        // Empty when the command line names no target, which leaves the choice to the import.
        std::optional<TTarget> Target;
        bool Force;
        QString Err; // part of the usage error, when Action is Exit
    };
    // The rows with LCL and Vcl show that the case of the target does not matter, and the third
    // that options may come before --import. The refused rows cover an unknown target, too few and
    // too many files, two actions at once and --force on its own.
    const std::vector<Case> cases = {
        {{"kiv2", "--import", "A.pas", "A.DB"}, TCommandLine::Import, std::nullopt, false, ""},
        {{"kiv2", "--import", "A.pas", "A.DB", "--target", "LCL", "--force"},
         TCommandLine::Import,
         tgLcl,
         true,
         ""},
        {{"kiv2", "--target", "Vcl", "--import", "A.pas", "A.DB"},
         TCommandLine::Import,
         tgVcl,
         false,
         ""},
        {{"kiv2", "--import", "A.pas", "A.DB", "--target", "clx"},
         TCommandLine::Exit,
         std::nullopt,
         false,
         "--target is vcl or lcl, not 'clx'."},
        {{"kiv2", "--import", "A.pas"}, TCommandLine::Exit, std::nullopt, false, "one new project"},
        {{"kiv2", "--import", "A.pas", "A.DB", "B.DB"},
         TCommandLine::Exit,
         std::nullopt,
         false,
         "one new project"},
        {{"kiv2", "--import", "A.pas", "A.DB", "--unit", "B.DB"},
         TCommandLine::Exit,
         std::nullopt,
         false,
         "--import does not go with --unit."},
        {{"kiv2", "--force", "A.DB"},
         TCommandLine::Exit,
         std::nullopt,
         false,
         "--force goes with --import."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Args.join(u' ').toStdString());
        const TCommandLine line = ParseCommandLine(c.Args);
        EXPECT_EQ(line.Action, c.Action);
        if (c.Action == TCommandLine::Import) {
            EXPECT_EQ(line.UnitFile, QStringLiteral("A.pas"));
            EXPECT_EQ(line.Project, QStringLiteral("A.DB"));
            EXPECT_EQ(line.ImportTarget, c.Target);
            EXPECT_EQ(line.Force, c.Force);
        } else {
            // Every refused line has to end with exit code 2 and name its cause; the other fields
            // are not compared then.
            EXPECT_EQ(line.ExitCode, 2);
            EXPECT_TRUE(line.Err.contains(c.Err)) << line.Err.toStdString();
        }
    }
    EXPECT_TRUE(ParseCommandLine({"kiv2", "--help"})
                    .Out.contains(QStringLiteral(
                        "kiv2 --import UNIT.pas PROJECT.DB [--target vcl|lcl] [--force]")));
}

TEST(ImportCommand, WritesANewProjectOrNothing) {
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QDir dir(temp.path());

    // A unit Kiv2 wrote, with a member of the user's own and its code.
    QByteArray written;
    {
        // The fixture lives only in this block; the bytes of its unit outlive it and are the
        // reference for the rest of the test.
        ProjectFixture p;
        TfrmMain& form = p.Form;
        // The method's code holds letters outside ASCII and a comment, so the way through two
        // processes and a project file also tests the encoding.
        ASSERT_TRUE(form.AddDecNode(
            SectionNode(form, 2), dtMethod, QStringLiteral("Greet"), QStringLiteral("Greet"), {},
            {}, {}, QStringLiteral("procedure Greet;"),
            QStringLiteral("procedure TMyEdit.Greet;\r\nbegin\r\n  Text := 'Grüße'; // kept\r\n"
                           "end;\r\n"),
            img::WriteMember, 0, 0));
        // The form lets go of the project before another process opens the same file.
        form.CloseDB();
        const ProgramRun unit = RunKiv2({QStringLiteral("--unit"), p.DbPath});
        ASSERT_EQ(unit.ExitCode, 0) << unit.Err.toStdString();
        written = unit.Out;
    }
    WriteBytes(dir.filePath(QStringLiteral("MyEdit.pas")), written);
    QFile::copy(QStringLiteral(KIV2_PASCAL_DIR "/import/TwoClasses.pas"),
                dir.filePath(QStringLiteral("TwoClasses.pas")));
    // A class whose declaration breaks off in the middle of a property.
    WriteBytes(dir.filePath(QStringLiteral("Broken.pas")),
               "unit Broken;\r\n\r\ninterface\r\n\r\nuses\r\n  Classes, Controls, StdCtrls;\r\n\r\n"
               "type\r\n  TBroken = class(TEdit)\r\n  published\r\n    property Size: Integer read"
               " ;\r\n  end;\r\n\r\nimplementation\r\n\r\nend.\r\n");
    // The content is no project at all, so it can later be recognised byte for byte as untouched.
    WriteBytes(dir.filePath(QStringLiteral("Taken.DB")), "a file of the user's");

    struct Case {
        const char* Name;
        QStringList Args; // of the unit and the project, in the temporary directory
        int Exit;
        QStringList Err; // parts of stderr
        bool Written;    // the project file is there afterwards
    };
    // The order matters: the unforced import of TwoClasses must leave no Two.DB behind, and only
    // then does the forced one create it. The exit codes are 0 for a written project, 1 when
    // something would be left out and --force is missing, and 2 when the import is refused
    // altogether.
    const std::vector<Case> cases = {
        {"a unit Kiv2 wrote", {"MyEdit.pas", "MyEdit.DB"}, 0, {}, true},
        {"two classes, no force",
         {"TwoClasses.pas", "Two.DB"},
         1,
         {"TwoClasses.pas:", "nothing was written; --force imports without them."},
         false},
        {"two classes, forced",
         {"TwoClasses.pas", "Two.DB", "--force"},
         0,
         {"TwoClasses.pas:"},
         true},
        {"a syntax error", {"Broken.pas", "Broken.DB"}, 2, {"Broken.pas:11:"}, false},
        {"an existing project", {"MyEdit.pas", "Taken.DB"}, 2, {"Taken.DB already exists."}, true},
        {"no unit", {"Missing.pas", "Missing.DB"}, 2, {"Missing.pas: no such file"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        QStringList args{QStringLiteral("--import"), dir.filePath(c.Args[0]),
                         dir.filePath(c.Args[1])};
        // The first two arguments were turned into paths in the temporary directory; what follows
        // them is passed on as options.
        args += c.Args.mid(2);
        const ProgramRun run = RunKiv2(args);
        EXPECT_EQ(run.ExitCode, c.Exit) << run.Err.toStdString();
        // Standard output stays empty even on success; whatever the import reports goes to
        // standard error.
        EXPECT_TRUE(run.Out.isEmpty());
        for (const QString& part : c.Err)
            EXPECT_TRUE(QString::fromLocal8Bit(run.Err).contains(part)) << run.Err.toStdString();
        // For the existing project this means that the file is still there, not that it was
        // written.
        EXPECT_EQ(QFileInfo::exists(dir.filePath(c.Args[1])), c.Written);
    }
    // Nothing else is left there: no project begun, no companion.
    EXPECT_EQ(dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
              (QStringList{"Broken.pas", "MyEdit.DB", "MyEdit.pas", "Taken.DB", "Two.DB",
                           "TwoClasses.pas"}));
    // Existence alone would not show an overwritten file, so the content is compared too.
    EXPECT_EQ(ReadBytes(dir.filePath(QStringLiteral("Taken.DB"))), "a file of the user's");

    // The project imported from Kiv2's unit gives that unit back, byte for byte.
    const ProgramRun back = RunKiv2({QStringLiteral("--unit"), dir.filePath("MyEdit.DB")});
    EXPECT_EQ(back.ExitCode, 0) << back.Err.toStdString();
    // Relies on MyEdit.DB from the first case. Both sides are raw output of --unit, so line ends
    // and encoding have to agree as well.
    EXPECT_EQ(back.Out, written);
}
