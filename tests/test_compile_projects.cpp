// Units assembled by the wizard itself (GetOutputCode) from representative projects compile
// with Free Pascal against the class library's interface units.
#include "dialogs/AddEvent.h"
#include "support/PascalCompiler.h"
#include "support/ProjectFixture.h"
#include "support/ScriptedModal.h"
#include "support/ScriptedPrompter.h"

#include "wizard/TreeNodes.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Drives the wizard's form to build projects, takes each unit's text from GetOutputCode and has
// Free Pascal judge it through CompileUnits. The helpers put declarations into a project, either
// straight into its records or through the Inherited page with a scripted dialog. The tests first
// check parts of the text, then compile what they gathered in one call. Cases, sources and results
// are matched by index, so the three lists must keep the same order and length.
std::string Show(const TCompileResult& r) {
    return r.Output.toStdString();
}

// Writes a declaration record under folder as the add commands do.
void Add(TfrmMain& form, TTreeNode* folder, TDecType kind, const QString& name,
         const QString& declaration, const QString& code = {}) {
    // Whether code was passed decides the image alone: OnValue, with no code, gets the field
    // image, and DoValue, with a body, the write-member one.
    const int image = code.isEmpty() ? img::Field : img::WriteMember;
    // A failed assertion leaves this helper only; the caller goes on with its next declaration, so
    // the name in the message tells which one is missing.
    ASSERT_TRUE(
        form.AddDecNode(folder, kind, name, name, {}, {}, {}, declaration, code, image, 0, 0))
        << name.toStdString();
}

// An event type of the project's own, a type record outside the tree.
void AddTypeRecord(TfrmMain& form, const QString& name, const QString& declaration) {
    // This is the open project's own table, so a project must exist before the call; the pointer
    // is dereferenced without a test.
    TTable& table = *form.State().FTable;
    // The field values below belong to the record begun here and are completed by Post, so they
    // have to stay between the two calls.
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
    // The node pointers are fetched once and used through all the additions below, which therefore
    // count on an addition leaving the section nodes in place. The method bodies further down are
    // written for TMyEdit, so a project with another class name can't use this helper.
    TTreeNode* priv = SectionNode(form, 0);
    TTreeNode* prot = SectionNode(form, 1);
    TTreeNode* publ = SectionNode(form, 3);
    // Recalc has to be the first addition to Private: the two fields that follow it there are what
    // the assembly must move ahead of it.
    Add(form, priv, dtMethod, QStringLiteral("Recalc"), QStringLiteral("procedure Recalc;"),
        QStringLiteral("procedure TMyEdit.Recalc;\r\nbegin\r\n  {Method implementation code}\r\n"
                       "end;{Recalc}\r\n"));
    // The property names FValue and SetValue before either is added; that works because the unit
    // is assembled only after the last addition.
    Add(form, publ, dtProperty, QStringLiteral("Value"),
        QStringLiteral("property Value: Integer read FValue write SetValue default 0;"));
    // FValue is added before FOnValue, and the second test spells the two lines in that same
    // order.
    Add(form, priv, dtIntVariable, QStringLiteral("FValue"), QStringLiteral("FValue: Integer;"));
    // Inside the body, Value is the parameter and hides the property of the same name, so the
    // comparison is between the stored and the new value.
    Add(form, prot, dtNWriteMethod, QStringLiteral("SetValue"),
        QStringLiteral("procedure SetValue(Value: Integer);"),
        QStringLiteral(
            "procedure TMyEdit.SetValue(Value: Integer);\r\nbegin\r\n"
            "  if FValue <> Value then\r\n      FValue := Value;\r\nend;{SetValue}\r\n"));
    // FOnValue and OnValue are both of this type, so the unit can't compile unless the record ends
    // up as a declaration ahead of the class.
    AddTypeRecord(form, QStringLiteral("TValueEvent"),
                  QStringLiteral("TValueEvent = procedure(Sender: TObject; Value: Integer) of "
                                 "object;"));
    Add(form, publ, dtEvent, QStringLiteral("OnValue"),
        QStringLiteral("property OnValue: TValueEvent read FOnValue write FOnValue;"));
    Add(form, priv, dtIntVariable, QStringLiteral("FOnValue"),
        QStringLiteral("FOnValue: TValueEvent;"));
    // The call passes Self and FValue to match the two parameters of TValueEvent; the Assigned
    // test keeps an event without a handler from being called.
    Add(form, prot, dtEvent, QStringLiteral("DoValue"),
        QStringLiteral("procedure DoValue; dynamic;"),
        QStringLiteral("procedure TMyEdit.DoValue;\r\nbegin\r\n  if Assigned(FOnValue) then\r\n"
                       "    FOnValue(Self, FValue);\r\nend;{DoValue}\r\n"));
    // The message directive of WMRecalc needs a constant that is already declared, so this one has
    // to land before the class in the unit.
    Add(form, ConstVarNode(form), dtConstant, QStringLiteral("WM_RECALC"),
        QStringLiteral("WM_RECALC = WM_APP + 1;"));
    Add(form, prot, dtMsgHandler, QStringLiteral("WMRecalc"),
        QStringLiteral("procedure WMRecalc(var Message: TMessage); message WM_RECALC;"),
        QStringLiteral("procedure TMyEdit.WMRecalc(var Message: TMessage);\r\nbegin\r\n"
                       "  {custom message handling code}\r\nend;{WMRecalc}\r\n"));
}

