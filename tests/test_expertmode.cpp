// `kiv2 --expert`: the wizard alone, handing its unit to an IDE that is another program, and the
// start the host gives a wizard window (a project to open, a directory, a target).
#include "core/SettingsKeys.h"
#include "dialogs/NewComp.h"
#include "host/CommandLine.h"
#include "host/ExpertMode.h"
#include "host/WizardStart.h"
#include "platform/Registry.h"
#include "support/FileBytes.h"
#include "support/ProjectFixture.h"
#include "support/ScriptedModal.h"
#include "support/ScriptedPrompter.h"
#include "wizard/CodeEditor.h"
#include "wizard/frmKiv.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace ks = kiv2settings;

namespace {

// Reads through a newly opened store at each call. The default "<absent>" tells a missing entry
// from one stored as an empty string.
QString StoredDir(const QString& name) {
    return TRegIniFile(ks::KeyPath).ReadString(ks::Section, name, QStringLiteral("<absent>"));
}

// Sets both directory entries to the same value, so a test can tell afterwards which of the two a
// run changed.
void StoreDirs(const QString& dir) {
    TRegIniFile store(ks::KeyPath);
    store.WriteString(ks::Section, ks::CompDefDir, dir);
    store.WriteString(ks::Section, ks::CompUnitDir, dir);
}

} // namespace

TEST(ExpertCommandLine, TakesTargetDirAndOneProject) {
    QTemporaryDir dir;
    // Never created on disk, so the parser has to take it for a project by its name alone.
    const QString project = dir.filePath(QStringLiteral("Edit1.DB"));
    // A project under another name is known by its SQLite header.
    const QString renamed = dir.filePath(QStringLiteral("Edit1.backup"));
    // The literal has 15 characters; the length of 16 takes in its closing zero byte, which
    // belongs to the SQLite signature. With 84 more zeros the file has 100 bytes, the size of a
    // full SQLite header.
    WriteBytes(renamed, QByteArray("SQLite format 3", 16) + QByteArray(84, '\0'));
    // The form in which a directory is expected back: cleaned and with one closing slash, so that
    // "DIR/./" comes out as "DIR/".
    const QString slashed = QDir::cleanPath(dir.path()) + u'/';
    struct Case {
        QStringList Args;
        TCommandLine::TAction Action;
        int ExitCode;
        TTarget Target;
        QString Dir;
        QStringList Projects;
        QStringList Files;
        QString ErrContains;
    };
    // A refused line exits with 2 and reports the default target and no directory, even where
    // --target lcl or a valid --dir was given. Source files and projects already sorted out are
    // still listed. In the mixed row, projects and sources each keep their order, and "b.PAS"
    // shows that the extension's case does not matter.
    const std::vector<Case> cases = {
        {{"kiv2", "--expert"}, TCommandLine::Expert, 0, tgVcl, "", {}, {}, ""},
        {{"kiv2", "--expert", "--target", "LCL", "--dir", dir.path() + "/./"},
         TCommandLine::Expert,
         0,
         tgLcl,
         slashed,
         {},
         {},
         ""},
        {{"kiv2", "--expert", "--target", "vcl", project},
         TCommandLine::Expert,
         0,
         tgVcl,
         "",
         {project},
         {},
         ""},
        {{"kiv2", "Unit1.pas", project, renamed, "b.PAS"},
         TCommandLine::Run,
         0,
         tgVcl,
         "",
         {project, renamed},
         {"Unit1.pas", "b.PAS"},
         ""},
        {{"kiv2", "--expert", "--target", "clx"},
         TCommandLine::Exit,
         2,
         tgVcl,
         "",
         {},
         {},
         "--target is vcl or lcl, not 'clx'."},
        {{"kiv2", "--expert", "--dir", dir.filePath("absent")},
         TCommandLine::Exit,
         2,
         tgVcl,
         "",
         {},
         {},
         "is not a directory."},
        {{"kiv2", "--target", "lcl"},
         TCommandLine::Exit,
         2,
         tgVcl,
         "",
         {},
         {},
         "--target goes with --expert."},
        {{"kiv2", "--dir", dir.path()},
         TCommandLine::Exit,
         2,
         tgVcl,
         "",
         {},
         {},
         "--dir goes with --expert."},
        {{"kiv2", "--expert", "Unit1.pas"},
         TCommandLine::Exit,
         2,
         tgVcl,
         "",
         {},
         {"Unit1.pas"},
         "takes no source files"},
        {{"kiv2", "--expert", project, renamed},
         TCommandLine::Exit,
         2,
         tgVcl,
         "",
         {project, renamed},
         {},
         "one project at a time"},
        {{"kiv2", "--expert", "--unit", project},
         TCommandLine::Exit,
         2,
         tgVcl,
         "",
         {},
         {},
         "--unit does not go with --expert."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Args.join(u' ').toStdString());
        const TCommandLine line = ParseCommandLine(c.Args);
        EXPECT_EQ(line.Action, c.Action);
        EXPECT_EQ(line.ExitCode, c.ExitCode);
        EXPECT_EQ(line.Target, c.Target);
        EXPECT_EQ(line.Dir, c.Dir);
        EXPECT_EQ(line.Projects, c.Projects);
        EXPECT_EQ(line.Files, c.Files);
        // An empty ErrContains demands that there is no message at all, since a plain contains("")
        // would accept any text.
        if (c.ErrContains.isEmpty())
            EXPECT_TRUE(line.Err.isEmpty()) << line.Err.toStdString();
        else
            EXPECT_TRUE(line.Err.contains(c.ErrContains)) << line.Err.toStdString();
    }
    EXPECT_TRUE(ParseCommandLine({"kiv2", "--help"})
                    .Out.contains("kiv2 --expert [--target vcl|lcl] [--dir DIR] [PROJECT.DB]"));
}

