// Member code templates and the constructor rewrite.
#include "core/CodeTemplates.h"
#include "support/SqlFile.h"
#include "wizard/frmKiv.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Ends each line with CR LF, the last one too, and gives the empty text for an empty list. The
// tests use it for input and expected code alike, so a missing final line end in a result counts
// as a difference.
QString Crlf(const QStringList& lines) {
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

struct TemplateCase {
    TDecType Kind;
    QStringList Lines; // empty: the empty text
};

// Every input is distinct, so a value put in the wrong slot shows.
class GetCodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Taken by reference, so that the values reach the state GetCode reads. GoogleTest builds
        // a new fixture for each test, so one test may change them without affecting another.
        TWizardState& p = form.State();
        p.FPropName = QStringLiteral("Value");
        // This value appears in none of the expected templates: the constructor comes out without
        // the assignment, which AddConstructorDefault puts in as a separate step.
        p.FPropDefault = QStringLiteral("7");
        p.FEventName = QStringLiteral("OnChange");
        // The brackets are part of the value, so an empty value gives a call with no brackets at
        // all.
        p.FEventCallArgs = QStringLiteral("(Self, Key)");
        p.FInheritedCallArgs = QStringLiteral("(Key)");
        p.FCompClassName = QStringLiteral("TMyEdit");
        p.FPaletteName = QStringLiteral("My Page");
    }
    TfrmMain form;
};

TEST_F(GetCodeTest, EveryKindFollowsItsTemplate) {
    const QString h = QStringLiteral("procedure TMyEdit.Heading(A: Integer);");
    const QString n = QStringLiteral("Member");
    // The heading h is the first line where a row uses it, and n returns in the closing comment
    // and in the inherited call of dtInheritedEvent. The constructor, destructor, Loaded and
    // Register rows use neither. Rows with empty braces expect no code for that kind.
    const TemplateCase cases[] = {
        {dtIntVariable, {}},
        {dtProperty, {}},
        {dtAReadMethod, {h, "begin", "  Result := FValue[Index];", "end;{Member}"}},
        {dtAWriteMethod,
         {h, "begin", "  if FValue[Index] <> Value then", "      FValue[Index] := Value;",
          "end;{Member}"}},
        {dtNReadMethod, {h, "begin", "  Result := FValue;", "end;{Member}"}},
        {dtNWriteMethod,
         {h, "begin", "  if FValue <> Value then", "      FValue := Value;", "end;{Member}"}},
        {dtEvent,
         {h, "begin", "  if Assigned(FOnChange) then", "    FOnChange(Self, Key);",
          "end;{Member}"}},
        {dtMethod, {h, "begin", "  {Method implementation code}", "end;{Member}"}},
        {dtMsgHandler, {h, "begin", "  {custom message handling code}", "end;{Member}"}},
        {dtConstructor,
         {"constructor TMyEdit.Create(AOwner: TComponent);", "begin", "  inherited Create(AOwner);",
          "  {Add any other initialization code here}", "end;{Create}"}},
        {dtDestructor,
         {"destructor TMyEdit.Destroy;", "begin", "  {Add any cleanup code here}",
          "  inherited Destroy;", "end;{Destroy}"}},
        {dtInheritedProp, {}},
        {dtInheritedEvent,
         {h, "begin", "  {code to execute before call to inherited}", "  inherited Member(Key);",
          "  {code to execute after call to inherited}", "end;{Member}"}},
        {dtInheritedMethod, {h, "begin", "  {Method implementation code}", "end;{Member}"}},
        {dtOverrideMsg,
         {h, "begin", "  {custom message handling code}", "  inherited;",
          "  {custom message handling code}", "end;{Member}"}},
        {dtRegister,
         {"procedure Register;", "begin", "  {Register component and add to My Page page in VCL}",
          "  RegisterComponents('My Page', [TMyEdit]);", "end;{Register}"}},
        {dtConstant, {}},
        {dtType, {}},
        {dtLoaded,
         {"procedure TMyEdit.Loaded;", "begin", "  inherited Loaded;",
          "  {component specific initialization code, etc.}", "end;{Loaded}"}},
    };
    for (const TemplateCase& c : cases) {
        const QString expected = c.Lines.isEmpty() ? QString() : Crlf(c.Lines);
        // The kind is added to the message because the rows share this one check, and the line
        // alone would not tell which row failed.
        EXPECT_EQ(form.GetCode(c.Kind, n, h), expected) << "kind " << int(c.Kind);
    }
    // A number that is not among the kinds listed above must give the empty text too, not the code
    // of some neighbouring kind.
    EXPECT_EQ(form.GetCode(static_cast<TDecType>(19), n, h), QString());
}

