// A project's target: the Lazarus LCL chosen in the new-project dialog, kept in the class
// record, and followed by the lists and the unit; projects without a target stay VCL ones.
#include "core/Declarations.h"
#include "core/EventParams.h"
#include "core/WizardState.h"
#include "dialogs/AddMsg.h"
#include "dialogs/NewComp.h"
#include "host/HostServices.h"
#include "platform/Targets.h"
#include "platform/ToolsApi.h"
#include "support/Process.h"
#include "support/ScriptedModal.h"
#include "support/ScriptedPrompter.h"
#include "support/SqlFile.h"
#include "support/UnitExamples.h"
#include "support/WidgetTexts.h"
#include "wizard/TreeNodes.h"
#include "wizard/frmKiv.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The host's own package services of both libraries, from the shipped catalogues.
class HostIDE : public TBorlandIDEServices {
public:
    // Both overrides return pointers into this member, so the services they hand out last as long
    // as the HostIDE itself.
    THostLibraryPackages Packages;
    IOTAPackageServices* PackageServices() override { return &Packages[tgVcl]; }
    // The base class answers tgLcl with null, which the TargetTable test below checks, so both
    // libraries are served here from the same indexed table.
    IOTAPackageServices* LibraryPackageServices(TTarget target) override {
        return &Packages[target];
    }
    IOTAActionServices* ActionServices() override { return nullptr; }
};

// The class record's Code as stored: "NULL" when never set.
QString StoredTarget(const QString& path) {
    // The class record is the row with image 0 under record 1, the Classes root; in the script
    // below that is record 5. A missing row gives "no class record", so a failed lookup cannot be
    // taken for a Code that was left unset.
    return SqlValue(path, QStringLiteral("SELECT Code FROM declarations WHERE ImgIndex = 0 AND "
                                         "Parent = 1"))
        .value_or(QStringLiteral("no class record"));
}

// `kiv2 --unit path`: its standard output, or the failure.
QString UnitCommandOutput(const QString& path) {
    const TProgramRun run =
        RunProgram(QStringLiteral(KIV2_BINARY), {QStringLiteral("--unit"), path},
                   {.Environment = NoDisplayEnvironment()});
    // The failure comes back as text in place of the unit, so a comparison with the expected unit
    // fails and prints what the program wrote to its error output.
    if (run.ExitCode != 0)
        return QStringLiteral("kiv2 --unit failed: ") + QString::fromLocal8Bit(run.Err);
    return QString::fromUtf8(run.Out);
}

// New Project "TMyEdit: TEdit" on page Samples as Kiv2 wrote it before projects had a target,
// record for record: the class record's Code was never set.
const char* const ProjectWithoutTarget = R"sql(
CREATE TABLE "declarations" ("Key" INTEGER PRIMARY KEY AUTOINCREMENT, "Parent" INTEGER NOT NULL,
  "ParentKey" INTEGER, "ImgIndex" INTEGER NOT NULL, "DeclareType" INTEGER, "Desc" TEXT NOT NULL,
  "Name" TEXT, "Parameters" TEXT, "DataType" TEXT, "DefaultValue" TEXT, "MsgConstant" INTEGER,
  "Declaration" TEXT, "Code" TEXT);
CREATE INDEX "Parent" ON "declarations" ("Parent");
INSERT INTO declarations VALUES (1, 0, NULL, 1, NULL, 'Classes', 'Classes', NULL, NULL, NULL,
  NULL, NULL, NULL);
INSERT INTO declarations VALUES (2, 0, NULL, 1, NULL, 'Const/Var', 'Const/Var', NULL, NULL, NULL,
  NULL, NULL, NULL);
INSERT INTO declarations VALUES (3, 0, NULL, 1, NULL, 'Procedures', 'Procedures', NULL, NULL,
  NULL, NULL, NULL, NULL);
INSERT INTO declarations VALUES (4, 3, -1, 13, 15, 'Register; override;', 'Register', '', '', '',
  0, 'procedure Register;', 'procedure Register;' || char(13, 10) || 'begin' || char(13, 10) ||
  '  {Register component and add to Samples page in VCL}' || char(13, 10) ||
  '  RegisterComponents(''Samples'', [TMyEdit]);' || char(13, 10) || 'end;{Register}' ||
  char(13, 10));
