#include "core/PascalParser.h"

#include "core/PascalLexer.h"

#include <algorithm>
#include <initializer_list>

namespace {

struct TSyntaxError {
    QString Message;
    qsizetype Offset = 0;
};

using Words = std::initializer_list<const char*>;

const Words RoutineWords = {"procedure", "function", "constructor", "destructor"};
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

class TParser {
public:
    explicit TParser(TParsedUnit& unit) : U(unit), Src(unit.Source) {
        All = TokenizePascal(Src);
        Sig.reserve(All.size());
        for (std::size_t i = 0; i < All.size(); ++i)
            if (All[i].Kind != TPasTokenKind::Comment && All[i].Kind != TPasTokenKind::Directive)
                Sig.push_back(i);
        End.Offset = Src.size();
    }

    void Run() {
        ReadDirectives();
        try {
            ParseUnit();
        } catch (const TSyntaxError& e) {
            TParseError error;
            error.Message = e.Message;
            error.Offset = e.Offset;
            Place(e.Offset, error.Line, error.Column);
            U.Error = error;
        }
        std::stable_sort(U.Extras.begin(), U.Extras.end(),
                         [](const TParsedExtra& a, const TParsedExtra& b) {
                             return a.Range.Begin < b.Range.Begin;
                         });
    }

private:
    TParsedUnit& U;
    QByteArrayView Src;
    std::vector<TPasToken> All;
    std::vector<std::size_t> Sig; // the tokens the grammar sees: no comments, no directives
    std::size_t P = 0;            // the current one, an index into Sig
    TPasToken End;                // stands for the end of the source

    // ---- Tokens

    bool AtEnd(std::size_t i) const { return i >= Sig.size(); }
    const TPasToken& Tok(std::size_t i) const { return AtEnd(i) ? End : All[Sig[i]]; }
    QByteArrayView Text(std::size_t i) const { return TokenText(Src, Tok(i)); }

    bool Word(std::size_t i, const char* word) const {
        return !AtEnd(i) && IsPascalWord(Src, Tok(i), QByteArrayView(word));
    }
    bool WordIn(std::size_t i, const Words& words) const {
        return std::any_of(words.begin(), words.end(), [&](const char* w) { return Word(i, w); });
    }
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
        if (end <= first)
            return {};
        const qsizetype from = Tok(first).Offset;
        return QString::fromUtf8(
            Src.sliced(from, Tok(end - 1).Offset + Tok(end - 1).Length - from));
    }

