// The new-project dialog: its lists, its change rules and their cascade, browsing and OK.
#include "core/WizardState.h"
#include "dialogs/NewComp.h"
#include "platform/Registry.h"
#include "platform/ToolsApi.h"
#include "platform/TypInfo.h"
#include "support/ScriptedPrompter.h"
#include "support/TabOrder.h"
#include "support/TestCatalogue.h"
#include "support/WidgetTexts.h"
#include "wizard/NewCompOffer.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Just enough of the class library for parent chains.
const char* const TestClasses = R"(
class TObject nil System
class TPersistent TObject Classes
class TComponent TPersistent Classes
class TControl TComponent Controls
class TWinControl TControl Controls
class TCustomEdit TWinControl StdCtrls
class TEdit TCustomEdit StdCtrls
class TButtonControl TWinControl StdCtrls
class TButton TButtonControl StdCtrls
class TTimer TComponent ExtCtrls
)";

// Serves the dialog a fixed set of component names by package and index. There is no bounds check
// beyond what the containers do, so callers must keep to the counts returned here; vector::at
// throws on a package index past the end.
class FakePackages : public IOTAPackageServices {
public:
    // The lists cover three cases: "TEdit" stands in two packages and must be offered once,
    // "TNotRegistered" is absent from TestClasses and must be dropped, and the last package has no
    // components at all.
    std::vector<QStringList> Packages{{"TEdit", "TNotRegistered"}, {"TButton", "TEdit"}, {}};
    int GetPackageCount() override { return static_cast<int>(Packages.size()); }
    QString GetPackageName(int index) override { return QStringLiteral("pkg%1").arg(index); }
    int GetComponentCount(int p) override { return static_cast<int>(Packages.at(p).size()); }
    QString GetComponentName(int p, int c) override { return Packages.at(p).at(c); }
};

// Owns the fake packages and hands out a plain pointer to them, so it must outlive any dialog that
// may still ask for them.
class FakeIDE : public TBorlandIDEServices {
public:
    FakePackages Packages;
    // Read on each call to PackageServices, so a test can clear it before building a dialog to get
    // an IDE that is present but offers no packages.
    bool HasPackages = true;
    IOTAPackageServices* PackageServices() override { return HasPackages ? &Packages : nullptr; }
    IOTAActionServices* ActionServices() override { return nullptr; }
};

// Gives each test its own configuration, directories and wizard state under one temporary
// directory. The constructor redirects the configuration before SetUp seeds it, and TearDown puts
// the process-wide settings back while the directory still exists.
class NewCompTest : public ::testing::Test {
protected:
    // Blanks, a non-ASCII letter and quotes in Root make each path comparison also check that
    // names pass through the dialog unchanged. Temp is declared before Root, so its path is ready
    // when this initializer runs.
    NewCompTest() : Root(Temp.path() + QStringLiteral("/my ünits 'q'")) {
        FOldConfig = qgetenv("KIV2_CONFIG_DIR");
        qputenv("KIV2_CONFIG_DIR", (Temp.path() + QStringLiteral("/config")).toLocal8Bit());
        // OK changes the current directory of the process, so the old one is kept for TearDown.
        FOldDir = QDir::currentPath();
    }
    void SetUp() override {
        ASSERT_TRUE(Temp.isValid());
        // The configuration directory is new for each test, so the key is missing here and these
        // values are what the dialog reads. Of the six, "Standard.Hidden" and "Hidden" must not
        // show up as pages, which leaves four.
        TRegistry::SeedKeyIfMissing(
            QString::fromLatin1(PaletteKey),
            {"Standard", "Standard.Hidden", "Samples", "Hidden", "ActiveX", "hidden lower case"});
        // The defaults end in a slash because the expected file names are the directory followed
        // directly by the name, as in ".../Comp/" and "Edit1.DB". They must be set before a dialog
        // is built and an ancestor chosen.
        State.FCompDefDir = MakeDir(Root + QStringLiteral("/Comp/"));
        State.FCompUnitDir = MakeDir(Root + QStringLiteral("/Units/"));
    }
    void TearDown() override {
        // Temp is deleted only after TearDown, when the fixture's members are destroyed. A test
        // that pressed OK may have left the process inside it, so the process moves out first.
        QDir::setCurrent(FOldDir);
        qputenv("KIV2_CONFIG_DIR", FOldConfig);
    }

