/*
 * Drives TTable against real SQLite files in a temporary directory, checking record order, field
 * values, posting, deleting, transactions, locking and the refusal of files that are no table.
 * Persistence is tested by writing through Create, Add and WriteNewProject, closing, and reading
 * the file again through Reopen, so that a result held only in memory does not pass. Traverse and
 * CurrentKey turn the order and the cursor into values that can be compared. CopyAsCrashed and
 * Snapshot look at the files themselves: one copies them while the table is open, the other shows
 * whether an operation left something behind. A file can be held by one open table at a time, so a
 * test has to close a table before it reopens the same name.
 */
#include "platform/Table.h"
#include "platform/TableStore.h"

#include "support/FileAccess.h"
#include "support/FileBytes.h"
#include "support/SqlFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace {

using Traversal = std::vector<std::pair<QString, int>>; // Desc, Key

// Every file in a directory with its bytes, so that a test sees any file written or created.
std::map<QString, QByteArray> Snapshot(const QString& dir) {
    // Keyed by file name, so two snapshots compare equal whatever order the directory is listed
    // in. Only the top level is read: a directory appears as a marker without its contents, and a
    // file that cannot be opened has its own marker.
    std::map<QString, QByteArray> files;
    // Hidden and system entries are included so that a leftover with an unusual name or type is
    // not overlooked.
    const auto entries = QDir(dir).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                 QDir::NoDotAndDotDot);
    for (const QFileInfo& info : entries) {
        QFile f(info.absoluteFilePath());
        files[info.fileName()] =
            info.isDir() ? QByteArray("<dir>")
                         : (f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>"));
    }
    return files;
}

// Posts one record and returns the Key the table gave it, which works because the cursor stays on
// a posted record. The text goes into both Desc and Name, so a test can locate the record by
// either. ParentKey is stored as 0 when not given, not left null.
int Add(TTable& t, int parent, int img, const QString& desc, int parentKey = 0) {
    t.Insert();
    t.FieldByName(QStringLiteral("Parent")).SetAsInteger(parent);
    t.FieldByName(QStringLiteral("ImgIndex")).SetAsInteger(img);
    t.FieldByName(QStringLiteral("Desc")).SetAsString(desc);
    t.FieldByName(QStringLiteral("Name")).SetAsString(desc);
    t.FieldByName(QStringLiteral("ParentKey")).SetAsInteger(parentKey);
    t.Post();
    return t.FieldByName(QStringLiteral("Key")).AsInteger();
}

// Walks the records in the active order. It leaves the cursor at the end, so a test that needs a
// current record afterwards has to locate it again. Calling First also posts a changed pending
// record.
Traversal Traverse(TTable& t) {
    Traversal out;
    for (t.First(); !t.Eof(); t.Next())
        out.emplace_back(t.FieldByName(QStringLiteral("Desc")).AsString(),
                         t.FieldByName(QStringLiteral("Key")).AsInteger());
    return out;
}

int CurrentKey(TTable& t) {
    return t.FieldByName(QStringLiteral("Key")).AsInteger();
}

class TableTest : public ::testing::Test {
protected:
    // Made anew for each test and deleted with its contents. As a member of the fixture it
    // outlives the tables, which are local to the test bodies.
    QTemporaryDir FDir;

    QString Dir() const { return FDir.path() + QLatin1Char('/'); }
    QString Path(const QString& name) const { return Dir() + name; }

    // Names the file without touching it. Tests that expect opening, creating or deleting to fail
    // start from this one.
    std::unique_ptr<TTable> Table(const QString& name) const {
        auto t = std::make_unique<TTable>();
        t->SetDatabaseName(Dir());
        t->SetTableName(name);
        return t;
    }

    // Creating does not open, and an open table refuses to be created, so the steps have this
    // order. The result is empty, open and ordered by Parent.
    std::unique_ptr<TTable> Create(const QString& name) const {
        auto t = Table(name);
        t->CreateTable();
        t->SetIndexName(QStringLiteral("Parent"));
        t->Open();
        return t;
    }

    // Opens an existing file without creating it. In "t = Reopen(name)" the new table opens before
    // the old object is destroyed, so the old one must have been closed explicitly or the open is
    // refused.
    std::unique_ptr<TTable> Reopen(const QString& name) const {
        auto t = Table(name);
        t->SetIndexName(QStringLiteral("Parent"));
        t->Open();
        return t;
    }

    // Copies a table's file and companions as they stand while it is open: what a crash
    // of the wizard would leave behind.
    void CopyAsCrashed(const QString& from, const QString& to) const {
        // The empty suffix stands for the table file itself; the other two are the write-ahead log
        // and its shared-memory index.
        for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
            // QFile::copy does not overwrite, and a companion left by an earlier copy would not
            // belong to the new file. So the target goes even when the source has no such
            // companion.
            QFile::remove(Path(to) + suffix);
            if (QFileInfo::exists(Path(from) + suffix)) {
                ASSERT_TRUE(QFile::copy(Path(from) + suffix, Path(to) + suffix));
            }
        }
    }
};

// The records of a new project, in the order the wizard writes them.
void WriteNewProject(TTable& t, std::vector<int>& keys) {
    // A record's parent is the Key of an earlier one, so the list depends on the Keys starting at
    // 1.
    struct Rec {
        int parent;
        int img;
        const char* desc;
    };
    // The class record is written fifth and gets Key 5; its four sections name 5 as parent, and
    // Create and Destroy name 8, the Key of Public. Loaded is written last but has parent 7, so
    // the order of writing differs from the order by Parent.
    const Rec recs[] = {{0, 1, "Classes"},   {0, 1, "Const/Var"},  {0, 1, "Procedures"},
                        {3, 13, "Register"}, {1, 0, "TFoo: TBar"}, {5, 3, "Private"},
                        {5, 4, "Protected"}, {5, 5, "Public"},     {5, 6, "Published"},
                        {8, 13, "Create"},   {8, 13, "Destroy"},   {7, 13, "Loaded"}};
    for (const Rec& r : recs)
        keys.push_back(Add(t, r.parent, r.img, QString::fromUtf8(r.desc)));
}

