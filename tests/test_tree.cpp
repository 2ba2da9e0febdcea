// The explorer tree: its fixed shape, the three add operations and the rebuild from the table.
#include "support/ProjectFixture.h"
#include "support/ScriptedPrompter.h"
#include "support/SqlFile.h"
#include "wizard/frmKiv.h"

#include "platform/Table.h"
#include "wizard/CodeEditor.h"
#include "wizard/TreeNodes.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace {

// Passed for the AddDecNode arguments that do not matter here, the code among them, so members
// added in these tests have no code.
const QString none;

// Looks the table up through the form on each call. A reference kept from an earlier call must not
// be used once FTable has been reset or replaced, as the tests that reopen the file do.
TTable& Table(TfrmMain& form) {
    return *form.State().FTable;
}

// A declaration as the add commands write it; only caption, kind and image matter here.
TTreeNode* AddMember(TfrmMain& form, TTreeNode* folder, const QString& desc, int image = 11,
                     int parentKey = 0) {
    // The one string desc serves as name, as caption and inside the declaration, so a test can
    // find the node by the text it passed in.
    return form.AddDecNode(folder, dtProperty, desc, desc, none, none, none,
                           QStringLiteral("property %1;").arg(desc), none, image, 0, parentKey);
}

// Walks down from the invisible root, so the top folders are checked too. A node without children
// is passed over; where an empty folder must be expanded, the test has to ask for it itself.
void ExpectAllExpanded(const QTreeWidget& tree) {
    // A std::function rather than a plain lambda, because the body calls itself through the
    // captured name.
    std::function<void(const QTreeWidgetItem*)> check = [&](const QTreeWidgetItem* node) {
        for (int i = 0; i < node->childCount(); ++i) {
            const QTreeWidgetItem* child = node->child(i);
            if (child->childCount() > 0) {
                EXPECT_TRUE(child->isExpanded()) << child->text(0).toStdString();
            }
            check(child);
        }
    };
    check(tree.invisibleRootItem());
}

// The new project's tree and the state after its class node was selected.
void ExpectNewProjectTree(TfrmMain& form) {
    // Each line is indented by two spaces per level and ends with the node's key and its image.
    // The keys are not in tree order: Loaded has key 12 but stands above Create and Destroy, which
    // have 10 and 11.
    const QStringList expected = {
        QStringLiteral("Classes [1, 1]"),
        QStringLiteral("  TMyEdit: TEdit [5, 0]"),
        QStringLiteral("    Private [6, 3]"),
        QStringLiteral("    Protected [7, 4]"),
        QStringLiteral("      Loaded; override; [12, 13]"),
        QStringLiteral("    Public [8, 5]"),
        QStringLiteral("      Create; override; [10, 13]"),
        QStringLiteral("      Destroy; override; [11, 13]"),
        QStringLiteral("    Published [9, 6]"),
        QStringLiteral("Const/Var [2, 1]"),
        QStringLiteral("Procedures [3, 1]"),
        QStringLiteral("  Register; override; [4, 13]"),
    };
    EXPECT_EQ(TreeDump(*form.tvExplore), expected);
    ExpectAllExpanded(*form.tvExplore);
    // The lines below dereference this node. A failed ASSERT leaves only this helper, so the
    // calling test carries on.
    ASSERT_TRUE(ClassNode(form));
    EXPECT_EQ(form.tvExplore->currentItem(), ClassNode(form));
    EXPECT_TRUE(ClassNode(form)->isSelected());
    EXPECT_EQ(form.lblDeclaration->text(), QStringLiteral("TMyEdit = class(TEdit);"));
    EXPECT_EQ(form.memoCode->CodeText(), QString());
    EXPECT_TRUE(form.memoCode->isReadOnly());
    // The table's current record has to follow the selection: 5 is the key of the class node in
    // the list above.
    EXPECT_EQ(Table(form).FieldByName(QStringLiteral("Key")).AsInteger(), 5);
}

} // namespace