    // A shown dialog over a bare wizard state: no main window is needed.
    std::unique_ptr<TfrmNewComp> Shown() {
        // show() returns at once, unlike exec(), so a test can drive the controls itself and read
        // result() afterwards. The dialog writes to the fixture's State, which outlives it.
        auto dlg = std::make_unique<TfrmNewComp>(State, HostNewCompOffer());
        dlg->show();
        return dlg;
    }
    // Picks an entry by its exact text, which sets off the same rules as a user's choice. A failed
    // assertion returns from this helper only, and the calling test goes on with nothing chosen.
    static void Choose(TfrmNewComp& dlg, const QString& ancestor) {
        const int index = dlg.cmbAncestor->findText(ancestor);
        ASSERT_GE(index, 0) << ancestor.toStdString();
        dlg.cmbAncestor->setCurrentIndex(index);
    }
    QString MakeDir(const QString& dir) const {
        // mkpath also succeeds when the directory is already there. EXPECT is used because an
        // ASSERT cannot stand in a function that returns a value. The path comes back as given,
        // with or without its closing slash.
        EXPECT_TRUE(QDir().mkpath(dir));
        return dir;
    }

    ScopedCatalogue Catalogue{TestClasses};
    QTemporaryDir Temp;
    QString Root;
    FakeIDE Ide;
    // Takes the address of Ide, so it must stay declared after it: members are destroyed in
    // reverse order, and the installation ends before the object it points to is gone.
    TScopedIDEServices IdeInstalled{&Ide};
    TWizardState State;

private:
    QByteArray FOldConfig;
    QString FOldDir;
};

// Sends a full keystroke straight to the widget, without an event loop and whether or not it has
// the focus. Both events are handled before this returns. The release still goes out when the
// press has closed the dialog, so the target must stay alive until then.
void Press(QWidget* target, int key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &release);
}

TEST_F(NewCompTest, StartsWithTheListsAndNothingChosen) {
    // The expected ancestors come from two chains. TEdit brings TCustomEdit, TWinControl, TControl
    // and TComponent; TButton adds itself and TButtonControl. That makes seven, sorted by name.
    // TTimer is in the catalogue, but no package lists it, so it is not offered.
    auto dlg = Shown();
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Kiv2 - New Component Project"));
    // Parent chains end at TComponent; unregistered names and duplicates are left out.
    EXPECT_EQ(Items(*dlg->cmbAncestor),
              (QStringList{"TButton", "TButtonControl", "TComponent", "TControl", "TCustomEdit",
                           "TEdit", "TWinControl"}));
    // Index -1 means no ancestor is selected, so the rule that fills the names has not run and the
    // three edits below are still empty.
    EXPECT_EQ(dlg->cmbAncestor->currentIndex(), -1);
    // "Hidden" is matched with its case; the page text stays "Samples".
    EXPECT_EQ(Items(*dlg->cmbPage),
              (QStringList{"Standard", "Samples", "ActiveX", "hidden lower case"}));
    EXPECT_EQ(dlg->cmbPage->currentText(), QStringLiteral("Samples"));
    EXPECT_TRUE(dlg->editClassName->text().isEmpty());
    EXPECT_TRUE(dlg->editUnitFileName->text().isEmpty());
    EXPECT_TRUE(dlg->editDefFileName->text().isEmpty());
    EXPECT_FALSE(dlg->btnOK->isEnabled());
    EXPECT_TRUE(dlg->Button2->isEnabled());
    EXPECT_TRUE(State.FCompClassName.isEmpty());
}