// One row of the first test: the class to create, its ancestor, and what is expected of the
// result.
struct Project {
    const char* Name;
    const char* ClassName;
    const char* Ancestor;
    // Null leaves the project as it was created.
    void (*Fill)(TfrmMain&);
    const char* UsesLine; // the uses clause's last line, to show which case this is
};

} // namespace

TEST(CompileProjectsTest, RepresentativeProjectsCompile) {
    // Without the compiler the test ends here as skipped, before any project is built.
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
    // Units are collected over the whole loop and compiled together afterwards, so the text has to
    // outlive the fixture it came from.
    std::vector<TPascalSource> sources;
    for (const Project& p : projects) {
        SCOPED_TRACE(p.Name);
        // A fresh project for each row, gone at the end of the iteration; nothing added for one
        // row can reach the next.
        ProjectFixture fixture(QString::fromLatin1(p.ClassName), QString::fromLatin1(p.Ancestor));
        if (p.Fill)
            p.Fill(fixture.Form);
        const QString unit = fixture.Form.GetOutputCode();
        // The line break in front and the blank line behind make this a match of the clause's
        // whole last line. For TSpeedButton, "  Buttons;" is not found in "  StdCtrls, Buttons;",
        // because the line break must stand directly before the two blanks.
        EXPECT_TRUE(unit.contains(QStringLiteral("\r\n") + QString::fromLatin1(p.UsesLine) +
                                  QStringLiteral("\r\n\r\n")));
        sources.push_back({unit, fixture.Form.State().FUnitName + QStringLiteral(".pas")});
    }
    const std::vector<TCompileResult> results = CompileUnits(sources);
    // The loop below indexes projects and sources by the position of a result, so a differing
    // count has to stop the test first.
    ASSERT_EQ(results.size(), projects.size());
    for (std::size_t i = 0; i < results.size(); ++i)
        EXPECT_TRUE(results[i].Ok) << projects[i].Name << "\n"
                                   << sources[i].Text.toStdString() << Show(results[i]);
}

// The storage fields come first in their section; declared in the order of addition, the same
// unit is refused, which is why the assembly moves them.
TEST(CompileProjectsTest, FieldsInTheOrderOfAdditionAreRefused) {
    KIV2_SKIP_WITHOUT_FPC();
    // The default project has to be of class TMyEdit, since the helper's bodies and the file name
    // MyEdit.pas below rely on it.
    ProjectFixture fixture;
    AddMembersInAnOrderThatNeedsTheFieldsFirst(fixture.Form);
    const QString unit = fixture.Form.GetOutputCode();
    const QString fields = QStringLiteral("    FValue: Integer;\r\n    FOnValue: TValueEvent;\r\n");
    const QString recalc = QStringLiteral("    procedure Recalc;\r\n");
    const QString mended = QStringLiteral("    { Private Declarations }\r\n") + fields + recalc;
    // Replacing a text that isn't found changes nothing, and the second unit would then equal the
    // first; hence an assertion that stops the test.
    ASSERT_TRUE(unit.contains(mended)) << unit.toStdString();
    QString asAdded = unit;
    // Only the order within Private changes: from FValue, FOnValue, Recalc to Recalc, FValue,
    // FOnValue. Any difference in the compiler's verdict is thus due to the order.
    asAdded.replace(mended, QStringLiteral("    { Private Declarations }\r\n") + recalc + fields);

    // Both units carry the same file name, as both declare the same unit; result 0 is the
    // assembled one and result 1 the reordered one.
    const std::vector<TCompileResult> results = CompileUnits(
        {{unit, QStringLiteral("MyEdit.pas")}, {asAdded, QStringLiteral("MyEdit.pas")}});
    EXPECT_TRUE(results[0].Ok) << Show(results[0]);
    EXPECT_FALSE(results[1].Ok);
    // The compiler's own wording is checked so that a refusal for some other reason doesn't pass;
    // a compiler that words it differently would fail here.
    EXPECT_TRUE(results[1].Output.contains(QStringLiteral("Fields cannot appear after a method")))
        << Show(results[1]);
}

