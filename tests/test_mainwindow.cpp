// The main window as it opens and closes: event type catalogue, defaults, command states.
#include "support/ScriptedModal.h"
#include "support/ScriptedPrompter.h"
#include "wizard/frmKiv.h"

#include "platform/Registry.h"
#include "platform/TypInfo.h"

#include "wizard/StatusBar.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

namespace {

// Gives each test a new window that has not been shown; tests that depend on layout or visibility
// call show() themselves.
class MainWindowTest : public ::testing::Test {
protected:
    std::unique_ptr<TfrmMain> form = std::make_unique<TfrmMain>();
    // Refers to the form's own state, so it follows later changes. It must stay declared after
    // form, because members are initialised in the order of their declaration.
    TWizardState& probe = form->State();
};

TEST_F(MainWindowTest, EventTypeCatalogueHoldsTheHundredAndTwoTypesInOrder) {
    const auto& items = probe.FEventTypes->Items;
    const QStringList& expected = Catalogue(tgVcl).List(clEventTypes);
    // Fixes the catalogue's own size; comparing the form with the catalogue alone would pass if
    // both had lost the same entry.
    ASSERT_EQ(expected.size(), 102);
    // Asserted, not just expected, because the loop uses one index for both lists.
    ASSERT_EQ(items.size(), static_cast<size_t>(expected.size()));
    for (size_t i = 0; i < items.size(); ++i) {
        const QString& name = expected.at(static_cast<qsizetype>(i));
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(items[i].first, name);
        // Stops the test here if the type information is missing, as the next checks read through
        // the pointer.
        ASSERT_NE(items[i].second, nullptr);
        EXPECT_EQ(items[i].second->Name, items[i].first);
        // The socket unit declares these two as enumerations, not as method types.
        const bool enumeration = items[i].first == QLatin1String("TErrorEvent") ||
                                 items[i].first == QLatin1String("TSocketEvent");
        EXPECT_EQ(items[i].second->Kind, enumeration ? tkEnumeration : tkMethod);
    }
}

TEST_F(MainWindowTest, DefaultDirectoriesAreTheCurrentDirectoryWithASeparator) {
    const QString expected = QDir::currentPath() + QLatin1Char('/');
    EXPECT_EQ(probe.FCompDefDir, expected);
    EXPECT_EQ(probe.FCompUnitDir, expected);
    // No project is open yet, so no message constant has been counted and there is no table.
    EXPECT_EQ(probe.FMaxMsgConst, 0);
    EXPECT_EQ(probe.FTable, nullptr);
}

// Without a project, the commands that work on one are off, while creating, opening, the clipboard
// commands, the editor's looks and help are on. Undo is off because there is nothing to undo.
TEST_F(MainWindowTest, CommandsStartInTheirStates) {
    // A command's button and menu item are two separate actions, so enabling one does not enable
    // the other and both are checked against the same state.
    struct Pair {
        QAction* Button;
        QAction* MenuItem;
        bool On;
    };
    TfrmMain& f = *form;
    const Pair pairs[] = {
        {f.btnNew, f.mnuNewProject1, true},
        {f.btnOpen, f.mnuOpen1, true},
        {f.btnCloseProject, f.mnuCloseProject1, false},
        {f.btnDeleteDB, f.mnuDeleteProject1, false},
        {f.btnExpandTree, f.mnuExpandTree1, false},
        {f.btnCollapseTree, f.mnuCollapseTree1, false},
        {f.btnNewProp, f.mnuProperty1, false},
        {f.btnNewEvent, f.mnuEvent1, false},
        {f.btnNewMethod, f.mnuMethod1, false},
        {f.btnNewMsg, f.mnuMsg1, false},
        {f.btnDelete, f.mnuDeletePropEvent1, false},
        {f.btnCut, f.mnuCut1, true},
        {f.btnCopy, f.mnuCopy1, true},
        {f.btnPaste, f.mnuPaste1, true},
        {f.btnUndo, f.mnuUndo1, false},
        {f.btnSaveChanges, f.mnuSaveCodeChanges1, false},
        {f.btnFont, f.Font1, true},
        {f.btnBackColor, f.Editor1, true},
        {f.btnViewOutput, f.mnuViewOutputCode1, false},
        {f.btnOutToDelphi, f.mnuExportToDelphi1, false},
        {f.btnAbout, f.mnuAboutKiv1, true},
        {f.btnKivHelp, f.mnuKivHelp1, true},
        {f.btnDelphiHelp, f.mnuDelphiHelp1, true},
        {f.btnClose, f.mnuExit1, true},
    };
    for (const Pair& p : pairs) {
        // Both pointers are checked first, since the trace and the checks after it read through
        // them.
        ASSERT_NE(p.Button, nullptr);
        ASSERT_NE(p.MenuItem, nullptr);
        SCOPED_TRACE(p.Button->objectName().toStdString());
        EXPECT_EQ(p.Button->isEnabled(), p.On);
        EXPECT_EQ(p.MenuItem->isEnabled(), p.On);
    }
    // These four have no button on the tool bar, so they cannot go into the table of pairs.
    for (QAction* menuOnly :
         {f.Tree1, f.Synchronize1, f.SetDefinitionDirectory1, f.SetUnitDirectory1})
        EXPECT_TRUE(menuOnly->isEnabled());
}

TEST_F(MainWindowTest, ToolBarAndMenuCarryTheHintsAndCaptions) {
    TfrmMain& f = *form;
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Kiv2 - Kivwright"));
    EXPECT_EQ(f.btnOutToDelphi->toolTip(), QStringLiteral("Export to Delphi & Exit"));
    EXPECT_EQ(f.btnSaveChanges->toolTip(), QStringLiteral("Save code changes"));
    EXPECT_EQ(f.mnuDeletePropEvent1->text(), QStringLiteral("Delete Ne&w Declaration"));

    QStringList menus;
    for (QAction* a : f.MenuKiv->actions())
        menus << a->text();
    EXPECT_EQ(menus, (QStringList{"&File", "&Edit", "&Code", "&Options", "&Help"}));

    // Dividers are left out for the File menu, whose grouping is not fixed, but kept as "-" for
    // the Help menu below.
    QStringList fileItems;
    for (QAction* a : f.File1->actions()) {
        if (!a->isSeparator())
            fileItems << a->text();
    }
    EXPECT_EQ(fileItems,
              (QStringList{"&New...", "New &Project", "&Open Project", "&Import Unit...",
                           "&Save Code Changes", "&Close Project", "&Delete Project", "E&xit"}));
    QStringList helpItems;
    for (QAction* a : f.Help1->actions())
        helpItems << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(helpItems, (QStringList{"&Kiv Help", "&Delphi Help", "-", "&About Kiv"}));

    // Ten groups of buttons, nine dividers between them.
    int dividers = 0;
    for (QAction* a : f.ToolBar1->actions())
        dividers += a->isSeparator() ? 1 : 0;
    EXPECT_EQ(dividers, 9);
}

// "-" stands for a divider; a submenu is its caption followed by its items in braces.
QStringList Entries(const QList<QAction*>& actions, bool withDividers) {
    // Submenus are walked by recursion with the same divider setting. The New submenu, for
    // example, gives "&New...", "{", "Property", "Event", "Method", "Message Handler", "}", so one
    // flat list shows both the order and the nesting.
    QStringList entries;
    for (QAction* a : actions) {
        if (a->isSeparator()) {
            if (withDividers)
                entries << QStringLiteral("-");
            // Dividers are finished with here, whether listed or not, so they add no empty caption
            // to the list.
            continue;
        }
        entries << a->text();
        if (a->menu())
            entries << QStringLiteral("{") << Entries(a->menu()->actions(), withDividers)
                    << QStringLiteral("}");
    }
    return entries;
}

TEST_F(MainWindowTest, TheToolBarAndMenusFollowTheCommandTable) {
    TfrmMain& f = *form;
    // Buttons are listed by object name and hint, so a button in the wrong place and a hint on the
    // wrong button both show up in the one comparison.
    QStringList buttons;
    for (QAction* a : f.ToolBar1->actions())
        buttons << (a->isSeparator() ? QStringLiteral("-")
                                     : a->objectName() + QStringLiteral(": ") + a->toolTip());
    EXPECT_EQ(buttons, (QStringList{"btnNew: New Project",
                                    "btnOpen: Open Project",
                                    "btnCloseProject: Close Project",
                                    "btnDeleteDB: Delete Project",
                                    "-",
                                    "btnExpandTree: Expand Tree",
                                    "btnCollapseTree: Collapse Tree",
                                    "-",
                                    "btnNewProp: New Property",
                                    "btnNewEvent: New Event",
                                    "btnNewMethod: New Method",
                                    "btnNewMsg: New Message Handler",
                                    "btnEditDecl: Edit Declaration",
                                    "btnDelete: Delete Declaration",
                                    "-",
                                    "btnCut: Cut",
                                    "btnCopy: Copy",
                                    "btnPaste: Paste",
                                    "-",
                                    "btnUndo: Undo",
                                    "-",
                                    "btnSaveChanges: Save code changes",
                                    "-",
                                    "btnFont: Editor Font",
                                    "btnBackColor: Editor Color",
                                    "-",
                                    "btnViewOutput: View Output",
                                    "btnCheckUnit: Check Unit",
                                    "btnOutToDelphi: Export to Delphi & Exit",
                                    "-",
                                    "btnAbout: About Kiv2",
                                    "btnKivHelp: Kiv2 Help",
                                    "btnDelphiHelp: Delphi Help",
                                    "-",
                                    "btnClose: Close Kiv"}));

    // Where the File and Options menus put their dividers is open; the groups of the others
    // are fixed.
    EXPECT_EQ(Entries(f.File1->actions(), false),
              (QStringList{"&New...", "{", "Property", "Event", "Method", "Message Handler", "}",
                           "New &Project", "&Open Project", "&Import Unit...", "&Save Code Changes",
                           "&Close Project", "&Delete Project", "E&xit"}));
    EXPECT_EQ(Entries(f.Edit2->actions(), true),
              (QStringList{"&Undo", "-", "Cu&t", "&Copy", "&Paste", "-", "&Expand Tree",
                           "Collapse T&ree", "-", "Ed&it Declaration", "Delete Ne&w Declaration"}));
    EXPECT_EQ(Entries(f.Code1->actions(), true),
              (QStringList{"&View Output Code", "&Export to Delphi and Exit", "Check &Unit"}));
    EXPECT_EQ(
        Entries(f.Options1->actions(), false),
        (QStringList{"&Background Color", "{", "E&ditor", "&Tree", "S&ynchronize Tree/Editor", "}",
                     "&Font", "Set &Definition Directory", "Set &Unit Directory", "&Compiler..."}));
    EXPECT_EQ(Entries(f.Help1->actions(), true),
              (QStringList{"&Kiv Help", "&Delphi Help", "-", "&About Kiv"}));
}

TEST_F(MainWindowTest, LayoutHasTheTabsAndStatusPanelsTheLogicRelieson) {
    TfrmMain& f = *form;
    // Widths and positions are settled when the window is shown, so this comes before the
    // measurements.
    form->show();
    EXPECT_EQ(f.PageControlMain->count(), 3);
    EXPECT_EQ(f.PageControlMain->tabText(0), QStringLiteral("Explorer"));
    EXPECT_EQ(f.PageControlMain->tabText(1), QStringLiteral("Inherited"));
    EXPECT_EQ(f.PageControlMain->tabText(2), QStringLiteral("Std Events"));
    EXPECT_EQ(f.PageControlMain->currentWidget(), f.tbshtExplore);
    EXPECT_EQ(f.PageControlProps->currentWidget(), f.tbshtInhProps);
    // A lower bound here, as the pane may open wider; the splitter test further down drives it to
    // exactly 201.
    EXPECT_GE(f.PageControlMain->width(), 201);
    EXPECT_EQ(f.Splitter1->handleWidth(), 8);
    EXPECT_EQ(f.StatusBar1->Panel(0)->width(), 400);
    EXPECT_EQ(f.StatusBar1->Panel(1)->width(), 50);
    EXPECT_EQ(f.StatusBar1->Panel(2)->width(), 50);
    // The same smallest size that the resize test below runs into. The function is static, so no
    // window is needed to ask for it.
    EXPECT_EQ(TfrmMain::WMGetMinMaxInfo(), QSize(657, 440));
}

TEST_F(MainWindowTest, PointingAtACommandKeepsTheStatusPanelsShown) {
    TfrmMain& f = *form;
    form->show();
    // A text that no command sets, to be found unchanged once the mouse has been over the whole
    // list.
    f.StatusBar1->SetPanelText(1, QStringLiteral("Modified"));
    QList<QAction*> commands = f.ToolBar1->actions();
    // The two submenus New1 and BackgroundColor1 are named as well, because a parent menu's list
    // holds the action that opens a submenu but not the submenu's items.
    for (QMenu* menu : {f.File1, f.New1, f.Edit2, f.Code1, f.Options1, f.BackgroundColor1, f.Help1})
        commands << menu->actions();
    for (QAction* command : commands) {
        if (command->isSeparator())
            continue;
        SCOPED_TRACE(command->objectName().toStdString());
        // What the tool bar and the menus do when the mouse rests on a command.
        command->showStatusText(form.get());
        // A Qt status bar hides its ordinary widgets while it shows a temporary message, and
        // status tips arrive as such messages. The bar must therefore hold no message, and its
        // panels must still be visible.
        EXPECT_TRUE(f.StatusBar1->currentMessage().isEmpty());
        for (int i = 0; i < TStatusBar::PanelCount; ++i)
            EXPECT_TRUE(f.StatusBar1->Panel(i)->isVisible()) << i;
    }
    EXPECT_EQ(f.StatusBar1->PanelText(1), QStringLiteral("Modified"));
}

TEST_F(MainWindowTest, TheUserCannotMakeTheWindowOrTheLeftPaneSmaller) {
    TfrmMain& f = *form;
    form->show();
    QApplication::processEvents(); // the window is up before the user drags it
    struct Case {
        // The size the user drags to and the size the window ends up with. Width and height are
        // limited separately: 640 x 700 becomes 657 x 700, and 900 x 300 becomes 900 x 440.
        QSize asked, kept;
    };
    // Sizes above the smallest that the layout allows, which the window system enforces itself.
    const Case cases[] = {{{600, 400}, {657, 440}},
                          {{900, 600}, {900, 600}},
                          {{640, 700}, {657, 700}},
                          {{900, 300}, {900, 440}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.asked.width() << "x" << c.asked.height());
        // As the window system resizes it when the user drags a border.
        f.windowHandle()->resize(c.asked);
        // Lets the resize, and a correction of it, reach the form before its size is read.
        QApplication::processEvents();
        EXPECT_EQ(f.size(), c.kept);
        EXPECT_EQ(f.lblDeclaration->x(), 24);
        // The label starts 24 from the left and is 48 narrower than its panel, which leaves 24 on
        // the right too, so it has to stretch with the window.
        EXPECT_EQ(f.lblDeclaration->width(), f.Panel2->width() - 48);
    }
    // Asks for a left pane of 50. The 58 taken off for the right pane is those 50 plus the 8 of
    // the splitter's handle, so the sizes add up to the window's width and the pane's minimum
    // decides the result.
    f.Splitter1->setSizes({50, f.width() - 58});
    EXPECT_EQ(f.PageControlMain->width(), 201);
}

TEST_F(MainWindowTest, ClosingEmptiesTheClipboardAndTouchesNoTable) {
    // The clipboard is filled first, so that finding it empty after the close means the close
    // emptied it.
    QApplication::clipboard()->setText(QStringLiteral("left over"));
    form->show();
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(QApplication::clipboard()->text().isEmpty());
    EXPECT_EQ(probe.FTable, nullptr);
}

// Whatever escapes a command, also an exception that is no std::exception, ends in an error box
// and the window goes on; nothing unwinds through the event loop.
TEST_F(MainWindowTest, EveryExceptionThatEscapesACommandIsReported) {
    // The two cases take different paths: a std::exception is reported with its own text, while
    // the thrown int carries none and gets a general message.
    const struct {
        const char* what;
        std::function<void()> raise;
        const char* message;
    } cases[] = {
        {"std", [] { throw std::runtime_error("disk full"); }, "disk full"},
        {"other", [] { throw 42; }, "An unexpected error occurred."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedPrompter prompts;
        ScopedModal modal;
        // With no dialog class named, the script takes the dialog as a plain QWidget. Since
        // raise() throws, the return is not reached; it is there to give the lambda its int
        // result.
        modal->Then([&c](QWidget&) -> int {
            c.raise();
            return 0;
        });
        // Triggering the action runs the command through its signal, as a click does, so the
        // exception takes the path it would take in use.
        form->btnNew->trigger(); // the New Project dialog raises it
        // The whole list is compared, so a second box for the same exception would fail the test
        // too.
        EXPECT_EQ(prompts->Texts(PromptKind::Error), QStringList{QString::fromLatin1(c.message)});
        EXPECT_EQ(probe.FTable, nullptr);
    }
}

// Uses no fixture, because MainWindowTest would create its form before the test body could put the
// directory in place.
TEST(MainWindowClose, AnErrorWhileClosingIsReportedAndTheWindowStillCloses) {
    // A directory where the settings file belongs: saving the settings on close fails.
    const QString store = registry::StorePath();
    // A settings file left by an earlier form has to go first, since a directory cannot be created
    // where a file of that name exists.
    QFile::remove(store);
    ASSERT_TRUE(QDir().mkpath(store));
    {
        // Declared before the form, so it outlives it and can still take an error raised while the
        // form is destroyed. The inner block ends both before the directory is removed.
        ScopedPrompter prompts;
        TfrmMain form;
        form.show();
        // The close is accepted although the settings could not be saved; the failure shows up as
        // the single error box counted below.
        EXPECT_TRUE(form.close());
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(prompts->Count(PromptKind::Error), 1);
    }
    // Frees the path again, so that windows created later can save their settings there.
    QDir(store).removeRecursively();
}

} // namespace
