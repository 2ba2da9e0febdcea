// The Object Pascal tokenizer and the declaration parser of component units.
#include "core/PascalLexer.h"
#include "core/PascalParser.h"
#include "support/MemberScripts.h"
#include "support/PascalCompiler.h"
#include "support/ProjectFixture.h"
#include "support/PropertyScript.h"
#include "support/ScriptedPrompter.h"
#include "support/UnitExamples.h"

#include "platform/TypInfo.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

// The switch has no default, so a compiler that warns about unhandled enumerators points here when
// a token kind is added.
const char* KindName(TPasTokenKind kind) {
    switch (kind) {
    case TPasTokenKind::Identifier:
        return "id";
    case TPasTokenKind::Number:
        return "num";
    case TPasTokenKind::String:
        return "str";
    case TPasTokenKind::Symbol:
        return "sym";
    case TPasTokenKind::Directive:
        return "dir";
    case TPasTokenKind::Comment:
        return "com";
    case TPasTokenKind::Invalid:
        return "bad";
    }
    return "?";
}

// The tokens as "kind:text", one a line.
QString Tokens(const QByteArray& source) {
    // The two-argument arg() fills both markers in one pass, so a percent sign in a token's text,
    // as in the number %101, is not taken for a marker.
    QStringList out;
    for (const TPasToken& t : TokenizePascal(source))
        out << QStringLiteral("%1:%2").arg(QString::fromLatin1(KindName(t.Kind)),
                                           QString::fromUtf8(TokenText(source, t)));
    return out.join(u'\n');
}

// One source text with the tokens expected of it; blanks and line breaks between tokens are not
// listed.
struct LexCase {
    const char* Source;
    const char* Tokens; // "kind:text", one a line
};

// Fixes the choices that depend on context. "(*)*)" is one comment, as the ")" right after "(*"
// does not close it. "^M" after "=" is a character, while "^TFoo" in the same place is a pointer
// sign and a name, and "^" after a name, "]" or ")" is a dereference. In "1..9" the number stops
// before the two dots. An open string ends as invalid at its line's end, an open comment at the
// end of the text.
TEST(PascalLexer, TokensOfEachKind) {
    const LexCase cases[] = {
        {"{ a } (* b } *) // c { d", "com:{ a }\ncom:(* b } *)\ncom:// c { d"},
        {"(*)*)x", "com:(*)*)\nid:x"},
        {"{$mode delphi}(*$H+*){$R *.RES}", "dir:{$mode delphi}\ndir:(*$H+*)\ndir:{$R *.RES}"},
        {"S := 'It''s'#13#10'x';", "id:S\nsym::=\nstr:'It''s'#13#10'x'\nsym:;"},
        {"S := #$0D^M'';", "id:S\nsym::=\nstr:#$0D^M''\nsym:;"},
        {"'a' #9", "str:'a'\nstr:#9"},
        {"C = ^M; C = ^[", "id:C\nsym:=\nstr:^M\nsym:;\nid:C\nsym:=\nstr:^["},
        {"P^.X := Q^^; PFoo = ^TFoo;",
         "id:P\nsym:^\nsym:.\nid:X\nsym::=\nid:Q\nsym:^\nsym:^\nsym:;\nid:PFoo\nsym:=\nsym:^\n"
         "id:TFoo\nsym:;"},
        {"A[1]^ (B)^", "id:A\nsym:[\nnum:1\nsym:]\nsym:^\nsym:(\nid:B\nsym:)\nsym:^"},
        {"&begin &17 $FF %101 1.5e-3 2E4 1..9 3.x",
         "id:&begin\nnum:&17\nnum:$FF\nnum:%101\nnum:1.5e-3\nnum:2E4\nnum:1\nsym:..\nnum:9\n"
         "num:3\nsym:.\nid:x"},
        {"a:=b<>c<=d>=e(.f.)@@g", "id:a\nsym::=\nid:b\nsym:<>\nid:c\nsym:<=\nid:d\nsym:>=\nid:e\n"
                                  "sym:(.\nid:f\nsym:.)\nsym:@@\nid:g"},
        {"'open\nx", "bad:'open\nid:x"},
        {"x { open", "id:x\nbad:{ open"},
        {"x (* open *", "id:x\nbad:(* open *"},
        {"#x", "bad:#\nid:x"},
        {"} ä $", "bad:}\nbad:ä\nbad:$"},
    };
    for (const LexCase& c : cases)
        EXPECT_EQ(Tokens(c.Source).toStdString(), c.Tokens) << c.Source;
}

// Lines end with CR LF, LF or a lone CR; columns count characters, offsets bytes.
TEST(PascalLexer, EveryTokenKnowsItsLineColumnAndByteOffset) {
    const QByteArray source = "unit A;\r\n  {x}\n\r'\xc3\xbc' B";
    const std::vector<TPasToken> tokens = TokenizePascal(source);
    struct Place {
        int Line, Column;
        qsizetype Offset, Length;
    };
    // In the last row but one the string has 4 bytes but 3 characters. It starts at offset 16 and
    // column 1, so the "B" after one blank is at offset 21 but column 5.
    const Place expected[] = {{1, 1, 0, 4},  {1, 6, 5, 1},  {1, 7, 6, 1},
                              {2, 3, 11, 3}, {4, 1, 16, 4}, {4, 5, 21, 1}};
    // The loop below indexes both lists with one counter, so their sizes must match first.
    ASSERT_EQ(tokens.size(), std::size(expected));
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(tokens[i].Line, expected[i].Line);
        EXPECT_EQ(tokens[i].Column, expected[i].Column);
        EXPECT_EQ(tokens[i].Offset, expected[i].Offset);
        EXPECT_EQ(tokens[i].Length, expected[i].Length);
    }
}

