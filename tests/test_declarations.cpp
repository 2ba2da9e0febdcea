// The records the commands write, computed without a window; the declaration scan; the record
// edit that cancels what it does not post.
#include "core/CodeTemplates.h"
#include "core/Declarations.h"
#include "core/Fields.h"
#include "core/Project.h"
#include "core/RecordEdit.h"
#include "core/WizardState.h"
#include "platform/Table.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Checks project records at three levels: the set NewProjectRecords computes from a wizard state,
// what DeclarationScan reports about a filled table, and how TRecordEdit ends an edit. The first
// test compares plain values, with Folder building the expected folder records, whose name and
// description are the same text. The others share a fixture that creates a table in a temporary
// folder and fills it through TRecordEdit. Records refer to each other by key, so the fixture must
// add them in a fixed order for the parent numbers in the tests to be right.
TDecRecord Folder(const char* title, int image) {
    TDecRecord r;
    r.ImgIndex = image;
    r.Desc = r.Name = QString::fromLatin1(title);
    return r;
}

TEST(NewProjectRecords, AreTheFoldersTheClassRecordAndTheFourDefaultMembers) {
    TWizardState state;
    state.FCompClassName = QStringLiteral("TMyEdit");
    state.FAncestorName = QStringLiteral("TEdit");
    state.FPaletteName = QStringLiteral("My Page");
    state.FUnitFileName = QStringLiteral("/units/MyEdit.pas");
    const TNewProjectRecords r = NewProjectRecords(state);

    EXPECT_EQ(r.RootFolders[0], Folder("Classes", img::RootFolder));
    EXPECT_EQ(r.RootFolders[1], Folder("Const/Var", img::RootFolder));
    EXPECT_EQ(r.RootFolders[2], Folder("Procedures", img::RootFolder));
    EXPECT_EQ(r.Sections[0], Folder("Private", img::Private));
    EXPECT_EQ(r.Sections[1], Folder("Protected", img::Protected));
    EXPECT_EQ(r.Sections[2], Folder("Public", img::Public));
    EXPECT_EQ(r.Sections[3], Folder("Published", img::Published));

    // The class record puts the fields of a declaration to other uses: DataType carries the
    // ancestor, DefaultValue the palette page and Parameters the path of the unit.
    TDecRecord classRecord;
    classRecord.ImgIndex = img::ClassNode;
    classRecord.Desc = QStringLiteral("TMyEdit: TEdit");
    classRecord.Name = QStringLiteral("TMyEdit");
    classRecord.DataType = QStringLiteral("TEdit");
    classRecord.DefaultValue = QStringLiteral("My Page");
    classRecord.Parameters = QStringLiteral("/units/MyEdit.pas");
    classRecord.Declaration = QStringLiteral("TMyEdit = class(TEdit);");
    // The record is compared as a whole, so a field not set above is expected to keep its initial
    // value.
    EXPECT_EQ(r.ClassRecord, classRecord);

    // Record is a reference into r, so r must outlive the array built from these rows.
    struct Member {
        const TDecRecord& Record;
        TDecType Kind;
        const char* Name;
        const char* Declaration;
        const char* FirstLine; // of the template code, which names the class
    };
    const Member members[] = {
        {r.Register, dtRegister, "Register", "procedure Register;", "procedure Register;"},
        {r.Create, dtConstructor, "Create", "constructor Create(AOwner: TComponent); override;",
         "constructor TMyEdit.Create(AOwner: TComponent);"},
        {r.Destroy, dtDestructor, "Destroy", "destructor Destroy; override;",
         "destructor TMyEdit.Destroy;"},
        {r.Loaded, dtLoaded, "Loaded", "procedure Loaded; override;", "procedure TMyEdit.Loaded;"},
    };
    for (const Member& m : members) {
        SCOPED_TRACE(m.Name);
        const TDecRecord& rec = m.Record;
        EXPECT_EQ(rec.DeclareType, m.Kind);
        EXPECT_EQ(rec.Name, QString::fromLatin1(m.Name));
        // The suffix is expected on all four, Register included, although its declaration has no
        // override. The delete tests find the node by the same caption, "Register; override;".
        EXPECT_EQ(rec.Desc, QString::fromLatin1(m.Name) + QStringLiteral("; override;"));
        EXPECT_EQ(rec.Declaration, QString::fromLatin1(m.Declaration));
        EXPECT_EQ(rec.ImgIndex, img::WriteMember);
        EXPECT_EQ(rec.ParentKey, -1); // never deleted
        EXPECT_EQ(rec.MsgConstant, 0);
        EXPECT_TRUE(rec.DataType.isEmpty() && rec.DefaultValue.isEmpty() &&
                    rec.Parameters.isEmpty());
        EXPECT_EQ(rec.Key, 0);
        EXPECT_EQ(rec.Parent, 0); // the writer's, from the folder node
        const QStringList lines = CodeLines(rec.Code);
        // first() needs a list that is not empty, so this has to stop the test and not just record
        // a failure.
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines.first(), QString::fromLatin1(m.FirstLine));
        EXPECT_TRUE(rec.Code.endsWith(QStringLiteral("\r\n")));
    }
    // Shows that the palette page and the class name of the state both reach the template: "My
    // Page" and TMyEdit end up in the same call.
    EXPECT_TRUE(CodeLines(r.Register.Code)
                    .contains(QStringLiteral("  RegisterComponents('My Page', [TMyEdit]);")));
}

