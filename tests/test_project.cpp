// New, Open, Close and Delete Project, driven through the real dialog and prompts.
#include "dialogs/AddMsg.h"
#include "dialogs/NewComp.h"
#include "platform/ToolsApi.h"
#include "platform/TypInfo.h"
#include "support/FifoWatchdog.h"
#include "support/FileAccess.h"
#include "support/FileBytes.h"
#include "support/ProjectFixture.h"
#include "support/ScriptedModal.h"
#include "support/ScriptedPrompter.h"
#include "support/SqlFile.h"
#include "support/TestCatalogue.h"
#include "support/WidgetTexts.h"
#include "wizard/CodeEditor.h"
#include "wizard/TreeNodes.h"
#include "wizard/frmKiv.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <limits>
#include <map>
#include <random>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The class registry that ScopedCatalogue gives to the tests. Expected lists follow from it: an
// ancestor of TEdit inherits Name and Tag from TComponent and adds its own Align and Text, and its
// two events are OnChange and OnClick. TGhost has no entry here, which the tests of an unknown
// ancestor depend on.
const char* const Classes = R"(
type Integer integer System
type TAlign enumeration Controls
type TCaption lstring Controls
type TComponentName lstring Classes
event TNotifyEvent Classes = Sender: TObject

class TObject nil System
class TPersistent TObject Classes
class TComponent TPersistent Classes
  Name: TComponentName
  Tag: Integer
class TControl TComponent Controls
class TWinControl TControl Controls
class TCustomEdit TWinControl StdCtrls
class TEdit TCustomEdit StdCtrls
  Align: TAlign
  Text: TCaption
  OnChange: TNotifyEvent
  OnClick: TNotifyEvent
)";

// Both counts are 1, so the name methods can ignore their indexes.
class OnePackage : public IOTAPackageServices {
public:
    int GetPackageCount() override { return 1; }
    QString GetPackageName(int) override { return QStringLiteral("std"); }
    int GetComponentCount(int) override { return 1; }
    QString GetComponentName(int, int) override { return QStringLiteral("TEdit"); }
};

// Packages is a member, so the pointer handed out by PackageServices stays valid as long as this
// object does. ActionServices answers null, so code run by these tests has to manage without it.
class FakeIDE : public TBorlandIDEServices {
public:
    OnePackage Packages;
    IOTAPackageServices* PackageServices() override { return &Packages; }
    IOTAActionServices* ActionServices() override { return nullptr; }
};

// Names of the enabled commands: tool-bar buttons and menu items.
QStringList EnabledCommands(const TfrmMain& form) {
    QStringList names;
    for (const QAction* action : form.findChildren<QAction*>()) {
        // Actions without an object name are skipped because a comparison of command lists could
        // not tell them apart.
        if (!action->objectName().isEmpty() && action->isEnabled())
            names << action->objectName();
    }
    // findChildren returns the actions in the order of the object tree. Sorting lets two lists be
    // compared element by element, whatever that order is.
    names.sort();
    return names;
}

// Gives each test a window of its own, a temporary folder tree and a scripted environment. Tests
// press the window's real handlers, answer dialogs and prompts through queued scripts, and then
// look at the widgets, the state behind Probe() and the files under Root. Answers have to be
// queued before the handler is called, because the handler returns only after its dialogs have
// closed.
class ProjectTest : public ::testing::Test {
protected:
    // Root contains spaces, an apostrophe and an accented letter, so file names built from it also
    // exercise quoting and encoding. It is initialised from Temp.path(), which requires Temp to be
    // declared before Root.
    ProjectTest() : Root(Temp.path() + QStringLiteral("/pro 'jects' \u00e9")) {
        // Kept so that the destructor can put the working directory back, whatever a test or a
        // file dialog did to it.
        FOldDir = QDir::currentPath();
        QDir().mkpath(Root + QStringLiteral("/Comp"));
        QDir().mkpath(Root + QStringLiteral("/Units"));
        // A window of its own, as no run of the expert made it: it needs no frmMain.
        Form = std::make_unique<TfrmMain>();
        // Both directories end in a slash, the form in which the tests later expect them back, for
        // example as InitialDir of the open dialog.
        Probe().FCompDefDir = Root + QStringLiteral("/Comp/");
        Probe().FCompUnitDir = Root + QStringLiteral("/Units/");
        // Taken before a project is opened, so it is the baseline for the checks after a close, a
        // delete or a failed open.
        NoProject = EnabledCommands(*Form);
    }
    ~ProjectTest() override {
        // The window goes first, while the scripted services still exist. The working directory is
        // restored next, before Temp is destroyed after this body and removes the folder.
        Form.reset();
        QDir::setCurrent(FOldDir);
    }
    // Looks the state up through Form at each call, so it follows when a test replaces the window.
    // A reference kept from an earlier window must not be used after that.
    TWizardState& Probe() const { return Form->State(); }

    // The commands enabled while a project is open: the always-on ones and the project's own.
    QStringList ProjectOpenCommands() const {
        QStringList opened = NoProject;
        opened << "btnViewOutput"
               << "mnuViewOutputCode1"
               << "btnCheckUnit"
               << "mnuCheckUnit1"
               << "btnOutToDelphi"
               << "mnuExportToDelphi1"
               << "btnExpandTree"
               << "mnuExpandTree1"
               << "btnCollapseTree"
               << "mnuCollapseTree1"
               << "btnCloseProject"
               << "mnuCloseProject1"
               << "btnDeleteDB"
               << "mnuDeleteProject1";
        // The names were appended to a list that was already sorted, so it is sorted again to
        // match the order EnabledCommands returns.
        opened.sort();
        return opened;
    }

    // New Project, answering the dialog as a user would: pick the ancestor, change what
    // `edit` changes, press OK (or Cancel).
    void NewProject(const QString& ancestor, const std::function<void(TfrmNewComp&)>& edit = {},
                    bool ok = true) {
        // The script is queued before the click below, since btnNewClick runs the dialog to its
        // end before it returns. For the same reason the lambda can safely capture the arguments
        // by reference.
        ScopedModal modal;
        modal->Then<TfrmNewComp>([&](TfrmNewComp& dlg) {
            if (dlg.cmbAncestor->findText(ancestor) < 0)
                dlg.cmbAncestor->addItem(ancestor); // a name the class registry lacks
            dlg.cmbAncestor->setCurrentIndex(dlg.cmbAncestor->findText(ancestor));
            // The edit comes after the choice of ancestor because that choice fills in the
            // proposed names: TEdit gives the class TEdit1 and the file Edit1.DB. Text typed
            // before it could be replaced by the proposal.
            if (edit)
                edit(dlg);
            (ok ? dlg.btnOK : dlg.Button2)->click();
            return ScriptedModal::Result(dlg);
        });
        Form->btnNewClick(Form->btnNew);
    }
    // The argument is the class name without its leading T: the project of TEdit1 lies in
    // Comp/Edit1.DB.
    QString DbPath(const QString& unit) const {
        return Root + QStringLiteral("/Comp/") + unit + QStringLiteral(".DB");
    }
    // A user edit of the code shown for the node with this caption.
    void EditCodeOf(const QString& caption) {
        TTreeNode* node = FindNode(*Form->tvExplore, caption);
        // A fatal assertion leaves just this helper, not the test that called it.
        ASSERT_TRUE(node);
        // Selecting the node brings its code into the editor, so this must come before the
        // insertion. The check of FModified afterwards proves that the window took the insertion
        // as an unsaved change.
        Form->tvExplore->setCurrentItem(node);
        Form->memoCode->insertAt(QStringLiteral("  Edited;\r\n"), 2, 0);
        ASSERT_TRUE(Probe().FModified);
    }

    ScopedCatalogue Catalogue_{Classes};
    ScopedPrompter Unexpected; // a prompt no test scripted fails the test instead of waiting
    QTemporaryDir Temp;
    QString Root;
    FakeIDE Ide;
    // Holds a pointer to Ide and is declared after it, so it is destroyed before the object it
    // points to.
    TScopedIDEServices IdeInstalled{&Ide};
    // Declared after the catalogue, the prompter and the services, so they are there when the
    // constructor body makes the window.
    std::unique_ptr<TfrmMain> Form;
    QStringList NoProject; // the commands enabled with no project open

private:
    QString FOldDir;
};

// The column values expected of one record. ParentKey is -1 for the generated methods; 0 in the
// other rows stands for an unset field, because AsInteger reads a null as 0.
struct RecordRow {
    int Key, Parent, ImgIndex, DeclareType;
    const char* Name;
    const char* Desc;
    int ParentKey;
    const char* Declaration;
};