TEST_F(NewCompTest, WithoutPackageServicesOnlyTComponentIsOffered) {
    Ide.HasPackages = false;
    // The temporary dialog lives until the end of the whole expression, long enough for its items
    // to be read.
    EXPECT_EQ(Items(*Shown()->cmbAncestor), QStringList{"TComponent"});
    // The first half had an IDE without package services; this one has no IDE at all. Both must
    // end in the same single entry.
    const TScopedIDEServices noIde(nullptr);
    EXPECT_EQ(Items(*Shown()->cmbAncestor), QStringList{"TComponent"});
}

TEST_F(NewCompTest, WithoutThePaletteKeyThereAreNoPages) {
    // SetUp has already seeded the other directory, so the switch must come before the dialog is
    // built. The page text is still "Samples", which shows that it does not depend on the list.
    qputenv("KIV2_CONFIG_DIR", (Temp.path() + QStringLiteral("/empty config")).toLocal8Bit());
    auto dlg = Shown();
    EXPECT_EQ(dlg->cmbPage->count(), 0);
    EXPECT_EQ(dlg->cmbPage->currentText(), QStringLiteral("Samples"));
}

// Directories that do not exist do not stop the ancestor from enabling OK.
TEST_F(NewCompTest, ChoosingAnAncestorFillsEveryName) {
    auto dlg = Shown();
    // One choice runs the whole cascade: TEdit gets a "1" to become the class TEdit1, the leading
    // T goes to give the unit Edit1, and the default directories and extensions complete the two
    // file names.
    Choose(*dlg, QStringLiteral("TEdit"));
    EXPECT_EQ(dlg->editClassName->text(), QStringLiteral("TEdit1"));
    EXPECT_EQ(dlg->editDefFileName->text(), Root + QStringLiteral("/Comp/Edit1.DB"));
    EXPECT_EQ(dlg->editUnitFileName->text(), Root + QStringLiteral("/Units/Edit1.pas"));
    EXPECT_TRUE(dlg->btnOK->isEnabled());
    // The rules fill controls only.
    EXPECT_TRUE(State.FCompClassName.isEmpty());
    EXPECT_TRUE(State.FUnitFileName.isEmpty());
}

TEST_F(NewCompTest, ClassNameGivesTheUnitName) {
    auto dlg = Shown();
    Choose(*dlg, QStringLiteral("TButton"));
    // Only a capital T at the start is dropped, and only when something follows it: "TButton1"
    // gives "Button1", while a lone "T", a small "t" and a T further on stay.
    const struct {
        const char* ClassName;
        const char* Unit;
    } cases[] = {{"TButton1", "Button1"}, {"T", "T"}, {"tButton1", "tButton1"}, {"XT", "XT"}};
    for (const auto& c : cases) {
        // setText emits textChanged just as typing does, so the class name rule runs on each round
        // and rewrites both file names.
        dlg->editClassName->setText(QString::fromLatin1(c.ClassName));
        const QString unit = QString::fromLatin1(c.Unit);
        EXPECT_EQ(dlg->editDefFileName->text(), Root + QStringLiteral("/Comp/") + unit + ".DB");
        EXPECT_EQ(dlg->editUnitFileName->text(), Root + QStringLiteral("/Units/") + unit + ".pas");
    }
    // With no class name the file names shrink to the bare directories, without an extension.
    dlg->editClassName->clear();
    EXPECT_EQ(dlg->editDefFileName->text(), Root + QStringLiteral("/Comp/"));
    EXPECT_EQ(dlg->editUnitFileName->text(), Root + QStringLiteral("/Units/"));
    EXPECT_FALSE(dlg->btnOK->isEnabled());
}

