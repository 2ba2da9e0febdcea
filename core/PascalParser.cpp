/*
 * Turns a unit's tokens into a TParsedUnit by recursive descent. ParsePascalUnit stores the source
 * and calls Run, which gathers the compiler directives in a pass of their own and then has
 * ParseUnit walk the interface and the implementation. The parsing methods share one cursor, P: a
 * method finds it on the start of its construct and moves it past what it has read, so stopping a
 * token early or late misleads its caller. Types, values and parameter lists are kept as source
 * text, not evaluated. Declarations without a record of their own go to U.Extras, and a syntax
 * error unwinds to Run as an exception.
 */
#include "core/PascalParser.h"

#include "core/PascalParserInternal.h"

namespace PascalParserInternal {

// The directives are read before the parse, so the unit has them even when ParseUnit fails at its
// first word.
void TParser::Run() {
    ReadDirectives();
    try {
        ParseUnit();
    } catch (const TSyntaxError& e) {
        // What was stored before the error stays in U. Declarations are stored once they are
        // complete, so the class being read is lost, and with a constant section so are the
        // constants before the faulty one, as ParseConstSection hands them over together.
        TParseError error;
        error.Message = e.Message;
        error.Offset = e.Offset;
        Place(e.Offset, error.Line, error.Column);
        U.Error = error;
    }
    // Extras are not appended in source order: a class nested at byte 100 is listed after its own
    // class variable at byte 150, because its declaration ends later. The sort must be stable, as
    // "A, B: Integer;" gives two extras with the same Begin that should stay in written order.
    std::stable_sort(
        U.Extras.begin(), U.Extras.end(),
        [](const TParsedExtra& a, const TParsedExtra& b) { return a.Range.Begin < b.Range.Begin; });
}

void TParser::ReadDirectives() {
    // Goes through All rather than along P, so the parse position is untouched and directives are
    // found wherever they stand, inside routine bodies too.
    for (const TPasToken& t : All) {
        if (t.Kind != TPasTokenKind::Directive)
            continue;
        TParsedDirective d;
        d.Text = QString::fromUtf8(TokenText(Src, t));
        d.Range = {t.Offset, t.Offset + t.Length, t.Line, t.Column, t.Line};
        // Drops the opening, two characters for "{$" and three for "(*$". The closing mark stays
        // in inner, but it is neither letter, digit nor "_", so the scans below stop at it.
        const QString inner = d.Text.mid(d.Text.startsWith(u'{') ? 2 : 3);
        qsizetype n = 0;
        while (n < inner.size() && (inner[n].isLetterOrNumber() || inner[n] == u'_'))
            ++n;
        d.Name = inner.left(n).toLower();
        // The first mode with a value wins. For "{$mode Delphi}" inner is "mode Delphi}", n is 4,
        // value is "Delphi}" and the scan ends at m = 6, which leaves "delphi".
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

void TParser::ParseUses(std::vector<TParsedUse>& uses) {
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
        // Taken before the comma is stepped over, so the range holds the name and its file but no
        // separator.
        use.Range = RangeOf(first, P);
        uses.push_back(use);
        if (!Sym(P, ","))
            break;
        ++P;
    }
    ExpectSym(";");
}

void TParser::Extra(TExtraKind kind, const QString& name, const TSourceRange& range,
                    const QString& cls) {
    // The braces follow the member order of TParsedExtra, where the class comes before the range,
    // unlike the parameters here.
    U.Extras.push_back({kind, name, cls, range});
}

// P is on the name and ends after the ';'. "Sizes: array[0..1] of Integer = (1, 2);" gives Type
// "array[0..1] of Integer" and Value "(1, 2)"; without a ':' Type stays empty. A constant with
// nothing between '=' and ';' is an error.
TParsedConst TParser::ParseConstDecl() {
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

std::vector<TParsedConst> TParser::ParseConstSection() {
    ++P;
    std::vector<TParsedConst> consts;
    // The body runs before the test, so a section word with no declaration after it fails in
    // ExpectName instead of passing as an empty section.
    do
        consts.push_back(ParseConstDecl());
    while (ConstDeclAhead());
    return consts;
}

// "A, B: Type;" with its range; P on the first name. The last field of a class or record
// may go without its ';'.
std::vector<TParsedField> TParser::ParseFieldDecl(TVisibility visibility) {
    const std::size_t first = P;
    QStringList names{ExpectName()};
    while (Sym(P, ",")) {
        ++P;
        names << ExpectName();
    }
    ExpectSym(":");
    const std::size_t type = P;
    // Stopping at "end" as well keeps a last field without its ';' from swallowing the end of its
    // class; P then stays on "end" for the caller.
    SkipNested([&](std::size_t i) { return Sym(i, ";") || Sym(i, "=") || Word(i, "end"); }, true);
    const QString typeText = Between(type, P);
    if (typeText.isEmpty())
        Fail(QStringLiteral("A type"), P);
    if (Sym(P, "=")) // an initialised variable
        SkipTo(";");
    if (Sym(P, ";"))
        ++P;
    std::vector<TParsedField> fields;
    // Every name gets the same type and the range of the whole declaration, so cutting out one
    // field's range removes its neighbours too.
    for (const QString& name : names)
        fields.push_back({name, typeText, visibility, RangeOf(first, P)});
    return fields;
}

void TParser::ParseVarSection(TExtraKind kind, const QString& cls) {
    // Steps over "var" or "threadvar"; for "class var" the caller has already passed "class". At
    // least one declaration must follow.
    ++P;
    if (!FieldAhead())
        Fail(QStringLiteral("An identifier"), P);
    // The visibility passed is a filler, since an extra does not record one.
    while (FieldAhead())
        for (const TParsedField& f : ParseFieldDecl(TVisibility::Default))
            Extra(kind, f.Name, f.Range, cls);
}

// From open to the matching close: the parameters and the text between.
void TParser::ParseParams(const char* close, std::vector<TParsedParam>& params, QString& text) {
    // P is on the opening bracket. "(const A, B: string; out C)" gives three parameters: A and B,
    // both "const" and "string", and C, "out" with an empty type. The text is all that stands
    // between the brackets, and "()" gives no parameters and an empty text.
    ++P;
    const std::size_t first = P;
    while (!Sym(P, close)) {
        QString modifier;
        // "var" and "const" are reserved, but "out" and "constref" can be names themselves: in
        // "(out: Integer)" no name follows the word, so it is the parameter.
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
            // The type also ends at '=', so "A: Integer = 5" splits into type "Integer" and value
            // "5".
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
        // Without a ';' the list must be over, and ExpectSym below reports anything but the
        // closing bracket. After a ';' the loop tests for the bracket again, so a ';' right before
        // it is accepted.
        if (!Sym(P, ";"))
            break;
        ++P;
    }
    text = Between(first, P);
    ExpectSym(close);
}

void TParser::ParseDirectives(TParsedHeading& h) {
    // A field may bear a directive's name: "Static: Boolean;" follows a method.
    while (WordIn(P, MethodDirectives) && !Sym(P + 1, ":") && !Sym(P + 1, ",")) {
        const QString word = Lower(P++);
        h.Directives << word;
        // The argument is skipped for each directive that takes one, but only that of "message" is
        // kept: "message WM_PAINT;" adds "message" to Directives and sets Message to "WM_PAINT". A
        // ';' directly after the word means that no argument was written.
        if (std::any_of(DirectivesWithArgument.begin(), DirectivesWithArgument.end(),
                        [&](const char* w) { return word == QLatin1String(w); }) &&
            !Sym(P, ";")) {
            const std::size_t from = P;
            SkipNested([&](std::size_t i) { return Sym(i, ";") || Word(i, "end"); }, false);
            if (word == u"message")
                h.Message = Between(from, P);
        }
        // A last directive may lack its ';' before the "end" of a class; P is left there for the
        // caller to judge.
        if (!Sym(P, ";"))
            break;
        ++P;
    }
}

bool TParser::HeadingAhead() const {
    // "class" alone does not count, because it also begins "class var" and "class property", which
    // ParseClass handles after this test.
    return WordIn(P, RoutineWords) || (Word(P, "class") && WordIn(P + 1, RoutineWords));
}

// Reads a heading from its first word, "class" included, through its directives. The ';' before
// the directives is required.
TParsedHeading TParser::ParseHeading() {
    TParsedHeading h;
    const std::size_t first = P;
    if (Word(P, "class")) {
        h.ClassMethod = true;
        ++P;
    }
    // The two arrays run in parallel: kinds[k] belongs to names[k], so they must be changed
    // together.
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
    // The last part is the routine and the rest its class: "TOuter.TInner.Paint" gives Name
    // "Paint" and ClassName "TOuter.TInner". An unqualified heading leaves ClassName empty.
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

void TParser::ParseProperty(TParsedClass& c, TVisibility visibility, bool classProperty) {
    TParsedProperty p;
    p.Visibility = visibility;
    p.ClassProperty = classProperty;
    // P is on "property"; for a class property the caller has stepped over "class", so the range
    // starts one token back to take it in.
    const std::size_t first = classProperty ? P - 1 : P;
    ++P;
    p.NameLine = Tok(P).Line;
    p.Name = ExpectName();
    if (Sym(P, "["))
        ParseParams("]", p.IndexParams, p.IndexParamsText);
    auto specifierOrEnd = [&](std::size_t i) {
        return Sym(i, ";") || WordIn(i, PropertySpecifiers);
    };
    // Called with P on a specifier word. It takes everything up to the next specifier or the ';',
    // so in "read FValue write SetValue" the first call returns "FValue" and leaves P on "write".
    auto value = [&]() {
        const std::size_t from = ++P;
        SkipNested(specifierOrEnd, false);
        if (P == from)
            Fail(QStringLiteral("A value"), P);
        return Between(from, P);
    };
    if (Sym(P, ":")) {
        ++P;
        // "string" is a reserved word, not an identifier, so it is taken as a token of its own.
        p.Type = Word(P, "string") ? QString::fromUtf8(Text(P++)) : Dotted();
    } else {
        p.Redeclared = true;
    }
    // The specifiers may come in any order. Each pass moves P forward or fails, so the loop ends;
    // the values of "implements", "dispid", "add" and "remove" are read and dropped.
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
        else if (Word(P, "implements") || Word(P, "dispid") || Word(P, "add") || Word(P, "remove"))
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
    // This "default" stands after the property's own ';' and marks an array property, unlike
    // "default 0" among the specifiers. The ';' is checked so that only the bare word counts, and
    // both tokens fall within the range.
    if (Word(P, "default") && Sym(P + 1, ";")) {
        p.DefaultArrayProperty = true;
        P += 2;
    }
    while (WordIn(P, Hints)) {
        SkipTo(";");
        ++P;
    }
    p.Range = RangeOf(first, P);
    // A class property is listed twice, as an extra and among the class's properties, where
    // ClassProperty tells it apart.
    if (classProperty)
        Extra(TExtraKind::ClassProperty, p.Name, p.Range, c.Name);
    c.Properties.push_back(p);
}

// P on "class"; leaves P on the ';' (or the hint) after its "end".
void TParser::ParseClass(TParsedClass& c) {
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
        // "TFoo = class(TBar);" has no members and no "end", so P stays on the ';' for
        // ParseTypeDecl.
        if (Sym(P, ";"))
            return;
    }
    TVisibility visibility = TVisibility::Default;
    // Starts a section of one or two words; the members read from here on get its visibility until
    // the next section.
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
        // A visibility word followed by ':' or ',' is a field of that name. The flag is needed
        // because a "continue" in here would only go on with this inner loop, and it limits a pass
        // to one section.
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
            // Constants of a class share the NestedType kind with its types; only their name and
            // place are kept.
            for (const TParsedConst& k : ParseConstSection())
                Extra(TExtraKind::NestedType, k.Name, k.Range, c.Name);
        } else if (Word(P, "var")) {
            // A plain "var" ends a run of class variables: in "class var A: Integer; var B:
            // Integer;" A becomes an extra and B an ordinary field.
            ++P;
        } else if (FieldAhead()) {
            for (const TParsedField& f : ParseFieldDecl(visibility))
                c.Fields.push_back(f);
        } else if (IsName(P)) {
            // A name that begins no field: the type's colon is what is missing.
            Fail(QStringLiteral("\":\""), P + 1);
        } else {
            Fail(QStringLiteral("\"end\""), P);
        }
    }
    while (WordIn(P, Hints))
        ++P;
}

void TParser::ParseProceduralType(TParsedType& t) {
    t.Kind = TPasTypeKind::Procedural;
    t.RoutineKind = Word(P, "function") ? TRoutineKind::Function : TRoutineKind::Procedure;
    ++P;
    if (Sym(P, "("))
        ParseParams(")", t.Params, t.ParamsText);
    if (Sym(P, ":")) {
        const std::size_t from = ++P;
        // Stops at "of", so "function(A: Integer): Boolean of object" gives ResultType "Boolean"
        // and then sets OfObject.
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
void TParser::ParseTypeDecl(TParsedClass* owner) {
    TParsedType t;
    const std::size_t first = P;
    t.NameLine = Tok(P).Line;
    t.Name = ExpectName();
    ExpectSym("=");
    // Marked before "type" and "packed" are skipped, so that Text still shows them.
    const std::size_t value = P;
    if (Word(P, "type"))
        ++P;
    if (Word(P, "packed"))
        ++P;
    TParsedClass cls;
    // The order of the tests matters: "class;" is a forward declaration, "class of TFoo" falls
    // through to the last branch and stays Other, and any other "class" has a body to parse.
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
        // A forward "IFoo = interface;" has no "end" to look for, so only the word is taken.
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
    // A calling convention may follow the type's own ';', as in "TProc = procedure; stdcall;". It
    // counts in Range but not in Text. The second ';' is required, so a next type that bears such
    // a name is not swallowed.
    if (t.Kind == TPasTypeKind::Procedural)
        while (WordIn(P, CallingConventions) && Sym(P + 1, ";"))
            P += 2;
    t.Range = RangeOf(first, P);
    // For a nested type only name and place survive; the details parsed above are dropped, though
    // extras found inside a nested class have already been listed under that class's name.
    if (owner) {
        Extra(TExtraKind::NestedType, t.Name, t.Range, owner->Name);
        return;
    }
    if (t.Kind == TPasTypeKind::Class) {
        cls.Range = t.Range;
        // The index is the size before the push, so it must be set first. A forward declaration of
        // the same class has its own entry in Types, with ClassIndex -1.
        t.ClassIndex = static_cast<int>(U.Classes.size());
        U.Classes.push_back(std::move(cls));
    }
    U.Types.push_back(std::move(t));
}

void TParser::ParseTypeSection(TParsedClass* owner) {
    ++P;
    if (!TypeDeclAhead())
        Fail(QStringLiteral("An identifier"), P);
    while (TypeDeclAhead())
        ParseTypeDecl(owner);
}

void TParser::ParseUnit() {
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
            // A parameterless Register, in any letter case, is not an extra; any other routine is.
            // Both go to InterfaceRoutines, and the extra is made first because the heading is
            // moved away below.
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
            // ParseTypeSection stores into U.Types and U.Classes, which are to describe the
            // interface alone. With 5 types before and 2 declared here, entries 5 and 6 are listed
            // as extras and the vectors are cut back to their old sizes.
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
            // The loop goes on after the statements, so the closing "end." is still checked by its
            // own branch.
            U.Initialization = ParseUnitStatements(TExtraKind::Initialization);
            if (Word(P, "finalization"))
                U.Finalization = ParseUnitStatements(TExtraKind::Finalization);
        } else if (Word(P, "finalization")) {
            U.Finalization = ParseUnitStatements(TExtraKind::Finalization);
        } else if (Word(P, "end")) {
            // Covers the stretch from the word "implementation" to the final "end", which is known
            // only here; a syntax error further up means this call is not reached. What follows
            // "end." is not parsed.
            ListBetweenRoutines(implementation, Tok(P).Offset);
            ++P;
            ExpectSym(".");
            return;
        } else {
            Fail(QStringLiteral("\"end.\""), P);
        }
    }
}

} // namespace PascalParserInternal

using PascalParserInternal::TParser;

QString TParsedUnit::Text(const TSourceRange& range) const {
    if (range.IsEmpty())
        return {};
    // Ranges count bytes, so the slice is cut from the UTF-8 source and decoded afterwards; a
    // letter such as "é" takes two bytes and would shift positions in a QString. The range must
    // come from this same unit.
    return QString::fromUtf8(Source.sliced(range.Begin, range.End - range.Begin));
}

TParsedUnit ParsePascalUnit(const QByteArray& utf8Source) {
    TParsedUnit unit;
    // The source must be in place before the parser is built on the unit, which Run then fills in.
    unit.Source = utf8Source;
    TParser(unit).Run();
    return unit;
}

TParsedUnit ParsePascalUnit(const QString& source) {
    // The ranges refer to the UTF-8 copy kept in the result's Source, not to positions in the
    // string passed in.
    return ParsePascalUnit(source.toUtf8());
}
