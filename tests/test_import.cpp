// Import: a unit read back into a project's records. What the wizard writes comes back as the
// records it was written from and as the same bytes; a hand-edited unit keeps every edit; what
// no record can hold is listed with its place.
#include "core/Fields.h"
#include "core/Project.h"
#include "core/UnitAssembly.h"
#include "core/UnitImport.h"
#include "core/UnitNames.h"
#include "core/WizardState.h"
#include "platform/Table.h"
#include "support/MemberScripts.h"
#include "support/PascalCompiler.h"
#include "support/ProjectFixture.h"
#include "support/PropertyScript.h"
#include "support/ScriptedPrompter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace {

// Copies each visited record, so the result stays valid after the project and its table are gone.
std::vector<TDecRecord> AllRecords(const TProject& project) {
    std::vector<TDecRecord> records;
    project.VisitAll([&](const TRecordView& r) { records.push_back(r.Record()); });
    return records;
}

// The records with Keys put aside: each as its fields, under the names of its folders, with
// the name and kind of the record it belongs to; within a folder by the kind the unit declares
// first (fields, members, properties), each kind in table order.
QStringList Canonical(const std::vector<TDecRecord>& records) {
    // Maps each key to its record in the caller's vector, which must therefore stay alive and
    // unresized while this runs. Every lookup below is preceded by count(), because operator[] on
    // a missing key would insert a null pointer.
    std::map<int, const TDecRecord*> byKey;
    for (const TDecRecord& r : records)
        byKey[r.Key] = &r;
    auto path = [&](int key) {
        QStringList names;
        // Climbs from a folder to the root and puts each name in front: with key 5 named B under
        // key 2 named A, the path is A/B. The climb ends at a key of zero or below, at
        // TypeRecordParent or at a key without a record.
        for (int k = key; k > 0 && k != TypeRecordParent && byKey.count(k); k = byKey[k]->Parent)
            names.prepend(byKey[k]->Name);
        // TypeRecordParent stops the climb at once and would give an empty path, so its records
        // get a fixed label that keeps them apart from those at the root.
        return key == TypeRecordParent ? QStringLiteral("(types)") : names.join(u'/');
    };
    struct TLine {
        QString Folder;
        int Kind;
        int Key;
        QString Text;
    };
    std::vector<TLine> lines;
    for (const TDecRecord& r : records) {
        // An owner is written as name#kind, because a name alone could fit records of different
        // kinds. A ParentKey that is not positive or matches no record stays a number, so a
        // difference there still shows up in the comparison.
        const QString owner =
            r.ParentKey > 0 && byKey.count(r.ParentKey)
                ? byKey[r.ParentKey]->Name + u'#' + QString::number(byKey[r.ParentKey]->DeclareType)
                : QString::number(r.ParentKey);
        // The field test comes first, so a dtIntVariable ranks 0 whatever its picture; then the
        // property picture gives 2 and everything else 1.
        const int kind = r.DeclareType == dtIntVariable ? 0 : r.ImgIndex == img::Property ? 2 : 1;
        // The record's own key and its parent keys are left out as numbers, since an imported
        // project may number the same records differently. Every other value listed here must
        // match exactly.
        const QString text = QStringList{owner,
                                         QString::number(r.ImgIndex),
                                         QString::number(r.DeclareType),
                                         r.Desc,
                                         r.Name,
                                         r.Parameters,
                                         r.DataType,
                                         r.DefaultValue,
                                         QString::number(r.MsgConstant),
                                         r.Declaration,
                                         r.Code}
                                 .join(QStringLiteral(" | "));
        lines.push_back({path(r.Parent), kind, r.Key, text});
    }
    // The key only decides the order within one folder and kind and is not printed. Records keyed
    // 12 and 15 in one project and 40 and 41 in the other thus give the same two lines, as long as
    // they come in the same order.
    std::stable_sort(lines.begin(), lines.end(), [](const TLine& a, const TLine& b) {
        return std::tie(a.Folder, a.Kind, a.Key) < std::tie(b.Folder, b.Kind, b.Key);
    });
    QStringList out;
    for (const TLine& l : lines)
        out << l.Folder + QStringLiteral(": ") + l.Text;
    return out;
}

