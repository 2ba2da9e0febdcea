/*
 * Turns catalogue text into the linked types, classes, lists and packages that the queries walk.
 * Reading goes line by line: a heading opens a block, FBlock remembers which, and indented lines
 * are read as its members. References to types and classes are kept as raw text with their line
 * numbers, since a name may be declared further down, and the Resolve methods turn them into
 * pointers once the lines are read. ResolveClasses has to come before ResolvePackages, which walks
 * the parent links. Problems go to Fail, which the code relies on not to return.
 */
#include "platform/TypInfoParserInternal.h"

#include "platform/PascalText.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <mutex>
#include <utility>

// The catalogue format is described in docs/catalogue-format.md.

namespace TypInfoParserInternal {

namespace {

using typinfo::Declared;
using typinfo::Key;

// In the order of TTypeKind, because KindOf returns the index as the kind: "method" stands at 8,
// the value of tkMethod.
constexpr std::array<const char*, TypeKindCount> KindNames = {
    "unknown", "integer", "char",   "enumeration", "float",   "string",
    "set",     "class",   "method", "wchar",       "lstring", "wstring",
    "variant", "array",   "record", "interface",   "int64",   "dynarray"};

// In the order of TCatalogueList, because ReadList uses the position as an index into d.Lists:
// "event-types" stands at 2, the value of clEventTypes.
constexpr std::array<const char*, CatalogueListCount> ListNames = {
    "messages", "message-records", "event-types", "data-types", "reserved-words"};
// The list whose lines are events with their types rather than names.
constexpr const char* StandardEventsList = "standard-events";

// A type reference: a name, or Unit.Name to pick one of several types of that name.
bool IsTypeRef(const QString& s) {
    // Splits at the first dot, so what follows it has to be a single identifier.
    const qsizetype dot = s.indexOf(QLatin1Char('.'));
    return dot < 0 ? IsIdent(s)
                   : IsIdent(QStringView(s).left(dot)) && IsIdent(QStringView(s).mid(dot + 1));
}

// Without a dot lastIndexOf gives -1, so mid starts at 0 and the whole name comes back.
// "Types.TRect" gives "TRect".
QString PlainName(const QString& ref) {
    return ref.mid(ref.lastIndexOf(QLatin1Char('.')) + 1);
}

// A parameter's default as the library declares them: a constant name, a number, a string or
// a set of those.
bool IsDefaultValue(const QString& s) {
    // Accepts forms such as nil, Unit.Name, -1.5e3, $FF, 'it''s', [] and [a, b..c]. Only the form
    // is checked; whether a constant of that name exists is not looked up. Being static, the
    // expression is built once.
    static const QRegularExpression value(
        QStringLiteral("^(?:(?:[A-Za-z_]\\w*\\.)?[A-Za-z_]\\w*|[-+]?(?:\\d+(?:\\.\\d+)?(?:[eE][-+]?"
                       "\\d+)?|\\$[0-9A-Fa-f]+)"
                       "|'(?:[^']|'')*'|\\[\\s*(?:(?:\\w+|'(?:[^']|'')*')(?:\\s*(?:,|\\.\\.)\\s*(?:"
                       "\\w+|'(?:[^']|'')*'))*)?"
                       "\\s*\\])$"));
    return value.match(s).hasMatch();
}

} // namespace

void TCatalogueParser::ReadLines(const QString& text) {
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        // A # starts a comment wherever it stands in the line. It is cut before trimming, so a
        // line with only a comment counts as blank.
        const int hash = line.indexOf(QLatin1Char('#'));
        if (hash >= 0)
            line.truncate(hash);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty())
            continue;
        // Blank and comment lines are counted too, so the number matches what an editor shows.
        const int number = i + 1;
        // Indentation is what tells a member from a heading, so this looks at the untrimmed line.
        // It cannot be empty here, as its trimmed form is not.
        if (line.front().isSpace())
            ReadMember(trimmed, number);
        else
            ReadHeading(trimmed, number);
    }
}