TEST_F(ProjectTest, NewProjectWritesTheTwelveRecordsAndOpensThem) {
    // Starts from a value other than 0, so that the check for 0 below proves that New Project
    // reset it.
    Probe().FMsgConst = 4;
    ScopedPrompter prompts;
    NewProject(QStringLiteral("TEdit"));
    EXPECT_EQ(prompts->Count(), 0) << prompts->Texts().join(u'|').toStdString();

    TWizardState& p = Probe();
    ASSERT_TRUE(p.FTable);
    TTable& t = *p.FTable;
    EXPECT_EQ(t.FullPath(), DbPath(QStringLiteral("Edit1")));
    EXPECT_TRUE(QFile::exists(DbPath(QStringLiteral("Edit1"))));
    EXPECT_EQ(t.RecordCount(), 12);
    EXPECT_EQ(p.FMsgConst, 0);

    const QString unitFile = Root + QStringLiteral("/Units/Edit1.pas");
    // Parent holds the Key of the record above in the tree. Loaded, for instance, has Key 12 and
    // Parent 7, the Protected folder, which has Parent 5, the class record, which in turn has
    // Parent 1, the Classes folder. A Parent of 0 marks a root folder.
    const RecordRow rows[] = {
        {1, 0, 1, 0, "Classes", "Classes", 0, ""},
        {2, 0, 1, 0, "Const/Var", "Const/Var", 0, ""},
        {3, 0, 1, 0, "Procedures", "Procedures", 0, ""},
        {4, 3, 13, dtRegister, "Register", "Register; override;", -1, "procedure Register;"},
        {5, 1, 0, 0, "TEdit1", "TEdit1: TEdit", 0, "TEdit1 = class(TEdit);"},
        {6, 5, 3, 0, "Private", "Private", 0, ""},
        {7, 5, 4, 0, "Protected", "Protected", 0, ""},
        {8, 5, 5, 0, "Public", "Public", 0, ""},
        {9, 5, 6, 0, "Published", "Published", 0, ""},
        {10, 8, 13, dtConstructor, "Create", "Create; override;", -1,
         "constructor Create(AOwner: TComponent); override;"},
        {11, 8, 13, dtDestructor, "Destroy", "Destroy; override;", -1,
         "destructor Destroy; override;"},
        {12, 7, 13, dtLoaded, "Loaded", "Loaded; override;", -1, "procedure Loaded; override;"},
    };
    // Reads the record the table stands on, so a successful Locate has to come before each group
    // of calls.
    const auto field = [&t](const char* name) { return t.FieldByName(QString::fromLatin1(name)); };
    for (const RecordRow& r : rows) {
        SCOPED_TRACE(r.Key);
        ASSERT_TRUE(t.Locate(QStringLiteral("Key"), r.Key));
        EXPECT_EQ(field("Parent").AsInteger(), r.Parent);
        EXPECT_EQ(field("ImgIndex").AsInteger(), r.ImgIndex);
        EXPECT_EQ(field("DeclareType").AsInteger(), r.DeclareType);
        EXPECT_EQ(field("Name").AsString(), QString::fromUtf8(r.Name));
        EXPECT_EQ(field("Desc").AsString(), QString::fromUtf8(r.Desc));
        EXPECT_EQ(field("ParentKey").AsInteger(), r.ParentKey);
        EXPECT_EQ(field("Declaration").AsString(), QString::fromUtf8(r.Declaration));
        // The -1 rows are the four methods New Project generates. Their stored code must be the
        // same text that GetCode produces for the declare type, and MsgConstant must hold a value
        // even though it has no meaning to compare here.
        if (r.ParentKey == -1) {
            EXPECT_EQ(field("Code").AsString(),
                      Form->GetCode(static_cast<TDecType>(r.DeclareType), {}, {}));
            EXPECT_EQ(field("DataType").AsString(), QString());
            EXPECT_FALSE(field("MsgConstant").IsNull());
        } else {
            // Folders and the class record leave the member fields unset.
            EXPECT_TRUE(field("ParentKey").IsNull());
            // The integer comparisons above pass for a stored 0 as well as for a null, so the
            // difference has to be checked separately.
            EXPECT_TRUE(field("DeclareType").IsNull());
            EXPECT_TRUE(field("MsgConstant").IsNull());
        }
    }
    // The class record carries the project's identity.
    ASSERT_TRUE(t.Locate(QStringLiteral("Key"), 5));
    // The class record uses general columns for project data: DataType holds the ancestor,
    // DefaultValue the palette page and Parameters the unit file. Open Project restores its state
    // from the table, so a change to what is written here has to be matched there.
    EXPECT_EQ(field("DataType").AsString(), QStringLiteral("TEdit"));
    EXPECT_EQ(field("DefaultValue").AsString(), QStringLiteral("Samples"));
    EXPECT_EQ(field("Parameters").AsString(), unitFile);
    EXPECT_TRUE(field("Code").AsString().isEmpty());
    EXPECT_TRUE(Form->GetCode(dtRegister, {}, {})
                    .contains(QStringLiteral("RegisterComponents('Samples', [TEdit1]);")));

    // A dumped line is the record's Desc followed by its Key and image index, indented by two
    // spaces for each level. The order is that of the tree and not of the keys: Loaded, Key 12,
    // comes before Create, Key 10, because Protected stands before Public.
    EXPECT_EQ(
        TreeDump(*Form->tvExplore),
        (QStringList{"Classes [1, 1]", "  TEdit1: TEdit [5, 0]", "    Private [6, 3]",
                     "    Protected [7, 4]", "      Loaded; override; [12, 13]",
                     "    Public [8, 5]", "      Create; override; [10, 13]",
                     "      Destroy; override; [11, 13]", "    Published [9, 6]",
                     "Const/Var [2, 1]", "Procedures [3, 1]", "  Register; override; [4, 13]"}));
    EXPECT_TRUE(SectionNode(*Form, 2)->isExpanded());
    EXPECT_EQ(Form->tvExplore->currentItem(), ClassNode(*Form));
    EXPECT_EQ(Form->lblDeclaration->text(), QStringLiteral("TEdit1 = class(TEdit);"));
    EXPECT_TRUE(Form->memoCode->CodeText().isEmpty());
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("Kiv2 - ") + DbPath(QStringLiteral("Edit1")));

    EXPECT_EQ(EnabledCommands(*Form), ProjectOpenCommands());
    // The dialog has to be gone and not just hidden: the global pointer is cleared and the window
    // has no such child left.
    EXPECT_EQ(frmNewComp, nullptr);
    EXPECT_TRUE(Form->findChildren<TfrmNewComp*>().isEmpty());
}

// A project file of the name New Project would use is replaced only after a Yes (No is the
// default); No keeps the dialog open with everything typed, and a read-only file is never
// replaced.
TEST_F(ProjectTest, NewProjectOverAnExistingFileAsksBeforeReplacingIt) {
    NewProject(QStringLiteral("TEdit"));
    const QStringList fresh = TreeDump(*Form->tvExplore);
    // Saves code that differs from the generated text, so that the end of the test can tell a
    // replaced file from one that was merely opened again.
    EditCodeOf(QStringLiteral("Create; override;"));
    Form->btnSaveChangesClick(Form->btnSaveChanges);
    const QString path = DbPath(QStringLiteral("Edit1"));
    const QString question = path + QStringLiteral(" already exists. Do you want to replace it?");
    Form->btnCloseProjectClick(Form->btnCloseProject);
    // Hashed after the close, because the latest records of an open project may still lie in the
    // -wal file beside it and not in the file itself.
    const QString kept = Sha256(path);

    // The dialog as the user filled it, and OK pressed: still open afterwards?
    const auto fillAndOk = [](TfrmNewComp& dlg) {
        dlg.cmbAncestor->setCurrentIndex(dlg.cmbAncestor->findText(QStringLiteral("TEdit")));
        dlg.cmbPage->setEditText(QStringLiteral("Mine"));
        dlg.btnOK->click();
        // A refused OK leaves the dialog visible. An accepted one would have closed it by now, so
        // this result alone tells the two outcomes apart.
        return dlg.isVisible();
    };
    const auto expectAsTyped = [](TfrmNewComp& dlg) {
        // A result of 0 means that the click on OK has not set an outcome for the dialog. The
        // texts must also survive, so that the user can change the name and try again.
        EXPECT_EQ(dlg.result(), 0);
        EXPECT_EQ(dlg.editClassName->text(), QStringLiteral("TEdit1"));
        EXPECT_EQ(dlg.cmbPage->currentText(), QStringLiteral("Mine"));
        EXPECT_TRUE(dlg.btnOK->isEnabled());
    };
    {
        ScopedPrompter prompts;
        // The single answer queued is the No. Pressing Button2 afterwards must not lead to a
        // second question, which the count of one confirms.
        prompts->AnswerConfirm(mrNo);
        ScopedModal modal;
        modal->Then<TfrmNewComp>([&](TfrmNewComp& dlg) {
            EXPECT_TRUE(fillAndOk(dlg));
            expectAsTyped(dlg);
            dlg.Button2->click();
            return ScriptedModal::Result(dlg);
        });
        Form->btnNewClick(Form->btnNew);
        ASSERT_EQ(prompts->Count(PromptKind::Confirm), 1);
        EXPECT_EQ(prompts->Last().Text, question);
        EXPECT_EQ(prompts->Last().DefaultButton, mrNo);
        EXPECT_FALSE(Probe().FTable);
        EXPECT_EQ(Sha256(path), kept);
    }

    // Read-only: an error box names the file, nothing is asked, the file keeps its protection.
    const QFileDevice::Permissions readOnly =
        QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    // The same steps now meet a file without write permission. No confirmation is scripted,
    // because the refusal has to come before the question.
    ASSERT_TRUE(QFile::setPermissions(path, readOnly));
    {
        ScopedPrompter prompts;
        ScopedModal modal;
        modal->Then<TfrmNewComp>([&](TfrmNewComp& dlg) {
            EXPECT_TRUE(fillAndOk(dlg));
            expectAsTyped(dlg);
            dlg.Button2->click();
            return ScriptedModal::Result(dlg);
        });
        Form->btnNewClick(Form->btnNew);
        // Comparing the whole list, and not just the last text, shows that the error box was the
        // one prompt and that no question came before it.
        EXPECT_EQ(prompts->Texts(), QStringList{path + QStringLiteral(" is read-only and cannot be "
                                                                      "replaced.")});
        EXPECT_EQ(prompts->Last().Kind, PromptKind::Error);
        EXPECT_EQ(Sha256(path), kept);
        EXPECT_FALSE(QFile::permissions(path) & QFileDevice::WriteOwner);
        // Nor does the table engine replace it when asked directly.
        TTable table;
        // Uses a table object with no window or dialog involved, so the protection is shown to
        // hold in the engine and not just in the dialog's own check.
        table.SetDatabaseName(Root + QStringLiteral("/Comp/"));
        table.SetTableName(QStringLiteral("Edit1.DB"));
        EXPECT_THROW(table.CreateTable(), EDatabaseError);
        EXPECT_EQ(Sha256(path), kept);
    }
    // Gives write permission back. Without it the Yes below would meet the read-only refusal again
    // instead of the replacement.
    ASSERT_TRUE(QFile::setPermissions(path, readOnly | QFileDevice::WriteOwner));

    ScopedPrompter prompts;
    prompts->AnswerConfirm(mrYes);
    NewProject(QStringLiteral("TEdit"));
    EXPECT_EQ(prompts->Texts(), QStringList{question});
    ASSERT_TRUE(Probe().FTable);
    TTable& t = *Probe().FTable;
    EXPECT_EQ(t.RecordCount(), 12);
    EXPECT_EQ(TreeDump(*Form->tvExplore), fresh);
    // Key 10 is Create, the record whose edited code was saved earlier. Finding the generated text
    // here shows that the old records were replaced and not kept.
    ASSERT_TRUE(t.Locate(QStringLiteral("Key"), 10));
    EXPECT_EQ(t.FieldByName(QStringLiteral("Code")).AsString(),
              Form->GetCode(dtConstructor, {}, {}));
}