TEST_F(GetCodeTest, ExamplesAndValuesInsertedUnchanged) {
    TWizardState& p = form.State();
    EXPECT_EQ(form.GetCode(dtNReadMethod, QStringLiteral("GetValue"),
                           QStringLiteral("function TMyEdit.GetValue: Integer;")),
              QStringLiteral("function TMyEdit.GetValue: Integer;\r\nbegin\r\n"
                             "  Result := FValue;\r\nend;{GetValue}\r\n"));
    // The default members ignore both text arguments.
    EXPECT_EQ(form.GetCode(dtConstructor, QStringLiteral("X"), QStringLiteral("Y")),
              form.GetCode(dtConstructor, QString(), QString()));

    p.FEventCallArgs.clear();
    p.FInheritedCallArgs.clear();
    EXPECT_EQ(CodeLines(form.GetCode(dtEvent, QStringLiteral("Change"), QString())).value(3),
              QStringLiteral("    FOnChange;"));
    EXPECT_EQ(
        CodeLines(form.GetCode(dtInheritedEvent, QStringLiteral("Click"), QString())).value(3),
        QStringLiteral("  inherited Click;"));
    // An empty heading is still the first line.
    EXPECT_TRUE(form.GetCode(dtMethod, QStringLiteral("M"), QString())
                    .startsWith(QStringLiteral("\r\nbegin\r\n")));

    // No format expansion of the inserted values; the page's quote is doubled in its literal.
    p.FPaletteName = QStringLiteral("Bob's %1 \"Page\"");
    // With chained QString::arg calls, a "%1" or "%2" inside a value already inserted could be
    // taken for a placeholder and filled by the next call. Both values carry one, so such a mix-up
    // would show in the line below.
    p.FCompClassName = QStringLiteral("T%2");
    EXPECT_EQ(CodeLines(form.GetCode(dtRegister, QString(), QString())).value(3),
              QStringLiteral("  RegisterComponents('Bob''s %1 \"Page\"', [T%2]);"));
}

TEST(CodeLinesTest, AnyLineEndAndNoTrailingEmptyLine) {
    // CR LF counts as one line end, not two, and the one that closes the text adds no empty line
    // after "d".
    EXPECT_EQ(CodeLines(QStringLiteral("a\r\nb\nc\rd\r\n")), (QStringList{"a", "b", "c", "d"}));
    // An empty line between two others is content and is kept.
    EXPECT_EQ(CodeLines(QStringLiteral("a\r\n\r\nb")), (QStringList{"a", "", "b"}));
    EXPECT_TRUE(CodeLines(QString()).isEmpty());
    // Joining ends the last line too, so splitting and joining a text without a final line end
    // adds one.
    EXPECT_EQ(JoinCodeLines({"a", "b"}), QStringLiteral("a\r\nb\r\n"));
}

// The usual constructor, with the inherited call at index 2 and the placeholder comment at index
// 3. The tests expect a new assignment between the two, at index 3.
const QStringList Constructor = {"constructor TMyEdit.Create(AOwner: TComponent);", "begin",
                                 "  inherited Create(AOwner);",
                                 "  {Add any other initialization code here}", "end;{Create}"};

// Each assignment goes in at the same place, directly after the inherited call, and pushes the
// earlier ones down: A is added first, then B takes its place at index 3 and A moves to 4.
TEST(AddConstructorDefaultTest, AssignmentsStandInReverseOrderOfAddition) {
    QString code = Crlf(Constructor);
    code = AddConstructorDefault(code, QStringLiteral("A"), QStringLiteral("1"));
    code = AddConstructorDefault(code, QStringLiteral("B"), QStringLiteral("2"));
    EXPECT_EQ(code, Crlf({Constructor[0], Constructor[1], Constructor[2], "  FB := 2;",
                          "  FA := 1;", Constructor[3], Constructor[4]}));
    // The line comes with its two blanks of indentation and the F put before the name, so callers
    // pass "A" and not "FA".
    EXPECT_EQ(DefaultAssignment(QStringLiteral("A"), QStringLiteral("1")),
              QStringLiteral("  FA := 1;"));
}