void TCatalogueParser::ReadHeading(const QString& line, int number) {
    const QString keyword = Words(line).front();
    // Closes the previous block before the new heading is read. Type and event lines leave it
    // closed, so an indented line after one of them is refused instead of joining an earlier
    // class.
    FBlock = TBlock::None;
    if (keyword == QLatin1String("type"))
        ReadType(line, number);
    else if (keyword == QLatin1String("event"))
        ReadEvent(line, number);
    else if (keyword == QLatin1String("class"))
        ReadClass(line, number);
    else if (keyword == QLatin1String("package"))
        ReadPackage(line, number);
    else if (keyword == QLatin1String("palette"))
        ReadPalette(line, number);
    else if (keyword == QLatin1String("list"))
        ReadList(line, number);
    else if (keyword == QLatin1String("standins"))
        ReadStandInsHeading(line, number);
    else
        Fail(number, QStringLiteral("syntax error: unknown keyword %1").arg(Quoted(keyword)));
}

void TCatalogueParser::ReadMember(const QString& line, int number) {
    switch (FBlock) {
    case TBlock::None:
        Fail(number, QStringLiteral(
                         "syntax error: indented line outside a class, package, palette or list"));
    case TBlock::Class:
        if (IsDispatchLine(line))
            ReadDispatch(line, number);
        else
            ReadProperty(line, number);
        return;
    case TBlock::Package:
        // One line may name several components. Each is stored with the index of its package, not
        // a pointer, since d.Packages may move its elements as it grows. ResolvePackages looks the
        // names up later, when classes declared further down are known too.
        for (const QString& name : Words(line)) {
            if (!IsIdent(name))
                Fail(number,
                     QStringLiteral("syntax error: bad component name %1").arg(Quoted(name)));
            FComponents.push_back({d.Packages.size() - 1, name, number});
        }
        return;
    case TBlock::Palette:
        // The whole line is one page name, so it may contain spaces, unlike list entries, which
        // are split into words.
        if (FPageLines.contains(Key(line)))
            Fail(number, QStringLiteral("duplicate palette page %1 (first on line %2)")
                             .arg(Quoted(line))
                             .arg(FPageLines.value(Key(line))));
        FPageLines.insert(Key(line), number);
        d.PalettePages.append(line);
        return;
    case TBlock::List:
        for (const QString& name : Words(line)) {
            if (!IsIdent(name))
                Fail(number, QStringLiteral("syntax error: bad name %1").arg(Quoted(name)));
            if (FEntryLines.contains(Key(name)))
                Fail(number, QStringLiteral("duplicate name %1 in list %2 (first on line %3)")
                                 .arg(Quoted(name), FListName)
                                 .arg(FEntryLines.value(Key(name))));
            FEntryLines.insert(Key(name), number);
            FList->append(name);
            // Entries of this list have to name catalogued types. They are noted with their lines
            // for ResolveLists, as the type may still follow.
            if (FList == &d.Lists.at(clEventTypes))
                FEventTypeEntries.push_back({name, number});
        }
        return;
    case TBlock::StandardEvents:
        ReadStandardEvent(line, number);
        return;
    case TBlock::StandIns:
        ReadStandIn(line, number);
        return;
    }
}

// The match is exact, case included. "wstring" is found at index 11, which is tkWString.
int TCatalogueParser::KindOf(const QString& word, int number) const {
    for (int k = 0; k < TypeKindCount; ++k) {
        if (word == QLatin1String(KindNames[static_cast<std::size_t>(k)]))
            return k;
    }
    Fail(number, QStringLiteral("bad kind %1").arg(Quoted(word)));
}

// type <Name> <kind> [<Unit>]
void TCatalogueParser::ReadType(const QString& line, int number) {
    const QStringList w = Words(line);
    // The unit is optional, but Declare accepts a second type of the same name only when both have
    // one.
    if (w.size() < 3 || w.size() > 4 || !IsIdent(w[1]) || (w.size() == 4 && !IsIdent(w[3])))
        Fail(number, QStringLiteral("syntax error: expected 'type <name> <kind> [<unit>]'"));
    const int kind = KindOf(w[2], number);
    // A plain type line has no room for a parameter list, so method types have to come through
    // ReadEvent.
    if (kind == tkMethod)
        Fail(number, QStringLiteral("method type %1 needs an event line with its parameters")
                         .arg(Quoted(w[1])));
    auto info = std::make_unique<TTypeInfo>();
    info->Kind = static_cast<TTypeKind>(kind);
    info->Name = w[1];
    if (w.size() == 4)
        info->UnitName = w[3];
    Declare(std::move(info), number, false);
}