// A table filled record by record, Parent order as in a project.
class DeclarationTableTest : public ::testing::Test {
protected:
    // The table must be created before it can be opened, and the index is chosen first so that
    // reading starts in Parent order. A failed assertion here keeps the test body from running on
    // a table without a folder.
    void SetUp() override {
        ASSERT_TRUE(Temp.isValid());
        Table.SetDatabaseName(Temp.path() + u'/');
        Table.SetTableName(QStringLiteral("Scan.DB"));
        Table.CreateTable();
        Table.SetIndexName(fld::ParentIndex);
        Table.Open();
    }
    // Adds one record and returns its key. The key is not set here but read back after Post, so
    // callers can use it as the parent of further records.
    int Add(int parent, const QString& name, int msgConstant = 0) {
        TRecordEdit record(Table, TRecordEdit::Insert);
        record.Field(fld::Parent).SetAsInteger(parent);
        // ImgIndex is a required field: Post throws without it, even though these tests do not
        // look at the image.
        record.Field(fld::ImgIndex).SetAsInteger(0);
        record.Field(fld::Desc).SetAsString(name);
        record.Field(fld::Name).SetAsString(name);
        record.Field(fld::MsgConstant).SetAsInteger(msgConstant);
        record.Post();
        return record.Field(fld::Key).AsInteger();
    }
    // Keys 1 to 3 the root folders, 4 Register under "Procedures", 5 the class, 6 to 9 its
    // sections, 10 a handler with its constant 11 under "Const/Var".
    void AddProject() {
        // The root folders have parent 0 and take the keys 1, 2 and 3, which the calls below use
        // as parents.
        for (const char* root : {"Classes", "Const/Var", "Procedures"})
            Add(0, QString::fromLatin1(root));
        // Register goes in before the class and takes key 4, which leaves 5 for the class and 6 to
        // 9 for its sections. Another order would shift the keys that the tests use as plain
        // numbers.
        Add(3, QStringLiteral("Register"));
        const int classKey = Add(1, QStringLiteral("TMyEdit"));
        for (const char* section : {"Private", "Protected", "Public", "Published"})
            Add(classKey, QString::fromLatin1(section));
        // Parent 8 is "Public", the third section of class 5. The handler and its constant record
        // both carry 7, the only constant in the project.
        Add(8, QStringLiteral("WMAppTick"), 7);
        Add(2, QStringLiteral("WM_APPTICK"), 7);
    }

    // Declared before Table so that it is destroyed after it: the table object is gone before the
    // folder with its files is removed.
    QTemporaryDir Temp;
    TTable Table;
};

