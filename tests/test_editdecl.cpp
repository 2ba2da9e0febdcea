// Edit Declaration: each kind of declaration changed in its name, type or options through its
// dialog in edit mode, down to the records, the unit and the compiled unit, with the code the
// user typed kept; the question before members go; the refusals; a failure that leaves the
// project as it was.
#include "support/PascalCompiler.h"
#include "support/ProjectFixture.h"
#include "support/PropertyScript.h"
#include "support/RecordDigest.h"
#include "support/ScriptedModal.h"
#include "support/ScriptedPrompter.h"
#include "wizard/frmKiv.h"

#include "core/CodeTemplates.h"
#include "core/EditDeclaration.h"
#include "core/Fields.h"
#include "dialogs/AddEvent.h"
#include "dialogs/AddMethod.h"
#include "dialogs/AddMsg.h"
#include "dialogs/AddProp.h"
#include "platform/Table.h"
#include "wizard/CodeEditor.h"
#include "wizard/TreeNodes.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include <sys/resource.h>

namespace {

// Drives the main form's own add and edit commands through scripted dialogs, then compares table
// records, tree nodes and the generated Pascal unit with what is expected. The lookup helpers walk
// the form's own table and leave its cursor where the walk ended. A form test builds a fresh
// ProjectFixture, adds declarations as the user would, selects a node, edits it with a ScopedModal
// step standing in for the user, and checks the outcome by record key and by digest. The case
// table feeds one test that repeats this sequence row by row and compiles the collected units at
// the end. The KeptMemberCode test calls the merging function directly, without a form.
TTable& Table(TfrmMain& form) {
    return *form.State().FTable;
}

// A message constant is named like its handler: the handler is meant.
std::optional<TDecRecord> RecordNamed(TfrmMain& form, const QString& name) {
    // This is the form's table, so the walk moves the cursor the form uses; it stays on the match
    // or at the end, and nothing here puts it back.
    TTable& t = Table(form);
    for (t.First(); !t.Eof(); t.Next()) {
        // In the case "message handler: options" the handler and its dependent constant are both
        // named XXFOO, so the name alone would return whichever comes first in the table.
        if (t.FieldByName(fld::Name).AsString() == name &&
            t.FieldByName(fld::DeclareType).AsInteger() != dtConstant)
            return CurrentDecRecord(t);
    }
    // An unknown name gives nullopt rather than a failure; the calling test decides whether that
    // is an error.
    return std::nullopt;
}

// Goes from name to record to key to node, because a node's text may carry more than the name,
// such as the type after a colon. Returns null when no record has the name or no node has its key.
// If several records share the name, the first in table order counts.
TTreeNode* NodeNamed(TfrmMain& form, const QString& name) {
    const std::optional<TDecRecord> r = RecordNamed(form, name);
    if (!r)
        return nullptr;
    for (QTreeWidgetItemIterator it(form.tvExplore); *it; ++it) {
        if (NodeKey(*it) == r->Key)
            return *it;
    }
    return nullptr;
}

// Lists the names of the records whose ParentKey is the given key, in the table's order; the
// Dependents of an EditCase must be written in that same order. Records further down, whose parent
// is itself a dependent, are not followed.
QStringList DependentNames(TfrmMain& form, int key) {
    QStringList names;
    TTable& t = Table(form);
    for (t.First(); !t.Eof(); t.Next()) {
        // Null is tested first, so that a record without a parent is left out whatever number its
        // empty field would read as.
        if (!t.FieldByName(fld::ParentKey).IsNull() &&
            t.FieldByName(fld::ParentKey).AsInteger() == key)
            names << t.FieldByName(fld::Name).AsString();
    }
    return names;
}

// Takes a snapshot to compare later. As the map goes by key, the order of the table does not
// matter, while an added or removed record changes the set of keys and a changed one its digest.
std::map<int, QString> Digests(TfrmMain& form) {
    std::map<int, QString> digests;
    TTable& t = Table(form);
    for (t.First(); !t.Eof(); t.Next())
        digests[t.FieldByName(fld::Key).AsInteger()] = CurrentRecordDigest(t);
    return digests;
}

// The user replaces what stands between "begin" and the last line of a member's code, and
// saves it.
void TypeBody(TfrmMain& form, const QString& member, const QStringList& body) {
    TTreeNode* node = NodeNamed(form, member);
    // A failed ASSERT returns from this helper alone: the calling test goes on, with the failure
    // recorded.
    ASSERT_TRUE(node) << member.toStdString();
    form.tvExplore->setCurrentItem(node);
    const QStringList lines = CodeLines(form.memoCode->CodeText());
    // Three lines are the least that can be taken apart: the heading, "begin" and the closing
    // line.
    ASSERT_GE(lines.size(), 3) << member.toStdString();
    form.memoCode->SetCodeText(
        JoinCodeLines(QStringList{lines[0], lines[1]} + body + QStringList{lines.last()}));
    // SetCodeText does not mark the code as modified, and the Save button's handler stores nothing
    // in that state, so the storing method is called directly.
    form.SaveCodeChanges(form.btnSaveChanges);
}

// Fills in just the fields the cases vary. The data type stays at the default of TPropInput, which
// comes out as Integer in the declarations expected below.
TPropInput Prop(const QString& name, const QString& defaultValue, bool readMethod,
                bool writeMethod = false) {
    TPropInput in;
    in.Name = name;
    in.Default = defaultValue;
    in.ReadMethod = readMethod;
    in.WriteMethod = writeMethod;
    return in;
}

// Adds a method the way the user does: the section folder is selected first, the dialog's answers
// are queued, and then the handler is called, which shows the dialog and returns once the queued
// step has closed it.
void AddMethod(TfrmMain& form, int section, const QString& name, int kind, const QString& params,
               const QString& returnType, int access) {
    form.tvExplore->setCurrentItem(SectionNode(form, section));
    ScopedModal modal;
    modal->Then<TfrmAddMethod>([=](TfrmAddMethod& dlg) {
        dlg.editMethodName->setText(name);
        // Index 0 gives a function and index 1 a procedure, as the rows that add Calc and Reset
        // show.
        dlg.cmbMethodType->setCurrentIndex(kind);
        dlg.editMethodParams->setText(params);
        dlg.cmbReturnType->setEditText(returnType);
        dlg.SetAccessIndex(access);
        dlg.btnOK->click();
        return ScriptedModal::Result(dlg);
    });
    form.btnNewMethodClick(form.btnNewMethod);
}

// Section 1 is Protected, the folder on which the New Message command is enabled.
void AddHandler(TfrmMain& form, const QString& name, const QString& type) {
    form.tvExplore->setCurrentItem(SectionNode(form, 1));
    ScopedModal modal;
    modal->Then<TfrmAddMsg>([=](TfrmAddMsg& dlg) {
        // The handler's own name is derived from this one by dropping the underscore: WM_PAINT
        // becomes WMPAINT, the name the record is then looked up by.
        dlg.editMsgName->setText(name);
        dlg.cmbMsgType->setEditText(type);
        dlg.btnOK->click();
        return ScriptedModal::Result(dlg);
    });
    form.btnNewMsgClick(form.btnNewMsg);
}

void AddEvent(TfrmMain& form, const QString& name, const QString& type) {
    form.tvExplore->setCurrentItem(SectionNode(form, 3));
    ScopedModal modal;
    modal->Then<TfrmAddEvent>([=](TfrmAddEvent& dlg) {
        dlg.editEventName->setText(name);
        // The type is entered after the name, because a change of the name empties the type box.
        dlg.cmbEventType->setEditText(type);
        dlg.btnOK->click();
        return ScriptedModal::Result(dlg);
    });
    form.btnNewEventClick(form.btnNewEvent);
}

// The dialog's step: checks the edit caption, changes what the case changes, presses OK.
template <class TDialog> ScriptedModal::Step Edit(std::function<void(TDialog&)> change) {
    // The change is captured by value: the step is stored in the case table and runs long after
    // the argument of Edit is gone.
    return [change](QWidget& window) {
        // The cast is to a reference, so a window of another class throws std::bad_cast instead of
        // giving a null pointer to work on.
        auto& dlg = dynamic_cast<TDialog&>(window);
        change(dlg);
        // Pressing OK is where the question before removed code is asked, so its answer must
        // already be queued when the step runs.
        dlg.btnOK->click();
        return ScriptedModal::Result(dlg);
    };
}

// One row of the big test. The fields up to Body prepare the project, Caption to Question describe
// the edit, and the rest is what must be found afterwards. Question and KeptIn use the empty
// string to switch their checks off.
struct EditCase {
    const char* What;
    std::function<void(TfrmMain&)> Add;
    const char* Declaration; // its record's Name before
    // For a property or an event this is a dependent member, such as GetSize or OnFooHandler; for
    // a method or a message handler it is the declaration itself.
    const char* Member;      // the member whose body the user types
    QStringList Body;        // what the user types there
    const char* Caption;     // the dialog's in edit mode
    // Built by Edit, so OK is pressed at its end; the test wraps it to read the window's title
    // first.
    ScriptedModal::Step Change;
    const char* Question; // asked before OK takes effect; "" for none
    const char* Name;     // the declaration's Name after
    const char* DeclarationLine;
    QStringList Dependents; // the Names of its records after, in table order
    const char* KeptIn;     // the record holding the typed body after; "" when it went
    QStringList KeptCode;   // that record's code after
    // Looked up as plain substrings of the generated unit. Indentation and the \r\n line end are
    // part of a text where they pin it to one kind of line, as in "    FWidth: Integer;\r\n" for
    // the field.
    QStringList InUnit;
    // Also plain substrings, so a short text such as "FSize" rules out every place the old name
    // could remain: declaration, constructor and accessors.
    QStringList NotInUnit;
};

// A Pascal comment is a valid body for a procedure. The rows that type into a function assign
// Result as well.
const QStringList Typed{QStringLiteral("  {typed}")};

// Every typed body holds the word "typed", so a row whose member goes can list that word in
// NotInUnit to prove that the code went with it.
std::vector<EditCase> Cases() {
    return {
        {"property: name",
         [](TfrmMain& f) { AddPropertyAsUser(f, 3, Prop("Size", "10", true)); },
         "Size",
         "GetSize",
         {"  Result := 7; {typed}"},
         "Kiv2 - Edit Property",
         Edit<TfrmAddProp>([](TfrmAddProp& d) {
             // The dialog must open filled from the records: name, default and both accessor
             // boxes. The rename then has to reach the field (FSize to FWidth), the read accessor
             // (GetSize to GetWidth) and the constructor's assignment, which keeps the default:
             // "FWidth := 10;".
             EXPECT_EQ(d.editPropName->text(), QStringLiteral("Size"));
             EXPECT_EQ(d.cmbDefaultPropVal->currentText(), QStringLiteral("10"));
             EXPECT_TRUE(d.cbReadMethod->isChecked());
             EXPECT_FALSE(d.cbWriteMethod->isChecked());
             // Renamed, it keeps its default.
             d.editPropName->setText(QStringLiteral("Width"));
         }),
         "",
         "Width",
         "property Width: Integer read GetWidth write FWidth default 10;",
         {"FWidth", "GetWidth"},
         "GetWidth",
         {"function TMyEdit.GetWidth: Integer;", "begin", "  Result := 7; {typed}",
          "end;{GetWidth}"},
         {"  FWidth := 10;\r\n", "    FWidth: Integer;\r\n"},
         {"FSize", "GetSize"}},
        {"property: type",
         [](TfrmMain& f) { AddPropertyAsUser(f, 3, Prop("Count", "", true, true)); },
         "Count",
         "SetCount",
         Typed,
         "Kiv2 - Edit Property",
         Edit<TfrmAddProp>([](TfrmAddProp& d) {
             EXPECT_EQ(d.cmbDataType->currentText(), QStringLiteral("Integer"));
             // The type appears in the property, its field and both accessors. The row demands
             // that "Integer" is nowhere in the unit afterwards, so one place left unchanged fails
             // it, while the text typed into SetCount stays under a heading that now says Word.
             d.cmbDataType->setEditText(QStringLiteral("Word"));
         }),
         "",
         "Count",
         "property Count: Word read GetCount write SetCount;",
         {"FCount", "GetCount", "SetCount"},
         "SetCount",
         {"procedure TMyEdit.SetCount(Value: Word);", "begin", "  {typed}", "end;{SetCount}"},
         // The untouched read accessor is the new template.
         {"function TMyEdit.GetCount: Word;\r\nbegin\r\n  Result := FCount;\r\nend;{GetCount}"},
         {"Integer"}},
        {"property: options",
         [](TfrmMain& f) { AddPropertyAsUser(f, 3, Prop("Flag", "", true)); },
         "Flag",
         "GetFlag",
         {"  Result := 1; {typed}"},
         "Kiv2 - Edit Property",
         Edit<TfrmAddProp>([](TfrmAddProp& d) {
             // Switching the read method off removes GetFlag and the code typed there, hence the
             // question. Switching the write method on adds SetFlag from its template. The field
             // FFlag stays, and the property now reads it directly.
             d.cbReadMethod->setChecked(false);
             d.cbWriteMethod->setChecked(true);
         }),
         "Change Flag?\r\nThe code of GetFlag is removed.",
         "Flag",
         "property Flag: Integer read FFlag write SetFlag;",
         {"FFlag", "SetFlag"},
         "",
         {},
         {"procedure TMyEdit.SetFlag(Value: Integer);\r\nbegin\r\n  if FFlag <> Value then"},
         {"GetFlag", "typed"}},
        {"method: name",
         [](TfrmMain& f) { AddMethod(f, 2, "Reset", 1, "", "", 0); },
         "Reset",
         "Reset",
         Typed,
         "Kiv2 - Edit Method",
         Edit<TfrmAddMethod>([](TfrmAddMethod& d) {
             // The kind must come back from the record as procedure. A plain method has no
             // dependents, so the new name shows in its own record: the declaration, the heading
             // and the comment after "end;".
             EXPECT_EQ(d.cmbMethodType->currentIndex(), 1);
             d.editMethodName->setText(QStringLiteral("Restart"));
         }),
         "",
         "Restart",
         "procedure Restart; ",
         {},
         "Restart",
         {"procedure TMyEdit.Restart;", "begin", "  {typed}", "end;{Restart}"},
         {"    procedure Restart; \r\n"},
         {"Reset"}},
        {"method: type",
         [](TfrmMain& f) { AddMethod(f, 2, "Calc", 0, "", "Integer", 0); },
         "Calc",
         "Calc",
         {"  Result := 0; {typed}"},
         "Kiv2 - Edit Method",
         Edit<TfrmAddMethod>([](TfrmAddMethod& d) {
             EXPECT_EQ(d.cmbReturnType->currentText(), QStringLiteral("Integer"));
             // The parentheses are part of the text entered and follow the name unchanged, giving
             // "Calc(X: Integer): Double". Since Integer rightly stays as the parameter's type,
             // NotInUnit looks for "Calc: Integer" instead of the bare type.
             d.editMethodParams->setText(QStringLiteral("(X: Integer)"));
             d.cmbReturnType->setEditText(QStringLiteral("Double"));
         }),
         "",
         "Calc",
         "function Calc(X: Integer): Double; ",
         {},
         "Calc",
         {"function TMyEdit.Calc(X: Integer): Double;", "begin", "  Result := 0; {typed}",
          "end;{Calc}"},
         {},
         {"Calc: Integer"}},
        {"method: options",
         [](TfrmMain& f) { AddMethod(f, 2, "Calc", 0, "", "Integer", 2); },
         "Calc",
         "Calc",
         {"  Result := 0; {typed}"},
         "Kiv2 - Edit Method",
         Edit<TfrmAddMethod>([](TfrmAddMethod& d) {
             // Access index 2 yields "virtual" in the declaration. Marked abstract as well, the
             // method has no implementation, so its code goes after the question while its class
             // declaration stays in the unit.
             EXPECT_EQ(d.AccessIndex(), 2);
             d.cbAbstractMethod->setChecked(true);
         }),
         "Change Calc?\r\nThe code of Calc is removed.",
         "Calc",
         "function Calc: Integer; virtual; abstract;",
         {},
         "",
         {},
         {"    function Calc: Integer; virtual; abstract;\r\n"},
         {"TMyEdit.Calc", "typed"}},
        {"message handler: name",
         [](TfrmMain& f) { AddHandler(f, "WM_PAINT", "TWMPaint"); },
         "WMPAINT",
         "WMPAINT",
         {"  {typed}", "  inherited;"},
         "Kiv2 - Edit Message Handler",
         Edit<TfrmAddMsg>([](TfrmAddMsg& d) {
             // The dialog shows the message constant WM_PAINT, although the record's Name is
             // WMPAINT; a dialog filled from Name would lose the underscore.
             EXPECT_EQ(d.editMsgName->text(), QStringLiteral("WM_PAINT"));
             EXPECT_EQ(d.cmbMsgType->currentText(), QStringLiteral("TWMPaint"));
             // Name and type change together here. The Dependents of this row are empty, as no
             // constant is declared for WM_SIZE, unlike for XX_FOO in the next row.
             d.editMsgName->setText(QStringLiteral("WM_SIZE"));
             d.cmbMsgType->setEditText(QStringLiteral("TWMSize"));
         }),
         "",
         "WMSIZE",
         "procedure WMSIZE(var Message: TWMSize); message WM_SIZE;",
         {},
         "WMSIZE",
         {"procedure TMyEdit.WMSIZE(var Message: TWMSize);", "begin", "  {typed}", "  inherited;",
          "end;{WMSIZE}"},
         {},
         {"WMPAINT", "WM_PAINT"}},
        {"message handler: options",
         [](TfrmMain& f) { AddHandler(f, "XX_FOO", "TMessage"); },
         "XXFOO",
         "XXFOO",
         Typed,
         "Kiv2 - Edit Message Handler",
         Edit<TfrmAddMsg>([](TfrmAddMsg& d) {
             // XX_FOO has a constant declared in the project, so its number can be edited. Going
             // from 1 to 5 must turn "WM_APP + 1" into "WM_APP + 5" in the dependent constant and
             // leave the handler's name, declaration and typed body alone.
             EXPECT_TRUE(d.spinMsgConst->isEnabled());
             EXPECT_EQ(d.spinMsgConst->value(), 1);
             d.spinMsgConst->setValue(5);
         }),
         "",
         "XXFOO",
         "procedure XXFOO(var Message: TMessage); message XX_FOO;",
         {"XXFOO"},
         "XXFOO",
         {"procedure TMyEdit.XXFOO(var Message: TMessage);", "begin", "  {typed}", "end;{XXFOO}"},
         {"    XX_FOO = WM_APP + 5;\r\n"},
         {"WM_APP + 1"}},
        {"new event: name",
         [](TfrmMain& f) { AddEvent(f, "OnFoo", "TNotifyEvent"); },
         "OnFoo",
         "OnFooHandler",
         Typed,
         "Kiv2 - Edit Event",
         Edit<TfrmAddEvent>([](TfrmAddEvent& d) {
             // The event OnFoo brings the field FOnFoo and the record OnFooHandler, whose
             // procedure is called Foo, without the "On". The rename therefore has to produce
             // FOnBar, OnBarHandler and a procedure Bar; "Foo;" in NotInUnit catches a procedure
             // that kept its name.
             EXPECT_EQ(d.cmbEventType->currentText(), QStringLiteral("TNotifyEvent"));
             // A new name empties the type, as in New Event: it is chosen again.
             d.editEventName->setText(QStringLiteral("OnBar"));
             d.cmbEventType->setEditText(QStringLiteral("TNotifyEvent"));
         }),
         "",
         "OnBar",
         "property OnBar: TNotifyEvent read FOnBar write FOnBar;",
         {"FOnBar", "OnBarHandler"},
         "OnBarHandler",
         {"procedure TMyEdit.Bar;", "begin", "  {typed}", "end;{Bar}"},
         {"    procedure Bar; virtual;\r\n"},
         {"FOnFoo", "Foo;"}},
        {"new event: type",
         [](TfrmMain& f) { AddEvent(f, "OnFoo", "TNotifyEvent"); },
         "OnFoo",
         "OnFooHandler",
         Typed,
         "Kiv2 - Edit Event",
         Edit<TfrmAddEvent>([](TfrmAddEvent& d) {
             // For TFooEvent the project gets a type declaration of its own, a third dependent.
             // The parameters given here have to appear both in that type and in the heading of
             // Foo, above the body the user typed.
             d.cmbEventType->setEditText(QStringLiteral("TFooEvent"));
             d.editEventParams->setText(QStringLiteral("(Sender: TObject; X: Integer)"));
         }),
         "",
         "OnFoo",
         "property OnFoo: TFooEvent read FOnFoo write FOnFoo;",
         {"FOnFoo", "OnFooHandler", "TFooEvent"},
         "OnFooHandler",
         {"procedure TMyEdit.Foo(Sender: TObject; X: Integer);", "begin", "  {typed}", "end;{Foo}"},
         {"  TFooEvent = procedure(Sender: TObject; X: Integer) of object;\r\n"},
         {"TNotifyEvent"}},
    };
}

} // namespace