// event <Name> <Unit> [function <Result>] = <parameter list>
void TCatalogueParser::ReadEvent(const QString& line, int number) {
    // The first = separates the heading from the parameters. Without one, left(-1) yields the
    // whole line and the eq < 0 test below refuses it.
    const int eq = line.indexOf(QLatin1Char('='));
    const QStringList w = Words(line.left(eq));
    const bool function = w.size() == 5 && w[3] == QLatin1String("function");
    // Three words are "event", the name and the unit. A function type has five, adding "function"
    // and its result. Nothing after the = is accepted and means no parameters.
    if (eq < 0 || !(w.size() == 3 || function) || !IsIdent(w[1]) || !IsIdent(w[2]) ||
        (function && !IsTypeRef(w[4])))
        Fail(number, QStringLiteral("syntax error: expected 'event <name> <unit> "
                                    "[function <result>] = <parameters>'"));
    auto info = std::make_unique<TTypeInfo>();
    info->Kind = tkMethod;
    info->Name = w[1];
    info->UnitName = w[2];
    TTypeInfo* raw = Declare(std::move(info), number, false);
    // The parameters and result stay as text until ResolveEvents, since they may name types
    // declared later. The raw pointer stays good because d.Types owns the object through a
    // unique_ptr.
    FEvents.push_back({raw, line.mid(eq + 1).trimmed(), function ? w[4] : QString(), number});
}

// class <Name> <Parent> <Unit>; the root class has the parent nil
void TCatalogueParser::ReadClass(const QString& line, int number) {
    const QStringList w = Words(line);
    if (w.size() != 4 || !IsIdent(w[1]) || !IsIdent(w[2]) || !IsIdent(w[3]))
        Fail(number, QStringLiteral("syntax error: expected 'class <name> <parent> <unit>'"));
    const bool root = w[2] == QLatin1String("nil");
    // The two conditions have to agree: nil is reserved for TObject, and TObject must have it.
    // ResolveClasses relies on this, since a chain that ends at a null parent then ends at
    // TObject.
    if (root != (Key(w[1]) == QLatin1String("tobject")))
        Fail(number, root ? QStringLiteral("only TObject has no parent")
                          : QStringLiteral("TObject has no parent: write nil"));
    auto cls = std::make_unique<TClassInfo>();
    cls->ClassName = w[1];
    cls->UnitName = w[3];
    auto info = std::make_unique<TTypeInfo>();
    info->Kind = tkClass;
    info->Name = w[1];
    info->UnitName = w[3];
    // The class and its type information point at each other. Both live on the heap, so the
    // pointers survive the moves into d.Classes and d.Types.
    info->ClassType = cls.get();
    // Declare refuses a name already in use, so the insert into ClassByName below cannot replace
    // an earlier class.
    cls->TypeInfo = Declare(std::move(info), number, true);
    d.ClassByName.insert(Key(w[1]), cls.get());
    // An empty parent name marks the root, which ResolveClasses skips.
    FClasses.push_back({cls.get(), root ? QString() : w[2], number, {}, {}});
    d.Classes.push_back(std::move(cls));
    FBlock = TBlock::Class;
}

//   <Name>: <Type>
void TCatalogueParser::ReadProperty(const QString& line, int number) {
    const int colon = line.indexOf(QLatin1Char(':'));
    const QString name = line.left(colon).trimmed();
    const QString type = line.mid(colon + 1).trimmed();
    if (colon < 0 || !IsIdent(name) || !IsTypeRef(type))
        Fail(number, QStringLiteral("syntax error: expected '<property>: <type>'"));
    // The last entry is the class being read: FBlock becomes Class only after ReadClass has added
    // it.
    RawClass& cls = FClasses.back();
    // Only this class is searched. Repeating an ancestor's property is allowed, and GetPropList
    // merges the two.
    for (const RawProp& p : cls.Props) {
        if (p.Name.compare(name, Qt::CaseInsensitive) == 0)
            Fail(number, QStringLiteral("duplicate property %1 in %2 (first on line %3)")
                             .arg(Quoted(name), cls.Info->ClassName)
                             .arg(p.Line));
    }
    cls.Props.push_back({name, type, number});
}

