// The window worked from the keyboard and the mouse's context menu: each key through the
// window's real run, the dialogs it opens through the modal seam.
#include "core/Fields.h"
#include "dialogs/AddEvent.h"
#include "dialogs/AddMethod.h"
#include "dialogs/AddMsg.h"
#include "dialogs/AddProp.h"
#include "platform/Prompts.h"
#include "support/ProjectFixture.h"
#include "support/ScriptedModal.h"
#include "support/ScriptedPrompter.h"
#include "wizard/CodeEditor.h"
#include "wizard/TreeNodes.h"
#include "wizard/frmKiv.h"

#include <Qsci/qscicommandset.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTest>
#include <QToolTip>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Sends key, context-menu and tooltip events to the main window and its message dialog, and checks
// what they open, change or leave alone. The rows of KeyCases run in order through PressEveryKey,
// inside the window's modal run and on one shared project, so a row can build on an earlier one:
// the first adds the Size property that a later one deletes. Dialogs are answered by steps queued
// in a ScriptedModal and questions by answers queued in a ScriptedPrompter, both before the key is
// pressed. The tests after that table build their own window or dialog.
QString StoredCode(TfrmMain& frm, const QString& name) {
    TTable& table = *frm.State().FTable;
    // A name that is not in the table gives a null string, so a caller's startsWith check fails
    // instead of reading the code of whichever record is current.
    return table.Locate(fld::Name, name) ? table.FieldByName(fld::Code).AsString() : QString();
}

// A node by the beginning of its caption.
TTreeNode* NodeStartingWith(const QTreeWidget& tree, const QString& start) {
    // The iterator takes a non-const tree, hence the cast; the loop only reads captions. It walks
    // from the top downwards, so the first node in tree order wins when several captions begin
    // alike.
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(&tree)); *it; ++it) {
        if ((*it)->text(0).startsWith(start))
            return *it;
    }
    return nullptr;
}

// A result the window has already set wins; 2 stands in only while the result is still zero, so a
// step that ends with this never returns zero.
int Cancel(QWidget& window) {
    return ScriptedModal::Result(window) ? ScriptedModal::Result(window) : 2;
}

// PressEveryKey calls focus and check unconditionally, so each row must fill them. An empty before
// or script is skipped, and a null node leaves the selection as it is.
struct KeyCase {
    const char* what;
    const char* node;                         // the caption of the node selected first
    // May do more than name a widget: the rows for the event lists also turn to the right tab page
    // and select an item here.
    std::function<QWidget*(TfrmMain&)> focus; // where the key is pressed
    std::function<void(TfrmMain&)> before;    // after the selection, before the key
    QKeySequence key;
    std::function<void(ScriptedModal&, ScriptedPrompter&)> script; // what the key opens
    std::function<void(TfrmMain&, ScriptedModal&, ScriptedPrompter&)> check;
};

QWidget* Tree(TfrmMain& f) {
    return f.tvExplore;
}
QWidget* Editor(TfrmMain& f) {
    return f.memoCode;
}

// Makes the script of a row that only needs to see dialog D open: one queued step, which expects a
// D and hands it to Cancel.
template <class D> std::function<void(ScriptedModal&, ScriptedPrompter&)> Opens() {
    return [](ScriptedModal& modal, ScriptedPrompter&) { modal.Then<D>(Cancel); };
}

// The lambda keeps the bare pointer, so the name passed in must outlive the table; the rows pass
// string literals, which do.
std::function<void(TfrmMain&, ScriptedModal&, ScriptedPrompter&)> Shown(const char* dialog) {
    return [dialog](TfrmMain&, ScriptedModal& modal, ScriptedPrompter& prompts) {
        // The list also holds the dialogs of earlier rows, so the last entry is the one to
        // compare. That entry could be left from an earlier row with the same dialog; the Pending
        // check in PressEveryKey is what shows that this row's step was used.
        ASSERT_FALSE(modal.Shown().isEmpty());
        EXPECT_EQ(modal.Shown().constLast(), QString::fromLatin1(dialog));
        EXPECT_EQ(prompts.Count(), 0);
    };
}

void Press(QWidget* target, const QKeySequence& key) {
    // Only the first combination of the sequence is sent, so a row's key must be a single chord.
    // Ctrl+Shift+P is split into Key_P and the two modifiers, the form keyClick takes.
    const QKeyCombination combination = key[0];
    QTest::keyClick(target, combination.key(), combination.keyboardModifiers());
}

