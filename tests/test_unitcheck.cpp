// Check Unit compiles a project's unit with Free Pascal and names, for each of the compiler's
// messages, the record and the part of its declaration the message is about; kiv2 --check does
// the same without a window.
#include "core/Project.h"
#include "core/SettingsKeys.h"
#include "core/UnitCheck.h"
#include "support/FileBytes.h"
#include "support/PascalCompiler.h"
#include "support/Process.h"
#include "support/ProjectFixture.h"
#include "support/ScriptedPrompter.h"

#include "platform/Registry.h"
#include "wizard/CodeEditor.h"
#include "wizard/MessagesPane.h"
#include "wizard/StatusBar.h"
#include "wizard/TreeNodes.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <future>

namespace {

using unitcheck::TPart;
using unitcheck::TSeverity;

// The stand-ins are built into a directory of the test's own, never into the user's cache.
const QString& TestCache() {
    // Function-local statics are made on first use and last until the process ends, so all tests
    // in this run share one directory: a library built for one check is at hand for the next. The
    // path is a static too because the function returns a reference to it.
    static QTemporaryDir dir;
    static const QString path = dir.path();
    return path;
}

// The project is read from the form's live table, so records a test has just added count without
// being saved first. The call returns only when the compiler is done.
unitcheck::TResult Check(TfrmMain& form, TTarget target = tgVcl) {
    const TProject project(*form.State().FTable);
    return unitcheck::CheckUnit(project, target, FreePascalCompiler(), TestCache());
}

// Text for a failed expectation. Problem comes first, so a check that never got as far as
// compiling still explains itself; then each message follows with its Key, Part (as the
// enumerator's number) and CodeLine, the three values the tests compare.
std::string Show(const unitcheck::TResult& r) {
    std::string text = r.Problem.toStdString();
    for (const unitcheck::TMessage& m : r.Messages)
        text += (u'\n' + unitcheck::CompilerLine(m, r.FileName) +
                 QStringLiteral(" [key %1, part %2, code line %3]")
                     .arg(m.Key)
                     .arg(static_cast<int>(m.Part))
                     .arg(m.CodeLine))
                    .toStdString();
    return text;
}

// Adds one record under the given section and returns its Key, the number a message's Key is later
// compared with. The three arguments left empty mean that only the name, the declaration and the
// code describe the member. An empty code selects the Field image, which the property record gets
// as well.
int AddRecord(TfrmMain& form, int section, TDecType kind, const char* name, const char* decl,
              const char* code = "") {
    TTreeNode* node =
        form.AddDecNode(SectionNode(form, section), kind, QString::fromUtf8(name),
                        QString::fromUtf8(name), {}, {}, {}, QString::fromUtf8(decl),
                        QString::fromUtf8(code), *code ? img::WriteMember : img::Field, 0, 0);
    // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns a
    // value. The 0 returned on failure lets the caller go on to its own checks.
    EXPECT_TRUE(node) << name;
    return node ? NodeKey(node) : 0;
}

// One row of the table below: Seed puts the fault into a new project, and the other fields say
// where the first message has to point.
struct Fault {
    const char* What;
    std::function<int(TfrmMain&)> Seed; // the Key of the record the error belongs to
    TPart Part;
    int CodeLine; // within the record's code, for a body; -1 else
};

TEST(UnitCheck, EachFaultIsCaughtAndNamesItsRecordAndPart) {
    KIV2_SKIP_WITHOUT_FPC();
    const Fault faults[] = {
        {"a default on a string property",
         [](TfrmMain& f) {
             // The field is there so that the property's read and write have something to name,
             // which leaves the default as the one fault. The Key returned is the property's, not
             // the field's.
             AddRecord(f, 0, dtIntVariable, "FTitle", "FTitle: string;");
             return AddRecord(f, 3, dtProperty, "Title",
                              "property Title: string read FTitle write FTitle default 'x';");
         },
         TPart::Default, -1},
        {"override of a method the ancestor lacks",
         [](TfrmMain& f) {
             // The inherited call in the body has no ancestor method to reach either, yet the
             // first message has to be the one on the override directive in the declaration.
             return AddRecord(f, 1, dtMethod, "Frobnicate", "procedure Frobnicate; override;",
                              "procedure TMyEdit.Frobnicate;\r\nbegin\r\n  inherited "
                              "Frobnicate;\r\nend;\r\n");
         },
         TPart::Directive, -1},
        {"two members whose names differ only in case",
         [](TfrmMain& f) {
             // Pascal ignores case in identifiers, so both fields have the same name to the
             // compiler. The first is already declared when the second is read, so the error
             // belongs to the second record.
             AddRecord(f, 0, dtIntVariable, "FCount", "FCount: Integer;");
             return AddRecord(f, 0, dtIntVariable, "fcount", "fcount: Integer;");
         },
         TPart::Name, -1},
        {"an unknown type",
         [](TfrmMain& f) {
             return AddRecord(f, 0, dtIntVariable, "FThing", "FThing: TNoSuchThing;");
         },
         TPart::Type, -1},
        {"a misspelled parameter type",
         [](TfrmMain& f) {
             // Intger stands in the declaration and again in the header of the body. The
             // declaration comes earlier in the unit, so the first message is expected at the type
             // there and not in the code.
             return AddRecord(f, 2, dtMethod, "Resize", "procedure Resize(Factor: Intger);",
                              "procedure TMyEdit.Resize(Factor: Intger);\r\nbegin\r\nend;\r\n");
         },
         TPart::Type, -1},
        {"a parameter named twice, with a directive's name",
         [](TfrmMain& f) {
             // Message is a directive in Pascal as well as a usable parameter name. Telling the
             // part by looking for directive words alone would give Directive here, while the
             // error lies inside the parameter list.
             return AddRecord(f, 2, dtMethod, "Run", "procedure Run(Message, Message: Integer);",
                              "procedure TMyEdit.Run(Message, Message: Integer);\r\nbegin\r\n"
                              "end;\r\n");
         },
         TPart::Parameters, -1},
        {"a syntax error in a member's body",
         [](TfrmMain& f) {
             // CodeLine counts from 0 and a CR LF pair ends one line: the procedure header is 0,
             // begin is 1 and the broken assignment is 2.
             return AddRecord(f, 2, dtMethod, "Reset", "procedure Reset;",
                              "procedure TMyEdit.Reset;\r\nbegin\r\n  Text := ;\r\nend;\r\n");
         },
         TPart::Body, 2},
        {"an identifier in a body that nothing declares",
         [](TfrmMain& f) {
             // With local variables ahead of begin the count still starts at the header: header 0,
             // var 1, N: Integer 2, begin 3, N := 1 4, and the undeclared name on 5.
             return AddRecord(
                 f, 2, dtMethod, "Reset", "procedure Reset;",
                 "procedure TMyEdit.Reset;\r\nvar\r\n  N: Integer;\r\nbegin\r\n  N := 1;\r\n"
                 "  Text := Undeclared;\r\nend;\r\n");
         },
         TPart::Body, 5},
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.What);
        // A new project for each fault keeps the faults from adding up, so the first message can
        // only come from the record seeded in this round.
        ProjectFixture project;
        const int key = fault.Seed(project.Form);
        const unitcheck::TResult r = Check(project.Form);
        // Checked is tested apart from Errors: a compiler that could not be run would otherwise
        // look like a unit with no errors.
        ASSERT_TRUE(r.Checked) << Show(r);
        // Fatal, because the next line takes front(), which is undefined on an empty list.
        ASSERT_GE(r.Errors, 1) << Show(r);
        const unitcheck::TMessage& first = r.Messages.front();
        // The unit can draw hints as well, so this also holds the list to putting an error at its
        // head.
        EXPECT_EQ(first.Severity, TSeverity::Error) << Show(r);
        EXPECT_EQ(first.Key, key) << Show(r);
        EXPECT_EQ(first.Part, fault.Part) << Show(r);
        EXPECT_EQ(first.CodeLine, fault.CodeLine) << Show(r);
    }
}