// A property may itself be called "dispatch": only "dispatch" followed by more than a
// colon starts a dispatch line.
bool TCatalogueParser::IsDispatchLine(const QString& line) {
    // "dispatch OnClick none" is a dispatch line, while "dispatch: TFoo" and "dispatch : TFoo" are
    // properties.
    const QStringList w = Words(line);
    return w.size() > 1 && w[0] == QLatin1String("dispatch") && !w[1].startsWith(QLatin1Char(':'));
}

//   dispatch <Event> <virtual|dynamic> procedure <Method>[(<parameters>)]
//   dispatch <Event> <virtual|dynamic> function <Method>[(<parameters>)]: <Result>
//   dispatch <Event> none
void TCatalogueParser::ReadDispatch(const QString& line, int number) {
    // Handled first, since this short form lacks the parts that the pattern below requires.
    if (const QStringList w = Words(line); w.size() == 3 && w[2] == QLatin1String("none")) {
        ReadNoDispatch(w[1], number);
        return;
    }
    // The last group takes the rest of the line, spaces included, because a parameter list
    // contains them.
    static const QRegularExpression head(
        QStringLiteral("^dispatch\\s+(\\S+)\\s+(\\S+)\\s+(\\S+)\\s+(.*)$"));
    const auto m = head.match(line);
    if (!m.hasMatch())
        Fail(number, QStringLiteral("syntax error: expected 'dispatch <event> "
                                    "<virtual|dynamic> procedure|function <method>...'"));
    const QString event = m.captured(1);
    const QString binding = m.captured(2);
    const QString kind = m.captured(3);
    const QString rest = m.captured(4).trimmed();
    if (!IsIdent(event))
        Fail(number, QStringLiteral("syntax error: bad event name %1").arg(Quoted(event)));
    if (binding != QLatin1String("virtual") && binding != QLatin1String("dynamic"))
        Fail(number,
             QStringLiteral("bad binding %1: expected virtual or dynamic").arg(Quoted(binding)));
    const bool function = kind == QLatin1String("function");
    if (!function && kind != QLatin1String("procedure"))
        Fail(number, QStringLiteral("syntax error: expected procedure or function, not %1")
                         .arg(Quoted(kind)));

    // Splits the rest into name, parameters and tail. "CanResize(var W: Integer): Boolean" gives
    // "CanResize", "var W: Integer" and ": Boolean".
    QString name = rest;
    QString params;
    QString tail;
    bool brackets = false;
    // Parentheses are looked for before a colon, since the parameters have colons of their own.
    if (const qsizetype open = rest.indexOf(QLatin1Char('(')); open >= 0) {
        // Takes the last parenthesis, so that one inside the list, as in a default string, does
        // not end it early.
        const qsizetype close = rest.lastIndexOf(QLatin1Char(')'));
        if (close < open)
            Fail(number, QStringLiteral("syntax error: parameter list without ')'"));
        brackets = true;
        name = rest.left(open).trimmed();
        params = rest.mid(open + 1, close - open - 1).trimmed();
        tail = rest.mid(close + 1).trimmed();
    } else if (const qsizetype colon = rest.indexOf(QLatin1Char(':')); colon >= 0) {
        name = rest.left(colon).trimmed();
        // The colon stays in the tail, so the result check below works the same with and without
        // parameters.
        tail = rest.mid(colon).trimmed();
    }
    if (!IsIdent(name))
        Fail(number, QStringLiteral("syntax error: bad method name %1").arg(Quoted(name)));
    // Heading writes no parentheses when ParamText is empty, so "()" could not be given back as
    // written.
    if (brackets && params.isEmpty())
        Fail(number,
             QStringLiteral("syntax error: empty parameter list: leave out the parentheses"));
    QString result;
    if (function) {
        if (!tail.startsWith(QLatin1Char(':')) || !IsTypeRef(tail.mid(1).trimmed()))
            Fail(number,
                 QStringLiteral("syntax error: function %1 needs ': <result>'").arg(Quoted(name)));
        result = tail.mid(1).trimmed();
    } else if (!tail.isEmpty()) {
        Fail(number,
             QStringLiteral("syntax error: %1 after procedure %2").arg(Quoted(tail), Quoted(name)));
    }

    // Fetched only after the syntax checks, so a malformed line is reported as such before a
    // duplicate is.
    RawClass& cls = ClassWithoutDispatchOf(event, number);
    TDispatchMethod method;
    method.EventName = event;
    method.MethodName = name;
    method.Binding = binding == QLatin1String("virtual") ? dbVirtual : dbDynamic;
    method.IsFunction = function;
    // Kept as written for Heading. ResolveDispatches parses the same text into Params later, when
    // the types are known.
    method.ParamText = params;
    method.Owner = cls.Info;
    cls.Dispatches.push_back({std::move(method), result, number});
}

