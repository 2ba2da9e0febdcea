/*
 * Cuts Pascal source into tokens that hold a kind, a position and a length but no text; TokenText
 * takes the text from the source, so the same bytes must still be there when a token is read.
 * TLexer works in one pass: Run skips blanks and notes where a token starts, and Read chooses the
 * rule from the next bytes and moves Pos past the token. Text that fits no rule becomes an Invalid
 * token and the pass goes on; InvalidTokenReason words the message from that token afterwards.
 * Comments and directives are tokens too. Reserved words are ordinary identifiers here, told apart
 * by IsReservedPascalWord.
 */
#include "core/PascalLexer.h"

#include "platform/TypInfo.h"

#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// ASCII letters and the underscore. A byte of a longer UTF-8 sequence is no letter, so outside
// strings and comments such a character ends up as an Invalid token.
bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsHexDigit(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool IsIdentChar(char c) {
    return IsLetter(c) || IsDigit(c);
}

// Changes ASCII letters alone and keeps the byte count, so lengths can be compared before the
// letters are.
char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The language catalogue's reserved words in lower case, sorted for a binary search. Delphi
// reserves "out", but Free Pascal's Delphi mode takes it for a name where it is no parameter's
// modifier, and the parser reads it so.
struct TReservedWords {
    std::vector<std::string> Sorted;
    // Length in bytes of the longest word, which lets a lookup refuse longer ones without copying
    // them.
    qsizetype Longest = 0;
};

// The catalogue file is loaded at the first call and the sorted list is kept for the rest of the
// run.
const TReservedWords& ReservedWords() {
    static const TReservedWords words = [] {
        TReservedWords w;
        const TTypeCatalogue language =
            TTypeCatalogue::LoadFile(QString::fromLatin1(LanguageCatalogue));
        for (const QString& word : language.List(clReservedWords)) {
            std::string lower = word.toLower().toStdString();
            if (lower == "out")
                continue;
            // The length has to be taken before the string is moved into the list.
            w.Longest = std::max(w.Longest, static_cast<qsizetype>(lower.size()));
            w.Sorted.push_back(std::move(lower));
        }
        std::sort(w.Sorted.begin(), w.Sorted.end());
        return w;
    }();
    return words;
}

// Read must move Pos forward each time, or Run would not end. Line and LineStart are kept by Step
// alone, so code that advances Pos directly must not pass a line break.
class TLexer {
public:
    explicit TLexer(QByteArrayView source) : S(source) {}

    std::vector<TPasToken> Run() {
        std::vector<TPasToken> tokens;
        // A guess of one token per four bytes, to save reallocations; the vector still grows when
        // there are more.
        tokens.reserve(static_cast<std::size_t>(S.size() / 4));
        while (SkipBlanks()) {
            TPasToken t;
            // The position is recorded before Read, because a comment over several lines changes
            // Line and LineStart.
            t.Offset = Pos;
            t.Line = Line;
            t.Column = static_cast<int>(Chars(LineStart, Pos)) + 1;
            // The new token is not in the list yet, so the last entry Read sees is the one before
            // it.
            t.Kind = Read(tokens);
            t.Length = Pos - t.Offset;
            tokens.push_back(t);
        }
        return tokens;
    }

private:
    QByteArrayView S;
    qsizetype Pos = 0;
    int Line = 1;
    qsizetype LineStart = 0;

    // The '\0' past the end lets the rules look ahead without testing the length. A NUL byte in
    // the source looks the same, so a loop that must tell them apart compares Pos with the size.
    char At(qsizetype i) const { return i < S.size() ? S[i] : '\0'; }

    // Characters, not bytes: UTF-8 continuation bytes do not count.
    qsizetype Chars(qsizetype from, qsizetype to) const {
        qsizetype n = 0;
        for (qsizetype i = from; i < to; ++i)
            if ((static_cast<unsigned char>(S[i]) & 0xC0) != 0x80)
                ++n;
        return n;
    }

    // Steps over one byte, counting line breaks (CR LF as one).
    void Step() {
        const char c = S[Pos++];
        // In CR LF the CR is passed without counting and the LF counts, which puts LineStart after
        // both. A CR on its own counts as a line break.
        if (c == '\n' || (c == '\r' && At(Pos) != '\n')) {
            ++Line;
            LineStart = Pos;
        }
    }

    // False at the end of the source.
    bool SkipBlanks() {
        // Control characters count as blanks. Without the cast, UTF-8 bytes would be negative
        // where char is signed and would be skipped as well.
        while (Pos < S.size() && static_cast<unsigned char>(S[Pos]) <= ' ')
            Step();
        return Pos < S.size();
    }

    // Leaves Pos behind the closing text. When that is missing the rest of the source is consumed,
    // so an unclosed comment becomes one Invalid token reaching to the end.
    bool SkipUntil(std::string_view close) {
        while (Pos < S.size()) {
            if (S.sliced(Pos).startsWith(QByteArrayView(close.data(), close.size()))) {
                Pos += static_cast<qsizetype>(close.size());
                return true;
            }
            Step();
        }
        return false;
    }

    // ^X with a character after the caret that can be one (a name's first letter is not).
    bool CaretCharacterAhead() const {
        const char c = At(Pos + 1);
        if (!(IsLetter(c) || c == '@' || c == '[' || c == '\\' || c == ']' || c == '^'))
            return false;
        return !(IsLetter(c) && IsIdentChar(At(Pos + 2)));
    }

    // A control character written ^M where a value may stand: not after a name, a closing
    // bracket or another caret, where the caret dereferences, and not before a name (^TFoo).
    bool CaretIsCharacter(const std::vector<TPasToken>& tokens) const {
        if (!CaretCharacterAhead())
            return false;
        for (auto it = tokens.rbegin(); it != tokens.rend(); ++it) {
            if (it->Kind == TPasTokenKind::Comment || it->Kind == TPasTokenKind::Directive)
                continue;
            // After a reserved word such as "then" a value may start, so the caret is a character.
            // After a plain name, one escaped with "&", or nil, it dereferences.
            if (it->Kind == TPasTokenKind::Identifier)
                return TokenText(S, *it).front() != '&' && !IsPascalWord(S, *it, "nil") &&
                       IsReservedPascalWord(TokenText(S, *it));
            if (it->Kind == TPasTokenKind::Symbol) {
                const QByteArrayView text = TokenText(S, *it);
                return text != ")" && text != "]" && text != "^";
            }
            return it->Kind != TPasTokenKind::Number;
        }
        // No token but comments and directives stands before the caret, so there is nothing to
        // dereference.
        return true;
    }

    // Quoted pieces, #n and ^X characters that follow each other without a blank make one
    // string. Invalid when a quote is left open at the line's end.
    TPasTokenKind ReadString() {
        // 'It''s'#13#10^M is one string token: each turn of the loop takes one piece, and the
        // first character that starts no further piece ends it.
        for (bool first = true;; first = false) {
            const char c = At(Pos);
            if (c == '\'') {
                ++Pos;
                for (;;) {
                    const char d = At(Pos);
                    // Pos stays on the line break, so that SkipBlanks passes it through Step and
                    // the line is counted.
                    if (Pos >= S.size() || d == '\r' || d == '\n')
                        return TPasTokenKind::Invalid;
                    ++Pos;
                    if (d == '\'') {
                        // Two quotes in a row stand for one quote inside the string, so the piece
                        // goes on after them.
                        if (At(Pos) != '\'')
                            break;
                        ++Pos;
                    }
                }
            } else if (c == '#') {
                if (IsDigit(At(Pos + 1))) {
                    Pos += 2;
                    while (IsDigit(At(Pos)))
                        ++Pos;
                } else if (At(Pos + 1) == '$' && IsHexDigit(At(Pos + 2))) {
                    Pos += 3;
                    while (IsHexDigit(At(Pos)))
                        ++Pos;
                } else {
                    // A "#" without a code is Invalid by itself. After an earlier piece the string
                    // ends before it, so 'a'# gives a String and then an Invalid token.
                    if (first) {
                        ++Pos;
                        return TPasTokenKind::Invalid;
                    }
                    return TPasTokenKind::String;
                }
            } else if (c == '^' && (first || CaretCharacterAhead())) {
                Pos += 2;
            } else {
                return TPasTokenKind::String;
            }
        }
    }

    TPasTokenKind ReadNumber() {
        const char c = At(Pos);
        auto run = [this](bool (*digit)(char)) {
            const qsizetype from = Pos;
            while (digit(At(Pos)))
                ++Pos;
            return Pos > from;
        };
        if (c == '$') {
            ++Pos;
            return run(IsHexDigit) ? TPasTokenKind::Number : TPasTokenKind::Invalid;
        }
        if (c == '%') {
            ++Pos;
            return run([](char d) { return d == '0' || d == '1'; }) ? TPasTokenKind::Number
                                                                    : TPasTokenKind::Invalid;
        }
        if (c == '&') {
            ++Pos;
            // Stops at the first digit that is not octal: "&18" gives the numbers "&1" and "8".
            run([](char d) { return d >= '0' && d <= '7'; });
            return TPasTokenKind::Number;
        }
        run(IsDigit);
        // "1..9" is a range, not the real "1." followed by ".9".
        if (At(Pos) == '.' && IsDigit(At(Pos + 1))) {
            ++Pos;
            run(IsDigit);
        }
        if (Lower(At(Pos)) == 'e') {
            const qsizetype sign = (At(Pos + 1) == '+' || At(Pos + 1) == '-') ? 1 : 0;
            // The "e" belongs to the number only when digits follow, with or without a sign:
            // "2.5E-3" is one token, while "1else" is the number 1 and a word.
            if (IsDigit(At(Pos + 1 + sign))) {
                Pos += 1 + sign;
                run(IsDigit);
            }
        }
        return TPasTokenKind::Number;
    }

    // The order of the rules matters: comments come before symbols, since "(*" and "//" begin with
    // characters that are symbols too, and "&" is settled by what follows it, a letter for an
    // escaped name or an octal digit for a number.
    TPasTokenKind Read(const std::vector<TPasToken>& tokens) {
        const char c = At(Pos);
        const char d = At(Pos + 1);
        if (c == '{') {
            const bool directive = d == '$';
            return SkipUntil("}") ? (directive ? TPasTokenKind::Directive : TPasTokenKind::Comment)
                                  : TPasTokenKind::Invalid;
        }
        if (c == '(' && d == '*') {
            const bool directive = At(Pos + 2) == '$';
            // Stepping over the opening first keeps its star from closing the comment: "(*)" is
            // still open.
            Pos += 2;
            return SkipUntil("*)") ? (directive ? TPasTokenKind::Directive : TPasTokenKind::Comment)
                                   : TPasTokenKind::Invalid;
        }
        if (c == '/' && d == '/') {
            while (Pos < S.size() && S[Pos] != '\r' && S[Pos] != '\n')
                ++Pos;
            return TPasTokenKind::Comment;
        }
        if (IsLetter(c) || (c == '&' && IsLetter(d))) {
            ++Pos;
            while (IsIdentChar(At(Pos)))
                ++Pos;
            return TPasTokenKind::Identifier;
        }
        if (IsDigit(c) || (c == '$' && IsHexDigit(d)) || (c == '%' && (d == '0' || d == '1')) ||
            (c == '&' && d >= '0' && d <= '7'))
            return ReadNumber();
        if (c == '\'' || c == '#' || (c == '^' && CaretIsCharacter(tokens))) {
            const qsizetype from = Pos;
            const TPasTokenKind kind = ReadString();
            if (Pos == from)
                ++Pos;
            return kind;
        }
        static constexpr std::array<std::string_view, 14> pairs = {
            ":=", "<=", ">=", "<>", "..", "(.", ".)", "**", "><", "+=", "-=", "*=", "/=", "@@"};
        // Pairs are tried before single characters, or ":=" would come out as ":" and "=".
        for (std::string_view pair : pairs)
            if (c == pair[0] && d == pair[1]) {
                Pos += 2;
                return TPasTokenKind::Symbol;
            }
        static constexpr std::string_view singles = "+-*/=<>()[].,;:^@";
        if (singles.find(c) != std::string_view::npos) {
            ++Pos;
            return TPasTokenKind::Symbol;
        }
        // One character, whole: a UTF-8 sequence is not cut.
        ++Pos;
        while (Pos < S.size() && (static_cast<unsigned char>(S[Pos]) & 0xC0) == 0x80)
            ++Pos;
        return TPasTokenKind::Invalid;
    }
};

} // namespace