// Every message of the result that is an error, shown.
std::string Errors(const unitcheck::TResult& r) {
    // The short form of Show for units expected to be clean: hints and warnings are left out,
    // since they do not make such a check fail and would bury the errors.
    std::string text = r.Problem.toStdString();
    for (const unitcheck::TMessage& m : r.Messages)
        if (m.Severity == TSeverity::Error)
            text += (u'\n' + unitcheck::CompilerLine(m, r.FileName)).toStdString();
    return text;
}

// The new-project unit of every palette component of a target checks clean.
void EveryPaletteAncestorChecksClean(TTarget target) {
    // What a check needs once the form is gone. The units are assembled here on the main thread,
    // so the tasks started later touch text only and no window.
    struct Unit {
        QString Component, FileName;
        TAssembledUnit Assembled;
    };
    std::vector<Unit> units;
    for (const TPackageInfo& package : Catalogue(target).Packages())
        for (const QString& component : package.ComponentNames) {
            // mid(1) drops the leading T of the component, so TEdit gives the class name TKivEdit.
            // The fixture lives for one round of the loop; only the assembled unit is kept.
            ProjectFixture fixture(QStringLiteral("TKiv") + component.mid(1), component, target);
            const TProject project(*fixture.Form.State().FTable);
            units.push_back({component, fixture.Form.State().FUnitName + QStringLiteral(".pas"),
                             AssembleUnit(project, target)});
        }
    // Without this an empty or badly read catalogue would pass, as the loops below would have
    // nothing to check.
    ASSERT_GT(units.size(), 50u);
    const QString fpc = FreePascalCompiler();
    // The library first, so that the checks below only compile their units.
    ASSERT_EQ(unitcheck::PrepareLibrary(fpc, target, TestCache()).Problem, QString());
    // Declared after units and fpc on purpose: a future from std::async waits for its task when
    // destroyed, and locals are destroyed in reverse order, so the tasks end before the data they
    // refer to goes.
    std::vector<std::future<unitcheck::TResult>> checks;
    // Each task holds a reference to its element, so units must not grow from here on: a
    // reallocation would leave the running tasks with dangling references.
    for (const Unit& u : units)
        checks.push_back(std::async(std::launch::async, [&u, target, &fpc] {
            return unitcheck::CheckAssembled(u.Assembled, u.FileName, target, fpc, TestCache());
        }));
    // The results are taken in the order the tasks were started, not the order they end, so index
    // i pairs each result with its component. get() waits for a task that is still compiling.
    for (std::size_t i = 0; i < units.size(); ++i) {
        const unitcheck::TResult r = checks[i].get();
        EXPECT_TRUE(r.Checked && r.Errors == 0) << units[i].Component.toStdString() << Errors(r);
    }
}