// The wizard's window comes first, with no Object Repository; Export hands the unit file over
// (written, or kept on No) and prints its path; closing without a hand-off prints nothing.
TEST(ExpertMode, ExportPrintsTheUnitFileAndClosingPrintsNothing) {
    // Differs from the exported unit from its first line on, so the bytes show whether the file
    // was kept or replaced.
    const QByteArray old("unit Old;\r\n");
    struct Case {
        const char* Name;
        bool Existing;                      // a file is at the unit path before the export
        bool UnitPathIsADirectory;          // so that the unit cannot be written
        std::optional<TModalResult> Answer; // to the replace question
        bool Export;                        // else the window is just closed
        int ExitCode;
        bool Printed;
        const char* FileHolds; // "unit", "old" or "none"
        int Errors;            // on standard error
    };
    // Exit code 0 goes with a printed path and means the unit was handed over, which includes
    // answering No and keeping the old file. Cancel and a failed write hand nothing over, so they
    // end with 1 like a plain close.
    const std::vector<Case> cases = {
        {"close at once", false, false, std::nullopt, false, 1, false, "none", 0},
        {"export a new unit", false, false, std::nullopt, true, 0, true, "unit", 0},
        {"export over a file, Yes", true, false, mrYes, true, 0, true, "unit", 0},
        {"export over a file, No: the file as it is", true, false, mrNo, true, 0, true, "old", 0},
        {"export over a file, Cancel, then close", true, false, mrCancel, true, 1, false, "old", 0},
        {"export to a path that cannot be written, then close", false, true, mrYes, true, 1, false,
         "none", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        QTemporaryDir temp;
        const QString dir = temp.path() + u'/';
        const QString unitPath = dir + QStringLiteral("MyEdit.pas");
        if (c.Existing)
            WriteBytes(unitPath, old);
        if (c.UnitPathIsADirectory) {
            // A directory under the unit's name makes the path exist, so the replace question
            // comes, while writing a file there must fail.
            ASSERT_TRUE(QDir().mkdir(unitPath));
        }

        ScopedPrompter prompts;
        if (c.Answer)
            prompts->AnswerConfirm(*c.Answer);
        ScopedModal modal;
        QString shownUnit;
        bool closedByExport = false;
        // Plays the user while the window is up. It is queued before RunAsExpert, which brings the
        // window up.
        modal->Then<TfrmMain>([&](TfrmMain& window) {
            if (c.Export) {
                // Export needs a project, so a table and the tree of a new TMyEdit component
                // descending from TEdit are made first.
                OpenNewTable(window, dir + QStringLiteral("MyEdit.DB"));
                WriteNewProjectTree(window, QStringLiteral("TMyEdit"), QStringLiteral("TEdit"));
                window.btnOutToDelphi->trigger();
                shownUnit = window.memoCode->CodeText();
                // Noted before the close below, which would hide whether the export itself had
                // closed the window.
                closedByExport = !window.isVisible();
            }
            // After Cancel or a failed write the window is still open, and the run can only end
            // once it is closed.
            if (window.isVisible())
                window.close();
            return ScriptedModal::Result(window);
        });
        QStringList errors;
        const TExpertOutcome outcome = RunAsExpert(TWizardStart{QString(), dir, tgVcl},
                                                   [&](const QString& e) { errors << e; });

        EXPECT_EQ(modal->Shown(), QStringList{"TfrmMain"});
        EXPECT_EQ(outcome.ExitCode, c.ExitCode);
        EXPECT_EQ(outcome.Out, c.Printed ? unitPath + u'\n' : QString());
        // Ties the two results together: the export closes the window exactly when the run reports
        // success.
        EXPECT_EQ(closedByExport, c.ExitCode == 0);
        const QString holds = QString::fromLatin1(c.FileHolds);
        if (holds == "unit") {
            // Guards the comparison that follows: an empty editor text would otherwise match an
            // empty file.
            ASSERT_TRUE(shownUnit.startsWith("unit MyEdit;\r\n"));
            EXPECT_EQ(ReadBytes(unitPath), shownUnit.toUtf8());
        } else if (holds == "old") {
            EXPECT_EQ(ReadBytes(unitPath), old);
        } else {
            // Holds both when nothing is at the path and when the directory made above is still
            // there.
            EXPECT_FALSE(QFileInfo(unitPath).isFile());
        }
        // Stops the test on a wrong count, because front() below needs an element.
        ASSERT_EQ(errors.size(), c.Errors) << errors.join(u'\n').toStdString();
        if (c.Errors > 0) {
            EXPECT_TRUE(errors.front().startsWith("Cannot save " + unitPath + ": "));
            // The wizard shows it as well and stays open with the unit.
            EXPECT_EQ(prompts->Texts(PromptKind::Error), errors);
        }
        // The question depends on the path being taken, by a file or by a directory, and not on
        // whether the write can succeed.
        const bool asked = c.Existing || c.UnitPathIsADirectory;
        EXPECT_EQ(prompts->Texts(PromptKind::Confirm),
                  asked ? QStringList{unitPath + " already exists. Do you want to replace it?"}
                        : QStringList{});
    }
}

// The run's directory is the window's definition and unit directory and New Project proposes
// the run's target; the user's stored directories come back afterwards, unless the user chose
// another directory in the run.
TEST(ExpertMode, TheWindowTakesTheRunsDirectoryAndTargetForThatRunOnly) {
    QTemporaryDir run;
    QTemporaryDir chosen;
    const QString runDir = run.path() + u'/';
    struct Case {
        const char* Name;
        bool ChooseDefinitionDirectory;
        QString DefDirAfter;
        QString UnitDirAfter;
    };
    // The two entries are restored separately: choosing a definition directory keeps that one,
    // while the unit directory still returns to "/stored/".
    const std::vector<Case> cases = {
        {"the stored ones come back", false, "/stored/", "/stored/"},
        {"a directory chosen in the run stays", true, chosen.path() + u'/', "/stored/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Stored anew for each case, since a case may leave another directory behind.
        StoreDirs(QStringLiteral("/stored/"));
        ScopedPrompter prompts;
        // The answer is given without a closing slash, while the stored entry is expected with
        // one.
        if (c.ChooseDefinitionDirectory)
            prompts->AnswerDirectory(chosen.path());
        ScopedModal modal;
        modal->Then<TfrmMain>([&](TfrmMain& window) {
            EXPECT_EQ(window.State().FCompDefDir, runDir);
            EXPECT_EQ(window.State().FCompUnitDir, runDir);
            // Queued from inside the running handler, because the dialog appears only when New is
            // triggered below, nested in the window's own run.
            modal->Then<TfrmNewComp>([](TfrmNewComp& dialog) {
                // Compares the list position with the enumerator, so the entries of cmbTarget have
                // to stay in the order of TTarget.
                EXPECT_EQ(dialog.cmbTarget->currentIndex(), tgLcl);
                return 2;
            });
            window.btnNew->trigger();
            if (c.ChooseDefinitionDirectory)
                window.SetDefinitionDirectory1->trigger();
            window.close();
            return ScriptedModal::Result(window);
        });
        const TExpertOutcome outcome =
            RunAsExpert(TWizardStart{QString(), runDir, tgLcl}, [](const QString&) {});
        // Nothing was exported, so the run counts as closed without a hand-off.
        EXPECT_EQ(outcome.ExitCode, 1);
        EXPECT_EQ(modal->Shown(), (QStringList{"TfrmMain", "TfrmNewComp"}));
        // Read only after RunAsExpert has returned, since the stored directories are put back by
        // the end of the run.
        EXPECT_EQ(StoredDir(ks::CompDefDir), c.DefDirAfter);
        EXPECT_EQ(StoredDir(ks::CompUnitDir), c.UnitDirAfter);
    }
}

// `kiv2 PROJECT.DB`: the window opens the project through its own Open Project command; a file
// that is no project gets the command's own refusal.
TEST(WizardStart, OpensTheProjectAsOpenProjectDoes) {
    ProjectFixture saved;
    // Closes the fixture's own table first, so that the wizard under test opens a file no other
    // window holds.
    saved.Form.CloseDB();
    QTemporaryDir temp;
    const QString notAProject = temp.filePath(QStringLiteral("Notes.DB"));
    // Named like a project but without SQLite content, so it is refused on opening and not for its
    // name.
    WriteBytes(notAProject, "just text\n");
    struct Case {
        QString Path;
        bool Opens;
    };
    for (const Case& c : {Case{saved.DbPath, true}, Case{notAProject, false}}) {
        SCOPED_TRACE(c.Path.toStdString());
        ScopedPrompter prompts;
        ScopedModal modal;
        modal->Then<TfrmMain>([&](TfrmMain& window) {
            // Handles pending events first, so that anything the start left queued is done before
            // the window's state is read.
            QCoreApplication::processEvents();
            EXPECT_EQ(window.State().FTable != nullptr, c.Opens);
            EXPECT_EQ(window.windowTitle(), c.Opens ? "Kiv2 - " + c.Path : "Kiv2 - Kivwright");
            EXPECT_EQ(window.btnOutToDelphi->isEnabled(), c.Opens);
            // With a project open, the export must close the window by itself; without one the
            // command is disabled and the window is closed by hand.
            if (c.Opens)
                window.btnOutToDelphi->trigger();
            else
                window.close();
            return ScriptedModal::Result(window);
        });
        const TExpertOutcome outcome =
            RunAsExpert(TWizardStart{c.Path, QString(), tgVcl}, [](const QString&) {});
        // The start gives no directory here, and the unit is expected in the fixture's directory.
        EXPECT_EQ(outcome.Out, c.Opens ? saved.Dir + "MyEdit.pas\n" : QString());
        EXPECT_EQ(prompts->Count(PromptKind::OpenFile), 0); // answered with the project
        // An opened project raises no prompt at all, not even the replace question, as no unit
        // file is there yet.
        EXPECT_EQ(prompts->Texts(),
                  c.Opens ? QStringList{} : QStringList{"Unable to open database"});
    }
}
