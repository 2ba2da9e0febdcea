// Delete Declaration: what goes with a declaration, the constructor's default lines, the
// question and the rebuilt tree.
#include "support/ProjectFixture.h"
#include "support/ScriptedPrompter.h"
#include "wizard/frmKiv.h"

#include "core/CodeTemplates.h"
#include "core/Declarations.h"
#include "core/Fields.h"
#include "core/RecordEdit.h"
#include "platform/Table.h"
#include "wizard/CodeEditor.h"
#include "wizard/TreeNodes.h"

#include <QAction>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Runs the delete command on a sample project and compares the table and the tree before and
// after, once two helper functions have been checked on plain values. DeleteProject builds the
// sample, giving dependent records the key of the declaration they were written for; those are the
// records expected to go with it. Its Delete method selects a node, queues the answer and then
// calls the command, in that order, because the command works on the selection and asks its
// question while it runs. Tests inherit the project through DeleteTest or create one for each
// case.
const QString none;

TEST(RemoveConstructorDefault, RemovesEveryCopyInAnyCaseAndNothingElse) {
    // The line looked for is two blanks, F, the name, " := ", the value and a semicolon. For Size
    // and 10 the three copies that differ only in case go. A second blank after ":=", the value
    // 100, the name FSizes and a missing indent each make it another line, which stays.
    const QString code = JoinCodeLines(
        {"constructor TMyEdit.Create(AOwner: TComponent);", "begin", "  inherited Create(AOwner);",
         "  FSize := 10;", "  fsize := 10;", "  FSIZE := 10;", "  FSize :=  10;", "  FSize := 100;",
         "  FSizes := 10;", "FSize := 10;", "  FWidth := 10;", "end;{Create}"});
    EXPECT_EQ(
        CodeLines(RemoveConstructorDefault(code, QStringLiteral("Size"), QStringLiteral("10"))),
        (QStringList{"constructor TMyEdit.Create(AOwner: TComponent);", "begin",
                     "  inherited Create(AOwner);", "  FSize :=  10;", "  FSize := 100;",
                     "  FSizes := 10;", "FSize := 10;", "  FWidth := 10;", "end;{Create}"}));
}

TEST(IsDeletableDeclaration, OnlyTopLevelDeclarationsTheUserAdded) {
    // Two conditions must hold: the image is that of a property or of a read or write member, and
    // the parent key is 0. A write member passes with 0 but not with the -1 of the default
    // members, and a read member with 14 belongs to another record.
    const struct {
        int image;
        int parentKey;
        bool deletable;
    } cases[] = {
        {img::Property, 0, true},     {img::ReadMember, 0, true},
        {img::WriteMember, 0, true},  {img::WriteMember, -1, false},
        {img::ReadMember, 14, false}, {img::Field, 0, false},
        {img::ClassNode, 0, false},   {img::Public, 0, false},
        {img::RootFolder, 0, false},  {10, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.image << ", " << c.parentKey);
        EXPECT_EQ(IsDeletableDeclaration(c.image, c.parentKey), c.deletable);
    }
}

// Reads from First to Eof in the order of the table's index and leaves the cursor at the end. Code
// that needs a certain record afterwards has to locate it again.
std::vector<TDecRecord> AllRecords(TTable& table) {
    std::vector<TDecRecord> records;
    for (table.First(); !table.Eof(); table.Next())
        records.push_back(CurrentDecRecord(table));
    return records;
}

