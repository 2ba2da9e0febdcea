// The standins block: Pascal declarations for the stand-in units the unit check compiles
// against, beyond what the catalogue's classes and types say.
#include "platform/TypInfoParserInternal.h"

#include <utility>

namespace TypInfoParserInternal {

// Reads the standins block into the StandIns part of the catalogue data. The heading may appear
// once; it records its line and switches the parser to this block. Each fact line is then split
// into words, the first of which picks the form: names are checked as identifiers, while Pascal
// text is cut from the original line so that its inner spacing survives. Nothing here looks a name
// up among the catalogue's classes or types, and a malformed line throws through Fail.
void TCatalogueParser::ReadStandInsHeading(const QString& line, int number) {
    if (Words(line).size() != 1)
        Fail(number, QStringLiteral("syntax error: expected 'standins' alone on its line"));
    if (FStandInsLine)
        Fail(number,
             QStringLiteral("duplicate standins block (first on line %1)").arg(FStandInsLine));
    FStandInsLine = number;
    FBlock = TBlock::StandIns;
}

// One fact of the standins block: its word, the names it takes, then Pascal text (a
// declaration, and for a method or routine its body after " | ").
void TCatalogueParser::ReadStandIn(const QString& line, int number) {
    // The line must hold at least one word, since front() on an empty list is undefined.
    const QStringList w = Words(line);
    const QString& kind = w.front();
    // Checks the words after the kind, w[1] to w[count], so the branches can index them
    // afterwards. Extra words pass, because Pascal text may follow; forms without such text
    // compare w.size() themselves.
    auto names = [&](int count, const char* form) {
        if (w.size() < count + 1)
            Fail(number,
                 QStringLiteral("syntax error: expected '%1'").arg(QString::fromLatin1(form)));
        for (int i = 1; i <= count; ++i) {
            if (!IsIdent(w[i]))
                Fail(number, QStringLiteral("syntax error: bad name %1").arg(Quoted(w[i])));
        }
    };
    // The text after the first count words, as written.
    auto textAfter = [&](int count, const char* form) {
        qsizetype at = 0;
        for (int i = 0; i < count; ++i) {
            // Searching on from the end of the previous word finds each word at its own place even
            // when an earlier one contains it. In "const U X = 1;" with count 2, at goes from 0 to
            // 5 to 7, leaving "X = 1;".
            at = line.indexOf(w[i], at) + w[i].size();
        }
        const QString text = line.mid(at).trimmed();
        if (text.isEmpty())
            Fail(number,
                 QStringLiteral("syntax error: expected '%1'").arg(QString::fromLatin1(form)));
        return text;
    };
    auto split = [&](const QString& text, const char* form) {
        // Cuts at the first bar with a space on both sides, so later bars stay in the body. As the
        // text arrives trimmed, a bar at its very start or end does not match, and neither half
        // can come out empty.
        const qsizetype bar = text.indexOf(QStringLiteral(" | "));
        if (bar < 0)
            Fail(number,
                 QStringLiteral("syntax error: expected '%1'").arg(QString::fromLatin1(form)));
        return std::pair(text.left(bar).trimmed(), text.mid(bar + 3).trimmed());
    };
    TStandIns& facts = d.StandIns;
    if (kind == QLatin1String("type")) {
        constexpr const char* form = "type <unit> <name> = <declaration>;";
        // Only the unit is checked as a word, because the type's name may touch the equals sign:
        // "type U T=Integer;" has "T=Integer;" as its third word.
        names(1, form);
        const QString text = textAfter(2, form);
        const QString name = text.section(u'=', 0, 0).trimmed();
        // Without an equals sign section() returns the whole text, so a lone "T" would pass as a
        // name; hence the second test.
        if (!IsIdent(name) || !text.contains(u'='))
            Fail(number,
                 QStringLiteral("syntax error: expected '%1'").arg(QString::fromLatin1(form)));
        facts.Types.push_back({w[1], name, text});
    } else if (kind == QLatin1String("parent")) {
        names(2, "parent <class> <parent>");
        if (w.size() != 3)
            Fail(number, QStringLiteral("syntax error: expected 'parent <class> <parent>'"));
        facts.Parents.push_back({w[1], w[2]});
    } else if (kind == QLatin1String("class")) {
        names(2, "class <unit> <class>");
        if (w.size() != 3)
            Fail(number, QStringLiteral("syntax error: expected 'class <unit> <class>'"));
        facts.Classes.push_back({w[1], w[2]});
    } else if (kind == QLatin1String("method")) {
        constexpr const char* form = "method <class> <public|protected> <declaration> | <body>";
        names(1, form);
        // The size test comes first to keep w[2] in range.
        if (w.size() < 3 || (w[2] != QLatin1String("public") && w[2] != QLatin1String("protected")))
            Fail(number,
                 QStringLiteral("syntax error: expected '%1'").arg(QString::fromLatin1(form)));
        const auto [declaration, body] = split(textAfter(3, form), form);
        // The visibility is stored as a flag, true for protected.
        facts.Methods.push_back({w[1], w[2] == QLatin1String("protected"), declaration, body});
    } else if (kind == QLatin1String("event")) {
        names(3, "event <class> <event> <type>");
        if (w.size() != 4)
            Fail(number, QStringLiteral("syntax error: expected 'event <class> <event> <type>'"));
        facts.Events.push_back({w[1], w[2], w[3]});
    } else if (kind == QLatin1String("routine")) {
        constexpr const char* form = "routine <unit> <declaration> | <body>";
        names(1, form);
        const auto [declaration, body] = split(textAfter(2, form), form);
        facts.Routines.push_back({w[1], declaration, body});
    } else if (kind == QLatin1String("const")) {
        constexpr const char* form = "const <unit> <name> = <value>;";
        names(1, form);
        // The name stays part of the stored text and is not checked on its own.
        facts.Consts.push_back({w[1], textAfter(2, form)});
    } else {
        Fail(number, QStringLiteral("syntax error: unknown stand-in %1").arg(Quoted(kind)));
    }
}

} // namespace TypInfoParserInternal