TEST(UnitCheck, TheNewProjectOfEveryVclPaletteComponentChecksClean) {
    KIV2_SKIP_WITHOUT_FPC();
    EveryPaletteAncestorChecksClean(tgVcl);
}

TEST(UnitCheck, TheNewProjectOfEveryLclPaletteComponentChecksClean) {
    KIV2_SKIP_WITHOUT_LCL();
    EveryPaletteAncestorChecksClean(tgLcl);
}

// A builder of the test's own: like scripts/lcl_catalogue.py units it makes the directories
// it names and names its tree last; it counts its runs in a file beside it.
struct CountingLclBuilder {
    // Members are constructed before the body runs, so Dir exists here although it is declared
    // last.
    CountingLclBuilder() { Write(QByteArray()); }
    // Opening with WriteOnly truncates, so each call replaces the whole script, with extra at its
    // end. Given a Python comment as extra, the file's content changes while what it prints stays
    // the same.
    void Write(const QByteArray& extra) {
        QFile f(Script());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Each run adds one line to the file runs, makes the three directories and prints their
        // paths in this order. With exist_ok a second run succeeds when some are still there and
        // brings back one that was removed.
        f.write("import os\n"
                "here = os.path.dirname(os.path.abspath(__file__))\n"
                "open(os.path.join(here, 'runs'), 'a').write('run\\n')\n"
                "for d in ('units/a', 'units/b', 'tree'):\n"
                "    os.makedirs(os.path.join(here, d), exist_ok=True)\n"
                "    print(os.path.join(here, d))\n" +
                extra);
    }
    QString Script() const { return Dir.filePath(QStringLiteral("builder.py")); }
    // The tree, which the script prints last, is left out: the library is expected to tell it from
    // the unit directories.
    QStringList UnitDirs() const {
        return {Dir.filePath(QStringLiteral("units/a")), Dir.filePath(QStringLiteral("units/b"))};
    }
    // A missing file means the script has not run yet and counts as 0; otherwise the number of
    // line ends is the number of runs.
    qsizetype Runs() const {
        QFile f(Dir.filePath(QStringLiteral("runs")));
        return f.open(QIODevice::ReadOnly) ? f.readAll().count('\n') : 0;
    }
    QTemporaryDir Dir;
};