TEST_F(ProjectTest, InheritedListsFollowTheAncestor) {
    NewProject(QStringLiteral("TEdit"));
    EXPECT_TRUE(Probe().FAncestorClass);
    // The members of the remote ancestor come first: Name and Tag from TComponent, then Align and
    // Text from TEdit itself. Classes between them declare nothing in the catalogue and add no
    // lines.
    EXPECT_EQ(Texts(Form->tvInhProps), (QStringList{"Name: TComponentName", "Tag: Integer",
                                                    "Align: TAlign", "Text: TCaption"}));
    EXPECT_EQ(NodeImage(Form->tvInhProps->topLevelItem(0)), img::Property);
    EXPECT_EQ(Texts(Form->tvInhEvents),
              (QStringList{"OnChange: TNotifyEvent", "OnClick: TNotifyEvent"}));
    EXPECT_EQ(NodeImage(Form->tvInhEvents->topLevelItem(1)), img::Property);
    const QStringList std = Texts(Form->tvStdEvents);
    // The standard events leave out what the ancestor already publishes. TEdit declares OnClick,
    // so it appears among the inherited events and not here, while OnEnter, which TEdit lacks, is
    // still offered.
    EXPECT_EQ(std.size(), 15);
    EXPECT_FALSE(std.contains(QStringLiteral("OnClick: TNotifyEvent")));
    EXPECT_TRUE(std.contains(QStringLiteral("OnEnter: TNotifyEvent")));

    // A second project replaces the lists rather than adding to them.
    NewProject(QStringLiteral("TGhost"));
    EXPECT_EQ(Probe().FAncestorName, QStringLiteral("TGhost"));
    // An ancestor missing from the registry still gives a project, but without a class there is
    // nothing to list, and even the standard events stay empty. The four lines of the first
    // project must be gone as well.
    EXPECT_FALSE(Probe().FAncestorClass);
    EXPECT_EQ(Form->tvInhProps->topLevelItemCount(), 0);
    EXPECT_EQ(Form->tvInhEvents->topLevelItemCount(), 0);
    EXPECT_EQ(Form->tvStdEvents->topLevelItemCount(), 0);
    EXPECT_TRUE(Probe().FTable);
}

TEST_F(ProjectTest, CancelledDialogLeavesTheOpenProject) {
    NewProject(QStringLiteral("TEdit"));
    // Kept as a bare pointer for the comparison below: the same address, together with the same
    // tree, shows that the cancelled dialog did not close the project and open it again.
    const TTable* table = Probe().FTable.get();
    const QStringList tree = TreeDump(*Form->tvExplore);
    const QString caption = Form->windowTitle();
    NewProject(
        QStringLiteral("TEdit"),
        [](TfrmNewComp& dlg) { dlg.editClassName->setText(QStringLiteral("TOther")); }, false);
    EXPECT_EQ(Probe().FTable.get(), table);
    EXPECT_EQ(Probe().FCompClassName, QStringLiteral("TEdit1"));
    EXPECT_EQ(TreeDump(*Form->tvExplore), tree);
    EXPECT_EQ(Form->windowTitle(), caption);
    EXPECT_FALSE(QFile::exists(DbPath(QStringLiteral("Other"))));
}

// Each dialog writes into the window that opened it: neither a window of an earlier run, freed by
// then, nor the global frmMain is read.
TEST_F(ProjectTest, WindowsOneAfterTheOtherEachCreateTheirProject) {
    QStringList tables;
    {
        ScopedModal modal;
        // Queues four scripts in the order in which they will be needed: window, dialog, window,
        // dialog. Each RunExpert uses up one pair, since the window's script presses New, and that
        // opens the dialog from inside it.
        for (const char* className : {"TFirst", "TSecond"}) {
            modal->Then<TfrmMain>([&](TfrmMain& window) {
                EXPECT_EQ(frmMain, &window);
                TWizardState& probe = window.State();
                probe.FCompDefDir = Root + QStringLiteral("/Comp/");
                probe.FCompUnitDir = Root + QStringLiteral("/Units/");
                window.btnNewClick(window.btnNew);
                // Without a project an empty string is recorded, so a failure in one window shows
                // in the final comparison at its own place.
                tables << (probe.FTable ? probe.FTable->FullPath() : QString());
                return int(mrCancel);
            });
            // className is captured by value, because this script runs long after the loop has
            // moved on to the next name. The list of tables outlives both runs and can be captured
            // by reference.
            modal->Then<TfrmNewComp>([className](TfrmNewComp& dlg) {
                dlg.cmbAncestor->setCurrentIndex(
                    dlg.cmbAncestor->findText(QStringLiteral("TEdit")));
                dlg.editClassName->setText(QString::fromLatin1(className));
                dlg.btnOK->click();
                return ScriptedModal::Result(dlg);
            });
        }
        RunExpert();
        RunExpert();
    }
    EXPECT_EQ(frmMain, nullptr); // the last run's window is gone
    // A window made after the runs.
    Form = std::make_unique<TfrmMain>();
    Probe().FCompDefDir = Root + QStringLiteral("/Comp/");
    Probe().FCompUnitDir = Root + QStringLiteral("/Units/");
    NewProject(QStringLiteral("TEdit"),
               [](TfrmNewComp& dlg) { dlg.editClassName->setText(QStringLiteral("TThird")); });
    tables << (Probe().FTable ? Probe().FTable->FullPath() : QString());

    EXPECT_EQ(tables,
              (QStringList{DbPath(QStringLiteral("First")), DbPath(QStringLiteral("Second")),
                           DbPath(QStringLiteral("Third"))}));
    EXPECT_EQ(Probe().FCompClassName, QStringLiteral("TThird"));
    EXPECT_EQ(ClassNode(*Form)->text(0), QStringLiteral("TThird: TEdit"));
}