// A project with a property Size (default 10, both accessors, whose records stand next to each
// other under "Protected"), a method, a message handler with its constant, an override handler
// and a second property with a default.
struct DeleteProject {
    // The order counts: a property or handler is added first, because its key is passed on to the
    // field, the accessors or the constant that belong to it.
    DeleteProject() {
        TfrmMain& f = Form();
        // Adds one declaration through the form, so that table and tree grow together, and returns
        // the new key. A parentKey of 0 makes it a declaration of its own.
        auto add = [&](TTreeNode* folder, TDecType kind, const QString& name, const QString& desc,
                       const QString& defaultValue, int image, int parentKey, const QString& code) {
            TTreeNode* node =
                f.AddDecNode(folder, kind, name, desc, none, defaultValue, none,
                             QStringLiteral("decl of ") + name, code, image, 0, parentKey);
            EXPECT_TRUE(node) << name.toStdString();
            return NodeKey(node);
        };
        const QString code = QStringLiteral("begin\r\nend;\r\n");
        Size = add(SectionNode(f, 3), dtProperty, "Size", "Size: Integer", "10", 11, 0, none);
        add(SectionNode(f, 0), dtIntVariable, "FSize", "FSize: Integer;", none, 2, Size, none);
        add(SectionNode(f, 1), dtNReadMethod, "GetSize", "GetSize: Integer;", none, 12, Size, code);
        add(SectionNode(f, 1), dtNWriteMethod, "SetSize", "SetSize(Value: Integer);", none, 13,
            Size, code);
        Width = add(SectionNode(f, 2), dtProperty, "Width", "Width: Integer", "3", 11, 0, none);
        add(SectionNode(f, 0), dtIntVariable, "FWidth", "FWidth: Integer;", none, 2, Width, none);
        DoIt = add(SectionNode(f, 2), dtMethod, "DoIt", "DoIt;", none, 13, 0, code);
        Ping = add(SectionNode(f, 1), dtMsgHandler, "WMAPP_PING",
                   "WMAPP_PING(var Message: TMessage);", none, 13, 0, code);
        // The constant has the handler's name but lies under "Const/Var"; what ties it to the
        // handler is the parent key Ping.
        add(ConstVarNode(f), dtConstant, "WMAPP_PING", "WMAPP_PING = WM_APP + 1;", none, 2, Ping,
            none);
        Paint = add(SectionNode(f, 1), dtOverrideMsg, "WMPAINT", "WMPAINT(var Message: TWMPaint);",
                    none, 13, 0, code);
        // The constructor as UpdateConstructor leaves it, plus copies the user made.
        SetCreateCode(JoinCodeLines(
            {"constructor TMyEdit.Create(AOwner: TComponent);", "begin",
             "  inherited Create(AOwner);", "  FWidth := 3;", "  FSize := 10;", "  fsize := 10;",
             "  FSize :=  10;", "  {Add any other initialization code here}", "end;{Create}"}));
        // Leaves the selection on the class node, so that tests do not start on whichever node was
        // added last.
        Select(ClassNode(f));
    }

    TfrmMain& Form() { return P.Form; }
    // This is the form's own table, so the helpers and the command share one cursor.
    TTable& Table() { return *P.Form.State().FTable; }
    // Walks the whole tree for the key and fails the test if no node has it, leaving the selection
    // as it was.
    void Select(int key) {
        for (QTreeWidgetItemIterator it(Form().tvExplore); *it; ++it) {
            if (NodeKey(*it) == key) {
                Form().tvExplore->setCurrentItem(*it);
                return;
            }
        }
        ADD_FAILURE() << "no node of key " << key;
    }
    void Select(TTreeNode* node) { Form().tvExplore->setCurrentItem(node); }
    // Writes straight to the table and not through the code editor. The assertion leaves this
    // function when the record is not found, so that the edit cannot land on whichever record
    // happens to be current.
    void SetCreateCode(const QString& code) {
        ASSERT_TRUE(Table().Locate(fld::Name, QStringLiteral("Create")));
        TRecordEdit record(Table(), TRecordEdit::Edit);
        record.Field(fld::Code).SetAsString(code);
        record.Post();
    }
    QStringList CreateLines() {
        // An assertion that returns is only possible in a void function, so this one records the
        // failure and goes on.
        EXPECT_TRUE(Table().Locate(fld::Name, QStringLiteral("Create")));
        return CodeLines(Table().FieldByName(fld::Code).AsString());
    }
    // Keeps table order and repeated names, so comparing two lists also shows a record that moved
    // or lost its double.
    QStringList Names() {
        QStringList names;
        for (const TDecRecord& r : AllRecords(Table()))
            names << r.Name;
        return names;
    }
    // Selects the declaration, answers the question and deletes.
    void Delete(int key, TModalResult answer, ScriptedPrompter& prompts) {
        Select(key);
        // Checked after the selection, as the handler is called directly below and would run even
        // with the button off.
        EXPECT_TRUE(Form().btnDelete->isEnabled());
        prompts.AnswerConfirm(answer);
        Form().btnDeleteClick(Form().btnDelete);
    }

    ProjectFixture P;
    // Keys of the added declarations, filled in by the constructor; the tests pass them to Delete
    // and Select.
    int Size = 0, Width = 0, DoIt = 0, Ping = 0, Paint = 0;
};

// The test framework creates a new fixture object for each test, so each one starts from a freshly
// built project.
class DeleteTest : public ::testing::Test, protected DeleteProject {};

void ExpectAllExpandedAndClassNodeCurrent(TfrmMain& form) {
    EXPECT_EQ(form.tvExplore->currentItem(), ClassNode(form));
    for (QTreeWidgetItemIterator it(form.tvExplore); *it; ++it) {
        // Nodes without children are passed over, since they have nothing to expand.
        if ((*it)->childCount() > 0) {
            EXPECT_TRUE((*it)->isExpanded()) << (*it)->text(0).toStdString();
        }
    }
}