TEST(UnitCheck, TheLclUnitsAreAskedOfTheBuilderOnceAndAgainWhenItsMemoIsStale) {
    if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    struct Stale {
        const char* What;
        // Make gets both the builder and the path of the memo, because some cases spoil what the
        // memo describes and others the memo itself.
        std::function<void(CountingLclBuilder&, const QString& memo)> Make;
    };
    const Stale cases[] = {
        {"the builder changed",
         [](CountingLclBuilder& builder, const QString&) { builder.Write("# changed\n"); }},
        {"a directory it named is gone",
         [](CountingLclBuilder& builder, const QString&) {
             // Removes units/b while the memo still names it. The builder's next run makes it
             // again, so the answer expected afterwards is the same as before.
             ASSERT_TRUE(QDir(builder.UnitDirs()[1]).removeRecursively());
         }},
        {"the memo was written for another installation",
         [](CountingLclBuilder& builder, const QString& memo) {
             // The directories written here are the right ones and they exist, so only the first
             // line can show the memo to be stale. A test of the directories alone would accept
             // it.
             QFile f(memo);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("0123456789abcdef\n" + QFile::encodeName(builder.UnitDirs().join(u'\n')));
         }},
    };
    for (const Stale& stale : cases) {
        SCOPED_TRACE(stale.What);
        CountingLclBuilder builder;
        QTemporaryDir cache;
        // The same question each time, with the same cache and script. The answer has to be the
        // same whether it came from the memo or from the builder; only Runs() tells the two apart.
        // The directories are empty, so this tests the lookup and not a compile.
        const auto units = [&] {
            const unitcheck::TLibrary lib =
                unitcheck::LclUnitLibrary(cache.path(), builder.Script());
            EXPECT_EQ(lib.Problem.toStdString(), "");
            EXPECT_EQ(lib.UnitDirs, builder.UnitDirs());
            EXPECT_FALSE(lib.StandIns);
        };
        units();
        EXPECT_EQ(builder.Runs(), 1);
        units();
        EXPECT_EQ(builder.Runs(), 1) << "the second check started the builder";
        const QStringList memos = QDir(cache.path()).entryList(QDir::Files);
        // The cache starts empty and must now hold exactly one file, which is taken to be the
        // memo. So the test needs to know neither its name nor how that is formed.
        ASSERT_EQ(memos.size(), 1) << memos.join(u' ').toStdString();
        stale.Make(builder, cache.filePath(memos[0]));
        // A stale memo costs one more run, from 1 to 2, and the call after it must find the new
        // memo and stay at 2.
        units();
        EXPECT_EQ(builder.Runs(), 2);
        units();
        EXPECT_EQ(builder.Runs(), 2) << "the refreshed memo was not kept";
    }
}

struct ProgramRun {
    int ExitCode = -1;
    QString Out, Err;
};

ProgramRun RunCheck(const QString& project, const QProcessEnvironment& env) {
    const TProgramRun run = RunProgram(QStringLiteral(KIV2_BINARY),
                                       {QStringLiteral("--check"), project}, {.Environment = env});
    // Not fatal: the caller still gets the exit code and whatever was written, which helps to
    // explain the failure.
    if (!run.Finished)
        ADD_FAILURE() << "kiv2 did not finish";
    return {run.ExitCode, QString::fromUtf8(run.Out), QString::fromUtf8(run.Err)};
}