INSERT INTO declarations VALUES (5, 1, NULL, 0, NULL, 'TMyEdit: TEdit', 'TMyEdit',
  '/home/me/components/MyEdit.pas', 'TEdit', 'Samples', NULL, 'TMyEdit = class(TEdit);', NULL);
INSERT INTO declarations VALUES (6, 5, NULL, 3, NULL, 'Private', 'Private', NULL, NULL, NULL, NULL,
  NULL, NULL);
INSERT INTO declarations VALUES (7, 5, NULL, 4, NULL, 'Protected', 'Protected', NULL, NULL, NULL,
  NULL, NULL, NULL);
INSERT INTO declarations VALUES (8, 5, NULL, 5, NULL, 'Public', 'Public', NULL, NULL, NULL, NULL,
  NULL, NULL);
INSERT INTO declarations VALUES (9, 5, NULL, 6, NULL, 'Published', 'Published', NULL, NULL, NULL,
  NULL, NULL, NULL);
INSERT INTO declarations VALUES (10, 8, -1, 13, 9, 'Create; override;', 'Create', '', '', '', 0,
  'constructor Create(AOwner: TComponent); override;',
  'constructor TMyEdit.Create(AOwner: TComponent);' || char(13, 10) || 'begin' || char(13, 10) ||
  '  inherited Create(AOwner);' || char(13, 10) || '  {Add any other initialization code here}' ||
  char(13, 10) || 'end;{Create}' || char(13, 10));
INSERT INTO declarations VALUES (11, 8, -1, 13, 10, 'Destroy; override;', 'Destroy', '', '', '', 0,
  'destructor Destroy; override;', 'destructor TMyEdit.Destroy;' || char(13, 10) || 'begin' ||
  char(13, 10) || '  {Add any cleanup code here}' || char(13, 10) || '  inherited Destroy;' ||
  char(13, 10) || 'end;{Destroy}' || char(13, 10));
INSERT INTO declarations VALUES (12, 7, -1, 13, 18, 'Loaded; override;', 'Loaded', '', '', '', 0,
  'procedure Loaded; override;', 'procedure TMyEdit.Loaded;' || char(13, 10) || 'begin' ||
  char(13, 10) || '  inherited Loaded;' || char(13, 10) ||
  '  {component specific initialization code, etc.}' || char(13, 10) || 'end;{Loaded}' ||
  char(13, 10));
)sql";

// Gives each test its own form and an empty project directory. NewProject and Open work the form
// as a user would, through its scripted dialogs, and the tests then look at the state through
// Probe and, with the project closed, at the file through DbPath.
class TargetTest : public ::testing::Test {
protected:
    // The current directory is noted before the form exists, and the form's two directories are
    // pointed at Dir once it does, since a new form starts with the current directory in both. Dir
    // ends in a slash because file names are appended to it directly.
    TargetTest() {
        FOldDir = QDir::currentPath();
        Dir = Temp.path() + QStringLiteral("/Comp/");
        QDir().mkpath(Dir);
        Form = std::make_unique<TfrmMain>();
        Probe().FCompDefDir = Dir;
        Probe().FCompUnitDir = Dir;
    }
    // The form goes first, while its directory and the services are still there. The old current
    // directory is restored before Temp's own destructor removes the tree, so the process is not
    // left standing in a deleted directory.
    ~TargetTest() override {
        Form.reset();
        QDir::setCurrent(FOldDir);
    }
    TWizardState& Probe() const { return Form->State(); }
    // A new project's file is named after the class without its T, so TMyEdit created by
    // NewProject lands here.
    QString DbPath() const { return Dir + QStringLiteral("MyEdit.DB"); }

