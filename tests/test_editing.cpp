// Selecting explorer nodes, the declaration commands they enable, and editing a member's code.
#include "support/ProjectFixture.h"
#include "support/ScriptedModal.h"
#include "support/ScriptedPrompter.h"
#include "support/SqlFile.h"
#include "wizard/frmKiv.h"

#include "core/Declarations.h"
#include "dialogs/AddEvent.h"
#include "platform/Table.h"
#include "wizard/CodeEditor.h"
#include "wizard/StatusBar.h"
#include "wizard/TreeNodes.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// Exercises the main form as a user would: selecting explorer nodes, typing into the code editor,
// saving, undoing, leaving with pending edits and redeclaring events. Most tests start from
// EditingProject, which fills a new project with differing declarations and leaves the class node
// selected. Typed keys mark the code as modified while SetCodeText does not, and the tests use
// that difference to tell user edits from text the wizard sets. Results are read from the form's
// state, its paired buttons and menu items, the recorded prompts and the table. Reading stored
// code moves the table's cursor, so checks on the current record have to come first.
const QString none;
const QString fCode = QStringLiteral("Code");

// The events go straight to the widget and are handled before the call returns, so neither focus
// nor a visible window is needed. The key code and the text are separate: the text is what an
// editor inserts.
void PressKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(target, &release);
}

// Qt's codes for letter keys are those of the capitals, so 'x' is sent with the code of 'X' while
// the text stays "x".
void Type(QWidget* target, const QString& text) {
    for (const QChar c : text)
        PressKey(target, c.toUpper().unicode(), Qt::NoModifier, QString(c));
}

// A project with one declaration of every kind the commands tell apart.
struct EditingProject {
    EditingProject() {
        TfrmMain& f = p.Form;
        // Name and description are both set to desc, and the declaration to "decl of " plus desc,
        // so a label showing the wrong record is recognised at once. A parentKey of 0 means a
        // declaration that stands by itself.
        auto add = [&](TTreeNode* folder, TDecType kind, const QString& desc, int image,
                       int parentKey, const QString& code) {
            TTreeNode* node =
                f.AddDecNode(folder, kind, desc, desc, none, none, none,
                             QStringLiteral("decl of ") + desc, code, image, 0, parentKey);
            EXPECT_TRUE(node) << desc.toStdString();
            return node;
        };
        // Added first, because the field and the reader need its key as their parent.
        Value = add(SectionNode(f, 3), dtProperty, QStringLiteral("Value: Integer"), 11, 0, none);
        const int valueKey = NodeKey(Value);
        Field = add(SectionNode(f, 0), dtIntVariable, QStringLiteral("FValue: Integer"), 2,
                    valueKey, none);
        Reader =
            add(SectionNode(f, 1), dtNReadMethod, QStringLiteral("GetValue: Integer"), 12, valueKey,
                QStringLiteral("function TMyEdit.GetValue: Integer;\r\nbegin\r\n"
                               "  Result := FValue;\r\nend;\r\n"));
        DoIt = add(SectionNode(f, 2), dtMethod, QStringLiteral("DoIt"), 13, 0,
                   QStringLiteral("procedure TMyEdit.DoIt;\r\nbegin\r\nend;\r\n"));
        // Has the same image, 12, as Reader but no parent. The pair shows that Delete depends on
        // more than the image: it is on for Run and off for Reader.
        Run = add(SectionNode(f, 2), dtMethod, QStringLiteral("Run: Boolean"), 12, 0,
                  QStringLiteral("function TMyEdit.Run: Boolean;\r\nbegin\r\nend;\r\n"));
        Constant = add(ConstVarNode(f), dtConstant, QStringLiteral("WM_PING = WM_APP + 1;"), 2,
                       NodeKey(DoIt), none);
        // Images 7 to 10 go into Unused[0] to Unused[3], so image 7 is at index 0 and image 10 at
        // index 3.
        for (int image = 7; image <= 10; ++image)
            Unused[image - 7] = add(SectionNode(f, 2), dtMethod,
                                    QStringLiteral("image %1").arg(image), image, 0, none);
        // Image 14 lies above 12 and 13, the two whose code the editor shows, and has a branch of
        // its own in the selection test.
        Odd = add(SectionNode(f, 2), dtMethod, QStringLiteral("image 14"), 14, 0, none);
        // Create and Destroy come with a new project, so they are looked up by their node text and
        // not added.
        Create = FindNode(*f.tvExplore, QStringLiteral("Create; override;"));
        Destroy = FindNode(*f.tvExplore, QStringLiteral("Destroy; override;"));
        // Adding nodes may move the selection, so every test is started from the class node.
        Select(ClassNode(f));
    }

