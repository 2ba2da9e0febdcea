// Units of projects whose properties were added (and deleted) through the Add Property and
// Delete Declaration commands, as a user runs them, compile with Free Pascal.
#include "support/PascalCompiler.h"
#include "support/ProjectFixture.h"
#include "support/PropertyScript.h"
#include "support/ScriptedPrompter.h"

#include "core/Fields.h"
#include "platform/Table.h"
#include "platform/Targets.h"
#include "wizard/TreeNodes.h"
#include "wizard/frmKiv.h"

#include <QAction>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <vector>

namespace {

std::string Show(const TCompileResult& r) {
    return r.Output.toStdString();
}

// Sections: 1 Protected, 2 Public, 3 Published.
const struct {
    int Section;
    TPropInput In;
} Properties[] = {
    // plain, with a default and a write method, stored as published properties are
    {3, {"Size", "Integer", "10", false, false, false, false, true, std::nullopt}},
    // a Boolean default with both accessors, not stored
    {3, {"Flag", "Boolean", "True", false, false, false, true, true, false}},
    // plain, no accessors, of a class type
    {3, {"Glyph", "TBitmap", "", false, false, false, false, false, std::nullopt}},
    {3, {"Title", "string", "", false, false, false, true, false, std::nullopt}},
    // read-only array property with its read accessor (and the write accessor Array forces)
    {2, {"Items", "string", "", false, true, true, true, true, std::nullopt}},
    // array property with both accessors
    {2, {"Values", "Integer", "", false, true, false, true, true, std::nullopt}},
    // read-only with a read method, stored True in a public section
    {2, {"Count", "Integer", "", false, false, true, true, false, true}},
    // protected, with a default and no accessors
    {1, {"Margin", "Word", "2", false, false, false, false, false, std::nullopt}},
    {1, {"Ratio", "Double", "", false, false, false, true, true, std::nullopt}},
    {1, {"Letter", "Char", "", false, false, false, false, true, true}},
};

void AddEveryKindOfProperty(TfrmMain& form) {
    for (const auto& p : Properties)
        AddPropertyAsUser(form, p.Section, p.In);
}

void DeleteNamed(TfrmMain& form, const QString& caption) {
    TTreeNode* node = FindNode(*form.tvExplore, caption);
    ASSERT_TRUE(node) << caption.toStdString();
    form.tvExplore->setCurrentItem(node);
    ASSERT_TRUE(form.btnDelete->isEnabled());
    ScopedPrompter prompts;
    prompts->AnswerConfirm(mrYes);
    form.btnDeleteClick(form.btnDelete);
}

} // namespace

TEST(CompilePropertiesTest, PropertiesOfEveryKindCompileAndStillDoOnceSomeAreDeleted) {
    KIV2_SKIP_WITHOUT_FPC();
    ProjectFixture added;
    AddEveryKindOfProperty(added.Form);
    ProjectFixture deleted;
    AddEveryKindOfProperty(deleted.Form);
    for (const char* caption : {"Size: Integer", "Items: string", "Margin: Word"})
        DeleteNamed(deleted.Form, QString::fromLatin1(caption));

    const std::vector<TPascalSource> sources{
        {added.Form.GetOutputCode(), QStringLiteral("MyEdit.pas")},
        {deleted.Form.GetOutputCode(), QStringLiteral("MyEdit.pas")}};
    // The deleted ones left nothing behind, not even their default in the constructor.
    for (const char* gone : {"Size", "FSize := 10", "GetItems", "FMargin"})
        EXPECT_FALSE(sources[1].Text.contains(QString::fromLatin1(gone))) << gone;
    EXPECT_TRUE(sources[1].Text.contains(QStringLiteral("  FFlag := True;\r\n")));

    const std::vector<TCompileResult> results = CompileUnits(sources);
    ASSERT_EQ(results.size(), 2u);
    for (std::size_t i = 0; i < results.size(); ++i)
        EXPECT_TRUE(results[i].Ok) << sources[i].Text.toStdString() << Show(results[i]);
}