    // New Project "TMyEdit: <ancestor>" through the dialog, with the target chosen first.
    void NewProject(const QString& ancestor, TTarget target) {
        // The script must be in place before btnNewClick, which runs the dialog and returns after
        // it has closed. The lambda therefore runs while the arguments it captures by reference
        // are still alive.
        ScopedModal modal;
        modal->Then<TfrmNewComp>([&](TfrmNewComp& dlg) {
            // The combo's rows stand in the order of TTarget, so the enum value serves as the row
            // index.
            dlg.cmbTarget->setCurrentIndex(target);
            // The order of these steps matters. Changing the target refills the ancestor list, and
            // choosing an ancestor fills in a class name, such as TEdit1 for TEdit, so the name is
            // typed last or it would be overwritten. An ancestor missing from the list gives index
            // -1, which leaves OK disabled and the click without effect.
            dlg.cmbAncestor->setCurrentIndex(dlg.cmbAncestor->findText(ancestor));
            dlg.editClassName->setText(QStringLiteral("TMyEdit"));
            dlg.btnOK->click();
            return ScriptedModal::Result(dlg);
        });
        Form->btnNewClick(Form->btnNew);
        // A failed ASSERT leaves this helper but not the test that called it, which goes on
        // without a project.
        ASSERT_TRUE(Probe().FTable) << "no project";
    }

    // Makes no check of its own, since a file can be refused; callers look at FTable afterwards to
    // see whether a project is open.
    void Open(const QString& path) {
        ScopedPrompter prompts;
        prompts->AnswerOpenFile(path);
        Form->btnOpenClick(Form->btnOpen);
    }

    QTemporaryDir Temp;
    QString Dir;
    HostIDE Ide;
    // Declared after Ide, which it points to, and before Form. The services are thus installed
    // when the constructor body creates the form, and members are destroyed in the reverse order.
    TScopedIDEServices FIde{&Ide};
    std::unique_ptr<TfrmMain> Form;
    QString FOldDir;
};

// The checks run inside the dialog's script, switching the target back and forth with the dialog
// open, and the script then ends it as Cancel.
TEST_F(TargetTest, TheDialogStartsWithTheVclAndTheOtherTargetRefillsItsLists) {
    ScopedModal modal;
    modal->Then<TfrmNewComp>([](TfrmNewComp& dlg) {
        EXPECT_EQ(Items(*dlg.cmbTarget), (QStringList{"Delphi 4 (VCL)", "Lazarus (LCL)"}));
        EXPECT_EQ(dlg.cmbTarget->currentIndex(), 0);
        EXPECT_EQ(dlg.Label6->text(), QStringLiteral("Target"));
        // Kept to compare with the list after the trip to the LCL and back, where it must return
        // with the same entries in the same order.
        const QStringList vcl = Items(*dlg.cmbAncestor);
        EXPECT_TRUE(vcl.contains(QStringLiteral("TRichEdit")));
        EXPECT_FALSE(vcl.contains(QStringLiteral("TFloatSpinEdit")));
        // Sets up what the switch has to preserve: an ancestor found in both libraries, with the
        // class name TEdit1 it fills in, and a typed page name that is in neither list.
        dlg.cmbAncestor->setCurrentIndex(dlg.cmbAncestor->findText(QStringLiteral("TEdit")));
        dlg.cmbPage->setEditText(QStringLiteral("Mine"));

        dlg.cmbTarget->setCurrentIndex(tgLcl);
        const QStringList lcl = Items(*dlg.cmbAncestor);
        // The LCL's palette components with their ancestors up to TComponent.
        EXPECT_TRUE(lcl.contains(QStringLiteral("TFloatSpinEdit")));
        EXPECT_TRUE(lcl.contains(QStringLiteral("TLCLComponent")));
        EXPECT_FALSE(lcl.contains(QStringLiteral("TRichEdit")));
        // The page list is replaced as a whole, while the text typed into its edit field stays.
        EXPECT_EQ(Items(*dlg.cmbPage), Catalogue(tgLcl).PalettePages());
        EXPECT_EQ(dlg.cmbPage->currentText(), QStringLiteral("Mine"));
        // TEdit is in both: still chosen, the names it filled kept.
        EXPECT_EQ(dlg.cmbAncestor->currentText(), QStringLiteral("TEdit"));
        EXPECT_EQ(dlg.editClassName->text(), QStringLiteral("TEdit1"));
        EXPECT_TRUE(dlg.btnOK->isEnabled());

        // TFloatSpinEdit is not in the VCL: no ancestor, no class name, no OK.
        dlg.cmbAncestor->setCurrentIndex(
            dlg.cmbAncestor->findText(QStringLiteral("TFloatSpinEdit")));
        dlg.cmbTarget->setCurrentIndex(tgVcl);
        EXPECT_EQ(Items(*dlg.cmbAncestor), vcl);
        EXPECT_EQ(dlg.cmbAncestor->currentIndex(), -1);
        EXPECT_TRUE(dlg.editClassName->text().isEmpty());
        EXPECT_FALSE(dlg.btnOK->isEnabled());
        // Leaves the LCL chosen when the dialog ends. With the VCL chosen, the check that Cancel
        // keeps the old target would pass even if the dialog's choice were taken over.
        dlg.cmbTarget->setCurrentIndex(tgLcl);
        return 2;
    });
    Form->btnNewClick(Form->btnNew);
    // Shows that the script ran. If the dialog had not opened, none of the checks inside the
    // lambda would have been made, and the test would otherwise pass.
    EXPECT_EQ(modal->Pending(), 0);
    EXPECT_FALSE(Probe().FTable) << "Cancel creates nothing";
    EXPECT_EQ(Probe().FTarget, tgVcl) << "Cancel leaves the target";
}