// Each row works in a new project, so no row depends on an earlier one. A failed ASSERT ends the
// whole test at that row; a failed EXPECT lets the remaining rows run.
TEST(EditDeclarationTest, EveryKindAndChangeRewritesItsRecordsAndKeepsTheBodiesTyped) {
    std::vector<TPascalSource> units;
    for (const EditCase& c : Cases()) {
        SCOPED_TRACE(c.What);
        ProjectFixture p;
        TfrmMain& form = p.Form;
        ScopedPrompter prompts;
        // An answer is queued just for the rows that name a question; the exact comparison of the
        // Confirm texts below fails a row that asks when it should not.
        if (c.Question[0])
            prompts->AnswerConfirm(mrYes);
        c.Add(form);
        TypeBody(form, QString::fromLatin1(c.Member), c.Body);
        TTreeNode* node = NodeNamed(form, QString::fromLatin1(c.Declaration));
        ASSERT_TRUE(node);
        // The key is what identifies the declaration after the edit, so the checks hold whether
        // its node is kept or built anew.
        const int key = NodeKey(node);
        form.tvExplore->setCurrentItem(node);
        ASSERT_TRUE(form.btnEditDecl->isEnabled());
        ASSERT_TRUE(form.mnuEditDecl1->isEnabled());
        {
            ScopedModal modal;
            QString caption;
            // The caption is read before the row's own step, which ends by closing the dialog, and
            // is compared once the command has returned.
            modal->Then([&](QWidget& w) {
                caption = w.windowTitle();
                return c.Change(w);
            });
            form.btnEditDeclClick(form.btnEditDecl);
            EXPECT_EQ(caption, QString::fromLatin1(c.Caption));
        }
        EXPECT_EQ(prompts->Texts(PromptKind::Confirm),
                  c.Question[0] ? QStringList{QString::fromLatin1(c.Question)} : QStringList());
        EXPECT_EQ(prompts->Count(PromptKind::Error), 0)
            << prompts->Texts().join(u'|').toStdString();

        // Its identity stays: the same record, selected again.
        const std::optional<TDecRecord> edited = RecordNamed(form, QString::fromLatin1(c.Name));
        // Found under the new Name, the record must still have the old key: deleting it and adding
        // another would pass a check of names but not this one.
        ASSERT_TRUE(edited);
        EXPECT_EQ(edited->Key, key);
        EXPECT_EQ(edited->Declaration, QString::fromLatin1(c.DeclarationLine));
        EXPECT_EQ(NodeKey(form.tvExplore->currentItem()), key);
        EXPECT_EQ(DependentNames(form, key), c.Dependents);
        // Rows with an empty KeptIn lost the typed member; for them the Confirm text and NotInUnit
        // carry the proof.
        if (c.KeptIn[0]) {
            const std::optional<TDecRecord> kept = RecordNamed(form, QString::fromLatin1(c.KeptIn));
            ASSERT_TRUE(kept);
            EXPECT_EQ(CodeLines(kept->Code), c.KeptCode);
        }
        const QString unit = form.GetOutputCode();
        for (const QString& text : c.InUnit)
            EXPECT_TRUE(unit.contains(text)) << text.toStdString() << "\n" << unit.toStdString();
        for (const QString& text : c.NotInUnit)
            EXPECT_FALSE(unit.contains(text)) << text.toStdString() << "\n" << unit.toStdString();
        // The units are gathered here and compiled together after the loop instead of calling the
        // compiler for every row.
        units.push_back({unit, QStringLiteral("MyEdit.pas")});
    }
    // By now the checks of records and text have run for all rows, so a machine without the
    // compiler loses only the last part of the test.
    if (FreePascalCompiler().isEmpty())
        GTEST_SKIP() << "Free Pascal is not installed: the units are not compiled";
    const std::vector<TCompileResult> results = CompileUnits(units);
    // Results are matched to units by position, which lets a failure print the unit beside the
    // compiler's output.
    for (std::size_t i = 0; i < results.size(); ++i)
        EXPECT_TRUE(results[i].Ok)
            << units[i].Text.toStdString() << results[i].Output.toStdString();
}