// A fingerprint of a project file, taken before and after a run to show that a check only reads
// it. A file that cannot be opened fails the test here, so two unreadable files cannot pass as
// equal.
QByteArray Digest(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// The program's environment: no display, the settings and the cache in directories of the
// test's own.
QProcessEnvironment CheckEnvironment(const QString& dir) {
    QProcessEnvironment env = NoDisplayEnvironment();
    env.insert(QStringLiteral("KIV2_CACHE_DIR"), dir + QStringLiteral("/cache"));
    env.insert(QStringLiteral("KIV2_CONFIG_DIR"), dir + QStringLiteral("/config"));
    return env;
}

// Debian's compiled LCL is used where all three of its parts are installed, the newest version's.
TEST(UnitCheck, DebiansCompiledLclIsFoundWhereItIsWhole) {
    QTemporaryDir root;
    const QString arch = QStringLiteral("x86_64-linux");
    // Lays out one version below root the way the packages do. With nogui false the first of the
    // three parts is skipped, which gives an installation that is not whole.
    auto install = [&](const QString& version, bool nogui) {
        const QString top = root.path() + u'/' + version;
        const std::pair<QString, QString> parts[] = {
            {top + QStringLiteral("/lcl/units/") + arch + QStringLiteral("/nogui"),
             QStringLiteral("interfaces.ppu")},
            {top + QStringLiteral("/lcl/units/") + arch, QStringLiteral("forms.ppu")},
            {top + QStringLiteral("/components/lazutils/lib/") + arch,
             QStringLiteral("lazutilsstrconsts.ppu")}};
        for (const auto& [dir, file] : parts) {
            if (!nogui && dir.endsWith(QStringLiteral("/nogui")))
                continue;
            ASSERT_TRUE(QDir().mkpath(dir));
            // The content is a mere placeholder: the search goes by directories and file names,
            // and nothing here is compiled.
            WriteBytes(dir + u'/' + file, "ppu");
        }
    };
    // No version at all gives an empty list.
    EXPECT_TRUE(unitcheck::InstalledLclUnits(root.path()).isEmpty());
    install(QStringLiteral("2.2.6"), true);
    install(QStringLiteral("2.4.0"), false); // lcl-units without lcl-nogui
    const QStringList dirs = unitcheck::InstalledLclUnits(root.path());
    // 2.4.0 is the newer version but lacks its nogui part, so the three directories must all come
    // from 2.2.6, the one with nogui first.
    ASSERT_EQ(dirs.size(), 3);
    EXPECT_EQ(dirs.front(), root.path() + QStringLiteral("/2.2.6/lcl/units/x86_64-linux/nogui"));
    // Adding the missing part makes 2.4.0 whole, and the choice has to move to it. mkpath also
    // succeeds for the directories that are already there.
    install(QStringLiteral("2.4.0"), true);
    EXPECT_TRUE(
        unitcheck::InstalledLclUnits(root.path()).front().contains(QStringLiteral("/2.4.0/")));
}

TEST(CheckCommand, ExitsWithWhatTheCompilerFoundAndNamesTheDeclaration) {
    KIV2_SKIP_WITHOUT_FPC();
    ProjectFixture project;
    QTemporaryDir dir;
    const QProcessEnvironment env = CheckEnvironment(dir.path());
    // Closed before the program starts, so that another process finds the records in the file and
    // not in a database this one holds open.
    project.Form.CloseDB();
    ProgramRun clean = RunCheck(project.DbPath, env);
    EXPECT_EQ(clean.ExitCode, 0) << clean.Out.toStdString() << clean.Err.toStdString();
    // Hints may be printed for a clean unit, so only errors are ruled out, not output as such.
    EXPECT_FALSE(clean.Out.contains(QStringLiteral("Error:"))) << clean.Out.toStdString();

    ProjectFixture faulty;
    AddRecord(faulty.Form, 2, dtMethod, "Reset", "procedure Reset;",
              "procedure TMyEdit.Reset;\r\nbegin\r\n  Text := Undeclared;\r\nend;\r\n");
    faulty.Form.CloseDB();
    // Taken after CloseDB, since closing may itself write to the file.
    const QByteArray before = Digest(faulty.DbPath);
    const ProgramRun failed = RunCheck(faulty.DbPath, env);
    EXPECT_EQ(failed.ExitCode, 1) << failed.Err.toStdString();
    // The line and column in the unit are left open, as they depend on the text around the member.
    // The second line counts within the member's code from 1: header 1, begin 2, the assignment 3,
    // where CodeLine would be 2. MultilineOption lets ^ match at any line start, so other messages
    // may come first.
    EXPECT_TRUE(failed.Out.contains(QRegularExpression(
        QStringLiteral("^MyEdit\\.pas\\(\\d+,\\d+\\) Error: Identifier not found \"Undeclared\"\n"
                       "  in line 3 of the code of Reset\n"),
        QRegularExpression::MultilineOption)))
        << failed.Out.toStdString();
    EXPECT_EQ(Digest(faulty.DbPath), before);
}

TEST(CheckCommand, WithoutACompilerSaysWhatToInstallAndChangesNothing) {
    ProjectFixture project;
    project.Form.CloseDB();
    const QByteArray before = Digest(project.DbPath);
    QTemporaryDir dir;
    QProcessEnvironment env = CheckEnvironment(dir.path());
    env.insert(QStringLiteral("PATH"), dir.path()); // an fpc nowhere to be found
    const ProgramRun run = RunCheck(project.DbPath, env);
    // 2 means that no check took place, as against 1 for a unit with errors, so a script can tell
    // the two apart.
    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_TRUE(run.Out.isEmpty()) << run.Out.toStdString();
    EXPECT_TRUE(run.Err.contains(QStringLiteral("fp-compiler")) &&
                run.Err.contains(QStringLiteral("\"Compiler\"")))
        << run.Err.toStdString();
    EXPECT_EQ(Digest(project.DbPath), before);
    // Not even an empty cache directory is made: the compiler has to be looked for before anything
    // is prepared for it.
    EXPECT_FALSE(QFileInfo::exists(dir.path() + QStringLiteral("/cache")));
}

// Runs Check Unit in the window and waits, with the event loop running, for its messages.
void CheckInTheWindow(TfrmMain& form) {
    // trigger() returns while the compiler is still at work. The result comes in through the event
    // loop, which qWaitFor keeps running until the pane is no longer busy or 60 seconds have
    // passed.
    form.btnCheckUnit->trigger();
    // isVisibleTo asks whether the pane would show if the form did, so this helper also works with
    // a form that is not on the screen.
    EXPECT_TRUE(form.MessagesPane1->isVisibleTo(&form));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form.MessagesPane1->Busy(); }, 60000));
}