TEST_F(TableTest, NewProjectTraversesByParentThenKeyAndPersists) {
    auto t = Create(QStringLiteral("Foo.DB"));
    t->First();
    EXPECT_TRUE(t->Eof()) << "Eof right after First on an empty table";
    EXPECT_TRUE(t->IsEmpty());

    std::vector<int> keys;
    WriteNewProject(*t, keys);
    EXPECT_EQ(keys, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));

    // Sorted by Parent and, within one Parent, by Key. Parent 0 gives 1, 2, 3; Parent 1 gives 5;
    // Parent 3 gives 4; Parent 5 gives 6 to 9; Parent 7 gives 12 and Parent 8 gives 10 and 11.
    const Traversal expected = {{"Classes", 1},    {"Const/Var", 2}, {"Procedures", 3},
                                {"TFoo: TBar", 5}, {"Register", 4},  {"Private", 6},
                                {"Protected", 7},  {"Public", 8},    {"Published", 9},
                                {"Loaded", 12},    {"Create", 10},   {"Destroy", 11}};
    EXPECT_EQ(Traverse(*t), expected);

    // A posted record takes its sorted place and the cursor stays on it.
    Add(*t, 0, 1, QStringLiteral("Extra"));
    EXPECT_EQ(CurrentKey(*t), 13);
    t->Next();
    EXPECT_EQ(CurrentKey(*t), 5) << "the record after the last root folder is the class record";
    // Next has moved the cursor off the extra record, so it is located again before being deleted.
    // Without it the file should hold the expected order once more.
    t->Locate(QStringLiteral("Key"), 13);
    t->Delete();

    t->Close();
    auto reopened = Reopen(QStringLiteral("Foo.DB"));
    EXPECT_EQ(Traverse(*reopened), expected);

    // Taking the index name away on an open table changes the order at once, without reopening.
    // The Keys then run from 1 to 12 without a gap.
    reopened->SetIndexName(QString());
    Traversal byKey = Traverse(*reopened);
    ASSERT_EQ(byKey.size(), 12u);
    for (std::size_t i = 0; i < byKey.size(); ++i)
        EXPECT_EQ(byKey[i].second, static_cast<int>(i) + 1);
}

// Opened in Key order and then ordered by Parent, as the wizard opens a project: the table
// lays its records out anew, and every record, the cursor and later writes stay as they were.
TEST_F(TableTest, OrderingByParentAfterOpeningKeepsTheRecordsAndTheCursor) {
    std::vector<int> keys;
    {
        // The block ends before the file is opened again, because the first table holds it for as
        // long as it is open.
        auto created = Create(QStringLiteral("Foo.DB"));
        WriteNewProject(*created, keys);
    }
    auto t = Table(QStringLiteral("Foo.DB"));
    t->Open();
    // Captures the variable and not the table, so it keeps working after t is given a reopened
    // table. A hit moves the cursor, so a test of the cursor has to place it after the last call.
    const auto descOf = [&t](int key) {
        return t->Locate(QStringLiteral("Key"), key)
                   ? t->FieldByName(QStringLiteral("Desc")).AsString()
                   : QStringLiteral("<none>");
    };
    // The texts are collected in Key order, before the change of order, to compare with what each
    // Key finds afterwards.
    std::map<int, QString> descs;
    for (const int key : keys)
        descs[key] = descOf(key);
    ASSERT_TRUE(t->Locate(QStringLiteral("Key"), 12));
    t->SetIndexName(QStringLiteral("Parent"));
    EXPECT_EQ(CurrentKey(*t), 12);
    EXPECT_EQ(t->FieldByName(QStringLiteral("Desc")).AsString(), QStringLiteral("Loaded"));
    // Loaded has Parent 7, so the next record in the new order is the first with Parent 8, which
    // has Key 10. In Key order nothing would follow Key 12.
    t->Next();
    EXPECT_EQ(CurrentKey(*t), 10) << "the record after Loaded in the order by Parent";
    for (const int key : keys)
        EXPECT_EQ(descOf(key), descs[key]) << key;

    // One record is changed and another deleted after the records were laid out anew. The order is
    // then switched to Key and back, so both changes have to survive two more switches.
    ASSERT_TRUE(t->Locate(QStringLiteral("Key"), 4));
    t->Edit();
    t->FieldByName(QStringLiteral("Desc")).SetAsString(QStringLiteral("Register2"));
    t->Post();
    ASSERT_TRUE(t->Locate(QStringLiteral("Key"), 10));
    t->Delete();
    t->SetIndexName(QString());
    t->SetIndexName(QStringLiteral("Parent"));
    EXPECT_EQ(descOf(4), QStringLiteral("Register2"));
    EXPECT_EQ(descOf(10), QStringLiteral("<none>"));
    // Key 11 stands right behind the deleted record in the order by Parent. It shows that the
    // deletion did not disturb its neighbour.
    EXPECT_EQ(descOf(11), QStringLiteral("Destroy"));
    t->Close();
    t = Reopen(QStringLiteral("Foo.DB"));
    EXPECT_EQ(descOf(4), QStringLiteral("Register2"));
    EXPECT_EQ(t->RecordCount(), 11);
}

TEST_F(TableTest, LocateFindsFirstMatchInActiveOrderAndLeavesCursorOnMiss) {
    auto t = Create(QStringLiteral("Foo.DB"));
    std::vector<int> keys;
    WriteNewProject(*t, keys);

    EXPECT_TRUE(t->Locate(QStringLiteral("Parent"), 5));
    EXPECT_EQ(CurrentKey(*t), 6) << "Private, the smallest Key under the class record";
    // A miss returns false and leaves the cursor on Key 6. The misses that follow rely on that
    // too, and it is checked again after them.
    EXPECT_FALSE(t->Locate(QStringLiteral("Parent"), 42));
    EXPECT_EQ(CurrentKey(*t), 6);
    EXPECT_FALSE(t->Locate(QStringLiteral("Key"), 99));
    // Text is matched whole and with its case: neither the beginning of "Public" nor its
    // lower-case spelling finds the record.
    EXPECT_FALSE(t->Locate(QStringLiteral("Desc"), QStringLiteral("Publi")));
    EXPECT_FALSE(t->Locate(QStringLiteral("Desc"), QStringLiteral("public")));
    EXPECT_EQ(CurrentKey(*t), 6);

    EXPECT_TRUE(t->Locate(QStringLiteral("Key"), 12));
    EXPECT_EQ(t->FieldByName(QStringLiteral("Desc")).AsString(), QStringLiteral("Loaded"));
    EXPECT_TRUE(t->Locate(QStringLiteral("Desc"), QStringLiteral("Public")));
    EXPECT_EQ(CurrentKey(*t), 8);
    // Image 13 belongs to Keys 4, 10, 11 and 12. Register has the smallest Parent of these, 3, and
    // so it is met first.
    EXPECT_TRUE(t->Locate(QStringLiteral("ImgIndex"), 13));
    EXPECT_EQ(CurrentKey(*t), 4) << "Register comes first of the image-13 records in Parent order";
    // An integer field can be searched with a number given as text.
    EXPECT_TRUE(t->Locate(QStringLiteral("Parent"), QStringLiteral("8")));
    EXPECT_EQ(CurrentKey(*t), 10);
    t->Next();
    EXPECT_EQ(CurrentKey(*t), 11) << "the cursor moves on from a located record";

    // An unknown field is an error and not a miss, so a misspelt name cannot pass for a record
    // that was not found.
    EXPECT_THROW(t->Locate(QStringLiteral("NoSuchField"), 1), EDatabaseError);
}

