// Texts of every kind written through the window's own writers and read back after the project
// is opened again: stored byte for byte, cut only where a field has a size, shown as stored.
#include "support/Probe.h"
#include "support/ProjectFixture.h"
#include "support/ScriptedPrompter.h"

#include "wizard/CodeEditor.h"
#include "wizard/Fields.h"
#include "wizard/TreeNodes.h"

#include <QLabel>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Input {
    const char* What;
    QString Text;
};

std::vector<Input> Inputs() {
    QString controls;
    for (char16_t c = 1; c < 32; ++c)
        controls += QChar(c);
    controls += QChar(0x7F);
    QString mixed;
    while (mixed.size() < 10000)
        mixed += QStringLiteral("ä'\"\\ Ωμέγα \U0001F600 ");
    return {
        {"quotes", QStringLiteral("it's \"quoted\" ''; '); DROP TABLE declarations; --")},
        {"backslashes", QStringLiteral("C:\\Comp\\Unit1.pas \\0 \\n \\\\ %s %1 $1")},
        {"letters beyond ASCII",
         QStringLiteral(
             "Größe Ωμέγα Кириллица 漢字 עברית e\u0301 \U0001F600\U0001F469\u200D\U0001F4BB")},
        {"control characters", controls + QChar(0) + QStringLiteral("after a NUL")},
        {"line breaks", QStringLiteral("one\r\ntwo\nthree\rfour\r\n")},
        {"10,000 characters", mixed.left(10000)},
        {"empty", QString()},
    };
}

TDecRecord RecordOf(const QString& text) {
    TDecRecord r;
    r.ImgIndex = img::WriteMember;
    r.DeclareType = dtMethod;
    r.Desc = text;
    r.Name = text;
    r.Parameters = text;
    r.DataType = text;
    r.DefaultValue = text;
    r.Declaration = text;
    r.Code = text;
    return r;
}

// Every text field of the record as the table holds it: cut to the field's size, else whole.
void ExpectStored(const TDecRecord& stored, const QString& text) {
    EXPECT_EQ(stored.Desc, StoredText(fld::Desc, text));
    EXPECT_EQ(stored.Name, StoredText(fld::Name, text));
    EXPECT_EQ(stored.Parameters, StoredText(fld::Parameters, text));
    EXPECT_EQ(stored.DataType, StoredText(fld::DataType, text));
    EXPECT_EQ(stored.DefaultValue, StoredText(fld::DefaultValue, text));
    EXPECT_EQ(stored.Declaration, StoredText(fld::Declaration, text));
    EXPECT_EQ(stored.Code, text) << "the code is a memo and is never cut";
    EXPECT_EQ(stored.Code.toUtf8(), text.toUtf8());
}

TEST(InputsTest, EveryKindOfTextIsStoredAndShownAsWritten) {
    const std::vector<Input> inputs = Inputs();
    ProjectFixture project;
    TfrmMain& form = project.Form;
    std::vector<int> keys;
    for (const Input& input : inputs) {
        SCOPED_TRACE(input.What);
        TTreeNode* node = form.AddDecNode(SectionNode(form, 2), RecordOf(input.Text));
        ASSERT_TRUE(node);
        keys.push_back(NodeKey(node));
        EXPECT_EQ(node->text(0), input.Text) << "the node shows what the command gave it";
    }
    // The code saved from the editor is stored as the editor holds it.
    TTreeNode* create = FindNode(*form.tvExplore, QStringLiteral("Create; override;"));
    ASSERT_TRUE(create);
    form.tvExplore->setCurrentItem(create);
    QString allInOne;
    for (const Input& input : inputs)
        allInOne += input.Text;
    form.memoCode->SetCodeText(allInOne);
    const QString inEditor = form.memoCode->CodeText();
    form.SaveCodeChanges(form.btnSaveChanges);
    const int createKey = NodeKey(create);

    ScopedPrompter prompts;
    prompts->AnswerOpenFile(project.DbPath);
    form.btnOpenClick(form.btnOpen);
    ASSERT_TRUE(TfrmMainProbe{form}.FTable()) << prompts->Texts().join(u'|').toStdString();
    TTable& table = *TfrmMainProbe{form}.FTable();
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        SCOPED_TRACE(inputs[i].What);
        ASSERT_TRUE(table.Locate(fld::Key, keys[i]));
        ExpectStored(CurrentDecRecord(table), inputs[i].Text);

        // The rebuilt tree shows the stored Desc; selecting the node shows the code whole.
        TTreeNode* node = nullptr;
        for (TTreeNode* n = SectionNode(form, 2)->child(0); n; n = form.tvExplore->itemBelow(n)) {
            if (NodeKey(n) == keys[i]) {
                node = n;
                break;
            }
        }
        ASSERT_TRUE(node);
        EXPECT_EQ(node->text(0), StoredText(fld::Desc, inputs[i].Text));
        form.tvExplore->setCurrentItem(node);
        EXPECT_EQ(form.memoCode->CodeText(), inputs[i].Text);
        EXPECT_EQ(form.lblDeclaration->text(), StoredText(fld::Declaration, inputs[i].Text));
    }
    ASSERT_TRUE(table.Locate(fld::Key, createKey));
    EXPECT_EQ(table.FieldByName(fld::Code).AsString(), inEditor);
    EXPECT_EQ(inEditor, allInOne) << "the editor keeps every character it is given";
}

} // namespace