namespace {

// A double-click on an entry of the Inherited page, then OK; the dialog ticks the override box
// wherever the ancestor has a method to override.
void OverrideInherited(TfrmMain& form, const char* entry) {
    // The caption has to match in full, event type included, as in "OnHint: TNotifyEvent".
    TTreeNode* node = FindNode(*form.tvInhEvents, QString::fromLatin1(entry));
    ASSERT_TRUE(node) << entry;
    form.tvInhEvents->setCurrentItem(node);
    // The script must be in place before the double-click below, because the dialog opens and
    // closes within that call.
    ScopedModal modal;
    // OK is pressed with nothing altered, so what gets added rests on the dialog's own initial
    // settings.
    modal->Then<TfrmAddEvent>([](TfrmAddEvent& dlg) {
        dlg.btnOK->click();
        return ScriptedModal::Result(dlg);
    });
    // No item is passed, so the current item set above is what tells the form which entry is
    // meant.
    form.tvInhEventsDblClick(nullptr);
}

// One inherited event together with the method expected to be overridden for it.
struct OverrideCase {
    const char* Ancestor;
    // The page's caption, event name and type; the test takes the name from the part before the
    // colon.
    const char* Entry;
    // What the unit declares for it in Protected; nullptr: the library fires the event from no
    // method a descendant can reach, so the event is only redeclared.
    const char* Declaration;
};

} // namespace

