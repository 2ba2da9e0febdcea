// The project model without a window: TProject's reads and command writes over a real table,
// their transactions, and AssembleUnit's line map.
#include "core/CodeTemplates.h"
#include "core/Fields.h"
#include "core/Project.h"
#include "core/UnitAssembly.h"
#include "core/WizardState.h"
#include "platform/Table.h"
#include "support/ProjectFixture.h"
#include "support/SqlFile.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <vector>

namespace {

// The wizard state New Project leaves for "TMyEdit: TEdit" on the Samples page.
void NameProject(TWizardState& state, const QString& dir) {
    // TMyEdit in unit MyEdit is what the assembly test later expects to read back as "TMyEdit =
    // class(TEdit)".
    state.FCompClassName = QStringLiteral("TMyEdit");
    state.FAncestorName = QStringLiteral("TEdit");
    state.FPaletteName = QStringLiteral("Samples");
    state.FUnitName = QStringLiteral("MyEdit");
    // The unit name is appended straight onto dir, so callers pass a directory that already ends
    // in a slash.
    state.FUnitFileName = dir + QStringLiteral("MyEdit.pas");
}

// A new project in a table of its own, written by TProject alone.
struct BareProject {
    // The order matters: the table gets its directory, name and index and is opened before the
    // project writes its first records through it. Keys then holds the record keys that the tests
    // use as parents for later additions.
    BareProject() {
        Path = Dir.path() + QStringLiteral("/MyEdit.DB");
        NameProject(State, Dir.path() + u'/');
        Table.SetDatabaseName(Dir.path() + u'/');
        Table.SetTableName(QStringLiteral("MyEdit.DB"));
        Table.CreateTable();
        // The record lists expected below depend on this order: records come out grouped by
        // parent, with Const/Var ahead of the sections and the type records last.
        Table.SetIndexName(fld::ParentIndex);
        Table.Open();
        Keys = Project.AddNewProject(NewProjectRecords(State));
    }
    // Declared first so that it is destroyed last: the table is gone before the directory holding
    // its file is removed.
    QTemporaryDir Dir;
    QString Path;
    TWizardState State;
    TTable Table;
    // Must stay below Table, because members are initialised in declaration order and the project
    // is built on that table.
    TProject Project{Table};
    TNewProjectKeys Keys;
};

// Takes whole records out of the visit, so that two projects, or one project before and after
// reopening, can be compared with a single ==.
std::vector<TDecRecord> AllRecords(const TProject& project) {
    std::vector<TDecRecord> records;
    project.VisitAll([&](const TRecordView& r) { records.push_back(r.Record()); });
    return records;
}

// The records a script added to the bare project, in table order, as "folder/name", followed by
// " of " and the name of the declaration a dependent record belongs to ("?" when it is gone).
QStringList Added(const TProject& project) {
    QStringList lines;
    for (const TDecRecord& r : AllRecords(project)) {
        // A new project fills keys 1 to 12, so a higher key means that the script wrote the
        // record. If a new project gains a record, this limit has to move with it.
        if (r.Key <= 12)
            continue;
        // Type records have TypeRecordParent as their parent and are printed under "types"; for
        // the others the parent is looked up as a record, and "?" shows an orphan.
        const std::optional<TDecRecord> folder = project.Record(r.Parent);
        QString line = (r.Parent == TypeRecordParent ? QStringLiteral("types")
                        : folder                     ? folder->Name
                                                     : QStringLiteral("?")) +
                       u'/' + r.Name;
        // A ParentKey above zero marks a dependent record. The field of property Size, for
        // instance, prints as "Private/FSize of Size", while the property itself prints as plain
        // "Public/Size".
        if (r.ParentKey > 0) {
            const std::optional<TDecRecord> owner = project.Record(r.ParentKey);
            line += QStringLiteral(" of ") + (owner ? owner->Name : QStringLiteral("?"));
        }
        lines << line;
    }
    return lines;
}

// The constructor's default assignments.
QStringList Assignments(const TProject& project) {
    QStringList lines;
    for (const TDecRecord& r : AllRecords(project)) {
        // Only lines containing " := " are kept, with their indentation, so a default of 5 for
        // Size shows as "  FSize := 5;" and a constructor without defaults adds nothing.
        if (r.DeclareType == dtConstructor)
            lines << CodeLines(r.Code).filter(QStringLiteral(" := "));
    }
    return lines;
}

// Counts by querying the file at path instead of asking the TTable, which lets a test see whether
// a write has been committed. A query that yields no value gives -1, which cannot pass for a real
// count.
int RecordsOnDisk(const QString& path) {
    return SqlValue(path, QStringLiteral("SELECT count(*) FROM declarations"))
        .value_or(QStringLiteral("-1"))
        .toInt();
}

void SetProperty(TWizardState& s, const char* name, const char* type, const char* value) {
    s.FPropName = QString::fromLatin1(name);
    s.FPropDataType = QString::fromLatin1(type);
    s.FPropDefault = QString::fromLatin1(value);
    // With both accessors on, one property brings three dependent records: its field, a Get method
    // and a Set method.
    s.FPropReadMethod = true;
    s.FPropWriteMethod = true;
    s.FPropStored = true;
}

void SetMessage(TWizardState& s, const char* name, int constant) {
    s.FMsgName = QString::fromLatin1(name);
    s.FMsgType = QStringLiteral("TMessage");
    s.FMsgConst = constant;
    s.FMsgConstDisabled = false;
}

// A new event of a type the catalogue lacks: it declares the type too.
void SetTypedEvent(TWizardState& s, const char* name) {
    s.FEventName = QString::fromLatin1(name);
    s.FEventType = QStringLiteral("TPingEvent");
    s.FEventParams = QStringLiteral("(Sender: TObject; Count: Integer)");
    s.FParamsFromType = false;
}

void SetMethod(TWizardState& s, const char* name) {
    s.FMethodName = QString::fromLatin1(name);
    s.FMethodKind = 1;
    s.FMethodParams.clear();
}

// Sections is indexed by TSection; the tests also use plain indexes, where 0 is Private, 1
// Protected and 3 Published.
int Public(const BareProject& p) {
    return p.Keys.Sections[static_cast<std::size_t>(TSection::Public)];
}

} // namespace