TEST_F(TableTest, UnsetFieldsReadZeroAndEmpty) {
    auto t = Create(QStringLiteral("Foo.DB"));
    // Sets just the fields that Post insists on, with an empty text for Desc. Reading back after a
    // reopening shows that null and empty are told apart in the file as well.
    t->Insert();
    t->FieldByName(QStringLiteral("Parent")).SetAsInteger(0);
    t->FieldByName(QStringLiteral("ImgIndex")).SetAsInteger(1);
    t->FieldByName(QStringLiteral("Desc")).SetAsString(QString());
    t->Post();
    t->Close();
    t = Reopen(QStringLiteral("Foo.DB"));
    ASSERT_EQ(t->RecordCount(), 1);
    // Integer fields. A null reads as 0 when asked for a number but as an empty text, not "0",
    // when asked for a string.
    for (const char* name : {"ParentKey", "DeclareType", "MsgConstant"}) {
        TField& f = t->FieldByName(QString::fromLatin1(name));
        EXPECT_TRUE(f.IsNull()) << name;
        EXPECT_EQ(f.AsInteger(), 0) << name;
        EXPECT_EQ(f.AsString(), QString()) << name;
    }
    for (const char* name :
         {"Name", "Parameters", "DataType", "DefaultValue", "Declaration", "Code"}) {
        TField& f = t->FieldByName(QString::fromLatin1(name));
        EXPECT_TRUE(f.IsNull()) << name;
        EXPECT_EQ(f.AsString(), QString()) << name;
        EXPECT_EQ(f.AsInteger(), 0) << name;
    }
    EXPECT_FALSE(t->FieldByName(QStringLiteral("Desc")).IsNull()) << "an empty text is a value";
    EXPECT_FALSE(t->FieldByName(QStringLiteral("Parent")).IsNull());
}

// Each field keeps its own value, of its definition's type, through a post, an edit that
// clears it and a reopening.
TEST_F(TableTest, EveryFieldKeepsItsOwnValue) {
    // The checks follow the table's own field definitions, so a field added there is covered here
    // without a change.
    const std::vector<TFieldDef>& defs = DeclarationFieldDefs();
    const auto integer = [](const TFieldDef& def) {
        return def.DataType == TFieldType::ftAutoInc || def.DataType == TFieldType::ftInteger;
    };
    // The store keeps its own list of which columns are integers. The two lists are matched by
    // position, so they must stay in the same order.
    for (std::size_t i = 0; i < defs.size(); ++i)
        EXPECT_EQ(tablestore::kIntegerFields[i], integer(defs[i])) << defs[i].Name.toStdString();
    // Parent names no record: 10000 is the Parent of type records.
    const auto valueOf = [](std::size_t i) { return i == 1 ? 10000 : static_cast<int>(100 + i); };
    auto t = Create(QStringLiteral("Foo.DB"));
    t->Insert();
    // Starts at 1 because the first field is Key, which the table assigns itself. Each field gets
    // a number made from its position, so two exchanged columns would show.
    for (std::size_t i = 1; i < defs.size(); ++i) {
        TField& f = t->FieldByName(defs[i].Name);
        if (integer(defs[i]))
            f.SetAsInteger(valueOf(i));
        else
            f.SetAsString(QStringLiteral("text %1 \u00e9").arg(valueOf(i)));
    }
    t->Post();
    t->Close();
    t = Reopen(QStringLiteral("Foo.DB"));
    for (std::size_t i = 1; i < defs.size(); ++i) {
        SCOPED_TRACE(defs[i].Name.toStdString());
        TField& f = t->FieldByName(defs[i].Name);
        if (integer(defs[i])) {
            EXPECT_EQ(f.AsInteger(), valueOf(i));
            EXPECT_EQ(f.AsString(), QString::number(valueOf(i)));
        } else {
            EXPECT_EQ(f.AsString(), QStringLiteral("text %1 \u00e9").arg(valueOf(i)));
        }
    }
    // Clearing works on the record that is current after opening, the single one in the table.
    // Required fields are skipped because Post would refuse them as null.
    t->Edit();
    for (std::size_t i = 1; i < defs.size(); ++i) {
        if (!defs[i].Required)
            t->FieldByName(defs[i].Name).Clear();
    }
    t->Post();
    t->Close();
    t = Reopen(QStringLiteral("Foo.DB"));
    for (std::size_t i = 1; i < defs.size(); ++i) {
        SCOPED_TRACE(defs[i].Name.toStdString());
        // After reopening, exactly the fields that may be null are null; the required ones still
        // have a value.
        EXPECT_EQ(t->FieldByName(defs[i].Name).IsNull(), !defs[i].Required);
    }
}

TEST_F(TableTest, TextsAreCutToSizeInCharacters) {
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // one character, two UTF-16 units
    const QString umlaut = QString::fromUtf8("\xC3\xA4");        // one character, two UTF-8 bytes
    struct Case {
        const char* field;
        QString input;
        QString stored;
    };
    // In the first case 99 letters and the emoji make 100 characters but 101 UTF-16 units: the
    // emoji is kept whole and the "b" is cut. With 100 letters before it the emoji is the 101st
    // character and goes entirely, leaving no half of it behind. The palette text is cut after 20
    // characters, so its last blank stays. A Declaration of exactly 255 and a long Code pass
    // uncut.
    const Case cases[] = {
        {"Desc", QString(99, u'a') + emoji + u'b', QString(99, u'a') + emoji},
        {"Desc", QString(100, u'a') + emoji, QString(100, u'a')},
        {"Name", umlaut.repeated(51), umlaut.repeated(50)},
        {"Parameters", QString(256, u'p'), QString(255, u'p')},
        {"DataType", emoji.repeated(31), emoji.repeated(30)},
        {"DefaultValue", QStringLiteral("A palette page name longer than twenty"),
         QStringLiteral("A palette page name ")},
        {"DefaultValue", umlaut.repeated(19) + emoji + emoji, umlaut.repeated(19) + emoji},
        {"Declaration", QString(255, u'd'), QString(255, u'd')},
        {"Code", QString(100000, u'c'), QString(100000, u'c')},
    };
    auto t = Create(QStringLiteral("Foo.DB"));
    std::vector<int> keys;
    for (const Case& c : cases) {
        t->Insert();
        t->FieldByName(QStringLiteral("Parent")).SetAsInteger(0);
        t->FieldByName(QStringLiteral("ImgIndex")).SetAsInteger(0);
        t->FieldByName(QStringLiteral("Desc")).SetAsString(QStringLiteral("x"));
        // Set after the placeholder because the field under test may be Desc itself, whose "x" is
        // then replaced.
        t->FieldByName(QString::fromLatin1(c.field)).SetAsString(c.input);
        t->Post();
        keys.push_back(CurrentKey(*t));
        // Checked before the table is closed as well as after, so the cut applies to the record in
        // memory and not just to the one read from the file.
        EXPECT_EQ(t->FieldByName(QString::fromLatin1(c.field)).AsString(), c.stored)
            << c.field << " right after Post";
    }
    t->Close();
    t = Reopen(QStringLiteral("Foo.DB"));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        ASSERT_TRUE(t->Locate(QStringLiteral("Key"), keys[i]));
        EXPECT_EQ(t->FieldByName(QString::fromLatin1(cases[i].field)).AsString(), cases[i].stored)
            << cases[i].field << " after reopening, case " << i;
    }
}