TEST_F(NewCompTest, FileRulesEnableOnlyForExistingDirectories) {
    const QString dir = MakeDir(Root + QStringLiteral("/real dir"));
    auto dlg = Shown();
    Choose(*dlg, QStringLiteral("TEdit"));
    dlg->editDefFileName->setText(dir + QStringLiteral("/Edit1.DB"));
    // Emptying the field turns OK off first, so the next two steps can show which path turns it on
    // again: the missing directory does not, the existing one does.
    dlg->editUnitFileName->clear();
    EXPECT_FALSE(dlg->btnOK->isEnabled());
    dlg->editUnitFileName->setText(Root + QStringLiteral("/missing/Edit1.pas"));
    EXPECT_FALSE(dlg->btnOK->isEnabled());
    dlg->editUnitFileName->setText(dir + QStringLiteral("/Edit1.pas"));
    EXPECT_TRUE(dlg->btnOK->isEnabled());
    // Only an empty text disables; a missing directory leaves OK as it was.
    dlg->editDefFileName->setText(Root + QStringLiteral("/missing/Edit1.DB"));
    EXPECT_TRUE(dlg->btnOK->isEnabled());
    dlg->editDefFileName->clear();
    EXPECT_FALSE(dlg->btnOK->isEnabled());

    dlg->cmbPage->setEditText(QString());
    EXPECT_FALSE(dlg->btnOK->isEnabled());
    // The definition file is still empty from the step above, yet a page text turns OK on. Each
    // rule looks at its own field, and the last one to run decides. "Mine" is not in the list, so
    // typed pages count too.
    dlg->cmbPage->setEditText(QStringLiteral("Mine"));
    EXPECT_TRUE(dlg->btnOK->isEnabled());
}

TEST_F(NewCompTest, LeavingTheUnitFileAppendsPas) {
    auto dlg = Shown();
    // Sets the text, plays a Tab out of the field and returns what the exit rule made of it. The
    // extension is compared with its case, so "Edit1.PAS" becomes "Edit1.PAS.pas", while
    // "Edit1.pas" stays.
    const auto leave = [&](const QString& text) {
        dlg->editUnitFileName->setText(text);
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(dlg->editUnitFileName, &out);
        return dlg->editUnitFileName->text();
    };
    EXPECT_EQ(leave(QStringLiteral("/u/Edit1.PAS")), QStringLiteral("/u/Edit1.PAS.pas"));
    EXPECT_EQ(leave(QStringLiteral("/u/Edit1.pas")), QStringLiteral("/u/Edit1.pas"));
    EXPECT_EQ(leave(QStringLiteral("/u/Edit1")), QStringLiteral("/u/Edit1.pas"));
    // Switching to another window is no exit.
    dlg->editUnitFileName->setText(QStringLiteral("/u/Edit1"));
    QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(dlg->editUnitFileName, &away);
    EXPECT_EQ(dlg->editUnitFileName->text(), QStringLiteral("/u/Edit1"));
}