const KeyCase KeyCases[] = {
    {"Ctrl+Shift+P in the tree: New Property",
     "Published",
     Tree,
     {},
     QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P),
     [](ScriptedModal& modal, ScriptedPrompter&) {
         modal.Then<TfrmAddProp>([](TfrmAddProp& d) {
             d.editPropName->setText(QStringLiteral("Size"));
             d.cmbDataType->setCurrentText(QStringLiteral("Integer"));
             // The click goes through the dialog's own OK handling, so the result has to be read
             // after it.
             d.btnOK->click();
             return ScriptedModal::Result(d);
         });
     },
     [](TfrmMain& f, ScriptedModal&, ScriptedPrompter&) {
         // The caption joins the name and the type typed into the dialog. The later row that
         // deletes a declaration selects this very node.
         EXPECT_NE(FindNode(*f.tvExplore, QStringLiteral("Size: Integer")), nullptr);
     }},
    {"Ctrl+Shift+E in the tree: New Event",
     "Protected",
     Tree,
     {},
     QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E),
     Opens<TfrmAddEvent>(),
     Shown("TfrmAddEvent")},
    {"Ctrl+Shift+M in the editor: New Method",
     "Public",
     Editor,
     {},
     QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M),
     Opens<TfrmAddMethod>(),
     Shown("TfrmAddMethod")},
    {"Ctrl+Shift+H in the tree: New Message Handler",
     "Protected",
     Tree,
     {},
     QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_H),
     Opens<TfrmAddMsg>(),
     Shown("TfrmAddMsg")},
    // A dialog opened without a scripted step fails the test by itself.
    {"a declaration key where the command is off does nothing",
     "Private",
     Tree,
     {},
     QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P),
     {},
     [](TfrmMain&, ScriptedModal&, ScriptedPrompter& prompts) { EXPECT_EQ(prompts.Count(), 0); }},
    {"Delete in the editor deletes a character, not the declaration",
     "Create;",
     Editor,
     [](TfrmMain& f) { f.memoCode->setCursorPosition(0, 0); },
     QKeySequence(Qt::Key_Delete),
     {},
     [](TfrmMain& f, ScriptedModal&, ScriptedPrompter& prompts) {
         EXPECT_TRUE(f.memoCode->CodeText().startsWith(QStringLiteral("onstructor")));
         // The same key deletes a declaration when the tree has the focus; here the node must stay
         // and no question may be asked.
         EXPECT_NE(NodeStartingWith(*f.tvExplore, QStringLiteral("Create;")), nullptr);
         EXPECT_EQ(prompts.Count(), 0);
     }},
    {"Ctrl+S in the editor saves the code without a question",
     "Create;",
     Editor,
     [](TfrmMain& f) {
         f.memoCode->setCursorPosition(0, 0);
         QTest::keyClicks(f.memoCode, QStringLiteral("X"));
         // The typed character must first mark the code as modified, or finding the flag clear
         // after Ctrl+S would prove nothing.
         ASSERT_TRUE(f.State().FModified);
     },
     QKeySequence(Qt::CTRL | Qt::Key_S),
     {},
     [](TfrmMain& f, ScriptedModal&, ScriptedPrompter& prompts) {
         // The Delete row before this one turned "constructor" into "onstructor", and the X typed
         // at the start makes it "Xonstructor". The check therefore depends on the order of the
         // two rows, and it reads the table, not the editor.
         EXPECT_TRUE(StoredCode(f, QStringLiteral("Create")).startsWith(QStringLiteral("Xon")));
         EXPECT_FALSE(f.State().FModified);
         EXPECT_EQ(prompts.Count(), 0);
     }},
    {"Delete on a default member does nothing",
     "Destroy;",
     Tree,
     {},
     QKeySequence(Qt::Key_Delete),
     {},
     [](TfrmMain& f, ScriptedModal&, ScriptedPrompter& prompts) {
         EXPECT_NE(NodeStartingWith(*f.tvExplore, QStringLiteral("Destroy;")), nullptr);
         EXPECT_EQ(prompts.Count(), 0);
     }},
    {"Delete on a declaration deletes it after the No-default question",
     "Size: Integer",
     Tree,
     {},
     QKeySequence(Qt::Key_Delete),
     [](ScriptedModal&, ScriptedPrompter& prompts) { prompts.AnswerConfirm(mrYes); },
     [](TfrmMain& f, ScriptedModal&, ScriptedPrompter& prompts) {
         // Asserted before Last is read, which needs a question to have been recorded.
         ASSERT_EQ(prompts.Count(PromptKind::Confirm), 1);
         // With No as the default button, confirming without reading keeps the declaration.
         EXPECT_EQ(prompts.Last().DefaultButton, mrNo);
         EXPECT_EQ(FindNode(*f.tvExplore, QStringLiteral("Size: Integer")), nullptr);
     }},
    {"Enter in the Inherited Events list overrides the event",
     nullptr,
     [](TfrmMain& f) -> QWidget* {
         // The list sits on a page inside another page, so both tabs must be current before it is
         // visible and can take the focus.
         f.PageControlMain->setCurrentWidget(f.tbshtInherited);
         f.PageControlProps->setCurrentWidget(f.tbshtInhEvents);
         f.tvInhEvents->setCurrentItem(f.tvInhEvents->topLevelItem(0));
         return f.tvInhEvents;
     },
     {},
     QKeySequence(Qt::Key_Return),
     [](ScriptedModal& modal, ScriptedPrompter&) {
         modal.Then<TfrmAddEvent>([](TfrmAddEvent& d) {
             // The step is handed only the dialog, so the window is reached through the global
             // frmMain. The flag tells this way into TfrmAddEvent from the one through the Std
             // Events list.
             EXPECT_TRUE(frmMain->State().FInheritedEvent);
             return Cancel(d);
         });
     },
     Shown("TfrmAddEvent")},
    {"Enter in the Std Events list publishes the event",
     nullptr,
     [](TfrmMain& f) -> QWidget* {
         f.PageControlMain->setCurrentWidget(f.TabSheet1);
         f.tvStdEvents->setCurrentItem(f.tvStdEvents->topLevelItem(0));
         // This row presses Key_Enter, the keypad's key in Qt, while the inherited list gets
         // Key_Return, so the two rows cover both Enter keys.
         return f.tvStdEvents;
     },
     {},
     QKeySequence(Qt::Key_Enter),
     [](ScriptedModal& modal, ScriptedPrompter&) {
         modal.Then<TfrmAddEvent>([](TfrmAddEvent& d) {
             EXPECT_TRUE(frmMain->State().FStdEvent);
             return Cancel(d);
         });
     },
     Shown("TfrmAddEvent")},
};

} // namespace