// The default directive is the language's for ordinal and set types only; every default is
// assigned in the constructor, so the value asked for holds for the other types too.
TEST(CompilePropertiesTest, DefaultsOfEveryKindOfTypeCompileWithTheirDirectiveWhereItIsAllowed) {
    KIV2_SKIP_WITHOUT_FPC();
    const struct {
        const char* Type;
        const char* Default;
        bool Directive;
    } cases[] = {
        {"Integer", "10", true},
        {"Cardinal", "7", true},
        {"Byte", "$0F", true},
        {"Boolean", "True", true},
        {"LongBool", "False", true},
        {"Char", "'a'", true},
        {"WideChar", "#65", true},
        {"TColor", "$FF", true},
        {"TAlignment", "Low(TAlignment)", true},
        {"TShiftState", "[]", true},
        {"Double", "1.5", false},
        {"real", "2", false},
        {"Extended", "1e3", false},
        {"Currency", "3", false},
        {"string", "'it''s'", false},
        {"WideString", "'w'", false},
        {"Int64", "7", false},
        {"TFont", "nil", false},
    };
    for (const TTarget target : {tgVcl, tgLcl}) {
        SCOPED_TRACE(TargetPieces(target).LibraryName);
        if (!LibraryAvailable(target))
            continue;
        ProjectFixture project(QStringLiteral("TMyEdit"), QStringLiteral("TEdit"), target);
        int serial = 0;
        for (const auto& c : cases) {
            const QString name = QStringLiteral("P%1").arg(++serial);
            AddPropertyAsUser(project.Form, 3,
                              {name, QString::fromLatin1(c.Type), QString::fromLatin1(c.Default),
                               false, false, false, false, false, std::nullopt});
        }
        const QString unit = project.Form.GetOutputCode();
        serial = 0;
        for (const auto& c : cases) {
            SCOPED_TRACE(c.Type);
            const QString name = QStringLiteral("P%1").arg(++serial);
            const QString declaration =
                QStringLiteral("    property %1: %2 read F%1 write F%1").arg(name, c.Type);
            const QString directive = QStringLiteral(" default ") + QString::fromLatin1(c.Default);
            EXPECT_TRUE(unit.contains(declaration + (c.Directive ? directive : QString()) +
                                      QStringLiteral(";\r\n")))
                << unit.toStdString();
            EXPECT_TRUE(unit.contains(QStringLiteral("  F%1 := %2;\r\n").arg(name, c.Default)));
        }
        const std::vector<TCompileResult> results =
            CompileUnitsFor(target, {{unit, QStringLiteral("MyEdit.pas")}}, 4);
        ASSERT_EQ(results.size(), 1u);
        EXPECT_TRUE(results[0].Ok) << unit.toStdString() << Show(results[0]);
    }
}

// A pointer property is of a named pointer type: the library's where it has one, else one the
// unit declares through a type record of the property's own, which goes with the property.
TEST(CompilePropertiesTest, PointerPropertiesCompileAndTheirTypeGoesWithTheLastOfThem) {
    KIV2_SKIP_WITHOUT_FPC();
    for (const TTarget target : {tgVcl, tgLcl}) {
        SCOPED_TRACE(TargetPieces(target).LibraryName);
        if (!LibraryAvailable(target))
            continue;
        ProjectFixture project(QStringLiteral("TMyEdit"), QStringLiteral("TEdit"), target);
        TfrmMain& form = project.Form;
        // In Public: a pointer type has no type information to be published with.
        AddPropertyAsUser(
            form, 2, {"Count", "Integer", "nil", true, false, false, true, true, std::nullopt});
        AddPropertyAsUser(form, 2,
                          {"Face", "TFont", "", true, false, false, true, true, std::nullopt});
        AddPropertyAsUser(form, 2,
                          {"Tint", "TColor", "", true, false, false, false, false, std::nullopt});
        AddPropertyAsUser(form, 2,
                          {"Shade", "TColor", "", true, true, false, true, true, std::nullopt});
        AddPropertyAsUser(form, 1, {"Mark", "Char", "", true, false, true, true, false, true});

        const QString unit = form.GetOutputCode();
        for (const char* line :
             {"type\r\n  PFont = ^TFont;\r\n\r\n  PColor = ^TColor;\r\n\r\n  TMyEdit = "
              "class(TEdit)",
              "    property Count: PInteger read GetCount write SetCount;",
              "    function GetFace: PFont;", "    procedure SetFace(Value: PFont);",
              "    FTint: PColor;", "    FShade: array of PColor;",
              "    procedure SetShade(Index: Integer; Value: PColor);",
              "    property Mark: PChar read GetMark stored True;", "  FCount := nil;"})
            EXPECT_TRUE(unit.contains(QString::fromLatin1(line))) << line;

        TTable& table = *form.State().FTable;
        const auto typeRecords = [&table](const QString& name) {
            int found = 0;
            for (table.First(); !table.Eof(); table.Next()) {
                found += table.FieldByName(fld::Name).AsString() == name &&
                         table.FieldByName(fld::Parent).AsInteger() == TypeRecordParent;
            }
            return found;
        };
        EXPECT_EQ(typeRecords(QStringLiteral("PColor")), 2);
        EXPECT_EQ(typeRecords(QStringLiteral("PInteger")), 0) << "the library declares it";
        DeleteNamed(form, QStringLiteral("Face: TFont"));
        DeleteNamed(form, QStringLiteral("Tint: TColor"));
        EXPECT_EQ(typeRecords(QStringLiteral("PFont")), 0);
        EXPECT_EQ(typeRecords(QStringLiteral("PColor")), 1);
        const QString after = form.GetOutputCode();
        EXPECT_FALSE(after.contains(QStringLiteral("PFont")));
        EXPECT_TRUE(after.contains(
            QStringLiteral("type\r\n  PColor = ^TColor;\r\n\r\n  TMyEdit = class(TEdit)")));

        const std::vector<TCompileResult> results = CompileUnitsFor(
            target, {{unit, QStringLiteral("MyEdit.pas")}, {after, QStringLiteral("MyEdit.pas")}},
            4);
        ASSERT_EQ(results.size(), 2u);
        for (std::size_t i = 0; i < results.size(); ++i)
            EXPECT_TRUE(results[i].Ok) << (i ? after : unit).toStdString() << Show(results[i]);
    }
}