TEST(AddConstructorDefaultTest, NoDefaultOnlyRewritesLineEnds) {
    EXPECT_EQ(AddConstructorDefault(Crlf(Constructor), QStringLiteral("A"), QString()),
              Crlf(Constructor));
    // Even with nothing to add, the text is split and joined again: the bare LF becomes CR LF and
    // the last line gains an end.
    EXPECT_EQ(AddConstructorDefault(QStringLiteral("begin\nend;"), QStringLiteral("A"), QString()),
              QStringLiteral("begin\r\nend;\r\n"));
}

TEST(AddConstructorDefaultTest, CutDownCodeKeepsEveryLine) {
    struct Case {
        QStringList Before;
        QStringList After;
    };
    const Case cases[] = {
        // Three lines still have a fourth place, wherever the inherited call stands.
        {{"begin", "INHERITED Create(AOwner);", "end;"},
         {"begin", "INHERITED Create(AOwner);", "end;", "  FA := 1;"}},
        // Fewer: after the inherited call, wherever it went, in any letter case.
        {{"INHERITED Create(AOwner);", "end;"},
         {"INHERITED Create(AOwner);", "  FA := 1;", "end;"}},
        {{"inherited Create(AOwner);"}, {"inherited Create(AOwner);", "  FA := 1;"}},
        // No inherited call: before the last line.
        {{"begin", "end;{Create}"}, {"begin", "  FA := 1;", "end;{Create}"}},
        {{"end;"}, {"  FA := 1;", "end;"}},
        {{}, {"  FA := 1;"}},
    };
    for (const Case& c : cases) {
        // A failing row prints its input lines joined with "|", as in begin|end;{Create}, because
        // the rows share this check.
        EXPECT_EQ(AddConstructorDefault(Crlf(c.Before), QStringLiteral("A"), QStringLiteral("1")),
                  Crlf(c.After))
            << c.Before.join(u'|').toStdString();
    }
}