// The class block being read, which must not have a dispatch line for event yet.
RawClass& TCatalogueParser::ClassWithoutDispatchOf(const QString& event, int number) {
    // Both forms of dispatch line pass through here, so a class cannot have a method and a "none"
    // for the same event. Names are compared without regard to case, as FindDispatch does.
    RawClass& cls = FClasses.back();
    for (const RawDispatch& other : cls.Dispatches) {
        if (other.Method.EventName.compare(event, Qt::CaseInsensitive) == 0)
            Fail(number, QStringLiteral("duplicate dispatch of %1 in %2 (first on line %3)")
                             .arg(Quoted(event), cls.Info->ClassName)
                             .arg(other.Line));
    }
    return cls;
}

void TCatalogueParser::ReadNoDispatch(const QString& event, int number) {
    if (!IsIdent(event))
        Fail(number, QStringLiteral("syntax error: bad event name %1").arg(Quoted(event)));
    RawClass& cls = ClassWithoutDispatchOf(event, number);
    TDispatchMethod method;
    method.EventName = event;
    method.Owner = cls.Info;
    // The final true marks the entry as a "none" line. ResolveDispatches then uses only its event
    // name.
    cls.Dispatches.push_back({std::move(method), QString(), number, true});
}

void TCatalogueParser::ReadPackage(const QString& line, int number) {
    const QStringList w = Words(line);
    if (w.size() != 2 || !IsIdent(w[1]))
        Fail(number, QStringLiteral("syntax error: expected 'package <name>'"));
    if (FPackageLines.contains(Key(w[1])))
        Fail(number, QStringLiteral("duplicate package %1 (first on line %2)")
                         .arg(Quoted(w[1]))
                         .arg(FPackageLines.value(Key(w[1]))));
    FPackageLines.insert(Key(w[1]), number);
    // Starts without components. ResolvePackages fills in the names once it has checked them.
    d.Packages.push_back({w[1], {}});
    FBlock = TBlock::Package;
}

void TCatalogueParser::ReadPalette(const QString& line, int number) {
    // FPageLines is not cleared here, so a page repeated in a second palette block is still a
    // duplicate.
    if (Words(line).size() != 1)
        Fail(number, QStringLiteral("syntax error: expected 'palette' alone on its line"));
    FBlock = TBlock::Palette;
}

// list <name>: one of the named lists, its entries in the order the file gives them
void TCatalogueParser::ReadList(const QString& line, int number) {
    const QStringList w = Words(line);
    if (w.size() != 2)
        Fail(number, QStringLiteral("syntax error: expected 'list <name>'"));
    // List names are matched exactly, case included. "standard-events" is not in the table because
    // its lines have a form and a destination of their own.
    const auto known = std::find_if(ListNames.begin(), ListNames.end(),
                                    [&](const char* n) { return w[1] == QLatin1String(n); });
    const bool events = w[1] == QLatin1String(StandardEventsList);
    if (known == ListNames.end() && !events)
        Fail(number, QStringLiteral("unknown list %1").arg(Quoted(w[1])));
    if (FListLines.contains(w[1]))
        Fail(number, QStringLiteral("duplicate list %1 (first on line %2)")
                         .arg(Quoted(w[1]))
                         .arg(FListLines.value(w[1])));
    FListLines.insert(w[1], number);
    FListName = w[1];
    // Names have to be unique within one list only, so the record starts afresh with each list
    // heading.
    FEntryLines.clear();
    if (events) {
        FBlock = TBlock::StandardEvents;
        return;
    }
    // The pointer stays valid while the block is read, as d.Lists is an array of fixed size.
    FList = &d.Lists.at(static_cast<std::size_t>(known - ListNames.begin()));
    FBlock = TBlock::List;
}