// Compares the same tree three times: as built with the project, rebuilt from the open table, and
// rebuilt after the file was opened again. A difference between the first two means that a node
// was shown otherwise than it was stored.
TEST(Tree, NewProjectHasTheFixedShapeBeforeAndAfterARebuild) {
    ProjectFixture p;
    // A fatal failure inside the fixture's constructor does not stop this body, so each test asks
    // for it before using the form.
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    ExpectNewProjectTree(p.Form);
    // Sorting by caption is on after the project is created and off after RestoreTree, as checked
    // further down. Code that adds nodes has to cope with both states.
    EXPECT_TRUE(p.Form.TreeSortByCaption());

    TTable& table = Table(p.Form);
    // FieldByName reads the current record, so the class record must be found before the lambda
    // below is used.
    ASSERT_TRUE(table.Locate(QStringLiteral("Key"), 5));
    auto text = [&](const char* field) {
        return table.FieldByName(QString::fromLatin1(field)).AsString();
    };
    EXPECT_EQ(text("Parent"), QStringLiteral("1"));
    EXPECT_EQ(text("Name"), QStringLiteral("TMyEdit"));
    EXPECT_EQ(text("Desc"), QStringLiteral("TMyEdit: TEdit"));
    EXPECT_EQ(text("DataType"), QStringLiteral("TEdit"));
    EXPECT_EQ(text("DefaultValue"), QStringLiteral("Samples"));
    EXPECT_EQ(text("Parameters"), p.Dir + QStringLiteral("MyEdit.pas"));
    EXPECT_EQ(text("Declaration"), QStringLiteral("TMyEdit = class(TEdit);"));
    EXPECT_EQ(text("ImgIndex"), QStringLiteral("0"));

    p.Form.RestoreTree();
    ExpectNewProjectTree(p.Form);
    // With sorting off, the rebuilt order is the one RestoreTree made and not one the widget
    // imposes.
    EXPECT_FALSE(p.Form.TreeSortByCaption());

    // From the file, as a later run opens it: one table at a time holds the file.
    p.Form.State().FTable.reset();
    // The reference named table above belonged to the table just released and must not be used
    // from here on, which is why the later checks go through the form.
    p.Form.State().FTable = p.Form.OpenDB(p.DbPath);
    ASSERT_TRUE(p.Form.State().FTable);
    p.Form.RestoreTree();
    ExpectNewProjectTree(p.Form);

    // A rebuilt section with nothing in it is expanded all the same, so that what is added to
    // it shows at once.
    TTreeNode* published = SectionNode(p.Form, 3);
    // Makes sure the section really is empty, the one case ExpectAllExpanded does not look at.
    ASSERT_EQ(published->childCount(), 0);
    EXPECT_TRUE(published->isExpanded());
    TTreeNode* added = AddMember(p.Form, published, QStringLiteral("Shown"));
    ASSERT_TRUE(added);
    // Qt gives an invalid rectangle for an item whose parent is collapsed, so a valid one shows
    // that the new node is on display without anyone expanding the section.
    EXPECT_TRUE(p.Form.tvExplore->visualItemRect(added).isValid());
}

// Passes image 7 and expects it on the node, while ImgIndex in the record stays 0. The two values
// are independent, so the stored one does not tell which picture the node was given.
TEST(Tree, ClassNodeTakesItsImageArgumentButTheRecordAlwaysSaysZero) {
    QTemporaryDir temp;
    // Declared after temp and therefore destroyed before it, so the form and the table it holds
    // are gone when the directory is removed.
    TfrmMain form;
    OpenNewTable(form, temp.path() + QStringLiteral("/X.DB"));
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    // The class node needs a folder to hang under. A null parent with key 0 makes this one a
    // top-level folder.
    TTreeNode* classes = form.AddFolder(nullptr, 0, img::RootFolder, QStringLiteral("Classes"));
    TTreeNode* node = form.AddClassNode(classes, 7, QStringLiteral("TX: TY"));
    ASSERT_TRUE(node);
    EXPECT_EQ(NodeImage(node), 7);
    EXPECT_EQ(form.tvExplore->currentItem(), node);
    // Nothing here created a project, and the tree is not sorting. Adding a folder and a class
    // node does not switch it on.
    EXPECT_FALSE(form.TreeSortByCaption());
    ASSERT_TRUE(Table(form).Locate(QStringLiteral("Key"), NodeKey(node)));
    EXPECT_EQ(Table(form).FieldByName(QStringLiteral("ImgIndex")).AsInteger(), 0);
}

