// The parser class, shared so that its declaration reading (PascalParser.cpp) and its skipping
// of routine bodies and statements (PascalParserBodies.cpp) can live in separate files.
#pragma once

#include "core/PascalLexer.h"
#include "core/PascalParser.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace PascalParserInternal {

// Thrown by Fail and FailUnclosed. Offset counts bytes from the start of the source; Place turns
// such an offset into a line and a column.
struct TSyntaxError {
    QString Message;
    qsizetype Offset = 0;
};

using Words = std::initializer_list<const char*>;

const Words RoutineWords = {"procedure", "function", "constructor", "destructor"};
// ParseBlock hands a token in this list to SkipLocalDeclarations, which steps over it and stops at
// the next one at level 0. One call therefore covers one section, and "const A = 1; var B: Byte;"
// takes two.
const Words SectionWords = {"var", "const", "type", "label", "threadvar", "resourcestring"};
const Words MethodDirectives = {
    "abstract", "assembler", "cdecl",       "deprecated",   "dispid",   "dynamic",  "experimental",
    "export",   "external",  "far",         "final",        "forward",  "inline",   "library",
    "local",    "message",   "near",        "nostackframe", "overload", "override", "pascal",
    "platform", "register",  "reintroduce", "safecall",     "static",   "stdcall",  "unimplemented",
    "varargs",  "virtual",   "winapi"};
// Directives whose argument runs up to the next ';'.
const Words DirectivesWithArgument = {"message", "dispid", "external", "deprecated"};
const Words CallingConventions = {"cdecl", "pascal", "register", "safecall", "stdcall", "winapi"};
const Words PropertySpecifiers = {"index",    "read",      "write",      "stored",
                                  "default",  "nodefault", "implements", "dispid",
                                  "readonly", "writeonly", "add",        "remove"};
const Words Hints = {"deprecated", "platform", "library", "experimental"};

// A recursive descent parser over one cursor, P. A parsing method starts with P on the first token
// of its construct and moves it forward as it reads; the Ahead tests and the token helpers that
// take an index look without moving it. A syntax error leaves through a TSyntaxError, so the
// callers in between check no result.
class TParser {
public:
    explicit TParser(TParsedUnit& unit) : U(unit), Src(unit.Source) {
        // Src is a view of the unit's Source, and the tokens are offsets into it: Source must
        // neither change nor go away while the parser is in use.
        All = TokenizePascal(Src);
        Sig.reserve(All.size());
        // Sig keeps indexes rather than copies, so that a method can step from a grammar token to
        // its neighbours in All. RoutineRange does so to find the comments that follow a routine
        // on its last line.
        for (std::size_t i = 0; i < All.size(); ++i)
            if (All[i].Kind != TPasTokenKind::Comment && All[i].Kind != TPasTokenKind::Directive)
                Sig.push_back(i);
        // With the source's size as its offset, End lets an error or a range that runs to the end
        // of the source use Tok(P).Offset like any other.
        End.Offset = Src.size();
    }

    void Run();

private:
    TParsedUnit& U;
    QByteArrayView Src;
    std::vector<TPasToken> All;
    std::vector<std::size_t> Sig; // the tokens the grammar sees: no comments, no directives
    std::size_t P = 0;            // the current one, an index into Sig
    TPasToken End;                // stands for the end of the source

    // ---- Tokens

    bool AtEnd(std::size_t i) const { return i >= Sig.size(); }
    // An index outside Sig gives End instead of reading out of bounds, so looking ahead with P + 1
    // needs no check. P - 1 at P = 0 wraps to a huge index and gives End too.
    const TPasToken& Tok(std::size_t i) const { return AtEnd(i) ? End : All[Sig[i]]; }
    QByteArrayView Text(std::size_t i) const { return TokenText(Src, Tok(i)); }