TEST(CheckUnitWindow, EnterOnAMessageSelectsItsNodeAndLine) {
    KIV2_SKIP_WITHOUT_FPC();
    ProjectFixture project;
    TfrmMain& form = project.Form;
    form.show();
    form.activateWindow();
    // A widget has the focus only in an active window, so without this the hasFocus() check near
    // the end could not succeed.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    CheckInTheWindow(form);
    // The hints on the unused units of the standard uses line, which the user can hide.
    EXPECT_GT(form.MessagesPane1->lvMessages->topLevelItemCount(), 0);
    // Clearing the box must empty the list at once, with no new check. It stays cleared for the
    // second check below.
    form.MessagesPane1->cbShowHints->setChecked(false);
    EXPECT_EQ(form.MessagesPane1->lvMessages->topLevelItemCount(), 0);
    EXPECT_TRUE(form.lblCheckResult->text().startsWith(QStringLiteral("Unit checked: no errors")))
        << form.lblCheckResult->text().toStdString();

    const int reset =
        AddRecord(form, 2, dtMethod, "Reset", "procedure Reset;",
                  "procedure TMyEdit.Reset;\r\nbegin\r\n  Text := Undeclared;\r\nend;\r\n");
    CheckInTheWindow(form);
    QTreeWidget& list = *form.MessagesPane1->lvMessages;
    ASSERT_GE(list.topLevelItemCount(), 1);
    QTreeWidgetItem* first = list.topLevelItem(0); // errors first
    EXPECT_TRUE(
        first->text(0).contains(QStringLiteral("Error: Identifier not found \"Undeclared\"")) &&
        first->text(0).contains(QStringLiteral("line 3 of the code of Reset")))
        << first->text(0).toStdString();
    EXPECT_TRUE(form.lblCheckResult->text().contains(QStringLiteral("Unit checked: 1 error (")))
        << form.lblCheckResult->text().toStdString();

    // The progress dialog of the first check, shown on a slow run, may have taken the focus.
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    list.setFocus();
    // Return acts on the current item, so the item has to be made current before the key is sent.
    list.setCurrentItem(first);
    QTest::keyClick(&list, Qt::Key_Return);
    ASSERT_TRUE(form.tvExplore->currentItem());
    EXPECT_EQ(NodeKey(form.tvExplore->currentItem()), reset);
    // Both start at -1, which is no valid position, so a call that left them alone could not pass
    // for a cursor on the right line.
    int line = -1, index = -1;
    form.memoCode->getCursorPosition(&line, &index);
    EXPECT_EQ(line, 2);
    EXPECT_TRUE(form.memoCode->hasFocus());

    // The result is the closed project's: it goes with it.
    form.CloseDB();
    EXPECT_TRUE(form.lblCheckResult->text().isEmpty()) << form.lblCheckResult->text().toStdString();
}

