// Units assembled by the wizard itself (GetOutputCode) from representative projects compile
// with Free Pascal against the class library's interface units.
#include "support/PascalCompiler.h"
#include "support/ProjectFixture.h"

#include "wizard/TreeNodes.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

std::string Show(const TCompileResult& r) {
    return r.Output.toStdString();
}

// Writes a declaration record under folder as the add commands do.
void Add(TfrmMain& form, TTreeNode* folder, TDecType kind, const QString& name,
         const QString& declaration, const QString& code = {}) {
    // The icon follows from the code argument: Recalc, which brings a body, gets WriteMember,
    // while FValue, which has only a declaration, gets Field.
    const int image = code.isEmpty() ? img::Field : img::WriteMember;
    // A fatal assertion in a void helper returns only from Add, so the caller goes on to its next
    // member and a failed add shows up as a test failure, not as an early stop.
    ASSERT_TRUE(
        form.AddDecNode(folder, kind, name, name, {}, {}, {}, declaration, code, image, 0, 0))
        << name.toStdString();
}

// An event type of the project's own, a type record outside the tree.
void AddTypeRecord(TfrmMain& form, const QString& name, const QString& declaration) {
    TTable& table = *form.State().FTable;
    // The record is written straight to the table instead of through AddDecNode, so the field
    // assignments have to stand between Insert and Post.
    table.Insert();
    table.FieldByName(QStringLiteral("Parent")).SetAsInteger(10000);
    table.FieldByName(QStringLiteral("ImgIndex")).SetAsInteger(0);
    table.FieldByName(QStringLiteral("DeclareType")).SetAsInteger(dtType);
    table.FieldByName(QStringLiteral("Desc")).SetAsString(name);
    table.FieldByName(QStringLiteral("Name")).SetAsString(name);
    table.FieldByName(QStringLiteral("Declaration")).SetAsString(declaration);
    table.Post();
}

// A private method added before the storage fields of a property and of a new event of the
// project's own type, a message handler with its constant.
void AddMembersInAnOrderThatNeedsTheFieldsFirst(TfrmMain& form) {
    // Section numbers count from 0 for private, 1 for protected and 3 for published; 2, public, is
    // not used here.
    TTreeNode* priv = SectionNode(form, 0);
    TTreeNode* prot = SectionNode(form, 1);
    TTreeNode* publ = SectionNode(form, 3);
    // Recalc has to be the first private member added. Both fields then follow a method in order
    // of addition, which is the situation the two tests depend on.
    Add(form, priv, dtMethod, QStringLiteral("Recalc"), QStringLiteral("procedure Recalc;"),
        QStringLiteral("procedure TMyEdit.Recalc;\r\nbegin\r\n  {Method implementation code}\r\n"
                       "end;{Recalc}\r\n"));
    // The property names FValue and SetValue before either has been added, so the assembled unit
    // cannot simply follow the order of these calls.
    Add(form, publ, dtProperty, QStringLiteral("Value"),
        QStringLiteral("property Value: Integer read FValue write SetValue default 0;"));
    Add(form, priv, dtIntVariable, QStringLiteral("FValue"), QStringLiteral("FValue: Integer;"));
    Add(form, prot, dtNWriteMethod, QStringLiteral("SetValue"),
        QStringLiteral("procedure SetValue(Value: Integer);"),
        QStringLiteral(
            "procedure TMyEdit.SetValue(Value: Integer);\r\nbegin\r\n"
            "  if FValue <> Value then\r\n      FValue := Value;\r\nend;{SetValue}\r\n"));
    // FOnValue and OnValue both use this type, so without the record the unit would name an
    // undeclared identifier.
    AddTypeRecord(form, QStringLiteral("TValueEvent"),
                  QStringLiteral("TValueEvent = procedure(Sender: TObject; Value: Integer) of "
                                 "object;"));
    Add(form, publ, dtEvent, QStringLiteral("OnValue"),
        QStringLiteral("property OnValue: TValueEvent read FOnValue write FOnValue;"));
    Add(form, priv, dtIntVariable, QStringLiteral("FOnValue"),
        QStringLiteral("FOnValue: TValueEvent;"));
    // The call passes Self and FValue to match the two parameters of TValueEvent, so a change to
    // that declaration has to be repeated here.
    Add(form, prot, dtEvent, QStringLiteral("DoValue"),
        QStringLiteral("procedure DoValue; dynamic;"),
        QStringLiteral("procedure TMyEdit.DoValue;\r\nbegin\r\n  if Assigned(FOnValue) then\r\n"
                       "    FOnValue(Self, FValue);\r\nend;{DoValue}\r\n"));
    // The message directive of WMRecalc needs a constant known at compile time, and WM_APP reaches
    // the unit through its uses clause.
    Add(form, ConstVarNode(form), dtConstant, QStringLiteral("WM_RECALC"),
        QStringLiteral("WM_RECALC = WM_APP + 1;"));
    Add(form, prot, dtMsgHandler, QStringLiteral("WMRecalc"),
        QStringLiteral("procedure WMRecalc(var Message: TMessage); message WM_RECALC;"),
        QStringLiteral("procedure TMyEdit.WMRecalc(var Message: TMessage);\r\nbegin\r\n"
                       "  {custom message handling code}\r\nend;{WMRecalc}\r\n"));
}