    bool Word(std::size_t i, const char* word) const {
        return !AtEnd(i) && IsPascalWord(Src, Tok(i), QByteArrayView(word));
    }
    bool WordIn(std::size_t i, const Words& words) const {
        return std::any_of(words.begin(), words.end(), [&](const char* w) { return Word(i, w); });
    }
    // The whole token has to equal symbol: "(" does not match a "(." token, which is why
    // SkipNested asks for both.
    bool Sym(std::size_t i, const char* symbol) const {
        return !AtEnd(i) && Tok(i).Kind == TPasTokenKind::Symbol && Text(i) == symbol;
    }
    // A name that may be declared: an identifier that is escaped or not reserved.
    bool IsName(std::size_t i) const {
        return !AtEnd(i) && Tok(i).Kind == TPasTokenKind::Identifier &&
               (Text(i).front() == '&' || !IsReservedPascalWord(Text(i)));
    }
    QString Name(std::size_t i) const { return QString::fromUtf8(IdentifierName(Src, Tok(i))); }
    QString Lower(std::size_t i) const { return QString::fromUtf8(Text(i)).toLower(); }

    // The source from token first up to (not including) token end, as written.
    QString Between(std::size_t first, std::size_t end) const {
        // Also keeps end - 1 from wrapping when end is 0. The slice is taken from the source, so
        // blanks and comments between the tokens stay in it.
        if (end <= first)
            return {};
        const qsizetype from = Tok(first).Offset;
        return QString::fromUtf8(
            Src.sliced(from, Tok(end - 1).Offset + Tok(end - 1).Length - from));
    }

    TSourceRange RangeOf(std::size_t first, std::size_t end) const {
        TSourceRange r;
        // An empty span gives a default range; ParseRoutine tests for that with IsEmpty before it
        // moves the start of a body.
        if (end <= first)
            return r;
        r.Begin = Tok(first).Offset;
        r.Line = Tok(first).Line;
        r.Column = Tok(first).Column;
        r.End = Tok(end - 1).Offset + Tok(end - 1).Length;
        r.EndLine = Tok(end - 1).Line;
        return r;
    }

    // Line and column of a byte offset, for an error at the end of the source.
    void Place(qsizetype offset, int& line, int& column) const {
        line = 1;
        qsizetype lineStart = 0;
        // A "\r\n" pair counts once, at its '\n'; a lone '\r' counts as a line break of its own.
        for (qsizetype i = 0; i < offset && i < Src.size(); ++i)
            if (Src[i] == '\n' || (Src[i] == '\r' && (i + 1 >= Src.size() || Src[i + 1] != '\n'))) {
                ++line;
                lineStart = i + 1;
            }
        column = 1;
        for (qsizetype i = lineStart; i < offset && i < Src.size(); ++i)
            if ((static_cast<unsigned char>(Src[i]) & 0xC0) != 0x80)
                ++column;
    }

    // On an Invalid token the lexer's reason replaces the "expected" message. Callers that have
    // already seen such a token may therefore pass an empty expected text; elsewhere it would
    // leave a gap in the message.
    [[noreturn]] void Fail(const QString& expected, std::size_t at) const {
        QString found;
        if (AtEnd(at))
            found = QStringLiteral("the end of the file");
        else if (Tok(at).Kind == TPasTokenKind::Invalid)
            throw TSyntaxError{InvalidTokenReason(Src, Tok(at)), Tok(at).Offset};
        else
            found = QStringLiteral("\"%1\"").arg(QString::fromUtf8(Text(at)));
        throw TSyntaxError{QStringLiteral("%1 expected but %2 found").arg(expected, found),
                           Tok(at).Offset};
    }

    void ExpectSym(const char* symbol) {
        if (!Sym(P, symbol))
            Fail(QStringLiteral("\"%1\"").arg(QLatin1String(symbol)), P);
        ++P;
    }
    void ExpectWord(const char* word) {
        if (!Word(P, word))
            Fail(QStringLiteral("\"%1\"").arg(QLatin1String(word)), P);
        ++P;
    }
    QString ExpectName() {
        if (!IsName(P))
            Fail(QStringLiteral("An identifier"), P);
        return Name(P++);
    }
    QString Dotted() {
        QString name = ExpectName();
        // The dot is taken only when a name follows it. On "A.B." the result is "A.B" and P stays
        // on the last dot for the caller.
        while (Sym(P, ".") && IsName(P + 1)) {
            ++P;
            name += u'.' + ExpectName();
        }
        return name;
    }