TEST_F(TableTest, QuotesAndSqlInTextsAreStoredVerbatim) {
    // Would end a text and start a new statement if it were pasted into SQL. That both records are
    // still there afterwards shows it was taken as data.
    const QString hostile = QStringLiteral("it's \"quoted\" '); DROP TABLE declarations; --");
    auto t = Create(QStringLiteral("Foo.DB"));
    Add(*t, 0, 1, QStringLiteral("Classes"));
    t->Insert();
    t->FieldByName(QStringLiteral("Parent")).SetAsInteger(1);
    t->FieldByName(QStringLiteral("ImgIndex")).SetAsInteger(12);
    t->FieldByName(QStringLiteral("Desc")).SetAsString(hostile);
    t->FieldByName(QStringLiteral("Name")).SetAsString(hostile);
    // The line break is part of the check: carriage return and line feed must both come back.
    t->FieldByName(QStringLiteral("Code")).SetAsString(hostile + QStringLiteral("\r\n") + hostile);
    t->Post();
    t->Close();

    t = Reopen(QStringLiteral("Foo.DB"));
    EXPECT_EQ(t->RecordCount(), 2);
    // The same text also serves as a search value, so it must do no harm there either.
    ASSERT_TRUE(t->Locate(QStringLiteral("Name"), hostile));
    EXPECT_EQ(t->FieldByName(QStringLiteral("Desc")).AsString(), hostile);
    EXPECT_EQ(t->FieldByName(QStringLiteral("Code")).AsString(),
              hostile + QStringLiteral("\r\n") + hostile);
}

TEST_F(TableTest, FailedPostStoresNothingAndKeepsTheBuffer) {
    struct Case {
        const char* unset;
    };
    for (const Case c : {Case{"Parent"}, Case{"ImgIndex"}, Case{"Desc"}}) {
        SCOPED_TRACE(c.unset);
        // A table of its own for each case, so the record count starts at zero.
        const QString name = QString::fromLatin1(c.unset) + QStringLiteral(".DB");
        auto t = Create(name);
        t->Insert();
        // Fills the required fields except the one under test, so the refusal has a single cause
        // and its message must name that field.
        for (const char* field : {"Parent", "ImgIndex"})
            if (qstrcmp(field, c.unset) != 0)
                t->FieldByName(QString::fromLatin1(field)).SetAsInteger(1);
        if (qstrcmp("Desc", c.unset) != 0)
            t->FieldByName(QStringLiteral("Desc")).SetAsString(QStringLiteral("d"));
        t->FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("n"));
        try {
            t->Post();
            ADD_FAILURE() << "Post succeeded without a required field";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(
                e.Message(),
                QStringLiteral("Field '%1' must have a value").arg(QString::fromLatin1(c.unset)));
        }
        // The failed insert stays pending with its values, so a caller can still read them and has
        // to Cancel or complete the record. Cancel then leaves no record, neither in memory nor
        // after a reopening.
        EXPECT_EQ(t->State(), TDataSetState::dsInsert);
        EXPECT_EQ(t->FieldByName(QStringLiteral("Name")).AsString(), QStringLiteral("n"));
        t->Cancel();
        EXPECT_EQ(t->RecordCount(), 0);
        t->Close();
        t = Reopen(name);
        EXPECT_EQ(t->RecordCount(), 0);
    }

    // A failed edit keeps the stored record as it was.
    auto t = Create(QStringLiteral("Edit.DB"));
    Add(*t, 0, 1, QStringLiteral("Classes"));
    t->Edit();
    // Clear makes the field null, which Post refuses; an empty text would have been accepted. The
    // new Name beside it shows that a refused edit is not stored in part.
    t->FieldByName(QStringLiteral("Desc")).Clear();
    t->FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("changed"));
    EXPECT_THROW(t->Post(), EDatabaseError);
    EXPECT_EQ(t->State(), TDataSetState::dsEdit);
    t->Cancel();
    EXPECT_EQ(t->FieldByName(QStringLiteral("Name")).AsString(), QStringLiteral("Classes"));
    t->Close();
    t = Reopen(QStringLiteral("Edit.DB"));
    EXPECT_EQ(t->FieldByName(QStringLiteral("Name")).AsString(), QStringLiteral("Classes"));
    EXPECT_EQ(t->FieldByName(QStringLiteral("Desc")).AsString(), QStringLiteral("Classes"));
}

TEST_F(TableTest, FieldsAreWrittenOnlyInEditOrInsertMode) {
    auto t = Create(QStringLiteral("Foo.DB"));
    Add(*t, 0, 1, QStringLiteral("Classes"));
    try {
        t->FieldByName(QStringLiteral("Desc")).SetAsString(QStringLiteral("x"));
        ADD_FAILURE() << "a field was written in browse mode";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Dataset not in edit or insert mode"));
    }
    // Posting with no edit or insert under way is an error too, not a call without effect.
    EXPECT_THROW(t->Post(), EDatabaseError);
    t->Edit();
    // Key cannot be written even in edit mode, because the table assigns it.
    EXPECT_THROW(t->FieldByName(QStringLiteral("Key")).SetAsInteger(7), EDatabaseError);
    t->Cancel();
    EXPECT_THROW(t->FieldByName(QStringLiteral("Nope")), EDatabaseError);
    EXPECT_EQ(t->FieldByName(QStringLiteral("Desc")).AsString(), QStringLiteral("Classes"));
}

TEST_F(TableTest, EditPostUpdatesAndResortsTheRecord) {
    auto t = Create(QStringLiteral("Foo.DB"));
    std::vector<int> keys;
    WriteNewProject(*t, keys);
    ASSERT_TRUE(t->Locate(QStringLiteral("Key"), 12));
    // Moving Loaded from Parent 7 to Parent 0 changes its place: with Key 12 it comes behind the
    // root folders 1, 2 and 3, which makes it the fourth record. The cursor follows it there.
    t->Edit();
    t->FieldByName(QStringLiteral("Parent")).SetAsInteger(0);
    t->FieldByName(QStringLiteral("Code")).SetAsString(QStringLiteral("begin\r\nend;"));
    t->Post();
    EXPECT_EQ(CurrentKey(*t), 12);
    t->Prior();
    EXPECT_EQ(CurrentKey(*t), 3) << "Loaded now follows the last root folder";
    t->Close();
    t = Reopen(QStringLiteral("Foo.DB"));
    const Traversal order = Traverse(*t);
    ASSERT_EQ(order.size(), 12u);
    // Index 3 is that fourth place, now read from the file.
    EXPECT_EQ(order[3], std::make_pair(QStringLiteral("Loaded"), 12));
    ASSERT_TRUE(t->Locate(QStringLiteral("Key"), 12));
    EXPECT_EQ(t->FieldByName(QStringLiteral("Code")).AsString(), QStringLiteral("begin\r\nend;"));
}