    TfrmMain& Form() { return p.Form; }
    TTable& Table() { return *p.Form.State().FTable; }
    void Select(TTreeNode* node) { p.Form.tvExplore->setCurrentItem(node); }
    // Moves the form's own cursor to the node's record. If the key is not found, the failure is
    // noted and the value read is that of whatever record is current.
    QString StoredCode(const TTreeNode* node) {
        EXPECT_TRUE(Table().Locate(QStringLiteral("Key"), NodeKey(node)));
        return Table().FieldByName(fCode).AsString();
    }

    ProjectFixture p;
    // The nodes belong to the tree inside p, so these pointers hold until the project is closed; a
    // test that closes it has to note the keys beforehand.
    TTreeNode* Value = nullptr;
    TTreeNode* Field = nullptr;
    TTreeNode* Reader = nullptr;
    TTreeNode* DoIt = nullptr;
    TTreeNode* Run = nullptr;
    TTreeNode* Constant = nullptr;
    TTreeNode* Unused[4] = {};
    TTreeNode* Odd = nullptr;
    TTreeNode* Create = nullptr;
    TTreeNode* Destroy = nullptr;
};

// Checks that a tool button and its menu item agree, then returns the button's state; a mismatch
// fails the test even when the caller's own expectation is met.
bool PairOn(const QAction* button, const QAction* menuItem) {
    EXPECT_EQ(button->isEnabled(), menuItem->isEnabled())
        << button->objectName().toStdString() << " and its menu item differ";
    return button->isEnabled();
}

// Three signs have to agree: the state flag, the status bar panel, which holds a single space and
// not an empty text, and the Save pair.
void ExpectUnmodified(TfrmMain& f) {
    EXPECT_FALSE(f.State().FModified);
    EXPECT_EQ(f.StatusBar1->PanelText(1), QStringLiteral(" "));
    EXPECT_FALSE(PairOn(f.btnSaveChanges, f.mnuSaveCodeChanges1));
}

// Says nothing about Undo, which can be off while the code still counts as modified, as it is
// right after an undo.
void ExpectModified(TfrmMain& f) {
    EXPECT_TRUE(f.State().FModified);
    EXPECT_EQ(f.StatusBar1->PanelText(1), QStringLiteral("Modified"));
    EXPECT_TRUE(PairOn(f.btnSaveChanges, f.mnuSaveCodeChanges1));
}

} // namespace