    // Moves on to the first token at nesting level 0 for which stop holds. Parentheses and
    // brackets nest; with blocks, so do record, object, class and interface ... end (a variant
    // part's case has no end of its own). Fails at the end of the source.
    template <class Stop> void SkipNested(Stop stop, bool blocks) {
        const std::size_t start = P;
        int depth = 0;
        int blockDepth = 0;
        for (;; ++P) {
            if (AtEnd(P))
                Fail(QStringLiteral("\";\""), P);
            if (Tok(P).Kind == TPasTokenKind::Invalid)
                Fail({}, P);
            // Tested before the token changes a level, so a closing ")" can itself be what stop
            // looks for.
            if (depth == 0 && blockDepth == 0 && stop(P))
                return;
            if (Sym(P, "(") || Sym(P, "[") || Sym(P, "(."))
                ++depth;
            else if (Sym(P, ")") || Sym(P, "]") || Sym(P, ".)")) {
                // A closing bracket at level 0 that stop did not want belongs to no bracket opened
                // since start.
                if (--depth < 0)
                    Fail(QStringLiteral("A value"), P);
            } else if (blocks && depth == 0) {
                // "of object" ends a method type and "class of" starts a class reference; neither
                // has an end, so neither opens a block. Block words inside parentheses are not
                // counted: in "(R: record A: Byte; end)" the record and its end are both passed
                // over and the count still balances.
                const bool afterOf = P > start && Word(P - 1, "of");
                if (Word(P, "record") || (Word(P, "object") && !afterOf) || Word(P, "interface") ||
                    Word(P, "dispinterface") || (Word(P, "class") && !Word(P + 1, "of")))
                    ++blockDepth;
                else if (Word(P, "end") && --blockDepth < 0)
                    Fail(QStringLiteral("\";\""), P);
            }
        }
    }
    // Leaves P on the symbol, not after it. With blocks set, a ";" between record and its end does
    // not stop the skip.
    void SkipTo(const char* symbol, bool blocks = false) {
        SkipNested([&](std::size_t i) { return Sym(i, symbol); }, blocks);
    }

    // ---- Directives

    void ReadDirectives();

    // ---- Declarations

    void ParseUses(std::vector<TParsedUse>& uses);

    void Extra(TExtraKind kind, const QString& name, const TSourceRange& range,
               const QString& cls = {});

    TParsedConst ParseConstDecl();

    bool ConstDeclAhead() const { return IsName(P) && (Sym(P + 1, "=") || Sym(P + 1, ":")); }

    std::vector<TParsedConst> ParseConstSection();

    // The comma is for the first name of a list, as in "A, B: Integer".
    bool FieldAhead() const { return IsName(P) && (Sym(P + 1, ":") || Sym(P + 1, ",")); }

    std::vector<TParsedField> ParseFieldDecl(TVisibility visibility);

    void ParseVarSection(TExtraKind kind, const QString& cls = {});

    void ParseParams(const char* close, std::vector<TParsedParam>& params, QString& text);

    void ParseDirectives(TParsedHeading& h);

    bool HeadingAhead() const;

    TParsedHeading ParseHeading();

    void ParseProperty(TParsedClass& c, TVisibility visibility, bool classProperty);

    void ParseClass(TParsedClass& c);

    void ParseProceduralType(TParsedType& t);

    void ParseTypeDecl(TParsedClass* owner);

    bool TypeDeclAhead() const { return IsName(P) && Sym(P + 1, "="); }

    void ParseTypeSection(TParsedClass* owner);

    // ---- Bodies

    [[noreturn]] void FailUnclosed(std::size_t opened) const;

    void SkipAsm();

    // Defined in PascalParserBodies.cpp, so calls have to stand there too, unlike those of
    // SkipNested, whose body is in this header.
    template <class Stop> void SkipStatements(Stop stop, std::size_t opened);

    void SkipCompound();

    void SkipLocalDeclarations();

    // opened is the token that an error names when the source ends too early; a nested routine
    // passes its own first token.
    void ParseBlock(std::size_t opened);

    TSourceRange RoutineRange(std::size_t first, std::size_t end) const;

    void ParseRoutine();

    // Leaves P on the "end" or "finalization" that stopped it, for the caller to take.
    TSourceRange ParseUnitStatements(TExtraKind kind);

    // Call it after the routines and the other extras are recorded: a comment counts as loose when
    // it lies in none of their ranges.
    void ListBetweenRoutines(qsizetype from, qsizetype to);

    void ParseUnit();
};

} // namespace PascalParserInternal