struct Project {
    const char* Name;
    const char* ClassName;
    const char* Ancestor;
    // Null leaves the project as the fixture creates it, with no members added.
    void (*Fill)(TfrmMain&);
    const char* UsesLine; // the uses clause's last line, to show which case this is
};

} // namespace

TEST(CompileProjectsTest, RepresentativeProjectsCompile) {
    KIV2_SKIP_WITHOUT_FPC();
    const std::vector<Project> projects = {
        {"a new project", "TMyEdit", "TEdit", nullptr, "  StdCtrls;"},
        {"an ancestor in Buttons over StdCtrls", "TMyBitBtn", "TBitBtn", nullptr,
         "  StdCtrls, Buttons;"},
        {"an ancestor in Buttons over Controls", "TMySpeedButton", "TSpeedButton", nullptr,
         "  Buttons;"},
        {"an ancestor in a standard unit", "TMyControl", "TCustomControl", nullptr,
         "  Windows, Messages, SysUtils, Classes, Graphics, Controls, Forms, Dialogs;"},
        {"fields added after a method", "TMyEdit", "TEdit",
         AddMembersInAnOrderThatNeedsTheFieldsFirst, "  StdCtrls;"},
    };
    std::vector<TPascalSource> sources;
    for (const Project& p : projects) {
        // Names the project in failures raised inside Fill too, where the helpers know only the
        // member's name.
        SCOPED_TRACE(p.Name);
        // Each project gets a form of its own, so members added by one Fill cannot reach the next
        // unit.
        ProjectFixture fixture(QString::fromLatin1(p.ClassName), QString::fromLatin1(p.Ancestor));
        if (p.Fill)
            p.Fill(fixture.Form);
        const QString unit = fixture.Form.GetOutputCode();
        // The line break in front makes the match a whole line, and the blank line behind it shows
        // that the clause ends there. For TSpeedButton, a clause ending in "  StdCtrls, Buttons;"
        // would therefore fail.
        EXPECT_TRUE(unit.contains(QStringLiteral("\r\n") + QString::fromLatin1(p.UsesLine) +
                                  QStringLiteral("\r\n\r\n")));
        sources.push_back({unit, fixture.Form.State().FUnitName + QStringLiteral(".pas")});
    }
    const std::vector<TCompileResult> results = CompileUnits(sources);
    // Fatal because the loop below uses one index for results, projects and sources.
    ASSERT_EQ(results.size(), projects.size());
    for (std::size_t i = 0; i < results.size(); ++i)
        EXPECT_TRUE(results[i].Ok) << projects[i].Name << "\n"
                                   << sources[i].Text.toStdString() << Show(results[i]);
}

// The storage fields come first in their section; declared in the order of addition, the same
// unit is refused, which is why the assembly moves them.
TEST(CompileProjectsTest, FieldsInTheOrderOfAdditionAreRefused) {
    KIV2_SKIP_WITHOUT_FPC();
    // The method bodies added next are written for TMyEdit, so this helper only suits a fixture
    // whose class has that name.
    ProjectFixture fixture;
    AddMembersInAnOrderThatNeedsTheFieldsFirst(fixture.Form);
    const QString unit = fixture.Form.GetOutputCode();
    // FValue comes before FOnValue because that is the order in which they were added; the text
    // must match the unit exactly, indentation and CRLF included.
    const QString fields = QStringLiteral("    FValue: Integer;\r\n    FOnValue: TValueEvent;\r\n");
    const QString recalc = QStringLiteral("    procedure Recalc;\r\n");
    const QString mended = QStringLiteral("    { Private Declarations }\r\n") + fields + recalc;
    // Stops the test if the block is missing, since the replace below would then change nothing
    // and both sources would be the same unit.
    ASSERT_TRUE(unit.contains(mended)) << unit.toStdString();
    QString asAdded = unit;
    // Only the order within the private section changes, from FValue, FOnValue, Recalc to Recalc,
    // FValue, FOnValue, so a different compile result can only come from that order.
    asAdded.replace(mended, QStringLiteral("    { Private Declarations }\r\n") + recalc + fields);

    // Both sources carry the same file name because both declare the same unit; results are read
    // in the order of the sources.
    const std::vector<TCompileResult> results = CompileUnits(
        {{unit, QStringLiteral("MyEdit.pas")}, {asAdded, QStringLiteral("MyEdit.pas")}});
    EXPECT_TRUE(results[0].Ok) << Show(results[0]);
    EXPECT_FALSE(results[1].Ok);
    // Checking the compiler's message ties the refusal to the field order, as any other error
    // would also leave Ok false.
    EXPECT_TRUE(results[1].Output.contains(QStringLiteral("Fields cannot appear after a method")))
        << Show(results[1]);
}
