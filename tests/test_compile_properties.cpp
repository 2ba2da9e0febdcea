// Units of projects whose properties were added (and deleted) through the Add Property and
// Delete Declaration commands, as a user runs them, compile with Free Pascal.
#include "support/PascalCompiler.h"
#include "support/ProjectFixture.h"
#include "support/PropertyScript.h"
#include "support/ScriptedPrompter.h"

#include "wizard/TreeNodes.h"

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