TEST_F(NewCompTest, BrowseStartsInTheTextsDirectoryElseTheDefault) {
    const QString dir = MakeDir(Root + QStringLiteral("/picked"));
    ScopedPrompter prompts;
    // The answers are used in the order of the clicks: a unit file, a cancelled dialog, then a
    // definition file.
    prompts->AnswerOpenFile(dir + QStringLiteral("/Mine.pas"))
        .AnswerOpenFile(std::nullopt)
        .AnswerOpenFile(dir + QStringLiteral("/Mine.DB"));
    auto dlg = Shown();
    Choose(*dlg, QStringLiteral("TEdit"));

    dlg->btnBrowse->click(); // the unit directory does not exist
    dlg->btnBrowse->click(); // now it does; the user cancels
    dlg->btnDefBrowse->click();

    // The requests are read by index below, so a wrong count has to end the test here.
    ASSERT_EQ(prompts->Count(PromptKind::OpenFile), 3);
    const TOpenFileRequest& first = prompts->Asked().at(0).OpenFile;
    EXPECT_EQ(first.Title, QStringLiteral("Unit file name"));
    EXPECT_EQ(first.Filter, QStringLiteral("Pascal file (*.pas)|*.pas"));
    EXPECT_EQ(first.DefaultExt, QStringLiteral("pas"));
    EXPECT_EQ(first.FileName, Root + QStringLiteral("/Units/Edit1.pas"));
    EXPECT_EQ(first.InitialDir, Root + QStringLiteral("/Units/"));
    // The first answer put a file from "picked" in the field, so the second dialog starts there.
    // It was cancelled, and the field keeps that file.
    EXPECT_EQ(prompts->Asked().at(1).OpenFile.InitialDir, dir + QStringLiteral("/"));
    EXPECT_EQ(dlg->editUnitFileName->text(), dir + QStringLiteral("/Mine.pas"));
    const TOpenFileRequest& def = prompts->Asked().at(2).OpenFile;
    EXPECT_EQ(def.Title, QStringLiteral("Unit file name"));
    EXPECT_EQ(def.FileName, Root + QStringLiteral("/Comp/Edit1.DB"));
    EXPECT_EQ(def.InitialDir, Root + QStringLiteral("/Comp/"));
    EXPECT_EQ(dlg->editDefFileName->text(), dir + QStringLiteral("/Mine.DB"));
}

TEST_F(NewCompTest, OkWritesTheStateAndAsksAboutOtherDirectories) {
    const QString defDir = MakeDir(Root + QStringLiteral("/other \"defs\"")) + u'/';
    const QString unitDir = MakeDir(Root + QStringLiteral("/other units")) + u'/';
    ScopedPrompter prompts;
    // Both files lie outside the defaults, so OK asks twice, first about definitions and then
    // about units. Yes to the first moves FCompDefDir to the new directory; no to the second
    // leaves FCompUnitDir alone, though the project itself uses both new directories.
    prompts->AnswerConfirm(mrYes).AnswerConfirm(mrNo);
    auto dlg = Shown();
    Choose(*dlg, QStringLiteral("TEdit"));
    dlg->cmbPage->setEditText(QStringLiteral("My Page"));
    dlg->editDefFileName->setText(defDir + QStringLiteral("Other.DB"));
    dlg->editUnitFileName->setText(unitDir + QStringLiteral("Edit1.pas"));
    dlg->btnOK->click();

    EXPECT_EQ(dlg->result(), mrOk);
    EXPECT_EQ(prompts->Texts(PromptKind::Confirm),
              (QStringList{"Component definition directory is different than the default\r\n"
                           "directory. Change default component definition directory to\r\n" +
                               defDir + " ?",
                           "Component unit directory is different than the default\r\n"
                           "directory. Change default component unit directory to\r\n" +
                               unitDir + " ?"}));
    const TWizardState& p = State;
    EXPECT_EQ(p.FAncestorName, QStringLiteral("TEdit"));
    EXPECT_EQ(p.FCompClassName, QStringLiteral("TEdit1"));
    EXPECT_EQ(p.FPaletteName, QStringLiteral("My Page"));
    EXPECT_EQ(p.FUnitFileName, unitDir + QStringLiteral("Edit1.pas"));
    EXPECT_EQ(p.FDefDir, defDir);
    EXPECT_EQ(p.FUnitName, QStringLiteral("Edit1"));
    // The table takes the unit name, not the file the definition text names.
    EXPECT_EQ(p.FDefFileName, QStringLiteral("Edit1.DB"));
    EXPECT_EQ(p.FCompDefDir, defDir);
    EXPECT_EQ(p.FCompUnitDir, Root + QStringLiteral("/Units/"));
    // OK makes the unit directory current. currentPath() has no closing slash, so the one on
    // unitDir is cut off before comparing.
    EXPECT_EQ(QDir::currentPath(), unitDir.chopped(1));
}