// Covers both ways to a sorted section: the widget sorting by itself in a new project, and
// RestoreTree sorting the sections once. Const/Var and Procedures show the difference, since the
// rebuild leaves them in the order in which their nodes were added.
TEST(Tree, SectionMembersAreSortedIgnoringCaseWhileOtherFoldersKeepTheirOrder) {
    ProjectFixture p;
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    TfrmMain& form = p.Form;
    // The captions dup and Dup are equal when case is ignored, so they must stay in the order they
    // are added here, both at once and after the rebuild.
    for (const char* desc : {"zeta", "Beta", "alpha", "Gamma", "dup", "Dup"})
        ASSERT_TRUE(AddMember(form, SectionNode(form, 2), QString::fromLatin1(desc)));
    // The last argument, 99, is the key of neither folder, yet the rebuild below finds the nodes
    // under Private and Const/Var. Their place comes from the folder they were added to, not from
    // this value.
    for (const char* desc : {"zField", "AField"})
        ASSERT_TRUE(AddMember(form, SectionNode(form, 0), QString::fromLatin1(desc), 2, 99));
    for (const char* desc : {"zConst", "aConst"})
        ASSERT_TRUE(AddMember(form, ConstVarNode(form), QString::fromLatin1(desc), 2, 99));
    ASSERT_TRUE(AddMember(form, ProceduresNode(form), QStringLiteral("Aproc"), 13));

    // While the tree sorts by caption a new node goes to its place, after equal captions.
    const QStringList publicSorted = {QStringLiteral("alpha"),
                                      QStringLiteral("Beta"),
                                      QStringLiteral("Create; override;"),
                                      QStringLiteral("Destroy; override;"),
                                      QStringLiteral("dup"),
                                      QStringLiteral("Dup"),
                                      QStringLiteral("Gamma"),
                                      QStringLiteral("zeta")};
    EXPECT_EQ(ChildCaptions(SectionNode(form, 2)), publicSorted);
    // Aproc was added last but is sorted ahead of Register while the tree sorts by itself. After
    // the rebuild the same folder reads Register, Aproc again.
    EXPECT_EQ(ChildCaptions(ProceduresNode(form)),
              (QStringList{QStringLiteral("Aproc"), QStringLiteral("Register; override;")}));

    form.RestoreTree();
    EXPECT_EQ(ChildCaptions(SectionNode(form, 2)), publicSorted);
    EXPECT_EQ(ChildCaptions(SectionNode(form, 0)),
              (QStringList{QStringLiteral("AField"), QStringLiteral("zField")}));
    EXPECT_EQ(ChildCaptions(ConstVarNode(form)),
              (QStringList{QStringLiteral("zConst"), QStringLiteral("aConst")}));
    EXPECT_EQ(ChildCaptions(ProceduresNode(form)),
              (QStringList{QStringLiteral("Register; override;"), QStringLiteral("Aproc")}));
    EXPECT_EQ(ChildCaptions(ClassNode(form)),
              (QStringList{QStringLiteral("Private"), QStringLiteral("Protected"),
                           QStringLiteral("Public"), QStringLiteral("Published")}));

    // After a rebuild the tree no longer sorts by itself: the add commands sort the folder.
    TTreeNode* added = AddMember(form, SectionNode(form, 2), QStringLiteral("aaa"));
    ASSERT_TRUE(added);
    // With automatic sorting off, the node lands at the end although its caption belongs first.
    // This is the state AlphaSort is there to repair.
    EXPECT_EQ(SectionNode(form, 2)->child(SectionNode(form, 2)->childCount() - 1), added);
    // Made current before the sort, because taking an item out of a QTreeWidget and putting it
    // back can lose both the current item and the selection.
    form.tvExplore->setCurrentItem(added);
    AlphaSort(SectionNode(form, 2));
    EXPECT_EQ(SectionNode(form, 2)->child(0), added);
    EXPECT_EQ(form.tvExplore->currentItem(), added) << "sorting must keep the selection";
    EXPECT_TRUE(added->isSelected());
    ExpectAllExpanded(*form.tvExplore);
}