// The declaration commands by the selected node's image, and what the selection shows.
TEST(Editing, SelectionSwitchesTheCommandsByImageAndMovesTheCursor) {
    EditingProject e;
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    TfrmMain& f = e.Form();
    // Node is a function, so the node is looked up when its row is reached.
    struct Row {
        const char* What;
        std::function<TTreeNode*()> Node;
        bool Prop, Event, Method, Msg, Delete;
    };
    // The order of the rows matters, because image 14 keeps the commands of the row before it.
    // After the user procedure that leaves Delete alone on; after Published it leaves New Property
    // and New Event on.
    const Row rows[] = {
        // The class node is already selected, so its row cannot come first.
        {"Private (3)", [&] { return SectionNode(f, 0); }, false, false, true, false, false},
        {"class node (0)", [&] { return ClassNode(f); }, false, false, false, false, false},
        {"Public (5)", [&] { return SectionNode(f, 2); }, true, true, true, false, false},
        {"root folder (1)", [&] { return ClassesNode(f); }, false, false, false, false, false},
        {"Protected (4)", [&] { return SectionNode(f, 1); }, true, true, true, true, false},
        {"field (2)", [&] { return e.Field; }, false, false, false, false, false},
        {"Public (5)", [&] { return SectionNode(f, 2); }, true, true, true, false, false},
        {"constant (2)", [&] { return e.Constant; }, false, false, false, false, false},
        {"Published (6)", [&] { return SectionNode(f, 3); }, true, true, false, false, false},
        {"image 7", [&] { return e.Unused[0]; }, false, false, false, false, false},
        {"Protected again (4)", [&] { return SectionNode(f, 1); }, true, true, true, true, false},
        {"image 8", [&] { return e.Unused[1]; }, false, false, false, false, false},
        {"image 9", [&] { return e.Unused[2]; }, false, false, false, false, false},
        {"image 10", [&] { return e.Unused[3]; }, false, false, false, false, false},
        {"user property (11)", [&] { return e.Value; }, false, false, false, false, true},
        {"dependent reader (12)", [&] { return e.Reader; }, false, false, false, false, false},
        {"user function (12)", [&] { return e.Run; }, false, false, false, false, true},
        {"default member (13)", [&] { return e.Create; }, false, false, false, false, false},
        {"user procedure (13)", [&] { return e.DoIt; }, false, false, false, false, true},
        // An image without a kind leaves every command as it was.
        {"image 14", [&] { return e.Odd; }, false, false, false, false, true},
        {"Published (6)", [&] { return SectionNode(f, 3); }, true, true, false, false, false},
        {"image 14 again", [&] { return e.Odd; }, true, true, false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.What);
        TTreeNode* node = row.Node();
        ASSERT_TRUE(node);
        // Kept for the rows with image 14, which must leave the declaration label as the previous
        // node set it.
        const QString labelBefore = f.lblDeclaration->text();
        // A changed editor must not survive the selection, nor raise a question (nothing typed).
        f.memoCode->SetCodeText(QStringLiteral("left over"));
        ScopedPrompter prompts;
        e.Select(node);
        EXPECT_EQ(prompts->Count(), 0);
        EXPECT_TRUE(node->isSelected());
        EXPECT_EQ(PairOn(f.btnNewProp, f.mnuProperty1), row.Prop);
        EXPECT_EQ(PairOn(f.btnNewEvent, f.mnuEvent1), row.Event);
        EXPECT_EQ(PairOn(f.btnNewMethod, f.mnuMethod1), row.Method);
        EXPECT_EQ(PairOn(f.btnNewMsg, f.mnuMsg1), row.Msg);
        EXPECT_EQ(PairOn(f.btnDelete, f.mnuDeletePropEvent1), row.Delete);
        ExpectUnmodified(f);

        const int image = NodeImage(node);
        // Functions and procedures have code of their own, so the editor accepts typing for images
        // 12 and 13 and is read-only for the rest, the dependent reader and the default member
        // included.
        const bool withCode = image == 12 || image == 13;
        EXPECT_EQ(f.memoCode->isReadOnly(), !withCode);
        // For such an image the editor is emptied, but the label is not refreshed; the checks
        // against the current record are skipped.
        if (image > 13) {
            EXPECT_EQ(f.memoCode->CodeText(), QString());
            EXPECT_EQ(f.lblDeclaration->text(), labelBefore);
            continue;
        }
        // The cursor invariant: the current record is the selected node's.
        TTable& table = e.Table();
        EXPECT_EQ(table.FieldByName(QStringLiteral("Key")).AsInteger(), NodeKey(node));
        EXPECT_EQ(f.lblDeclaration->text(),
                  table.FieldByName(QStringLiteral("Declaration")).AsString());
        EXPECT_EQ(f.memoCode->CodeText(), withCode ? table.FieldByName(fCode).AsString() : none);
    }
}

TEST(Editing, LeavingModifiedCodeAsksOnceAndYesStoresItInTheRecordLeft) {
    // Each answer gets a new project, so the Yes run cannot leave stored text behind for the No
    // run.
    for (const TModalResult answer : {mrYes, mrNo}) {
        SCOPED_TRACE(answer == mrYes ? "Yes" : "No");
        EditingProject e;
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        TfrmMain& f = e.Form();
        e.Select(e.Create);
        // Create is already the selected node, so reading its record does not take the cursor away
        // from it.
        const QString original = e.StoredCode(e.Create);
        Type(f.memoCode, QStringLiteral("xy"));
        const QString edited = f.memoCode->CodeText();
        // The keys land before the first character, because selecting a node leaves the text
        // cursor at the start of its code.
        ASSERT_EQ(edited, QStringLiteral("xy") + original);
        ExpectModified(f);
        EXPECT_TRUE(PairOn(f.btnUndo, f.mnuUndo1));

        ScopedPrompter prompts;
        // Queued before the selection changes, since the question is raised while setCurrentItem
        // is still running.
        prompts->AnswerConfirm(answer);
        e.Select(e.Destroy);
        EXPECT_EQ(prompts->Texts(),
                  QStringList{QStringLiteral(
                      "Code has been changed for Create.\r\nDo you want to save changes?")});
        // The editor has to show the code of the newly selected node whatever the answer was.
        EXPECT_EQ(f.memoCode->CodeText(), e.StoredCode(e.Destroy));
        EXPECT_FALSE(f.memoCode->isReadOnly());
        ExpectUnmodified(f);
        EXPECT_FALSE(PairOn(f.btnUndo, f.mnuUndo1));
        // With Yes the edit must be in the record of Create, although the selection has moved on
        // to Destroy by the time it is read; with No that record keeps its old text.
        EXPECT_EQ(e.StoredCode(e.Create), answer == mrYes ? edited : original);
    }
}