TEST_F(TableTest, DeleteMovesToNextAndKeysAreNeverReused) {
    auto t = Create(QStringLiteral("Foo.DB"));
    const int owner = Add(*t, 0, 11, QStringLiteral("Owner"));
    // Dependents side by side, apart and at the very end of the traversal.
    Add(*t, 1, 2, QStringLiteral("Dep1"), owner);
    Add(*t, 1, 2, QStringLiteral("Dep2"), owner);
    Add(*t, 1, 2, QStringLiteral("Keep1"));
    Add(*t, 2, 2, QStringLiteral("Dep3"), owner);
    Add(*t, 2, 2, QStringLiteral("Keep2"));
    // Parent 9 puts this record at the very end, so the walk below has to delete the last record
    // of the traversal.
    const int last = Add(*t, 9, 2, QStringLiteral("Dep4"), owner);

    // The delete command's walk: after a deletion step back, so that the record that
    // moved into the deleted one's place is examined too.
    t->First();
    // Delete moves to the next record, Prior goes one back, and Next lands on the one that moved
    // up. Without the step back Dep2 would be skipped after Dep1 was deleted. Deleting the last
    // record, Dep4, lands on the new last, Keep2; it is examined a second time and the walk then
    // ends.
    while (!t->Eof()) {
        if (t->FieldByName(QStringLiteral("ParentKey")).AsInteger() == owner) {
            t->Delete();
            t->Prior();
        }
        t->Next();
    }
    const Traversal remaining = {{"Owner", 1}, {"Keep1", 4}, {"Keep2", 6}};
    EXPECT_EQ(Traverse(*t), remaining);

    ASSERT_TRUE(t->Locate(QStringLiteral("Key"), 4));
    t->Delete();
    EXPECT_EQ(CurrentKey(*t), 6) << "deleting moves to the next record";
    t->Last();
    t->Delete();
    EXPECT_EQ(CurrentKey(*t), 1) << "deleting the last record moves to the new last";
    EXPECT_FALSE(t->Eof());

    // One record with Key 1 is left, yet the new one gets 8 and not 2: Keys follow the highest one
    // ever given, which was 7 for Dep4.
    EXPECT_EQ(Add(*t, 0, 1, QStringLiteral("New")), last + 1);
    t->Close();
    t = Reopen(QStringLiteral("Foo.DB"));
    EXPECT_EQ(Traverse(*t), (Traversal{{"Owner", 1}, {"New", last + 1}}));
    // The highest Key is remembered in the file, so the count goes on at 9 after a reopening.
    EXPECT_EQ(Add(*t, 0, 1, QStringLiteral("After reopen")), last + 2);
}