// AlphaSort is a stable sort by caption, also when it only has to move a node appended last,
// and the current node stays current wherever it moves.
TEST(Tree, AlphaSortIsAStableSortWhereverTheDisorderIs) {
    // Letters that differ only in case give ties, which only a stable sort leaves in their order.
    // The accented letter brings in a caption beyond ASCII.
    const QStringList captions = {
        QStringLiteral("a"), QStringLiteral("A"),      QStringLiteral("b"), QStringLiteral("B"),
        QStringLiteral("c"), QStringLiteral("\u00e4"), QStringLiteral("z")};
    // The fixed seed gives the same folders each time the test runs, and the trace below names the
    // run that failed.
    std::mt19937 random(15);
    for (int run = 0; run < 300; ++run) {
        SCOPED_TRACE(run);
        QTreeWidget tree;
        QTreeWidgetItem* folder = AppendNode(tree, nullptr, QStringLiteral("Folder"), 0, 3, false);
        // Caption and key of each node. The key is the position at which the caption was drawn,
        // from 1 up, and it tells nodes with equal captions apart.
        std::vector<std::pair<QString, int>> expected;
        // At least one node, so that end() - 1 below is valid and the remainder by childCount()
        // never divides by zero.
        const int count = std::uniform_int_distribution<int>(1, 12)(random);
        for (int i = 0; i < count; ++i)
            expected.emplace_back(captions.at(static_cast<int>(random() % captions.size())), i + 1);
        // Mostly a sorted folder with one node appended, as the add commands leave it.
        if (run % 3 != 0) {
            // Sorts everything but the last entry. Drawn as b, A, a with keys 1, 2, 3, the folder
            // starts as A 2, b 1, a 3, and AlphaSort has to move the last node between the others:
            // A 2, a 3, b 1.
            std::stable_sort(
                expected.begin(), expected.end() - 1,
                [](const auto& x, const auto& y) { return CaptionLess(x.first, y.first); });
        }
        for (const auto& [caption, key] : expected)
            AppendNode(tree, folder, caption, key, 12, false);
        // Any node may be the current one, including the one that has to move, so the selection is
        // tested for moved and unmoved nodes alike.
        QTreeWidgetItem* current = folder->child(static_cast<int>(random() % folder->childCount()));
        tree.setCurrentItem(current);

        AlphaSort(folder);
        // The reference result uses the same CaptionLess, so this test judges only the sorting.
        // Whether the comparison itself is right is the subject of the next test.
        std::stable_sort(expected.begin(), expected.end(), [](const auto& x, const auto& y) {
            return CaptionLess(x.first, y.first);
        });
        std::vector<std::pair<QString, int>> actual;
        for (int i = 0; i < folder->childCount(); ++i)
            actual.emplace_back(folder->child(i)->text(0), NodeKey(folder->child(i)));
        EXPECT_EQ(actual, expected);
        EXPECT_EQ(tree.currentItem(), current);
        EXPECT_TRUE(current->isSelected());
    }
}