// Writes the same project twice, once through the window's form and once through TProject alone,
// and compares the records one by one. The literal keys that follow pin the layout that the other
// tests rely on.
TEST(Project, ANewProjectIsTheOneTheWindowWrites) {
    ProjectFixture window;
    BareProject bare;
    // The same state, so that the paths in the class record agree.
    TTable table;
    // The second table lives in a subdirectory of bare's temporary directory, apart from bare's
    // own MyEdit.DB. bare is declared before table and so outlives it.
    table.SetDatabaseName(bare.Dir.path() + QStringLiteral("/same/"));
    QDir().mkpath(table.DatabaseName());
    table.SetTableName(QStringLiteral("MyEdit.DB"));
    table.CreateTable();
    table.SetIndexName(fld::ParentIndex);
    table.Open();
    TProject project(table);
    // The records come from the window's state and not from bare.State, whose paths lead to
    // another directory.
    const TNewProjectKeys keys = project.AddNewProject(NewProjectRecords(window.Form.State()));
    TTable& written = *window.Form.State().FTable;
    EXPECT_EQ(AllRecords(project), AllRecords(TProject(written)));
    EXPECT_EQ(keys.ClassRecord, 5);
    EXPECT_EQ(keys.Loaded, 12);

    // The fixed folders as the tree finds them.
    EXPECT_EQ(project.ClassesKey(), 1);
    EXPECT_EQ(project.ConstVarKey(), 2);
    EXPECT_EQ(project.ProceduresKey(), 3);
    EXPECT_EQ(project.ClassKey(), 5);
    EXPECT_EQ(project.SoleClassKey(), 5);
    EXPECT_EQ(project.SectionKey(TSection::Private), 6);
    EXPECT_EQ(project.SectionKey(TSection::Published), 9);
    std::vector<int> publicKeys;
    // Key 8 is the Public section, between Private at 6 and Published at 9. Its two members are
    // why a later test starts counting Public's children from two.
    for (const TDecRecord& r : project.Children(8))
        publicKeys.push_back(r.Key);
    EXPECT_EQ(publicKeys, (std::vector<int>{10, 11}));
    EXPECT_FALSE(project.HasChildren(2));
    // Keys run from 1 to 12 without a thirteenth, the limit that Added() builds on.
    EXPECT_FALSE(project.Record(13));
}

