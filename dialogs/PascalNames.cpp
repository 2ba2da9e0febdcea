/*
 * Tests a name against the Object Pascal identifier rules and words the first broken one for the
 * user. IdentifierProblem holds the whole rule: it goes from the empty name through the single
 * characters to the reserved words, and the first check that fails gives the message.
 * IsPascalIdentifier only asks whether that message is empty, so the two answers cannot drift
 * apart. Nothing is kept between calls except the word list, which is built once and then only
 * read.
 */
#include "dialogs/PascalNames.h"

#include <QStringList>

namespace {

// The language's reserved words, plus "otherwise", which Free Pascal reserves as well.
const QStringList& ReservedWords() {
    // Built at the first call and shared by later ones, which is why a reference can be returned.
    // IdentifierProblem compares without regard to case, so an entry matches however the user
    // types it.
    static const QStringList words = {"and",
                                      "array",
                                      "as",
                                      "asm",
                                      "begin",
                                      "case",
                                      "class",
                                      "const",
                                      "constructor",
                                      "destructor",
                                      "dispinterface",
                                      "div",
                                      "do",
                                      "downto",
                                      "else",
                                      "end",
                                      "except",
                                      "exports",
                                      "file",
                                      "finalization",
                                      "finally",
                                      "for",
                                      "function",
                                      "goto",
                                      "if",
                                      "implementation",
                                      "in",
                                      "inherited",
                                      "initialization",
                                      "inline",
                                      "interface",
                                      "is",
                                      "label",
                                      "library",
                                      "mod",
                                      "nil",
                                      "not",
                                      "object",
                                      "of",
                                      "or",
                                      "otherwise",
                                      "out",
                                      "packed",
                                      "procedure",
                                      "program",
                                      "property",
                                      "raise",
                                      "record",
                                      "repeat",
                                      "resourcestring",
                                      "set",
                                      "shl",
                                      "shr",
                                      "string",
                                      "then",
                                      "threadvar",
                                      "to",
                                      "try",
                                      "type",
                                      "unit",
                                      "until",
                                      "uses",
                                      "var",
                                      "while",
                                      "with",
                                      "xor"};
    return words;
}

// The underscore counts as a letter here, so it may also start a name. The ranges are spelled out
// because QChar::isLetter would accept letters such as "é" as well.
bool IsAsciiLetter(QChar c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// QChar::isDigit would take the decimal digits of other scripts too.
bool IsAsciiDigit(QChar c) {
    return c >= '0' && c <= '9';
}

} // namespace

QString IdentifierProblem(const QString& Name) {
    if (Name.isEmpty())
        return QStringLiteral("Enter a name.");
    // front() needs a non-empty string, which the check above ensures. "2Button" stops here, while
    // "Button2" passes.
    if (IsAsciiDigit(Name.front()))
        return QStringLiteral("A name cannot start with a digit.");
    for (const QChar c : Name) {
        // A blank quoted in the general message below would be hard to see, so it is caught first.
        // "My Button" ends here at its third character.
        if (c == ' ')
            return QStringLiteral("A name cannot contain blanks.");
        if (!IsAsciiLetter(c) && !IsAsciiDigit(c))
            return QStringLiteral("\"%1\" is not allowed in a name: use letters, digits and \"_\".")
                .arg(c);
    }
    // The whole name must equal an entry: "Begin" is refused, "BeginUpdate" is not.
    if (ReservedWords().contains(Name, Qt::CaseInsensitive))
        return QStringLiteral("\"%1\" is a reserved word.").arg(Name);
    // The empty string is the sign for a valid name that IsPascalIdentifier relies on, so a
    // refusal must have a text.
    return {};
}

bool IsPascalIdentifier(const QString& Name) {
    return IdentifierProblem(Name).isEmpty();
}