TEST_F(NewCompTest, OkInTheDefaultDirectoriesAsksNothing) {
    ScopedPrompter prompts;
    auto dlg = Shown();
    Choose(*dlg, QStringLiteral("TEdit"));
    // The cascade placed both files in the default directories, so there is nothing to ask and no
    // answer is scripted. FDefDir is still filled in.
    dlg->btnOK->click();
    EXPECT_EQ(dlg->result(), mrOk);
    EXPECT_EQ(prompts->Count(), 0);
    EXPECT_EQ(State.FDefDir, Root + QStringLiteral("/Comp/"));
}

// Nothing can be created in a folder that is not there: OK says so once, before any question,
// and leaves the dialog open with what was typed; OK in an existing folder then goes through.
TEST_F(NewCompTest, OkInAFolderThatDoesNotExistSaysSoAndKeepsTheDialog) {
    ScopedPrompter prompts;
    auto dlg = Shown();
    Choose(*dlg, QStringLiteral("TEdit"));
    // The class name must be set before the definition file, because its rule rewrites both file
    // names and would undo the missing folder.
    dlg->editClassName->setText(QStringLiteral("TMyEdit"));
    const QString missing = Root + QStringLiteral("/missing");
    dlg->editDefFileName->setText(missing + QStringLiteral("/MyEdit.DB"));
    ASSERT_TRUE(dlg->btnOK->isEnabled());
    dlg->btnOK->click();
    EXPECT_EQ(prompts->Texts(), QStringList{QStringLiteral("The folder ") + missing +
                                            QStringLiteral(" does not exist.")});
    EXPECT_EQ(prompts->Last().Kind, PromptKind::Error);
    EXPECT_TRUE(dlg->isVisible());
    // Zero is the result a dialog starts with, so it was neither accepted nor cancelled.
    EXPECT_EQ(dlg->result(), 0);
    EXPECT_EQ(dlg->editClassName->text(), QStringLiteral("TMyEdit"));
    EXPECT_EQ(dlg->editDefFileName->text(), missing + QStringLiteral("/MyEdit.DB"));
    EXPECT_TRUE(State.FCompClassName.isEmpty());

    dlg->editDefFileName->setText(Root + QStringLiteral("/Comp/MyEdit.DB"));
    dlg->btnOK->click();
    EXPECT_EQ(dlg->result(), mrOk);
    // Still the one error from the first try: both files are now in the default directories, so
    // the second OK raises no question.
    EXPECT_EQ(prompts->Count(), 1);
    EXPECT_EQ(State.FCompClassName, QStringLiteral("TMyEdit"));
}

TEST_F(NewCompTest, CancelEscapeAndTheCloseBoxWriteNothing) {
    // An ancestor is chosen in each round so that there are names that could be written. The
    // rounds share State, so a write in one would also show up in the next.
    for (const int way : {0, 1, 2}) {
        SCOPED_TRACE(way);
        auto dlg = Shown();
        Choose(*dlg, QStringLiteral("TEdit"));
        if (way == 0) {
            dlg->Button2->click();
        } else if (way == 1) {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            // A line edit does not handle Escape, so the key passes up through its parents to the
            // dialog, which cancels.
            QCoreApplication::sendEvent(dlg->editClassName, &key);
        } else {
            dlg->close();
        }
        EXPECT_EQ(dlg->result(), mrCancel);
        EXPECT_TRUE(State.FCompClassName.isEmpty());
        EXPECT_TRUE(State.FDefFileName.isEmpty());
    }
}