// The caption order is Qt's comparison ignoring case, also where letters beyond ASCII fold to
// ASCII ones (the Kelvin sign to k, the long s to s) or stand in a surrogate pair.
TEST(Tree, CaptionOrderIsTheComparisonIgnoringCase) {
    // The signs [, _ and ` lie between Z and a in ASCII, so their order against letters shows
    // whether case is folded down or up. The last supplementary letters are an upper and lower
    // case pair that must count as equal.
    const QStringList pieces = {QString(),
                                QStringLiteral("a"),
                                QStringLiteral("A"),
                                QStringLiteral("b"),
                                QStringLiteral("Z"),
                                QStringLiteral("_"),
                                QStringLiteral("["),
                                QStringLiteral("`"),
                                QStringLiteral("0"),
                                QStringLiteral(" "),
                                QStringLiteral("\u00e4"),
                                QStringLiteral("\u00c4"),
                                QStringLiteral("\u00df"),
                                QStringLiteral("\u212a"),
                                QStringLiteral("k"),
                                QStringLiteral("\u017f"),
                                QStringLiteral("s"),
                                QStringLiteral("\U0001F600"),
                                QStringLiteral("\U00010400"),
                                QStringLiteral("\U00010428"),
                                QStringLiteral("\u0130"),
                                QStringLiteral("i")};
    std::mt19937 random(15);
    const auto text = [&] {
        // Joins up to four pieces. With none the text is empty, so empty captions are compared as
        // well.
        QString s;
        for (int n = std::uniform_int_distribution<int>(0, 4)(random); n > 0; --n)
            s += pieces.at(std::uniform_int_distribution<int>(0, int(pieces.size()) - 1)(random));
        return s;
    };
    for (int i = 0; i < 20000; ++i) {
        const QString a = text();
        // One pair in four is a text and its upper case form. Two random texts would seldom be
        // equal apart from case, and that is where a comparison goes wrong most easily. The upper
        // case can also be longer, as the sharp s becomes SS.
        const QString b = random() % 4 == 0 ? a.toUpper() : text();
        // Only strictly less counts: for two texts that differ in case alone, both sides must be
        // false, or a sort would no longer keep their order.
        EXPECT_EQ(CaptionLess(a, b), QString::compare(a, b, Qt::CaseInsensitive) < 0)
            << a.toStdString() << " | " << b.toStdString();
    }
}

// Where the tree's column ends: beyond the end of every shown caption, wherever its row is (Qt
// would measure the first thousand rows only), and not for a caption its folder hides.
TEST(Tree, TheColumnReachesTheEndOfEveryShownCaption) {
    ProjectFixture p;
    QTreeWidget& tree = *p.Form.tvExplore;
    // The fillers go into Public, which stands above Published, so the captions measured below lie
    // beyond the first thousand rows.
    for (int i = 0; i < 1100; ++i)
        AddMember(p.Form, SectionNode(p.Form, 2), QStringLiteral("Filler%1;").arg(i));
    const QString ascii = QStringLiteral("Wide: ") + QString(200, u'W') + u';';
    const QString accented = QStringLiteral("Größe: ") + QString(200, u'Ö') + u';';
    // Pairs such as AV and To are drawn closer together in many fonts, so the width of this text
    // need not be the sum of its single letters.
    const QString kerned =
        QStringLiteral("AVATAR: ") + QStringLiteral("To Ty Yo LT AV. ").repeated(12);
    for (const QString& caption : {ascii, accented, kerned}) {
        SCOPED_TRACE(caption.left(8).toStdString());
        TTreeNode* node = AddMember(p.Form, SectionNode(p.Form, 3), caption);
        ASSERT_TRUE(node);
        // Measured anew at each call, since the item's rectangle depends on the present layout.
        // The sum covers indentation, icon and text but no margins, so the column is compared with
        // at least, not with equal.
        const auto end = [&] {
            return tree.visualItemRect(node).left() + tree.iconSize().width() +
                   tree.fontMetrics().horizontalAdvance(caption);
        };
        // Lets queued events run first, so the width is read after the tree has dealt with the
        // added node.
        QCoreApplication::processEvents();
        EXPECT_GE(tree.columnWidth(0), end());
        SectionNode(p.Form, 3)->setExpanded(false);
        QCoreApplication::processEvents();
        // With the section collapsed the column must be narrower than the text alone. Only the
        // short fillers and the folders' own captions are left to measure.
        EXPECT_LT(tree.columnWidth(0), tree.fontMetrics().horizontalAdvance(caption));
        SectionNode(p.Form, 3)->setExpanded(true);
        QCoreApplication::processEvents();
        EXPECT_GE(tree.columnWidth(0), end());
        // Deleting the item takes it out of the tree. If it stayed, the next caption's check could
        // pass merely because this one had already widened the column.
        delete node;
    }
}

