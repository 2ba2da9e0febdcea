// Unit assembly: the whole unit of a project, its uses clause, sections and implementation.
#include "core/Fields.h"
#include "core/RecordEdit.h"
#include "core/TextStream.h"
#include "core/UnitAssembly.h"
#include "support/ProjectFixture.h"
#include "support/TestCatalogue.h"
#include "support/UnitExamples.h"
#include "wizard/CodeEditor.h"
#include "wizard/TreeNodes.h"
#include "wizard/frmKiv.h"

#include <QRegularExpression>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <vector>

namespace {

const QString CrLf = QStringLiteral("\r\n");

// The counterpart of SplitUnit: the last line gets its CR LF too, so a list turned into text and
// split again is the same list.
QString Lines(const QStringList& lines) {
    return lines.join(CrLf) + CrLf;
}

// The lines of text, each without its CR LF; text must end with one.
QStringList SplitUnit(const QString& text) {
    // A text that ends with CR LF splits into one empty string more than it has lines: "a", "b"
    // and "" for two lines. That last entry is checked and then removed.
    QStringList lines = text.split(CrLf);
    EXPECT_EQ(lines.last(), QString()) << "the text does not end with CR LF";
    lines.removeLast();
    return lines;
}

// Adds a declaration under folder as the add commands do; returns its node.
TTreeNode* AddMember(TfrmMain& form, TTreeNode* folder, TDecType kind, const QString& name,
                     const QString& declaration, const QString& code = {}, int parentKey = 0) {
    // A member without code gets the field image, one with code the image of a write member. The
    // unit's text is what these tests look at, so no finer choice is made.
    const int image = code.isEmpty() ? img::Field : img::WriteMember;
    TTreeNode* node = form.AddDecNode(folder, kind, name, name, QString(), QString(), QString(),
                                      declaration, code, image, 0, parentKey);
    // EXPECT rather than ASSERT, because a fatal assertion needs a function that returns void. The
    // caller gets the null pointer back.
    EXPECT_NE(node, nullptr) << name.toStdString();
    return node;
}

// The lines between two given lines of the unit, both excluded.
QStringList Between(const QString& unit, const QString& first, const QString& last) {
    const QStringList lines = SplitUnit(unit);
    const qsizetype from = lines.indexOf(first);
    // Searched from the line after the first mark, so an equal line further up in the unit is not
    // taken for the end.
    const qsizetype to = lines.indexOf(last, from + 1);
    EXPECT_GE(from, 0) << first.toStdString();
    EXPECT_GT(to, from) << last.toStdString();
    // A missing mark has already been reported, and the empty list keeps mid() from being called
    // with a negative position. Neighbouring marks, say 3 and 4, are no error: they give 4 - 3 - 1
    // = 0 lines.
    if (from < 0 || to <= from)
        return {};
    return lines.mid(from + 1, to - from - 1);
}

} // namespace

TEST(TextStream, WritesLinesWithCrLfAndFormatsThem) {
    TTextStream stream;
    // An empty string still writes its line ending, so this is one of two ways to an empty line.
    // NewLine below is the other.
    stream.WriteLn(QString());
    EXPECT_EQ(stream.DataString(), CrLf);
    stream.FormatLn(QStringLiteral("%s,"), {QStringLiteral("Classes")});
    EXPECT_EQ(stream.DataString(), QStringLiteral("\r\nClasses,\r\n"));
    stream.NewLine();
    // Mixes a number, a text and a doubled percent sign, which comes out as a single one without
    // using up an argument.
    stream.FormatLn(QStringLiteral("WM_APP + %d; %s 100%%"), {7, QStringLiteral("is")});
    EXPECT_EQ(stream.DataString(), QStringLiteral("\r\nClasses,\r\n\r\nWM_APP + 7; is 100%\r\n"));
    // Three ways in which format and arguments do not fit: too few arguments, a text where a
    // number is wanted, and a percent sign with nothing after it. Each must throw instead of
    // writing half a line.
    EXPECT_THROW(Format(QStringLiteral("%s and %s"), {QStringLiteral("one")}), Exception);
    EXPECT_THROW(Format(QStringLiteral("%d"), {QStringLiteral("x")}), Exception);
    EXPECT_THROW(Format(QStringLiteral("50%"), {}), Exception);
}

