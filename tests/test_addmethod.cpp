// Add Method: the method's record, the dialog's rules and the command in a project.
#include "dialogs/AddMethod.h"
#include "support/ProjectFixture.h"
#include "support/ScriptedModal.h"
#include "support/ScriptedPrompter.h"
#include "support/TabOrder.h"

#include "core/Declarations.h"
#include "core/Fields.h"
#include "core/Project.h"
#include "core/WizardState.h"
#include "platform/Table.h"
#include "wizard/CodeEditor.h"
#include "wizard/TreeNodes.h"
#include "wizard/frmKiv.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Every line gets its own CR LF, the last one too, so the expected code of a method ends in a line
// break and compares equal only to text that does as well.
QString Code(std::initializer_list<const char*> lines) {
    QString code;
    for (const char* line : lines)
        code += QString::fromLatin1(line) + QStringLiteral("\r\n");
    return code;
}

// Key by key, as the user types: at the caret (a shown code starts with it at its top), each
// key running its handlers.
void Type(QWidget& target, const QString& text) {
    // The key code stays 0 and only the event's text carries the character, so the target must
    // take its input from the text. sendEvent delivers synchronously: the handlers of one key have
    // finished before the next key is sent.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(&target, &press);
    }
}

// The seven values the dialog hands over, filled by position in the tables below. The strings are
// plain pointers that own nothing, so whatever they point to must outlive the use of the struct.
struct MethodInput {
    const char* Name;
    int Kind; // 0 function, 1 procedure
    const char* Params;
    const char* ReturnType;
    int Access; // 0 static, 1 dynamic, 2 virtual
    bool Abstract;
    bool Override;
};

// Puts the values into the state without going through the dialog. The parameters are taken as
// they are, so a caller that wants brackets has to include them; only the dialog completes them.
void SetMethod(TWizardState& state, const MethodInput& in) {
    state.FMethodName = QString::fromLatin1(in.Name);
    state.FMethodKind = in.Kind;
    state.FMethodParams = QString::fromLatin1(in.Params);
    state.FMethodReturnType = QString::fromLatin1(in.ReturnType);
    state.FMethodAccess = in.Access;
    state.FMethodAbstract = in.Abstract;
    state.FMethodOverride = in.Override;
}