TEST_F(TableTest, PendingRecordIsPostedOnMoveAndDroppedOnClose) {
    auto t = Create(QStringLiteral("Foo.DB"));
    Add(*t, 0, 1, QStringLiteral("Classes"));
    t->Insert();
    t->FieldByName(QStringLiteral("Parent")).SetAsInteger(0);
    t->FieldByName(QStringLiteral("ImgIndex")).SetAsInteger(1);
    t->FieldByName(QStringLiteral("Desc")).SetAsString(QStringLiteral("Posted by First"));
    // Moving the cursor posts a pending record that has been changed, without a call to Post.
    t->First();
    EXPECT_EQ(t->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(t->RecordCount(), 2);

    // Nothing has been set in this buffer, so moving drops it. Posting it would have failed for
    // lack of the required fields.
    t->Insert();
    t->First();
    EXPECT_EQ(t->RecordCount(), 2) << "an untouched insert buffer is dropped";

    t->Insert();
    t->FieldByName(QStringLiteral("Parent")).SetAsInteger(0);
    t->FieldByName(QStringLiteral("ImgIndex")).SetAsInteger(1);
    t->FieldByName(QStringLiteral("Desc")).SetAsString(QStringLiteral("Never posted"));
    // Close treats a changed buffer differently from First: it is thrown away and raises no error.
    t->Close();
    t = Reopen(QStringLiteral("Foo.DB"));
    EXPECT_EQ(Traverse(*t), (Traversal{{"Classes", 1}, {"Posted by First", 2}}));
}

TEST_F(TableTest, PostedRecordsSurviveACrash) {
    auto t = Create(QStringLiteral("Foo.DB"));
    std::vector<int> keys;
    WriteNewProject(*t, keys);
    // Taken while the table is open, so nothing has had the chance to tidy up. The log must be
    // among the copied files, which the next line checks; otherwise the test would say nothing
    // about recovery.
    CopyAsCrashed(QStringLiteral("Foo.DB"), QStringLiteral("Crashed.DB"));
    ASSERT_TRUE(QFileInfo::exists(Path(QStringLiteral("Crashed.DB-wal"))));

    auto crashed = Reopen(QStringLiteral("Crashed.DB"));
    EXPECT_EQ(Traverse(*crashed), Traverse(*t));
}

TEST_F(TableTest, CreateReplacesATableAndItsCompanions) {
    auto t = Create(QStringLiteral("Foo.DB"));
    std::vector<int> keys;
    WriteNewProject(*t, keys);
    CopyAsCrashed(QStringLiteral("Foo.DB"), QStringLiteral("Old.DB"));
    // Makes sure that an old log really lies beside the file. If it outlived the replacement, its
    // records might turn up again in the new table.
    ASSERT_TRUE(QFileInfo::exists(Path(QStringLiteral("Old.DB-wal"))));

    auto fresh = Create(QStringLiteral("Old.DB"));
    EXPECT_TRUE(fresh->IsEmpty());
    // The count of Keys starts again at 1, so nothing of the old table's highest Key is left.
    EXPECT_EQ(Add(*fresh, 0, 1, QStringLiteral("Classes")), 1);
    fresh->Close();
    fresh = Reopen(QStringLiteral("Old.DB"));
    EXPECT_EQ(Traverse(*fresh), (Traversal{{"Classes", 1}}));
    fresh->Close();

    // An open table is not replaced under its own cursor.
    EXPECT_THROW(t->CreateTable(), EDatabaseError);
    EXPECT_EQ(t->RecordCount(), 12);
}

TEST_F(TableTest, DeleteTableRemovesTheFileAndItsCompanions) {
    auto t = Create(QStringLiteral("Foo.DB"));
    std::vector<int> keys;
    WriteNewProject(*t, keys);
    CopyAsCrashed(QStringLiteral("Foo.DB"), QStringLiteral("Gone.DB"));
    // An empty journal is added by hand, so that the old-style companion is covered beside the log
    // and its index.
    WriteBytes(Path(QStringLiteral("Gone.DB-journal")), QByteArray());
    EXPECT_THROW(t->DeleteTable(), EDatabaseError) << "an open table is not deleted";
    t->Close();

    // This table object was never opened: deleting needs just the name.
    auto gone = Table(QStringLiteral("Gone.DB"));
    gone->DeleteTable();
    auto gone2 = Table(QStringLiteral("Foo.DB"));
    gone2->DeleteTable();
    // Checks the directory as a whole, which also catches a companion of Foo.DB left behind.
    EXPECT_TRUE(Snapshot(FDir.path()).empty());
    EXPECT_THROW(gone->DeleteTable(), EDatabaseError) << "a missing table cannot be deleted";
}

// A closed table file in the state the wizard leaves it (log mode, nothing beside it),
// optionally patched into the schema of another tool. The patches keep every length, so
// the result is a valid database file.
void MakeForeignTable(const QString& path,
                      const std::vector<std::pair<QByteArray, QByteArray>>& patches) {
    auto t = std::make_unique<TTable>();
    t->SetDatabaseName(QFileInfo(path).absolutePath() + QLatin1Char('/'));
    t->SetTableName(QFileInfo(path).fileName());
    t->CreateTable();
    t->Open();
    // Closing is what gathers the records into the one file, so that the bytes can be read and
    // patched without a log beside them.
    t->Close();
    QByteArray bytes = ReadBytes(path);
    ASSERT_GT(bytes.size(), 100);
    // Byte 18 of the SQLite header tells how the file is written; 2 means write-ahead logging.
    ASSERT_EQ(bytes.at(18), 2) << "a closed table stays in write-ahead log mode";
    ASSERT_FALSE(QFileInfo::exists(path + QStringLiteral("-wal")));
    // The replacement changes each occurrence of the text, so a table name is patched wherever the
    // schema repeats it. The ASSERT on the search text makes a changed schema fail here instead of
    // leaving a table that is not foreign at all.
    for (const auto& [from, to] : patches) {
        ASSERT_EQ(from.size(), to.size());
        ASSERT_TRUE(bytes.contains(from)) << from.constData();
        bytes.replace(from, to);
    }
    WriteBytes(path, bytes);
}

TEST_F(TableTest, OpeningWhatIsNotATableFailsAndChangesNothing) {
    // How to make the file, and a part of the message expected on opening it. "make" runs before
    // the snapshot, so what it writes is not counted as a change.
    struct Case {
        const char* what;
        std::function<void(const QString&)> make;
        const char* message;
    };
    const Case cases[] = {
        {"missing file", [](const QString&) {}, "does not exist"},
        {"empty file", [](const QString& p) { WriteBytes(p, QByteArray()); }, "holds no table"},
        {"text file",
         [](const QString& p) {
             // Repeated to about 6600 bytes, well beyond the 100 bytes of a database header, so
             // the refusal is for the contents and not for a short file.
             WriteBytes(p, QByteArray("unit Foo;\r\ninterface\r\n").repeated(300));
         },
         "file is not a database"},
        {"directory", [](const QString& p) { QDir().mkpath(p); }, "directory"},
        {"other table",
         [](const QString& p) {
             MakeForeignTable(p, {{"declarations", "declaratioms"}});
         },
         "holds no table"},
        {"other columns",
         [](const QString& p) {
             MakeForeignTable(p, {{"\"Code\" TEXT", "\"Cude\" TEXT"}});
         },
         "are not the declaration fields"},
        {"Key not the row id",
         [](const QString& p) {
             // Padded with blanks to the length of the text it replaces. The column keeps its
             // name, so the check has to look at how Key is declared and not at the names alone.
             MakeForeignTable(
                 p, {{"INTEGER PRIMARY KEY AUTOINCREMENT", "TEXT                             "}});
         },
         "are not the declaration fields"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A directory for each case keeps the snapshots apart, and the one file in it is what the
        // case made.
        QTemporaryDir dir;
        const QString path = dir.path() + QStringLiteral("/Foo.DB");
        c.make(path);
        const auto before = Snapshot(dir.path());
        TTable t;
        t.SetDatabaseName(dir.path() + QLatin1Char('/'));
        t.SetTableName(QStringLiteral("Foo.DB"));
        t.SetIndexName(QStringLiteral("Parent"));
        try {
            t.Open();
            ADD_FAILURE() << "opened";
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromLatin1(c.message))) << e.what();
            EXPECT_TRUE(e.Message().contains(path)) << e.what();
        }
        EXPECT_FALSE(t.Active());
        // Compares names and bytes: a refused open leaves no log or index beside the file and does
        // not alter it.
        EXPECT_EQ(Snapshot(dir.path()), before) << "the directory changed";
    }
}

TEST_F(TableTest, OpeningAnUnreadableFileFailsAndChangesNothing) {
    auto t = Create(QStringLiteral("Foo.DB"));
    t->Close();
    const QString path = Path(QStringLiteral("Foo.DB"));
    // Taken before the permissions are removed, because Snapshot could not read the file
    // afterwards.
    const auto before = Snapshot(FDir.path());
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::Permissions()));
    {
        // Root is not bound by file permissions, so this object says whether they count here. If
        // they do not, the test is skipped instead of failing for the wrong reason.
        const ScopedPermissionChecks checks;
        if (!checks.Active())
            GTEST_SKIP() << "root reads every file here";
        EXPECT_THROW(t->Open(), EDatabaseError);
    }
    EXPECT_FALSE(t->Active());
    // Reading is allowed again first; otherwise the snapshot would hold the unreadable marker and
    // differ from the earlier one.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(Snapshot(FDir.path()), before);
}

TEST_F(TableTest, CreateFailsWithTheEngineMessage) {
    auto t = Table(QStringLiteral("Foo.DB"));
    t->SetDatabaseName(Dir() + QStringLiteral("no/such/dir/"));
    try {
        t->CreateTable();
        ADD_FAILURE() << "created in a missing directory";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("unable to open database file")))
            << e.what();
        EXPECT_TRUE(e.Message().contains(t->FullPath())) << e.what();
    }
    // The missing directories were not created along the way.
    EXPECT_FALSE(QFileInfo::exists(Dir() + QStringLiteral("no")));

    if (geteuid() == 0)
        return; // root writes into read-only directories
    const QString locked = Dir() + QStringLiteral("locked");
    ASSERT_TRUE(QDir().mkpath(locked));
    // The directory can be listed and entered but not written to, so creating the file fails for a
    // different reason than the missing path above.
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    t->SetDatabaseName(locked + QLatin1Char('/'));
    EXPECT_THROW(t->CreateTable(), EDatabaseError);
    QFile::setPermissions(locked,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_TRUE(QDir(locked).isEmpty());
}