// The target came later: it follows the form's controls, which keep their order and the first
// focus.
TEST_F(NewCompTest, TabOrderFollowsTheFormThenTheTarget) {
    auto dlg = Shown();
    // Qt reports a focus widget only for the active window, so the dialog is activated before the
    // first focus is checked.
    QApplication::setActiveWindow(dlg.get());
    EXPECT_EQ(QApplication::focusWidget(), dlg->cmbAncestor);
    const QList<QWidget*> controls = {
        dlg->cmbAncestor, dlg->editClassName,   dlg->cmbPage,      dlg->editUnitFileName,
        dlg->btnBrowse,   dlg->editDefFileName, dlg->btnDefBrowse, dlg->btnOK,
        dlg->Button2,     dlg->cmbTarget};
    EXPECT_TRUE(TabOrderIs(controls));
}

// Enter presses OK from every field and from a browse button, which never takes Enter itself;
// while OK is off, Enter does nothing.
TEST_F(NewCompTest, EnterPressesOk) {
    ScopedPrompter prompts;
    // Functions rather than pointers, since each round builds a new dialog and the control has to
    // be looked up in it. For the page it is the edit inside the combo box that receives the keys.
    const std::function<QWidget*(TfrmNewComp&)> fields[] = {
        [](TfrmNewComp& d) { return d.cmbAncestor; },
        [](TfrmNewComp& d) { return d.editClassName; },
        [](TfrmNewComp& d) { return d.cmbPage->lineEdit(); },
        [](TfrmNewComp& d) { return d.editUnitFileName; },
        [](TfrmNewComp& d) { return d.btnBrowse; },
        [](TfrmNewComp& d) { return d.editDefFileName; },
        [](TfrmNewComp& d) { return d.btnDefBrowse; }};
    for (const auto& field : fields) {
        // The round before wrote "TEdit1" here. Without clearing it, the check at the end of this
        // round would pass even if Enter did nothing.
        State.FCompClassName.clear();
        auto dlg = Shown();
        QWidget* target = field(*dlg);
        SCOPED_TRACE(target->objectName().toStdString());
        Choose(*dlg, QStringLiteral("TEdit"));
        target->setFocus();
        Press(target, Qt::Key_Return, QStringLiteral("\r"));
        EXPECT_EQ(dlg->result(), mrOk);
        EXPECT_FALSE(dlg->isVisible());
        EXPECT_EQ(State.FCompClassName, QStringLiteral("TEdit1"));
    }
    // Two rounds had the focus on a browse button; no file dialog means that Enter went to OK and
    // not to the button.
    EXPECT_EQ(prompts->Count(PromptKind::OpenFile), 0);

    // A new dialog with no ancestor chosen has OK disabled, which is the state the second half
    // needs.
    auto dlg = Shown();
    ASSERT_FALSE(dlg->btnOK->isEnabled());
    Press(dlg->editClassName, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), 0);
    EXPECT_EQ(prompts->Count(), 0);
}

