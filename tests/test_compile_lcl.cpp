// Units the wizard writes for the Lazarus LCL compile with Free Pascal against the real LCL
// units (built from Debian's sources, scripts/lcl_catalogue.py), and build as a Lazarus package
// with lazbuild: the new project of every palette component, and projects with members of
// every kind added through the commands.
#include "core/UnitAssembly.h"
#include "dialogs/AddEvent.h"
#include "dialogs/AddMethod.h"
#include "dialogs/AddMsg.h"
#include "dialogs/AddProp.h"
#include "support/MemberScripts.h"
#include "support/PascalCompiler.h"
#include "support/ProjectFixture.h"
#include "support/PropertyScript.h"
#include "support/ScriptedModal.h"
#include "support/ScriptedPrompter.h"
#include "support/UnitExamples.h"
#include "wizard/TreeNodes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Turns the compiler's output into a std::string, because a gtest message streams that and not a
// QString. The tests append it to failure messages.
std::string Show(const TCompileResult& r) {
    return r.Output.toStdString();
}

// The lower bound of 2 keeps two compiles running at once even where Qt reports one core or cannot
// tell. A machine with 16 hardware threads gets 16.
int Parallel() {
    return std::max(2, QThread::idealThreadCount());
}

// Hands the whole batch over in one call, so that compiles can run side by side. The tests read
// results by position: result i has to belong to source i.
std::vector<TCompileResult> CompileAgainstLcl(const std::vector<TPascalSource>& sources) {
    return CompileUnitsAgainst(sources, LclUnits().UnitDirs, Parallel());
}

// A package of the units as README.md describes it: the units with their Register procedures,
// requiring the LCL.
QString PackageFile(const QString& name, const std::vector<TPascalSource>& units) {
    // Builds one numbered entry per unit, counting from 1. For MyEdit.pas in first place, the
    // first arg call fills both Item%1 tags with 1, then the two-string call fills %2 with
    // MyEdit.pas and %3 with MyEdit in a single pass, so a percent sign in a file name is not
    // taken for a marker.
    QString files;
    for (std::size_t i = 0; i < units.size(); ++i)
        files += QStringLiteral("      <Item%1>\n"
                                "        <Filename Value=\"%2\"/>\n"
                                "        <HasRegisterProc Value=\"True\"/>\n"
                                "        <UnitName Value=\"%3\"/>\n"
                                "      </Item%1>\n")
                     .arg(i + 1)
                     .arg(units[i].FileName, QFileInfo(units[i].FileName).completeBaseName());
    // The name fills %1, the number of units %2 and the entries %3. The entries go in last, so
    // that later arg calls do not search their text for markers. UnitOutputDirectory decides where
    // the compiled units land, and the package test looks for them there, so the two must change
    // together.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<CONFIG>\n"
                          "  <Package Version=\"5\">\n"
                          "    <Name Value=\"%1\"/>\n"
                          "    <Type Value=\"RunAndDesignTime\"/>\n"
                          "    <CompilerOptions>\n"
                          "      <Version Value=\"11\"/>\n"
                          "      <SearchPaths>\n"
                          "        <UnitOutputDirectory Value=\"lib/$(TargetCPU)-$(TargetOS)\"/>\n"
                          "      </SearchPaths>\n"
                          "    </CompilerOptions>\n"
                          "    <Files Count=\"%2\">\n"
                          "%3"
                          "    </Files>\n"
                          "    <RequiredPkgs Count=\"1\">\n"
                          "      <Item1>\n"
                          "        <PackageName Value=\"LCL\"/>\n"
                          "      </Item1>\n"
                          "    </RequiredPkgs>\n"
                          "    <UsageOptions>\n"
                          "      <UnitPath Value=\"$(PkgOutDir)\"/>\n"
                          "    </UsageOptions>\n"
                          "  </Package>\n"
                          "</CONFIG>\n")
        .arg(name)
        .arg(units.size())
        .arg(files);
}

} // namespace