// Edit is on for the declarations the user added, never for what was written for them, the
// default members, the folders, or a redeclared event of the ancestor.
TEST(EditDeclarationTest, OnlyTheDeclarationsTheUserAddedAreEditable) {
    ProjectFixture p;
    TfrmMain& form = p.Form;
    ScopedPrompter prompts;
    // Size with a read method brings FSize and GetSize along, the two dependents tried below.
    AddPropertyAsUser(form, 3, Prop("Size", "", true));
    {
        ScopedModal modal;
        modal->Then<TfrmAddEvent>([](TfrmAddEvent& d) {
            d.btnOK->click();
            return ScriptedModal::Result(d);
        });
        // The double-click handler is given just the tree, so the entry is made current first.
        form.tvInhEvents->setCurrentItem(form.tvInhEvents->topLevelItem(0));
        form.tvInhEventsDblClick(form.tvInhEvents);
    }
    // The entry's text is cut at the first colon, which leaves the event's name to look its record
    // up by.
    const QString inherited = form.tvInhEvents->topLevelItem(0)->text(0).section(u':', 0, 0);
    // Section folders and the class have records of their own, so NodeNamed finds "Published" and
    // "TMyEdit" the same way as members.
    const struct {
        QString Name;
        bool Editable;
    } cases[] = {{"Size", true},    {"FSize", false},     {"GetSize", false}, {inherited, false},
                 {"Create", false}, {"Published", false}, {"TMyEdit", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name.toStdString());
        TTreeNode* node = NodeNamed(form, c.Name);
        ASSERT_TRUE(node);
        form.tvExplore->setCurrentItem(node);
        EXPECT_EQ(form.btnEditDecl->isEnabled(), c.Editable);
        EXPECT_EQ(form.mnuEditDecl1->isEnabled(), c.Editable);
    }
}