// Checks the record built from the state alone, with no form or table involved. Desc is the
// declaration without its leading "function" or "procedure", and DataType is the kind written as a
// digit.
TEST(MethodRecord, HoldsTheDeclarationWithItsDirectivesAndTheKindsCode) {
    struct Case {
        MethodInput In;
        const char* Desc;
        const char* Declaration;
        const char* DataType;
        int ImgIndex;
        QString Code;
    };
    // Blanks count in the expected texts. A static method ends in "; " as in "Baz; ", and override
    // then brings " override;" with its own blank, which makes the two blanks in "Bar;
    // override;". The code's heading repeats parameters and return type but no directives, and an
    // abstract method has no code at all.
    const std::vector<Case> cases{
        {{"Foo", 0, "(X: Integer)", "Boolean", 2, true, false},
         "Foo(X: Integer): Boolean; virtual; abstract;",
         "function Foo(X: Integer): Boolean; virtual; abstract;",
         "0",
         img::ReadMember,
         QString()},
        {{"Bar", 1, "", "", 0, false, true},
         "Bar;  override;",
         "procedure Bar;  override;",
         "1",
         img::WriteMember,
         Code({"procedure TMyEdit.Bar;", "begin", "  {Method implementation code}", "end;{Bar}"})},
        {{"Baz", 1, "", "", 0, false, false},
         "Baz; ",
         "procedure Baz; ",
         "1",
         img::WriteMember,
         Code({"procedure TMyEdit.Baz;", "begin", "  {Method implementation code}", "end;{Baz}"})},
        {{"Count", 0, "", "Integer", 1, false, false},
         "Count: Integer; dynamic;",
         "function Count: Integer; dynamic;",
         "0",
         img::ReadMember,
         Code({"function TMyEdit.Count: Integer;", "begin", "  {Method implementation code}",
               "end;{Count}"})},
        // A procedure keeps the return type the dialog left, but never shows it.
        {{"Paint", 1, "(ACanvas: TCanvas; Full: Boolean)", "Integer", 2, true, false},
         "Paint(ACanvas: TCanvas; Full: Boolean); virtual; abstract;",
         "procedure Paint(ACanvas: TCanvas; Full: Boolean); virtual; abstract;",
         "1",
         img::WriteMember,
         QString()},
        {{"Load", 1, "(const S: string)", "", 2, false, false},
         "Load(const S: string); virtual;",
         "procedure Load(const S: string); virtual;",
         "1",
         img::WriteMember,
         Code({"procedure TMyEdit.Load(const S: string);", "begin",
               "  {Method implementation code}", "end;{Load}"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Declaration);
        // A new state for each case, so that no value of the previous method can show up in the
        // next record.
        TWizardState state;
        // The class name appears only in the code's heading, as in "procedure TMyEdit.Bar;", not
        // in the declaration.
        state.FCompClassName = QStringLiteral("TMyEdit");
        SetMethod(state, c.In);
        const TDecRecord r = MethodRecord(state);
        EXPECT_EQ(r.DeclareType, dtMethod);
        EXPECT_EQ(r.Name, QString::fromLatin1(c.In.Name));
        EXPECT_EQ(r.Desc, QString::fromLatin1(c.Desc));
        EXPECT_EQ(r.Declaration, QString::fromLatin1(c.Declaration));
        EXPECT_EQ(r.DataType, QString::fromLatin1(c.DataType));
        EXPECT_EQ(r.Parameters, QString::fromLatin1(c.In.Params));
        EXPECT_EQ(r.ImgIndex, c.ImgIndex);
        EXPECT_EQ(r.Code, c.Code);
        // A method has no default value, message constant or parent key, so these stay empty or
        // zero whatever the input.
        EXPECT_TRUE(r.DefaultValue.isEmpty());
        EXPECT_EQ(r.MsgConstant, 0);
        EXPECT_EQ(r.ParentKey, 0);
    }
}

// The dialog over a bare wizard state, shown as the command shows it.
class AddMethodDialogTest : public ::testing::Test {
protected:
    // Uses show() and not a modal call, so the test goes on at once, works the controls itself and
    // reads result() after a click. Every call makes a new dialog over the same State, which is
    // where OK leaves its values.
    std::unique_ptr<TfrmAddMethod> Shown(int folderImage = img::Public) {
        auto dlg = std::make_unique<TfrmAddMethod>(State, folderImage);
        dlg->show();
        return dlg;
    }
    // Outlives the dialogs, which are locals of the tests. The framework builds a new fixture for
    // each test, so a test starts with an untouched state.
    TWizardState State;
};

TEST_F(AddMethodDialogTest, StartsEmptyWithOkDisabledAndStaticAccess) {
    auto dlg = Shown();
    EXPECT_TRUE(dlg->editMethodName->text().isEmpty());
    // An index of -1 means that neither kind is chosen yet. That differs from 0, which is a
    // function, and it keeps OK disabled even once a name is typed.
    EXPECT_EQ(dlg->cmbMethodType->currentIndex(), -1);
    EXPECT_FALSE(dlg->cmbReturnType->isEnabled());
    EXPECT_TRUE(dlg->cmbReturnType->currentText().isEmpty());
    // With 29 items the last index is 28, so the two texts below pin both ends of the list.
    EXPECT_EQ(dlg->cmbReturnType->count(), 29);
    EXPECT_EQ(dlg->cmbReturnType->itemText(0), QStringLiteral("Boolean"));
    EXPECT_EQ(dlg->cmbReturnType->itemText(28), QStringLiteral("WordBool"));
    EXPECT_EQ(dlg->AccessIndex(), 0);
    EXPECT_FALSE(dlg->cbAbstractMethod->isEnabled());
    EXPECT_TRUE(dlg->cbOverrideMethod->isEnabled());
    EXPECT_FALSE(dlg->btnOK->isEnabled());
    EXPECT_TRUE(dlg->lblNameProblem->text().isEmpty());
}

TEST_F(AddMethodDialogTest, TabGoesThroughTheControlsInOrder) {
    auto dlg = Shown();
    // The return type and the abstract box are disabled in a new dialog but still have their place
    // here: the order covers every control that can become reachable. The access buttons are
    // fetched by their ids 0 to 2, the same numbers that the access index uses.
    const QList<QWidget*> expected{dlg->editMethodName,
                                   dlg->cmbMethodType,
                                   dlg->editMethodParams,
                                   dlg->cmbReturnType,
                                   dlg->rgMethodAccessItems->button(0),
                                   dlg->rgMethodAccessItems->button(1),
                                   dlg->rgMethodAccessItems->button(2),
                                   dlg->cbAbstractMethod,
                                   dlg->cbOverrideMethod,
                                   dlg->btnOK,
                                   dlg->btnCancel};
    EXPECT_TRUE(TabOrderIs(expected));
}

TEST_F(AddMethodDialogTest, TheCaptionNamesTheSection) {
    // The folder's image number selects the word in the caption; the published section gets none.
    const std::vector<std::pair<int, const char*>> cases{
        {img::Private, "Kiv2 - Add Private Method"},
        {img::Protected, "Kiv2 - Add Protected Method"},
        {img::Public, "Kiv2 - Add Public Method"},
        {img::Published, "Kiv2 - Add Method"}};
    // The dialog is a temporary that lives to the end of the comparison, so each title is read
    // from a live window that is gone before the next one opens.
    for (const auto& [image, caption] : cases)
        EXPECT_EQ(Shown(image)->windowTitle(), QString::fromLatin1(caption));
}

// Walks one dialog through its states, as OK has to be worked out again on each change of name,
// kind or return type, in both directions: the last step takes the type away and must disable OK
// again.
TEST_F(AddMethodDialogTest, OkNeedsANameAndAKindAndAFunctionsReturnType) {
    auto dlg = Shown();
    dlg->editMethodName->setText(QStringLiteral("Foo"));
    EXPECT_FALSE(dlg->btnOK->isEnabled()) << "no kind chosen";
    dlg->cmbMethodType->setCurrentIndex(1);
    EXPECT_TRUE(dlg->btnOK->isEnabled()) << "a procedure";
    EXPECT_FALSE(dlg->cmbReturnType->isEnabled());
    dlg->cmbMethodType->setCurrentIndex(0);
    EXPECT_TRUE(dlg->cmbReturnType->isEnabled());
    EXPECT_FALSE(dlg->btnOK->isEnabled()) << "a function without a return type";
    // Sets free text and not a list index, because the box also takes types that its list lacks.
    dlg->cmbReturnType->setEditText(QStringLiteral("Integer"));
    EXPECT_TRUE(dlg->btnOK->isEnabled());
    dlg->cmbReturnType->setEditText(QString());
    EXPECT_FALSE(dlg->btnOK->isEnabled());
}

// All fields are filled as for a function first, so that each value found afterwards shows what
// clearing the name did to it.
TEST_F(AddMethodDialogTest, ClearingTheNameStartsOverAsAProcedure) {
    auto dlg = Shown();
    dlg->editMethodName->setText(QStringLiteral("Foo"));
    dlg->cmbMethodType->setCurrentIndex(0);
    dlg->editMethodParams->setText(QStringLiteral("(X: Integer)"));
    dlg->cmbReturnType->setEditText(QStringLiteral("Integer"));
    // Emptying the name resets the other fields from its change handler: the kind becomes a
    // procedure and not "none chosen", and parameters and return type are emptied.
    dlg->editMethodName->clear();
    EXPECT_EQ(dlg->cmbMethodType->currentText(), QStringLiteral("Procedure"));
    EXPECT_TRUE(dlg->editMethodParams->text().isEmpty());
    EXPECT_TRUE(dlg->cmbReturnType->currentText().isEmpty());
    EXPECT_TRUE(dlg->cmbReturnType->isEnabled()) << "keeps the state the function gave it";
    EXPECT_FALSE(dlg->btnOK->isEnabled());
    // No kind is chosen again here; the one left by the reset is enough for OK.
    dlg->editMethodName->setText(QStringLiteral("Bar"));
    EXPECT_TRUE(dlg->btnOK->isEnabled()) << "a procedure needs no return type";
}

TEST_F(AddMethodDialogTest, LeavingTheParametersCompletesTheirBrackets) {
    // A bracket is added only on the side whose character occurs nowhere in the text. ")X:
    // Integer(" holds both, though in the wrong places, and stays as it is; a test of just the
    // first and last character would give "()X: Integer()". Empty text stays empty and does not
    // become "()".
    const std::vector<std::pair<const char*, const char*>> cases{
        {"X: Integer", "(X: Integer)"},   {"(X: Integer", "(X: Integer)"},
        {"X: Integer)", "(X: Integer)"},  {"(X: Integer)", "(X: Integer)"},
        {")X: Integer(", ")X: Integer("}, {"", ""}};
    auto dlg = Shown();
    for (const auto& [typed, completed] : cases) {
        SCOPED_TRACE(typed);
        dlg->editMethodParams->setFocus();
        dlg->editMethodParams->setText(QString::fromLatin1(typed));
        // The exit handler is called directly, so the result does not hang on whether the platform
        // really moves the focus.
        dlg->editMethodParamsExit(dlg->editMethodParams);
        EXPECT_EQ(dlg->editMethodParams->text(), QString::fromLatin1(completed));
    }
}

TEST_F(AddMethodDialogTest, AbstractNeedsABindingAndOverrideExcludesOne) {
    auto dlg = Shown();
    // Checked while access is still static, so the next step can show that choosing a binding
    // unchecks the box as well as disabling it.
    dlg->cbOverrideMethod->setChecked(true);
    dlg->SetAccessIndex(2);
    EXPECT_TRUE(dlg->cbAbstractMethod->isEnabled());
    EXPECT_FALSE(dlg->cbOverrideMethod->isEnabled());
    EXPECT_FALSE(dlg->cbOverrideMethod->isChecked());
    // Has to come after the choice of virtual, since the box is disabled while access is static.
    // Going from virtual to dynamic must keep the check, and going back to static must drop it.
    dlg->cbAbstractMethod->setChecked(true);
    dlg->SetAccessIndex(1);
    EXPECT_TRUE(dlg->cbAbstractMethod->isChecked()) << "dynamic keeps abstract";
    dlg->SetAccessIndex(0);
    EXPECT_FALSE(dlg->cbAbstractMethod->isEnabled());
    EXPECT_FALSE(dlg->cbAbstractMethod->isChecked());
    EXPECT_TRUE(dlg->cbOverrideMethod->isEnabled());
}

TEST_F(AddMethodDialogTest, ANameThatIsNoIdentifierKeepsOkDisabledAndSaysWhy) {
    // Besides the form of the name, reserved words are refused whatever their letter case, as
    // "Property" shows. The flag stands for both results: OK enabled and no reason displayed.
    const std::vector<std::pair<const char*, bool>> cases{
        {"Foo", true},       {"_Foo2", true},    {"2Foo", false},
        {"My Foo", false},   {"Foo-Bar", false}, {"begin", false},
        {"Property", false}, {"Register", true}, // a unit-level name is still an identifier
    };
    auto dlg = Shown();
    // As a procedure needs no return type, the name alone decides about OK in this loop.
    dlg->cmbMethodType->setCurrentIndex(1);
    for (const auto& [name, ok] : cases) {
        SCOPED_TRACE(name);
        dlg->editMethodName->setText(QString::fromLatin1(name));
        EXPECT_EQ(dlg->btnOK->isEnabled(), ok);
        EXPECT_EQ(dlg->lblNameProblem->text().isEmpty(), ok);
    }
    dlg->editMethodName->clear();
    EXPECT_TRUE(dlg->lblNameProblem->text().isEmpty()) << "an empty name needs no reason";
}

TEST_F(AddMethodDialogTest, TextsStopAtTheirFieldSizes) {
    auto dlg = Shown();
    // Longer than the largest of the three limits, so each field has something to cut.
    const QString longText(300, u'A');
    dlg->editMethodName->setText(longText);
    dlg->editMethodParams->setText(longText);
    dlg->cmbReturnType->lineEdit()->setText(longText);
    EXPECT_EQ(dlg->editMethodName->text().size(), 50);
    EXPECT_EQ(dlg->editMethodParams->text().size(), 255);
    EXPECT_EQ(dlg->cmbReturnType->currentText().size(), 30);
}

// A declaration longer than its field would be cut and then not compile: OK refuses it, saying
// why, and a declaration of exactly the field's size passes.
TEST_F(AddMethodDialogTest, OkRefusesADeclarationLongerThanItsField) {
    // The four differ in kind, access and directives, so the declaration has a different fixed
    // part each time. The static function also counts the blank after its last semicolon.
    const MethodInput cases[] = {
        {"Calculate", 0, "", "Integer", 2, true, false},
        {"Redraw", 1, "", "", 0, false, true},
        {"Load", 1, "", "", 1, false, false},
        {"Get", 0, "", "TStringList", 0, false, false},
    };
    for (const MethodInput& in : cases) {
        SCOPED_TRACE(in.Name);
        TWizardState without;
        SetMethod(without, in);
        // The length of the declaration with no parameters at all. For Calculate it is "function
        // Calculate: Integer; virtual; abstract;", 47 characters.
        const qsizetype rest = MethodRecord(without).Declaration.size();
        for (const qsizetype length : {qsizetype(255), qsizetype(256)}) {
            SCOPED_TRACE(length);
            // The round with 255 ends in a successful OK that stores a name. Without clearing it,
            // the check for "nothing copied" in the round with 256 would find that name.
            State.FMethodName.clear();
            auto dlg = Shown();
            dlg->editMethodName->setText(QString::fromLatin1(in.Name));
            dlg->cmbMethodType->setCurrentIndex(in.Kind);
            dlg->cmbReturnType->setEditText(QString::fromLatin1(in.ReturnType));
            // Access goes before the two boxes, because changing it can uncheck and disable them.
            dlg->SetAccessIndex(in.Access);
            dlg->cbAbstractMethod->setChecked(in.Abstract);
            dlg->cbOverrideMethod->setChecked(in.Override);
            // Without its brackets, which OK adds.
            dlg->editMethodParams->setText(QStringLiteral("A: ") +
                                           QString(length - rest - 5, u'T'));
            dlg->btnOK->click();
            if (length == 255) {
                EXPECT_EQ(dlg->result(), mrOk);
                EXPECT_EQ(MethodRecord(State).Declaration.size(), 255);
                EXPECT_TRUE(dlg->lblParamsProblem->text().isEmpty());
            } else {
                // A refused OK leaves the dialog open with the input in it, so the user can
                // shorten the text.
                EXPECT_TRUE(dlg->isVisible());
                EXPECT_TRUE(State.FMethodName.isEmpty()) << "nothing copied";
                EXPECT_FALSE(dlg->lblParamsProblem->text().isEmpty());
                // Changing the parameters takes the message away at once, without another click on
                // OK.
                dlg->editMethodParams->setText(QStringLiteral("(X: Integer)"));
                EXPECT_TRUE(dlg->lblParamsProblem->text().isEmpty());
            }
        }
    }
}

TEST_F(AddMethodDialogTest, OkCopiesTheSevenValuesAndCompletesTheBrackets) {
    auto dlg = Shown();
    dlg->editMethodName->setText(QStringLiteral("Foo"));
    dlg->cmbMethodType->setCurrentIndex(0);
    // Typed without brackets and never left through the exit handler, so it is OK that must
    // complete them before copying.
    dlg->editMethodParams->setText(QStringLiteral("X: Integer"));
    dlg->cmbReturnType->setEditText(QStringLiteral("Boolean"));
    dlg->SetAccessIndex(2);
    dlg->cbAbstractMethod->setChecked(true);
    dlg->btnOK->click();
    EXPECT_EQ(dlg->result(), mrOk);
    EXPECT_EQ(State.FMethodName, QStringLiteral("Foo"));
    EXPECT_EQ(State.FMethodKind, 0);
    EXPECT_EQ(State.FMethodParams, QStringLiteral("(X: Integer)"));
    EXPECT_EQ(State.FMethodReturnType, QStringLiteral("Boolean"));
    EXPECT_EQ(State.FMethodAccess, 2);
    EXPECT_TRUE(State.FMethodAbstract);
    EXPECT_FALSE(State.FMethodOverride);
}

TEST_F(AddMethodDialogTest, CancelCopiesNothing) {
    // A recognisable value from before, so that a copy made by mistake would show; an empty name
    // could not tell the two apart.
    State.FMethodName = QStringLiteral("Before");
    auto dlg = Shown();
    dlg->editMethodName->setText(QStringLiteral("Foo"));
    dlg->cmbMethodType->setCurrentIndex(1);
    dlg->btnCancel->click();
    EXPECT_EQ(dlg->result(), mrCancel);
    EXPECT_EQ(State.FMethodName, QStringLiteral("Before"));
}

// The command in a new project "TMyEdit: TEdit".
class AddMethodCommandTest : public ::testing::Test {
protected:
    TfrmMain& Form() { return Project.Form; }
    // Looked up through the form's state on each call, so the tests work on the same table, and
    // the same current record, as the commands do.
    TTable& Table() { return *Form().State().FTable; }

    // Runs the command on the section folder with the dialog filled as a user would.
    void AddMethod(int section, const MethodInput& in) {
        // The command adds to the folder that is selected. After a successful run the new method
        // is selected instead, so the folder has to be chosen again for every call.
        Form().tvExplore->setCurrentItem(SectionNode(Form(), section));
        // The script must be in place before the command runs, since the command does not return
        // until its dialog has been answered. The lambda can hold the input by reference because
        // it runs inside this call.
        ScopedModal modal;
        modal->Then<TfrmAddMethod>([&](TfrmAddMethod& dlg) {
            dlg.editMethodName->setText(QString::fromLatin1(in.Name));
            dlg.cmbMethodType->setCurrentIndex(in.Kind);
            dlg.editMethodParams->setText(QString::fromLatin1(in.Params));
            dlg.cmbReturnType->setEditText(QString::fromLatin1(in.ReturnType));
            dlg.SetAccessIndex(in.Access);
            dlg.cbAbstractMethod->setChecked(in.Abstract);
            dlg.cbOverrideMethod->setChecked(in.Override);
            // Holds for names already in use too: the dialog judges only the form of a name, and
            // whether the project has it already is settled by the command after OK.
            EXPECT_TRUE(dlg.btnOK->isEnabled());
            dlg.btnOK->click();
            return ScriptedModal::Result(dlg);
        });
        Form().btnNewMethodClick(Form().btnNewMethod);
    }

    ProjectFixture Project;
};

TEST_F(AddMethodCommandTest, WritesTheMethodUnderTheSelectedSectionAndSelectsIt) {
    ScopedPrompter prompts;
    const int records = Table().RecordCount();
    // Zap is added before Apply, so that the order of the tree below cannot be mistaken for the
    // order of adding.
    AddMethod(2, {"Zap", 1, "X: Integer", "", 0, false, false});
    AddMethod(2, {"Apply", 0, "", "Boolean", 2, false, false});
    EXPECT_EQ(prompts->Count(), 0);
    EXPECT_EQ(Table().RecordCount(), records + 2);

    TTreeNode* publicNode = SectionNode(Form(), 2);
    // The captions come sorted, the new methods in between the default members. The trailing blank
    // of the static method is part of its caption.
    EXPECT_EQ(ChildCaptions(publicNode),
              (QStringList{"Apply: Boolean; virtual;", "Create; override;", "Destroy; override;",
                           "Zap(X: Integer); "}));
    TTreeNode* selected = Form().tvExplore->currentItem();
    ASSERT_TRUE(selected);
    EXPECT_EQ(selected->text(0), QStringLiteral("Apply: Boolean; virtual;"));
    EXPECT_EQ(NodeImage(selected), img::ReadMember);
    EXPECT_EQ(Form().lblDeclaration->text(), QStringLiteral("function Apply: Boolean; virtual;"));
    EXPECT_EQ(Form().memoCode->CodeText(), Code({"function TMyEdit.Apply: Boolean;", "begin",
                                                 "  {Method implementation code}", "end;{Apply}"}));
    EXPECT_FALSE(Form().memoCode->isReadOnly());

    // The table has one current record, and CurrentDecRecord reads that one. Since Apply was added
    // last, the table must first be moved to Zap by the key kept in its node; if that fails, the
    // checks after it would read some other record.
    ASSERT_TRUE(Table().Locate(
        fld::Key, NodeKey(FindNode(*Form().tvExplore, QStringLiteral("Zap(X: Integer); ")))));
    const TDecRecord zap = CurrentDecRecord(Table());
    // Parent holds the key of the section folder, while ParentKey stays 0 for a method added this
    // way.
    EXPECT_EQ(zap.Parent, NodeKey(publicNode));
    EXPECT_EQ(zap.Declaration, QStringLiteral("procedure Zap(X: Integer); "));
    EXPECT_EQ(zap.Parameters, QStringLiteral("(X: Integer)"));
    EXPECT_EQ(zap.DataType, QStringLiteral("1"));
    EXPECT_EQ(zap.ParentKey, 0);
    EXPECT_EQ(zap.DeclareType, dtMethod);
}

TEST_F(AddMethodCommandTest, RefusesANameInUseButNotOneOfAProcedure) {
    // All cases run in the same project, so the methods added by one are still there for the next.
    // Names are compared across sections and against the folders and the class, not just within
    // the target folder.
    const std::vector<std::pair<const char*, bool>> cases{
        {"Create", false},  // a default member
        {"TMyEdit", false}, // the class
        {"Private", false}, // a section folder
        {"Loaded", false},  // another section's member
        {"Register", true}, // the unit-level procedure
        {"create", false},  // Object Pascal names know no letter case
    };
    int next = 0;
    for (const auto& [name, accepted] : cases) {
        SCOPED_TRACE(name);
        // A new prompter for each case, so the counts below start at zero.
        ScopedPrompter prompts;
        const int records = Table().RecordCount();
        AddMethod(0, {name, 1, "", "", 0, false, false});
        EXPECT_EQ(Table().RecordCount(), records + (accepted ? 1 : 0));
        if (accepted) {
            EXPECT_EQ(prompts->Count(), 0);
            continue;
        }
        EXPECT_EQ(prompts->Texts(PromptKind::Error),
                  QStringList{QStringLiteral("Method ") + QString::fromLatin1(name) +
                              QStringLiteral("\r\n already exists.")});
        // What the user does next works on what is selected, wherever the check's scan left
        // the table: the next method goes into the folder, the code saved into that method.
        TTreeNode* folder = SectionNode(Form(), 0);
        ASSERT_EQ(Form().tvExplore->currentItem(), folder);
        // The running number keeps these names from clashing with each other, which would raise a
        // second error. The bytes need a variable of their own because MethodInput keeps only a
        // pointer to them.
        const QByteArray nextName = "Next" + QByteArray::number(++next);
        AddMethod(0, {nextName.constData(), 1, "", "", 0, false, false});
        TTreeNode* added = Form().tvExplore->currentItem();
        ASSERT_TRUE(added);
        ASSERT_EQ(added->parent(), folder);
        const std::optional<TDecRecord> method = TProject(Table()).Record(NodeKey(added));
        ASSERT_TRUE(method);
        EXPECT_EQ(method->Name, QString::fromLatin1(nextName));
        EXPECT_EQ(method->Parent, NodeKey(folder));

        // Contains the method's name, so the text is different in each round and a search finds
        // only what this round typed.
        const QString typed = QStringLiteral("{typed into ") + method->Name + u'}';
        Type(*Form().memoCode, typed);
        Form().btnSaveChangesClick(Form().btnSaveChanges);
        // The caret starts at the top of the shown code, so the typed text stands before the old
        // code.
        EXPECT_EQ(TProject(Table()).Record(method->Key).value().Code, typed + method->Code);
        // Looking at the right record alone would miss a second copy saved elsewhere, so all
        // records are counted.
        int holding = 0;
        TProject(Table()).VisitAll(
            [&](const TRecordView& r) { holding += r.Code().contains(typed); });
        EXPECT_EQ(holding, 1) << "the typed code went into one record";
        // Still just the one refusal: neither adding the next method nor saving its code raised
        // another error.
        EXPECT_EQ(prompts->Texts(PromptKind::Error).size(), 1);
    }
}

TEST_F(AddMethodCommandTest, CancelWritesNothing) {
    ScopedPrompter prompts;
    Form().tvExplore->setCurrentItem(SectionNode(Form(), 1));
    // Taken after the folder is selected and before the command, so the comparison covers the
    // command alone.
    const QStringList before = TreeDump(*Form().tvExplore);
    const int records = Table().RecordCount();
    ScopedModal modal;
    modal->Then<TfrmAddMethod>([](TfrmAddMethod& dlg) {
        dlg.editMethodName->setText(QStringLiteral("Foo"));
        dlg.cmbMethodType->setCurrentIndex(1);
        dlg.btnCancel->click();
        return ScriptedModal::Result(dlg);
    });
    Form().btnNewMethodClick(Form().btnNewMethod);
    EXPECT_EQ(Table().RecordCount(), records);
    EXPECT_EQ(TreeDump(*Form().tvExplore), before);
}

TEST_F(AddMethodCommandTest, EditsPendingInTheEditorReachNoRecord) {
    ScopedPrompter prompts;
    Form().tvExplore->setCurrentItem(SectionNode(Form(), 1));
    // Edits the editor still holds, however they got there.
    Form().memoCode->setText(QStringLiteral("typed before the command"));
    // Sets the flag explicitly, so the command meets pending edits whether or not setting the text
    // has raised it.
    Form().SetModified(true);
    AddMethod(1, {"Foo", 1, "", "", 0, false, false});
    EXPECT_EQ(prompts->Count(), 0) << "no question about saving them";
    // Cleared by the command: the new method's code is displayed now, and the old edits are
    // dropped and not saved.
    EXPECT_FALSE(Form().State().FModified);
    // Goes through the whole table by moving its current record, so the old text would be found in
    // the new method as well as in any earlier record.
    for (Table().First(); !Table().Eof(); Table().Next())
        EXPECT_FALSE(CurrentDecRecord(Table()).Code.contains(QStringLiteral("typed before")))
            << CurrentDecRecord(Table()).Name.toStdString();
}

} // namespace