//   <Event>: <Type> [windowed]
void TCatalogueParser::ReadStandardEvent(const QString& line, int number) {
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    const QString name = line.left(colon).trimmed();
    const QStringList rest = Words(line.mid(colon + 1));
    // "OnFoo: TFooEvent windowed" leaves two words after the colon and sets ForControl to false.
    // Without the last word it is true. Another second word, or a third, is a syntax error.
    const bool windowed = rest.size() == 2 && rest[1] == QLatin1String("windowed");
    if (colon < 0 || !IsIdent(name) || rest.isEmpty() || !IsTypeRef(rest[0]) ||
        (rest.size() > 1 && !windowed) || rest.size() > 2)
        Fail(number, QStringLiteral("syntax error: expected '<event>: <type> [windowed]'"));
    if (FEntryLines.contains(Key(name)))
        Fail(number, QStringLiteral("duplicate name %1 in list %2 (first on line %3)")
                         .arg(Quoted(name), FListName)
                         .arg(FEntryLines.value(Key(name))));
    FEntryLines.insert(Key(name), number);
    // Held back until ResolveLists has checked that the type is an event type.
    FStandardEvents.push_back({{name, rest[0], !windowed}, number});
}

// Types of one name may come from different units; anything else declared twice is an
// error, so that a typo cannot quietly shadow a type.
TTypeInfo* TCatalogueParser::Declare(std::unique_ptr<TTypeInfo> info, int number, bool isClass) {
    // The index creates an empty entry for a new name and otherwise gives the earlier declarations
    // of it.
    std::vector<Declared>& same = d.ByName[Key(info->Name)];
    for (const Declared& other : same) {
        // A "type" line of kind class has no ClassType and so does not count as a class here. It
        // may share its name with a type of another unit.
        const bool otherIsClass = other.Info->Kind == tkClass && other.Info->ClassType;
        // Two declarations may share a name only if neither is a catalogued class and both give
        // units that differ. Otherwise "Unit.Name" could not tell them apart.
        if (isClass || otherIsClass || info->UnitName.isEmpty() || other.Info->UnitName.isEmpty() ||
            Key(info->UnitName) == Key(other.Info->UnitName))
            Fail(number, QStringLiteral("duplicate name %1 (first on line %2)")
                             .arg(Quoted(info->Name))
                             .arg(other.Line));
    }
    TTypeInfo* raw = info.get();
    // Added at the end, so the first declaration stays in front, where Find takes it for the plain
    // name.
    same.push_back({raw, number});
    if (!raw->UnitName.isEmpty())
        d.ByQualifiedName.insert(Key(raw->UnitName + QLatin1Char('.') + raw->Name), raw);
    d.Types.push_back(std::move(info));
    return raw;
}

// Turns an unknown name into an error at the line that used it, so callers may use the result
// without a null test.
PTypeInfo TCatalogueParser::Resolve(const QString& ref, int number) const {
    PTypeInfo t = d.Find(ref);
    if (!t)
        Fail(number, QStringLiteral("unknown type %1").arg(Quoted(ref)));
    return t;
}

void TCatalogueParser::ResolveClasses() {
    // Parents are linked in a pass of their own, so a class may be listed before its parent and
    // the walk below sees complete chains.
    for (const RawClass& raw : FClasses) {
        if (raw.ParentName.isEmpty())
            continue;
        const TClassInfo* parent = d.ClassByName.value(Key(raw.ParentName), nullptr);
        if (!parent)
            Fail(raw.Line, QStringLiteral("unknown parent class %1 of %2")
                               .arg(Quoted(raw.ParentName), raw.Info->ClassName));
        raw.Info->ClassParent = parent;
    }
    // A chain without a loop has fewer steps than there are classes, so going past the limit means
    // a loop. With A and B each the parent of the other the limit is 2, the walk stops after 3
    // steps and c still has a parent. InheritsFrom and the other walks have no such limit and
    // depend on this check.
    const std::size_t limit = FClasses.size();
    for (const RawClass& raw : FClasses) {
        const TClassInfo* c = raw.Info;
        std::size_t steps = 0;
        while (c->ClassParent && steps <= limit) {
            c = c->ClassParent;
            ++steps;
        }
        if (c->ClassParent)
            Fail(raw.Line, QStringLiteral("class chain of %1 does not reach TObject")
                               .arg(raw.Info->ClassName));
    }
}