TEST(Editing, SaveStoresWithoutAQuestionAndSwitchesSaveAndUndoOff) {
    // Pointers to members let the same steps run once through the tool button and once through the
    // menu item.
    const std::pair<const char*, QAction * TfrmMain::*> commands[] = {
        {"tool button", &TfrmMain::btnSaveChanges}, {"menu item", &TfrmMain::mnuSaveCodeChanges1}};
    for (const auto& [name, command] : commands) {
        SCOPED_TRACE(name);
        EditingProject e;
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        TfrmMain& f = e.Form();
        e.Select(e.DoIt);
        Type(f.memoCode, QStringLiteral("{x}"));
        const QString edited = f.memoCode->CodeText();
        ScopedPrompter prompts;
        (f.*command)->trigger();
        EXPECT_EQ(prompts->Count(), 0);
        ExpectUnmodified(f);
        EXPECT_FALSE(PairOn(f.btnUndo, f.mnuUndo1));
        // The record is still the current one: saving did not move the cursor.
        EXPECT_EQ(e.Table().FieldByName(fCode).AsString(), edited);
        // Read again after an explicit Locate, which confirms that the text is stored under the
        // key of DoIt itself.
        EXPECT_EQ(e.StoredCode(e.DoIt), edited);

        // Nothing modified: Save does nothing, and leaving the node asks nothing.
        e.Select(e.DoIt->parent());
        e.Select(e.DoIt);
        // Puts text into the editor that differs from the record without marking it modified,
        // which is the state the next two steps need.
        f.memoCode->SetCodeText(QStringLiteral("set by the wizard"));
        // The handler is called directly, because trigger() does nothing on a disabled action and
        // would not show whether the handler itself checks the flag.
        f.btnSaveChangesClick(f.btnSaveChanges);
        e.Select(e.Run);
        EXPECT_EQ(prompts->Count(), 0);
        EXPECT_EQ(e.StoredCode(e.DoIt), edited);
    }
}