    TSourceRange RangeOf(std::size_t first, std::size_t end) const {
        TSourceRange r;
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
            if (depth == 0 && blockDepth == 0 && stop(P))
                return;
            if (Sym(P, "(") || Sym(P, "[") || Sym(P, "(."))
                ++depth;
            else if (Sym(P, ")") || Sym(P, "]") || Sym(P, ".)")) {
                if (--depth < 0)
                    Fail(QStringLiteral("A value"), P);
            } else if (blocks && depth == 0) {
                const bool afterOf = P > start && Word(P - 1, "of");
                if (Word(P, "record") || (Word(P, "object") && !afterOf) || Word(P, "interface") ||
                    Word(P, "dispinterface") || (Word(P, "class") && !Word(P + 1, "of")))
                    ++blockDepth;
                else if (Word(P, "end") && --blockDepth < 0)
                    Fail(QStringLiteral("\";\""), P);
            }
        }
    }
    void SkipTo(const char* symbol, bool blocks = false) {
        SkipNested([&](std::size_t i) { return Sym(i, symbol); }, blocks);
    }

    // ---- Directives

    void ReadDirectives() {
        for (const TPasToken& t : All) {
            if (t.Kind != TPasTokenKind::Directive)
                continue;
            TParsedDirective d;
            d.Text = QString::fromUtf8(TokenText(Src, t));
            d.Range = {t.Offset, t.Offset + t.Length, t.Line, t.Column, t.Line};
            const QString inner = d.Text.mid(d.Text.startsWith(u'{') ? 2 : 3);
            qsizetype n = 0;
            while (n < inner.size() && (inner[n].isLetterOrNumber() || inner[n] == u'_'))
                ++n;
            d.Name = inner.left(n).toLower();
            if (d.Name == u"mode" && U.Mode.isEmpty()) {
                QString value = inner.mid(n).trimmed();
                qsizetype m = 0;
                while (m < value.size() && (value[m].isLetterOrNumber() || value[m] == u'_'))
                    ++m;
                U.Mode = value.left(m).toLower();
            }
            U.Directives.push_back(d);
        }
    }

    // ---- Declarations

    void ParseUses(std::vector<TParsedUse>& uses) {
        ++P;
        for (;;) {
            TParsedUse use;
            const std::size_t first = P;
            use.Name = Dotted();
            if (Word(P, "in")) {
                ++P;
                if (Tok(P).Kind != TPasTokenKind::String)
                    Fail(QStringLiteral("A file name"), P);
                use.InFile = QString::fromUtf8(Text(P++));
            }
            use.Range = RangeOf(first, P);
            uses.push_back(use);
            if (!Sym(P, ","))
                break;
            ++P;
        }
        ExpectSym(";");
    }

    void Extra(TExtraKind kind, const QString& name, const TSourceRange& range,
               const QString& cls = {}) {
        U.Extras.push_back({kind, name, cls, range});
    }

    TParsedConst ParseConstDecl() {
        TParsedConst c;
        const std::size_t first = P;
        c.NameLine = Tok(P).Line;
        c.Name = ExpectName();
        if (Sym(P, ":")) {
            const std::size_t type = ++P;
            SkipNested([&](std::size_t i) { return Sym(i, "="); }, true);
            c.Type = Between(type, P);
        }
        ExpectSym("=");
        const std::size_t value = P;
        SkipTo(";");
        if (P == value)
            Fail(QStringLiteral("A value"), P);
        c.Value = Between(value, P);
        ++P;
        c.Range = RangeOf(first, P);
        return c;
    }

    bool ConstDeclAhead() const { return IsName(P) && (Sym(P + 1, "=") || Sym(P + 1, ":")); }

    std::vector<TParsedConst> ParseConstSection() {
        ++P;
        std::vector<TParsedConst> consts;
        do
            consts.push_back(ParseConstDecl());
        while (ConstDeclAhead());
        return consts;
    }

    bool FieldAhead() const { return IsName(P) && (Sym(P + 1, ":") || Sym(P + 1, ",")); }

    // "A, B: Type;" with its range; P on the first name. The last field of a class or record
    // may go without its ';'.
    std::vector<TParsedField> ParseFieldDecl(TVisibility visibility) {
        const std::size_t first = P;
        QStringList names{ExpectName()};
        while (Sym(P, ",")) {
            ++P;
            names << ExpectName();
        }
        ExpectSym(":");
        const std::size_t type = P;
        SkipNested([&](std::size_t i) { return Sym(i, ";") || Sym(i, "=") || Word(i, "end"); },
                   true);
        const QString typeText = Between(type, P);
        if (typeText.isEmpty())
            Fail(QStringLiteral("A type"), P);
        if (Sym(P, "=")) // an initialised variable
            SkipTo(";");
        if (Sym(P, ";"))
            ++P;
        std::vector<TParsedField> fields;
        for (const QString& name : names)
            fields.push_back({name, typeText, visibility, RangeOf(first, P)});
        return fields;
    }

    void ParseVarSection(TExtraKind kind, const QString& cls = {}) {
        ++P;
        if (!FieldAhead())
            Fail(QStringLiteral("An identifier"), P);
        while (FieldAhead())
            for (const TParsedField& f : ParseFieldDecl(TVisibility::Default))
                Extra(kind, f.Name, f.Range, cls);
    }

    // From open to the matching close: the parameters and the text between.
    void ParseParams(const char* close, std::vector<TParsedParam>& params, QString& text) {
        ++P;
        const std::size_t first = P;
        while (!Sym(P, close)) {
            QString modifier;
            if (Word(P, "var") || Word(P, "const") ||
                ((Word(P, "out") || Word(P, "constref")) && IsName(P + 1)))
                modifier = Lower(P++);
            QStringList names{ExpectName()};
            while (Sym(P, ",")) {
                ++P;
                names << ExpectName();
            }
            QString type;
            QString value;
            auto end = [&](std::size_t i) { return Sym(i, ";") || Sym(i, close); };
            if (Sym(P, ":")) {
                const std::size_t from = ++P;
                SkipNested([&](std::size_t i) { return end(i) || Sym(i, "="); }, false);
                type = Between(from, P);
                if (type.isEmpty())
                    Fail(QStringLiteral("A type"), P);
            }
            if (Sym(P, "=")) {
                const std::size_t from = ++P;
                SkipNested(end, false);
                value = Between(from, P);
            }
            for (const QString& name : names)
                params.push_back({modifier, name, type, value});
            if (!Sym(P, ";"))
                break;
            ++P;
        }
        text = Between(first, P);
        ExpectSym(close);
    }

    void ParseDirectives(TParsedHeading& h) {
        // A field may bear a directive's name: "Static: Boolean;" follows a method.
        while (WordIn(P, MethodDirectives) && !Sym(P + 1, ":") && !Sym(P + 1, ",")) {
            const QString word = Lower(P++);
            h.Directives << word;
            if (std::any_of(DirectivesWithArgument.begin(), DirectivesWithArgument.end(),
                            [&](const char* w) { return word == QLatin1String(w); }) &&
                !Sym(P, ";")) {
                const std::size_t from = P;
                SkipNested([&](std::size_t i) { return Sym(i, ";") || Word(i, "end"); }, false);
                if (word == u"message")
                    h.Message = Between(from, P);
            }
            if (!Sym(P, ";"))
                break;
            ++P;
        }
    }

    bool HeadingAhead() const {
        return WordIn(P, RoutineWords) || (Word(P, "class") && WordIn(P + 1, RoutineWords));
    }

    TParsedHeading ParseHeading() {
        TParsedHeading h;
        const std::size_t first = P;
        if (Word(P, "class")) {
            h.ClassMethod = true;
            ++P;
        }
        static const TRoutineKind kinds[] = {TRoutineKind::Procedure, TRoutineKind::Function,
                                             TRoutineKind::Constructor, TRoutineKind::Destructor};
        const char* const names[] = {"procedure", "function", "constructor", "destructor"};
        for (int k = 0; k < 4; ++k)
            if (Word(P, names[k]))
                h.Kind = kinds[k];
        ++P;
        h.NameLine = Tok(P).Line;
        QStringList parts{ExpectName()};
        while (Sym(P, ".") && IsName(P + 1)) {
            ++P;
            parts << ExpectName();
        }
        h.Name = parts.takeLast();
        h.ClassName = parts.join(u'.');
        if (Sym(P, "(")) {
            h.HasParamList = true;
            ParseParams(")", h.Params, h.ParamsText);
        }
        if (Sym(P, ":")) {
            const std::size_t from = ++P;
            SkipTo(";");
            h.ResultType = Between(from, P);
        }
        ExpectSym(";");
        ParseDirectives(h);
        h.Range = RangeOf(first, P);
        return h;
    }

    void ParseProperty(TParsedClass& c, TVisibility visibility, bool classProperty) {
        TParsedProperty p;
        p.Visibility = visibility;
        p.ClassProperty = classProperty;
        const std::size_t first = classProperty ? P - 1 : P;
        ++P;
        p.NameLine = Tok(P).Line;
        p.Name = ExpectName();
        if (Sym(P, "["))
            ParseParams("]", p.IndexParams, p.IndexParamsText);
        auto specifierOrEnd = [&](std::size_t i) {
            return Sym(i, ";") || WordIn(i, PropertySpecifiers);
        };
        auto value = [&]() {
            const std::size_t from = ++P;
            SkipNested(specifierOrEnd, false);
            if (P == from)
                Fail(QStringLiteral("A value"), P);
            return Between(from, P);
        };
        if (Sym(P, ":")) {
            ++P;
            p.Type = Word(P, "string") ? QString::fromUtf8(Text(P++)) : Dotted();
        } else {
            p.Redeclared = true;
        }
        while (!Sym(P, ";")) {
            if (Word(P, "index"))
                p.Index = value();
            else if (Word(P, "read"))
                p.Read = value();
            else if (Word(P, "write"))
                p.Write = value();
            else if (Word(P, "stored"))
                p.Stored = value();
            else if (Word(P, "default"))
                p.Default = value();
            else if (Word(P, "implements") || Word(P, "dispid") || Word(P, "add") ||
                     Word(P, "remove"))
                value();
            else if (Word(P, "nodefault")) {
                p.NoDefault = true;
                ++P;
            } else if (Word(P, "readonly") || Word(P, "writeonly"))
                ++P;
            else
                Fail(QStringLiteral("\";\""), P);
        }
        ++P;
        if (Word(P, "default") && Sym(P + 1, ";")) {
            p.DefaultArrayProperty = true;
            P += 2;
        }
        while (WordIn(P, Hints)) {
            SkipTo(";");
            ++P;
        }
        p.Range = RangeOf(first, P);
        if (classProperty)
            Extra(TExtraKind::ClassProperty, p.Name, p.Range, c.Name);
        c.Properties.push_back(p);
    }

    // P on "class"; leaves P on the ';' (or the hint) after its "end".
    void ParseClass(TParsedClass& c) {
        ++P;
        if (Word(P, "abstract") || Word(P, "sealed"))
            ++P;
        if (Sym(P, "(")) {
            ++P;
            c.Ancestor = Dotted();
            while (Sym(P, ",")) {
                ++P;
                c.Interfaces << Dotted();
            }
            ExpectSym(")");
            if (Sym(P, ";"))
                return;
        }
        TVisibility visibility = TVisibility::Default;
        auto section = [&](TVisibility v, std::size_t words) {
            visibility = v;
            c.Sections.push_back({v, RangeOf(P, P + words)});
            P += words;
        };
        static const struct {
            const char* Word;
            TVisibility Visibility;
        } visibilities[] = {{"private", TVisibility::Private},
                            {"protected", TVisibility::Protected},
                            {"public", TVisibility::Public},
                            {"published", TVisibility::Published},
                            {"automated", TVisibility::Automated}};
        for (;;) {
            if (Word(P, "end")) {
                ++P;
                break;
            }
            if (Word(P, "strict") && Word(P + 1, "private")) {
                section(TVisibility::StrictPrivate, 2);
                continue;
            }
            if (Word(P, "strict") && Word(P + 1, "protected")) {
                section(TVisibility::StrictProtected, 2);
                continue;
            }
            bool found = false;
            for (const auto& v : visibilities)
                if (!found && Word(P, v.Word) && !Sym(P + 1, ":") && !Sym(P + 1, ",")) {
                    section(v.Visibility, 1);
                    found = true;
                }
            if (found)
                continue;
            if (HeadingAhead()) {
                c.Methods.push_back({ParseHeading(), visibility});
            } else if (Word(P, "class") && Word(P + 1, "var")) {
                ++P;
                ParseVarSection(TExtraKind::ClassVariable, c.Name);
            } else if (Word(P, "class") && Word(P + 1, "property")) {
                ++P;
                ParseProperty(c, visibility, true);
            } else if (Word(P, "property")) {
                ParseProperty(c, visibility, false);
            } else if (Word(P, "type")) {
                ParseTypeSection(&c);
            } else if (Word(P, "const")) {
                for (const TParsedConst& k : ParseConstSection())
                    Extra(TExtraKind::NestedType, k.Name, k.Range, c.Name);
            } else if (Word(P, "var")) {
                ++P;
            } else if (FieldAhead()) {
                for (const TParsedField& f : ParseFieldDecl(visibility))
                    c.Fields.push_back(f);
            } else {
                Fail(QStringLiteral("\"end\""), P);
            }
        }
        while (WordIn(P, Hints))
            ++P;
    }

    void ParseProceduralType(TParsedType& t) {
        t.Kind = TPasTypeKind::Procedural;
        t.RoutineKind = Word(P, "function") ? TRoutineKind::Function : TRoutineKind::Procedure;
        ++P;
        if (Sym(P, "("))
            ParseParams(")", t.Params, t.ParamsText);
        if (Sym(P, ":")) {
            const std::size_t from = ++P;
            SkipNested([&](std::size_t i) { return Sym(i, ";") || Word(i, "of"); }, false);
            t.ResultType = Between(from, P);
        }
        if (Word(P, "of") && Word(P + 1, "object")) {
            t.OfObject = true;
            P += 2;
        }
        SkipTo(";"); // a calling convention without its ';', a hint
    }

    // P on the name of "Name = ...;". Into the unit's types, or, inside a class, into the
    // extras of the class given.
    void ParseTypeDecl(TParsedClass* owner) {
        TParsedType t;
        const std::size_t first = P;
        t.NameLine = Tok(P).Line;
        t.Name = ExpectName();
        ExpectSym("=");
        const std::size_t value = P;
        if (Word(P, "type"))
            ++P;
        if (Word(P, "packed"))
            ++P;
        TParsedClass cls;
        if (Word(P, "class") && Sym(P + 1, ";")) {
            t.Kind = TPasTypeKind::ForwardClass;
            ++P;
        } else if (Word(P, "class") && !Word(P + 1, "of")) {
            t.Kind = TPasTypeKind::Class;
            cls.Name = t.Name;
            cls.NameLine = t.NameLine;
            ParseClass(cls);
        } else if (Word(P, "procedure") || Word(P, "function")) {
            ParseProceduralType(t);
        } else if (Sym(P, "^")) {
            t.Kind = TPasTypeKind::Pointer;
            ++P;
            t.PointerTarget = Dotted();
        } else if (Tok(P).Kind == TPasTokenKind::String && Text(P).size() == 2 &&
                   Text(P).front() == '^') {
            // "^A" reads as a control character; in a type it points to type A.
            t.Kind = TPasTypeKind::Pointer;
            t.PointerTarget = QString::fromUtf8(Text(P).sliced(1));
            ++P;
        } else {
            if (Word(P, "record"))
                t.Kind = TPasTypeKind::Record;
            if ((Word(P, "interface") || Word(P, "dispinterface")) && Sym(P + 1, ";"))
                ++P;
            else
                SkipTo(";", true);
        }
        if (P == value)
            Fail(QStringLiteral("A type"), P);
        t.Text = Between(value, P);
        while (WordIn(P, Hints))
            ++P;
        ExpectSym(";");
        if (t.Kind == TPasTypeKind::Procedural)
            while (WordIn(P, CallingConventions) && Sym(P + 1, ";"))
                P += 2;
        t.Range = RangeOf(first, P);
        if (owner) {
            Extra(TExtraKind::NestedType, t.Name, t.Range, owner->Name);
            return;
        }
        if (t.Kind == TPasTypeKind::Class) {
            cls.Range = t.Range;
            t.ClassIndex = static_cast<int>(U.Classes.size());
            U.Classes.push_back(std::move(cls));
        }
        U.Types.push_back(std::move(t));
    }

    bool TypeDeclAhead() const { return IsName(P) && Sym(P + 1, "="); }

    void ParseTypeSection(TParsedClass* owner) {
        ++P;
        if (!TypeDeclAhead())
            Fail(QStringLiteral("An identifier"), P);
        while (TypeDeclAhead())
            ParseTypeDecl(owner);
    }

    // ---- Bodies

    [[noreturn]] void FailUnclosed(std::size_t opened) const {
        for (std::size_t i = opened; i < Sig.size(); ++i)
            if (Tok(i).Kind == TPasTokenKind::Invalid)
                Fail({}, i);
        throw TSyntaxError{QStringLiteral("\"%1\" is never closed by an \"end\"")
                               .arg(QString::fromUtf8(Text(opened))),
                           Tok(opened).Offset};
    }

    // P on "asm"; moves past its end. The assembler is not read, but "@end" is a label.
    void SkipAsm() {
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
    template <class Stop> void SkipStatements(Stop stop, std::size_t opened) {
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
    void SkipCompound() {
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
    void SkipLocalDeclarations() {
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
    void ParseBlock(std::size_t opened) {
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
    TSourceRange RoutineRange(std::size_t first, std::size_t end) const {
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

    void ParseRoutine() {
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
    TSourceRange ParseUnitStatements(TExtraKind kind) {
        const std::size_t word = P++;
        SkipStatements(
            [&](std::size_t i) {
                return Word(i, "end") || (kind == TExtraKind::Initialization &&
                                          !Word(word, "begin") && Word(i, "finalization"));
            },
            word);
        // Up to the next word, so that directives and comments after the last statement are in.
        TSourceRange range = RangeOf(word, P);
        range.End = Tok(P).Offset;
        Extra(kind, Lower(word), range);
        return range;
    }

    // Comments and directives between the implementation's items.
    void ListBetweenRoutines(qsizetype from, qsizetype to) {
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

    void ParseUnit() {
        ExpectWord("unit");
        U.Name = Dotted();
        while (WordIn(P, Hints))
            ++P;
        ExpectSym(";");
        ExpectWord("interface");
        if (Word(P, "uses"))
            ParseUses(U.InterfaceUses);
        while (!Word(P, "implementation")) {
            if (Word(P, "const")) {
                for (TParsedConst& c : ParseConstSection())
                    U.Consts.push_back(std::move(c));
            } else if (Word(P, "resourcestring")) {
                for (const TParsedConst& c : ParseConstSection())
                    Extra(TExtraKind::InterfaceDeclaration, c.Name, c.Range);
            } else if (Word(P, "type")) {
                ParseTypeSection(nullptr);
            } else if (Word(P, "var") || Word(P, "threadvar")) {
                ParseVarSection(TExtraKind::InterfaceDeclaration);
            } else if (WordIn(P, RoutineWords)) {
                TParsedHeading h = ParseHeading();
                if (h.Name.compare(u"Register", Qt::CaseInsensitive) != 0 || !h.Params.empty())
                    Extra(TExtraKind::InterfaceDeclaration, h.Name, h.Range);
                U.InterfaceRoutines.push_back(std::move(h));
            } else {
                Fail(QStringLiteral("\"implementation\""), P);
            }
        }
        const qsizetype implementation = Tok(P++).Offset;
        if (Word(P, "uses")) {
            const std::size_t first = P;
            ParseUses(U.ImplementationUses);
            Extra(TExtraKind::ImplementationDeclaration, QStringLiteral("uses"), RangeOf(first, P));
        }
        for (;;) {
            if (HeadingAhead()) {
                ParseRoutine();
            } else if (Word(P, "const") || Word(P, "resourcestring")) {
                for (const TParsedConst& c : ParseConstSection())
                    Extra(TExtraKind::ImplementationDeclaration, c.Name, c.Range);
            } else if (Word(P, "type")) {
                const std::size_t types = U.Types.size();
                const std::size_t classes = U.Classes.size();
                ParseTypeSection(nullptr);
                for (std::size_t i = types; i < U.Types.size(); ++i)
                    Extra(TExtraKind::ImplementationDeclaration, U.Types[i].Name, U.Types[i].Range);
                U.Types.resize(types);
                U.Classes.resize(classes);
            } else if (Word(P, "var") || Word(P, "threadvar")) {
                ParseVarSection(TExtraKind::ImplementationDeclaration);
            } else if (Word(P, "label")) {
                const std::size_t first = P;
                SkipTo(";");
                ++P;
                Extra(TExtraKind::ImplementationDeclaration, QStringLiteral("label"),
                      RangeOf(first, P));
            } else if (Word(P, "initialization") || Word(P, "begin")) {
                U.Initialization = ParseUnitStatements(TExtraKind::Initialization);
                if (Word(P, "finalization"))
                    U.Finalization = ParseUnitStatements(TExtraKind::Finalization);
            } else if (Word(P, "finalization")) {
                U.Finalization = ParseUnitStatements(TExtraKind::Finalization);
            } else if (Word(P, "end")) {
                ListBetweenRoutines(implementation, Tok(P).Offset);
                ++P;
                ExpectSym(".");
                return;
            } else {
                Fail(QStringLiteral("\"end.\""), P);
            }
        }
    }
};

} // namespace

QString TParsedUnit::Text(const TSourceRange& range) const {
    if (range.IsEmpty())
        return {};
    return QString::fromUtf8(Source.sliced(range.Begin, range.End - range.Begin));
}

TParsedUnit ParsePascalUnit(const QByteArray& utf8Source) {
    TParsedUnit unit;
    unit.Source = utf8Source;
    TParser(unit).Run();
    return unit;
}

TParsedUnit ParsePascalUnit(const QString& source) {
    return ParsePascalUnit(source.toUtf8());
}