// Stores records whose content differs from what the tree may show, then opens the file again and
// rebuilds. What is found afterwards can only come from the table.
TEST(Tree, RebuildShowsTheStoredRecordsButNoTypeRecord) {
    ProjectFixture p;
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    TfrmMain& form = p.Form;
    TTable& table = Table(form);
    // A type record, written as the event command writes it: no node, ever.
    table.Insert();
    table.FieldByName(QStringLiteral("Parent")).SetAsInteger(TypeRecordParent);
    table.FieldByName(QStringLiteral("DeclareType")).SetAsInteger(dtType);
    table.FieldByName(QStringLiteral("ImgIndex")).SetAsInteger(0);
    table.FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("TOddEvent"));
    table.FieldByName(QStringLiteral("Desc")).SetAsString(QStringLiteral("UnKnownEType"));
    table.Post();
    // After Post the new record is still the current one, so its key can be read here. It has to
    // be taken before the next Locate moves away.
    const int typeKey = table.FieldByName(QStringLiteral("Key")).AsInteger();
    // A root folder whose record claims another picture.
    ASSERT_TRUE(table.Locate(QStringLiteral("Key"), 2));
    table.Edit();
    // Key 2 is the Const/Var folder. The rebuilt node must still show the root folder image, so
    // for a root folder the stored index is not used.
    table.FieldByName(QStringLiteral("ImgIndex")).SetAsInteger(7);
    table.Post();

    // 7 + 120 = 127 characters. The node shows all of them when it is added, but after the rebuild
    // only the first 100 remain, that is the 7 and 93 of the x's.
    const QString longDesc = QStringLiteral("Value: ") + QString(120, QLatin1Char('x'));
    TTreeNode* prop = AddMember(form, SectionNode(form, 3), longDesc, 11);
    TTreeNode* reader = AddMember(form, SectionNode(form, 1), QStringLiteral("GetValue"), 12);
    ASSERT_TRUE(prop && reader);
    EXPECT_EQ(prop->text(0), longDesc);
    // The keys are noted now because the nodes themselves do not outlive the rebuild. The key is
    // what ties an old node to its successor.
    const int propKey = NodeKey(prop);
    const int readerKey = NodeKey(reader);

    form.State().FTable.reset();
    form.State().FTable = form.OpenDB(p.DbPath);
    ASSERT_TRUE(form.State().FTable);
    form.RestoreTree();

    const QStringList dump = TreeDump(*form.tvExplore);
    EXPECT_FALSE(dump.join(u'\n').contains(QStringLiteral("UnKnownEType")));
    // Looks for the key where the dump prints it, directly after the opening bracket, so a node
    // for this record would be found under whatever caption.
    EXPECT_FALSE(dump.join(u'\n').contains(QStringLiteral(" [%1, ").arg(typeKey)));
    EXPECT_EQ(NodeImage(ConstVarNode(form)), img::RootFolder);
    const TTreeNode* published = SectionNode(form, 3);
    // Also guards the child(0) calls that follow.
    ASSERT_TRUE(published && published->childCount() == 1);
    EXPECT_EQ(published->child(0)->text(0), longDesc.left(100));
    EXPECT_EQ(NodeKey(published->child(0)), propKey);
    EXPECT_EQ(NodeImage(published->child(0)), 11);
    const TTreeNode* readerNode = FindNode(*form.tvExplore, QStringLiteral("GetValue"));
    ASSERT_TRUE(readerNode);
    EXPECT_EQ(NodeKey(readerNode), readerKey);
    EXPECT_EQ(NodeImage(readerNode), 12);
}