// Every LCL palette component can be the ancestor of a new project: its unit finds the ancestor
// through the uses clause, and the default members override the LCL's.
TEST(CompileLclTest, TheNewProjectOfEveryPaletteComponentCompiles) {
    KIV2_SKIP_WITHOUT_LCL();
    QStringList components;
    for (const TPackageInfo& package : Catalogue(tgLcl).Packages())
        components << package.ComponentNames;
    // Pins the size of the catalogue: a component added or lost stops the test here, before the
    // slow compiles, and the number has to follow. It also rules out an empty list, which would
    // make every later loop pass without checking anything and leave sources.front() nothing to
    // refer to.
    ASSERT_EQ(components.size(), 108);
    std::vector<TPascalSource> sources;
    for (const QString& component : components) {
        // Drops the leading T before adding the prefix, so TPanel gives TKivPanel, a class name
        // that differs from its ancestor's.
        const QString cls = QStringLiteral("TKiv") + component.mid(1);
        ProjectFixture fixture(cls, component, tgLcl);
        // The unit's text and name are taken while the fixture still exists, as it ends with each
        // pass of the loop. The file is named after the unit because Free Pascal looks units up by
        // file name.
        sources.push_back({fixture.Form.GetOutputCode(),
                           fixture.Form.State().FUnitName + QStringLiteral(".pas")});
    }
    // Counts the mode line instead of just looking for it, so a unit that carried it twice would
    // fail too.
    EXPECT_EQ(sources.front().Text.count(QStringLiteral("{$mode delphi}{$H+}")), 1);
    const std::vector<TCompileResult> results = CompileAgainstLcl(sources);
    ASSERT_EQ(results.size(), sources.size());
    // EXPECT lets the loop go on after a failure, so one run reports every component that does not
    // compile. The unit's source is printed before the compiler's output, so that the positions in
    // its messages can be looked up.
    for (std::size_t i = 0; i < results.size(); ++i)
        EXPECT_TRUE(results[i].Ok) << components[static_cast<qsizetype>(i)].toStdString() << "\n"
                                   << sources[i].Text.toStdString() << Show(results[i]);
}

// The example unit compiles against the LCL; with the VCL's uses line, without the mode line or
// with a message constant on WM_APP it does not, which is what each LCL piece is for.
TEST(CompileLclTest, TheExampleUnitNeedsEachLclPiece) {
    KIV2_SKIP_WITHOUT_LCL();
    // The replacements below search for text with CR LF line ends, so the unit has to be joined
    // with them first.
    const QString unit = CrLfLines(LclMyEditUnitLines());
    QString vclUses = unit;
    // A replace that finds nothing changes nothing and reports nothing. The variant would then
    // equal the good unit and compile, and the EXPECT_FALSE for it would fail, so a changed
    // template cannot slip through unnoticed. The same holds for the two variants below.
    vclUses.replace(StandardUsesLine(tgLcl), StandardUsesLine(tgVcl));
    QString noMode = unit;
    noMode.replace(QStringLiteral("{$mode delphi}{$H+}\r\n\r\n"), QString());
    QString wmApp = unit;
    // Puts a const section in front of the type section, where a unit may declare message
    // constants.
    wmApp.replace(QStringLiteral("\r\ntype\r\n"),
                  QStringLiteral("\r\nconst\r\n    WM_RECALC = WM_APP + 1;\r\n\r\ntype\r\n"));
    // The order here fixes the indices below: 0 is the untouched unit, 1 has the VCL uses line, 2
    // lacks the mode line and 3 uses WM_APP. All four share one file name, so the test depends on
    // each compile being kept apart from the others.
    const std::vector<TCompileResult> r =
        CompileAgainstLcl({{unit, QStringLiteral("MyEdit.pas")},
                           {vclUses, QStringLiteral("MyEdit.pas")},
                           {noMode, QStringLiteral("MyEdit.pas")},
                           {wmApp, QStringLiteral("MyEdit.pas")}});
    EXPECT_TRUE(r[0].Ok) << Show(r[0]);
    EXPECT_FALSE(r[1].Ok);
    // Checks the reason as well as the failure, since a stray syntax error would also make the
    // compile fail.
    EXPECT_TRUE(r[1].Output.contains(QStringLiteral("Can't find unit Windows"))) << Show(r[1]);
    EXPECT_FALSE(r[2].Ok) << Show(r[2]);
    EXPECT_FALSE(r[3].Ok);
    EXPECT_TRUE(r[3].Output.contains(QStringLiteral("Identifier not found \"WM_APP\"")))
        << Show(r[3]);
}