// A table another tool wrote without AUTOINCREMENT: the engine alone would give the Key of a
// deleted last record again, and deleting by ParentKey would then reach the new record.
TEST_F(TableTest, KeysKeepRisingInATableWithoutAutoincrement) {
    RunSql(Path(QStringLiteral("Plain.DB")),
           QStringLiteral("CREATE TABLE declarations (Key INTEGER PRIMARY KEY, Parent INTEGER NOT "
                          "NULL, ParentKey INTEGER, ImgIndex INTEGER NOT NULL, DeclareType "
                          "INTEGER, Desc TEXT NOT NULL, Name TEXT, Parameters TEXT, DataType "
                          "TEXT, DefaultValue TEXT, MsgConstant INTEGER, Declaration TEXT, Code "
                          "TEXT);"
                          "INSERT INTO declarations (Key, Parent, ImgIndex, Desc) VALUES "
                          "(1, 0, 1, 'One'), (2, 0, 1, 'Two');"));
    auto t = Reopen(QStringLiteral("Plain.DB"));
    // Rows 1 and 2 were written with plain SQL, so the table goes on from the highest Key it
    // finds.
    EXPECT_EQ(Add(*t, 0, 1, QStringLiteral("Three")), 3);
    t->Delete(); // the cursor is on it
    // With 3 deleted, the highest Key present is 2 and SQLite alone would choose 3 again.
    EXPECT_EQ(Add(*t, 0, 1, QStringLiteral("Four")), 4);
    t->Delete();
    t->Close();

    t = Reopen(QStringLiteral("Plain.DB"));
    EXPECT_EQ(Traverse(*t), (Traversal{{"One", 1}, {"Two", 2}}));
    // Records 1 and 2 are all the file holds, yet the next Key is 5. The highest Key given has
    // therefore been kept in the file.
    EXPECT_EQ(Add(*t, 0, 1, QStringLiteral("Five")), 5);
    ASSERT_TRUE(t->Locate(QStringLiteral("Key"), 2));
    t->Delete();
    t->Close();
    // A table of Kiv2's own keeps AUTOINCREMENT, and its keys rise the same way.
    auto own = Create(QStringLiteral("Own.DB"));
    Add(*own, 0, 1, QStringLiteral("One"));
    EXPECT_EQ(Add(*own, 0, 1, QStringLiteral("Two")), 2);
    // Deletes the record with the highest Key just before closing, the case in which a Key could
    // come back. After reopening the next one is 3.
    own->Delete();
    own->Close();
    own = Reopen(QStringLiteral("Own.DB"));
    EXPECT_EQ(Add(*own, 0, 1, QStringLiteral("Three")), 3);
}

// What another program adds to an open table's schema does not run in it: a trigger that would
// empty the table on every insert leaves the insert, and every record, alone.
TEST_F(TableTest, ATriggerAddedWhileTheTableIsOpenDoesNotRun) {
    auto t = Create(QStringLiteral("Foo.DB"));
    std::vector<int> keys;
    WriteNewProject(*t, keys);
    // Runs beside the open table, which therefore has to cope with a schema that changed after it
    // was opened.
    RunSql(Path(QStringLiteral("Foo.DB")),
           QStringLiteral("CREATE TRIGGER wipe AFTER INSERT ON declarations BEGIN DELETE FROM "
                          "declarations; END;"));
    EXPECT_EQ(Add(*t, 0, 1, QStringLiteral("After")), 13);
    t->Close();
    // Counted by plain SQL on the closed file: 12 project records and the new one. Had the trigger
    // run, the count would be 0.
    EXPECT_EQ(SqlValue(Path(QStringLiteral("Foo.DB")),
                       QStringLiteral("SELECT count(*) FROM declarations")),
              QStringLiteral("13"));
}

// One table holds a file at a time, in this process as in another; the lock goes with the
// table and with a process that dies.
TEST_F(TableTest, ATableOpenElsewhereIsNeitherOpenedNorReplaced) {
    auto t = Create(QStringLiteral("Foo.DB"));
    Add(*t, 0, 1, QStringLiteral("Classes"));
    auto second = Table(QStringLiteral("Foo.DB"));
    try {
        second->Open();
        ADD_FAILURE() << "opened twice";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("open in another Kiv2 window")))
            << e.what();
    }
    EXPECT_THROW(second->CreateTable(), EDatabaseError);
    EXPECT_THROW(second->DeleteTable(), EDatabaseError);
    // The three refused attempts have not disturbed the table that holds the file.
    EXPECT_EQ(Add(*t, 0, 1, QStringLiteral("Still written")), 2);
    t->Close();
    // The same object that was refused can open the file once it is free.
    second->Open();
    EXPECT_EQ(second->RecordCount(), 2);
    second->Close();

    QProcess holder;
    // A helper process that opens the table, reports "ready", adds a record for the line it is
    // sent and answers with the new Key. Waiting for each answer, up to ten seconds, fixes the
    // order of events between the two processes.
    holder.start(QStringLiteral(KIV2_TABLE_HOLDER), {Path(QStringLiteral("Foo.DB"))});
    ASSERT_TRUE(holder.waitForReadyRead(10000));
    ASSERT_EQ(holder.readLine().trimmed(), QByteArray("ready"));
    EXPECT_THROW(second->Open(), EDatabaseError);
    holder.write("Posted before the crash\n");
    ASSERT_TRUE(holder.waitForReadyRead(10000));
    ASSERT_EQ(holder.readLine().trimmed(), QByteArray("added 3"));
    holder.kill();
    // Killing does not wait for the process to end, and the lock goes with it, so the open below
    // must come after this. The record it had posted is then found although nothing closed the
    // table.
    ASSERT_TRUE(holder.waitForFinished(10000));
    second->Open();
    EXPECT_EQ(Traverse(*second),
              (Traversal{{"Classes", 1}, {"Still written", 2}, {"Posted before the crash", 3}}));
}

// The engine cannot open a longer path: it is refused before any file is written.
TEST_F(TableTest, APathTooLongIsRefusedBeforeAnythingIsWritten) {
    // Six levels of 91 characters add 546 to the temporary path. Each single name is short enough
    // for the file system, so mkpath succeeds and it is the total length that is refused.
    QString dir = FDir.path();
    for (int i = 0; i < 6; ++i)
        dir += QLatin1Char('/') + QString(90, QLatin1Char('d'));
    ASSERT_TRUE(QDir().mkpath(dir));
    TTable t;
    t.SetDatabaseName(dir + QLatin1Char('/'));
    t.SetTableName(QStringLiteral("Foo.DB"));
    try {
        t.CreateTable();
        ADD_FAILURE() << "created";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("the path is too long"))) << e.what();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("the longest path is"))) << e.what();
    }
    EXPECT_TRUE(QDir(dir).isEmpty());
}

} // namespace