// Inside the window's modal run: the project, then every key of the table.
void PressEveryKey(TfrmMain& frm, const QString& dbPath, ScriptedModal& modal,
                   ScriptedPrompter& prompts) {
    // A panel publishes some of the standard events and leaves the key events to publish.
    OpenNewTable(frm, dbPath);
    WriteNewProjectTree(frm, QStringLiteral("TMyPanel"), QStringLiteral("TPanel"));
    // Qt reports a focus widget only for the active window, so without this the focus check below
    // would see null.
    QApplication::setActiveWindow(&frm);
    // The new tree has the focus: Down walks from the class node at once.
    EXPECT_EQ(QApplication::focusWidget(), frm.tvExplore);
    EXPECT_EQ(frm.tvExplore->currentItem(), ClassNode(frm));
    QTest::keyClick(frm.tvExplore, Qt::Key_Down);
    EXPECT_EQ(frm.tvExplore->currentItem(), SectionNode(frm, 0));
    // The two list rows select topLevelItem(0), which is null in an empty list, so both lists are
    // checked before the table starts.
    ASSERT_GT(frm.tvInhEvents->topLevelItemCount(), 0);
    ASSERT_GT(frm.tvStdEvents->topLevelItemCount(), 0);

    // A failed ASSERT in this loop ends the whole table, while one inside a row's lambda ends just
    // that lambda and the loop goes on.
    for (const KeyCase& c : KeyCases) {
        SCOPED_TRACE(c.what);
        if (c.node) {
            // Looked up afresh for each row, because earlier rows add and delete nodes and a kept
            // pointer could dangle.
            TTreeNode* node = NodeStartingWith(*frm.tvExplore, QString::fromLatin1(c.node));
            ASSERT_NE(node, nullptr);
            frm.tvExplore->setCurrentItem(node);
        }
        QWidget* target = c.focus(frm);
        target->setFocus();
        if (c.before)
            c.before(frm);
        // Questions raised by the selection or by before are dropped here, so the counts in check
        // cover the key press alone. The script comes after, since it queues the answer the key
        // will need.
        prompts.Clear();
        if (c.script)
            c.script(modal, prompts);
        Press(target, c.key);
        c.check(frm, modal, prompts);
        // A step still waiting means that the expected dialog did not open; left in the queue, it
        // would also meet the next row's dialog.
        EXPECT_EQ(modal.Pending(), 0);
    }
}