// Projects with members of every kind compile against the LCL and build together as a Lazarus
// package with lazbuild, as README.md tells a user to.
TEST(CompileLclTest, RichProjectsCompileAndBuildAsALazarusPackage) {
    KIV2_SKIP_WITHOUT_LCL();
    const std::vector<TPascalSource> sources = RichLclUnits();
    // The checks on single lines below read the first unit, and the package is expected to yield
    // MyEdit and MyCtl, so both the number and the order of the units matter.
    ASSERT_EQ(sources.size(), 2u);
    // Each text is searched for with a line break on both sides, so it must be a whole line, with
    // its four spaces of indentation and nothing after the semicolon.
    for (const char* line :
         {"    WM_RECALC = LM_USER + 1;",
          "    procedure LMKEYDOWN(var Message: TLMKeyDown); message LM_KEYDOWN;",
          "    procedure CMMOUSEENTER(var Message: TLMessage); message CM_MOUSEENTER;",
          "    procedure UTF8KeyPress(var UTF8Key: TUTF8Char); override;",
          "    function DoMouseWheel(Shift: TShiftState; WheelDelta: Integer; MousePos: TPoint): "
          "Boolean; override;",
          "    procedure EditingDone; override;"})
        EXPECT_TRUE(sources[0].Text.contains(QStringLiteral("\r\n") + QString::fromLatin1(line) +
                                             QStringLiteral("\r\n")))
            << line;
    const std::vector<TCompileResult> results = CompileAgainstLcl(sources);
    for (std::size_t i = 0; i < results.size(); ++i)
        EXPECT_TRUE(results[i].Ok) << sources[i].Text.toStdString() << Show(results[i]);

    // The units have been checked by now, so a machine without lazbuild leaves out only the
    // package build. A failure recorded above still fails the test, as gtest ranks it over a skip.
    const QString lazbuild = QStandardPaths::findExecutable(QStringLiteral("lazbuild"));
    if (lazbuild.isEmpty())
        GTEST_SKIP()
            << "lazbuild (Debian package lcl-utils-2.2) is not installed: no package built";
    // Declared before the files and the process, so it is destroyed after them and the directory
    // is removed only when they are done with it.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const TPascalSource& s : sources) {
        // The file closes when it goes out of scope at the end of each pass, which writes its
        // buffer to disk before lazbuild runs.
        QFile f(dir.filePath(s.FileName));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(s.Text.toUtf8());
    }
    QFile lpk(dir.filePath(QStringLiteral("kiv2components.lpk")));
    ASSERT_TRUE(lpk.open(QIODevice::WriteOnly));
    lpk.write(PackageFile(QStringLiteral("kiv2components"), sources).toUtf8());
    // This file object lives until the end of the test, so it needs an explicit close; otherwise
    // lazbuild could read a package file whose text is still in the buffer.
    lpk.close();
    QProcess build;
    // Joins standard error to standard output, so the one readAll below gets both for the failure
    // messages.
    build.setProcessChannelMode(QProcess::MergedChannels);
    // The package is passed to lazbuild by its bare file name, which is resolved against this
    // directory.
    build.setWorkingDirectory(dir.path());
    // The nogui widget set avoids the need for a graphical toolkit. The pcp option keeps
    // lazbuild's configuration inside the temporary directory, away from the user's own, and
    // lazarusdir points it at the tree the direct compiles take their units from.
    build.start(lazbuild, {QStringLiteral("--ws=nogui"),
                           QStringLiteral("--pcp=") + dir.filePath(QStringLiteral("config")),
                           QStringLiteral("--lazarusdir=") + LclUnits().LazarusDir,
                           QStringLiteral("kiv2components.lpk")});
    // Waits up to 300000 ms, five minutes, in place of Qt's default of 30 seconds. It also returns
    // false when the process could not be started, so that case stops here as well.
    ASSERT_TRUE(build.waitForFinished(300000));
    const QString output = QString::fromLocal8Bit(build.readAll());
    EXPECT_EQ(build.exitCode(), 0) << output.toStdString();
    // The path is the package's output directory with TargetCPU as x86_64 and TargetOS as linux,
    // so the check is tied to that platform. The third file comes from the unit that Lazarus
    // generates for the package itself.
    for (const char* ppu : {"MyEdit.ppu", "MyCtl.ppu", "kiv2components.ppu"})
        EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("lib/x86_64-linux/")) + ppu))
            << ppu << "\n"
            << output.toStdString();
}