// A transaction's writes reach the disk together at Commit; without one (a Post refused
// midway) the table is as it was in memory and on disk, cursor and Keys included. In a table
// of Kiv2's own and in one another tool wrote without AUTOINCREMENT, whose highest Key is kept
// beside the records.
TEST_F(TableTest, ATransactionWritesEverythingAtCommitOrNothing) {
    using Rows = std::vector<std::pair<int, QString>>; // Key, Name
    // Reads Name and not Desc as Traverse does, because the edit below changes Name. It too leaves
    // the cursor at the end.
    const auto rows = [](TTable& t) {
        Rows out;
        for (t.First(); !t.Eof(); t.Next())
            out.emplace_back(CurrentKey(t), t.FieldByName(QStringLiteral("Name")).AsString());
        return out;
    };
    const struct {
        const char* What;
        bool OwnTable;
        bool Commit;
    } cases[] = {
        {"committed", true, true},
        {"refused midway", true, false},
        {"committed, no AUTOINCREMENT", false, true},
        {"refused midway, no AUTOINCREMENT", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        // The case text becomes the file name, so each case has a table of its own.
        const QString name = QString::fromLatin1(c.What).replace(u' ', u'_') + ".DB";
        std::unique_ptr<TTable> t;
        std::vector<int> keys;
        if (c.OwnTable) {
            t = Create(name);
            WriteNewProject(*t, keys);
        } else {
            RunSql(Path(name),
                   QStringLiteral(
                       "CREATE TABLE declarations (Key INTEGER PRIMARY KEY, Parent INTEGER NOT "
                       "NULL, ParentKey INTEGER, ImgIndex INTEGER NOT NULL, DeclareType INTEGER, "
                       "Desc TEXT NOT NULL, Name TEXT, Parameters TEXT, DataType TEXT, "
                       "DefaultValue TEXT, MsgConstant INTEGER, Declaration TEXT, Code TEXT);"));
            // The table exists already, so it is opened and not created. Without records its Keys
            // start at 1, as WriteNewProject needs.
            t = Reopen(name);
            WriteNewProject(*t, keys);
        }
        const Rows before = rows(*t);
        // The cursor is placed after the traversal above, on a record the transaction does not
        // touch, so a refusal has a definite place to return to.
        ASSERT_TRUE(t->Locate(QStringLiteral("Name"), QStringLiteral("Public")));
        const int cursor = CurrentKey(*t);
        {
            // Ends with the block. If Commit was not called by then, what was written since this
            // line is undone.
            TTableTransaction transaction(*t);
            EXPECT_EQ(Add(*t, 8, 13, QStringLiteral("Added")), 13);
            ASSERT_TRUE(t->Locate(QStringLiteral("Name"), QStringLiteral("Private")));
            t->Edit();
            t->FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("Changed"));
            t->Post();
            ASSERT_TRUE(t->Locate(QStringLiteral("Name"), QStringLiteral("Loaded")));
            t->Delete();
            // Joined, not committed one by one: a crash now leaves the table as it was.
            CopyAsCrashed(name, QStringLiteral("Crashed.DB"));
            // The copy is opened as a table of its own, so t keeps its cursor and its pending
            // changes.
            EXPECT_EQ(rows(*Reopen(QStringLiteral("Crashed.DB"))), before);
            if (c.Commit) {
                transaction.Commit();
            } else {
                // Leaves the table in insert mode with a refused record when the block ends. The
                // check for browse mode below shows that this buffer is dropped along with the
                // writes.
                t->Insert();
                t->FieldByName(QStringLiteral("Parent")).SetAsInteger(8);
                t->FieldByName(QStringLiteral("ImgIndex")).SetAsInteger(13);
                EXPECT_THROW(t->Post(), EDatabaseError); // no Desc
            }
        }
        // The expected rows are built from the old ones: Loaded (Key 12) is removed, Private (Key
        // 6) renamed, and the added record put right after Destroy, because both have Parent 8 and
        // 13 is the higher Key.
        Rows expected = before;
        if (c.Commit) {
            expected.erase(std::find(expected.begin(), expected.end(),
                                     std::pair(keys[11], QStringLiteral("Loaded"))));
            std::find(expected.begin(), expected.end(),
                      std::pair(keys[5], QStringLiteral("Private")))
                ->second = QStringLiteral("Changed");
            expected.emplace(std::find(expected.begin(), expected.end(),
                                       std::pair(keys[10], QStringLiteral("Destroy"))) +
                                 1,
                             13, QStringLiteral("Added"));
        } else {
            EXPECT_EQ(t->State(), TDataSetState::dsBrowse);
            EXPECT_EQ(CurrentKey(*t), cursor) << "the cursor is back where it was";
        }
        EXPECT_EQ(rows(*t), expected);
        // Writes outside a transaction go on as before, with the next Key.
        const int next = c.Commit ? 14 : 13;
        // After a commit Key 13 is taken and 14 follows. After a refusal 13 was given back, so it
        // is given again.
        EXPECT_EQ(Add(*t, 0, 1, QStringLiteral("After")), next);
        // Parent 0 places the record behind the three root folders, at index 3.
        expected.emplace(expected.begin() + 3, next, QStringLiteral("After"));
        t->Close();
        EXPECT_EQ(rows(*Reopen(name)), expected);
    }
}

// A commit the disk refuses leaves the table as it was, and the table takes writes again once
// the disk does.
TEST_F(TableTest, ACommitTheDiskRefusesLeavesTheTableAsItWas) {
    auto t = Create(QStringLiteral("Foo.DB"));
    std::vector<int> keys;
    WriteNewProject(*t, keys);
    Traversal before = Traverse(*t);
    // The limit on file size stands in for a full disk. It applies to the whole process, so the
    // old value is kept to be put back.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    {
        TTableTransaction transaction(*t);
        t->Insert();
        t->FieldByName(QStringLiteral("Parent")).SetAsInteger(8);
        t->FieldByName(QStringLiteral("ImgIndex")).SetAsInteger(13);
        t->FieldByName(QStringLiteral("Desc")).SetAsString(QStringLiteral("Large"));
        // Far more than the log can take without growing, so the commit has to extend it.
        t->FieldByName(QStringLiteral("Code")).SetAsString(QString(200000, u'x'));
        t->Post();
        // Writing past the limit raises this signal, which ends the process by default. When it is
        // ignored the write fails with an error, and that is what Commit must report.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved;
        // The log may keep its present size but not grow. The limit is set after Post, so it is
        // the commit and not the posting that fails.
        limit.rlim_cur = static_cast<rlim_t>(QFileInfo(Path(QStringLiteral("Foo.DB-wal"))).size());
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
        EXPECT_THROW(transaction.Commit(), EDatabaseError);
        ::setrlimit(RLIMIT_FSIZE, &saved);
        // The limit and the signal are back to normal before the block ends, so the undoing of the
        // transaction and the later writes are not hindered.
        std::signal(SIGXFSZ, SIG_DFL);
    }
    EXPECT_EQ(Traverse(*t), before);
    // The record that was not committed had Key 13, and the Key is free again. The write also
    // shows that the table still works after the failed commit.
    EXPECT_EQ(Add(*t, 0, 1, QStringLiteral("After")), 13);
    before.emplace(before.begin() + 3, QStringLiteral("After"), 13);
    t->Close();
    EXPECT_EQ(Traverse(*Reopen(QStringLiteral("Foo.DB"))), before);
}
