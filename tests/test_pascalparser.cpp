// The Object Pascal tokenizer and the declaration parser of component units.
#include "core/PascalLexer.h"
#include "core/PascalParser.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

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
    QStringList out;
    for (const TPasToken& t : TokenizePascal(source))
        out << QStringLiteral("%1:%2").arg(QString::fromLatin1(KindName(t.Kind)),
                                           QString::fromUtf8(TokenText(source, t)));
    return out.join(u'\n');
}

struct LexCase {
    const char* Source;
    const char* Tokens; // "kind:text", one a line
};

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
    const Place expected[] = {{1, 1, 0, 4},  {1, 6, 5, 1},  {1, 7, 6, 1},
                              {2, 3, 11, 3}, {4, 1, 16, 4}, {4, 5, 21, 1}};
    ASSERT_EQ(tokens.size(), std::size(expected));
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(tokens[i].Line, expected[i].Line);
        EXPECT_EQ(tokens[i].Column, expected[i].Column);
        EXPECT_EQ(tokens[i].Offset, expected[i].Offset);
        EXPECT_EQ(tokens[i].Length, expected[i].Length);
    }
}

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

} // namespace
