// Routine bodies, local declarations and unit statements: skipped over, not read, but their
// extent and the comments between routines are recorded.
#include "core/PascalParserInternal.h"

namespace PascalParserInternal {

[[noreturn]] void TParser::FailUnclosed(std::size_t opened) const {
    for (std::size_t i = opened; i < Sig.size(); ++i)
        if (Tok(i).Kind == TPasTokenKind::Invalid)
            Fail({}, i);
    throw TSyntaxError{
        QStringLiteral("\"%1\" is never closed by an \"end\"").arg(QString::fromUtf8(Text(opened))),
        Tok(opened).Offset};
}

// P on "asm"; moves past its end. The assembler is not read, but "@end" is a label.
void TParser::SkipAsm() {
    const std::size_t opened = P++;
    for (; !AtEnd(P); ++P)
        if (Word(P, "end") && !((Sym(P - 1, "@") || Sym(P - 1, "@@")) &&
                                Tok(P - 1).Offset + Tok(P - 1).Length == Tok(P).Offset)) {
            ++P;
            return;
        }
    FailUnclosed(opened);
}

// Statements up to the first token at level 0 for which stop holds: begin, case, try and
// asm open a level that their end closes.
template <class Stop> void TParser::SkipStatements(Stop stop, std::size_t opened) {
    int depth = 0;
    while (!AtEnd(P)) {
        if (depth == 0 && stop(P))
            return;
        if (Word(P, "asm")) {
            SkipAsm();
            continue;
        }
        if (Word(P, "begin") || Word(P, "case") || Word(P, "try"))
            ++depth;
        else if (Word(P, "end"))
            --depth;
        ++P;
    }
    FailUnclosed(opened);
}

// P on "begin" or "asm": moves past the matching end.
void TParser::SkipCompound() {
    if (Word(P, "asm")) {
        SkipAsm();
        return;
    }
    const std::size_t opened = P++;
    int depth = 1;
    while (depth > 0) {
        if (AtEnd(P))
            FailUnclosed(opened);
        if (Word(P, "asm")) {
            SkipAsm();
            continue;
        }
        if (Word(P, "begin") || Word(P, "case") || Word(P, "try"))
            ++depth;
        else if (Word(P, "end"))
            --depth;
        ++P;
    }
}

// A local declaration section, up to the next section, routine or block. A procedure or
// function after ':', '=' or "of" is a procedural type, not a nested routine.
void TParser::SkipLocalDeclarations() {
    const std::size_t opened = P++;
    int depth = 0;
    int blockDepth = 0;
    for (;; ++P) {
        if (AtEnd(P))
            FailUnclosed(opened);
        if (depth == 0 && blockDepth == 0) {
            const bool typePosition = Sym(P - 1, ":") || Sym(P - 1, "=") || Word(P - 1, "of");
            if (Word(P, "begin") || Word(P, "asm") || WordIn(P, SectionWords) ||
                (HeadingAhead() && !typePosition))
                return;
        }
        if (Sym(P, "(") || Sym(P, "["))
            ++depth;
        else if (Sym(P, ")") || Sym(P, "]"))
            --depth;
        else if (Word(P, "record") || (Word(P, "object") && !Word(P - 1, "of")) ||
                 (Word(P, "class") && !Word(P + 1, "of")))
            ++blockDepth;
        else if (Word(P, "end") && blockDepth > 0)
            --blockDepth;
    }
}

// The local declarations, nested routines among them, and the block: P past its end.
void TParser::ParseBlock(std::size_t opened) {
    for (;;) {
        if (AtEnd(P))
            FailUnclosed(opened);
        if (Word(P, "begin") || Word(P, "asm")) {
            SkipCompound();
            return;
        }
        if (HeadingAhead()) {
            const std::size_t nested = P;
            const TParsedHeading h = ParseHeading();
            if (!h.Directives.contains(QStringLiteral("forward")) &&
                !h.Directives.contains(QStringLiteral("external"))) {
                ParseBlock(nested);
                if (Sym(P, ";"))
                    ++P;
            }
        } else if (WordIn(P, SectionWords)) {
            SkipLocalDeclarations();
        } else {
            Fail(QStringLiteral("\"begin\""), P);
        }
    }
}

// The range of tokens first .. end, with the comments that follow the last on its line
// and the line break after them, when nothing else stands there.
TSourceRange TParser::RoutineRange(std::size_t first, std::size_t end) const {
    TSourceRange r = RangeOf(first, end);
    const int line = Tok(end - 1).Line;
    for (std::size_t k = Sig[end - 1] + 1;
         k < All.size() && All[k].Kind == TPasTokenKind::Comment && All[k].Line == line; ++k)
        r.End = All[k].Offset + All[k].Length;
    qsizetype i = r.End;
    while (i < Src.size() && (Src[i] == ' ' || Src[i] == '\t'))
        ++i;
    if (i < Src.size() && Src[i] == '\r')
        ++i;
    if (i < Src.size() && Src[i] == '\n')
        ++i;
    if (i > r.End && (Src[i - 1] == '\n' || Src[i - 1] == '\r'))
        r.End = i;
    return r;
}

void TParser::ParseRoutine() {
    TParsedRoutine r;
    const std::size_t first = P;
    r.Heading = ParseHeading();
    const std::size_t body = P;
    if (r.Heading.Directives.contains(QStringLiteral("forward")) ||
        r.Heading.Directives.contains(QStringLiteral("external"))) {
        r.HasBody = false;
    } else {
        ParseBlock(first);
        if (Sym(P, ";"))
            ++P;
    }
    r.Body = RangeOf(body, P);
    if (!r.Body.IsEmpty())
        r.Body.Begin = r.Heading.Range.End; // the blanks and comments before it too
    r.Range = RoutineRange(first, P);
    U.Routines.push_back(std::move(r));
}

// P on "initialization", "finalization" or a unit's "begin": through its statements.
TSourceRange TParser::ParseUnitStatements(TExtraKind kind) {
    const std::size_t word = P++;
    SkipStatements(
        [&](std::size_t i) {
            return Word(i, "end") || (kind == TExtraKind::Initialization && !Word(word, "begin") &&
                                      Word(i, "finalization"));
        },
        word);
    // Up to the next word, so that directives and comments after the last statement are in.
    TSourceRange range = RangeOf(word, P);
    range.End = Tok(P).Offset;
    Extra(kind, Lower(word), range);
    return range;
}

// Comments and directives between the implementation's items.
void TParser::ListBetweenRoutines(qsizetype from, qsizetype to) {
    std::vector<TSourceRange> items;
    for (const TParsedRoutine& r : U.Routines)
        items.push_back(r.Range);
    for (const TParsedExtra& e : U.Extras)
        if (e.Range.Begin >= from)
            items.push_back(e.Range);
    std::sort(items.begin(), items.end(),
              [](const TSourceRange& a, const TSourceRange& b) { return a.Begin < b.Begin; });
    std::size_t item = 0;
    bool open = false;
    for (const TPasToken& t : All) {
        if (t.Offset < from || t.Offset >= to)
            continue;
        while (item < items.size() && items[item].End <= t.Offset)
            ++item;
        const bool inside = item < items.size() && items[item].Begin <= t.Offset;
        const bool loose =
            !inside && (t.Kind == TPasTokenKind::Comment || t.Kind == TPasTokenKind::Directive);
        if (loose && open) {
            U.Extras.back().Range.End = t.Offset + t.Length;
            U.Extras.back().Range.EndLine = t.Line;
        } else if (loose) {
            Extra(TExtraKind::BetweenRoutines, {},
                  {t.Offset, t.Offset + t.Length, t.Line, t.Column, t.Line});
        }
        open = loose;
    }
}

} // namespace PascalParserInternal
