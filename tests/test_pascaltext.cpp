// Parameter lists taken apart once for the catalogue and for what the user types.
#include "core/EventParams.h"
#include "core/PascalLexer.h"
#include "platform/PascalText.h"

#include <gtest/gtest.h>

// Checks how Pascal parameter lists are split into groups, how typed event parameters become call
// arguments, and which words count as reserved. In the first test a row names a list and the index
// of the one group it examines, so a list of two groups takes two rows to cover. The second test
// also sends its ParamText back through ParseParamList and DeriveEventParams, which must return
// the modifier intact.
TEST(SplitParamGroups, ReadsModifiersOpenArraysAndQuotedDefaults) {
    struct Case {
        const char* List;
        int Group;
        TParamFlags Flags;
        const char* Names; // joined by "|"
        const char* Type;
        const char* Default; // nullptr: none
    };
    const Case cases[] = {
        {"constref A, B: Integer", 0, pfConstRef, "A|B", "Integer", nullptr},
        {"CONSTREF V: array of string", 0, pfConstRef | pfArray, "V", "string", nullptr},
        // A word that begins like a modifier is a name.
        {"Constant: Integer; Outer: Word", 1, 0, "Outer", "Word", nullptr},
        // ";" and "=" inside a quoted default split nothing.
        {"const S: string = ';'; N: Integer = 1", 0, pfConst, "S", "string", "';'"},
        {"const S: string = ';'; N: Integer = 1", 1, 0, "N", "Integer", "1"},
        {"A: string = 'x=y'", 0, 0, "A", "string", "'x=y'"},
        {"out Count: Integer = ", 0, pfOut, "Count", "Integer", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.List);
        const std::vector<TParamGroup> groups = SplitParamGroups(QString::fromLatin1(c.List));
        // Group is an index, so the size has to exceed it; stopping here keeps the next line in
        // range.
        ASSERT_GT(groups.size(), static_cast<std::size_t>(c.Group));
        const TParamGroup& g = groups[static_cast<std::size_t>(c.Group)];
        EXPECT_EQ(g.Flags, c.Flags);
        EXPECT_EQ(g.Names.join(QLatin1Char('|')), QString::fromLatin1(c.Names));
        EXPECT_EQ(g.TypeName, QString::fromLatin1(c.Type));
        // fromLatin1 turns nullptr into a null QString, which compares equal to an empty one. A
        // missing default and an empty one therefore differ in HasDefault alone.
        EXPECT_EQ(g.HasDefault, c.Default != nullptr);
        EXPECT_EQ(g.DefaultValue, QString::fromLatin1(c.Default));
    }
}

TEST(TypedEventParams, ConstRefIsAModifierNotPartOfTheName) {
    const TEventParams p =
        TypedEventParams(QStringLiteral("(Sender: TObject; constref Item: TItem; S: string)"));
    EXPECT_EQ(p.InheritedCallArgs, QStringLiteral("(Item, S)"));
    EXPECT_EQ(p.EventCallArgs, QStringLiteral("(Self, Item, S)"));
    TTypeInfo typed;
    typed.Kind = tkMethod;
    typed.Params = ParseParamList(p.ParamText);
    EXPECT_EQ(DeriveEventParams(&typed).ParamText,
              QStringLiteral("(constref Item: TItem; S: string)"));
}

TEST(IsReservedPascalWord, ReadsTheLanguageCataloguesWordsButOut) {
    const QStringList words =
        TTypeCatalogue::LoadFile(QString::fromLatin1(LanguageCatalogue)).List(clReservedWords);
    // Without this an empty list would let the loop pass unnoticed.
    ASSERT_TRUE(words.contains(QStringLiteral("otherwise")));
    for (const QString& word : words) {
        const QByteArray text = word.toUpper().toLatin1();
        // The catalogue lists "out", yet it is expected not to be reserved.
        EXPECT_EQ(IsReservedPascalWord(text), word != QLatin1String("out")) << text.constData();
    }
    EXPECT_FALSE(IsReservedPascalWord("Outer"));
}