// A constructor the user or an imported unit shaped otherwise gets the line inside its block,
// after the inherited call, else after "begin".
TEST(AddConstructorDefaultTest, CodeShapedByHandGetsItInsideTheBlock) {
    // In these rows the fourth line is "begin" itself, so an assignment placed at index 3 would
    // land before the block. In the first row the inherited call is at index 4 and the assignment
    // goes to 5. In the last there is no such call, so it follows "Begin", found in spite of its
    // capital.
    struct Case {
        QStringList Before;
        QStringList After;
    };
    const Case cases[] = {
        {{"{ TMeter }", "", "constructor TMeter.Create(AOwner: TComponent);", "begin",
          "  inherited Create(AOwner);", "  Width := 1;", "end;"},
         {"{ TMeter }", "", "constructor TMeter.Create(AOwner: TComponent);", "begin",
          "  inherited Create(AOwner);", "  FA := 1;", "  Width := 1;", "end;"}},
        {{"constructor TMeter.Create(AOwner: TComponent);", "var", "  I: Integer;", "begin",
          "  inherited;", "end;"},
         {"constructor TMeter.Create(AOwner: TComponent);", "var", "  I: Integer;", "begin",
          "  inherited;", "  FA := 1;", "end;"}},
        {{"constructor TMeter.Create(AOwner: TComponent);", "var", "  I: Integer;", "Begin",
          "  I := 0;", "end;"},
         {"constructor TMeter.Create(AOwner: TComponent);", "var", "  I: Integer;", "Begin",
          "  FA := 1;", "  I := 0;", "end;"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AddConstructorDefault(Crlf(c.Before), QStringLiteral("A"), QStringLiteral("1")),
                  Crlf(c.After))
            << c.Before.join(u'|').toStdString();
    }
}

// Only the first constructor record in table order is rewritten, and posted.
TEST(UpdateConstructorTest, RewritesTheFirstConstructorRecord) {
    // Declared before the form and the table, so it is destroyed after them and the folder is not
    // removed while they still use the database in it.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TfrmMain form;
    TWizardState& p = form.State();
    auto table = form.CreateNewDB(dir.path() + QStringLiteral("/Ctor.DB"));
    ASSERT_TRUE(table);
    const auto add = [&](int parent, int kind, const QString& code) {
        table->Insert();
        table->FieldByName(QStringLiteral("Parent")).SetAsInteger(parent);
        table->FieldByName(QStringLiteral("ImgIndex")).SetAsInteger(13);
        table->FieldByName(QStringLiteral("Desc")).SetAsString(QStringLiteral("d"));
        table->FieldByName(QStringLiteral("DeclareType")).SetAsInteger(kind);
        table->FieldByName(QStringLiteral("Code")).SetAsString(code);
        table->Post();
        // Read after Post, while the cursor is still on the new record. The tests find each record
        // again by this key, since its position in the table may differ from the order of adding.
        return table->FieldByName(QStringLiteral("Key")).AsInteger();
    };
    // This record has the lowest parent and four lines of code. A rewrite that took the first
    // record without looking at its kind would change it, and the check at the end would show
    // that.
    const int other = add(3, dtMethod, QStringLiteral("a\r\nb\r\nc\r\nd\r\n"));
    // Added before the other constructor but with the higher parent, 9 against 8. Table order, not
    // the order of adding, decides which one is rewritten.
    const int second = add(9, dtConstructor, Crlf(Constructor));
    const int first = add(8, dtConstructor, Crlf(Constructor));
    // The form owns the table from here on. The add lambda holds the local variable by reference,
    // so it must not be called after this move.
    p.FTable = std::move(table);
    // UpdateConstructor takes no arguments: it reads the name and the default from the state, so
    // both must be set before the call. Count and 5 give the line "  FCount := 5;".
    p.FPropName = QStringLiteral("Count");
    p.FPropDefault = QStringLiteral("5");

    form.UpdateConstructor();

    TTable& t = *p.FTable;
    const auto codeOf = [&](int key) {
        // A check that returns early, such as ASSERT_TRUE, cannot be used in a lambda that returns
        // a value, hence EXPECT_TRUE. The call also moves the table's cursor to the record.
        EXPECT_TRUE(t.Locate(QStringLiteral("Key"), key));
        return t.FieldByName(QStringLiteral("Code")).AsString();
    };
    EXPECT_EQ(codeOf(first), Crlf({Constructor[0], Constructor[1], Constructor[2], "  FCount := 5;",
                                   Constructor[3], Constructor[4]}));
    EXPECT_EQ(codeOf(second), Crlf(Constructor));
    EXPECT_EQ(codeOf(other), QStringLiteral("a\r\nb\r\nc\r\nd\r\n"));
    EXPECT_EQ(t.State(), TDataSetState::dsBrowse);
}

// A post the engine refuses (another connection holds the write lock) leaves nothing pending
// that a later move of the cursor would post.
TEST(UpdateConstructorTest, ARefusedPostIsDropped) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The database is a file because RunSql has to reach the same data through a connection of its
    // own.
    const QString path = dir.path() + QStringLiteral("/Ctor.DB");
    TfrmMain form;
    TWizardState& p = form.State();
    p.FTable = form.CreateNewDB(path);
    ASSERT_TRUE(p.FTable);
    // The reference stays valid as long as p.FTable keeps this table, so the state must not be
    // given another one during the test.
    TTable& t = *p.FTable;
    t.Insert();
    t.FieldByName(QStringLiteral("Parent")).SetAsInteger(8);
    t.FieldByName(QStringLiteral("ImgIndex")).SetAsInteger(13);
    t.FieldByName(QStringLiteral("Desc")).SetAsString(QStringLiteral("Create; override;"));
    t.FieldByName(QStringLiteral("DeclareType")).SetAsInteger(dtConstructor);
    t.FieldByName(QStringLiteral("Code")).SetAsString(Crlf(Constructor));
    // Stored before the lock is taken, so that the refused write is the one UpdateConstructor
    // makes and not this one.
    t.Post();
    p.FPropName = QStringLiteral("Count");
    p.FPropDefault = QStringLiteral("5");

    // BEGIN IMMEDIATE takes SQLite's write lock at once, without waiting for a first write. The
    // lambda runs while it is held, so the post inside UpdateConstructor fails and the exception
    // has to reach the caller.
    RunSql(path, QStringLiteral("BEGIN IMMEDIATE"),
           [&] { EXPECT_THROW(form.UpdateConstructor(), std::exception); });

    // Checked before the cursor moves: a move could itself post a pending edit and so hide that
    // one had been left behind.
    EXPECT_EQ(t.State(), TDataSetState::dsBrowse);
    // This is the move that would write a leftover edit, now that RunSql has returned. The stored
    // code must still be the constructor without "  FCount := 5;".
    t.First();
    EXPECT_EQ(t.FieldByName(QStringLiteral("Code")).AsString(), Crlf(Constructor));
}

} // namespace