// Compares the same Lazarus unit by three routes: from the project just created, from the file
// opened again, and from the command line program reading the file.
TEST_F(TargetTest, AnLclProjectKeepsItsTargetAndGivesTheLazarusUnit) {
    NewProject(QStringLiteral("TEdit"), tgLcl);
    EXPECT_EQ(Probe().FTarget, tgLcl);
    // Both catalogues have a TEdit, so the name would not tell them apart; comparing with what the
    // LCL's FindClass returns does.
    EXPECT_EQ(Probe().FAncestorClass, Catalogue(tgLcl).FindClass(QStringLiteral("TEdit")));
    EXPECT_EQ(Form->GetOutputCode(), CrLfLines(LclMyEditUnitLines()));
    // The LCL's own lists: its TEdit's events, its event types, its unpublished standard events.
    EXPECT_TRUE(Texts(Form->tvInhEvents).contains(QStringLiteral("OnEditingDone: TNotifyEvent")));
    // The event types are held as pairs of name and type information; the names alone show which
    // library's list was loaded, as TSocketEvent belongs to the VCL's.
    QStringList types;
    for (const auto& [name, info] : Probe().FEventTypes->Items)
        types << name;
    EXPECT_TRUE(types.contains(QStringLiteral("TUTF8KeyPressEvent")));
    EXPECT_FALSE(types.contains(QStringLiteral("TSocketEvent")));
    // Only the docking events are left: the LCL's TEdit publishes the rest, its own too.
    EXPECT_EQ(Texts(Form->tvStdEvents),
              (QStringList{"OnEndDock: TEndDragEvent", "OnStartDock: TStartDockEvent"}));

    // The project is closed before its file is read from outside, here and again before the second
    // program opens it.
    Form->btnCloseProjectClick(Form->btnCloseProject);
    EXPECT_EQ(StoredTarget(DbPath()), QStringLiteral("LCL"));
    Form->SetTarget(tgVcl); // the file alone tells the target
    Open(DbPath());
    ASSERT_TRUE(Probe().FTable);
    EXPECT_EQ(Probe().FTarget, tgLcl);
    EXPECT_EQ(Form->GetOutputCode(), CrLfLines(LclMyEditUnitLines()));
    Form->btnCloseProjectClick(Form->btnCloseProject);
    EXPECT_EQ(UnitCommandOutput(DbPath()), CrLfLines(LclMyEditUnitLines()));
}