// OK stays off while the class name cannot compile, and one line says why; the rules that
// enable OK (page, existing directories) do not override it.
TEST_F(NewCompTest, OkNeedsAClassNameThatIsAnIdentifier) {
    // Both defaults point to an existing directory, so the file rules would be free to enable OK
    // and only the class name can hold it back.
    const QString dir = MakeDir(Root + QStringLiteral("/real dir")) + u'/';
    State.FCompDefDir = dir;
    State.FCompUnitDir = dir;
    auto dlg = Shown();
    Choose(*dlg, QStringLiteral("TEdit"));
    ASSERT_TRUE(dlg->btnOK->isEnabled());
    EXPECT_TRUE(dlg->lblClassNameProblem->text().isEmpty());
    // "Type" is refused although it is not in lower case, so reserved words are matched without
    // regard to case. The reason for "TEdit-2" quotes the offending character. An empty name keeps
    // OK off but shows no reason, hence the extra test in the loop.
    const struct {
        const char* name;
        bool accepted;
        const char* reasonPart;
    } cases[] = {
        {"My Edit", false, "blanks"},
        {"TMyEdit", true, ""},
        {"1Edit", false, "digit"},
        {"_Edit2", true, ""},
        {"Type", false, "reserved"},
        {"TEdit-2", false, "\"-\""},
        {"", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dlg->editClassName->setText(QString::fromUtf8(c.name));
        EXPECT_EQ(dlg->btnOK->isEnabled(), c.accepted);
        const QString reason = dlg->lblClassNameProblem->text();
        if (c.accepted || !*c.name)
            EXPECT_TRUE(reason.isEmpty()) << reason.toStdString();
        else
            EXPECT_TRUE(reason.contains(QString::fromUtf8(c.reasonPart))) << reason.toStdString();
        EXPECT_FALSE(reason.contains(u'\n'));
        // Touching the page or a file, whose rules may enable OK, leaves it as it is.
        dlg->cmbPage->setEditText(QStringLiteral("Mine"));
        dlg->editDefFileName->setText(dir + QStringLiteral("Other.DB"));
        EXPECT_EQ(dlg->btnOK->isEnabled(), c.accepted);
    }
    EXPECT_TRUE(State.FCompClassName.isEmpty());
}

// Each field takes no more than its record field keeps: class name 50, page 20, paths 255.
TEST_F(NewCompTest, FieldsTakeNoMoreThanTheRecordKeeps) {
    ScopedPrompter prompts; // the default directories: no question
    auto dlg = Shown();
    Choose(*dlg, QStringLiteral("TEdit"));
    const QString longName = QStringLiteral("T") + QString(60, u'x');
    // Choosing the ancestor left "TEdit1" in the field, and insert() adds to what is there. Of the
    // 61 characters inserted, 50 stay: the T and 49 times x.
    dlg->editClassName->clear();
    dlg->editClassName->insert(longName); // as a paste would
    EXPECT_EQ(dlg->editClassName->text(), longName.left(50));
    Press(dlg->editClassName, Qt::Key_Y, QStringLiteral("y"));
    EXPECT_EQ(dlg->editClassName->text(), longName.left(50));
    dlg->cmbPage->lineEdit()->clear();
    dlg->cmbPage->lineEdit()->insert(QString(30, u'p'));
    EXPECT_EQ(dlg->cmbPage->currentText(), QString(20, u'p'));
    // Well over 255 characters, so the cut falls inside the run of u and the extension is lost.
    // Both path fields must cut at the same place.
    const QString longPath = Root + u'/' + QString(300, u'u') + QStringLiteral(".pas");
    dlg->editUnitFileName->setText(longPath);
    EXPECT_EQ(dlg->editUnitFileName->text(), longPath.left(255));
    dlg->editDefFileName->setText(longPath);
    EXPECT_EQ(dlg->editDefFileName->text(), longPath.left(255));

    // Short paths in the existing default folders let OK go through without a question, so the cut
    // class name and page can be checked in State.
    dlg->editUnitFileName->setText(Root + QStringLiteral("/Units/Long.pas"));
    dlg->editDefFileName->setText(Root + QStringLiteral("/Comp/Long.DB"));
    dlg->btnOK->click();
    ASSERT_EQ(dlg->result(), mrOk);
    EXPECT_EQ(State.FCompClassName, longName.left(50));
    EXPECT_EQ(State.FPaletteName, QString(20, u'p'));
}

// A page name that begins like an offered page stays as typed.
TEST_F(NewCompTest, ThePageIsTheTextTyped) {
    auto dlg = Shown();
    QApplication::setActiveWindow(dlg.get()); // completion works on the focused edit only
    QLineEdit* page = dlg->cmbPage->lineEdit();
    page->setFocus();
    // The page starts as "Samples", so it is emptied before typing. Typing "Sa" would bring that
    // text back if the combo box completed it in place.
    page->clear();
    for (const QChar c : QStringLiteral("Sa"))
        Press(page, c.toUpper().unicode(), QString(c));
    EXPECT_EQ(dlg->cmbPage->currentText(), QStringLiteral("Sa"));
}

} // namespace
