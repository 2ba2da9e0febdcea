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
#include "support/ProjectFixture.h"
#include "support/PropertyScript.h"
#include "support/ScriptedPrompter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace {

std::vector<TDecRecord> AllRecords(const TProject& project) {
    std::vector<TDecRecord> records;
    project.VisitAll([&](const TRecordView& r) { records.push_back(r.Record()); });
    return records;
}

// The records with Keys put aside: each as its fields, under the names of its folders, with
// the name and kind of the record it belongs to; within a folder by the kind the unit declares
// first (fields, members, properties), each kind in table order.
QStringList Canonical(const std::vector<TDecRecord>& records) {
    std::map<int, const TDecRecord*> byKey;
    for (const TDecRecord& r : records)
        byKey[r.Key] = &r;
    auto path = [&](int key) {
        QStringList names;
        for (int k = key; k > 0 && k != TypeRecordParent && byKey.count(k); k = byKey[k]->Parent)
            names.prepend(byKey[k]->Name);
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
        const QString owner =
            r.ParentKey > 0 && byKey.count(r.ParentKey)
                ? byKey[r.ParentKey]->Name + u'#' + QString::number(byKey[r.ParentKey]->DeclareType)
                : QString::number(r.ParentKey);
        const int kind = r.DeclareType == dtIntVariable ? 0 : r.ImgIndex == img::Property ? 2 : 1;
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
    std::vector<TDecRecord> Records;
    QString Unit;
};

TImported Import(const QString& unit, const QString& dir, const QString& unitFileName,
                 std::optional<TTarget> target = std::nullopt) {
    TImported result;
    result.Plan = PlanImport(unit.toUtf8(), target);
    if (!result.Plan.Ok()) {
        ADD_FAILURE() << ErrorLine(result.Plan, unitFileName).toStdString();
        return result;
    }
    const QString db = dir + QStringLiteral("Imported.DB");
    QFile::remove(db);
    if (const std::optional<QString> error = CreateImportedProject(result.Plan, db, unitFileName)) {
        ADD_FAILURE() << error->toStdString();
        return result;
    }
    TTable table;
    table.SetDatabaseName(dir);
    table.SetTableName(QStringLiteral("Imported.DB"));
    table.SetIndexName(fld::ParentIndex);
    table.Open();
    TProject project(table);
    result.Records = AllRecords(project);
    result.Unit = AssembleUnit(project, result.Plan.Target).Text;
    return result;
}

std::string Joined(const QStringList& lines) {
    return lines.join(u'\n').toStdString();
}

// The lines that only one side has, marked "-" (expected) and "+" (actual).
void ExpectSameLines(const QStringList& actual, const QStringList& expected) {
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
    const QString unit = form.GetOutputCode();
    const std::vector<TDecRecord> records = AllRecords(TProject(*form.State().FTable));
    const TImported imported = Import(unit, fixture.Dir, form.State().FUnitFileName);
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
    NewEventAsUser(f, 3, "OnValidate", "TValidateEvent", "Sender: TObject; var Accept: Boolean");
    NewEventAsUser(f, 2, "OnKeyed", "TKeyEvent");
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
        ScopedPrompter prompts;
        ProjectFixture fixture(QString::fromLatin1(c.ClassName), QString::fromLatin1(c.Ancestor),
                               c.Target);
        c.Fill(fixture.Form);
        EXPECT_EQ(prompts->Count(), 0) << Joined(prompts->Texts());
        ExpectRoundTrip(fixture);
    }
}

// The new project of every palette component, of both class libraries: the uses clause the
// ancestry gives and the LCL's mode line read back as what the wizard writes anyway.
TEST(Import, TheNewProjectOfEveryPaletteComponentComesBack) {
    QTemporaryDir dir;
    const QString path = dir.path() + u'/';
    int projects = 0;
    for (const TTarget target : {tgVcl, tgLcl}) {
        for (const TPackageInfo& package : Catalogue(target).Packages()) {
            for (const QString& component : package.ComponentNames) {
                SCOPED_TRACE(component.toStdString());
                TWizardState state;
                state.FTarget = target;
                state.FCompClassName = QStringLiteral("TKiv") + component.mid(1);
                state.FAncestorName = component;
                state.FPaletteName = package.Name;
                state.FUnitFileName =
                    path + UnitNameOf(state.FCompClassName) + QStringLiteral(".pas");
                TTable table;
                table.SetDatabaseName(path);
                table.SetTableName(QStringLiteral("Original.DB"));
                table.CreateTable();
                table.SetIndexName(fld::ParentIndex);
                table.Open();
                TProject project(table);
                project.AddNewProject(NewProjectRecords(state));
                const QString unit = AssembleUnit(project, target).Text;
                const TImported imported = Import(unit, path, state.FUnitFileName);
                EXPECT_EQ(imported.Plan.Target, target);
                EXPECT_TRUE(imported.Plan.LeftOut.empty())
                    << LeftOutLines(imported.Plan, component).toStdString();
                EXPECT_EQ(imported.Unit.toStdString(), unit.toStdString());
                ExpectSameLines(Canonical(imported.Records), Canonical(AllRecords(project)));
                ++projects;
            }
        }
    }
    EXPECT_GT(projects, 100);
}