// The escape "&" turns a reserved word into an ordinary name: "&begin" is not the word begin, yet
// its identifier name is "begin" without the sign. Words are compared whole, so "Beginning" does
// not match either. Directives such as override are not reserved.
TEST(PascalLexer, WordsIgnoreCaseButNotTheEscape) {
    const QByteArray source = "BEGIN &begin Beginning";
    const std::vector<TPasToken> t = TokenizePascal(source);
    ASSERT_EQ(t.size(), 3u);
    EXPECT_TRUE(IsPascalWord(source, t[0], "begin"));
    EXPECT_FALSE(IsPascalWord(source, t[1], "begin"));
    EXPECT_EQ(IdentifierName(source, t[1]), "begin");
    EXPECT_FALSE(IsPascalWord(source, t[2], "begin"));
    EXPECT_TRUE(IsReservedPascalWord("Implementation"));
    EXPECT_FALSE(IsReservedPascalWord("override"));
}

// ---- The outline: what both parsers can say of a unit, one fact a line

const char* VisibilityName(TVisibility v) {
    // These words are part of the outline, which is compared as text with the one from fcl-passrc,
    // so a change here needs the same change in passrc_outline.pp.
    switch (v) {
    case TVisibility::Default:
        return "default";
    case TVisibility::Private:
        return "private";
    case TVisibility::Protected:
        return "protected";
    case TVisibility::Public:
        return "public";
    case TVisibility::Published:
        return "published";
    case TVisibility::Automated:
        return "automated";
    case TVisibility::StrictPrivate:
        return "strictprivate";
    case TVisibility::StrictProtected:
        return "strictprotected";
    }
    return "?";
}

// The enumerator's value is the index, so the names must stay in the order of TRoutineKind. The
// hyphen in "class-procedure" keeps the kind a single word in the outline.
QString KindName(TRoutineKind kind, bool classMethod) {
    static const char* const names[] = {"procedure", "function", "constructor", "destructor"};
    return QLatin1String(classMethod ? "class-" : "") +
           QLatin1String(names[static_cast<int>(kind)]);
}

// A type as the outline gives it: a plain name, "array of" a plain name, "-" for none and "*"
// for anything else.
QString TypeName(const QString& type) {
    // Only simple types are compared by their text. "array of const" passes the pattern, while
    // "array[0..1] of string" or a procedural type becomes "*", so the outline does not depend on
    // how a longer type is spelled.
    static const QRegularExpression plain(QStringLiteral("^(array of )?[A-Za-z_][A-Za-z0-9_.]*$"));
    const QString t = type.simplified();
    if (t.isEmpty())
        return QStringLiteral("-");
    return plain.match(t).hasMatch() ? t : QStringLiteral("*");
}

// Gives "(const A:-;var B:Integer)" for an untyped and a typed parameter and "()" for none.
// Default values are left out: "X: Integer = 1" comes out as "X:Integer".
QString Params(const std::vector<TParsedParam>& params) {
    QStringList out;
    for (const TParsedParam& p : params)
        out << (p.Modifier.isEmpty() ? QString() : p.Modifier + u' ') + p.Name + u':' +
                   TypeName(p.Type);
    return u'(' + out.join(u';') + u')';
}

QString Heading(const TParsedHeading& h) {
    // Directives that are not in this list are dropped from the outline without a trace, so a
    // newly supported one has to be added here to be compared.
    static const QStringList compared = {"abstract",    "assembler", "dynamic",  "external",
                                         "forward",     "inline",    "overload", "override",
                                         "reintroduce", "virtual"};
    QStringList mods;
    for (const QString& d : h.Directives)
        if (compared.contains(d))
            mods << d;
    // The message directive carries a value, which is kept apart from the plain directives and
    // added as one more entry, as in "message=WM_SIZE".
    if (!h.Message.isEmpty())
        mods << QStringLiteral("message=") + h.Message.simplified();
    // Sorting makes the outline independent of the order in the source: "virtual; abstract;" gives
    // "[abstract virtual]".
    std::sort(mods.begin(), mods.end());
    // Each arg() call fills the lowest markers still open, so the calls have to follow the order
    // of the markers.
    return QStringLiteral("%1 %2 %3 %4 %5 [%6]")
        .arg(KindName(h.Kind, h.ClassMethod), h.Name)
        .arg(h.NameLine)
        .arg(Params(h.Params), TypeName(h.ResultType), mods.join(u' '));
}