TEST(DeleteDeclaration, TakesWhatWasWrittenForTheDeclarationAndNothingElse) {
    const struct {
        const char* what;
        // A pointer to member, because the key itself is not known until the project of that case
        // has been built.
        int DeleteProject::*key;
        QStringList gone;
    } cases[] = {
        {"a property with field and accessors",
         &DeleteProject::Size,
         {"Size", "FSize", "GetSize", "SetSize"}},
        {"a property with a field", &DeleteProject::Width, {"Width", "FWidth"}},
        {"a method", &DeleteProject::DoIt, {"DoIt"}},
        {"a handler with its constant", &DeleteProject::Ping, {"WMAPP_PING", "WMAPP_PING"}},
        {"an override handler", &DeleteProject::Paint, {"WMPAINT"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew for each case, so that one deletion does not affect the names the next one
        // starts from.
        DeleteProject d;
        QStringList expected = d.Names();
        // removeOne takes out a single copy. That is why the handler case lists WMAPP_PING twice,
        // once for the handler and once for its constant.
        for (const QString& name : c.gone)
            expected.removeOne(name);
        ScopedPrompter prompts;
        d.Delete(d.*c.key, mrYes, *prompts);
        EXPECT_EQ(d.Names(), expected);
    }
}

TEST_F(DeleteTest, AsksWithNoAsTheDefault) {
    ScopedPrompter prompts;
    Delete(Size, mrYes, *prompts);
    ASSERT_EQ(prompts->Count(), 1);
    EXPECT_EQ(prompts->Last().Kind, PromptKind::Confirm);
    EXPECT_EQ(prompts->Last().Text, QStringLiteral("Delete Size?"));
    // With No as the default button, pressing Enter at the question keeps the declaration.
    EXPECT_EQ(prompts->Last().DefaultButton, mrNo);
    EXPECT_FALSE(prompts->Last().WithCancel);
}

TEST_F(DeleteTest, RemovesTheDefaultLineInAnyCaseFromTheConstructor) {
    ScopedPrompter prompts;
    Delete(Size, mrYes, *prompts);
    // "FSize := 10;" and "fsize := 10;" both go. The copy with two blanks after ":=" is not the
    // exact line and stays, and so does the line of FWidth, which belongs to another property.
    EXPECT_EQ(CreateLines(),
              (QStringList{"constructor TMyEdit.Create(AOwner: TComponent);", "begin",
                           "  inherited Create(AOwner);", "  FWidth := 3;", "  FSize :=  10;",
                           "  {Add any other initialization code here}", "end;{Create}"}));
    // A declaration without a default leaves it alone.
    const QStringList before = CreateLines();
    Delete(DoIt, mrYes, *prompts);
    EXPECT_EQ(CreateLines(), before);
}

TEST_F(DeleteTest, NoChangesNothing) {
    const std::vector<TDecRecord> records = AllRecords(Table());
    // Selected before the dump, so that the selection is the same when both dumps are taken.
    Select(Size);
    const QStringList tree = TreeDump(*Form().tvExplore);
    ScopedPrompter prompts;
    Delete(Size, mrNo, *prompts);
    EXPECT_EQ(AllRecords(Table()), records);
    EXPECT_EQ(TreeDump(*Form().tvExplore), tree);
    EXPECT_EQ(NodeKey(Form().tvExplore->currentItem()), Size);
}

TEST_F(DeleteTest, RebuildsTheTreeWithTheClassNodeSelected) {
    ScopedPrompter prompts;
    Delete(Size, mrYes, *prompts);
    EXPECT_EQ(Form().tvExplore->currentItem(), ClassNode(Form()));
    for (QTreeWidgetItemIterator it(Form().tvExplore); *it; ++it) {
        if ((*it)->childCount() > 0) {
            EXPECT_TRUE((*it)->isExpanded()) << (*it)->text(0).toStdString();
        }
    }
    // Of the two fields under "Private" only that of Width is left.
    EXPECT_EQ(ChildCaptions(SectionNode(Form(), 0)), QStringList{"FWidth: Integer;"});
    // GetSize and SetSize, which stood next to each other here, are both gone, and the neighbours
    // keep their order.
    EXPECT_EQ(ChildCaptions(SectionNode(Form(), 1)),
              (QStringList{"Loaded; override;", "WMAPP_PING(var Message: TMessage);",
                           "WMPAINT(var Message: TWMPaint);"}));
    EXPECT_TRUE(ChildCaptions(SectionNode(Form(), 3)).isEmpty());
    // The selection is now on the class node, which is no declaration that can be deleted.
    EXPECT_FALSE(Form().btnDelete->isEnabled());
}

// The tree is updated in place, its other nodes kept, and shows what a rebuild from the table
// would: here also after a folder was collapsed and "Const/Var" sorted by caption (a rebuild
// lists it in table order).
TEST(DeleteInPlace, LeavesTheTreeARebuildWouldShow) {
    for (const auto deleted : {&DeleteProject::Size, &DeleteProject::Width, &DeleteProject::DoIt,
                               &DeleteProject::Ping, &DeleteProject::Paint}) {
        DeleteProject p;
        SCOPED_TRACE(p.*deleted);
        TTreeNode* constVar = ConstVarNode(p.Form());
        // WM_B is added before WM_A, so sorting by caption gives an order that differs from the
        // table's. Without that difference the comparison could not tell whether the table order
        // was restored.
        p.Form().AddDecNode(constVar, dtConstant, "WM_B", "WM_B = WM_APP + 3;", none, none, none,
                            none, none, 2, 0, 0);
        p.Form().AddDecNode(constVar, dtConstant, "WM_A", "WM_A = WM_APP + 2;", none, none, none,
                            none, none, 2, 0, 0);
        AlphaSort(constVar);
        SectionNode(p.Form(), 0)->setExpanded(false);
        // Remembered by address: finding the same pointer after the deletion proves that the node
        // was kept and not created again with the same caption.
        TTreeNode* loaded = FindNode(*p.Form().tvExplore, QStringLiteral("Loaded; override;"));
        ScopedPrompter prompts;
        p.Delete(p.*deleted, mrYes, *prompts);
        // The dump and the checks after it must come before RestoreTree, which replaces the very
        // state they are about.
        const QStringList inPlace = TreeDump(*p.Form().tvExplore);
        EXPECT_EQ(FindNode(*p.Form().tvExplore, QStringLiteral("Loaded; override;")), loaded);
        ExpectAllExpandedAndClassNodeCurrent(p.Form());
        p.Form().RestoreTree();
        EXPECT_EQ(inPlace, TreeDump(*p.Form().tvExplore));
    }
}

TEST_F(DeleteTest, OnlyADeclarationTheUserAddedIsDeleted) {
    const std::vector<TDecRecord> records = AllRecords(Table());
    // One caption for each reason to refuse: a field and an accessor that belong to Size, two
    // default members, a constant that belongs to its handler, and a section folder.
    for (const char* caption : {"FSize: Integer;", "GetSize: Integer;", "Create; override;",
                                "Register; override;", "WMAPP_PING = WM_APP + 1;", "Public"}) {
        SCOPED_TRACE(caption);
        TTreeNode* node = FindNode(*Form().tvExplore, QString::fromLatin1(caption));
        // Stops the test if the caption is not in the tree, as a null node would clear the
        // selection and the rest would prove nothing.
        ASSERT_TRUE(node);
        Select(node);
        ScopedPrompter prompts;
        // Calls the handler itself, since a click on a disabled button has no effect. This way the
        // handler's own check is tested, not just the button's state.
        Form().btnDeleteClick(Form().btnDelete);
        EXPECT_EQ(prompts->Count(), 0);
        EXPECT_EQ(AllRecords(Table()), records);
    }
}

// Unsaved code of the deleted declaration is dropped: no question, and no other record gets it.
TEST_F(DeleteTest, UnsavedEditsGoWithTheDeclaration) {
    Select(DoIt);
    Form().memoCode->SetCodeText(QStringLiteral("typed for DoIt\r\n"));
    // The text was set by code, so the flag that marks it as unsaved is set explicitly.
    Form().SetModified(true);
    // Taken after the typing, when the table still holds the stored code. If the typed text were
    // saved to some record during the deletion, the comparison below would show it.
    std::vector<TDecRecord> expected = AllRecords(Table());
    std::erase_if(expected, [this](const TDecRecord& r) { return r.Key == DoIt; });
    ScopedPrompter prompts;
    Delete(DoIt, mrYes, *prompts);
    // A single question in the list means that nothing was asked about saving the typed text.
    EXPECT_EQ(prompts->Texts(), QStringList{"Delete DoIt?"});
    EXPECT_EQ(AllRecords(Table()), expected);
    // A flag left set would count as unsaved work for whichever declaration is shown next.
    EXPECT_FALSE(Form().State().FModified);
}

// The command removes the selected node's record, even when something moved the cursor since.
TEST_F(DeleteTest, DeletesTheSelectedNodesRecord) {
    Select(DoIt);
    // Moves the table's cursor to Loaded while the tree still has DoIt selected, so the two
    // disagree when the command starts.
    ASSERT_TRUE(Table().Locate(fld::Name, QStringLiteral("Loaded")));
    ScopedPrompter prompts;
    // The steps are written out because the Delete helper would select the node again first and
    // could bring the cursor back.
    prompts->AnswerConfirm(mrYes);
    Form().btnDeleteClick(Form().btnDelete);
    EXPECT_EQ(prompts->Texts(), QStringList{"Delete DoIt?"});
    EXPECT_FALSE(Names().contains(QStringLiteral("DoIt")));
    // Loaded is the record under the cursor and would be the one lost if the command trusted the
    // cursor.
    EXPECT_TRUE(Names().contains(QStringLiteral("Loaded")));
}

} // namespace