TEST_F(DeclarationTableTest, FindsNamesAndConstantsOfEveryRecordButTheRootFolders) {
    AddProject();
    struct Case {
        const char* what;
        QString name;
        TScanOptions options;
        bool nameFound;
        bool constantFound;
    };
    // The first option is the key of a parent whose children the name search passes over, 3 being
    // "Procedures"; the second is the constant to look for. Register lies under 3 and disappears
    // when 3 is exempt, while WMAppTick under 8 is still found. Names are compared without regard
    // to case, with and without the exemption.
    const std::vector<Case> cases{
        {"a declaration", QStringLiteral("WMAppTick"), {}, true, false},
        {"the class", QStringLiteral("TMyEdit"), {}, true, false},
        {"a section folder", QStringLiteral("Public"), {}, true, false},
        {"a procedure", QStringLiteral("Register"), {}, true, false},
        {"a procedure, exempt", QStringLiteral("Register"), {3, std::nullopt}, false, false},
        {"exempt elsewhere", QStringLiteral("WMAppTick"), {3, std::nullopt}, true, false},
        {"a root folder", QStringLiteral("Classes"), {}, false, false},
        {"another letter case", QStringLiteral("register"), {}, true, false},
        {"another letter case, exempt",
         QStringLiteral("REGISTER"),
         {3, std::nullopt},
         false,
         false},
        {"a constant in use", QStringLiteral("Other"), {std::nullopt, 7}, false, true},
        {"a free constant", QStringLiteral("Other"), {std::nullopt, 8}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TScanResult result = DeclarationScan(Table, c.name, c.options);
        EXPECT_EQ(result.NameFound, c.nameFound);
        EXPECT_EQ(result.MsgConstantFound, c.constantFound);
        // The highest constant does not depend on the name, the exemption or the constant asked
        // for, so it is 7 in each case.
        EXPECT_EQ(result.MaxMsgConstant, 7);
    }
}

TEST_F(DeclarationTableTest, VisitsNothingWithoutARecordUnderTheFirst) {
    // With no records at all the scan has to return a result and not fail.
    EXPECT_EQ(DeclarationScan(Table, QStringLiteral("Classes")).MaxMsgConstant, 0);
    // Both root folders get a constant and one of them is also the name asked for. The maximum of
    // 0, and not 6, shows that root records are left out altogether, for the name as well as for
    // the constants.
    Add(0, QStringLiteral("Classes"), 5);
    Add(0, QStringLiteral("Const/Var"), 6);
    const TScanResult result = DeclarationScan(Table, QStringLiteral("Const/Var"), {{}, 6});
    EXPECT_FALSE(result.NameFound);
    EXPECT_FALSE(result.MsgConstantFound);
    EXPECT_EQ(result.MaxMsgConstant, 0);
}

TEST_F(DeclarationTableTest, TheHighestConstantIsZeroWhenNoneIsSet) {
    for (const char* root : {"Classes", "Const/Var", "Procedures"})
        Add(0, QString::fromLatin1(root));
    // This record lies under the first root folder, so the scan has something to visit. Unlike in
    // the test above, the 0 comes from a record whose constant is 0.
    Add(1, QStringLiteral("TMyEdit"));
    EXPECT_EQ(DeclarationScan(Table, QString()).MaxMsgConstant, 0);
}

TEST_F(DeclarationTableTest, ARecordEditCancelsWhatItDidNotPost) {
    AddProject();
    // The baseline is 11 records; the two inserts below must leave it unchanged.
    const int records = Table.RecordCount();
    {
        // The inner block matters: the edit ends where the object is destroyed, so the state of
        // the table can only be checked after the closing brace.
        TRecordEdit record(Table, TRecordEdit::Insert);
        record.Field(fld::Parent).SetAsInteger(6);
        record.Field(fld::Desc).SetAsString(QStringLiteral("Left behind"));
    }
    EXPECT_EQ(Table.State(), TDataSetState::dsBrowse);
    {
        // A refused Post (ImgIndex is required) leaves the buffer to the edit, which drops it.
        TRecordEdit record(Table, TRecordEdit::Insert);
        record.Field(fld::Parent).SetAsInteger(6);
        record.Field(fld::Desc).SetAsString(QStringLiteral("Refused"));
        EXPECT_THROW(record.Post(), EDatabaseError);
    }
    // An Edit works on the record the cursor is on, so the class record, key 5, has to be found
    // first.
    ASSERT_TRUE(Table.Locate(fld::Key, 5));
    {
        // The same rule for a changed record: the new name is only in the buffer when the object
        // goes, and the stored TMyEdit must survive.
        TRecordEdit record(Table, TRecordEdit::Edit);
        record.Field(fld::Name).SetAsString(QStringLiteral("TChanged"));
    }
    Table.First(); // a cursor move would have posted what was left
    EXPECT_EQ(Table.RecordCount(), records);
    ASSERT_TRUE(Table.Locate(fld::Key, 5));
    EXPECT_EQ(CurrentDecRecord(Table).Name, QStringLiteral("TMyEdit"));
    {
        // The counterpart: once Post has run, the end of the block must not undo the change.
        TRecordEdit record(Table, TRecordEdit::Edit);
        record.Field(fld::Name).SetAsString(QStringLiteral("TPosted"));
        record.Post();
    }
    // Moves away and comes back, so that the values are read from the stored record and not from
    // what the edit left behind.
    Table.First();
    ASSERT_TRUE(Table.Locate(fld::Key, 5));
    const TDecRecord stored = CurrentDecRecord(Table);
    EXPECT_EQ(stored.Name, QStringLiteral("TPosted"));
    // Only Name was set in the edit, so Parent and Desc must still hold what Add wrote.
    EXPECT_EQ(stored.Parent, 1);
    EXPECT_EQ(stored.Desc, QStringLiteral("TMyEdit"));
}

} // namespace