TEST(Keys, EveryKeyRunsItsCommandWhereItBelongs) {
    ScopedPrompter prompts;
    ScopedModal modal;
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    // Queued before RunExpert, which shows the main window through the modal seam and so runs this
    // step. The captures by reference hold because the step runs while RunExpert is still on the
    // stack.
    modal->Then<TfrmMain>([&](TfrmMain& frm) {
        PressEveryKey(frm, temp.filePath(QStringLiteral("MyPanel.DB")), *modal, *prompts);
        return 2;
    });
    RunExpert();
    EXPECT_EQ(modal->Shown().value(0), QStringLiteral("TfrmMain"));
}

// Reopened, the tree has the focus as it has after New Project.
TEST(Keys, OpenProjectLeavesTheFocusOnTheClassNode) {
    QString path;
    {
        ProjectFixture fixture;
        path = fixture.DbPath;
        // The fixture's window lets go of the project first, so that the second window opens it
        // from its file.
        fixture.Form.btnCloseProjectClick(nullptr);
        TfrmMain frm;
        frm.show();
        QApplication::setActiveWindow(&frm);
        frm.memoCode->setFocus(); // somewhere else first
        ScopedPrompter prompts;
        prompts->AnswerOpenFile(path);
        frm.btnOpen->trigger();
        // Asks the window for its own focus widget, which does not depend on the window being the
        // active one.
        EXPECT_EQ(frm.focusWidget(), frm.tvExplore);
        EXPECT_EQ(frm.tvExplore->currentItem(), ClassNode(frm));
        frm.btnCloseProjectClick(nullptr);
    }
}

// The editor's own keys stay the editor's: no command of the window takes one of them.
TEST(Keys, TheWindowsKeysAreNoneOfTheEditorsOwn) {
    TfrmMain frm;
    const QList<QAction*> items = {frm.mnuProperty1, frm.mnuEvent1,           frm.mnuMethod1,
                                   frm.mnuMsg1,      frm.mnuSaveCodeChanges1, frm.mnuKivHelp1};
    for (QAction* item : items) {
        SCOPED_TRACE(item->objectName().toStdString());
        // An empty shortcut has no first combination to read below, and it would leave the
        // action's key unchecked.
        ASSERT_FALSE(item->shortcut().isEmpty());
        const int key = item->shortcut()[0].toCombined();
        const QsciCommand* bound = frm.memoCode->standardCommands()->boundTo(key);
        // The message is built only when the comparison fails, that is when bound is not null, so
        // description is not called through a null pointer.
        EXPECT_EQ(bound, nullptr) << bound->description().toStdString();
    }
}

TEST(Keys, TheContextMenuOfANodeOffersTheCommandsEnabledForIt) {
    ProjectFixture fixture;
    TfrmMain& frm = fixture.Form;
    frm.show();
    struct Case {
        const char* node;
        QStringList entries;
    };
    const Case cases[] = {
        {"Protected", {"New Property", "New Event", "New Method", "New Message Handler"}},
        {"Published", {"New Property", "New Event"}},
        {"Create;", {}},
        {"TMyEdit: TEdit", {}},
        {"Private", {"New Method"}}, // last: its entry is run below
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node);
        TTreeNode* node = NodeStartingWith(*frm.tvExplore, QString::fromLatin1(c.node));
        ASSERT_NE(node, nullptr);
        // Selecting a different node first makes the currentItem check below prove that the right
        // click moved the selection.
        frm.tvExplore->setCurrentItem(ClassesNode(frm)); // the right click selects
        // visualItemRect answers in viewport coordinates, so the event goes to the viewport, with
        // the global position mapped from the same point.
        const QPoint at = frm.tvExplore->visualItemRect(node).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at,
                                frm.tvExplore->viewport()->mapToGlobal(at));
        QApplication::sendEvent(frm.tvExplore->viewport(), &event);
        EXPECT_EQ(frm.tvExplore->currentItem(), node);
        QStringList shown;
        // No menu and a hidden menu both count as an empty list, which is what the rows with no
        // entries expect.
        if (frm.NodeMenu && frm.NodeMenu->isVisible()) {
            for (const QAction* a : frm.NodeMenu->actions())
                shown << a->text();
        }
        EXPECT_EQ(shown, c.entries);
    }
    ScopedModal modal;
    modal->Then<TfrmAddMethod>(Cancel);
    ASSERT_TRUE(frm.NodeMenu);
    // The menu is still the one of the last case, Private, whose single entry is New Method; that
    // is why this dialog is expected.
    frm.NodeMenu->actions().constFirst()->trigger();
    EXPECT_EQ(modal->Shown(), QStringList{QStringLiteral("TfrmAddMethod")});
    frm.NodeMenu->hide();
}