// A unit imported into a new project file in dir.
struct TImported {
    TImportPlan Plan;
    // Records and Unit stay empty when the import fails; Plan is filled in either case.
    std::vector<TDecRecord> Records;
    QString Unit;
};

// Takes a unit the whole way: plan, project file on disk, reopened table, records and the unit
// written again. With no target given, PlanImport settles it from the source, and the result is in
// Plan.Target. dir must end in a slash, because the file name is simply appended to it.
TImported Import(const QByteArray& unit, const QString& dir, const QString& unitFileName,
                 std::optional<TTarget> target = std::nullopt) {
    TImported result;
    result.Plan = PlanImport(unit, target);
    if (!result.Plan.Ok()) {
        // ADD_FAILURE with an early return, because the ASSERT macros cannot be used in a function
        // that returns a value. The test goes on with an incomplete result.
        ADD_FAILURE() << ErrorLine(result.Plan, unitFileName).toStdString();
        return result;
    }
    const QString db = dir + QStringLiteral("Imported.DB");
    // Tests call this repeatedly with the same directory, so the project of the previous call has
    // to go before a new one is created.
    QFile::remove(db);
    // The optional holds the error text; an empty one means the project was written.
    if (const std::optional<QString> error = CreateImportedProject(result.Plan, db, unitFileName)) {
        ADD_FAILURE() << error->toStdString();
        return result;
    }
    // The file is opened anew, so the records compared are those that reached the disk and not
    // those held in the plan.
    TTable table;
    table.SetDatabaseName(dir);
    table.SetTableName(QStringLiteral("Imported.DB"));
    table.SetIndexName(fld::ParentIndex);
    table.Open();
    TProject project(table);
    result.Records = AllRecords(project);
    // Assembled for the target of the plan, so a wrongly recognised class library also shows up as
    // a different unit.
    result.Unit = AssembleUnit(project, result.Plan.Target).Text;
    return result;
}

TImported Import(const QString& unit, const QString& dir, const QString& unitFileName) {
    // Encoding to QByteArray picks the overload above, which leaves the target to PlanImport.
    return Import(unit.toUtf8(), dir, unitFileName);
}

std::string Joined(const QStringList& lines) {
    return lines.join(u'\n').toStdString();
}

// The lines that only one side has, marked "-" (expected) and "+" (actual).
void ExpectSameLines(const QStringList& actual, const QStringList& expected) {
    // The diff lists lines by membership only. Lines that merely changed places or number leave it
    // empty, and then the comparison of the whole lists is what fails.
    QStringList diff;
    for (const QString& line : expected) {
        if (!actual.contains(line))
            diff << QStringLiteral("- ") + line;
    }
    for (const QString& line : actual) {
        if (!expected.contains(line))
            diff << QStringLiteral("+ ") + line;
    }
    EXPECT_TRUE(diff.isEmpty() && actual == expected) << Joined(diff);
}

// The project's unit imported: the same records, the same bytes, nothing left out.
void ExpectRoundTrip(ProjectFixture& fixture) {
    TfrmMain& form = fixture.Form;
    // The unit and the records are both taken from the form before the import, which writes its
    // own Imported.DB in the fixture's directory.
    const QString unit = form.GetOutputCode();
    const std::vector<TDecRecord> records = AllRecords(TProject(*form.State().FTable));
    const TImported imported = Import(unit, fixture.Dir, form.State().FUnitFileName);
    // Split at CRLF, the line end of the written unit, so a stray lone LF stays inside a line and
    // shows up as a difference.
    ExpectSameLines(imported.Unit.split(QStringLiteral("\r\n")),
                    unit.split(QStringLiteral("\r\n")));
    EXPECT_EQ(
        Joined(
            LeftOutLines(imported.Plan, QStringLiteral("unit")).split(u'\n', Qt::SkipEmptyParts)),
        "");
    ExpectSameLines(Canonical(imported.Records), Canonical(records));
}

} // namespace