TEST_F(TargetTest, AProjectWrittenBeforeTargetsOpensAsVclWithItsUnitUnchanged) {
    RunSql(DbPath(), QString::fromLatin1(ProjectWithoutTarget));
    // A hash of the whole file catches a write anywhere in it, for example one that fills in the
    // missing target on opening.
    const QString before = Sha256(DbPath());
    Form->SetTarget(tgLcl); // the window's last project was an LCL one
    Open(DbPath());
    ASSERT_TRUE(Probe().FTable);
    EXPECT_EQ(Probe().FTarget, tgVcl);
    EXPECT_EQ(Probe().FAncestorClass, Catalogue(tgVcl).FindClass(QStringLiteral("TEdit")));
    EXPECT_EQ(Form->GetOutputCode(), CrLfLines(MyEditUnitLines()));
    // The size of the VCL's list of event types, which shows that opening the project also
    // replaced the LCL list loaded by SetTarget.
    EXPECT_EQ(Probe().FEventTypes->Items.size(), 102u);
    Form->btnCloseProjectClick(Form->btnCloseProject);
    // Taken after closing, so a write made on close would show as well as one made on opening.
    EXPECT_EQ(Sha256(DbPath()), before) << "opening wrote to the file";
    EXPECT_EQ(UnitCommandOutput(DbPath()), CrLfLines(MyEditUnitLines()));

    // A new VCL project is written as before: its class record's Code stays unset.
    QFile::remove(DbPath());
    NewProject(QStringLiteral("TEdit"), tgVcl);
    Form->btnCloseProjectClick(Form->btnCloseProject);
    // The old project's Code is NULL too, so its file was removed before NewProject; otherwise
    // this check could be met by the old record.
    EXPECT_EQ(StoredTarget(DbPath()), QStringLiteral("NULL"));
}

// One file serves for the four cases, each UPDATE replacing the Code left by the one before. Case
// is ignored, a blank counts as no target and gives the VCL, and an unknown name keeps the project
// from opening.
TEST_F(TargetTest, TheStoredTargetIsReadInAnyCaseAndAnUnknownOneIsRefused) {
    RunSql(DbPath(), QString::fromLatin1(ProjectWithoutTarget));
    struct Case {
        const char* Sql;
        bool Opens;
        // Compared only for the cases that open; the value in the CLX row is not looked at.
        TTarget Target;
    };
    const Case cases[] = {
        {"UPDATE declarations SET Code = 'lcl' WHERE Key = 5", true, tgLcl},
        {"UPDATE declarations SET Code = 'VCL' WHERE Key = 5", true, tgVcl},
        {"UPDATE declarations SET Code = ' ' WHERE Key = 5", true, tgVcl},
        {"UPDATE declarations SET Code = 'CLX' WHERE Key = 5", false, tgVcl},
    };
    for (const Case& c : cases) {
        RunSql(DbPath(), QString::fromLatin1(c.Sql));
        // The test's Open helper is not used here because its prompter is gone when it returns,
        // and the refusal has to be read from the prompter that received it. A new one per case
        // also starts with no earlier errors.
        ScopedPrompter prompts;
        prompts->AnswerOpenFile(DbPath());
        Form->btnOpenClick(Form->btnOpen);
        if (c.Opens) {
            ASSERT_TRUE(Probe().FTable) << c.Sql;
            EXPECT_EQ(Probe().FTarget, c.Target) << c.Sql;
            // Closed before the next case changes the file.
            Form->btnCloseProjectClick(Form->btnCloseProject);
        } else {
            EXPECT_FALSE(Probe().FTable) << c.Sql;
            // With no error shown, value(0) gives an empty string, so the comparison fails instead
            // of reading past the end of the list.
            EXPECT_EQ(prompts->Texts(PromptKind::Error).value(0),
                      QStringLiteral("The project is written for the class library \"CLX\", "
                                     "which Kiv2 does not know."));
        }
    }
}