// Every message and record type the handler dialog offers an LCL project, and every data type
// of the property dialog, is declared where the LCL's standard uses line finds it. The compiler
// publishes no pointer property, so those stay public.
TEST(CompileLclTest, TheOfferedMessagesRecordsAndDataTypesAreDeclared) {
    KIV2_SKIP_WITHOUT_LCL();
    // Builds one unit that mentions every offered name, so a single undeclared one fails the
    // compile and the compiler's output names it. The semicolon is added here because the standard
    // uses line comes without one.
    QStringList l{"unit LclOffered;",
                  "{$mode delphi}{$H+}",
                  "interface",
                  "uses",
                  StandardUsesLine(tgLcl) + u';',
                  "const"};
    // A constant set to the message compiles only if that message is a known constant. LM_KEYDOWN,
    // for instance, would give CLM_KEYDOWN = LM_KEYDOWN, where the prefix keeps the new name from
    // hiding the one under test.
    for (const QString& name : LclMessageNames())
        l << QStringLiteral("  C%1 = %1;").arg(name);
    l << "var";
    // Record types are tested by declaring a variable of each, with a prefix for the same reason.
    for (const QString& type : LclMessageRecordTypes())
        l << QStringLiteral("  V%1: %1;").arg(type);
    QStringList fields, publicProps, publishedProps;
    for (const QString& t : TfrmAddProp::DataTypes(tgLcl)) {
        // Each data type gets a field and a property that reads and writes it. PChar gives the
        // field FPPChar and the property PPChar.
        fields << QStringLiteral("    FP%1: %1;").arg(t);
        (t == "Pointer" || t == "PChar" ? publicProps : publishedProps)
            << QStringLiteral("    property P%1: %1 read FP%1 write FP%1;").arg(t);
    }
    l << "type"
      << "  TOffered = class(TComponent)"
      << "  private" << fields << "  public" << publicProps << "  published" << publishedProps
      << "  end;"
      << "implementation"
      << "end.";
    const std::vector<TCompileResult> r =
        CompileAgainstLcl({{CrLfLines(l), QStringLiteral("LclOffered.pas")}});
    EXPECT_TRUE(r[0].Ok) << Show(r[0]);
}

// An inherited event overridden through Add Event for each method that the LCL's code fires it
// from, under a name the event does not give or with a parameter's default: the unit declares
// the method as the catalogue does and compiles against the LCL.
TEST(CompileLclTest, OverridesOfTheMethodsThatFireTheEventsCompile) {
    KIV2_SKIP_WITHOUT_LCL();
    // Entry is the text of the event in the tree, name and type together, and Declaration is the
    // full line the unit must contain, without its indentation. Results are matched to rows by
    // index.
    const struct {
        const char* Ancestor;
        const char* Entry;
        const char* Declaration; // in Protected
    } cases[] = {
        {"TPanel", "OnUnDock: TUnDockEvent",
         "function DoUnDock(NewTarget: TWinControl; Client: TControl; KeepDockSiteSize: Boolean = "
         "true): Boolean; override;"},
        {"TTreeView", "OnEditing: TTVEditingEvent",
         "function CanEdit(Node: TTreeNode): Boolean; override;"},
        {"TTreeView", "OnAddition: TTVExpandedEvent",
         "procedure Added(Node: TTreeNode); override;"},
        {"TTreeView", "OnEdited: TTVEditedEvent",
         "procedure EndEditing(Cancel: Boolean = false); override;"},
        {"TTreeView", "OnEditingEnd: TTVEditingEndEvent",
         "procedure EndEditing(Cancel: Boolean = false); override;"},
        {"TTreeView", "OnCustomDrawArrow: TTVCustomDrawArrowEvent",
         "procedure DoPaintNode(Node: TTreeNode); override;"},
        {"TListView", "OnEditing: TLVEditingEvent",
         "function CanEdit(Item: TListItem): Boolean; override;"},
        {"TListView", "OnEdited: TLVEditedEvent",
         "procedure DoEndEdit(AItem: TListItem; const AValue: String); override;"},
        {"TRadioGroup", "OnClick: TNotifyEvent", "procedure CheckItemIndexChanged; override;"},
        {"TSplitter", "OnCanResize: TCanResizeEvent",
         "function CheckNewSize(var NewSize: Integer): Boolean; override;"},
        {"TControlBar", "OnBandDrag: TBandDragEvent",
         "function DragControl(AControl: TControl; X, Y: Integer; KeepCapture: Boolean = False): "
         "Boolean; override;"},
        {"TControlBar", "OnBandInfo: TBandInfoEvent",
         "procedure GetControlInfo(AControl: TControl; var Insets: Classes.TRect; var "
         "PreferredSize, RowCount: Integer); override;"},
        {"TCoolBar", "OnChange: TNotifyEvent",
         "procedure MouseUp(Button: TMouseButton; Shift: TShiftState; X, Y: Integer); override;"},
        {"TFindDialog", "OnHelpClicked: TNotifyEvent", "procedure Help; override;"},
        {"TDBImage", "OnDBImageRead: TOnDBImageRead", "procedure LoadPicture; override;"},
        {"TDBImage", "OnDBImageWrite: TOnDBImageWrite",
         "procedure UpdateData(Sender: TObject); override;"},
        {"TDBGrid", "OnColEnter: TNotifyEvent", "procedure MoveSelection; override;"},
        {"TDBGrid", "OnColExit: TNotifyEvent",
         "procedure BeforeMoveSelection(const DCol, DRow: Integer); override;"},
        {"TDBGrid", "OnFieldEditMask: TGetDbEditMaskEvent",
         "function GetEditMask(ACol, ARow: LongInt): String; override;"},
        {"TFileNameEdit", "OnAcceptFileName: TAcceptFileNameEvent",
         "procedure SaveDialogResult(AKind: TDialogKind; D: TCommonDialog); override;"},
        {"TCalcEdit", "OnAcceptValue: TAcceptValueEvent", "procedure RunDialog; override;"},
        {"TValueListEditor", "OnGetPickList: TGetPickListEvent",
         "function GetDefaultEditor(Column: Integer): TWinControl; override;"},
        {"TXMLPropStorage", "OnSaveProperties: TNotifyEvent", "procedure Save; override;"},
        {"TXMLPropStorage", "OnSavingProperties: TNotifyEvent", "procedure Save; override;"},
    };
    // Stands outside the loop, so the one check after it covers the prompts of every case.
    ScopedPrompter prompts;
    std::vector<TPascalSource> sources;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // Adds the event's name to any failure in this pass, including one raised inside
        // RedeclareAsUser.
        SCOPED_TRACE(cases[i].Entry);
        // Numbers the classes TKiv0, TKiv1 and so on, because ancestors repeat: TTreeView alone
        // has five rows, and a name built from the ancestor would not be unique.
        ProjectFixture fixture(QStringLiteral("TKiv%1").arg(i),
                               QString::fromLatin1(cases[i].Ancestor), tgLcl);
        RedeclareAsUser(fixture.Form, *fixture.Form.tvInhEvents, cases[i].Entry, true);
        const QString unit = fixture.Form.GetOutputCode();
        // Matches the line from break to break, so a missing default such as "= false" or a
        // parameter under another name fails here, even if the compiler would accept it.
        EXPECT_TRUE(unit.contains(QStringLiteral("\r\n    ") +
                                  QString::fromLatin1(cases[i].Declaration) +
                                  QStringLiteral("\r\n")))
            << unit.toStdString();
        sources.push_back({unit, fixture.Form.State().FUnitName + QStringLiteral(".pas")});
    }
    // No override may bring up a question or a warning. If one does, the texts are printed.
    EXPECT_EQ(prompts->Count(), 0) << prompts->Texts().join(u'\n').toStdString();
    const std::vector<TCompileResult> results = CompileAgainstLcl(sources);
    ASSERT_EQ(results.size(), sources.size());
    for (std::size_t i = 0; i < results.size(); ++i)
        EXPECT_TRUE(results[i].Ok) << cases[i].Entry << "\n"
                                   << sources[i].Text.toStdString() << Show(results[i]);
}