TEST(Keys, ACutCaptionShowsWhollyAsATooltip) {
    ProjectFixture fixture;
    TfrmMain& frm = fixture.Form;
    frm.show();
    TDecRecord method;
    method.DeclareType = dtMethod;
    method.Name = QStringLiteral("Recount");
    method.Desc =
        QStringLiteral("procedure Recount(const FirstValue, SecondValue, ThirdValue: Integer);");
    method.ImgIndex = img::WriteMember;
    TTreeNode* cut = frm.AddDecNode(SectionNode(frm, 2), method);
    ASSERT_NE(cut, nullptr);
    // The section node, with its short caption, is the counterexample: a tooltip shown for any
    // node at all would fail on it.
    for (TTreeNode* node : {cut, SectionNode(frm, 2)}) {
        const bool isCut = node == cut;
        SCOPED_TRACE(node->text(0).toStdString());
        const QPoint at = frm.tvExplore->visualItemRect(node).center();
        QHelpEvent event(QEvent::ToolTip, at, frm.tvExplore->viewport()->mapToGlobal(at));
        QApplication::sendEvent(frm.tvExplore->viewport(), &event);
        // A Qt event starts out accepted, so the section node passes only if the event gets
        // ignored on its way.
        EXPECT_EQ(event.isAccepted(), isCut);
        if (isCut) {
            EXPECT_EQ(QToolTip::text(), node->text(0));
        }
    }
    QToolTip::hideText();
}

TEST(Keys, TheStdEventsTabSaysWhyItIsEmpty) {
    const struct {
        const char* ancestor;
        bool note;
    } cases[] = {{"TEdit", true}, {"TPanel", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ancestor);
        ProjectFixture fixture(QStringLiteral("TMine"), QString::fromLatin1(c.ancestor));
        TfrmMain& frm = fixture.Form;
        frm.show();
        // isVisible is true only when the label's page is the current one and the window is shown,
        // so the tab is turned to first.
        frm.PageControlMain->setCurrentWidget(frm.TabSheet1);
        EXPECT_EQ(frm.lblNoStdEvents->isVisible(), c.note);
        if (c.note) {
            EXPECT_EQ(frm.lblNoStdEvents->text(),
                      QStringLiteral("TEdit publishes every standard event"));
        }
        frm.btnCloseProjectClick(nullptr);
        // With the project closed the note must go too. For TPanel it was hidden already, so TEdit
        // is the case that tests this.
        EXPECT_FALSE(frm.lblNoStdEvents->isVisible());
    }
}

// Picking a message, by Enter or a double-click, picks the record type its library declares
// for it.
TEST(Keys, PickingAMessagePicksItsRecordType) {
    const struct {
        TTarget target;
        const char* message;
        const char* type;
    } cases[] = {
        {tgVcl, "WM_KILLFOCUS", "TWMKillFocus"}, {tgVcl, "WM_LBUTTONDOWN", "TWMLButtonDown"},
        {tgVcl, "WM_DDE_ACK", "TWMDDE_Ack"},     {tgVcl, "CM_MOUSEENTER", "TMessage"},
        {tgLcl, "LM_KILLFOCUS", "TLMKillFocus"}, {tgLcl, "CM_MOUSEWHEEL", "TCMMouseWheel"},
        {tgLcl, "LM_DRAGSTART", "TLMessage"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        TWizardState state;
        state.FTarget = c.target;
        TfrmAddMsg dialog(state);
        dialog.show();
        // None of the rows expects TWMPaint, so a pick that left the type box alone would fail
        // each of them.
        dialog.cmbMsgType->setCurrentText(QStringLiteral("TWMPaint")); // an earlier choice
        const auto found =
            dialog.lbWMsgs->findItems(QString::fromLatin1(c.message), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        dialog.lbWMsgs->setCurrentItem(found.first());
        QTest::keyClick(dialog.lbWMsgs, Qt::Key_Return); // as a double-click picks it
        // Enter in the list must pick the message without closing the dialog, as it would if it
        // pressed a default button.
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.editMsgName->text(), QString::fromLatin1(c.message));
        EXPECT_EQ(dialog.cmbMsgType->currentText(), QString::fromLatin1(c.type));
    }
}