TEST(UnitAssembly, TheUsesClauseFollowsTheAncestryToTheStandardLine) {
    // Each line gives a class, its ancestor and its unit. The object has to live as long as the
    // lookups below, since GetClass is meant to find these classes.
    const ScopedCatalogue catalogue(R"(
class TObject nil System
class TPersistent TObject Classes
class TComponent TPersistent Classes
class TControl TComponent Controls
class TWinControl TControl Controls
class TGraphicControl TControl Controls
class TCustomEdit TWinControl StdCtrls
class TEdit TCustomEdit StdCtrls
class TButtonControl TWinControl StdCtrls
class TButton TButtonControl StdCtrls
class TBitBtn TButton Buttons
class TSpeedButton TGraphicControl Buttons
class TWinThing TControl Win
class TOwnRoot TObject OwnUnit
class TOwnLeaf TOwnRoot Leaves
)");
    const QString standard = StandardUsesLine();
    EXPECT_EQ(standard, QStringLiteral("  Windows, Messages, SysUtils, Classes, Graphics, "
                                       "Controls, Forms, Dialogs"));
    struct Case {
        const char* Ancestor;
        QStringList Expected;
    };
    // For TEdit the walk meets StdCtrls twice, at TEdit and TCustomEdit, then Controls at
    // TWinControl, which the standard line already has. So StdCtrls is named once and nothing
    // further up is added.
    const std::vector<Case> cases = {
        {"TControl", {"uses", standard + ";"}},
        {"TComponent", {"uses", standard + ";"}},
        {"TEdit", {"uses", standard + ",", "  StdCtrls;"}},
        {"TSpeedButton", {"uses", standard + ",", "  Buttons;"}},
        // Buttons over StdCtrls over Controls: a chain of two units, the nearest last.
        {"TBitBtn", {"uses", standard + ",", "  StdCtrls, Buttons;"}},
        // Part of the name "Windows": counted as present.
        {"TWinThing", {"uses", standard + ";"}},
        // An ancestry that never reaches the standard line ends below the root class, whose
        // unit System is never named.
        {"TOwnLeaf", {"uses", standard + ",", "  OwnUnit, Leaves;"}},
        {"TObject", {"uses", standard + ";"}},
        // Not in the catalogue: the standard line alone.
        {"TNotThere", {"uses", standard + ";"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Ancestor);
        // The whole text is compared, so the commas, the closing semicolon and the line breaks
        // count as well as the names of the units.
        EXPECT_EQ(UsesClause(GetClass(QString::fromLatin1(c.Ancestor))), Lines(c.Expected));
    }
}

TEST(UnitAssembly, AFolderDeclaresItsStorageFieldsFirstAndKeepsTheCodeInTableOrder) {
    auto record = [](TDecType kind, const char* declaration, const char* code) {
        TDecRecord r;
        r.DeclareType = kind;
        r.Declaration = QString::fromLatin1(declaration);
        r.Code = QString::fromLatin1(code);
        return r;
    };
    // Fields and methods alternate on purpose, so the expected result cannot be had by copying the
    // records in their order.
    const std::vector<TDecRecord> records = {
        record(dtMethod, "procedure DoIt;", "DoIt code\r\n"),
        record(dtIntVariable, "FValue: Integer;", ""),
        record(dtNReadMethod, "function GetValue: Integer;", "GetValue code\r\n"),
        record(dtIntVariable, "FOnChange: TNotifyEvent;", ""),
    };
    // Both lists start with an entry of their own, to show that the call appends and leaves
    // earlier folders' lines alone.
    QStringList decl{QStringLiteral("before")};
    QStringList code{QStringLiteral("earlier code")};
    AppendFolderData(records, decl, code);
    // The two fields come first, in their own order, then the two methods in theirs, each with
    // four spaces in front.
    EXPECT_EQ(decl, QStringList({"before", "    FValue: Integer;", "    FOnChange: TNotifyEvent;",
                                 "    procedure DoIt;", "    function GetValue: Integer;"}));
    // Four records give only two entries: a record without code adds nothing, not even an empty
    // string.
    EXPECT_EQ(code, QStringList({"earlier code", "DoIt code\r\n", "GetValue code\r\n"}));
}

class UnitAssemblyTest : public ::testing::Test {
protected:
    // Must stay ahead of Form, because members are initialised in the order of declaration and
    // Form refers into this object.
    ProjectFixture P;
    TfrmMain& Form = P.Form;

    TTreeNode* Section(TSection s) { return SectionNode(*Form.tvExplore, s); }
    TTreeNode* ConstVar() { return ConstVarNode(*Form.tvExplore); }
    // Assembling is more than reading: it also leaves the class node selected, so a test should
    // not count on its earlier selection or on the table's current record.
    QString Unit() { return Form.GetOutputCode(); }
};

TEST_F(UnitAssemblyTest, ANewProjectGivesTheWholeUnitLineByLine) {
    const QString unit = Unit();
    const QStringList expected = MyEditUnitLines();
    // Compared as lists first, which makes a difference easy to read, then as one text, which also
    // covers each line ending.
    EXPECT_EQ(SplitUnit(unit), expected);
    EXPECT_EQ(unit, Lines(expected));
    // It leaves the class node selected, its declaration shown and the editor empty.
    EXPECT_EQ(Form.tvExplore->currentItem(), ClassNode(Form));
    EXPECT_TRUE(Form.memoCode->CodeText().isEmpty());
}

TEST_F(UnitAssemblyTest, TheConstSectionHoldsTheMessageConstantsOnly) {
    const QString before = Unit();
    // Without constants there is a single empty line between the uses clause and type, and no
    // const keyword. The first constant brings the keyword, its own line and one more empty line.
    EXPECT_EQ(Between(before, QStringLiteral("  StdCtrls;"), QStringLiteral("type")),
              QStringList({""}));
    AddMember(Form, ConstVar(), dtConstant, QStringLiteral("WM_MYMSG"),
              QStringLiteral("WM_MYMSG = WM_APP + 1;"));
    const QString unit = Unit();
    EXPECT_EQ(Between(unit, QStringLiteral("  StdCtrls;"), QStringLiteral("type")),
              QStringList({"", "const", "    WM_MYMSG = WM_APP + 1;", ""}));
    // No code of its own: the implementation is unchanged.
    EXPECT_EQ(Between(unit, QStringLiteral("implementation"), QStringLiteral("end.")),
              Between(before, QStringLiteral("implementation"), QStringLiteral("end.")));
}

TEST_F(UnitAssemblyTest, ATypeRecordIsDeclaredBetweenTypeAndTheClassLine) {
    TTable& table = *Form.State().FTable;
    {
        // The block ends the life of the record edit before the unit is assembled from the same
        // table.
        TRecordEdit record(table, TRecordEdit::Insert);
        // This is the key of no folder in the project, so the record belongs to none of the
        // sections and is found by other means.
        record.Field(fld::Parent).SetAsInteger(10000);
        record.Field(fld::ParentKey).SetAsInteger(0);
        record.Field(fld::ImgIndex).SetAsInteger(0);
        record.Field(fld::DeclareType).SetAsInteger(dtType);
        record.Field(fld::Desc).SetAsString(QStringLiteral("TValueEvent"));
        record.Field(fld::Name).SetAsString(QStringLiteral("TValueEvent"));
        record.Field(fld::Declaration)
            .SetAsString(QStringLiteral(
                "TValueEvent = procedure(Sender: TObject; Value: Integer) of object;"));
        record.Post();
    }
    // Type declarations are indented by two spaces, like the class line they precede, while
    // members get four. One empty line separates them from the class.
    EXPECT_EQ(
        Between(Unit(), QStringLiteral("type"), QStringLiteral("  TMyEdit = class(TEdit)")),
        QStringList({"  TValueEvent = procedure(Sender: TObject; Value: Integer) of object;", ""}));
}

// Adds members in an order that matches neither the tree nor the unit, so that each of the three
// orders can be told from the others.
TEST_F(UnitAssemblyTest, SectionsDeclareFieldsFirstThenTheRestInOrderOfAddition) {
    // A private method before the storage field: the field still comes first.
    AddMember(Form, Section(TSection::Private), dtMethod, QStringLiteral("Recalc"),
              QStringLiteral("procedure Recalc;"),
              QStringLiteral("procedure TMyEdit.Recalc;\r\nbegin\r\nend;{Recalc}\r\n"));
    AddMember(Form, Section(TSection::Private), dtIntVariable, QStringLiteral("FValue"),
              QStringLiteral("FValue: Integer;"));
    // Accessors added as SetValue, then GetValue: the tree sorts them, the unit does not.
    AddMember(Form, Section(TSection::Protected), dtNWriteMethod, QStringLiteral("SetValue"),
              QStringLiteral("procedure SetValue(Value: Integer);"),
              QStringLiteral("SetValue code\r\n"));
    AddMember(Form, Section(TSection::Protected), dtNReadMethod, QStringLiteral("GetValue"),
              QStringLiteral("function GetValue: Integer;"), QStringLiteral("GetValue code\r\n"));
    // Moves nodes only; the records keep their order in the table.
    AlphaSort(Section(TSection::Protected));
    // Confirms that the tree now reads GetValue, Loaded, SetValue. Only then does the unit's order
    // below, Loaded, SetValue, GetValue, prove that it was not taken from the tree.
    ASSERT_EQ(ChildCaptions(Section(TSection::Protected)),
              QStringList({"GetValue", "Loaded; override;", "SetValue"}));

    const QString unit = Unit();
    // Recalc was added before FValue, yet FValue is declared first, as a storage field goes ahead
    // of methods.
    EXPECT_EQ(Between(unit, QStringLiteral("    { Private Declarations }"),
                      QStringLiteral("  protected")),
              QStringList({"    FValue: Integer;", "    procedure Recalc;"}));
    EXPECT_EQ(
        Between(unit, QStringLiteral("    { Protected Declarations }"), QStringLiteral("  public")),
        QStringList({"    procedure Loaded; override;", "    procedure SetValue(Value: Integer);",
                     "    function GetValue: Integer;"}));
    // Code follows the sections in table order, then the procedures.
    const QStringList impl =
        Between(unit, QStringLiteral("implementation"), QStringLiteral("procedure Register;"));
    // Keeps the lines that do not begin with white space, which drops empty lines and indented
    // statements and leaves the outline of each routine.
    const QStringList heads = impl.filter(QRegularExpression(QStringLiteral("^\\S")));
    // Private, Protected and Public follow one another, each in table order. GetValue therefore
    // stands after SetValue here as well, although the tree shows it first.
    EXPECT_EQ(
        heads,
        QStringList({"procedure TMyEdit.Recalc;", "begin", "end;{Recalc}",
                     "procedure TMyEdit.Loaded;", "begin", "end;{Loaded}", "SetValue code",
                     "GetValue code", "constructor TMyEdit.Create(AOwner: TComponent);", "begin",
                     "end;{Create}", "destructor TMyEdit.Destroy;", "begin", "end;{Destroy}"}));
}

TEST_F(UnitAssemblyTest, EditedCodeIsEmittedExactlyAsStored) {
    struct Case {
        const char* Name;
        QString Code;
        QStringList Expected; // implementation lines from the Loaded code to the constructor
    };
    // In the first case the code brings its own line break and the unit adds another, which gives
    // the empty line before the constructor. In the second only the added one is there. The tab
    // and the trailing spaces must survive unchanged.
    const std::vector<Case> cases = {
        {"with a final line break",
         QStringLiteral("procedure TMyEdit.Loaded;\r\nbegin\r\n\tinherited;  \r\nend;\r\n"),
         {"procedure TMyEdit.Loaded;", "begin", "\tinherited;  ", "end;", "",
          "constructor TMyEdit.Create(AOwner: TComponent);"}},
        {"without one: no empty line follows it",
         QStringLiteral("procedure TMyEdit.Loaded;\r\nbegin\r\nend;"),
         {"procedure TMyEdit.Loaded;", "begin", "end;",
          "constructor TMyEdit.Create(AOwner: TComponent);"}},
    };
    TTreeNode* loaded = FindNode(*Form.tvExplore, QStringLiteral("Loaded; override;"));
    ASSERT_NE(loaded, nullptr);
    TTable& table = *Form.State().FTable;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Found again in each round, because the edit works on the current record and assembling
        // the unit in the round before may have moved it.
        ASSERT_TRUE(table.Locate(fld::Key, NodeKey(loaded)));
        {
            TRecordEdit record(table, TRecordEdit::Edit);
            record.Field(fld::Code).SetAsString(c.Code);
            record.Post();
        }
        const QString unit = Unit();
        // No private member has code here, so Loaded comes directly after the implementation line
        // and its empty line.
        EXPECT_TRUE(unit.contains(QStringLiteral("implementation\r\n\r\n") + c.Code));
        const QStringList lines = SplitUnit(unit);
        // The class declares the method without its class name, so this qualified line is found
        // only where its code stands.
        const qsizetype from = lines.indexOf(QStringLiteral("procedure TMyEdit.Loaded;"));
        // Compares as many lines as the case lists, 6 and 4, up to and including the constructor's
        // heading, so an extra or missing empty line shows.
        EXPECT_EQ(lines.mid(from, c.Expected.size()), c.Expected);
    }
}