// The unit's declarations in source order, the members of a class after its line.
QString Outline(const TParsedUnit& u) {
    // Indexed by the value of TPasTypeKind, so the order of the names has to follow that
    // enumeration.
    static const char* const typeKinds[] = {"procedural", "pointer", "class",
                                            "forward",    "record",  "other"};
    // The parser keeps constants, types, classes and routines in separate lists. Each line is
    // therefore stored with the byte offset where its declaration begins, and sorting by that
    // offset brings back the order of the source.
    std::vector<std::pair<qsizetype, QString>> items;
    auto add = [&](const TSourceRange& r, const QString& line) {
        items.emplace_back(r.Begin, line);
    };
    for (const TParsedConst& c : u.Consts)
        add(c.Range, QStringLiteral("const %1 %2").arg(c.Name).arg(c.NameLine));
    for (const TParsedType& t : u.Types)
        add(t.Range, QStringLiteral("type %1 %2 %3")
                         .arg(t.Name, QLatin1String(typeKinds[static_cast<int>(t.Kind)]))
                         .arg(t.NameLine));
    for (const TParsedClass& c : u.Classes) {
        // Right after its type line, before its members.
        items.emplace_back(c.Range.Begin + 1,
                           QStringLiteral("class %1 %2").arg(c.Name, TypeName(c.Ancestor)));
        // A list such as "FA, FB: Integer" yields one line for each name, both with the same type.
        for (const TParsedField& f : c.Fields)
            add(f.Range, QStringLiteral("field %1 %2 %3 %4 %5")
                             .arg(c.Name, QLatin1String(VisibilityName(f.Visibility)), f.Name)
                             .arg(f.Range.Line)
                             .arg(TypeName(f.Type)));
        for (const TParsedMethod& m : c.Methods)
            add(m.Heading.Range,
                QStringLiteral("method %1 %2 %3")
                    .arg(c.Name, QLatin1String(VisibilityName(m.Visibility)), Heading(m.Heading)));
        // The default value appears as a flag alone: "default 0" gives d=1, and its text is
        // checked in ValuesAndTextsAsWritten. The index specifier is not part of the outline at
        // all. A redeclared property such as "property OnClick;" has "-" for its type and empty
        // accessors.
        for (const TParsedProperty& p : c.Properties)
            add(p.Range,
                QStringLiteral("property %1 %2 %3 %4 %5 %6 r=%7 w=%8 s=%9")
                        .arg(c.Name, QLatin1String(VisibilityName(p.Visibility)), p.Name)
                        .arg(p.NameLine)
                        .arg(p.IndexParams.empty() ? QStringLiteral("-") : Params(p.IndexParams),
                             TypeName(p.Type), p.Read.simplified(), p.Write.simplified(),
                             p.Stored.simplified()) +
                    QStringLiteral(" d=%1 nd=%2 da=%3")
                        .arg(int(!p.Default.isEmpty()))
                        .arg(int(p.NoDefault))
                        .arg(int(p.DefaultArrayProperty)));
    }
    for (const TParsedHeading& h : u.InterfaceRoutines)
        add(h.Range, QStringLiteral("heading ") + Heading(h));
    for (const TParsedRoutine& r : u.Routines)
        add(r.Range,
            QStringLiteral("routine %1 %2 %3 %4")
                .arg(KindName(r.Heading.Kind, r.Heading.ClassMethod),
                     r.Heading.ClassName.isEmpty() ? r.Heading.Name
                                                   : r.Heading.ClassName + u'.' + r.Heading.Name)
                .arg(r.Heading.NameLine)
                .arg(r.HasBody ? r.Body.EndLine : r.Heading.Range.EndLine));
    // The sort has to be stable, so that entries with equal offsets keep the order in which they
    // were added.
    std::stable_sort(items.begin(), items.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList uses;
    // Units used by the implementation are left out here; the test of the extras looks at those.
    for (const TParsedUse& use : u.InterfaceUses)
        uses << use.Name;
    QStringList out{QStringLiteral("unit ") + u.Name, QStringLiteral("uses ") + uses.join(u',')};
    for (const auto& item : items)
        out << item.second;
    // Lines count from 1, so a line of 0 means that the unit has no such section.
    if (u.Initialization.Line)
        out << QStringLiteral("initialization");
    if (u.Finalization.Line)
        out << QStringLiteral("finalization");
    return out.join(u'\n');
}

// A unit around an interface's type section and an implementation.
QString UnitWith(const char* types, const char* implementation = "") {
    return QStringLiteral("unit U;\r\ninterface\r\ntype\r\n%1\r\nimplementation\r\n%2\r\nend.\r\n")
        .arg(QString::fromUtf8(types), QString::fromUtf8(implementation));
}

QString ReadFixture(const QString& name) {
    // A file that cannot be opened gives a null string and no failure of its own; it shows up in
    // the caller's checks on the parsed unit.
    QFile f(QStringLiteral(KIV2_PASCAL_DIR "/import/") + name);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// ---- Declarations

struct OutlineCase {
    const char* Name;
    QString Source;
    // Null means that the source has to parse but its outline is not checked here.
    const char* Outline;
};

// The second case puts one member of each kind into a class. Members before the first visibility
// word come out as "default", and "Static" after a method is still read as a field, not as a
// directive of that method. TwoClasses.pas has to parse here; its outline is compared in the
// differential test, which takes in the whole import folder.
TEST(PascalParser, DeclarationsOfComponentUnits) {
    const OutlineCase cases[] = {
        {"the unit of a new project", CrLfLines(MyEditUnitLines()),
         "unit MyEdit\n"
         "uses Windows,Messages,SysUtils,Classes,Graphics,Controls,Forms,Dialogs,StdCtrls\n"
         "type TMyEdit class 10\n"
         "class TMyEdit TEdit\n"
         "method TMyEdit protected procedure Loaded 15 () - [override]\n"
         "method TMyEdit public constructor Create 18 (AOwner:TComponent) - [override]\n"
         "method TMyEdit public destructor Destroy 19 () - [override]\n"
         "heading procedure Register 24 () - []\n"
         "routine procedure TMyEdit.Loaded 28 32\n"
         "routine constructor TMyEdit.Create 34 38\n"
         "routine destructor TMyEdit.Destroy 40 44\n"
         "routine procedure Register 46 50"},
        {"members of every kind",
         UnitWith("  TEv = procedure(Sender: TObject; var Accept: Boolean) of object;\n"
                  "  PRec = ^TRec; PA = ^A;\n"
                  "  TRec = record X: Integer; case Integer of 0: (Y: Byte); end;\n"
                  "  TFwd = class;\n"
                  "  TSet = set of (a, b);\n"
                  "  TC = class(TCustomControl, IUnknown)\n"
                  "    FA, FB: Integer;\n"
                  "  strict private\n"
                  "    FList: array[0..1] of string; FProc: procedure(X: Integer) of object;\n"
                  "  protected\n"
                  "    procedure M(const A; var B: Integer; out C: string; D: array of const); "
                  "virtual; abstract;\n"
                  "    function F(X: Integer = 1): Boolean; dynamic; overload;\n"
                  "    procedure WMSize(var Msg: TWMSize); message WM_SIZE;\n"
                  "    class procedure K; reintroduce;\n"
                  "    Static: Boolean;\n"
                  "  public\n"
                  "    property Items[I: Integer; const S: string]: string read GetItem write "
                  "SetItem; default;\n"
                  "    property Count: Integer read FA;\n"
                  "  published\n"
                  "    property Value: Integer index 1 read FA write FB stored False default 0;\n"
                  "    property Flag: Boolean read FA nodefault;\n"
                  "    property OnClick;\n"
                  "  end;"),
         "unit U\nuses \n"
         "type TEv procedural 4\ntype PRec pointer 5\ntype PA pointer 5\ntype TRec record 6\n"
         "type TFwd forward 7\ntype TSet other 8\ntype TC class 9\nclass TC TCustomControl\n"
         "field TC default FA 10 Integer\nfield TC default FB 10 Integer\n"
         "field TC strictprivate FList 12 *\nfield TC strictprivate FProc 12 *\n"
         "method TC protected procedure M 14 (const A:-;var B:Integer;out C:string;"
         "D:array of const) - [abstract virtual]\n"
         "method TC protected function F 15 (X:Integer) Boolean [dynamic overload]\n"
         "method TC protected procedure WMSize 16 (var Msg:TWMSize) - [message=WM_SIZE]\n"
         "method TC protected class-procedure K 17 () - [reintroduce]\n"
         "field TC protected Static 18 Boolean\n"
         "property TC public Items 20 (I:Integer;const S:string) string r=GetItem w=SetItem s= "
         "d=0 nd=0 da=1\n"
         "property TC public Count 21 - Integer r=FA w= s= d=0 nd=0 da=0\n"
         "property TC published Value 23 - Integer r=FA w=FB s=False d=1 nd=0 da=0\n"
         "property TC published Flag 24 - Boolean r=FA w= s= d=0 nd=1 da=0\n"
         "property TC published OnClick 25 - - r= w= s= d=0 nd=0 da=0"},
        {"two classes, initialization and finalization",
         ReadFixture(QStringLiteral("TwoClasses.pas")), nullptr},
    };
    for (const OutlineCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TParsedUnit unit = ParsePascalUnit(c.Source);
        // The streamed parts are evaluated on failure alone, so Error is read just when it is set.
        ASSERT_TRUE(unit.Ok()) << unit.Error->Message.toStdString() << " at " << unit.Error->Line
                               << ":" << unit.Error->Column;
        if (c.Outline) {
            EXPECT_EQ(Outline(unit).toStdString(), c.Outline);
        }
    }
}

// What the outline leaves out: values, defaults and texts as written, the mode, the directives.
TEST(PascalParser, ValuesAndTextsAsWritten) {
    // The indexes below follow the order of the declarations in Gauge.pas: inserting a method,
    // type or property there shifts them.
    const TParsedUnit u = ParsePascalUnit(ReadFixture(QStringLiteral("Gauge.pas")));
    ASSERT_TRUE(u.Ok()) << u.Error->Message.toStdString();
    EXPECT_EQ(u.Name, QStringLiteral("Gauge"));
    EXPECT_TRUE(u.Mode.isEmpty());
    ASSERT_EQ(u.Consts.size(), 3u);
    EXPECT_EQ(u.Consts[0].Value, QStringLiteral("WM_APP + 1"));
    // A value is kept as source text, so doubled quotes, character codes and "^I" are neither
    // decoded nor joined.
    EXPECT_EQ(u.Consts[1].Value, QStringLiteral("'Gauge''s ' + #13#10'title'^I"));
    EXPECT_EQ(u.Consts[2].Type, QStringLiteral("array[0..1] of Integer"));
    EXPECT_EQ(u.Consts[2].Value, QStringLiteral("(0, 100)"));
    const TParsedType& event = u.Types[1];
    EXPECT_EQ(event.Kind, TPasTypeKind::Procedural);
    EXPECT_TRUE(event.OfObject);
    // The parameter text leaves out the parentheses but keeps the line break and the indentation
    // of the source.
    EXPECT_EQ(event.ParamsText,
              QStringLiteral("Sender: TObject; var Step: Integer;\n    const Reason: string"));
    EXPECT_EQ(u.Types[2].PointerTarget, QStringLiteral("TGaugeRange"));
    ASSERT_EQ(u.Classes.size(), 1u);
    const TParsedClass& c = u.Classes[0];
    EXPECT_EQ(c.Sections.size(), 4u);
    const TParsedMethod& clamp = c.Methods[8];
    // Confirms that index 8 is still the intended method before its parameters are indexed.
    ASSERT_EQ(clamp.Heading.Name, QStringLiteral("Clamp"));
    EXPECT_EQ(clamp.Heading.Params[2].Default, QStringLiteral("100"));
    EXPECT_EQ(clamp.Heading.ParamsText,
              QStringLiteral("Value: Integer; Low: Integer = 0; High: Integer = 100"));
    EXPECT_EQ(clamp.Heading.ResultType, QStringLiteral("Integer"));
    EXPECT_EQ(c.Methods[6].Heading.Message, QStringLiteral("WM_GAUGESTEP"));
    const TParsedProperty& title = c.Properties[2];
    EXPECT_EQ(title.Index, QStringLiteral("2"));
    const TParsedProperty& kind = c.Properties[3];
    EXPECT_EQ(kind.Default, QStringLiteral("gkHorizontal"));
    EXPECT_EQ(kind.Stored, QStringLiteral("IsKindStored"));
    // The range of a property reaches from its keyword to the closing semicolon.
    EXPECT_EQ(u.Text(kind.Range),
              QStringLiteral("property Kind: TGaugeKind read FKind write FKind stored "
                             "IsKindStored default gkHorizontal;"));
    ASSERT_EQ(u.Directives.size(), 1u);
    EXPECT_EQ(u.Directives[0].Name, QStringLiteral("r"));
    EXPECT_EQ(u.Directives[0].Range.Line, 70);

    // The LCL template names its mode, while Gauge.pas has no mode and leaves the field empty.
    const TParsedUnit lcl = ParsePascalUnit(CrLfLines(LclMyEditUnitLines()));
    EXPECT_EQ(lcl.Mode, QStringLiteral("delphi"));
}

// ---- Routine bodies

struct BodyCase {
    // An implementation section and the exact text that must be cut out of it for its first
    // routine.
    const char* Name;
    const char* Implementation; // between "implementation" and "end."
    const char* Routine;        // its text, from the heading on, as the parser must cut it
};

// A routine's text takes in a comment behind its last "end;" and the line break after it, but not
// the blank line that follows. If more code follows on the same line, the cut ends at the comment:
// "{P}" stays and "procedure Q" is left out. Words such as end or begin inside strings, comments
// and asm labels do not count for nesting, and statements that do not compile do no harm as long
// as the blocks balance.
TEST(PascalParser, RoutinesAreCutExactlyAsWritten) {
    const BodyCase cases[] = {
        {"a template with its trailing comment and line break",
         "procedure TMyEdit.Loaded;\r\nbegin\r\n  inherited Loaded;\r\nend;{Loaded}\r\n\r\n",
         "procedure TMyEdit.Loaded;\r\nbegin\r\n  inherited Loaded;\r\nend;{Loaded}\r\n"},
        {"comments of three kinds and blank lines kept",
         "procedure P;\n{ a }\nbegin\n\n  (* end *) // end\nend; // done { x }\n",
         "procedure P;\n{ a }\nbegin\n\n  (* end *) // end\nend; // done { x }\n"},
        {"strings with end, quotes and control characters",
         "procedure P;\nbegin\n  S := 'end''s'#13^M'begin';\nend;\n",
         "procedure P;\nbegin\n  S := 'end''s'#13^M'begin';\nend;\n"},
        {"case, try and begin nested",
         "procedure P;\nbegin\n  case X of\n    1: begin try A; except on E: Exception do B; "
         "end; end;\n  else\n    try C finally D end\n  end;\nend;\nprocedure Q; begin end;\n",
         "procedure P;\nbegin\n  case X of\n    1: begin try A; except on E: Exception do B; "
         "end; end;\n  else\n    try C finally D end\n  end;\nend;\n"},
        {"an asm body ends at its own end",
         "function F: Integer; assembler;\nasm\n  MOV EAX, 1 // begin\n  @@end: RET\nend;\n",
         "function F: Integer; assembler;\nasm\n  MOV EAX, 1 // begin\n  @@end: RET\nend;\n"},
        {"nested routines and local records belong to the body",
         "procedure P(A: Integer);\ntype\n  TR = record case Integer of 0: (X: Byte); end;\n"
         "var\n  R: record Y: Integer; end;\n  CB: procedure(X: Integer);\n"
         "  procedure Inner;\n  begin\n  end;\nconst\n  C: array[0..1] of string = ('begin', "
         "'end');\nbegin\n  Inner;\nend;{P}\n",
         "procedure P(A: Integer);\ntype\n  TR = record case Integer of 0: (X: Byte); end;\n"
         "var\n  R: record Y: Integer; end;\n  CB: procedure(X: Integer);\n"
         "  procedure Inner;\n  begin\n  end;\nconst\n  C: array[0..1] of string = ('begin', "
         "'end');\nbegin\n  Inner;\nend;{P}\n"},
        {"a body that does not compile", "procedure P;\nbegin\n  X := ;\n  if then\nend;{P}\n",
         "procedure P;\nbegin\n  X := ;\n  if then\nend;{P}\n"},
        {"code on the line after the end stays out",
         "procedure P; begin end; {P} procedure Q; begin end;\n", "procedure P; begin end; {P}"},
        {"a last routine without a line break", "procedure P; begin end;",
         "procedure P; begin end;"},
    };
    for (const BodyCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // "end." is attached without a line break, so the last case has a routine followed
        // directly by the unit's end.
        const QByteArray source =
            QByteArray("unit U;\ninterface\nimplementation\n") + c.Implementation + "end.";
        const TParsedUnit u = ParsePascalUnit(source);
        ASSERT_TRUE(u.Ok()) << u.Error->Message.toStdString() << " at " << u.Error->Line << ":"
                            << u.Error->Column;
        ASSERT_FALSE(u.Routines.empty());
        // Only the first routine is compared; a case with a second one shows where the first has
        // to stop.
        const TParsedRoutine& r = u.Routines.front();
        EXPECT_EQ(u.Text(r.Range).toStdString(), c.Routine);
        // Heading and body join without a gap, and the body stops at its semicolon, before the
        // trailing comment. For "procedure P; begin end; {P}" they give the first 23 characters.
        // The difference of byte offsets serves as a count of characters here because these
        // routines are plain ASCII.
        EXPECT_EQ(u.Text(r.Heading.Range) + u.Text(r.Body),
                  QString::fromUtf8(c.Routine).left(r.Body.End - r.Range.Begin));
    }
}

// ---- What records cannot hold, and what is refused

TEST(PascalParser, WhatARecordCannotHoldIsListedWithItsLine) {
    // Indexed by the kind of the extra, so the order has to follow its enumeration.
    const char* const kinds[] = {"interface", "implementation", "between",        "nested",
                                 "classvar",  "classproperty",  "initialization", "finalization"};
    auto listed = [&](const TParsedUnit& u) {
        QStringList out;
        // An extra may lack a class or a name; simplified() closes the gaps this leaves, so a
        // comment between routines reads "between 58".
        for (const TParsedExtra& e : u.Extras)
            out << QStringLiteral("%1 %2 %3 %4")
                       .arg(QLatin1String(kinds[static_cast<int>(e.Kind)]), e.Class, e.Name)
                       .arg(e.Range.Line)
                       .simplified();
        return out.join(u'\n').toStdString();
    };
    // The numbers are lines of TwoClasses.pas, so an edit of that file that moves lines has to be
    // followed here.
    const TParsedUnit two = ParsePascalUnit(ReadFixture(QStringLiteral("TwoClasses.pas")));
    ASSERT_TRUE(two.Ok()) << two.Error->Message.toStdString();
    EXPECT_EQ(listed(two), "nested TBlinker TPhase 17\n"
                           "nested TBlinker DefaultRate 19\n"
                           "classvar TBlinker Instances 21\n"
                           "implementation Created 50\n"
                           "between 58\n"
                           "initialization initialization 91\n"
                           "finalization finalization 93");
    EXPECT_EQ(two.Classes.size(), 2u);

    const TParsedUnit other = ParsePascalUnit(
        QByteArray("unit U;\ninterface\nuses A;\nvar G: Integer;\nresourcestring S = 'x';\n"
                   "function Twice(X: Integer): Integer;\nprocedure Register;\n"
                   "type TC = class class property P: Integer read FP; end;\n"
                   "implementation\nuses B;\n{$R *.RES}\ntype TLocal = Integer;\n"
                   "procedure Register; begin end;\nbegin\n  Init;\nend."));
    ASSERT_TRUE(other.Ok()) << other.Error->Message.toStdString();
    EXPECT_EQ(listed(other), "interface G 4\ninterface S 5\ninterface Twice 6\n"
                             "classproperty TC P 8\nimplementation uses 10\nbetween 11\n"
                             "implementation TLocal 12\ninitialization begin 14");
    // The uses clause of the implementation is recorded twice: as an extra with its line, and by
    // its unit names in this list.
    EXPECT_EQ(other.ImplementationUses.size(), 1u);
}

// A source with one mistake and the place where it must be reported, both numbers counted from 1.
struct ErrorCase {
    const char* Name;
    const char* Source;
    int Line, Column;
    const char* Message; // a part of it
};

TEST(PascalParser, ASyntaxErrorInTheDeclarationsIsPlaced) {
    const ErrorCase cases[] = {
        {"no unit", "program P;", 1, 1, "\"unit\" expected but \"program\" found"},
        {"a field without its type", "unit U;\ninterface\ntype\n  TC = class\n    FA: ;\n  end;", 5,
         9, "A type expected"},
        {"a member that is none", "unit U;\ninterface\ntype\n  TC = class\n    42;\n  end;", 5, 5,
         "\"end\" expected but \"42\" found"},
        {"a property specifier misspelt",
         "unit U;\ninterface\ntype TC = class\n property P: Integer reed FP;\nend;", 4, 22,
         "\";\" expected but \"reed\" found"},
        {"an open string in a declaration", "unit U;\ninterface\nconst C = 'abc;\n", 3, 11,
         "string is not closed"},
        {"an open comment", "unit U;\ninterface\n{ never closed\nimplementation\nend.", 3, 1,
         "comment is not closed"},
        {"a class without its end",
         "unit U;\ninterface\ntype TC = class\n  FA: Integer;\nimplementation\nend.", 5, 1,
         "\"end\" expected but \"implementation\" found"},
        {"a body never closed", "unit U;\ninterface\nimplementation\nprocedure P;\nbegin\n  if X",
         5, 1, "\"begin\" is never closed"},
        {"no end of the unit", "unit U;\ninterface\nimplementation\n", 4, 1,
         "\"end.\" expected but the end of the file found"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // ParsePascalUnit is called with both QString and QByteArray in these tests; the cast
        // picks the byte form for a plain literal.
        const TParsedUnit u = ParsePascalUnit(QByteArray(c.Source));
        ASSERT_FALSE(u.Ok());
        EXPECT_EQ(u.Error->Line, c.Line);
        EXPECT_EQ(u.Error->Column, c.Column);
        EXPECT_TRUE(u.Error->Message.contains(QString::fromUtf8(c.Message)))
            << u.Error->Message.toStdString();
    }
}

// ---- The differential check against Free Pascal's own parser

// tests/pascal/passrc_outline.pp built once per process. Missing names what is not installed.
struct TOutlineProgram {
    // Set when the build succeeded; otherwise one of the two fields below tells why not.
    QString Path;
    QString Missing;
    // The compiler's output when the build failed for a reason other than a missing package. It
    // fails the test, whereas Missing skips it.
    QString Problem;
};

const TOutlineProgram& OutlineProgram() {
    // Static like the program itself, so that the folder with the executable lasts until the
    // process ends. A local folder would be deleted as soon as this function returned.
    static QTemporaryDir dir;
    static const TOutlineProgram program = [] {
        TOutlineProgram p;
        const QString fpc = FreePascalCompiler();
        if (fpc.isEmpty()) {
            p.Missing = QStringLiteral("Free Pascal (fpc, Debian package fp-compiler)");
            return p;
        }
        QProcess build;
        // Error messages are searched for below, so both output channels are read as one,
        // whichever the compiler writes to.
        build.setProcessChannelMode(QProcess::MergedChannels);
        build.start(fpc, {QStringLiteral("-O1"), QStringLiteral("-FE") + dir.path(),
                          QStringLiteral("-FU") + dir.path(),
                          QStringLiteral(KIV2_PASCAL_DIR "/passrc_outline.pp")});
        build.waitForFinished(120000);
        const QString output = QString::fromLocal8Bit(build.readAll());
        // The exit code means little after a crash, so the exit status is checked as well.
        if (build.exitCode() != 0 || build.exitStatus() != QProcess::NormalExit) {
            // A compiler without the parser's units is an incomplete installation and leads to a
            // skip. Other errors mean that the outline program itself does not build.
            if (output.contains(QStringLiteral("Can't find unit PParser"), Qt::CaseInsensitive) ||
                output.contains(QStringLiteral("Can't find unit PasTree"), Qt::CaseInsensitive))
                p.Missing = QStringLiteral("fcl-passrc (Debian package fp-units-fcl)");
            else
                p.Problem = output;
            return p;
        }
        p.Path = dir.filePath(QStringLiteral("passrc_outline"));
        return p;
    }();
    return program;
}

// The outlines fcl-passrc gives of the texts, in their order: "error ..." for one it refuses.
QStringList PassrcOutlines(const QStringList& texts) {
    // Numbered file names keep the order of the texts and avoid clashes between units of the same
    // name. The folder lasts until the output has been read.
    QTemporaryDir dir;
    QStringList files;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        files << dir.filePath(QStringLiteral("u%1.pas").arg(i));
        QFile f(files.back());
        // An empty result does not match the number of texts, so the caller's size check reports
        // the failure.
        if (!f.open(QIODevice::WriteOnly))
            return {};
        f.write(texts[i].toUtf8());
    }
    QProcess run;
    // One run handles all the files, which spares starting a process for each unit.
    run.start(OutlineProgram().Path, files);
    run.waitForFinished(300000);
    const QString output = QString::fromUtf8(run.readAllStandardOutput());
    QStringList outlines;
    // Each outline follows a "== " line, whose rest is cut off by section(). Trimming removes the
    // final line break, which Outline() does not write either.
    for (const QString& part : output.split(QStringLiteral("== "), Qt::SkipEmptyParts))
        outlines << part.section(u'\n', 1).trimmed();
    return outlines;
}

// One unit to be read by both parsers.
struct DiffUnit {
    QString Name;
    QString Text;
    QString Reference; // what fcl-passrc reads instead, when it refuses Text; else empty
};

// Puts properties, methods, message handlers, new events and redeclared events into one project,
// so a single unit shows many forms of declaration. Parameter lists are given once with
// parentheses and once without.
void FillVclEdit(TfrmMain& f) {
    AddPropertyAsUser(f, 3, {"Size", "Integer", "10", false, false, false, false, true, {}});
    AddPropertyAsUser(f, 3, {"Flag", "Boolean", "True", false, false, false, true, true, false});
    AddPropertyAsUser(f, 3, {"Glyph", "TBitmap", "", false, false, false, false, false, {}});
    AddPropertyAsUser(f, 2, {"Items", "string", "", false, true, true, true, true, {}});
    AddPropertyAsUser(f, 2, {"Peer", "Integer", "", true, false, false, false, false, {}});
    AddPropertyAsUser(f, 1, {"Ratio", "Double", "", false, false, false, true, true, {}});
    AddMethodAsUser(f, {0, "Reset", 1, "", "", 0, false});
    AddMethodAsUser(f, {1, "Calc", 0, "(A, B: Integer)", "Integer", 2, true});
    AddMethodAsUser(f,
                    {2, "Describe", 0, "const Prefix: string; Level: Integer", "string", 1, false});
    AddHandlerAsUser(f, "WM_PAINT", "TWMPaint");
    AddHandlerAsUser(f, "CM_MOUSEENTER");
    AddHandlerAsUser(f, "XX_REFRESH", "TMessage");
    NewEventAsUser(f, 3, "OnSelectionChange", "TNotifyEvent");
    NewEventAsUser(f, 3, "OnValidate", "TValidateEvent", "Sender: TObject; var Accept: Boolean");
    for (const char* entry : {"OnKeyDown: TKeyEvent", "OnChange: TNotifyEvent"})
        RedeclareAsUser(f, *f.tvInhEvents, entry, true);
}

// Takes its events from the tree of standard events, where FillVclEdit uses the inherited ones,
// and passes both values of the last argument.
void FillVclControl(TfrmMain& f) {
    RedeclareAsUser(f, *f.tvStdEvents, "OnClick: TNotifyEvent", false);
    for (const char* entry : {"OnEnter: TNotifyEvent", "OnKeyPress: TKeyPressEvent"})
        RedeclareAsUser(f, *f.tvStdEvents, entry, true);
}

// The units Kiv2 writes in the tests: the new project of every catalogued component of both
// targets, the example units, projects with members of every kind; and the hand-written ones.
std::vector<DiffUnit> DiffUnits() {
    std::vector<DiffUnit> units;
    // Active while all the projects are built, so that the check further down sees any prompt
    // raised on the way.
    ScopedPrompter prompts;
    for (TTarget target : {tgVcl, tgLcl})
        for (const TPackageInfo& package : Catalogue(target).Packages())
            for (const QString& component : package.ComponentNames) {
                // The class name is made from the component's without its leading T: TEdit becomes
                // TKivEdit.
                ProjectFixture fixture(QStringLiteral("TKiv") + component.mid(1), component,
                                       target);
                // The text is taken while the fixture is alive; the list keeps the string and no
                // tie to the form.
                units.push_back({component, fixture.Form.GetOutputCode(), {}});
            }
    units.push_back({QStringLiteral("MyEditUnitLines"), CrLfLines(MyEditUnitLines()), {}});
    units.push_back({QStringLiteral("LclMyEditUnitLines"), CrLfLines(LclMyEditUnitLines()), {}});
    // Each row pairs a class and its ancestor with the function that fills the project.
    const struct {
        const char* ClassName;
        const char* Ancestor;
        void (*Fill)(TfrmMain&);
    } vcl[] = {{"TMyEdit", "TEdit", FillVclEdit}, {"TMyCtl", "TCustomControl", FillVclControl}};
    for (const auto& p : vcl) {
        ProjectFixture fixture(QString::fromLatin1(p.ClassName), QString::fromLatin1(p.Ancestor));
        p.Fill(fixture.Form);
        units.push_back({QString::fromLatin1(p.ClassName), fixture.Form.GetOutputCode(), {}});
    }
    for (const TPascalSource& s : RichLclUnits())
        units.push_back({s.FileName, s.Text, {}});
    // Adding members is expected to go through without a message. A prompt would mean that a step
    // was questioned, and the unit might then lack what it is meant to show.
    EXPECT_EQ(prompts->Count(), 0) << prompts->Texts().join(u'\n').toStdString();
    for (const QString& name : QDir(QStringLiteral(KIV2_PASCAL_DIR "/import"))
                                   .entryList({QStringLiteral("*.pas")}, QDir::Files)) {
        QString text = ReadFixture(name);
        // fcl-passrc refuses a whole unit for a body that does not compile: it reads the body
        // mended, which changes no line.
        QString mended = text;
        // The mended value stands on the same line as the broken one, so the line numbers in the
        // outline hold for both texts.
        mended.replace(QStringLiteral("FValue := ;"), QStringLiteral("FValue := 0;"));
        // If nothing was replaced the reference stays empty, which marks the unit as one that both
        // parsers must accept as written.
        units.push_back({name, text, mended == text ? QString() : mended});
    }
    return units;
}

// Each unit is parsed here and by fcl-passrc, and the two outlines have to be the same text. A
// unit with a mended reference is still parsed here as written, which shows that a broken body
// does not disturb the declarations around it.
TEST(PascalParserDifferential, AgreesWithFreePascalsParserOnEveryUnitBothAccept) {
    // The comparison needs Free Pascal, so a machine without it skips the test here and one
    // without the parser's package just below.
    KIV2_SKIP_WITHOUT_FPC();
    const TOutlineProgram& program = OutlineProgram();
    if (!program.Missing.isEmpty())
        GTEST_SKIP() << program.Missing.toStdString()
                     << " is not installed: the parsers are not compared";
    ASSERT_TRUE(program.Problem.isEmpty()) << program.Problem.toStdString();

    const std::vector<DiffUnit> units = DiffUnits();
    QStringList texts;
    // Two texts are sent for each unit, the unit as written and the reference, or the same text
    // twice when there is none. Unit i therefore has its answers at 2 * i and 2 * i + 1: unit 3
    // finds them at 6 and 7.
    for (const DiffUnit& u : units)
        texts << u.Text << (u.Reference.isEmpty() ? u.Text : u.Reference);
    const QStringList theirs = PassrcOutlines(texts);
    // Guards the indexing in the loop, and catches a run that failed or stopped halfway.
    ASSERT_EQ(theirs.size(), texts.size());
    int agreed = 0;
    int refused = 0;
    for (std::size_t i = 0; i < units.size(); ++i) {
        SCOPED_TRACE(units[i].Name.toStdString());
        const TParsedUnit ours = ParsePascalUnit(units[i].Text);
        // The failure message includes the whole text, because most of these units are generated
        // and exist in no file.
        ASSERT_TRUE(ours.Ok()) << ours.Error->Message.toStdString() << " at " << ours.Error->Line
                               << ":" << ours.Error->Column << "\n"
                               << units[i].Text.toStdString();
        const QString& direct = theirs[static_cast<qsizetype>(2 * i)];
        const QString& reference = theirs[static_cast<qsizetype>(2 * i + 1)];
        // Only a unit given a mended reference is one that fcl-passrc may refuse.
        EXPECT_EQ(direct.startsWith(QStringLiteral("error ")), !units[i].Reference.isEmpty())
            << direct.toStdString();
        // Without an outline for the reference there is nothing to compare with, so the test stops
        // here.
        ASSERT_FALSE(reference.startsWith(QStringLiteral("error "))) << reference.toStdString();
        EXPECT_EQ(Outline(ours).toStdString(), reference.toStdString());
        // Counts a unit by whether it has a reference, for the summary printed at the end.
        ++(units[i].Reference.isEmpty() ? agreed : refused);
    }
    // Shows in the test log how many units were really compared, which a plain pass would not
    // tell.
    std::printf("[ outline  ] %d units as fcl-passrc reads them, %d more that it refuses\n", agreed,
                refused);
}

} // namespace