TEST_F(ProjectTest, TableThatCannotBeCreatedLeavesThePreviousState) {
    for (const bool hadProject : {false, true}) {
        SCOPED_TRACE(hadProject);
        // A new window for each pass makes the first start with no project at all. The second
        // opens one first and shows that the same failure leaves it alone.
        Form = std::make_unique<TfrmMain>();
        Probe().FCompDefDir = Root + QStringLiteral("/Comp/");
        Probe().FCompUnitDir = Root + QStringLiteral("/Units/");
        if (hadProject)
            NewProject(QStringLiteral("TEdit"));
        const QStringList commands = EnabledCommands(*Form);
        const QString caption = Form->windowTitle();
        // In the first pass this is null, so the comparison after the failure then means that
        // there is still no project.
        const TTable* table = Probe().FTable.get();
        const QStringList tree = TreeDump(*Form->tvExplore);
        const QString className = Probe().FCompClassName;

        // A directory where the table's file would go: the engine cannot create it.
        const QString blocked = Root + QStringLiteral("/blocked/");
        // mkpath makes a directory named Other.DB. In the second pass the directory already
        // exists, and mkpath reports success for that too.
        ASSERT_TRUE(QDir().mkpath(blocked + QStringLiteral("Other.DB")));
        ScopedPrompter prompts;
        prompts->AnswerConfirm(mrYes).AnswerConfirm(mrNo); // replace it; keep the default
        NewProject(QStringLiteral("TEdit"), [&](TfrmNewComp& dlg) {
            dlg.editClassName->setText(QStringLiteral("TOther"));
            dlg.editDefFileName->setText(blocked + QStringLiteral("Other.DB"));
        });
        const QStringList errors = prompts->Texts(PromptKind::Error);
        // Two boxes are expected, the engine's own reason first and the general message after it.
        // The wording of the reason is left open; it just has to be there and to differ from the
        // second text.
        ASSERT_EQ(errors.size(), 2) << errors.join(u'|').toStdString();
        EXPECT_FALSE(errors[0].isEmpty());
        EXPECT_NE(errors[0], errors[1]);
        EXPECT_EQ(errors[1], QStringLiteral("Could not create database"));
        // An open project stays open, as it was.
        EXPECT_EQ(Probe().FTable.get(), table);
        EXPECT_EQ(TreeDump(*Form->tvExplore), tree);
        EXPECT_EQ(Probe().FCompClassName, className);
        // The four inherited properties of TEdit must still be listed in the second pass, and none
        // in the first.
        EXPECT_EQ(Form->tvInhProps->topLevelItemCount() > 0, hadProject);
        EXPECT_EQ(EnabledCommands(*Form), commands);
        EXPECT_EQ(Form->windowTitle(), caption);
    }
}

TEST_F(ProjectTest, OpenRestoresTheProject) {
    NewProject(QStringLiteral("TEdit"), [](TfrmNewComp& dlg) {
        dlg.cmbPage->setEditText(QStringLiteral("SamplesAndMoreThanTwentyChars"));
    });
    const QString path = DbPath(QStringLiteral("Edit1"));
    const QString unitFile = Probe().FUnitFileName;
    Form->btnCloseProjectClick(Form->btnCloseProject);
    TWizardState& p = Probe();
    // Clears what the first project left in the state, so that the values found after Open can
    // have come from the file alone.
    p.FAncestorName.clear();
    p.FCompClassName.clear();
    p.FUnitName.clear();
    p.FPaletteName.clear();
    p.FUnitFileName.clear();
    // Open must leave this field as it is, so it gets a recognisable value that is checked below.
    p.FDefFileName = QStringLiteral("kept");

    ScopedPrompter prompts;
    // The first answer picks the file. The second, an empty one, cancels the dialog of the second
    // Open at the end of the test.
    prompts->AnswerOpenFile(path).AnswerOpenFile(std::nullopt);
    Form->btnOpenClick(Form->btnOpen);

    // Refers to the prompt recorded last. The checks on it come before the next Open, which
    // records another one.
    const TOpenFileRequest& request = prompts->Last().OpenFile;
    EXPECT_EQ(request.Title, QStringLiteral("Open Component Project"));
    EXPECT_EQ(request.Filter, QStringLiteral("New Component Db (*.DB)|*.DB"));
    EXPECT_EQ(request.DefaultExt, QStringLiteral(".DB"));
    EXPECT_EQ(request.InitialDir, Root + QStringLiteral("/Comp/"));
    ASSERT_TRUE(p.FTable);
    EXPECT_EQ(p.FAncestorName, QStringLiteral("TEdit"));
    EXPECT_EQ(p.FAncestorClass, GetClass(QStringLiteral("TEdit")));
    EXPECT_EQ(p.FCompClassName, QStringLiteral("TEdit1"));
    EXPECT_EQ(p.FUnitName, QStringLiteral("Edit1"));
    // The page name was typed with 29 characters and comes back with its first 20: "Samples",
    // "And", "More" and "Than" make 18, and "Tw" fills the rest.
    EXPECT_EQ(p.FPaletteName, QStringLiteral("SamplesAndMoreThanTw"));
    EXPECT_EQ(p.FUnitFileName, unitFile);
    EXPECT_EQ(p.FDefFileName, QStringLiteral("kept"));
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("Kiv2 - ") + path);
    EXPECT_EQ(Form->tvExplore->currentItem(), ClassNode(*Form));
    EXPECT_EQ(Form->tvInhEvents->topLevelItemCount(), 2);
    EXPECT_EQ(Form->tvStdEvents->topLevelItemCount(), 15);
    EXPECT_EQ(EnabledCommands(*Form), ProjectOpenCommands());

    // The dialog remembers the file; cancelling it leaves the project open.
    Form->btnOpenClick(Form->btnOpen);
    EXPECT_EQ(prompts->Last().OpenFile.FileName, path);
    EXPECT_TRUE(p.FTable);
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("Kiv2 - ") + path);
}

// An ancestor the registry lacks is not an error when opening. The class name is restored from the
// record and the table stays open; just the class pointer and the inherited lists remain empty.
TEST_F(ProjectTest, OpenWithAnUnknownAncestorStillOpens) {
    NewProject(QStringLiteral("TGhost"));
    Form->btnCloseProjectClick(Form->btnCloseProject);
    ScopedPrompter prompts;
    prompts->AnswerOpenFile(DbPath(QStringLiteral("Ghost1")));
    Form->btnOpenClick(Form->btnOpen);
    EXPECT_EQ(prompts->Count(PromptKind::Error), 0);
    EXPECT_TRUE(Probe().FTable);
    EXPECT_EQ(Probe().FCompClassName, QStringLiteral("TGhost1"));
    EXPECT_FALSE(Probe().FAncestorClass);
    EXPECT_EQ(Form->tvInhProps->topLevelItemCount(), 0);
    EXPECT_EQ(Form->tvInhEvents->topLevelItemCount(), 0);
}

// Whatever goes wrong, the window ends with no project and no table held.
TEST_F(ProjectTest, OpenFailuresLeaveNoProject) {
    const QString notATable = Root + QStringLiteral("/Comp/Not a table.DB");
    {
        QFile file(notATable);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("plain text");
    }
    const QString noClass = Root + QStringLiteral("/Comp/No class.DB");
    {
        // A real table with the three root folders but no class record. The writer's scope ends
        // before the file is opened below, so the window that made it no longer holds the table.
        TfrmMain writer;
        OpenNewTable(writer, noClass);
        for (const char* title : {"Classes", "Const/Var", "Procedures"})
            ASSERT_TRUE(writer.AddFolder(nullptr, 0, img::RootFolder, QString::fromLatin1(title)));
    }
    // The two files fail at different stages. The text file cannot be opened as a table and gives
    // a message box; the second opens as a table, and the search for its class record then fails
    // with an error box.
    const struct {
        QString Path;
        PromptKind Kind;
    } cases[] = {{notATable, PromptKind::Message}, {noClass, PromptKind::Error}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path.toStdString());
        QFile::remove(DbPath(QStringLiteral("Edit1"))); // a new project, not a replacement
        // Each case starts with a project open, so the checks below show that a failed open also
        // clears the tree, the lists, the title and the commands of the project before it.
        NewProject(QStringLiteral("TEdit"));
        ScopedPrompter prompts;
        prompts->AnswerOpenFile(c.Path);
        Form->btnOpenClick(Form->btnOpen);
        // The file dialog counts as a prompt too: entry 0 is the request for a file and entry 1
        // the box that reports the failure.
        ASSERT_EQ(prompts->Count(), 2);
        EXPECT_EQ(prompts->Asked().at(1).Kind, c.Kind);
        if (c.Kind == PromptKind::Message)
            EXPECT_EQ(prompts->Last().Text, QStringLiteral("Unable to open database"));
        else
            EXPECT_FALSE(prompts->Last().Text.isEmpty());
        EXPECT_FALSE(Probe().FTable);
        EXPECT_EQ(Form->tvExplore->topLevelItemCount(), 0);
        EXPECT_EQ(Form->tvInhProps->topLevelItemCount(), 0);
        EXPECT_EQ(Form->windowTitle(), QStringLiteral("Kiv2 - Kivwright"));
        EXPECT_EQ(EnabledCommands(*Form), NoProject);
    }
}