// A parameter list as written between the parentheses of a Pascal declaration, one entry
// per parameter name. Only a method's parameters may have defaults; a method type's cannot.
std::vector<TParamInfo> TCatalogueParser::ParseParams(const QString& text, int number,
                                                      bool defaults) const {
    // "X, Y: Integer; const S: string" gives three entries: X and Y share the flags and type of
    // their group, and S has its own.
    std::vector<TParamInfo> params;
    bool defaulted = false; // a parameter before had a default
    for (const TParamGroup& group : SplitParamGroups(text)) {
        if (group.HasDefault) {
            if (!defaults)
                Fail(number, QStringLiteral("syntax error: %1 has a default value, which only "
                                            "a dispatch method's parameter may have")
                                 .arg(Quoted(group.Declared)));
            if (!IsDefaultValue(group.DefaultValue))
                Fail(number, QStringLiteral("syntax error: bad default value %1")
                                 .arg(Quoted(group.DefaultValue)));
        }
        // Pascal allows untyped var, const and out parameters, but the catalogue does not take
        // them.
        if (!group.HasType)
            Fail(number, QStringLiteral("syntax error: parameter group %1 has no type")
                             .arg(Quoted(group.Body)));
        if (!IsTypeRef(group.TypeName))
            Fail(number,
                 QStringLiteral("syntax error: bad parameter type %1").arg(Quoted(group.TypeName)));
        // Stores the name as the type was declared, so a unit prefix or different case in the
        // reference is dropped.
        const QString typeName = Resolve(group.TypeName, number)->Name;
        if (group.HasDefault) {
            // The remaining checks follow Pascal's own rules: a default belongs to a single
            // parameter, not to a var or out one, and the parameters after it need defaults too.
            // "A: Integer = 1; B: Integer" therefore fails at B.
            if (group.Names.size() > 1)
                Fail(number, QStringLiteral("syntax error: the default value of %1 needs a "
                                            "group of one parameter")
                                 .arg(Quoted(group.Body)));
            if (group.Flags & (pfVar | pfOut))
                Fail(number, QStringLiteral("a var or out parameter cannot have a default "
                                            "value: %1")
                                 .arg(Quoted(group.Body)));
        } else if (defaulted) {
            Fail(number, QStringLiteral("%1 needs a default value: it follows a parameter "
                                        "that has one")
                             .arg(Quoted(group.Body)));
        }
        defaulted = defaulted || group.HasDefault;
        for (const QString& name : group.Names) {
            if (!IsIdent(name))
                Fail(number,
                     QStringLiteral("syntax error: bad parameter name %1").arg(Quoted(name)));
            params.push_back({group.Flags, name, typeName, group.DefaultValue});
        }
    }
    return params;
}

// Fills in the type objects that ReadEvent declared. Pointers already taken to them stay valid,
// since the objects are changed in place.
void TCatalogueParser::ResolveEvents() {
    for (const RawEvent& raw : FEvents) {
        if (!raw.ResultRef.isEmpty())
            raw.Info->ResultType = PlainName(Resolve(raw.ResultRef, raw.Line)->Name);
        raw.Info->Params = ParseParams(raw.ParamText, raw.Line);
    }
}

void TCatalogueParser::ResolveProperties() {
    for (const RawClass& raw : FClasses) {
        for (const RawProp& p : raw.Props) {
            PTypeInfo t = Resolve(p.TypeRef, p.Line);
            // A type of kind unknown may be named by a parameter or a result but not by a
            // property.
            if (t->Kind == tkUnknown)
                Fail(p.Line, QStringLiteral("type %1 has no type information and cannot be "
                                            "published")
                                 .arg(Quoted(t->Name)));
            // Properties keep the order of the file, on which the order of GetPropList rests.
            raw.Info->OwnProps.push_back({p.Name, t});
        }
    }
}

// The offered event types must be catalogued, the standard events' types event types.
void TCatalogueParser::ResolveLists() {
    // Only the lookup matters here, as it fails for an unknown name. The list itself was filled
    // during reading.
    for (const RawListEntry& entry : FEventTypeEntries)
        Resolve(entry.Name, entry.Line);
    for (RawStandardEvent& raw : FStandardEvents) {
        PTypeInfo t = Resolve(raw.Event.TypeName, raw.Line);
        // Resolve only proves that the type exists, so its kind is tested separately.
        if (t->Kind != tkMethod)
            Fail(raw.Line, QStringLiteral("%1 is not an event type").arg(Quoted(t->Name)));
        raw.Event.TypeName = t->Name;
        d.StandardEvents.push_back(raw.Event);
    }
}