// EndEditing fires both OnEdited and OnEditingEnd: overriding both events declares it once.
TEST(CompileLclTest, TwoEventsOfOneMethodShareItsOverride) {
    KIV2_SKIP_WITHOUT_LCL();
    ScopedPrompter prompts;
    ProjectFixture fixture(QStringLiteral("TKivTree"), QStringLiteral("TTreeView"), tgLcl);
    // The second call meets a class that already declares EndEditing from the first, which is the
    // situation under test.
    RedeclareAsUser(fixture.Form, *fixture.Form.tvInhEvents, "OnEdited: TTVEditedEvent", true);
    RedeclareAsUser(fixture.Form, *fixture.Form.tvInhEvents, "OnEditingEnd: TTVEditingEndEvent",
                    true);
    EXPECT_EQ(prompts->Count(), 0) << prompts->Texts().join(u'\n').toStdString();
    const QString unit = fixture.Form.GetOutputCode();
    // A second declaration with the same parameters would be a duplicate in the class and would
    // not compile, so the count has to be exactly 1.
    EXPECT_EQ(
        unit.count(QStringLiteral("procedure EndEditing(Cancel: Boolean = false); override;")), 1)
        << unit.toStdString();
    // Sharing the method must not cost an event its own line: both properties are still
    // redeclared.
    EXPECT_TRUE(unit.contains(QStringLiteral("    property OnEdited;\r\n"))) << unit.toStdString();
    EXPECT_TRUE(unit.contains(QStringLiteral("    property OnEditingEnd;\r\n")))
        << unit.toStdString();
    const std::vector<TCompileResult> results =
        CompileAgainstLcl({{unit, fixture.Form.State().FUnitName + QStringLiteral(".pas")}});
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].Ok) << unit.toStdString() << Show(results[0]);
}