// Enter on the node opens the dialog, filled from the records; a name that another declaration
// has is refused with the dialog left open, while the declaration's own name in another case is
// not; No to the question leaves everything as it was.
TEST(EditDeclarationTest, EnterOpensTheDialogWhichRefusesOtherNamesAndAsksBeforeMembersGo) {
    ProjectFixture p;
    TfrmMain& form = p.Form;
    ScopedPrompter prompts;
    AddPropertyAsUser(form, 3, Prop("Size", "", true));
    AddPropertyAsUser(form, 3, Prop("Other", "", false));
    TTreeNode* node = NodeNamed(form, QStringLiteral("Size"));
    form.tvExplore->setCurrentItem(node);
    // Taken after the project is set up and before the dialog opens; the final comparison shows
    // that neither the refused name nor the declined question wrote anything.
    const std::map<int, QString> before = Digests(form);
    // Queued for the second OK. The first one must be refused on the name before any question
    // comes up, or it would use up this answer.
    prompts->AnswerConfirm(mrNo);
    ScopedModal modal;
    modal->Then<TfrmAddProp>([&](TfrmAddProp& d) {
        d.editPropName->setText(QStringLiteral("Other"));
        d.btnOK->click();
        EXPECT_TRUE(d.isVisible()) << "refused, the dialog stays";
        EXPECT_EQ(prompts->Texts(PromptKind::Error),
                  QStringList{PropertyExistsMessage(QStringLiteral("Other"))});
        // Pascal names ignore case, so a plain search for "size" would find the declaration
        // itself. Clearing the read method at the same time would remove GetSize, which is what
        // raises the question.
        d.editPropName->setText(QStringLiteral("size"));
        d.cbReadMethod->setChecked(false);
        d.btnOK->click();
        EXPECT_TRUE(d.isVisible()) << "No to the question, the dialog stays";
        // Both presses of OK leave the dialog open, so Cancel has to end it, or the modal call
        // would not return.
        d.btnCancel->click();
        return ScriptedModal::Result(d);
    });
    // sendEvent delivers the key at once, so the dialog is opened, answered and closed before the
    // call returns and the event can live on the stack.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(form.tvExplore, &enter);
    EXPECT_EQ(modal->Shown(), QStringList{"TfrmAddProp"});
    // Shows that the second OK got as far as the question. Without this check, a dialog that
    // stayed open because "size" was refused would look the same.
    EXPECT_EQ(prompts->Texts(PromptKind::Confirm),
              QStringList{RemovedCodeQuestion(QStringLiteral("Size"), {"GetSize"})});
    EXPECT_EQ(Digests(form), before);
}