TEST(CheckUnitWindow, CancelStopsTheCheckAndItsMessagesNeverCome) {
    KIV2_SKIP_WITHOUT_FPC();
    ProjectFixture project;
    TfrmMain& form = project.Form;
    // The error is seeded so that a result arriving after Cancel would show up as an entry in the
    // list.
    AddRecord(form, 2, dtMethod, "Reset", "procedure Reset;",
              "procedure TMyEdit.Reset;\r\nbegin\r\n  Text := Undeclared;\r\nend;\r\n");
    form.show();
    form.btnCheckUnit->trigger();
    // The compiler runs on while the window takes events: Cancel is there to press.
    ASSERT_TRUE(form.MessagesPane1->Busy());
    ASSERT_TRUE(form.MessagesPane1->btnCancel->isVisibleTo(&form));
    form.MessagesPane1->btnCancel->click();
    // No events are processed between the click and this line, so Cancel has to take effect at
    // once and not wait for the compiler to end.
    EXPECT_FALSE(form.MessagesPane1->Busy());
    // qWait keeps the event loop running, so a late result would be delivered during this time and
    // be seen below.
    QTest::qWait(500); // longer than the compiler takes
    EXPECT_EQ(form.MessagesPane1->lvMessages->topLevelItemCount(), 0);
    EXPECT_EQ(form.lblCheckResult->text(), QStringLiteral("Check Unit cancelled"));
    // A new check runs as ever.
    CheckInTheWindow(form);
    EXPECT_GE(form.MessagesPane1->lvMessages->topLevelItemCount(), 1);
}

TEST(CheckUnitWindow, ExportOfAUnitWithErrorsAsksFirstAndNoKeepsItBack) {
    KIV2_SKIP_WITHOUT_FPC();
    ProjectFixture project;
    TfrmMain& form = project.Form;
    form.show();
    // Export waits for a compile only once Check Unit has the library at hand in this run.
    CheckInTheWindow(form);
    // Added after the check, so the result at hand says nothing of this error: the export has to
    // compile the unit as it is now.
    AddRecord(form, 2, dtMethod, "Reset", "procedure Reset;",
              "procedure TMyEdit.Reset;\r\nbegin\r\n  Text := Undeclared;\r\nend;\r\n");
    {
        ScopedPrompter prompts;
        prompts->AnswerConfirm(mrNo);
        form.btnOutToDelphi->trigger();
        // The whole list is compared, so a second question or any further notice would fail as
        // well.
        EXPECT_EQ(prompts->Texts(), QStringList{"The unit has 1 errors. Export anyway?"});
        // With No as the default, pressing Enter without reading does not export a faulty unit.
        EXPECT_EQ(prompts->Last().DefaultButton, mrNo);
    }
    EXPECT_TRUE(form.isVisible());

    // Without a compiler nothing is asked: the export goes on (here to no IDE, which it says).
    {
        // The block ends the life of the store before the export reads the setting.
        TRegIniFile store(kiv2settings::KeyPath);
        store.WriteString(kiv2settings::Section, kiv2settings::Compiler,
                          QStringLiteral("/nonexistent/fpc"));
    }
    // This body is faulty too, since a procedure cannot be assigned to. A compile would therefore
    // lead to the question, and its absence below shows that none took place.
    AddRecord(form, 2, dtMethod, "Again", "procedure Again;",
              "procedure TMyEdit.Again;\r\nbegin\r\n  Again := 1;\r\nend;\r\n");
    {
        ScopedPrompter prompts;
        form.btnOutToDelphi->trigger();
        EXPECT_EQ(prompts->Texts(), QStringList{"There is no IDE to take the unit."});
    }
    // Clears the setting again, so that the path to no compiler does not carry over to later
    // tests.
    TRegIniFile(kiv2settings::KeyPath)
        .WriteString(kiv2settings::Section, kiv2settings::Compiler, QString());
}

