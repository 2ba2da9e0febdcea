/*
 * Checks names, type names, parameter lists and default values typed as Object Pascal text, and
 * hands back either an empty string for acceptable text or a sentence that tells the user what is
 * wrong. Parameter lists and default values take the same path: CommentOrLineProblem screens the
 * raw text, Tokens cuts it up, and TExpressionParser reads constant expressions from the tokens.
 * That order matters, because Tokens counts on the screening having been done. ValueKindOf sorts a
 * type name into a broad kind with the help of the target's catalogue, and DefaultValueProblem
 * compares such a kind with what the parsed literals reveal. The reserved words are loaded once
 * and shared by the name, type and expression checks.
 */
#include "core/PascalNames.h"

#include "platform/TypInfo.h"

#include <QHash>
#include <QStringList>

#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

namespace {

// The language's reserved words, shared by every target's compiler.
const QStringList& ReservedWords() {
    // Static, so the catalogue is loaded on the first call only and outlives the call that hands
    // out a reference.
    static const TTypeCatalogue language =
        TTypeCatalogue::LoadFile(QString::fromLatin1(LanguageCatalogue));
    return language.List(clReservedWords);
}

// The underscore counts as a letter here, so a name may begin with it. Accented and other
// non-ASCII letters do not count, which is why QChar::isLetter would be too generous.
bool IsAsciiLetter(QChar c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool IsAsciiDigit(QChar c) {
    return c >= '0' && c <= '9';
}

} // namespace

// Reports the first problem found, or an empty string when the name can be used. Nothing is
// trimmed, so a leading or trailing blank is a problem too.
QString IdentifierProblem(const QString& Name) {
    if (Name.isEmpty())
        return QStringLiteral("Enter a name.");
    // front() needs a non-empty string, so the empty test has to stay ahead of this one.
    if (IsAsciiDigit(Name.front()))
        return QStringLiteral("A name cannot start with a digit.");
    for (const QChar c : Name) {
        // Only the space gets this message; a tab falls through to the general one below.
        if (c == ' ')
            return QStringLiteral("A name cannot contain blanks.");
        if (!IsAsciiLetter(c) && !IsAsciiDigit(c))
            return QStringLiteral("\"%1\" is not allowed in a name: use letters, digits and \"_\".")
                .arg(c);
    }
    // Pascal ignores letter case, so "Begin" and "BEGIN" are refused just like "begin".
    if (ReservedWords().contains(Name, Qt::CaseInsensitive))
        return QStringLiteral("\"%1\" is a reserved word.").arg(Name);
    return {};
}

bool IsPascalIdentifier(const QString& Name) {
    return IdentifierProblem(Name).isEmpty();
}

// Types, parameter lists and default values ----------------------------------------------------

namespace {

bool IsIdentStart(QChar c) {
    return IsAsciiLetter(c);
}

bool IsIdentChar(QChar c) {
    return IsAsciiLetter(c) || IsAsciiDigit(c);
}

bool IsHexDigit(QChar c) {
    return IsAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool SameWord(const QString& a, const char* b) {
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// What would end a text's place in the unit whatever the text around it: a comment opened or
// closed, or a line broken. what is the text's name in the reason, capitalised at the start.
QString CommentOrLineProblem(const QString& text, const QString& what) {
    if (text.contains(u'\r') || text.contains(u'\n'))
        return what.left(1).toUpper() + what.mid(1) + QStringLiteral(" cannot hold a line break.");
    // A plain search that knows nothing of quotes: 'a//b' is refused although the slashes stand
    // inside a literal. A lone brace is enough, whether it opens or closes.
    for (const char* opener : {"{", "}", "//", "(*", "*)"}) {
        if (text.contains(QLatin1String(opener)))
            return QStringLiteral("\"%1\" is not allowed in %2.").arg(QLatin1String(opener), what);
    }
    return {};
}

// Number is a whole number, decimal or hexadecimal; a fraction or an exponent makes it Real.
// Reserved words arrive as Ident, and it is left to the readers of the tokens to tell them apart.
enum class TTok { Ident, Number, Real, Text, Symbol };

struct TToken {
    TTok Kind;
    // The spelling as typed: a text literal keeps its quotes and # codes, so its length is not the
    // number of characters it stands for.
    QString Text;
    int Chars = 0; // a text literal's characters
};

// The tokens of a text that CommentOrLineProblem passed; problem says why there are none.
std::vector<TToken> Tokens(const QString& s, const QString& what, QString& problem) {
    std::vector<TToken> tokens;
    const qsizetype n = s.size();
    qsizetype i = 0;
    // Looks ahead without a bounds check at each use: past the end it gives a null QChar, which
    // equals none of the characters tested for.
    const auto at = [&](qsizetype k) { return k < n ? s.at(k) : QChar(); };
    // Every turn either moves i forward or returns with problem set, so the loop ends.
    while (i < n) {
        const QChar c = s.at(i);
        const qsizetype start = i;
        if (c == u' ' || c == u'\t') {
            ++i;
        } else if (c.unicode() < 32 || c.unicode() == 0x7F) {
            problem = what.left(1).toUpper() + what.mid(1) +
                      QStringLiteral(" cannot hold a control character.");
            return {};
        } else if (IsIdentStart(c)) {
            while (i < n && IsIdentChar(s.at(i)))
                ++i;
            tokens.push_back({TTok::Ident, s.mid(start, i - start)});
        } else if (IsAsciiDigit(c)) {
            TTok kind = TTok::Number;
            while (i < n && IsAsciiDigit(s.at(i)))
                ++i;
            // The point belongs to the number only when a digit follows. That keeps ranges whole:
            // "1..5" becomes 1, ".." and 5 instead of a broken real.
            if (at(i) == u'.' && IsAsciiDigit(at(i + 1))) {
                kind = TTok::Real;
                for (++i; i < n && IsAsciiDigit(s.at(i));)
                    ++i;
            }
            // The exponent is looked at through e and taken only once a digit is found. In "2E-3"
            // i jumps to the 3 and the token is Real; in "2E+" i stays on the E, and the next
            // check refuses it.
            if (at(i) == u'e' || at(i) == u'E') {
                qsizetype e = i + 1;
                if (at(e) == u'+' || at(e) == u'-')
                    ++e;
                if (IsAsciiDigit(at(e))) {
                    kind = TTok::Real;
                    for (i = e; i < n && IsAsciiDigit(s.at(i));)
                        ++i;
                }
            }
            // A letter, or an underscore, glued to a number is an error, not the start of a new
            // token. The message quotes up to the first wrong character: "12abc" is reported as
            // "12a".
            if (i < n && IsIdentChar(s.at(i))) {
                problem =
                    QStringLiteral("\"%1\" is not a number.").arg(s.mid(start, i + 1 - start));
                return {};
            }
            tokens.push_back({kind, s.mid(start, i - start)});
        } else if (c == u'$') {
            for (++i; i < n && IsHexDigit(s.at(i));)
                ++i;
            // The first half catches a "$" without digits, the second a digit run that goes on as
            // a word, such as "$FG".
            if (i == start + 1 || (i < n && IsIdentChar(s.at(i)))) {
                problem = QStringLiteral("\"$\" starts a hexadecimal number, such as $FF.");
                return {};
            }
            tokens.push_back({TTok::Number, s.mid(start, i - start)});
        } else if (c == u'\'' || c == u'#') {
            // Quoted parts and character codes side by side make one literal: 'a'#13'b'.
            int chars = 0;
            // Each turn reads one piece, quoted or coded, and a blank between pieces ends the
            // literal. For 'a'#13'b' the count goes 1, 2, 3, and a single Text token is made.
            while (at(i) == u'\'' || at(i) == u'#') {
                if (at(i) == u'#') {
                    const qsizetype digits = ++i;
                    if (at(i) == u'$') {
                        for (++i; i < n && IsHexDigit(s.at(i));)
                            ++i;
                    } else {
                        while (i < n && IsAsciiDigit(s.at(i)))
                            ++i;
                    }
                    // digits is the place just after the "#". No movement means nothing followed
                    // it; one step past a "$" means the hexadecimal code has no digits.
                    if (i == digits || (at(digits) == u'$' && i == digits + 1)) {
                        problem = QStringLiteral("\"#\" must be followed by a character code.");
                        return {};
                    }
                    // A code counts as one character however many digits it is written with.
                    ++chars;
                    continue;
                }
                // Starts by stepping over the opening quote and leaves the loop with i on the
                // closing one. A doubled quote stands for one quote character: for 'it''s' the
                // second quote of the pair is skipped to, counted once, and the total is 4.
                for (++i;; ++i) {
                    if (i >= n) {
                        problem = QStringLiteral("A quote is not closed.");
                        return {};
                    }
                    if (s.at(i) == u'\'') {
                        if (at(i + 1) != u'\'')
                            break;
                        ++i;
                    }
                    ++chars;
                }
                // Moves past the closing quote, so that the outer loop can see whether another
                // piece follows directly.
                ++i;
            }
            tokens.push_back({TTok::Text, s.mid(start, i - start), chars});
        } else {
            static const QStringList pairs = {":=", "<=", ">=", "<>", ".."};
            const QString two = s.mid(i, 2);
            // Pairs are tried before single characters; otherwise ":=" would come out as ":" and
            // "=", and ".." as two dots. At the last character two holds just one, which matches
            // no pair.
            if (pairs.contains(two)) {
                tokens.push_back({TTok::Symbol, two});
                i += 2;
                continue;
            }
            if (!QStringLiteral("()[],;:=+-*/.^@<>").contains(c)) {
                problem = QStringLiteral("\"%1\" is not allowed in %2.").arg(c, what);
                return {};
            }
            tokens.push_back({TTok::Symbol, QString(c)});
            ++i;
        }
    }
    return tokens;
}

// What an expression is, as far as its literals tell: Name where it rests on a named constant
// (or a call, or literals of kinds that do not go together), whose type only the compiler knows.
enum class TLit { Int, Real, Text, Nil, Set, Bool, Name };

// Chars means something only while Kind is Text; it is what lets a Char default be held to exactly
// one character.
struct TValue {
    TLit Kind = TLit::Name;
    int Chars = 0; // of a text
};

// The functions the compiler evaluates on constants, which a constant expression may call.
bool IsConstantFunction(const QString& name) {
    static const QStringList names = {"Abs",    "Chr",  "Hi",   "High", "Length", "Lo",
                                      "Low",    "Odd",  "Ord",  "Pred", "Ptr",    "Round",
                                      "SizeOf", "Succ", "Swap", "Trunc"};
    return names.contains(name, Qt::CaseInsensitive);
}

// A constant expression over tokens, from pos on; it stops at the first token that cannot go
// on the expression (a ";" or ")" of a parameter list, say), or sets Problem.
class TExpressionParser {
public:
    TExpressionParser(const std::vector<TToken>& tokens, QString castType)
        : T(tokens), CastType(std::move(castType)) {}

    // A reference, not a copy: the token vector must outlive the parser and stay unchanged while
    // it reads.
    const std::vector<TToken>& T;
    QString CastType; // a cast to this type is a constant expression too
    // The next token to read. A caller may set it to start in the middle of a list and, after a
    // successful Expression, read it to learn where the expression stopped.
    std::size_t Pos = 0;
    // Set through Fail alone, and non-empty whenever Expression returns nothing, so callers can
    // show it as it is.
    QString Problem;

    bool AtEnd() const { return Pos >= T.size(); }
    bool AtSymbol(const char* s) const {
        return !AtEnd() && T[Pos].Kind == TTok::Symbol && T[Pos].Text == QLatin1String(s);
    }
    bool AtWord(const char* w) const {
        return !AtEnd() && T[Pos].Kind == TTok::Ident && SameWord(T[Pos].Text, w);
    }
    bool AtAnyWord(std::initializer_list<const char*> words) const {
        for (const char* w : words) {
            if (AtWord(w))
                return true;
        }
        return false;
    }
    bool AtAnySymbol(std::initializer_list<const char*> symbols) const {
        for (const char* s : symbols) {
            if (AtSymbol(s))
                return true;
        }
        return false;
    }

    // The loosest level of precedence: Expression calls Simple, Simple calls Term, Term calls
    // Factor, each binding tighter than the one before. At most one comparison is read, so in "1 =
    // 2 = 3" reading stops at the second "=" and the caller finds it left over.
    std::optional<TValue> Expression() {
        std::optional<TValue> left = Simple();
        if (!left)
            return std::nullopt;
        if (AtAnySymbol({"=", "<>", "<", ">", "<=", ">="}) || AtWord("in")) {
            ++Pos;
            if (!Simple())
                return std::nullopt;
            // A comparison yields Bool whatever its operands are, even where one of them is a
            // named constant of unknown type.
            return TValue{TLit::Bool};
        }
        return left;
    }

private:
    // Works out the kind of a binary operation, never its value. Name is not a failure: it says
    // that the literals cannot settle the type, and it spreads to whatever the result is combined
    // with.
    static TValue Combine(const TValue& l, const TValue& r, const QString& op) {
        if (l.Kind == TLit::Name || r.Kind == TLit::Name)
            return {TLit::Name};
        const bool numbers = (l.Kind == TLit::Int || l.Kind == TLit::Real) &&
                             (r.Kind == TLit::Int || r.Kind == TLit::Real);
        // Tested before the other operators because "/" gives a real even for two whole numbers: 6
        // / 3 is Real, while 6 div 3 is Int further down.
        if (numbers && op == QLatin1String("/"))
            return {TLit::Real};
        // One real operand is enough: 1 + 2.5 is Real, 1 + 2 is Int.
        if (numbers && QStringList{"+", "-", "*"}.contains(op))
            return {l.Kind == TLit::Real || r.Kind == TLit::Real ? TLit::Real : TLit::Int};
        // "/" has already been dealt with, so what arrives here is div, mod, shl, shr or a bitwise
        // and, or, xor, which keep whole numbers whole.
        if (l.Kind == TLit::Int && r.Kind == TLit::Int)
            return {TLit::Int};
        // Joining adds up the lengths: 'ab' + #13 is a Text of 3 characters and so no longer fits
        // a Char.
        if (l.Kind == TLit::Text && r.Kind == TLit::Text && op == QLatin1String("+"))
            return {TLit::Text, l.Chars + r.Chars};
        if (l.Kind == r.Kind && (l.Kind == TLit::Set || l.Kind == TLit::Bool))
            return l;
        return {TLit::Name};
    }

    // Reads terms joined by the adding operators, from left to right. One sign may stand in front
    // and leaves the kind as it is. When the first Term fails, value is empty, the loop is skipped
    // and the failure is passed on.
    std::optional<TValue> Simple() {
        if (AtAnySymbol({"+", "-"}))
            ++Pos;
        std::optional<TValue> value = Term();
        while (value && (AtAnySymbol({"+", "-"}) || AtAnyWord({"or", "xor"}))) {
            const QString op = T[Pos++].Text;
            const std::optional<TValue> right = Term();
            if (!right)
                return std::nullopt;
            value = Combine(*value, *right, op);
        }
        return value;
    }

    // Binds tighter than Simple: in "1 + 2 * 3" Simple reads the 1, and the call for its right
    // operand takes "2 * 3" as a whole.
    std::optional<TValue> Term() {
        std::optional<TValue> value = Factor();
        while (value &&
               (AtAnySymbol({"*", "/"}) || AtAnyWord({"div", "mod", "and", "shl", "shr"}))) {
            const QString op = T[Pos++].Text;
            const std::optional<TValue> right = Factor();
            if (!right)
                return std::nullopt;
            value = Combine(*value, *right, op);
        }
        return value;
    }

    // Returns the empty result so that a caller can fail in one statement. Only the first problem
    // is kept, as later ones would merely follow from it.
    std::optional<TValue> Fail(const QString& problem) {
        if (Problem.isEmpty())
            Problem = problem;
        return std::nullopt;
    }

    // Reads one operand. Running out of tokens is an error here and not a normal stop, because an
    // operand is due: "1 +" ends up in this branch.
    std::optional<TValue> Factor() {
        if (AtEnd())
            return Fail(QStringLiteral("A value is missing."));
        const TToken& t = T[Pos];
        switch (t.Kind) {
        case TTok::Number:
            ++Pos;
            return TValue{TLit::Int};
        case TTok::Real:
            ++Pos;
            return TValue{TLit::Real};
        case TTok::Text:
            ++Pos;
            return TValue{TLit::Text, t.Chars};
        case TTok::Symbol:
            return SymbolFactor();
        case TTok::Ident:
            break;
        }
        // nil and not are reserved words of the language, so they have to be taken here, ahead of
        // NamedFactor, which turns reserved words away.
        if (AtWord("nil")) {
            ++Pos;
            return TValue{TLit::Nil};
        }
        if (AtWord("not")) {
            ++Pos;
            // Calls Factor, not Term, so "not" covers a single operand: in "not A and B" just the
            // A is negated.
            const std::optional<TValue> operand = Factor();
            if (!operand)
                return std::nullopt;
            // On a whole number "not" flips bits and stays Int; on a Bool it stays Bool. For other
            // kinds the result is left open as Name.
            return operand->Kind == TLit::Int || operand->Kind == TLit::Bool ? *operand
                                                                             : TValue{TLit::Name};
        }
        return NamedFactor();
    }

    std::optional<TValue> SymbolFactor() {
        if (AtSymbol("(")) {
            ++Pos;
            const std::optional<TValue> inner = Expression();
            if (!inner)
                return std::nullopt;
            if (!AtSymbol(")"))
                return Fail(QStringLiteral("A \"(\" is not closed."));
            ++Pos;
            // The inner value is passed on unchanged, so (1 + 2) still counts as Int and ('a') as
            // a Text of one character.
            return inner;
        }
        if (AtSymbol("[")) {
            ++Pos;
            // "[]" is a valid empty set and skips the loop. Otherwise elements or ranges follow,
            // as in [1..5, 9]; their kinds are not compared. After a comma another element is due,
            // so "[1,]" fails on the bracket.
            if (!AtSymbol("]")) {
                for (;;) {
                    if (!Expression())
                        return std::nullopt;
                    if (AtSymbol("..")) {
                        ++Pos;
                        if (!Expression())
                            return std::nullopt;
                    }
                    if (!AtSymbol(","))
                        break;
                    ++Pos;
                }
            }
            if (!AtSymbol("]"))
                return Fail(QStringLiteral("A \"[\" is not closed."));
            ++Pos;
            return TValue{TLit::Set};
        }
        return Fail(QStringLiteral("\"%1\" is out of place.").arg(T[Pos].Text));
    }

    std::optional<TValue> NamedFactor() {
        QString name = T[Pos].Text;
        if (ReservedWords().contains(name, Qt::CaseInsensitive))
            return Fail(QStringLiteral("\"%1\" is a reserved word.").arg(name));
        ++Pos;
        // A dot is taken only together with a name after it; otherwise both stay unread for the
        // caller to judge.
        while (AtSymbol(".") && Pos + 1 < T.size() && T[Pos + 1].Kind == TTok::Ident) {
            name += u'.' + T[Pos + 1].Text;
            Pos += 2;
        }
        if (!AtSymbol("("))
            return TValue{SameWord(name, "True") || SameWord(name, "False") ? TLit::Bool
                                                                            : TLit::Name};
        // name holds the whole dotted name by now, so a cast to a qualified type matches when the
        // type was given in the same form. With an empty CastType no cast gets through, since name
        // is never empty.
        if (!IsConstantFunction(name) && name.compare(CastType, Qt::CaseInsensitive) != 0)
            return Fail(QStringLiteral("%1 cannot be called in a constant.").arg(name));
        ++Pos;
        // At least one argument is required: for "Ord()" Expression meets the ")" and fails.
        for (;;) {
            if (!Expression())
                return std::nullopt;
            if (!AtSymbol(","))
                break;
            ++Pos;
        }
        if (!AtSymbol(")"))
            return Fail(QStringLiteral("A \"(\" is not closed."));
        ++Pos;
        // The result of a call or cast is not worked out, hence Name, which leaves the type check
        // to the compiler.
        return TValue{TLit::Name};
    }
};

// The type's words and dots, or why they are no type identifier.
QString TypeIdentifierProblem(const QStringList& segments) {
    // "string" is a reserved word as well as a type, so it needs this exception ahead of the
    // reserved word test. It holds for the bare word alone, not for a part of a dotted name.
    if (segments.size() == 1 && SameWord(segments.front(), "string"))
        return {};
    for (const QString& segment : segments) {
        // Also protects the front() call below, which needs a non-empty segment.
        if (segment.isEmpty())
            return QStringLiteral("A type name cannot start or end with \".\".");
        if (IsAsciiDigit(segment.front()))
            return QStringLiteral("A type name cannot start with a digit.");
        for (const QChar c : segment) {
            if (c == u' ')
                return QStringLiteral("A type name is one word: it cannot contain blanks.");
            if (!IsIdentChar(c))
                return QStringLiteral("\"%1\" is not allowed in a type name.").arg(c);
        }
        if (ReservedWords().contains(segment, Qt::CaseInsensitive))
            return QStringLiteral("\"%1\" is a reserved word.").arg(segment);
    }
    return {};
}

// Reads "Ident{.Ident}" at pos; the words read, empty when pos holds no identifier.
QStringList QualifiedName(const std::vector<TToken>& t, std::size_t& pos) {
    // pos moves past what was read and stays put when no name is there. A dot without a name
    // behind it is left unread, so the caller reports it as out of place.
    QStringList words;
    if (pos >= t.size() || t[pos].Kind != TTok::Ident)
        return words;
    words << t[pos++].Text;
    while (pos + 1 < t.size() && t[pos].Text == QLatin1String(".") &&
           t[pos + 1].Kind == TTok::Ident) {
        words << t[pos + 1].Text;
        pos += 2;
    }
    return words;
}

} // namespace

// Unlike a parameter list or a default value, a type may not be left blank.
QString TypeNameProblem(const QString& Type) {
    const QString type = Type.trimmed();
    if (type.isEmpty())
        return QStringLiteral("Enter a type.");
    if (type.startsWith(u'^'))
        return QStringLiteral("\"^\" is not allowed in a type name: tick Pointer instead.");
    // Checked ahead of the general rules so that "array of Byte" gets advice that helps, not the
    // complaint about blanks.
    if (type.section(u' ', 0, 0).compare(QLatin1String("array"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("An array type must be declared first: enter its name here.");
    // split keeps empty parts, so ".A", "A." and "A..B" each yield an empty segment that is then
    // reported.
    return TypeIdentifierProblem(type.split(u'.'));
}

// Reads groups of the form "[var|const|out] Name{, Name}[: Type[= Default]]" separated by
// semicolons, and stops at the first problem. Blank text means no parameters and is fine.
QString ParamListProblem(const QString& Text) {
    QString text = Text.trimmed();
    if (text.isEmpty())
        return {};
    // The outer brackets may be left out: "A: Integer" is checked as "(A: Integer)". The test
    // looks for a bracket anywhere, so text with a "(" inside a default, such as "A: Integer =
    // Ord(X)", must bring its own outer pair.
    if (!text.contains(u'('))
        text.prepend(u'(');
    if (!text.contains(u')'))
        text.append(u')');
    const QString what = QStringLiteral("the parameters");
    if (QString problem = CommentOrLineProblem(text, what); !problem.isEmpty())
        return problem;
    QString problem;
    const std::vector<TToken> t = Tokens(text, what, problem);
    if (!problem.isEmpty())
        return problem;
    // Both helpers answer false past the end of the tokens, so pos and pos + 1 can be tested
    // without a check beforehand.
    const auto symbol = [&t](std::size_t pos, const char* s) {
        return pos < t.size() && t[pos].Kind == TTok::Symbol && t[pos].Text == QLatin1String(s);
    };
    const auto word = [&t](std::size_t pos, const char* w) {
        return pos < t.size() && t[pos].Kind == TTok::Ident && SameWord(t[pos].Text, w);
    };
    if (!symbol(0, "("))
        return QStringLiteral("The parameters must start with \"(\".");
    std::size_t pos = 1;
    // Collects names over all groups, so that "A: Integer; a: Byte" is caught as a duplicate
    // despite the letter case.
    QStringList names;
    // "()" is an empty list and goes straight to the closing checks.
    if (!symbol(pos, ")")) {
        for (;;) {
            const bool modified = word(pos, "var") || word(pos, "const") || word(pos, "out");
            if (modified)
                ++pos;
            QStringList group;
            for (;;) {
                if (pos >= t.size() || t[pos].Kind != TTok::Ident)
                    return QStringLiteral("A parameter has no name.");
                const QString name = t[pos++].Text;
                if (const QString bad = IdentifierProblem(name); !bad.isEmpty())
                    return bad;
                if (names.contains(name, Qt::CaseInsensitive))
                    return QStringLiteral("The parameter %1 is named twice.").arg(name);
                names << name;
                group << name;
                if (!symbol(pos, ","))
                    break;
                ++pos;
            }
            if (symbol(pos, ":")) {
                ++pos;
                QStringList type;
                // "array of const" is complete in itself: type is filled with "const", and the
                // name check below, which would refuse that word, is skipped. After any other
                // "array of" an element type name must follow.
                if (word(pos, "array") && word(pos + 1, "of")) {
                    pos += 2;
                    if (word(pos, "const"))
                        type << t[pos++].Text;
                }
                if (type.isEmpty()) {
                    type = QualifiedName(t, pos);
                    if (type.isEmpty())
                        return QStringLiteral("Parameter %1 has no type.").arg(group.last());
                    if (const QString bad = TypeIdentifierProblem(type); !bad.isEmpty())
                        return bad;
                }
                if (symbol(pos, "=")) {
                    // The empty cast type rules out casts in a parameter's default. Only the
                    // syntax is checked; the value's kind is not compared with the parameter's
                    // type.
                    TExpressionParser value(t, QString());
                    value.Pos = pos + 1;
                    if (!value.Expression())
                        return QStringLiteral("The default of %1: %2")
                            .arg(group.last(), value.Problem);
                    // Goes on where the expression stopped, normally at ";" or ")".
                    pos = value.Pos;
                }
            } else if (!modified) {
                // Only a parameter with var, const or out may go without a type, as in "(const
                // Buffer)".
                return QStringLiteral("Parameter %1 has no type.").arg(group.last());
            }
            if (!symbol(pos, ";"))
                break;
            // Another parameter is due after a semicolon, so "(A: Integer;)" is refused for a
            // missing name.
            ++pos;
        }
    }
    // Reached by "(A: Integer = (1)": the text has a ")", so none was added, and the default used
    // it up. This test must come before the next one, which reads t[pos].
    if (pos >= t.size())
        return QStringLiteral("The closing bracket is missing.");
    if (!symbol(pos, ")"))
        return QStringLiteral("\"%1\" is out of place: write (Name: Type; ...).").arg(t[pos].Text);
    // Refuses a result type or anything else behind the list, as in "(A: Integer): Boolean".
    if (pos + 1 < t.size())
        return QStringLiteral("Nothing may follow the closing bracket.");
    return {};
}

TValueKind ValueKindOf(const QString& Type, TTarget Target) {
    // The language's own types, whatever the catalogue lists.
    static const QHash<QString, TValueKind> own = {
        {"integer", TValueKind::Integer},     {"cardinal", TValueKind::Integer},
        {"longint", TValueKind::Integer},     {"longword", TValueKind::Integer},
        {"smallint", TValueKind::Integer},    {"shortint", TValueKind::Integer},
        {"byte", TValueKind::Integer},        {"word", TValueKind::Integer},
        {"int64", TValueKind::LargeInteger},  {"boolean", TValueKind::Boolean},
        {"bytebool", TValueKind::Boolean},    {"wordbool", TValueKind::Boolean},
        {"longbool", TValueKind::Boolean},    {"char", TValueKind::Char},
        {"ansichar", TValueKind::Char},       {"widechar", TValueKind::Char},
        {"real", TValueKind::Float},          {"real48", TValueKind::Float},
        {"single", TValueKind::Float},        {"double", TValueKind::Float},
        {"extended", TValueKind::Float},      {"comp", TValueKind::Float},
        {"currency", TValueKind::Float},      {"tdatetime", TValueKind::Float},
        {"string", TValueKind::String},       {"shortstring", TValueKind::String},
        {"ansistring", TValueKind::String},   {"widestring", TValueKind::String},
        {"pointer", TValueKind::Reference},   {"pchar", TValueKind::Reference},
        {"pansichar", TValueKind::Reference}, {"pwidechar", TValueKind::Reference},
    };
    QString type = Type.trimmed();
    // The prefix is 7 characters long. Without it "System.Integer" finds the same entry as
    // "Integer".
    if (type.startsWith(QLatin1String("System."), Qt::CaseInsensitive))
        type = type.mid(7);
    // The keys are in lower case, so the name has to be lowered to be found in any spelling.
    if (const auto it = own.constFind(type.toLower()); it != own.cend())
        return *it;
    const TTypeCatalogue& catalogue = Catalogue(Target);
    // Classes are looked up by bare name only; a dotted name goes on to the type lookup.
    if (!type.contains(u'.') && catalogue.FindClass(type))
        return TValueKind::Reference;
    const PTypeInfo info = catalogue.FindType(type);
    // Unknown is an answer, not an error: DefaultValueProblem then accepts any constant that
    // parses.
    if (!info)
        return TValueKind::Unknown;
    switch (info->Kind) {
    case tkInteger:
        return TValueKind::Integer;
    case tkInt64:
        return TValueKind::LargeInteger;
    case tkChar:
    case tkWChar:
        return TValueKind::Char;
    case tkEnumeration:
        return TValueKind::Enumeration;
    case tkSet:
        return TValueKind::Set;
    case tkFloat:
        return TValueKind::Float;
    case tkString:
    case tkLString:
    case tkWString:
        return TValueKind::String;
    case tkUnknown: // pointers and class references
    case tkClass:
    case tkMethod:
    case tkInterface:
        return TValueKind::Reference;
    // These kinds have no counterpart among the value kinds and end as Unknown.
    case tkVariant:
    case tkArray:
    case tkRecord:
    case tkDynArray:
        break;
    }
    return TValueKind::Unknown;
}

// Says yes for the ordinal kinds and sets. LargeInteger is left out along with floats, strings and
// references, although it too holds whole numbers.
bool TakesDefaultDirective(TValueKind Kind) {
    switch (Kind) {
    case TValueKind::Integer:
    case TValueKind::Boolean:
    case TValueKind::Char:
    case TValueKind::Enumeration:
    case TValueKind::Set:
        return true;
    default:
        return false;
    }
}

// Checks the form first and then whether the constant suits Kind. TypeText serves the messages and
// names the one type a cast may use.
QString DefaultValueProblem(const QString& Value, const QString& TypeText, TValueKind Kind) {
    const QString what = QStringLiteral("a default value");
    // Refused even inside quotes, as the search looks at the raw text.
    if (Value.contains(u';'))
        return QStringLiteral("\";\" is not allowed in a default value.");
    if (QString problem = CommentOrLineProblem(Value, what); !problem.isEmpty())
        return problem;
    QString problem;
    const std::vector<TToken> tokens = Tokens(Value, what, problem);
    if (!problem.isEmpty())
        return problem;
    // Empty text or blanks alone mean that no default is given, which is fine.
    if (tokens.empty())
        return {};
    TExpressionParser parser(tokens, TypeText);
    const std::optional<TValue> value = parser.Expression();
    if (!value)
        return parser.Problem;
    // The parser stops quietly at what it cannot use, so leftovers must be looked for here: "10
    // 20" parses as 10 and leaves the 20.
    if (!parser.AtEnd())
        return QStringLiteral("The default value must be one constant, such as 10 or 'text'.");

    const TLit lit = value->Kind;
    const auto must = [&TypeText](const char* expected) {
        return QStringLiteral("The default of %1 must be %2.")
            .arg(TypeText, QLatin1String(expected));
    };
    // A named constant, call or cast gets the benefit of the doubt for every kind but Reference,
    // as its type cannot be told from the text.
    const bool named = lit == TLit::Name;
    switch (Kind) {
    case TValueKind::Unknown:
        return {};
    case TValueKind::Integer:
    case TValueKind::LargeInteger:
        return named || lit == TLit::Int ? QString() : must("a whole number");
    case TValueKind::Float:
        // A whole number will do for a float, but not the other way round: 1.5 is refused for an
        // Integer.
        return named || lit == TLit::Int || lit == TLit::Real ? QString() : must("a number");
    case TValueKind::String:
        return named || lit == TLit::Text ? QString() : must("a text in quotes, such as 'abc'");
    case TValueKind::Char:
        // Counts characters, not source length: 'a', #13 and '''' each have one and pass, while ''
        // has none and 'ab' has two.
        return named || (lit == TLit::Text && value->Chars == 1)
                   ? QString()
                   : must("one character in quotes, such as 'a'");
    case TValueKind::Boolean:
        return named || lit == TLit::Bool ? QString() : must("True or False");
    case TValueKind::Enumeration:
        // No literal stands for an enumeration value, so 1 and True are both refused and a name is
        // needed.
        return named ? QString() : must("one of its values, by name");
    case TValueKind::Set:
        return named || lit == TLit::Set ? QString() : must("a set, such as [] or [a, b]");
    case TValueKind::Reference:
        // The strictest case: even a named constant is refused, and only nil itself passes.
        return lit == TLit::Nil ? QString() : must("nil");
    }
    return {};
}