void TCatalogueParser::ResolveDispatches() {
    for (RawClass& raw : FClasses) {
        for (RawDispatch& dispatch : raw.Dispatches) {
            TDispatchMethod& method = dispatch.Method;
            // Goes to NoDispatches, where it ends the walk of FindDispatch. The entry has no
            // method name, parameters or result to resolve.
            if (dispatch.None) {
                raw.Info->NoDispatches.append(method.EventName);
                continue;
            }
            // The true allows default values, which the parameters of an event type may not have.
            method.Params = ParseParams(method.ParamText, dispatch.Line, true);
            if (method.IsFunction)
                method.ResultType = PlainName(Resolve(dispatch.ResultRef, dispatch.Line)->Name);
            // For "X, Y: Integer" this gives "X, Y", the arguments to pass on in an inherited
            // call.
            QStringList names;
            for (const TParamInfo& p : method.Params)
                names.append(p.ParamName);
            method.InheritedArgs = names.join(QLatin1String(", "));
            // Moves the method out of the raw entry, so FClasses no longer holds usable dispatch
            // data and this step can run only once.
            raw.Info->OwnDispatches.push_back(std::move(method));
        }
    }
}

void TCatalogueParser::ResolvePackages() {
    // Null when the catalogue has no TComponent. That matters only if a package lists components,
    // and each of them is then refused.
    const TClassInfo* component = d.ClassByName.value(QStringLiteral("tcomponent"), nullptr);
    for (const RawComponent& raw : FComponents) {
        TPackageInfo& package = d.Packages[raw.Package];
        const TClassInfo* cls = d.ClassByName.value(Key(raw.Name), nullptr);
        if (!cls)
            Fail(raw.Line, QStringLiteral("component %1 of package %2 is not a catalogued "
                                          "class")
                               .arg(Quoted(raw.Name), package.Name));
        // InheritsFrom includes the class itself, so TComponent passes too.
        if (!component || !cls->InheritsFrom(component))
            Fail(raw.Line,
                 QStringLiteral("%1 does not descend from TComponent").arg(cls->ClassName));
        // Compares and stores the spelling of the class declaration, not that of the package line.
        if (package.ComponentNames.contains(cls->ClassName, Qt::CaseInsensitive))
            Fail(raw.Line, QStringLiteral("duplicate component %1 in package %2")
                               .arg(Quoted(raw.Name), package.Name));
        package.ComponentNames.append(cls->ClassName);
    }
}

} // namespace TypInfoParserInternal

// The resource lives in a static library; naming its initialiser keeps it linked in.
static void InitCatalogueResource() {
    // Stands outside the namespace above because Q_INIT_RESOURCE cannot be used inside one. The
    // flag keeps the registration to one run, even with several threads loading.
    static std::once_flag once;
    std::call_once(once, [] { Q_INIT_RESOURCE(data); });
}

// The parts are kept beside the joined message so that a handler need not take the text apart.
// Line is 0 when the file could not be opened.
ECatalogueError::ECatalogueError(const QString& file, int line, const QString& problem)
    : Exception(QStringLiteral("%1:%2: %3").arg(file).arg(line).arg(problem)), File(file),
      Line(line), Problem(problem) {
}

TTypeCatalogue TTypeCatalogue::Parse(const QString& text, const QString& fileName) {
    TTypeCatalogue result;
    // The parser fills the new catalogue's data in place. When it throws, result is destroyed with
    // whatever had been read, and the caller gets no half-built catalogue.
    TypInfoParserInternal::TCatalogueParser(fileName, *result.d).Run(text);
    return result;
}

TTypeCatalogue TTypeCatalogue::LoadFile(const QString& path) {
    // Qt resource paths start with a colon. The resource has to be registered before the file is
    // opened, or it would not be found.
    if (path.startsWith(QLatin1Char(':')))
        InitCatalogueResource();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ECatalogueError(path, 0, QStringLiteral("cannot read: ") + file.errorString());
    // The file is read as bytes and decoded as UTF-8. A carriage return at the end of a line is
    // removed by the trimming in ReadLines.
    return Parse(QString::fromUtf8(file.readAll()), path);
}