namespace {

// A VCL edit with a member of every kind the commands add.
void FillVclEdit(TfrmMain& f) {
    AddPropertyAsUser(f, 3, {"Size", "Integer", "10", false, false, false, false, true, {}});
    AddPropertyAsUser(f, 3, {"Flag", "Boolean", "True", false, false, false, true, true, false});
    AddPropertyAsUser(f, 3, {"Glyph", "TBitmap", "", false, false, false, false, false, {}});
    // In Pascal a doubled quote inside a string literal stands for one quote, so this default is
    // the text It's and must come back with its quotes still doubled.
    AddPropertyAsUser(f, 3,
                      {"Caption2", "string", "'It''s'", false, false, false, true, false, {}});
    AddPropertyAsUser(f, 2, {"Items", "string", "", false, true, true, true, true, {}});
    AddPropertyAsUser(f, 2, {"Values", "Integer", "", false, true, false, true, true, {}});
    AddPropertyAsUser(f, 2, {"Count", "Integer", "", false, false, true, true, false, true});
    AddPropertyAsUser(f, 1, {"Ratio", "Double", "0.5", false, false, false, true, true, {}});
    AddPropertyAsUser(f, 2, {"Shade", "TColor", "", true, false, false, true, true, {}});
    AddPropertyAsUser(f, 2, {"Tint", "TColor", "", true, false, false, false, false, {}});
    AddPropertyAsUser(f, 2, {"Counter", "Integer", "", true, false, false, false, true, {}});
    AddMethodAsUser(f, {0, "Reset", 1, "", "", 0, false});
    AddMethodAsUser(f, {1, "Calc", 0, "(A, B: Integer)", "Integer", 2, true});
    AddMethodAsUser(
        f, {2, "Describe", 0, "(const Prefix: string; Level: Integer)", "string", 1, false});
    AddHandlerAsUser(f, "WM_PAINT");
    AddHandlerAsUser(f, "WM_RECALC", "TMessage");
    AddHandlerAsUser(f, "WM_REDRAW", "TMessage");
    NewEventAsUser(f, 3, "OnSelectionChange", "TNotifyEvent");
    // The only event here given with a parameter list; the other two name just their type.
    NewEventAsUser(f, 3, "OnValidate", "TValidateEvent", "Sender: TObject; var Accept: Boolean");
    NewEventAsUser(f, 2, "OnKeyed", "TKeyEvent");
    // The last argument varies so that events redeclared with and without an override are both
    // read back.
    RedeclareAsUser(f, *f.tvInhEvents, "OnKeyDown: TKeyEvent", true);
    RedeclareAsUser(f, *f.tvInhEvents, "OnChange: TNotifyEvent", true);
    RedeclareAsUser(f, *f.tvInhEvents, "OnDblClick: TNotifyEvent", false);
}

// A VCL control publishing standard events, overridden or not.
void FillVclControl(TfrmMain& f) {
    RedeclareAsUser(f, *f.tvStdEvents, "OnClick: TNotifyEvent", false);
    RedeclareAsUser(f, *f.tvStdEvents, "OnMouseDown: TMouseEvent", true);
    RedeclareAsUser(f, *f.tvStdEvents, "OnKeyPress: TKeyPressEvent", true);
    AddPropertyAsUser(f, 3, {"Border", "Integer", "1", false, false, false, true, true, {}});
}

struct TRoundTrip {
    const char* Name;
    const char* ClassName;
    const char* Ancestor;
    TTarget Target;
    // A plain function that is run on the form once the fixture has made the project, so each case
    // differs only in class, ancestor, target and members.
    void (*Fill)(TfrmMain&);
};

} // namespace

TEST(Import, WhatTheWizardWritesComesBackAsItsRecordsAndItsBytes) {
    const TRoundTrip cases[] = {
        {"a VCL edit with every kind of member", "TMyEdit", "TEdit", tgVcl, FillVclEdit},
        {"a VCL control publishing standard events", "TMyCtl", "TCustomControl", tgVcl,
         FillVclControl},
        {"an LCL edit with every kind of member", "TMyEdit", "TEdit", tgLcl, FillRichLclEdit},
        {"an LCL control publishing standard events", "TMyCtl", "TCustomControl", tgLcl,
         FillRichLclControl},
    };
    for (const TRoundTrip& c : cases) {
        SCOPED_TRACE(c.Name);
        // Declared before the fixture, so it is in place while the fixture sets up the project and
        // is destroyed after it.
        ScopedPrompter prompts;
        ProjectFixture fixture(QString::fromLatin1(c.ClassName), QString::fromLatin1(c.Ancestor),
                               c.Target);
        c.Fill(fixture.Form);
        // A prompt during the fill would mean that a command stopped to ask or report something,
        // so the project might lack the member the case is about.
        EXPECT_EQ(prompts->Count(), 0) << Joined(prompts->Texts());
        ExpectRoundTrip(fixture);
    }
}