// Runs without Free Pascal: the compiler chosen here is a small shell script.
TEST(CheckUnitWindow, OptionsCompilerKeepsAProgramForTheNextCheckAndRefusesAnythingElse) {
    ProjectFixture project;
    TfrmMain& form = project.Form;
    form.show();
    const auto stored = [] { return unitcheck::StoredCompilerPath(); };
    // Begins with a known path, so that a refused choice can be seen to leave it alone.
    unitcheck::StoreCompilerPath(QStringLiteral("/nonexistent/fpc"));
    // A scope guard, so that the setting is cleared even when a fatal assertion leaves the test
    // early.
    const auto forget = qScopeGuard([] { unitcheck::StoreCompilerPath(QString()); });
    QAction* item = nullptr;
    for (QAction* action : form.Options1->actions())
        if (action->text() == QStringLiteral("&Compiler..."))
            item = action;
    ASSERT_TRUE(item) << "no Compiler... in the Options menu";

    QTemporaryDir dir;
    // A compiler of the test's own, so that the check shows it was the one run.
    const QString fake = dir.filePath(QStringLiteral("my fpc"));
    const QString plain = dir.filePath(QStringLiteral("fpc.txt"));
    // Both files have the same content, so only the execute permission given to the first sets
    // them apart. The first also has a space in its name, which would break a path that gets split
    // into words.
    for (const QString& path : {fake, plain}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // One line of output that is no compiler message, and a failing exit code: the check can
        // only report it as a problem, and the line proves which program ran.
        f.write("#!/bin/sh\necho the chosen compiler ran\nexit 1\n");
    }
    ASSERT_TRUE(
        QFile::setPermissions(fake, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // Directories normally carry the execute bit as well, so a test of the permission alone would
    // take this one for a program.
    const QString folder = dir.filePath(QStringLiteral("bin"));
    ASSERT_TRUE(QDir().mkpath(folder));

    for (const QString& refused : {plain, folder}) {
        SCOPED_TRACE(refused.toStdString());
        ScopedPrompter prompts;
        prompts->AnswerOpenFile(refused);
        item->trigger();
        EXPECT_EQ(prompts->Texts(PromptKind::Error),
                  QStringList{QStringLiteral("'%1' is not an executable file; the compiler Check "
                                             "Unit runs is left as it was.")
                                  .arg(refused)});
        EXPECT_EQ(stored(), QStringLiteral("/nonexistent/fpc"));
    }
    {
        ScopedPrompter prompts;
        prompts->AnswerOpenFile(fake);
        item->trigger();
        EXPECT_EQ(prompts->Count(PromptKind::Error), 0)
            << prompts->Texts().join(u'\n').toStdString();
        EXPECT_EQ(prompts->Last().OpenFile.Title, QStringLiteral("Free Pascal Compiler"));
        EXPECT_EQ(stored(), fake);
    }
    {
        // The request starts at the compiler kept; Cancel keeps it.
        ScopedPrompter prompts;
        // nullopt stands for a file dialog that was cancelled. The count of 1 below is that dialog
        // itself, so no error may follow it.
        prompts->AnswerOpenFile(std::nullopt);
        item->trigger();
        EXPECT_EQ(prompts->Last().OpenFile.FileName, fake);
        EXPECT_EQ(prompts->Count(), 1);
        EXPECT_EQ(stored(), fake);
    }
    {
        ScopedPrompter prompts;
        form.btnCheckUnit->trigger();
        // There is no wait after trigger(): the script ends at once, and the error has to be shown
        // by the time the call returns. The test is fatal because Last() is read next.
        ASSERT_EQ(prompts->Count(PromptKind::Error), 1)
            << prompts->Texts().join(u'\n').toStdString();
        EXPECT_TRUE(prompts->Last().Text.contains(QStringLiteral("the chosen compiler ran")))
            << prompts->Last().Text.toStdString();
    }
}

} // namespace