// Two scripts are queued and used in turn by the two clicks in the loop: first a message the LCL
// knows, then one it does not. The finished unit is then searched for the lines that both should
// have produced.
TEST_F(TargetTest, TheMessageDialogOfAnLclProjectOffersTheLclsMessagesFromLmUser) {
    NewProject(QStringLiteral("TEdit"), tgLcl);
    ScopedModal modal;
    modal->Then<TfrmAddMsg>([](TfrmAddMsg& dlg) {
        EXPECT_EQ(dlg.lblMsgConst->text(), QStringLiteral("Message Constant  LM_USER +"));
        EXPECT_EQ(dlg.cmbMsgType->currentText(), QStringLiteral("TLMessage"));
        QStringList offered;
        for (int i = 0; i < dlg.lbWMsgs->count(); ++i)
            offered << dlg.lbWMsgs->item(i)->text();
        EXPECT_EQ(offered, LclMessageNames());
        // The lookup ignores case but depends on the target: the VCL's WM_KEYDOWN is unknown to
        // the LCL.
        EXPECT_TRUE(IsKnownMessageName(QStringLiteral("lm_keydown"), tgLcl));
        EXPECT_FALSE(IsKnownMessageName(QStringLiteral("WM_KEYDOWN"), tgLcl));
        // A message the LCL knows is overridden, with no constant.
        dlg.editMsgName->setText(QStringLiteral("LM_KEYDOWN"));
        EXPECT_FALSE(dlg.spinMsgConst->isEnabled());
        dlg.cmbMsgType->setEditText(QStringLiteral("TLMKeyDown"));
        dlg.btnOK->click();
        return ScriptedModal::Result(dlg);
    });
    // WM_RECALC is not an LCL message, so it needs a constant of its own. The dialog's defaults
    // are kept: the type TLMessage and the offset 1, which give WM_RECALC = LM_USER + 1 in the
    // unit.
    modal->Then<TfrmAddMsg>([](TfrmAddMsg& dlg) {
        dlg.editMsgName->setText(QStringLiteral("WM_RECALC"));
        dlg.btnOK->click();
        return ScriptedModal::Result(dlg);
    });
    for (int i = 0; i < 2; ++i) {
        // The section is selected before both clicks, so the second handler does not depend on
        // where adding the first left the selection.
        Form->tvExplore->setCurrentItem(SectionNode(*Form->tvExplore, TSection::Protected));
        Form->btnNewMsgClick(Form->btnNewMsg);
    }
    const QString unit = Form->GetOutputCode();
    // The line breaks on both sides make each text match a whole line with its indentation, so
    // "const" cannot be found inside a longer line. The method names are the message names without
    // the underscore: LM_KEYDOWN gives LMKEYDOWN.
    for (const char* line :
         {"const", "    WM_RECALC = LM_USER + 1;",
          "    procedure LMKEYDOWN(var Message: TLMKeyDown); message LM_KEYDOWN;",
          "    procedure WMRECALC(var Message: TLMessage); message WM_RECALC;"})
        EXPECT_TRUE(unit.contains(QStringLiteral("\r\n") + QString::fromLatin1(line) +
                                  QStringLiteral("\r\n")))
            << line;
}

// Calls the record functions on a state filled by hand, without a window. For the VCL the
// declaration says WM_APP and the refusal WM_App, and the exact comparison holds both spellings.
TEST(TargetRecords, TheMessageConstantAndItsRefusalNameTheTargetsBase) {
    struct Case {
        TTarget Target;
        const char* Constant;
        const char* Refusal;
    };
    const Case cases[] = {
        {tgVcl, "XX_GO = WM_APP + 7;",
         "Message handler using the constant\r\nWM_App + 7 already exists."},
        {tgLcl, "XX_GO = LM_USER + 7;",
         "Message handler using the constant\r\nLM_USER + 7 already exists."},
    };
    for (const Case& c : cases) {
        TWizardState state;
        state.FTarget = c.Target;
        state.FCompClassName = QStringLiteral("TMyEdit");
        state.FMsgName = QStringLiteral("XX_GO");
        state.FMsgType = QStringLiteral("TMessage");
        state.FMsgConst = 7;
        const TMsgHandlerRecords r = MsgHandlerRecords(state);
        // Must hold before the next line reads through it; a handler for a message the library
        // knows has no constant.
        ASSERT_TRUE(r.Constant);
        EXPECT_EQ(r.Constant->Declaration, QString::fromLatin1(c.Constant));
        TScanResult scan;
        // Stands for a scan of the declarations that found the constant already there. The refusal
        // builds its text from the state: offset 7 on the target's base gives "LM_USER + 7" for
        // the LCL.
        scan.MsgConstantFound = true;
        EXPECT_EQ(MsgHandlerRefusal(state, scan), QString::fromLatin1(c.Refusal));
    }
}