TEST(Project, CommandScriptsWriteTheirRecordsAndReturnTheirKeys) {
    // One row per command script. The script runs on a fresh project, and the remaining fields
    // describe the state it must leave, both in the records and in what a scan reports.
    struct Case {
        const char* Name;
        std::function<void(BareProject&)> Script;
        // When set, the script must end in EDatabaseError, and the expectations describe the
        // project after the rollback.
        bool Throws;
        QStringList Added;       // the records the script left, see Added()
        QStringList Assignments; // the constructor's default assignments
        // Often spelled in another case than the record, such as "SIZE" for Size, because the scan
        // has to find names regardless of case.
        const char* ScanName;
        bool NameFound;
        int MaxMsgConstant;
    };
    const std::vector<Case> cases = {
        {"Add Property: its field and accessors belong to it, its default is assigned",
         [](BareProject& p) {
             SetProperty(p.State, "Size", "Integer", "5");
             const TPropertyKeys k =
                 p.Project.AddProperty(AddPropertyRecords(p.State, img::Public), Public(p),
                                       p.State.FPropName, p.State.FPropDefault);
             EXPECT_EQ(p.Project.Record(k.Property)->Name, QStringLiteral("Size"));
             EXPECT_EQ(p.Project.Record(k.WriteAccessor)->Name, QStringLiteral("SetSize"));
         },
         false,
         {"Private/FSize of Size", "Protected/GetSize of Size", "Protected/SetSize of Size",
          "Public/Size"},
         {"  FSize := 5;"},
         "SIZE",
         true,
         0},
        {"Delete Declaration takes the property's records and its default assignment",
         [](BareProject& p) {
             SetProperty(p.State, "Size", "Integer", "5");
             const TPropertyKeys k =
                 p.Project.AddProperty(AddPropertyRecords(p.State, img::Public), Public(p),
                                       p.State.FPropName, p.State.FPropDefault);
             // A second property makes sure that the deletion is selective: Size's four records
             // and its assignment go, while Width's four records and "  FWidth := 7;" stay.
             SetProperty(p.State, "Width", "Integer", "7");
             p.Project.AddProperty(AddPropertyRecords(p.State, img::Public), Public(p),
                                   p.State.FPropName, p.State.FPropDefault);
             p.Project.DeleteDeclaration(k.Property);
         },
         false,
         {"Private/FWidth of Width", "Protected/GetWidth of Width", "Protected/SetWidth of Width",
          "Public/Width"},
         {"  FWidth := 7;"},
         "Size",
         false,
         0},
        {"Add Message Handler: its constant under Const/Var belongs to it",
         [](BareProject& p) {
             // The higher constant is added first, so the expected maximum of 3 differs from the
             // constant added last, which is 2.
             SetMessage(p.State, "WM_PING", 3);
             const int protectedKey = p.Keys.Sections[1];
             const TMsgHandlerKeys k =
                 p.Project.AddMsgHandler(MsgHandlerRecords(p.State), protectedKey);
             EXPECT_EQ(p.Project.Record(k.Constant)->MsgConstant, 3);
             SetMessage(p.State, "WM_PONG", 2);
             p.Project.AddMsgHandler(MsgHandlerRecords(p.State), protectedKey);
         },
         false,
         {"Const/Var/WMPING of WMPING", "Const/Var/WMPONG of WMPONG", "Protected/WMPING",
          "Protected/WMPONG"},
         {},
         "wmpong",
         true,
         3},
        {"Add Event of a new type: field, dispatch method and type record belong to it; a "
         "second event that the same method dispatches gets no second one",
         [](BareProject& p) {
             SetTypedEvent(p.State, "OnPing");
             const TAddEventRecords records = AddEventRecords(p.State, nullptr);
             const TEventKeys first = p.Project.AddEvent(records, Public(p));
             EXPECT_NE(first.DispatchMethod, 0);
             // Only the property's name changes in the copy. Its dispatch method is still
             // OnPingHandler, which now exists, so AddEvent returns 0 for that key. The field and
             // the type record are written again, which is why the expected list has both of them
             // twice.
             TAddEventRecords again = records;
             again.EventProperty.Name = QStringLiteral("OnPong");
             EXPECT_EQ(p.Project.AddEvent(again, Public(p)).DispatchMethod, 0);
         },
         false,
         {"Private/FOnPing of OnPing", "Private/FOnPing of OnPong",
          "Protected/OnPingHandler of "
          "OnPing",
          "Public/OnPing", "Public/OnPong", "types/TPingEvent of OnPing",
          "types/TPingEvent of OnPong"},
         {},
         "onpinghandler",
         true,
         0},
        {"Add Method, and a method may share its name with a procedure only by exemption",
         [](BareProject& p) {
             // A new project already has a Register procedure. With the procedures folder exempted
             // it does not count as a clash; the plain scan after this one does find it.
             EXPECT_FALSE(
                 p.Project.Scan(QStringLiteral("register"), {ProceduresFolderKey, {}}).NameFound);
             EXPECT_TRUE(p.Project.Scan(QStringLiteral("register")).NameFound);
             SetMethod(p.State, "Register");
             p.Project.AddMethod(MethodRecord(p.State), Public(p));
             // The same exempted scan now succeeds, because the new Register is a method under
             // Public and so lies outside the exempted folder.
             EXPECT_TRUE(
                 p.Project.Scan(QStringLiteral("register"), {ProceduresFolderKey, {}}).NameFound);
         },
         false,
         {"Public/Register"},
         {},
         "Register",
         true,
         0},
        {"A write that fails undoes the writes of its command, in the file and in the table",
         [](BareProject& p) {
             SetMethod(p.State, "DoIt");
             // The first two writes succeed before the third fails, because no record has key 999.
             // Both must vanish: the method from the records and the Size assignment from the
             // constructor.
             p.Project.Write([&] {
                 p.Project.Add(Public(p), MethodRecord(p.State));
                 p.Project.UpdateConstructor(QStringLiteral("Size"), QStringLiteral("5"));
                 p.Project.SetCode(999, QStringLiteral("gone"));
             });
         },
         true,
         {},
         {},
         "DoIt",
         false,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh project per case keeps the keys predictable, so that Added() can tell the
        // script's records by key alone.
        BareProject p;
        if (c.Throws)
            EXPECT_THROW(c.Script(p), EDatabaseError);
        else
            c.Script(p);
        EXPECT_EQ(Added(p.Project), c.Added);
        EXPECT_EQ(Assignments(p.Project), c.Assignments);
        const TScanResult scan = p.Project.Scan(QString::fromLatin1(c.ScanName));
        EXPECT_EQ(scan.NameFound, c.NameFound);
        // The maximum can be had in two ways, from its own call and as part of a scan, and the two
        // must agree.
        EXPECT_EQ(p.Project.MaxMsgConstant(), c.MaxMsgConstant);
        EXPECT_EQ(scan.MaxMsgConstant, c.MaxMsgConstant);

        // What the table holds is what its file holds.
        const std::vector<TDecRecord> held = AllRecords(p.Project);
        // Closing and reopening makes the table read its records from the file again, so a change
        // that only reached memory would show up as a difference from held.
        p.Table.Close();
        p.Table.Open();
        EXPECT_EQ(AllRecords(p.Project), held);
        // And it takes the next command.
        SetMethod(p.State, "Later");
        // The new record must get a key above that of the last record in table order. In the
        // throwing case this also shows that a rollback leaves the table usable.
        EXPECT_GT(p.Project.AddMethod(MethodRecord(p.State), Public(p)), held.back().Key);
    }
}

TEST(Project, ACommandsWritesReachTheFileTogetherWhenItCommits) {
    BareProject p;
    ASSERT_EQ(RecordsOnDisk(p.Path), 12);
    SetMethod(p.State, "DoIt");
    p.Project.Write([&] {
        p.Project.Add(Public(p), MethodRecord(p.State));
        // The nested Write joins the outer transaction: its end must not commit anything, so the
        // file still has 12 records at the check that follows.
        p.Project.Write([&] { p.Project.Add(Public(p), MethodRecord(p.State)); });
        EXPECT_EQ(RecordsOnDisk(p.Path), 12) << "a post inside the transaction committed alone";
        // The table already shows the pending writes: the two members of a new project plus the
        // two just added, although the file does not have them yet.
        EXPECT_EQ(p.Project.Children(Public(p)).size(), 4u);
    });
    // 12 records plus the two methods, committed together by the outermost Write.
    EXPECT_EQ(RecordsOnDisk(p.Path), 14);
    // Outside one, each post is in the file when it returns.
    p.Project.Add(Public(p), MethodRecord(p.State));
    EXPECT_EQ(RecordsOnDisk(p.Path), 15);

    // An inner scope that ends without committing undoes the outer one's writes as well.
    {
        // Used directly instead of through Write, so that the test decides which scope commits and
        // can leave the inner one without a Commit.
        TTableTransaction outer(p.Table);
        p.Project.Add(Public(p), MethodRecord(p.State));
        { TTableTransaction inner(p.Table); }
        // Once the inner scope has rolled back, the outer transaction is dead: further posts and
        // its own commit throw, so a caller cannot save half a command by mistake.
        EXPECT_THROW(p.Project.Add(Public(p), MethodRecord(p.State)), EDatabaseError);
        EXPECT_THROW(outer.Commit(), EDatabaseError);
    }
    EXPECT_EQ(RecordsOnDisk(p.Path), 15);
    // Two original members, two from the nested writes and one posted on its own make five. The
    // method added under outer is gone from the table as well as from the file.
    EXPECT_EQ(p.Project.Children(Public(p)).size(), 5u);
}

// Fills the project with a property, a message handler, an event and a method, assembles the unit,
// then walks the line map in runs of equal keys. Each run must match its record's text, and a
// final count shows that nothing was left out or written twice.
TEST(AssembleUnit, EveryLineMapsToTheRecordItWasWrittenFrom) {
    BareProject p;
    TWizardState& s = p.State;
    SetProperty(s, "Size", "Integer", "5");
    p.Project.AddProperty(AddPropertyRecords(s, img::Published), p.Keys.Sections[3], s.FPropName,
                          s.FPropDefault);
    SetMessage(s, "WM_PING", 4);
    p.Project.AddMsgHandler(MsgHandlerRecords(s), p.Keys.Sections[1]);
    SetTypedEvent(s, "OnPing");
    p.Project.AddEvent(AddEventRecords(s, nullptr), Public(p));
    // Code as users leave it: LF line ends, and no line break at the end.
    SetMethod(s, "Recalc");
    const int recalc = p.Project.AddMethod(MethodRecord(s), p.Keys.Sections[0]);
    // The empty line inside the body matters too: it has to carry the method's key, or the run
    // would break in two and no longer equal the record's code.
    p.Project.SetCode(recalc, QStringLiteral("procedure TMyEdit.Recalc;\nbegin\n\nend;\n"));
    // This one has CRLF line ends and no break after the last line, so the next text in the unit
    // must still start on a line of its own.
    p.Project.SetCode(p.Keys.Loaded, QStringLiteral("procedure TMyEdit.Loaded;\r\nbegin\r\nend;"));

    const TAssembledUnit unit = AssembleUnit(p.Project, tgVcl);
    const QStringList lines = CodeLines(unit.Text);
    // LineKeys has one entry per line of the text. The walk below indexes both with the same
    // number, so a mismatch in length has to stop the test here.
    ASSERT_EQ(unit.LineKeys.size(), static_cast<std::size_t>(lines.size()));
    // Leaving out the third argument must give the same text as passing the class that UnitClassOf
    // finds.
    EXPECT_EQ(unit.Text, AssembleUnit(p.Project, tgVcl, UnitClassOf(p.Project, tgVcl)).Text);

    // Each run of lines of one record is its declaration line or its whole code.
    std::map<int, int> declared; // Key -> declaration lines
    std::map<int, int> coded;    // Key -> code blocks
    // Holds the declarations as the unit indents them, two spaces for types and four for the rest,
    // to catch a declaration line that was left without an owner.
    std::set<QString> declarationLines;
    for (const TDecRecord& r : AllRecords(p.Project))
        declarationLines.insert(
            (r.DeclareType == dtType ? QStringLiteral("  ") : QStringLiteral("    ")) +
            r.Declaration);
    const auto keyAt = [&](qsizetype i) { return unit.LineKeys[static_cast<std::size_t>(i)]; };
    for (qsizetype i = 0; i < lines.size();) {
        const int key = keyAt(i);
        qsizetype end = i + 1;
        while (end < lines.size() && keyAt(end) == key)
            ++end;
        const QStringList run = lines.mid(i, end - i);
        // Key 0 marks lines that belong to no record. They are acceptable as long as none of them
        // is the declaration of a record.
        if (key == 0) {
            for (const QString& line : run)
                EXPECT_FALSE(declarationLines.count(line)) << "no owner: " << line.toStdString();
            i = end;
            continue;
        }
        const std::optional<TDecRecord> r = p.Project.Record(key);
        ASSERT_TRUE(r) << key;
        SCOPED_TRACE(r->Name.toStdString());
        // The class record owns just the class heading. The section members inside the class body
        // carry their own keys.
        if (key == p.Project.ClassKey()) {
            EXPECT_EQ(run, QStringList{QStringLiteral("  TMyEdit = class(TEdit)")});
        } else if (r->DeclareType == dtType) {
            // Type declarations are checked here but not counted in declared, so the final loop
            // expects 0 for them.
            EXPECT_EQ(run, QStringList{QStringLiteral("  ") + r->Declaration});
        } else if (run.size() == 1 && run.first() == QStringLiteral("    ") + r->Declaration) {
            // A single line equal to the indented declaration counts as a declaration; any other
            // run has to be the record's complete code, line for line.
            ++declared[key];
        } else {
            EXPECT_EQ(run, CodeLines(r->Code));
            ++coded[key];
        }
        i = end;
    }
    // Every member is declared once and its code given once.
    for (const TDecRecord& r : AllRecords(p.Project)) {
        // Members are the records under Const/Var (2) or under a section. Left out are the root
        // folders and the class, whose parents are below 2, the procedures under 3, the type
        // records, and the sections themselves, which sit under class record 5.
        const bool member =
            r.Parent >= 2 && r.Parent != 3 && r.Parent != TypeRecordParent && r.Parent != 5;
        SCOPED_TRACE(r.Name.toStdString());
        // Looking up a key that the walk did not meet gives 0, so a member missing from the unit
        // fails here instead of going unnoticed.
        EXPECT_EQ(declared[r.Key], member ? 1 : 0);
        // Code is expected once for a record that has some, procedures included, but not for the
        // root folders or the class record, whose parent is at most 1.
        EXPECT_EQ(coded[r.Key], r.Code.isEmpty() || r.Parent <= 1 ? 0 : 1);
    }
}