// An inherited event overridden through Add Event for each method the catalogue names for
// firing it: the unit declares that method, calls the inherited one, and compiles.
TEST(CompileProjectsTest, OverridesOfTheMethodsThatFireTheEventsCompile) {
    KIV2_SKIP_WITHOUT_FPC();
    const OverrideCase cases[] = {
        {"TRichEdit", "OnProtectChange: TRichEditProtectChange", nullptr},
        {"TRichEdit", "OnSaveClipboard: TRichEditSaveClipboard", nullptr},
        {"TListView", "OnGetImageIndex: TLVNotifyEvent", nullptr},
        {"TTabbedNotebook", "OnChange: TPageChangeEvent", nullptr},
        {"TPanel", "OnDockOver: TDockOverEvent",
         "procedure DoDockOver(Source: TDragDockObject; X, Y: Integer; State: TDragState; var "
         "Accept: Boolean); override;"},
        {"TDrawGrid", "OnColumnMoved: TMovedEvent",
         "procedure ColumnMoved(FromIndex, ToIndex: Longint); override;"},
        {"TDrawGrid", "OnRowMoved: TMovedEvent",
         "procedure RowMoved(FromIndex, ToIndex: Longint); override;"},
        {"TDrawGrid", "OnGetEditMask: TGetEditEvent",
         "function GetEditMask(ACol, ARow: Longint): string; override;"},
        {"TDrawGrid", "OnGetEditText: TGetEditEvent",
         "function GetEditText(ACol, ARow: Longint): string; override;"},
        {"TDrawGrid", "OnSetEditText: TSetEditEvent",
         "procedure SetEditText(ACol, ARow: Longint; const Value: string); override;"},
        {"TDrawGrid", "OnSelectCell: TSelectCellEvent",
         "function SelectCell(ACol, ARow: Longint): Boolean; override;"},
        {"TDrawGrid", "OnTopLeftChanged: TNotifyEvent", "procedure TopLeftChanged; override;"},
        {"TDBGrid", "OnColumnMoved: TMovedEvent",
         "procedure ColumnMoved(FromIndex, ToIndex: Longint); override;"},
        {"TReplaceDialog", "OnReplace: TNotifyEvent", "procedure Replace; override;"},
        {"TDdeClientConv", "OnOpen: TNotifyEvent", "procedure Open; override;"},
        {"TDdeClientConv", "OnClose: TNotifyEvent", "procedure Close; override;"},
        {"TDdeServerConv", "OnOpen: TNotifyEvent", "procedure Connect; override;"},
        {"TDdeServerConv", "OnClose: TNotifyEvent", "procedure Disconnect; override;"},
        {"TDdeServerItem", "OnChange: TNotifyEvent", "procedure Change; override;"},
        {"TColorGrid", "OnChange: TNotifyEvent", "procedure Change; override;"},
        {"TDirectoryOutline", "OnChange: TNotifyEvent", "procedure Change; override;"},
        {"TDBLookupCombo", "OnDropDown: TNotifyEvent", "procedure DropDown; override;"},
        {"TListView", "OnData: TLVOwnerDataEvent",
         "function OwnerDataFetch(Item: TListItem; Request: TItemRequest): Boolean; override;"},
        {"TListView", "OnDataFind: TLVOwnerDataFindEvent",
         "function OwnerDataFind(Find: TItemFind; const FindString: string; const FindPosition: "
         "TPoint; FindData: Pointer; StartIndex: Integer; Direction: TSearchDirection; Wrap: "
         "Boolean): Integer; override;"},
        {"TListView", "OnDataHint: TLVOwnerDataHintEvent",
         "function OwnerDataHint(StartIndex, EndIndex: Integer): Boolean; override;"},
        {"TListView", "OnDataStateChange: TLVOwnerDataStateChangeEvent",
         "function OwnerDataStateChange(StartIndex, EndIndex: Integer; OldState, NewState: "
         "TItemStates): Boolean; override;"},
        {"TListView", "OnCustomDraw: TLVCustomDrawEvent",
         "function CustomDraw(const ARect: TRect; Stage: TCustomDrawStage): Boolean; override;"},
        {"TListView", "OnCustomDrawItem: TLVCustomDrawItemEvent",
         "function CustomDrawItem(Item: TListItem; State: TCustomDrawState; Stage: "
         "TCustomDrawStage): Boolean; override;"},
        {"TListView", "OnCustomDrawSubItem: TLVCustomDrawSubItemEvent",
         "function CustomDrawSubItem(Item: TListItem; SubItem: Integer; State: TCustomDrawState; "
         "Stage: TCustomDrawStage): Boolean; override;"},
        {"TTreeView", "OnCustomDraw: TTVCustomDrawEvent",
         "function CustomDraw(const ARect: TRect; Stage: TCustomDrawStage): Boolean; override;"},
        {"TTreeView", "OnCustomDrawItem: TTVCustomDrawItemEvent",
         "function CustomDrawItem(Node: TTreeNode; State: TCustomDrawState; Stage: "
         "TCustomDrawStage): Boolean; override;"},
        {"TStatusBar", "OnHint: TNotifyEvent", "function DoHint: Boolean; override;"},
    };
    // Set up before the first project so that a prompt raised for any of the cases is counted; the
    // check after the loop expects none.
    ScopedPrompter prompts;
    std::vector<TPascalSource> sources;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const OverrideCase& c = cases[i];
        SCOPED_TRACE(c.Entry);
        // The index keeps the class names apart: the first case makes TKiv0, the second TKiv1.
        ProjectFixture fixture(QStringLiteral("TKiv%1").arg(i), QString::fromLatin1(c.Ancestor));
        OverrideInherited(fixture.Form, c.Entry);
        const QString unit = fixture.Form.GetOutputCode();
        // Keeps what stands before the first colon: "OnHint: TNotifyEvent" gives "OnHint".
        const QString event = QString::fromLatin1(c.Entry).section(u':', 0, 0);
        // A property with just its name redeclares the inherited one, so no type or accessors are
        // expected on this line.
        EXPECT_TRUE(unit.contains(QStringLiteral("    property %1;\r\n").arg(event)));
        if (c.Declaration) {
            // The line breaks and the indent of four make this a whole-line match. The method
            // needn't be named after the event: OnOpen of TDdeServerConv is expected to bring
            // Connect.
            EXPECT_TRUE(unit.contains(QStringLiteral("\r\n    ") +
                                      QString::fromLatin1(c.Declaration) + QStringLiteral("\r\n")))
                << unit.toStdString();
        } else {
            // Loaded, Create and Destroy are the unit's only overrides.
            EXPECT_EQ(unit.count(QStringLiteral("; override;")), 3) << unit.toStdString();
        }
        sources.push_back({unit, fixture.Form.State().FUnitName + QStringLiteral(".pas")});
    }
    EXPECT_EQ(prompts->Count(), 0) << prompts->Texts().join(u'\n').toStdString();
    const std::vector<TCompileResult> results = CompileUnits(sources);
    // Results are paired with cases by index below, so the counts have to agree before the loop.
    ASSERT_EQ(results.size(), sources.size());
    for (std::size_t i = 0; i < results.size(); ++i)
        EXPECT_TRUE(results[i].Ok) << cases[i].Entry << "\n"
                                   << sources[i].Text.toStdString() << Show(results[i]);
}