// Each row of the targets table names its catalogue and where its installed components come
// from: the IDE's own package services, or the host's listing of the catalogue's packages.
TEST(TargetTable, EachTargetsCatalogueAndPackagesComeFromItsRow) {
    // Overrides PackageServices but not LibraryPackageServices, so the calls below reach the base
    // class's own answer for both targets.
    struct IdeOnly : TBorlandIDEServices {
        THostPackageServices Ide;
        IOTAPackageServices* PackageServices() override { return &Ide; }
        IOTAActionServices* ActionServices() override { return nullptr; }
    } ideOnly;
    // The IDE's package services know its own library only.
    EXPECT_EQ(ideOnly.LibraryPackageServices(tgVcl), &ideOnly.Ide);
    EXPECT_EQ(ideOnly.LibraryPackageServices(tgLcl), nullptr);
    THostLibraryPackages packages;
    for (int t = 0; t < TargetCount; ++t) {
        const auto target = static_cast<TTarget>(t);
        SCOPED_TRACE(TargetPieces(target).Caption);
        // Rows are looked up by the target's number, so a row out of order would hand one library
        // the pieces of the other.
        EXPECT_EQ(TargetPieces(target).Target, target);
        const TTypeCatalogue& catalogue = Catalogue(target);
        EXPECT_TRUE(catalogue.FindClass(QStringLiteral("TComponent")));
        THostPackageServices& listed = packages[target];
        ASSERT_EQ(static_cast<std::size_t>(listed.GetPackageCount()), catalogue.Packages().size());
        EXPECT_EQ(listed.GetPackageName(0), catalogue.Packages().front().Name);
    }
    // The loop shows that listing and catalogue agree; these two names also show that the
    // catalogues themselves are not swapped.
    EXPECT_EQ(packages[tgVcl].GetPackageName(0), QStringLiteral("dclstd40"));
    EXPECT_EQ(packages[tgLcl].GetPackageName(0), QStringLiteral("LCLBase"));
}

TEST(TargetStdEvents, TheLclOffersItsOwnStandardEventsAfterTheSixteen) {
    const QStringList lclWindowed = {"OnMouseEnter: TNotifyEvent", "OnMouseLeave: TNotifyEvent",
                                     "OnMouseWheel: TMouseWheelEvent",
                                     "OnUTF8KeyPress: TUTF8KeyPressEvent"};
    struct Case {
        TTarget Target;
        const char* Ancestor;
        QStringList Extras; // after the target's common events
        // How many of the shared events the ancestor gets: 16 for a windowed control such as
        // TEdit, 11 for TLabel, which is a control without a window, and 0 for TTimer, which is no
        // control.
        int Common;
    };
    const Case cases[] = {
        {tgVcl, "TEdit", {}, 16},          {tgVcl, "TLabel", {}, 11},
        {tgLcl, "TEdit", lclWindowed, 16}, {tgLcl, "TLabel", lclWindowed.mid(0, 3), 11},
        {tgLcl, "TTimer", {}, 0},
    };
    for (const Case& c : cases) {
        // The three base classes are taken from the same target as the ancestor, since each
        // library has its own class of that name. For the LCL's TLabel the result is 11 + 3 = 14
        // events, as OnUTF8KeyPress is left to windowed controls.
        const QStringList offered =
            StdEventCandidates(GetClass(c.Target, QString::fromLatin1(c.Ancestor)),
                               GetClass(c.Target, QStringLiteral("TComponent")),
                               GetClass(c.Target, QStringLiteral("TControl")),
                               GetClass(c.Target, QStringLiteral("TWinControl")), c.Target);
        EXPECT_EQ(offered.mid(c.Common), c.Extras) << c.Ancestor << " " << c.Target;
        // Needed beside the check above: a list shorter than Common has an empty tail, which would
        // equal empty Extras.
        EXPECT_EQ(offered.size(), c.Common + c.Extras.size()) << c.Ancestor;
        // TTimer's list is empty, and first() may not be called on an empty list.
        if (c.Common > 0) {
            EXPECT_EQ(offered.first(), QStringLiteral("OnClick: TNotifyEvent")) << c.Ancestor;
        }
    }
}

} // namespace