TEST(Editing, OnlyUserKeysInAnEditableEditorMarkTheCodeModified) {
    EditingProject e;
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    TfrmMain& f = e.Form();
    // Gives the Ctrl+V below something to insert, so an editor that accepted the paste would show
    // "pasted".
    QApplication::clipboard()->setText(QStringLiteral("pasted"));

    // The read-only editor of a property: keys change nothing and mark nothing.
    e.Select(e.Value);
    ASSERT_TRUE(f.memoCode->isReadOnly());
    Type(f.memoCode, QStringLiteral("ab"));
    PressKey(f.memoCode, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    PressKey(f.memoCode, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
    // Ctrl+V carries the control character 0x16 as its text; neither a paste nor that character
    // may get into the read-only editor.
    PressKey(f.memoCode, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
    EXPECT_EQ(f.memoCode->CodeText(), QString());
    ExpectUnmodified(f);
    EXPECT_FALSE(PairOn(f.btnUndo, f.mnuUndo1));

    // Text the wizard puts into an editable editor is no edit.
    e.Select(e.DoIt);
    f.memoCode->SetCodeText(QStringLiteral("begin\r\nend;\r\n"));
    // Setting the text also has to leave the editor's own modified mark off and its undo history
    // empty, or Undo could bring back the code of an earlier node.
    EXPECT_FALSE(f.memoCode->isModified());
    EXPECT_FALSE(f.memoCode->CanUndo());
    ExpectUnmodified(f);
    EXPECT_FALSE(PairOn(f.btnUndo, f.mnuUndo1));

    // A key counts even when it changes no text: Backspace at the very start.
    f.memoCode->setCursorPosition(0, 0);
    // The mark follows the key press and not a comparison of texts, so the code counts as modified
    // although the next check finds it unchanged.
    PressKey(f.memoCode, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
    EXPECT_EQ(f.memoCode->CodeText(), QStringLiteral("begin\r\nend;\r\n"));
    ExpectModified(f);
}

TEST(Editing, UndoRevertsTheLastEditAndSwitchesUndoOff) {
    EditingProject e;
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    TfrmMain& f = e.Form();
    e.Select(e.DoIt);
    const QString original = f.memoCode->CodeText();
    // The three letters form a single undo step: one Undo brings back the original text and leaves
    // nothing more to undo.
    Type(f.memoCode, QStringLiteral("abc"));
    ASSERT_NE(f.memoCode->CodeText(), original);
    ASSERT_TRUE(PairOn(f.btnUndo, f.mnuUndo1));
    f.mnuUndo1->trigger();
    EXPECT_EQ(f.memoCode->CodeText(), original);
    EXPECT_FALSE(PairOn(f.btnUndo, f.mnuUndo1));
    // The text equals the stored code again, yet the flag stays set, so Save remains available and
    // leaving the node still asks.
    EXPECT_TRUE(f.State().FModified) << "undo writes nothing back";
}

// Typing right after a save starts a new undo step: Undo can never go behind the stored text.
TEST(Editing, UndoAfterASaveKeepsTheSavedText) {
    EditingProject e;
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    TfrmMain& f = e.Form();
    e.Select(e.DoIt);
    Type(f.memoCode, QStringLiteral("abc"));
    f.btnSaveChanges->trigger();
    const QString saved = f.memoCode->CodeText();
    ASSERT_EQ(e.StoredCode(e.DoIt), saved);
    // The save closes the undo history, so the letters just stored can no longer be taken back.
    EXPECT_FALSE(f.memoCode->CanUndo());

    // One Undo must remove just the "d". If it were joined to the step before the save, "abc"
    // would go too and the editor would fall behind the record.
    Type(f.memoCode, QStringLiteral("d"));
    ASSERT_TRUE(PairOn(f.btnUndo, f.mnuUndo1));
    f.btnUndo->trigger();
    EXPECT_EQ(f.memoCode->CodeText(), saved);
    EXPECT_FALSE(f.memoCode->CanUndo());
}

// The save on leaving fails (another program holds the table's write lock): the window and
// the project stay open with the edit, still marked; once the table is free, leaving stores it.
TEST(Editing, LeavingWithAnEditThatCannotBeStoredKeepsIt) {
    // Both ways report whether the project was really left: close() returns false when the window
    // refuses, and Close Project has succeeded once FTable is null.
    const struct {
        const char* what;
        std::function<bool(TfrmMain&)> leave; // true when the project was left
    } ways[] = {
        {"close the window", [](TfrmMain& f) { return f.close(); }},
        {"Close Project",
         [](TfrmMain& f) {
             f.btnCloseProjectClick(f.btnCloseProject);
             return !f.State().FTable;
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        EditingProject e;
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        TfrmMain& f = e.Form();
        // The window is shown so that the later check of isVisible() can tell a refused close from
        // a window that was not open to begin with.
        f.show();
        e.Select(e.DoIt);
        // Noted now, since closing the project frees the node that e.DoIt points to.
        const int key = NodeKey(e.DoIt);
        Type(f.memoCode, QStringLiteral("{kept}"));
        const QString edited = f.memoCode->CodeText();

        ScopedPrompter prompts;
        prompts->AnswerConfirm(mrYes);
        // Starts as true, so a callback that does not run fails the check below instead of passing
        // it.
        bool left = true;
        // BEGIN IMMEDIATE takes SQLite's write lock at once, and the form tries to leave inside
        // the callback, while another connection holds that lock; its own write therefore fails.
        RunSql(e.p.DbPath, QStringLiteral("BEGIN IMMEDIATE;"), [&] { left = way.leave(f); });
        EXPECT_FALSE(left);
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(prompts->Count(PromptKind::Error), 1);
        EXPECT_EQ(f.memoCode->CodeText(), edited);
        ExpectModified(f);
        ASSERT_TRUE(f.State().FTable);
        EXPECT_EQ(f.tvExplore->currentItem(), e.DoIt);

        // The question comes up a second time, as the edit is still pending, so it needs another
        // answer.
        prompts->AnswerConfirm(mrYes);
        EXPECT_TRUE(way.leave(f));
        EXPECT_EQ(prompts->Count(PromptKind::Error), 1);
        // A table of its own reads the file, so the check does not depend on the form's table
        // after the project was left.
        TTable table;
        table.SetDatabaseName(e.p.Dir);
        table.SetTableName(QFileInfo(e.p.DbPath).fileName());
        table.Open();
        ASSERT_TRUE(table.Locate(QStringLiteral("Key"), key));
        EXPECT_EQ(table.FieldByName(fCode).AsString(), edited);
    }
}

TEST(Editing, ErrorsWhileShowingANodeAreReportedAndTheSelectionStays) {
    EditingProject e;
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    TfrmMain& f = e.Form();
    // Closing the table under the form makes the reading of the selected node's record fail.
    e.Table().Close();
    ScopedPrompter prompts;
    e.Select(e.DoIt);
    EXPECT_EQ(prompts->Count(PromptKind::Error), 1);
    // Together with the check before it, this shows that the error is the sole prompt, with no
    // question beside it.
    EXPECT_EQ(prompts->Count(), 1);
    EXPECT_EQ(f.tvExplore->currentItem(), e.DoIt);
}

TEST(Editing, CollapseAndExpandActOnlyOnTheExplorerTab) {
    EditingProject e;
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    TfrmMain& f = e.Form();
    auto expandedCount = [&] {
        int n = 0;
        // The lambda has to call itself, which needs a named std::function; an auto lambda could
        // not refer to its own name here.
        std::function<void(const QTreeWidgetItem*)> walk = [&](const QTreeWidgetItem* node) {
            for (int i = 0; i < node->childCount(); ++i) {
                // Nodes without children are not counted, so the number reflects visible branches.
                // The invisible root is where the walk starts and is not counted either.
                n += node->child(i)->childCount() > 0 && node->child(i)->isExpanded() ? 1 : 0;
                walk(node->child(i));
            }
        };
        walk(f.tvExplore->invisibleRootItem());
        return n;
    };
    const int allExpanded = expandedCount();
    ASSERT_GT(allExpanded, 0);
    e.Select(e.DoIt);
    // A pending edit makes a wrong collapse noticeable twice: by the branches and by a question.
    Type(f.memoCode, QStringLiteral("x"));

    f.PageControlMain->setCurrentWidget(f.tbshtInherited);
    {
        ScopedPrompter prompts;
        // On another tab the command must do nothing at all, so the tree keeps its branches and
        // its selection, and the pending edit raises no question.
        f.btnCollapseTreeClick(f.btnCollapseTree);
        EXPECT_EQ(expandedCount(), allExpanded);
        EXPECT_EQ(f.tvExplore->currentItem(), e.DoIt);
        EXPECT_EQ(prompts->Count(), 0);
    }

    f.PageControlMain->setCurrentWidget(f.tbshtExplore);
    {
        ScopedPrompter prompts;
        // On the explorer tab, collapsing moves the selection to the root folder and so leaves
        // DoIt, which asks about the edit; No discards it.
        prompts->AnswerConfirm(mrNo);
        f.btnCollapseTreeClick(f.mnuCollapseTree1);
        EXPECT_EQ(prompts->Texts(),
                  QStringList{QStringLiteral(
                      "Code has been changed for DoIt.\r\nDo you want to save changes?")});
    }
    EXPECT_EQ(expandedCount(), 0);
    EXPECT_EQ(f.tvExplore->currentItem(), ClassesNode(f));
    EXPECT_TRUE(ClassesNode(f)->isSelected());
    // The table's cursor has followed the selection: the root folder's record has Key 1.
    EXPECT_EQ(e.Table().FieldByName(QStringLiteral("Key")).AsInteger(), 1);
    EXPECT_EQ(f.lblDeclaration->text(), QString());
    EXPECT_EQ(f.memoCode->CodeText(), QString());
    EXPECT_TRUE(f.memoCode->isReadOnly());
    EXPECT_FALSE(PairOn(f.btnNewMethod, f.mnuMethod1));
    EXPECT_FALSE(PairOn(f.btnDelete, f.mnuDeletePropEvent1));
    ExpectUnmodified(f);

    // Expanding is tried from a third tab first and must be ignored there; it works once the
    // explorer tab is back, and the selection stays on the root folder.
    f.PageControlMain->setCurrentWidget(f.TabSheet1);
    f.btnExpandTreeClick(f.btnExpandTree);
    EXPECT_EQ(expandedCount(), 0);
    f.PageControlMain->setCurrentWidget(f.tbshtExplore);
    f.btnExpandTreeClick(f.mnuExpandTree1);
    EXPECT_EQ(expandedCount(), allExpanded);
    EXPECT_EQ(f.tvExplore->currentItem(), ClassesNode(f));
}

TEST(Editing, AClickOnTheTreesEmptySpaceKeepsTheCurrentNodeHighlighted) {
    ProjectFixture project;
    TfrmMain& f = project.Form;
    f.show();
    TTreeNode* node = ClassNode(f);
    ASSERT_EQ(f.tvExplore->currentItem(), node);
    // A point just above the lower edge of the viewport; the next check makes sure that no node
    // lies there.
    const QPoint below(5, f.tvExplore->viewport()->height() - 2);
    ASSERT_EQ(f.tvExplore->itemAt(below), nullptr);
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // The release carries NoButton as the buttons still held, while the press carries the left
        // one. Both go to the viewport, the widget through which an item view gets its mouse
        // events.
        QMouseEvent click(type, QPointF(below),
                          f.tvExplore->viewport()->mapToGlobal(QPointF(below)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(f.tvExplore->viewport(), &click);
    }
    EXPECT_EQ(f.tvExplore->currentItem(), node);
    // By itself a tree view may clear its selection on such a click, so the highlight is checked
    // apart from the current item.
    EXPECT_TRUE(node->isSelected());
}

namespace {

// The caller passes the name exactly as the question shows it; "DoIt" and "DoIt; " are two
// different questions below.
QString SaveQuestion(const QString& name) {
    return QStringLiteral("Code has been changed for ") + name +
           QStringLiteral(".\r\nDo you want to save changes?");
}

// Every record, by Key whatever the table's order.
std::vector<TDecRecord> AllRecords(TTable& table) {
    std::vector<TDecRecord> records;
    // The walk leaves the table's cursor at the end, away from the record of the selected node.
    for (table.First(); !table.Eof(); table.Next())
        records.push_back(CurrentDecRecord(table));
    std::sort(records.begin(), records.end(),
              [](const TDecRecord& a, const TDecRecord& b) { return a.Key < b.Key; });
    return records;
}

// A method DoIt in Public, its node selected and its code in the editor.
TTreeNode* SelectedMethod(TfrmMain& form) {
    // Name and Desc differ here, "DoIt" against "DoIt; ", which shows which of the two a question
    // uses. Image 13 makes the editor show the code and accept typing.
    TDecRecord r;
    r.DeclareType = dtMethod;
    r.Name = QStringLiteral("DoIt");
    r.Desc = QStringLiteral("DoIt; ");
    r.Declaration = QStringLiteral("procedure DoIt; ");
    r.DataType = QStringLiteral("1");
    r.Code = QStringLiteral("procedure TMyEdit.DoIt;\r\nbegin\r\nend;{DoIt}\r\n");
    r.ImgIndex = 13;
    TTreeNode* node = form.AddDecNode(SectionNode(form, 2), r);
    EXPECT_TRUE(node);
    // Selecting the node loads its code into the editor, ready for Type. If the node could not be
    // added it is null, and the callers check for that.
    form.tvExplore->setCurrentItem(node);
    return node;
}

// A double-click on the entry of list whose dialog is answered with OK, and with Cancel when
// OK did not close it.
void DoubleClickAndOk(TfrmMain& form, QTreeWidget& list, const QString& entry) {
    TTreeNode* node = FindNode(list, entry);
    ASSERT_TRUE(node) << entry.toStdString();
    list.setCurrentItem(node);
    ScopedModal modal;
    modal->Then<TfrmAddEvent>([](TfrmAddEvent& dlg) {
        dlg.btnOK->click();
        // A refused name leaves the dialog open after OK; Cancel then ends it, as the modal call
        // would otherwise not return.
        if (dlg.isVisible())
            dlg.btnCancel->click();
        return ScriptedModal::Result(dlg);
    });
    // The two lists have handlers of their own, so the list is recognised by its address.
    if (&list == form.tvStdEvents)
        form.tvStdEventsDblClick(nullptr);
    else
        form.tvInhEventsDblClick(nullptr);
}

} // namespace

// A method's code is edited; a double-click on an event the project has redeclared already gets
// No to the save question and then the refusal of the name. The edit is still pending, and
// storing it, by Save or by Close Project, writes it into the method's record and no other.
TEST(Editing, AnEditLeftPendingByARefusedEventGoesIntoItsOwnRecord) {
    const QString onChange = QStringLiteral("OnChange: TNotifyEvent");
    const struct {
        const char* What;
        bool Close;
    } ways[] = {{"Save", false}, {"Close Project", true}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.What);
        ProjectFixture p;
        TfrmMain& f = p.Form;
        // The first redeclaration succeeds and is what makes the same entry a duplicate later. It
        // comes before the method is selected, so there is no edit to ask about yet.
        DoubleClickAndOk(f, *f.tvInhEvents, onChange);
        TTreeNode* doIt = SelectedMethod(f);
        ASSERT_TRUE(doIt);
        const int doItKey = NodeKey(doIt); // Close Project frees the node
        // The expected records are noted before typing. The walk also moves the cursor off DoIt,
        // so the save has to find that record again by itself.
        std::vector<TDecRecord> want = AllRecords(*f.State().FTable);
        Type(f.memoCode, QStringLiteral("{typed}"));
        const QString edited = f.memoCode->CodeText();

        ScopedPrompter prompts;
        // No would give up the edit if the event went ahead. As its name is refused, nothing
        // replaces the code, and the edit stays pending.
        prompts->AnswerConfirm(mrNo);
        DoubleClickAndOk(f, *f.tvInhEvents, onChange);
        EXPECT_EQ(prompts->Texts(PromptKind::Error),
                  QStringList{QStringLiteral("Property OnChange\r\n already exists.")});
        ExpectModified(f);

        QStringList questions{SaveQuestion(QStringLiteral("DoIt"))};
        if (way.Close) {
            prompts->AnswerConfirm(mrYes);
            f.btnCloseProjectClick(f.btnCloseProject);
            // Closing the project names the method by its Desc, "DoIt; ", while the question
            // before the dialog used the Name.
            questions << SaveQuestion(QStringLiteral("DoIt; "));
            ASSERT_FALSE(f.State().FTable);
        } else {
            f.btnSaveChanges->trigger();
            const QString unit = f.GetOutputCode();
            // The method's code must appear once; a copy stored in the event's record by mistake
            // would add a second heading to the unit.
            EXPECT_EQ(unit.count(QStringLiteral("procedure TMyEdit.DoIt;")), 1)
                << unit.toStdString();
        }
        EXPECT_EQ(prompts->Texts(PromptKind::Confirm), questions);

        for (TDecRecord& r : want) {
            // Just the record of DoIt changes in the expected list, so the comparison at the end
            // fails if the edit reaches any other record.
            if (r.Key == doItKey)
                r.Code = edited;
        }
        TTable closed;
        if (way.Close) {
            // After Close Project the form has no table, so the stored file is opened separately;
            // after Save the form's own table is read.
            closed.SetDatabaseName(p.Dir);
            closed.SetTableName(QFileInfo(p.DbPath).fileName());
            closed.Open();
        }
        EXPECT_EQ(AllRecords(way.Close ? closed : *f.State().FTable), want);
    }
}

// Redeclaring an inherited or a standard event while a method's code is edited asks the save
// question once, before the dialog: No leaves the method's code as stored, and the records the
// dialog's OK writes replace the edit without asking again.
TEST(Editing, RedeclaringAnEventAsksTheSaveQuestionOnce) {
    // The ancestor decides which list offers the event: OnKeyDown is taken from the inherited
    // events of TEdit, OnClick from the standard events with TCustomControl.
    const struct {
        bool Standard;
        const char* Ancestor;
        const char* Entry;
    } cases[] = {{false, "TEdit", "OnKeyDown: TKeyEvent"},
                 {true, "TCustomControl", "OnClick: TNotifyEvent"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Entry);
        ProjectFixture p(QStringLiteral("TMyEdit"), QString::fromLatin1(c.Ancestor));
        TfrmMain& f = p.Form;
        QTreeWidget& list = c.Standard ? *f.tvStdEvents : *f.tvInhEvents;
        const QString entry = QString::fromLatin1(c.Entry);
        TTreeNode* doIt = SelectedMethod(f);
        ASSERT_TRUE(doIt);
        TTable& table = *f.State().FTable;
        ASSERT_TRUE(table.Locate(QStringLiteral("Key"), NodeKey(doIt)));
        // Read before typing, so it is the code that No has to leave in place.
        const QString stored = table.FieldByName(fCode).AsString();
        Type(f.memoCode, QStringLiteral("{typed}"));

        ScopedPrompter prompts;
        // A single answer is queued, and the check after the double-click allows a single
        // question, so asking again when the records are written would fail.
        prompts->AnswerConfirm(mrNo);
        DoubleClickAndOk(f, list, entry);
        EXPECT_EQ(prompts->Texts(), QStringList{SaveQuestion(QStringLiteral("DoIt"))});
        ExpectUnmodified(f);
        // For "OnKeyDown: TKeyEvent" this gives "OnKeyDown". The node that is now selected must
        // start with that name and its colon, which shows that the redeclared event was added and
        // selected.
        const QString event = entry.left(entry.indexOf(u':'));
        ASSERT_TRUE(f.tvExplore->currentItem());
        EXPECT_TRUE(f.tvExplore->currentItem()->text(0).startsWith(event + u':'));
        ASSERT_TRUE(table.Locate(QStringLiteral("Key"), NodeKey(doIt)));
        // The typed text is gone from the editor, and the record of DoIt still holds what it had
        // before.
        EXPECT_EQ(table.FieldByName(fCode).AsString(), stored);
    }
}