TEST_F(ProjectTest, CloseAsksOnceAboutUnsavedCode) {
    for (const TModalResult answer : {mrYes, mrNo}) {
        SCOPED_TRACE(answer);
        QFile::remove(DbPath(QStringLiteral("Edit1"))); // a new project, not a replacement
        NewProject(QStringLiteral("TEdit"));
        EditCodeOf(QStringLiteral("Create; override;"));
        // Read before the close, which empties the editor.
        const QString edited = Form->memoCode->CodeText();
        // Leaves the first tab, so that the later check of the current page proves that closing
        // goes back to the Explore tab.
        Form->PageControlMain->setCurrentIndex(2);

        ScopedPrompter prompts;
        // The second answer cancels the Open that follows the close. If the modified flag were
        // still set then, a further question would appear in the list of texts.
        prompts->AnswerConfirm(answer).AnswerOpenFile(std::nullopt);
        Form->btnCloseProjectClick(Form->btnCloseProject);
        Form->btnOpenClick(Form->btnOpen); // asks nothing more than the file
        EXPECT_EQ(prompts->Texts(), (QStringList{"Code has been changed for Create; override;."
                                                 "\r\nDo you want to save changes?",
                                                 "Open Component Project"}));

        EXPECT_FALSE(Probe().FTable);
        EXPECT_FALSE(Probe().FModified);
        EXPECT_EQ(Form->windowTitle(), QStringLiteral("Kiv2 - Kivwright"));
        EXPECT_TRUE(Form->lblDeclaration->text().isEmpty());
        EXPECT_TRUE(Form->memoCode->CodeText().isEmpty());
        for (const QTreeWidget* tree :
             {Form->tvExplore, Form->tvInhProps, Form->tvInhEvents, Form->tvStdEvents})
            EXPECT_EQ(tree->topLevelItemCount(), 0);
        EXPECT_EQ(Form->PageControlMain->currentWidget(), Form->tbshtExplore);
        EXPECT_EQ(EnabledCommands(*Form), NoProject);

        // Reads the file through a separate table object, so the result is what was stored and not
        // what the window remembers. Key 10 is Create: after Yes it holds the edited text, after
        // No the generated one.
        TTable table;
        table.SetDatabaseName(Root + QStringLiteral("/Comp/"));
        table.SetTableName(QStringLiteral("Edit1.DB"));
        table.Open();
        ASSERT_TRUE(table.Locate(QStringLiteral("Key"), 10));
        const QString stored = table.FieldByName(QStringLiteral("Code")).AsString();
        if (answer == mrYes)
            EXPECT_EQ(stored, edited);
        else
            EXPECT_EQ(stored, Form->GetCode(dtConstructor, {}, {}));
    }
}

TEST_F(ProjectTest, DeleteRemovesTheTableFiles) {
    const QString keep = DbPath(QStringLiteral("Keep"));
    // Keep.DB lies in the same folder as the project that is deleted, so its survival shows that
    // the deletion is limited to one table.
    NewProject(QStringLiteral("TEdit"),
               [](TfrmNewComp& dlg) { dlg.editClassName->setText(QStringLiteral("TKeep")); });
    NewProject(QStringLiteral("TEdit"));
    const QString path = DbPath(QStringLiteral("Edit1"));
    {
        // The open dialog remembers the project until it is deleted.
        ScopedPrompter prompts;
        prompts->AnswerOpenFile(path);
        Form->btnOpenClick(Form->btnOpen);
    }
    // Leaves unsaved code behind. Deleting must not offer to save it, which the list of
    // confirmations below shows by holding nothing but the two delete questions.
    EditCodeOf(QStringLiteral("Loaded; override;"));
    Form->PageControlMain->setCurrentIndex(1);
    const QString question = QStringLiteral("Are you sure you want to delete \r\n") +
                             QStringLiteral("Edit1.DB from your hard drive?");

    ScopedPrompter prompts;
    // The No comes first and must change nothing: the table stays open, the file exists and the
    // same node is still selected.
    prompts->AnswerConfirm(mrNo);
    Form->btnDeleteDBClick(Form->btnDeleteDB);
    EXPECT_EQ(prompts->Last().DefaultButton, mrNo) << "an accidental Enter keeps the project";
    EXPECT_TRUE(Probe().FTable);
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(Form->tvExplore->currentItem()->text(0), QStringLiteral("Loaded; override;"));

    // The empty answer is for the Open at the very end, which is there to show the file name the
    // dialog proposes.
    prompts->AnswerConfirm(mrYes).AnswerOpenFile(std::nullopt);
    Form->btnDeleteDBClick(Form->btnDeleteDB);
    EXPECT_EQ(prompts->Texts(PromptKind::Confirm), (QStringList{question, question}));
    EXPECT_FALSE(Probe().FTable);
    EXPECT_FALSE(Probe().FModified);
    const QStringList left = QDir(Root + QStringLiteral("/Comp")).entryList(QDir::Files);
    // The filter matches any name that contains Edit1.DB, so a leftover companion such as
    // Edit1.DB-wal fails the test as well.
    EXPECT_TRUE(left.filter(QStringLiteral("Edit1.DB")).isEmpty()) << left.join(u' ').toStdString();
    EXPECT_TRUE(QFile::exists(keep));
    for (const QTreeWidget* tree :
         {Form->tvExplore, Form->tvInhProps, Form->tvInhEvents, Form->tvStdEvents})
        EXPECT_EQ(tree->topLevelItemCount(), 0);
    EXPECT_TRUE(Form->lblDeclaration->text().isEmpty());
    EXPECT_TRUE(Form->memoCode->CodeText().isEmpty());
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("Kiv2 - Kivwright"));
    EXPECT_EQ(Form->PageControlMain->currentWidget(), Form->tbshtExplore);
    EXPECT_EQ(EnabledCommands(*Form), NoProject);

    Form->btnOpenClick(Form->btnOpen);
    EXPECT_TRUE(prompts->Last().OpenFile.FileName.isEmpty());
}

// The columns of the declaration table, with the Key column given.
QString DeclarationsSql(const QString& key, const QString& tail = QString()) {
    return QStringLiteral("CREATE TABLE declarations (%1, Parent INTEGER NOT NULL, ParentKey "
                          "INTEGER, ImgIndex INTEGER NOT NULL, DeclareType INTEGER, Desc TEXT NOT "
                          "NULL, Name TEXT, Parameters TEXT, DataType TEXT, DefaultValue TEXT, "
                          "MsgConstant INTEGER, Declaration TEXT, Code TEXT)%2;")
        .arg(key, tail);
}

// A root folder and a class record under it: all that Open Project needs.
QString ProjectRowsSql(const QString& firstKey, const QString& secondKey) {
    // The keys are inserted as SQL text, so a caller can pass 1.5 or a quoted word as well as an
    // integer. The class record's Parent is fixed at 1 and matches the folder when firstKey is 1.
    return QStringLiteral("INSERT INTO declarations (Key, Parent, ImgIndex, Desc, Name) VALUES "
                          "(%1, 0, 1, 'Classes', 'Classes');"
                          "INSERT INTO declarations (Key, Parent, ImgIndex, Desc, Name, DataType) "
                          "VALUES (%2, 1, 0, 'TFoo: TEdit', 'TFoo', 'TEdit');")
        .arg(firstKey, secondKey);
}