// Each add operation on a closed table: its error shown once, no node, the tree unchanged.
TEST(Tree, AFailedWriteShowsItsMessageOnceAndAddsNoNode) {
    QString closedMessage;
    try {
        // Takes the expected message from a table that was never opened, so the test does not
        // repeat its wording.
        TTable closed;
        closed.Insert();
    } catch (const EDatabaseError& e) {
        closedMessage = e.Message();
    }
    // If Insert had not thrown, the message would be empty and the comparison below would mean
    // nothing.
    ASSERT_FALSE(closedMessage.isEmpty());

    // The operations are stored as functions taking the form, since their nodes belong to the
    // project that is created anew for each case.
    const std::pair<const char*, std::function<TTreeNode*(TfrmMain&)>> cases[] = {
        {"AddFolder",
         [](TfrmMain& f) {
             return f.AddFolder(ClassNode(f), NodeKey(ClassNode(f)), 3, QStringLiteral("Extra"));
         }},
        {"AddClassNode",
         [](TfrmMain& f) { return f.AddClassNode(ClassesNode(f), 0, QStringLiteral("TB: TA")); }},
        {"AddDecNode",
         [](TfrmMain& f) { return AddMember(f, SectionNode(f, 2), QStringLiteral("Value")); }},
    };
    for (const auto& [name, add] : cases) {
        SCOPED_TRACE(name);
        ProjectFixture p;
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        // Taken before the table is closed, so it is the tree of an intact project.
        const QStringList before = TreeDump(*p.Form.tvExplore);
        Table(p.Form).Close();
        // Set up only after the project exists, so the messages counted below are those of the add
        // operation alone.
        ScopedPrompter prompts;
        EXPECT_EQ(add(p.Form), nullptr);
        EXPECT_EQ(prompts->Texts(), QStringList{closedMessage});
        EXPECT_EQ(prompts->Count(PromptKind::Error), 1);
        EXPECT_EQ(TreeDump(*p.Form.tvExplore), before);
    }
}

// A post refused by the engine (another connection holds the write lock) leaves no half-written
// record behind: the table is back in browse mode and a later move posts nothing.
TEST(Tree, AFailedPostIsCancelled) {
    ProjectFixture p;
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    TTable& table = Table(p.Form);
    // Both the count and the dump are taken before the lock, as the state to which the table must
    // return.
    const int records = table.RecordCount();
    const QStringList before = TreeDump(*p.Form.tvExplore);

    // The lambda runs while the other connection's transaction is open. BEGIN IMMEDIATE takes the
    // write lock at once, so reading still works but the post is refused. Once RunSql has
    // returned, writing is possible again.
    RunSql(p.DbPath, QStringLiteral("BEGIN IMMEDIATE"), [&] {
        ScopedPrompter prompts;
        EXPECT_EQ(AddMember(p.Form, SectionNode(p.Form, 2), QStringLiteral("Value")), nullptr);
        // Guards the access to the first text. A failed ASSERT leaves only the lambda, and the
        // checks after RunSql still run.
        ASSERT_EQ(prompts->Count(), 1);
        EXPECT_EQ(prompts->Count(PromptKind::Error), 1);
        EXPECT_TRUE(prompts->Texts().at(0).contains(QStringLiteral("locked")))
            << prompts->Texts().at(0).toStdString();
    });

    EXPECT_EQ(table.State(), TDataSetState::dsBrowse);
    // Moving would post an insert that was still pending, and with the lock gone that post would
    // succeed. The unchanged count shows that nothing was waiting.
    table.First();
    EXPECT_EQ(table.RecordCount(), records);
    EXPECT_EQ(TreeDump(*p.Form.tvExplore), before);
    // The same call as under the lock now works, so the failure did not leave the table unusable.
    EXPECT_TRUE(AddMember(p.Form, SectionNode(p.Form, 2), QStringLiteral("Value")));
    EXPECT_EQ(table.RecordCount(), records + 1);
}