// A write the disk refuses at the end of the edit shows the engine's message and leaves every
// record, in the window and on disk, as it was.
TEST(EditDeclarationTest, AFailedWriteLeavesTheProjectAsItWas) {
    ProjectFixture p;
    TfrmMain& form = p.Form;
    ScopedPrompter prompts;
    AddPropertyAsUser(form, 3, Prop("Size", "10", true, true));
    // The rename has to rewrite SetSize with this body of 300,000 characters, so the edit has far
    // more to write than a few small records would.
    TypeBody(form, QStringLiteral("SetSize"), {QString(300000, u'x')});
    form.tvExplore->setCurrentItem(NodeNamed(form, QStringLiteral("Size")));
    const std::map<int, QString> before = Digests(form);
    const QStringList tree = TreeDump(*form.tvExplore);

    rlimit saved{};
    // The limit holds for the whole process, so the old value is fetched before anything changes
    // and put back after the dialog; otherwise later tests could not write their files.
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    {
        ScopedModal modal;
        modal->Then<TfrmAddProp>([&](TfrmAddProp& d) {
            d.editPropName->setText(QStringLiteral("Width"));
            // The log cannot grow from here on.
            std::signal(SIGXFSZ, SIG_IGN);
            // Ignoring the signal matters because its default action ends the process; ignored,
            // the write just returns an error. The copy changes the soft limit alone, since a
            // lowered hard limit could not be raised again by an ordinary user.
            rlimit limit = saved;
            limit.rlim_cur =
                static_cast<rlim_t>(QFileInfo(p.DbPath + QStringLiteral("-wal")).size());
            // Lowered inside the step, right before OK, so that the project's preparation and the
            // opening of the dialog still write freely.
            EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
            d.btnOK->click();
            return ScriptedModal::Result(d);
        });
        form.btnEditDeclClick(form.btnEditDecl);
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // The signal goes back to its default after the limit is restored; in the opposite order, a
    // write in between could still end the process.
    std::signal(SIGXFSZ, SIG_DFL);
    ASSERT_EQ(prompts->Count(PromptKind::Error), 1) << prompts->Texts().join(u'|').toStdString();
    EXPECT_TRUE(prompts->Last().Text.contains(QStringLiteral("disk I/O error")))
        << prompts->Last().Text.toStdString();
    // The form's table must show the old records again, including those the edit had changed
    // before the write that failed.
    EXPECT_EQ(Digests(form), before);
    EXPECT_EQ(TreeDump(*form.tvExplore), tree);

    TTable reopened;
    // The form's table is closed and another opened on the same file, so the comparison that
    // follows reads what was stored and not what the form's table held.
    Table(form).Close();
    reopened.SetDatabaseName(QFileInfo(p.DbPath).absolutePath() + QLatin1Char('/'));
    reopened.SetTableName(QFileInfo(p.DbPath).fileName());
    reopened.SetIndexName(fld::ParentIndex);
    reopened.Open();
    std::map<int, QString> onDisk;
    for (reopened.First(); !reopened.Eof(); reopened.Next())
        onDisk[reopened.FieldByName(fld::Key).AsInteger()] = CurrentRecordDigest(reopened);
    EXPECT_EQ(onDisk, before);
}

// The function gets the present code, the template that belonged to the old declaration, and the
// new template. Code equal to the old template, or no code, yields the new template; other code
// keeps its body and takes the new heading and closing line.
TEST(KeptMemberCode, KeepsTheBodyUnderTheNewHeadingAndClosingLines) {
    const QString oldTemplate = JoinCodeLines(
        {"function TMyEdit.GetSize: Integer;", "begin", "  Result := FSize;", "end;{GetSize}"});
    const QString newTemplate = JoinCodeLines(
        {"function TMyEdit.GetWidth: Word;", "begin", "  Result := FWidth;", "end;{GetWidth}"});
    // The first row has a note above the heading and a nested procedure with its own "begin" and
    // "end;{Local}". Just the TMyEdit heading and "end;{GetSize}" may change; the nested lines and
    // the empty last line stay.
    const struct {
        const char* What;
        QString Old;
        QString Template;
        // An empty new template gives no code even when something was typed, as for a method made
        // abstract. Code without a recognisable heading comes back unchanged, its bare "end;"
        // included.
        QStringList Kept;
    } cases[] = {
        {"typed body",
         JoinCodeLines({"{note}", "function TMyEdit.GetSize: Integer;", "  procedure Local;",
                        "  begin", "  end;{Local}", "begin", "  Result := Local2;", "end;{GetSize}",
                        ""}),
         newTemplate,
         {"{note}", "function TMyEdit.GetWidth: Word;", "  procedure Local;", "  begin",
          "  end;{Local}", "begin", "  Result := Local2;", "end;{GetWidth}", ""}},
        {"untouched template", oldTemplate, newTemplate, CodeLines(newTemplate)},
        {"no code before", QString(), newTemplate, CodeLines(newTemplate)},
        {"abstract now", oldTemplate + "  {x}\r\n", QString(), {}},
        {"no heading left", JoinCodeLines({"begin", "end;"}), newTemplate, {"begin", "end;"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(CodeLines(KeptMemberCode(c.Old, oldTemplate, c.Template)), c.Kept);
    }
}

// F2 edits the name in place: the editor opens on the declaration's name, Enter renames the
// declaration and what was written for it, keeping the bodies; a name another declaration has
// is refused and changes nothing.
TEST(EditDeclarationTest, F2RenamesInPlace) {
    ProjectFixture p;
    TfrmMain& form = p.Form;
    form.show();
    ScopedPrompter prompts;
    AddPropertyAsUser(form, 3, Prop("Size", "10", true));
    TypeBody(form, QStringLiteral("GetSize"), {QStringLiteral("  Result := 7; {typed}")});
    AddPropertyAsUser(form, 3, Prop("Other", "", false));
    auto* rename = form.tvExplore->findChild<QAction*>(QStringLiteral("actRenameDecl"));
    ASSERT_TRUE(rename);
    // The shortcut is checked by its value; the tests below then use trigger() in place of the key
    // press.
    EXPECT_EQ(rename->shortcut(), QKeySequence(Qt::Key_F2));
    const auto renameTo = [&](const QString& from, const QString& to) {
        form.tvExplore->setCurrentItem(NodeNamed(form, from));
        rename->trigger();
        // The in-place editor is a QLineEdit below the tree that exists while a name is being
        // edited, so finding one proves that editing has started.
        auto* editor = form.tvExplore->findChild<QLineEdit*>();
        ASSERT_TRUE(editor);
        // The editor must hold the bare name, without the type that may follow it in the node's
        // text.
        EXPECT_EQ(editor->text(), from);
        editor->setText(to);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(editor, &enter);
        // The view commits, then the rename runs, each once the event before it is done.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        // processEvents leaves deferred deletions waiting in this situation, so they are delivered
        // explicitly. Otherwise the closed editor would still be found, here and by the next
        // rename.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(form.tvExplore->findChild<QLineEdit*>()) << "the editor is closed";
    };

    const std::map<int, QString> before = Digests(form);
    // The refused rename comes first, so the successful one after it also shows that a refusal
    // leaves the tree ready for another edit.
    renameTo(QStringLiteral("Size"), QStringLiteral("Other"));
    EXPECT_EQ(prompts->Texts(PromptKind::Error),
              QStringList{PropertyExistsMessage(QStringLiteral("Other"))});
    EXPECT_EQ(Digests(form), before);

    renameTo(QStringLiteral("Size"), QStringLiteral("Width"));
    const std::optional<TDecRecord> width = RecordNamed(form, QStringLiteral("Width"));
    ASSERT_TRUE(width);
    EXPECT_EQ(width->Declaration,
              QStringLiteral("property Width: Integer read GetWidth write FWidth default 10;"));
    EXPECT_EQ(DependentNames(form, width->Key), (QStringList{"FWidth", "GetWidth"}));
    // The heading and the comment after "end;" follow the new name while the typed line between
    // them stays, as in a rename through the dialog.
    EXPECT_EQ(CodeLines(RecordNamed(form, QStringLiteral("GetWidth"))->Code),
              (QStringList{"function TMyEdit.GetWidth: Integer;", "begin", "  Result := 7; {typed}",
                           "end;{GetWidth}"}));
    EXPECT_TRUE(form.GetOutputCode().contains(QStringLiteral("  FWidth := 10;\r\n")));
    // Still the one error from the refused rename: the second rename raised none.
    EXPECT_EQ(prompts->Count(PromptKind::Error), 1);
}