std::vector<TPasToken> TokenizePascal(QByteArrayView source) {
    return TLexer(source).Run();
}

QByteArrayView TokenText(QByteArrayView source, const TPasToken& token) {
    return source.sliced(token.Offset, token.Length);
}

QByteArrayView IdentifierName(QByteArrayView source, const TPasToken& token) {
    const QByteArrayView text = TokenText(source, token);
    return (!text.isEmpty() && text.front() == '&') ? text.sliced(1) : text;
}

// lowerWord must be given in lower case, as just the source side is converted. An escaped "&nil"
// does not match "nil", because the "&" counts in the token's length.
bool IsPascalWord(QByteArrayView source, const TPasToken& token, QByteArrayView lowerWord) {
    if (token.Kind != TPasTokenKind::Identifier || token.Length != lowerWord.size())
        return false;
    for (qsizetype i = 0; i < lowerWord.size(); ++i)
        if (Lower(source[token.Offset + i]) != lowerWord[i])
            return false;
    return true;
}

bool IsReservedPascalWord(QByteArrayView word) {
    const TReservedWords& reserved = ReservedWords();
    if (word.size() > reserved.Longest)
        return false;
    // The word is lowered in a buffer that needs no heap memory up to 32 bytes, and std::less<>
    // compares the view with the stored strings directly, so a lookup builds no std::string.
    QVarLengthArray<char, 32> lower(word.size());
    for (qsizetype i = 0; i < word.size(); ++i)
        lower[i] = Lower(word[i]);
    return std::binary_search(
        reserved.Sorted.begin(), reserved.Sorted.end(),
        std::string_view(lower.data(), static_cast<std::size_t>(lower.size())), std::less<>());
}

// Meant for Invalid tokens: the reason follows from the opening characters alone, so a closed
// comment would get the same answer. What has no such opening is a stray character, which the
// message quotes.
QString InvalidTokenReason(QByteArrayView source, const TPasToken& token) {
    const QByteArrayView text = TokenText(source, token);
    if (text.startsWith("{") || text.startsWith("(*"))
        return QStringLiteral("the comment is not closed");
    if (text.startsWith("'"))
        return QStringLiteral("the string is not closed on its line");
    if (text.startsWith("#"))
        return QStringLiteral("'#' must be followed by a character code");
    return QStringLiteral("unexpected character '%1'").arg(QString::fromUtf8(text));
}