// The new project of every palette component, of both class libraries: the uses clause the
// ancestry gives and the LCL's mode line read back as what the wizard writes anyway.
TEST(Import, TheNewProjectOfEveryPaletteComponentComesBack) {
    // One directory serves every pass: Original.DB and Imported.DB are made again under the same
    // names for each component.
    QTemporaryDir dir;
    const QString path = dir.path() + u'/';
    // Counts the projects and also marks the first pass, the only one that gets the palette page
    // with quotes and braces.
    int projects = 0;
    for (const TTarget target : {tgVcl, tgLcl}) {
        for (const TPackageInfo& package : Catalogue(target).Packages()) {
            for (const QString& component : package.ComponentNames) {
                SCOPED_TRACE(component.toStdString());
                TWizardState state;
                state.FTarget = target;
                // Drops the leading T of the component and puts TKiv in front: TEdit gives
                // TKivEdit.
                state.FCompClassName = QStringLiteral("TKiv") + component.mid(1);
                state.FAncestorName = component;
                // A page of quotes and braces reads back from its string literal.
                state.FPaletteName =
                    projects == 0 ? QStringLiteral("Bob's Tools {beta}") : package.Name;
                state.FUnitFileName =
                    path + UnitNameOf(state.FCompClassName) + QStringLiteral(".pas");
                TTable table;
                table.SetDatabaseName(path);
                table.SetTableName(QStringLiteral("Original.DB"));
                table.CreateTable();
                table.SetIndexName(fld::ParentIndex);
                table.Open();
                TProject project(table);
                // The records go straight into the project without a form, which keeps a loop over
                // the whole catalogue free of user interface work.
                project.AddNewProject(NewProjectRecords(state));
                const QString unit = AssembleUnit(project, target).Text;
                const TImported imported = Import(unit, path, state.FUnitFileName);
                // Import was given no target here, so this shows that the unit alone tells the two
                // class libraries apart.
                EXPECT_EQ(imported.Plan.Target, target);
                EXPECT_TRUE(imported.Plan.LeftOut.empty())
                    << LeftOutLines(imported.Plan, component).toStdString();
                EXPECT_EQ(imported.Unit.toStdString(), unit.toStdString());
                ExpectSameLines(Canonical(imported.Records), Canonical(AllRecords(project)));
                ++projects;
            }
        }
    }
    // Guards against a catalogue that comes up empty or nearly so, with which the loops would pass
    // having checked little or nothing.
    EXPECT_GT(projects, 100);
}
namespace {

QByteArray Fixture(const QString& name) {
    // The macro is a string literal that the compiler joins with the folder name, so the fixtures
    // are found whatever the working directory.
    QFile file(QStringLiteral(KIV2_PASCAL_DIR "/import/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

// The first record of that name, and of that kind when one is given.
const TDecRecord* Named(const std::vector<TDecRecord>& records, const QString& name,
                        std::optional<TDecType> kind = std::nullopt) {
    // The result points into the vector passed in and is valid only while that vector lives
    // unchanged. Names are compared with their case, and a missing record gives nullptr.
    for (const TDecRecord& r : records) {
        if (r.Name == name && (!kind || r.DeclareType == *kind))
            return &r;
    }
    return nullptr;
}

} // namespace

// Units the wizard wrote and the user then edited by hand: each edit is kept, in the records
// and in the unit the project writes again.
TEST(Import, AHandEditedUnitKeepsEveryEdit) {
    const struct {
        const char* File;
        // The checks are lambdas without captures, which convert to this plain pointer. An ASSERT
        // inside one leaves only that check, and the loop goes on with the next file.
        void (*Check)(const std::vector<TDecRecord>&);
    } cases[] = {
        {"edited/EditedBodies.pas",
         [](const std::vector<TDecRecord>& records) {
             const TDecRecord* reset = Named(records, QStringLiteral("Reset"));
             ASSERT_TRUE(reset);
             // The assignment lacks its value and is not valid Pascal, yet it has to come back:
             // the body of a method is kept as text and not corrected or refused.
             EXPECT_TRUE(reset->Code.contains(QStringLiteral("  Level := ;\r\n")));
             const TDecRecord* field = Named(records, QStringLiteral("FLevel"));
             ASSERT_TRUE(field);
             // A comment behind a field on the same line belongs to the declaration, so it is
             // stored with it and written out again.
             EXPECT_EQ(field->Declaration.toStdString(),
                       "FLevel: Integer; // 0..100, clamped by SetLevel");
             // The field is tied to its property by key, so the edited declaration must not have
             // cost it its owner.
             EXPECT_EQ(field->ParentKey, Named(records, QStringLiteral("Level"))->Key);
         }},
        {"edited/HandWrittenMethod.pas",
         [](const std::vector<TDecRecord>& records) {
             const TDecRecord* percent = Named(records, QStringLiteral("Percent"));
             ASSERT_TRUE(percent);
             EXPECT_EQ(percent->DeclareType, dtMethod);
             EXPECT_EQ(percent->Parameters.toStdString(), "(Max: Integer)");
             EXPECT_EQ(percent->DataType.toStdString(), "0");
             // The description is the declaration without its leading keyword, directives
             // included.
             EXPECT_EQ(percent->Desc.toStdString(), "Percent(Max: Integer): Integer; virtual;");
         }},
        {"edited/DefaultChanged.pas",
         [](const std::vector<TDecRecord>& records) {
             const TDecRecord* level = Named(records, QStringLiteral("Level"));
             ASSERT_TRUE(level);
             EXPECT_EQ(level->DefaultValue.toStdString(), "25");
         }},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        const QString unit = QString::fromUtf8(Fixture(QString::fromLatin1(c.File)));
        const TImported imported =
            Import(unit, dir.path() + u'/', dir.path() + QStringLiteral("/LevelBar.pas"));
        EXPECT_TRUE(imported.Plan.LeftOut.empty())
            << LeftOutLines(imported.Plan, QString::fromLatin1(c.File)).toStdString();
        // The whole unit is compared as well, because the checks of single records would not
        // notice a change elsewhere.
        ExpectSameLines(imported.Unit.split(QStringLiteral("\r\n")),
                        unit.split(QStringLiteral("\r\n")));
        c.Check(imported.Records);
    }
}

// A unit saved with a byte order mark, or in Delphi's Windows-1252, imports with every
// character as it was; the project writes UTF-8.
TEST(Import, AUnitWithAByteOrderMarkOrInWindows1252KeepsEveryCharacter) {
    const QByteArray unit = Fixture(QStringLiteral("edited/DefaultChanged.pas"));
    const QByteArray comment = "{Add any other initialization code here}";
    // If the comment were missing, the replacement below would change nothing and the Windows-1252
    // case would test plain UTF-8.
    ASSERT_TRUE(unit.contains(comment));
    QByteArray windows = unit;
    // In Windows-1252 the bytes FC, DF and 80 are ü, ß and €. They are not valid UTF-8 in this
    // order, and 80 is a control character in Latin-1, so a euro sign in the result rules out both
    // other readings. The colon also ends the last hex escape, which would swallow a following hex
    // digit.
    windows.replace(comment, "{Gr\xFC\xDF\x80: initialisation}");
    const struct {
        const char* Name;
        QByteArray Source;
        QString Expected; // the unit the project writes
        // Whether the plan's notes must mention Windows-1252; the byte order mark has to pass
        // without that note.
        bool Noted;
    } cases[] = {
        {"a byte order mark", "\xEF\xBB\xBF" + unit, QString::fromUtf8(unit), false},
        {"Windows-1252", windows,
         QString::fromUtf8(unit).replace(QString::fromLatin1(comment),
                                         QStringLiteral("{Gr\u00FC\u00DF\u20AC: initialisation}")),
         true},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Source is a QByteArray, so the bytes reach PlanImport as they are; the QString overload
        // would encode them as UTF-8 first.
        const TImported imported =
            Import(c.Source, dir.path() + u'/', dir.path() + QStringLiteral("/LevelBar.pas"));
        EXPECT_EQ(imported.Plan.Notes.join(u'|').contains(QStringLiteral("Windows-1252")), c.Noted);
        ExpectSameLines(imported.Unit.split(QStringLiteral("\r\n")),
                        c.Expected.split(QStringLiteral("\r\n")));
    }
}

// What the import refuses, with its place, and what it lists before writing anything.
TEST(Import, WhatCannotBeImportedIsRefusedOrListedWithItsPlace) {
    // TObjectList is not a component, so there is no class to build a project from. The fault lies
    // in no single line, hence the place 0:0 in the expected error.
    const QByteArray unitWithoutComponent = "unit Plain;\ninterface\ntype\n"
                                            "  TThing = class(TObjectList)\n  end;\n"
                                            "implementation\nend.\n";
    // The colon is missing on the fifth line, after FValue. Four spaces, six letters and one space
    // put Integer at column 12, which gives the expected place 5:12.
    const QByteArray syntaxError = "unit Broken;\ninterface\ntype\n"
                                   "  TMyEdit = class(TEdit)\n    FValue Integer;\n  end;\n"
                                   "implementation\nend.\n";
    // The repeated parameter is 12 characters long, so 25 of them make a declaration of more than
    // 300 characters. The unit is sound otherwise, which leaves the length as the reason for the
    // listing.
    const QByteArray longDeclaration =
        "unit MyEdit;\ninterface\nuses\n"
        "  Windows, Messages, SysUtils, Classes, Graphics, Controls, Forms, Dialogs, StdCtrls;\n"
        "type\n  TMyEdit = class(TEdit)\n  public\n    procedure Run(" +
        QByteArray("A: Integer; ").repeated(25) +
        "Z: Integer);\n  end;\n"
        "procedure Register;\nimplementation\nend.\n";
    const struct {
        const char* Name;
        QByteArray Source;
        const char* Error;       // nullptr: imported
        const char* ListedFirst; // of LeftOutLines, or nullptr for none
    } cases[] = {
        {"a syntax error in a declaration", syntaxError,
         "unit:5:12: \":\" expected but \"Integer\" found", nullptr},
        {"no class descending from a component", unitWithoutComponent,
         "unit:0:0: No class of unit Plain descends from a component of the VCL.", nullptr},
        {"two classes", Fixture(QStringLiteral("TwoClasses.pas")), nullptr,
         "unit:1:1: the unit's name TwoClasses: the project writes the unit Blinker"},
        {"an initialization section", Fixture(QStringLiteral("Gauge.pas")), nullptr,
         "unit:3:1: the comment { A gauge written by hand: every comment..."},
        {"a declaration longer than a record holds", longDeclaration, nullptr,
         "unit:8:5: the declaration of Run, longer than a record holds"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Only the plan is made: refusals and listings are known before any project file exists.
        const TImportPlan plan = PlanImport(c.Source);
        if (c.Error) {
            // A refused unit has nothing more to check, so the case ends here; the others must
            // plan without error and list at least one thing.
            EXPECT_FALSE(plan.Ok());
            EXPECT_EQ(ErrorLine(plan, QStringLiteral("unit")).toStdString(), c.Error);
            continue;
        }
        ASSERT_TRUE(plan.Ok()) << plan.Error.toStdString();
        const QStringList listed =
            LeftOutLines(plan, QStringLiteral("unit")).split(u'\n', Qt::SkipEmptyParts);
        ASSERT_FALSE(listed.isEmpty());
        // Only the first listed line is compared; further lines of the two larger fixtures are
        // checked below.
        EXPECT_EQ(listed.front().toStdString(), c.ListedFirst);
    }
    const TImportPlan two = PlanImport(Fixture(QStringLiteral("TwoClasses.pas")));
    EXPECT_EQ(two.Target, tgLcl);
    // Of the two classes TBlinker becomes the project, and what belongs to TBlinkLabel is listed
    // as left out.
    EXPECT_EQ(two.ClassName.toStdString(), "TBlinker");
    const QString twoListed = LeftOutLines(two, QStringLiteral("unit"));
    // Each text is sought together with its line break, so it must run to the end of a listed
    // line: an entry with more words after it would not match.
    for (const char* line :
         {"unit:12:3: the forward declaration of the class TBlinkLabel",
          "unit:17:7: the declaration of TPhase nested in TBlinker",
          "unit:21:7: the class variable Instances of TBlinker", "unit:30:3: the class TBlinkLabel",
          "unit:60:1: the routine TBlinkLabel.SetRate", "unit:91:1: the initialization section",
          "unit:93:1: the finalization section"})
        EXPECT_TRUE(twoListed.contains(QString::fromLatin1(line) + u'\n')) << line;
    const QString gaugeListed =
        LeftOutLines(PlanImport(Fixture(QStringLiteral("Gauge.pas"))), QStringLiteral("unit"));
    for (const char* line : {"unit:10:3: the unit ExtCtrls of the uses clause",
                             "unit:201:1: the initialization section"})
        EXPECT_TRUE(gaugeListed.contains(QString::fromLatin1(line) + u'\n')) << line;
}

// A component written by hand, not by the wizard: everything in it but its heading comment has
// a record, its own dispatch method a plain one, and the unit
// the project writes again compiles against the class library.
TEST(Import, AHandWrittenComponentImportsWholeAndCompilesAgain) {
    QTemporaryDir dir;
    const QString unit = QString::fromUtf8(Fixture(QStringLiteral("Meter.pas")));
    const TImported imported =
        Import(unit, dir.path() + u'/', dir.path() + QStringLiteral("/Meter.pas"));
    // Import reports a failure but returns all the same; stopping here avoids a row of follow-on
    // errors from empty records.
    ASSERT_TRUE(imported.Plan.Ok());
    EXPECT_EQ(imported.Plan.Target, tgLcl);
    EXPECT_EQ(imported.Plan.PaletteName.toStdString(), "Meters");
    // The unit's own heading comment is the one thing no record holds.
    EXPECT_EQ(LeftOutLines(imported.Plan, QStringLiteral("Meter.pas")).toStdString(),
              "Meter.pas:5:1: the comment // A level meter, written by hand: its o...\n");
    const struct {
        const char* Name;
        TDecType Kind;
        // A nullptr leaves the owner unchecked; it does not claim that the record has none.
        const char* Owner; // the record it belongs to, or nullptr
    } expected[] = {
        {"Level", dtProperty, nullptr},         {"FLevel", dtIntVariable, "Level"},
        {"SetLevel", dtNWriteMethod, "Level"},  {"OnLevel", dtEvent, nullptr},
        {"FOnLevel", dtIntVariable, "OnLevel"}, {"DoLevel", dtMethod, nullptr},
        {"TLevelEvent", dtType, "OnLevel"},     {"WMMeterTick", dtMsgHandler, nullptr},
        {"Align", dtInheritedProp, nullptr},    {"OnClick", dtInheritedEvent, nullptr},
        {"Marks", dtProperty, nullptr},         {"GetMark", dtMethod, nullptr},
        {"TMeterStyle", dtType, nullptr},       {"MaxLevel", dtConstant, nullptr},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.Name);
        // Looked up by name and kind together, so a record of the right name filed under the wrong
        // kind counts as missing.
        const TDecRecord* r = Named(imported.Records, QString::fromLatin1(e.Name), e.Kind);
        ASSERT_TRUE(r);
        if (e.Owner) {
            // The owner is found by name alone, and its key must be the one the member carries:
            // FOnLevel and TLevelEvent both have to point at OnLevel.
            EXPECT_EQ(r->ParentKey, Named(imported.Records, QString::fromLatin1(e.Owner))->Key);
        }
    }
    const TDecRecord* handler =
        Named(imported.Records, QStringLiteral("WMMeterTick"), dtMsgHandler);
    ASSERT_TRUE(handler);
    EXPECT_EQ(handler->MsgConstant, 7);
    // The constructor and its comments are as written.
    EXPECT_TRUE(imported.Unit.contains(QStringLiteral("  Width := 120; // wide enough")));
    // The brace comment, the blank line and the constructor's heading are sought as one text, so
    // the spacing between them has to survive too.
    EXPECT_TRUE(
        imported.Unit.contains(QStringLiteral("{ TMeter }\r\n\r\nconstructor TMeter.Create")));

    // Placed after the checks of the records, so those have run even where no LCL is there to
    // compile against.
    KIV2_SKIP_WITHOUT_LCL();
    const std::vector<TCompileResult> results =
        CompileUnitsAgainst({{imported.Unit, QStringLiteral("Meter.pas")}}, LclUnits().UnitDirs, 2);
    // Stops the test before results[0] is read from a vector that might be empty.
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].Ok) << imported.Unit.toStdString() << results[0].Output.toStdString();
}