void PatchFile(const QString& path, qint64 offset, const QByteArray& bytes) {
    // ReadWrite keeps the contents of the file, where WriteOnly alone would empty it first. The
    // bytes replace those at the offset.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek(offset));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The second cell of the table's root page given the first cell's row id; the cells of a
// small record begin with its one-byte length and its one-byte row id.
void RepeatTheFirstKey(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray bytes = file.readAll();
    const qint64 page = 4096; // page 2, the table's root, is its only page
    ASSERT_EQ(static_cast<unsigned char>(bytes.at(page)), 0x0D) << "a table leaf page";
    // Finds where a cell starts within the page. The header of a leaf page takes 8 bytes, and
    // after it comes a big-endian two-byte offset for each cell. For cell 1 those are bytes 4106
    // and 4107 of the file.
    const auto cell = [&](int i) {
        return (static_cast<unsigned char>(bytes.at(page + 8 + 2 * i)) << 8) |
               static_cast<unsigned char>(bytes.at(page + 9 + 2 * i));
    };
    // The added 1 steps over the length byte to the row id. The two assertions that follow make
    // sure that the ids really are 1 and 2 before anything is overwritten.
    const char first = bytes.at(page + cell(0) + 1);
    ASSERT_EQ(first, 1);
    ASSERT_EQ(bytes.at(page + cell(1) + 1), 2);
    // readAll left the position at the end of the file, so it has to be moved back. After the
    // write both cells carry row id 1.
    ASSERT_TRUE(file.seek(page + cell(1) + 1));
    file.write(&first, 1);
}

// Every kind of file that is not a project Kiv2 can open, opened through the window: a box
// that says why, no project, and the file and its directory exactly as they were.
TEST_F(ProjectTest, ARefusedFileIsLeftExactlyAsItWas) {
    NewProject(QStringLiteral("TEdit"));
    Form->btnCloseProjectClick(Form->btnCloseProject);
    const QString project = DbPath(QStringLiteral("Edit1"));
    ASSERT_TRUE(QFile::exists(project));
    // With no log left beside it, the file alone is the whole project, and a plain copy of it is
    // complete.
    ASSERT_FALSE(QFile::exists(project + QStringLiteral("-wal")));

    // A project file written in rollback-journal mode, as another tool may leave it.
    const auto rollbackCopy = [&](const QString& to) {
        ASSERT_TRUE(QFile::copy(project, to));
        // Bytes 18 and 19 of an SQLite header are the write and read versions. 1 in both selects
        // the rollback journal, 2 the write-ahead log.
        PatchFile(to, 18, QByteArray("\x01\x01", 2));
    };
    const QString classes = ProjectRowsSql(QStringLiteral("1"), QStringLiteral("2"));
    // A project of another tool's making with the rows (Key, Parent, ImgIndex, MsgConstant,
    // Name) besides its root folder and class record.
    const auto tampered = [&](const QString& p, const char* rows) {
        // The rows become a VALUES list, whose columns SQLite names column1 to column5. The fifth
        // serves as both Name and Desc. So (3, 77, 11, 0, 'P') is a record with Key 3, Parent 77,
        // image 11 and offset 0, called P.
        RunSql(p,
               DeclarationsSql(QStringLiteral("Key INTEGER PRIMARY KEY AUTOINCREMENT")) + classes +
                   QStringLiteral("INSERT INTO declarations (Key, Parent, ImgIndex, MsgConstant, "
                                  "Name, Desc, ParentKey) SELECT column1, column2, column3, "
                                  "column4, column5, column5, 0 FROM (VALUES %1);")
                       .arg(QString::fromLatin1(rows)));
    };
    bool cannotLockOut = false; // root without the right to set the immutable attribute
    // One kind of refused file. The text in what also names the case's directory and is compared
    // in the loop to pick special treatment, so renaming a case can change how it runs. make has
    // to leave its file at the given path, or something else under that name.
    struct Case {
        const char* what;
        std::function<void(const QString& path)> make;
        const char* reason; // a part of the detail text, or of the error box for "no class"
    };
    // The two values past 32 bits would look valid if they were cut short: the Key 4294967299
    // would become 3, a free key, and the Parent 4294967298 would become 2, the class record. Both
    // must be refused by their full value.
    std::vector<Case> cases = {
        {"zero-length file", [](const QString& p) { WriteBytes(p, QByteArray()); },
         "holds no table"},
        {"random bytes",
         [](const QString& p) {
             // The fixed seed gives the same bytes in each run, so a failure can be repeated.
             std::mt19937 random(15);
             QByteArray bytes(20000, '\0');
             for (char& c : bytes)
                 c = static_cast<char>(random());
             WriteBytes(p, bytes);
         },
         "not a database"},
        {"missing column",
         [&](const QString& p) {
             RunSql(p, DeclarationsSql(QStringLiteral("Key INTEGER PRIMARY KEY AUTOINCREMENT"))
                               .replace(QStringLiteral(", Code TEXT"), QString()) +
                           classes);
         },
         "are not the declaration fields"},
        {"extra column",
         [&](const QString& p) {
             RunSql(p, DeclarationsSql(QStringLiteral("Key INTEGER PRIMARY KEY AUTOINCREMENT"))
                               .replace(QStringLiteral("Code TEXT"),
                                        QStringLiteral("Code TEXT, Notes TEXT")) +
                           classes);
         },
         "are not the declaration fields"},
        {"another schema",
         [](const QString& p) {
             RunSql(p, QStringLiteral("CREATE TABLE customers (Id INTEGER PRIMARY KEY, Name TEXT);"
                                      "INSERT INTO customers VALUES (1, 'Ann');"));
         },
         "not a declaration table"},
        {"4,000-character path", [&](const QString& p) { ASSERT_TRUE(QFile::copy(project, p)); },
         "too long"},
        {"damaged page",
         [&](const QString& p) {
             rollbackCopy(p);
             // Overwrites the start of page 2, the root of the table, while the file header and
             // the schema on page 1 stay readable. The damage therefore has to be found in the
             // table's own pages.
             PatchFile(p, 4096, QByteArray(64, '\xEE'));
         },
         "damaged"},
        {"repeated key",
         [&](const QString& p) {
             RunSql(p, DeclarationsSql(QStringLiteral("Key INTEGER PRIMARY KEY")) + classes);
             RepeatTheFirstKey(p);
         },
         "damaged"},
        {"DESC key",
         [&](const QString& p) {
             // In SQLite this spelling makes Key an ordinary column with an index of its own, not
             // another name for the row id.
             RunSql(p, DeclarationsSql(QStringLiteral("Key INTEGER PRIMARY KEY DESC")) + classes);
         },
         "not a declaration table"},
        {"WITHOUT ROWID",
         [&](const QString& p) {
             // Without a row id the Key column is not held to integers, so 1.5 and 'two' are
             // really stored. The table has the right column names and is still not one the wizard
             // can use.
             RunSql(p, DeclarationsSql(QStringLiteral("Key INTEGER PRIMARY KEY"),
                                       QStringLiteral(" WITHOUT ROWID")) +
                           ProjectRowsSql(QStringLiteral("1.5"), QStringLiteral("'two'")));
         },
         "not a declaration table"},
        {"FIFO",
         [](const QString& p) { ASSERT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0600), 0); },
         "not a regular file"},
        {"directory", [](const QString& p) { ASSERT_TRUE(QDir().mkpath(p)); }, "directory"},
        {"no permission",
         [&](const QString& p) {
             ASSERT_TRUE(QFile::copy(project, p));
             // MakeUnwritable can fail, as for root without the needed right. The flag passes that
             // on to the loop, which then skips the case.
             cannotLockOut = !MakeUnwritable(p);
         },
         "cannot be written"},
        {"long path", [&](const QString& p) { ASSERT_TRUE(QFile::copy(project, p)); }, "too long"},
        {"no class record",
         [&](const QString& p) {
             RunSql(p, DeclarationsSql(QStringLiteral("Key INTEGER PRIMARY KEY AUTOINCREMENT")) +
                           QStringLiteral("INSERT INTO declarations (Parent, ImgIndex, Desc) "
                                          "VALUES (0, 1, 'Classes');"));
         },
         "no class record"},
        // Records the wizard cannot hold as they are, and schema objects that would run.
        {"Key 0", [&](const QString& p) { tampered(p, "(0, 2, 11, 0, 'Zero')"); },
         "Keys begin at 1"},
        {"Key -1", [&](const QString& p) { tampered(p, "(-1, 2, 11, 0, 'Minus')"); },
         "Keys begin at 1"},
        {"Key past 32 bits", [&](const QString& p) { tampered(p, "(4294967299, 2, 11, 0, 'K')"); },
         "the largest Key is 2147483647"},
        {"Parent past 32 bits",
         [&](const QString& p) { tampered(p, "(3, 4294967298, 11, 0, 'P')"); },
         "Parent 4294967298, which is out of range"},
        {"Parent of no record", [&](const QString& p) { tampered(p, "(3, 77, 11, 0, 'P')"); },
         "Parent 77, which names no record"},
        {"cycle of Parents",
         [&](const QString& p) { tampered(p, "(3, 4, 11, 0, 'A'), (4, 3, 11, 0, 'B')"); },
         "its own ancestor through its Parents"},
        {"offset past the box",
         [&](const QString& p) { tampered(p, "(3, 2, 13, 2147483647, 'WMBIG')"); },
         "MsgConstant 2147483647, and offsets run from 1 to 9999"},
        {"trigger",
         [&](const QString& p) {
             // The rows of this file are good, but the first record added to it would fire the
             // trigger and empty the table. It has to be refused for its schema.
             RunSql(p, DeclarationsSql(QStringLiteral("Key INTEGER PRIMARY KEY AUTOINCREMENT")) +
                           classes +
                           QStringLiteral("CREATE TRIGGER wipe AFTER INSERT ON declarations "
                                          "BEGIN DELETE FROM declarations; END;"));
         },
         "it holds the trigger \"wipe\""},
        {"view",
         [&](const QString& p) {
             RunSql(p, DeclarationsSql(QStringLiteral("Key INTEGER PRIMARY KEY AUTOINCREMENT")) +
                           classes +
                           QStringLiteral("CREATE VIEW names AS SELECT Name FROM declarations;"));
         },
         "it holds the view \"names\""},
        // Companions that are not files, and a link that leads nowhere but round.
        {"FIFO log",
         [&](const QString& p) {
             ASSERT_TRUE(QFile::copy(project, p));
             // Opening a pipe for reading waits until something writes to it, so the companion has
             // to be checked for its kind before the engine opens it. The main file is a good
             // project here.
             ASSERT_EQ(::mkfifo(QFile::encodeName(p + QStringLiteral("-wal")).constData(), 0600),
                       0);
         },
         "Foo.DB-wal beside it is not a regular file"},
        {"FIFO journal",
         [&](const QString& p) {
             // The file is put into rollback mode first, because -journal is the companion that
             // belongs to that mode.
             rollbackCopy(p);
             ASSERT_EQ(
                 ::mkfifo(QFile::encodeName(p + QStringLiteral("-journal")).constData(), 0600), 0);
         },
         "Foo.DB-journal beside it is not a regular file"},
        {"link loop",
         [](const QString& p) {
             // The two links name each other, so following either one never reaches a file.
             const QString other = QFileInfo(p).absolutePath() + QStringLiteral("/Bar.DB");
             ASSERT_TRUE(QFile::link(other, p));
             ASSERT_TRUE(QFile::link(p, other));
         },
         "Too many levels of symbolic links"},
        {"foreign log without -shm",
         [](const QString& p) {
             const QString source = QFileInfo(p).absolutePath() + QStringLiteral("/source.db");
             // The copies are made in the callback, while the log is still there. Closing the last
             // connection normally moves the log into the file and removes it, which would leave
             // nothing to copy.
             RunSql(source,
                    QStringLiteral("PRAGMA journal_mode=WAL; CREATE TABLE notes (t TEXT);"
                                   "INSERT INTO notes VALUES ('kept in the log');"),
                    [&] {
                        ASSERT_TRUE(QFile::copy(source, p));
                        ASSERT_TRUE(QFile::copy(source + QStringLiteral("-wal"),
                                                p + QStringLiteral("-wal")));
                    });
             // Leaves the copied file and its log in the directory, so the comparison of its
             // contents concerns just those two.
             QFile::remove(source);
             ASSERT_TRUE(QFileInfo::exists(p + QStringLiteral("-wal")));
         },
         "not a declaration table"},
    };
    // The project file cut short: inside its header, inside the first page, at a page's end and
    // in the middle of a later page.
    const qint64 projectSize = QFileInfo(project).size();
    // Owns the names that the cases point to through constData(). It is const and lives to the end
    // of the test, so those pointers stay valid while the loop below uses them.
    const std::vector<QByteArray> truncations = [&] {
        std::vector<QByteArray> names;
        for (const qint64 offset : {qint64{50}, qint64{100}, qint64{1000}, qint64{4096},
                                    qint64{4096 + 1500}, projectSize - 100})
            names.push_back("truncated at " + QByteArray::number(offset));
        return names;
    }();
    for (const QByteArray& name : truncations) {
        // Reads the offset back from the end of the name: "truncated at 5596" gives 5596, which is
        // 1500 bytes into the second page.
        const qint64 offset = name.mid(name.lastIndexOf(' ') + 1).toLongLong();
        ASSERT_LT(offset, projectSize);
        cases.push_back({name.constData(),
                         [&project, offset](const QString& p) {
                             ASSERT_TRUE(QFile::copy(project, p));
                             ASSERT_TRUE(QFile::resize(p, offset));
                         },
                         // The engine finds the damage reading the schema, or the check
                         // finds it in the table's pages.
                         offset <= 4096 + 1500 ? "malformed" : "damaged"});
    }
    cases.push_back({"no read permission",
                     [&](const QString& p) {
                         ASSERT_TRUE(QFile::copy(project, p));
                         ASSERT_TRUE(QFile::setPermissions(p, QFileDevice::Permissions()));
                     },
                     "Permission denied"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a directory of its own, so the state compared before and after holds
        // nothing from another case.
        QString dir = Root + QStringLiteral("/") + QString::fromLatin1(c.what);
        if (QString::fromLatin1(c.what) == QLatin1String("long path")) {
            // Six folders of 90 letters and a slash lengthen the path by 546 characters.
            for (int i = 0; i < 6; ++i)
                dir += QStringLiteral("/") + QString(90, QLatin1Char('d'));
        }
        if (QString::fromLatin1(c.what) == QLatin1String("4,000-character path")) {
            // Each turn adds 200 characters until at least 3800 are reached. The last folder fills
            // up the rest: from 3850, a slash and 142 letters make 3993, and "/Foo.DB" adds 7 to
            // reach exactly 4000. The path is built from many folders because a single name cannot
            // be that long.
            while (dir.size() < 4000 - 200)
                dir += QStringLiteral("/") + QString(199, QLatin1Char('d'));
            dir += QStringLiteral("/") + QString(4000 - 8 - dir.size(), QLatin1Char('e'));
        }
        ASSERT_TRUE(QDir().mkpath(dir));
        const QString path = dir + QStringLiteral("/Foo.DB");
        c.make(path);
        // A failed assertion inside make returns from that lambda alone, so the failure is looked
        // for here before the test goes on with a file that was never finished.
        if (testing::Test::HasFatalFailure())
            return;
        // The flag was set by the case just made. It is reset before moving on, or the cases after
        // it would be skipped too.
        if (cannotLockOut) {
            std::cout << "[  SKIPPED ] " << c.what << ": the file cannot be made unwritable\n";
            MakeWritable(path);
            cannotLockOut = false;
            continue;
        }
        // Taken after make has finished and before the window sees the file, so any difference
        // later was caused by the open.
        const auto before = DirectoryState(dir);
        // Pipes, directories and looping links have no contents to hash, and reading a pipe would
        // wait for a writer.
        const bool isFile = QFileInfo(path).isFile();
        const QString hash = isFile ? Sha256(path) : QString();

        const QString reason = QString::fromLatin1(c.reason);
        ScopedPrompter prompts;
        prompts->AnswerOpenFile(path);
        {
            // Root, too, is to be refused the file it may not read.
            std::optional<ScopedPermissionChecks> checks;
            // The checks are switched on for this case alone and end with the block, before the
            // results are compared and the permissions restored.
            if (reason == QLatin1String("Permission denied")) {
                checks.emplace();
                if (!checks->Active()) {
                    std::cout << "[  SKIPPED ] " << c.what << ": root reads every file here\n";
                    continue;
                }
            }
            // Watches the directory while the open runs, so that a wait on a pipe is reported as a
            // failure instead of stopping the whole test run.
            const FifoWatchdog watchdog(dir);
            Form->btnOpenClick(Form->btnOpen);
            EXPECT_FALSE(watchdog.Fired()) << "the open waited on a pipe";
        }
        ASSERT_EQ(prompts->Count(), 2) << prompts->Texts().join(u'|').toStdString();
        const AskedPrompt& box = prompts->Last();
        // This file passes as a table and fails later, so the reason stands in the text of an
        // error box. In the other cases the text is the general one, and the reason and the path
        // are in its detail.
        if (reason == QLatin1String("no class record")) {
            EXPECT_EQ(box.Kind, PromptKind::Error);
            EXPECT_TRUE(box.Text.contains(reason)) << box.Text.toStdString();
        } else {
            EXPECT_EQ(box.Kind, PromptKind::Message);
            EXPECT_EQ(box.Text, QStringLiteral("Unable to open database"));
            EXPECT_TRUE(box.Detail.contains(reason)) << box.Detail.toStdString();
            EXPECT_TRUE(box.Detail.contains(path)) << box.Detail.toStdString();
        }
        EXPECT_FALSE(Probe().FTable);
        EXPECT_EQ(Form->windowTitle(), QStringLiteral("Kiv2 - Kivwright"));
        if (isFile) {
            EXPECT_EQ(Sha256(path), hash);
        }
        // Catches companions the open might create or remove, such as a new -wal file, which the
        // hash of the main file would not show.
        EXPECT_EQ(DirectoryState(dir), before);
        // Puts the permissions back, so that the temporary folder can be removed after the test.
        if (reason == QLatin1String("cannot be written"))
            MakeWritable(path);
        if (reason == QLatin1String("Permission denied"))
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
}

// The engine keeps the log beside the file a link leads to: a project reached through a link,
// with its latest records still in that log, opens with them and takes new ones.
TEST_F(ProjectTest, AProjectReachedThroughALinkOpensWithTheLogBesideItsFile) {
    NewProject(QStringLiteral("TEdit"));
    const QStringList tree = TreeDump(*Form->tvExplore);
    // The file and its log as a crash leaves them, in a folder of their own.
    const QString real = Root + QStringLiteral("/Real/Edit1.DB");
    ASSERT_TRUE(QDir().mkpath(Root + QStringLiteral("/Real")));
    const QString project = DbPath(QStringLiteral("Edit1"));
    // The project is still open here, so its log exists. Copying the file and the log now gives
    // the state a crash would leave; after the close below there would be no log to copy.
    ASSERT_TRUE(QFileInfo::exists(project + QStringLiteral("-wal")));
    for (const QString& suffix : {QString(), QStringLiteral("-wal")})
        ASSERT_TRUE(QFile::copy(project + suffix, real + suffix));
    Form->btnCloseProjectClick(Form->btnCloseProject);
    const QString link = Root + QStringLiteral("/Units/Linked.DB");
    // The link lies in Units and its target in Real, so a log looked for beside the link would not
    // be found.
    ASSERT_TRUE(QFile::link(real, link));

    ScopedPrompter prompts;
    prompts->AnswerOpenFile(link);
    Form->btnOpenClick(Form->btnOpen);
    ASSERT_TRUE(Probe().FTable) << prompts->Texts().join(u'|').toStdString();
    EXPECT_EQ(prompts->Count(), 1) << prompts->Texts().join(u'|').toStdString();
    // Equal trees show that the records in the log were read and not just those already in the
    // main file.
    EXPECT_EQ(TreeDump(*Form->tvExplore), tree);
    TDecRecord field;
    field.ImgIndex = img::Field;
    field.Name = QStringLiteral("FLinked");
    field.Desc = QStringLiteral("FLinked: Integer;");
    EXPECT_TRUE(Form->AddDecNode(SectionNode(*Form, 0), field))
        << prompts->Texts().join(u'|').toStdString();
    // The twelve records of a new project and the field just added.
    EXPECT_EQ(Probe().FTable->RecordCount(), 13);
    // Writing must go through the link to the file it leads to, and not put a new file in the
    // link's place.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
}

// Two windows, each in a process of its own, run New Project on one new name at the same moment:
// one makes the project, the other is told the table is open in another window, and the folder
// holds the one whole project and nothing else.
TEST(NewProjectRaceTest, OfTwoWindowsMakingOneTableOneWinsAndTheOtherIsToldSo) {
    int firstWins = 0;
    const int rounds = 30;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        QTemporaryDir dir;
        const QString path = dir.path() + QStringLiteral("/Race.DB");
        QProcess windows[2];
        for (QProcess& window : windows) {
            window.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            window.start(QStringLiteral(KIV2_NEW_PROJECT_RACER), {path});
        }
        // Both windows have to report ready before either is told to go, so that the time a
        // process takes to start does not decide the race.
        for (QProcess& window : windows) {
            ASSERT_TRUE(window.waitForReadyRead(30000));
            ASSERT_EQ(window.readLine().trimmed(), QByteArray("ready"));
        }
        // Each is told first in every other round, so that either may win.
        for (const int i : {round % 2, 1 - round % 2}) {
            // In even rounds window 0 is told first, in odd rounds window 1.
            windows[i].write("go\n");
            ASSERT_TRUE(windows[i].waitForBytesWritten(10000));
        }
        QByteArray said[2];
        for (int i = 0; i < 2; ++i) {
            // Output can arrive in pieces, so the loop waits for a whole line and not just for
            // some bytes.
            while (!windows[i].canReadLine())
                ASSERT_TRUE(windows[i].waitForReadyRead(30000)) << "window " << i << " is silent";
            said[i] = windows[i].readLine().trimmed();
        }
        // If neither window created the table, this picks window 1 and the check of its answer
        // fails. If both did, the check of the refusal fails.
        const int winner = said[0] == "created" ? 0 : 1;
        // Counts the rounds won by the window told first. The number is printed at the end and not
        // checked, since either window may win.
        firstWins += winner == round % 2 ? 1 : 0;
        EXPECT_EQ(said[winner], QByteArray("created"));
        const QString refused = QString::fromUtf8(said[1 - winner]);
        EXPECT_TRUE(refused.startsWith(QStringLiteral("refused ")) &&
                    refused.contains(QStringLiteral("it is open in another Kiv2 window")) &&
                    refused.endsWith(QStringLiteral("|Could not create database")))
            << refused.toStdString();
        for (QProcess& window : windows) {
            // The end of its input is the signal for the process to finish.
            window.closeWriteChannel();
            ASSERT_TRUE(window.waitForFinished(30000));
            EXPECT_EQ(window.exitCode(), 0);
        }
        // Hidden and system entries are listed too, so a temporary file or a log left by either
        // process would be seen.
        EXPECT_EQ(
            QDir(dir.path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            QStringList{QStringLiteral("Race.DB")});
        TTable table;
        table.SetDatabaseName(dir.path() + u'/');
        table.SetTableName(QStringLiteral("Race.DB"));
        ASSERT_NO_THROW(table.Open());
        EXPECT_EQ(table.RecordCount(), 12) << "the winner's new project, whole";
    }
    std::cout << "[          ] the window told first won " << firstWins << " of " << rounds
              << " rounds\n";
}

// A stored offset as large as an int can be leaves the dialog its highest, not a wrapped one.
TEST(AddMsgOffset, TheLargestStoredOffsetGivesTheBoxItsHighestValue) {
    TWizardState state;
    // No int is larger, so adding to it would overflow. The dialog has to settle on
    // MsgConstantLimit instead.
    state.FMaxMsgConst = std::numeric_limits<int>::max();
    const TfrmAddMsg dialog(state, nullptr);
    EXPECT_EQ(dialog.spinMsgConst->value(), MsgConstantLimit);
}

// A project open in another process: Open and New Project in this window refuse it, name the
// file and change nothing, and the other process goes on writing.
TEST_F(ProjectTest, AProjectOpenInAnotherProcessIsLeftToIt) {
    NewProject(QStringLiteral("TEdit"));
    Form->btnCloseProjectClick(Form->btnCloseProject);
    const QString path = DbPath(QStringLiteral("Edit1"));

    QProcess holder;
    // The other process opens the table, adds the record named by its second argument and then
    // reports ready. The project holds 13 records from then on.
    holder.start(QStringLiteral(KIV2_TABLE_HOLDER), {path, QStringLiteral("Before")});
    ASSERT_TRUE(holder.waitForStarted());
    ASSERT_TRUE(holder.waitForReadyRead(10000));
    ASSERT_EQ(holder.readLine().trimmed(), QByteArray("ready"));
    // Recorded once the other process has finished its first write and is waiting, so nothing but
    // this window could change the folder before the comparison.
    const auto before = DirectoryState(Root + QStringLiteral("/Comp"));

    ScopedPrompter prompts;
    prompts->AnswerOpenFile(path);
    Form->btnOpenClick(Form->btnOpen);
    ASSERT_EQ(prompts->Count(PromptKind::Message), 1);
    EXPECT_EQ(prompts->Last().Text, QStringLiteral("Unable to open database"));
    EXPECT_TRUE(prompts->Last().Detail.contains(path));
    EXPECT_TRUE(prompts->Last().Detail.contains(QStringLiteral("open in another Kiv2 window")))
        << prompts->Last().Detail.toStdString();
    EXPECT_FALSE(Probe().FTable);

    // A project of this window's own, elsewhere, open while the refused New Project runs.
    prompts->Clear();
    prompts->AnswerConfirm(mrNo); // not the default definition directory
    NewProject(QStringLiteral("TEdit"), [this](TfrmNewComp& dlg) {
        // Class and file are both renamed, so this project has nothing in common with the one the
        // other process holds.
        dlg.editClassName->setText(QStringLiteral("TOwn"));
        dlg.editDefFileName->setText(Root + QStringLiteral("/Units/Own.DB"));
    });
    ASSERT_TRUE(Probe().FTable);
    const TTable* own = Probe().FTable.get();
    const QStringList ownTree = TreeDump(*Form->tvExplore);
    const QString ownCaption = Form->windowTitle();

    prompts->Clear();
    prompts->AnswerConfirm(mrYes); // replace it: still refused
    NewProject(QStringLiteral("TEdit"));
    const QStringList errors = prompts->Texts(PromptKind::Error);
    // The Yes is accepted, but the replacement is refused by the engine, whose text names the
    // file. The general message follows it.
    ASSERT_EQ(errors.size(), 2) << errors.join(u'|').toStdString();
    EXPECT_TRUE(errors[0].contains(path) && errors[0].contains(QStringLiteral("another Kiv2")))
        << errors[0].toStdString();
    EXPECT_EQ(errors[1], QStringLiteral("Could not create database"));
    // The window's own project is still open, as it was.
    EXPECT_EQ(Probe().FTable.get(), own);
    EXPECT_EQ(Probe().FCompClassName, QStringLiteral("TOwn"));
    EXPECT_EQ(Probe().FDefFileName, QStringLiteral("Own.DB"));
    EXPECT_EQ(TreeDump(*Form->tvExplore), ownTree);
    EXPECT_EQ(Form->windowTitle(), ownCaption);
    EXPECT_EQ(EnabledCommands(*Form), ProjectOpenCommands());
    Form->btnCloseProjectClick(Form->btnCloseProject);

    // Deleting is tried directly on the engine as well. The folder compared after it covers all
    // three refused attempts: open, replace and delete.
    TTable other;
    other.SetDatabaseName(Root + QStringLiteral("/Comp/"));
    other.SetTableName(QStringLiteral("Edit1.DB"));
    EXPECT_THROW(other.DeleteTable(), EDatabaseError);
    EXPECT_EQ(DirectoryState(Root + QStringLiteral("/Comp")), before);

    // The other process adds a second record through the table it has held all along. Its Key is
    // 14, after the twelve of the project and the 13 given to "Before".
    holder.write("After\n");
    ASSERT_TRUE(holder.waitForReadyRead(10000));
    EXPECT_EQ(holder.readLine().trimmed(), QByteArray("added 14"));
    // Ends the input of the other process, which finishes and gives up the table, so that this
    // window can open it.
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(10000));
    EXPECT_EQ(holder.exitCode(), 0) << holder.readAll().toStdString();

    // Nothing of either is lost: the project and both records of the other process.
    prompts->AnswerOpenFile(path);
    Form->btnOpenClick(Form->btnOpen);
    ASSERT_TRUE(Probe().FTable);
    TTable& t = *Probe().FTable;
    // Twelve records from New Project and two from the other process.
    EXPECT_EQ(t.RecordCount(), 14);
    for (const auto& [key, desc] : {std::pair{13, "Before"}, std::pair{14, "After"}}) {
        ASSERT_TRUE(t.Locate(QStringLiteral("Key"), key));
        EXPECT_EQ(t.FieldByName(QStringLiteral("Desc")).AsString(), QString::fromLatin1(desc));
    }
    EXPECT_EQ(Probe().FCompClassName, QStringLiteral("TEdit1"));
}

} // namespace
