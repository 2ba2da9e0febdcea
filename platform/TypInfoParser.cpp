#include "platform/TypInfoData.h"

#include "platform/PascalText.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <mutex>
#include <utility>

// The catalogue format is described in docs/catalogue-format.md.

namespace {

using typinfo::Declared;
using typinfo::Key;
using typinfo::TCatalogueData;

constexpr std::array<const char*, TypeKindCount> KindNames = {
    "unknown", "integer", "char",   "enumeration", "float",   "string",
    "set",     "class",   "method", "wchar",       "lstring", "wstring",
    "variant", "array",   "record", "interface",   "int64",   "dynarray"};

constexpr std::array<const char*, CatalogueListCount> ListNames = {
    "messages", "message-records", "event-types", "data-types", "reserved-words"};
// The list whose lines are events with their types rather than names.
constexpr const char* StandardEventsList = "standard-events";

bool IsIdentChar(QChar c, bool first) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || c == QLatin1Char('_') ||
           (!first && c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

bool IsIdent(QStringView s) {
    if (s.isEmpty())
        return false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (!IsIdentChar(s[i], i == 0))
            return false;
    }
    return true;
}

// A type reference: a name, or Unit.Name to pick one of several types of that name.
bool IsTypeRef(const QString& s) {
    const qsizetype dot = s.indexOf(QLatin1Char('.'));
    return dot < 0 ? IsIdent(s)
                   : IsIdent(QStringView(s).left(dot)) && IsIdent(QStringView(s).mid(dot + 1));
}

QString PlainName(const QString& ref) {
    return ref.mid(ref.lastIndexOf(QLatin1Char('.')) + 1);
}

QStringList Words(const QString& s) {
    QStringList words;
    qsizetype start = -1;
    for (qsizetype i = 0; i <= s.size(); ++i) {
        const bool blank = i == s.size() || s[i].isSpace();
        if (blank && start >= 0) {
            words.append(s.mid(start, i - start));
            start = -1;
        } else if (!blank && start < 0) {
            start = i;
        }
    }
    return words;
}

QString Quoted(const QString& s) {
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

// A parameter's default as the library declares them: a constant name, a number, a string or
// a set of those.
bool IsDefaultValue(const QString& s) {
    static const QRegularExpression value(
        QStringLiteral("^(?:(?:[A-Za-z_]\\w*\\.)?[A-Za-z_]\\w*|[-+]?(?:\\d+(?:\\.\\d+)?(?:[eE][-+]?"
                       "\\d+)?|\\$[0-9A-Fa-f]+)"
                       "|'(?:[^']|'')*'|\\[\\s*(?:(?:\\w+|'(?:[^']|'')*')(?:\\s*(?:,|\\.\\.)\\s*(?:"
                       "\\w+|'(?:[^']|'')*'))*)?"
                       "\\s*\\])$"));
    return value.match(s).hasMatch();
}

struct RawProp {
    QString Name;
    QString TypeRef;
    int Line;
};

struct RawDispatch {
    TDispatchMethod Method; // all but the parsed parameters and the result's resolved name
    QString ResultRef;
    int Line;
    bool None = false; // "dispatch <event> none"
};

struct RawClass {
    TClassInfo* Info;
    QString ParentName;
    int Line;
    std::vector<RawProp> Props;
    std::vector<RawDispatch> Dispatches;
};

struct RawEvent {
    TTypeInfo* Info;
    QString ParamText;
    QString ResultRef;
    int Line;
};

struct RawComponent {
    std::size_t Package; // index: the package list still grows while lines are read
    QString Name;
    int Line;
};

// Reads catalogue text into fresh catalogue data; the first problem throws, so the caller only ever
// sees a complete catalogue.
class TCatalogueParser {
public:
    TCatalogueParser(const QString& fileName, TCatalogueData& data) : FFile(fileName), d(data) {}

    void Run(const QString& text) {
        ReadLines(text);
        ResolveClasses();
        ResolveEvents();
        ResolveProperties();
        ResolveLists();
        ResolveDispatches();
        ResolvePackages();
    }

private:
    enum class TBlock { None, Class, Package, Palette, List, StandardEvents, StandIns };

    struct RawListEntry {
        QString Name;
        int Line;
    };
    struct RawStandardEvent {
        TStandardEvent Event; // the type as referenced until resolved
        int Line;
    };

    QString FFile;
    TCatalogueData& d;
    TBlock FBlock = TBlock::None;
    std::vector<RawClass> FClasses;
    std::vector<RawEvent> FEvents;
    std::vector<RawComponent> FComponents;
    QHash<QString, int> FPackageLines;
    QHash<QString, int> FPageLines;
    QHash<QString, int> FListLines;  // a list's heading
    QHash<QString, int> FEntryLines; // the current list's entries
    QStringList* FList = nullptr;
    QString FListName;
    std::vector<RawListEntry> FEventTypeEntries;
    std::vector<RawStandardEvent> FStandardEvents;
    int FStandInsLine = 0;

    [[noreturn]] void Fail(int line, const QString& problem) const {
        throw ECatalogueError(FFile, line, problem);
    }

    void ReadLines(const QString& text) {
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            QString line = lines[i];
            const int hash = line.indexOf(QLatin1Char('#'));
            if (hash >= 0)
                line.truncate(hash);
            const QString trimmed = line.trimmed();
            if (trimmed.isEmpty())
                continue;
            const int number = i + 1;
            if (line.front().isSpace())
                ReadMember(trimmed, number);
            else
                ReadHeading(trimmed, number);
        }
    }

    void ReadHeading(const QString& line, int number) {
        const QString keyword = Words(line).front();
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

    void ReadMember(const QString& line, int number) {
        switch (FBlock) {
        case TBlock::None:
            Fail(number,
                 QStringLiteral(
                     "syntax error: indented line outside a class, package, palette or list"));
        case TBlock::Class:
            if (IsDispatchLine(line))
                ReadDispatch(line, number);
            else
                ReadProperty(line, number);
            return;
        case TBlock::Package:
            for (const QString& name : Words(line)) {
                if (!IsIdent(name))
                    Fail(number,
                         QStringLiteral("syntax error: bad component name %1").arg(Quoted(name)));
                FComponents.push_back({d.Packages.size() - 1, name, number});
            }
            return;
        case TBlock::Palette:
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

    void ReadStandInsHeading(const QString& line, int number) {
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
    void ReadStandIn(const QString& line, int number) {
        const QStringList w = Words(line);
        const QString& kind = w.front();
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
                at = line.indexOf(w[i], at) + w[i].size();
            }
            const QString text = line.mid(at).trimmed();
            if (text.isEmpty())
                Fail(number,
                     QStringLiteral("syntax error: expected '%1'").arg(QString::fromLatin1(form)));
            return text;
        };
        auto split = [&](const QString& text, const char* form) {
            const qsizetype bar = text.indexOf(QStringLiteral(" | "));
            if (bar < 0)
                Fail(number,
                     QStringLiteral("syntax error: expected '%1'").arg(QString::fromLatin1(form)));
            return std::pair(text.left(bar).trimmed(), text.mid(bar + 3).trimmed());
        };
        TStandIns& facts = d.StandIns;
        if (kind == QLatin1String("type")) {
            constexpr const char* form = "type <unit> <name> = <declaration>;";
            names(1, form);
            const QString text = textAfter(2, form);
            const QString name = text.section(u'=', 0, 0).trimmed();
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
            if (w.size() < 3 ||
                (w[2] != QLatin1String("public") && w[2] != QLatin1String("protected")))
                Fail(number,
                     QStringLiteral("syntax error: expected '%1'").arg(QString::fromLatin1(form)));
            const auto [declaration, body] = split(textAfter(3, form), form);
            facts.Methods.push_back({w[1], w[2] == QLatin1String("protected"), declaration, body});
        } else if (kind == QLatin1String("event")) {
            names(3, "event <class> <event> <type>");
            if (w.size() != 4)
                Fail(number,
                     QStringLiteral("syntax error: expected 'event <class> <event> <type>'"));
            facts.Events.push_back({w[1], w[2], w[3]});
        } else if (kind == QLatin1String("routine")) {
            constexpr const char* form = "routine <unit> <declaration> | <body>";
            names(1, form);
            const auto [declaration, body] = split(textAfter(2, form), form);
            facts.Routines.push_back({w[1], declaration, body});
        } else if (kind == QLatin1String("const")) {
            constexpr const char* form = "const <unit> <name> = <value>;";
            names(1, form);
            facts.Consts.push_back({w[1], textAfter(2, form)});
        } else {
            Fail(number, QStringLiteral("syntax error: unknown stand-in %1").arg(Quoted(kind)));
        }
    }

    int KindOf(const QString& word, int number) const {
        for (int k = 0; k < TypeKindCount; ++k) {
            if (word == QLatin1String(KindNames[static_cast<std::size_t>(k)]))
                return k;
        }
        Fail(number, QStringLiteral("bad kind %1").arg(Quoted(word)));
    }

    // type <Name> <kind> [<Unit>]
    void ReadType(const QString& line, int number) {
        const QStringList w = Words(line);
        if (w.size() < 3 || w.size() > 4 || !IsIdent(w[1]) || (w.size() == 4 && !IsIdent(w[3])))
            Fail(number, QStringLiteral("syntax error: expected 'type <name> <kind> [<unit>]'"));
        const int kind = KindOf(w[2], number);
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
    void ReadEvent(const QString& line, int number) {
        const int eq = line.indexOf(QLatin1Char('='));
        const QStringList w = Words(line.left(eq));
        const bool function = w.size() == 5 && w[3] == QLatin1String("function");
        if (eq < 0 || !(w.size() == 3 || function) || !IsIdent(w[1]) || !IsIdent(w[2]) ||
            (function && !IsTypeRef(w[4])))
            Fail(number, QStringLiteral("syntax error: expected 'event <name> <unit> "
                                        "[function <result>] = <parameters>'"));
        auto info = std::make_unique<TTypeInfo>();
        info->Kind = tkMethod;
        info->Name = w[1];
        info->UnitName = w[2];
        TTypeInfo* raw = Declare(std::move(info), number, false);
        FEvents.push_back({raw, line.mid(eq + 1).trimmed(), function ? w[4] : QString(), number});
    }

    // class <Name> <Parent> <Unit>; the root class has the parent nil
    void ReadClass(const QString& line, int number) {
        const QStringList w = Words(line);
        if (w.size() != 4 || !IsIdent(w[1]) || !IsIdent(w[2]) || !IsIdent(w[3]))
            Fail(number, QStringLiteral("syntax error: expected 'class <name> <parent> <unit>'"));
        const bool root = w[2] == QLatin1String("nil");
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
        info->ClassType = cls.get();
        cls->TypeInfo = Declare(std::move(info), number, true);
        d.ClassByName.insert(Key(w[1]), cls.get());
        FClasses.push_back({cls.get(), root ? QString() : w[2], number, {}, {}});
        d.Classes.push_back(std::move(cls));
        FBlock = TBlock::Class;
    }

    //   <Name>: <Type>
    void ReadProperty(const QString& line, int number) {
        const int colon = line.indexOf(QLatin1Char(':'));
        const QString name = line.left(colon).trimmed();
        const QString type = line.mid(colon + 1).trimmed();
        if (colon < 0 || !IsIdent(name) || !IsTypeRef(type))
            Fail(number, QStringLiteral("syntax error: expected '<property>: <type>'"));
        RawClass& cls = FClasses.back();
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
    static bool IsDispatchLine(const QString& line) {
        const QStringList w = Words(line);
        return w.size() > 1 && w[0] == QLatin1String("dispatch") &&
               !w[1].startsWith(QLatin1Char(':'));
    }

    //   dispatch <Event> <virtual|dynamic> procedure <Method>[(<parameters>)]
    //   dispatch <Event> <virtual|dynamic> function <Method>[(<parameters>)]: <Result>
    //   dispatch <Event> none
    void ReadDispatch(const QString& line, int number) {
        if (const QStringList w = Words(line); w.size() == 3 && w[2] == QLatin1String("none")) {
            ReadNoDispatch(w[1], number);
            return;
        }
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
            Fail(
                number,
                QStringLiteral("bad binding %1: expected virtual or dynamic").arg(Quoted(binding)));
        const bool function = kind == QLatin1String("function");
        if (!function && kind != QLatin1String("procedure"))
            Fail(number, QStringLiteral("syntax error: expected procedure or function, not %1")
                             .arg(Quoted(kind)));

        QString name = rest;
        QString params;
        QString tail;
        bool brackets = false;
        if (const qsizetype open = rest.indexOf(QLatin1Char('(')); open >= 0) {
            const qsizetype close = rest.lastIndexOf(QLatin1Char(')'));
            if (close < open)
                Fail(number, QStringLiteral("syntax error: parameter list without ')'"));
            brackets = true;
            name = rest.left(open).trimmed();
            params = rest.mid(open + 1, close - open - 1).trimmed();
            tail = rest.mid(close + 1).trimmed();
        } else if (const qsizetype colon = rest.indexOf(QLatin1Char(':')); colon >= 0) {
            name = rest.left(colon).trimmed();
            tail = rest.mid(colon).trimmed();
        }
        if (!IsIdent(name))
            Fail(number, QStringLiteral("syntax error: bad method name %1").arg(Quoted(name)));
        if (brackets && params.isEmpty())
            Fail(number,
                 QStringLiteral("syntax error: empty parameter list: leave out the parentheses"));
        QString result;
        if (function) {
            if (!tail.startsWith(QLatin1Char(':')) || !IsTypeRef(tail.mid(1).trimmed()))
                Fail(number, QStringLiteral("syntax error: function %1 needs ': <result>'")
                                 .arg(Quoted(name)));
            result = tail.mid(1).trimmed();
        } else if (!tail.isEmpty()) {
            Fail(number, QStringLiteral("syntax error: %1 after procedure %2")
                             .arg(Quoted(tail), Quoted(name)));
        }

        RawClass& cls = ClassWithoutDispatchOf(event, number);
        TDispatchMethod method;
        method.EventName = event;
        method.MethodName = name;
        method.Binding = binding == QLatin1String("virtual") ? dbVirtual : dbDynamic;
        method.IsFunction = function;
        method.ParamText = params;
        method.Owner = cls.Info;
        cls.Dispatches.push_back({std::move(method), result, number});
    }

    // The class block being read, which must not have a dispatch line for event yet.
    RawClass& ClassWithoutDispatchOf(const QString& event, int number) {
        RawClass& cls = FClasses.back();
        for (const RawDispatch& other : cls.Dispatches) {
            if (other.Method.EventName.compare(event, Qt::CaseInsensitive) == 0)
                Fail(number, QStringLiteral("duplicate dispatch of %1 in %2 (first on line %3)")
                                 .arg(Quoted(event), cls.Info->ClassName)
                                 .arg(other.Line));
        }
        return cls;
    }

    void ReadNoDispatch(const QString& event, int number) {
        if (!IsIdent(event))
            Fail(number, QStringLiteral("syntax error: bad event name %1").arg(Quoted(event)));
        RawClass& cls = ClassWithoutDispatchOf(event, number);
        TDispatchMethod method;
        method.EventName = event;
        method.Owner = cls.Info;
        cls.Dispatches.push_back({std::move(method), QString(), number, true});
    }

    void ReadPackage(const QString& line, int number) {
        const QStringList w = Words(line);
        if (w.size() != 2 || !IsIdent(w[1]))
            Fail(number, QStringLiteral("syntax error: expected 'package <name>'"));
        if (FPackageLines.contains(Key(w[1])))
            Fail(number, QStringLiteral("duplicate package %1 (first on line %2)")
                             .arg(Quoted(w[1]))
                             .arg(FPackageLines.value(Key(w[1]))));
        FPackageLines.insert(Key(w[1]), number);
        d.Packages.push_back({w[1], {}});
        FBlock = TBlock::Package;
    }

    void ReadPalette(const QString& line, int number) {
        if (Words(line).size() != 1)
            Fail(number, QStringLiteral("syntax error: expected 'palette' alone on its line"));
        FBlock = TBlock::Palette;
    }

    // list <name>: one of the named lists, its entries in the order the file gives them
    void ReadList(const QString& line, int number) {
        const QStringList w = Words(line);
        if (w.size() != 2)
            Fail(number, QStringLiteral("syntax error: expected 'list <name>'"));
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
        FEntryLines.clear();
        if (events) {
            FBlock = TBlock::StandardEvents;
            return;
        }
        FList = &d.Lists.at(static_cast<std::size_t>(known - ListNames.begin()));
        FBlock = TBlock::List;
    }

    //   <Event>: <Type> [windowed]
    void ReadStandardEvent(const QString& line, int number) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        const QString name = line.left(colon).trimmed();
        const QStringList rest = Words(line.mid(colon + 1));
        const bool windowed = rest.size() == 2 && rest[1] == QLatin1String("windowed");
        if (colon < 0 || !IsIdent(name) || rest.isEmpty() || !IsTypeRef(rest[0]) ||
            (rest.size() > 1 && !windowed) || rest.size() > 2)
            Fail(number, QStringLiteral("syntax error: expected '<event>: <type> [windowed]'"));
        if (FEntryLines.contains(Key(name)))
            Fail(number, QStringLiteral("duplicate name %1 in list %2 (first on line %3)")
                             .arg(Quoted(name), FListName)
                             .arg(FEntryLines.value(Key(name))));
        FEntryLines.insert(Key(name), number);
        FStandardEvents.push_back({{name, rest[0], !windowed}, number});
    }

    // Types of one name may come from different units; anything else declared twice is an
    // error, so that a typo cannot quietly shadow a type.
    TTypeInfo* Declare(std::unique_ptr<TTypeInfo> info, int number, bool isClass) {
        std::vector<Declared>& same = d.ByName[Key(info->Name)];
        for (const Declared& other : same) {
            const bool otherIsClass = other.Info->Kind == tkClass && other.Info->ClassType;
            if (isClass || otherIsClass || info->UnitName.isEmpty() ||
                other.Info->UnitName.isEmpty() || Key(info->UnitName) == Key(other.Info->UnitName))
                Fail(number, QStringLiteral("duplicate name %1 (first on line %2)")
                                 .arg(Quoted(info->Name))
                                 .arg(other.Line));
        }
        TTypeInfo* raw = info.get();
        same.push_back({raw, number});
        if (!raw->UnitName.isEmpty())
            d.ByQualifiedName.insert(Key(raw->UnitName + QLatin1Char('.') + raw->Name), raw);
        d.Types.push_back(std::move(info));
        return raw;
    }

    PTypeInfo Resolve(const QString& ref, int number) const {
        PTypeInfo t = d.Find(ref);
        if (!t)
            Fail(number, QStringLiteral("unknown type %1").arg(Quoted(ref)));
        return t;
    }

    void ResolveClasses() {
        for (const RawClass& raw : FClasses) {
            if (raw.ParentName.isEmpty())
                continue;
            const TClassInfo* parent = d.ClassByName.value(Key(raw.ParentName), nullptr);
            if (!parent)
                Fail(raw.Line, QStringLiteral("unknown parent class %1 of %2")
                                   .arg(Quoted(raw.ParentName), raw.Info->ClassName));
            raw.Info->ClassParent = parent;
        }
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
    std::vector<TParamInfo> ParseParams(const QString& text, int number,
                                        bool defaults = false) const {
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
            if (!group.HasType)
                Fail(number, QStringLiteral("syntax error: parameter group %1 has no type")
                                 .arg(Quoted(group.Body)));
            if (!IsTypeRef(group.TypeName))
                Fail(number, QStringLiteral("syntax error: bad parameter type %1")
                                 .arg(Quoted(group.TypeName)));
            const QString typeName = Resolve(group.TypeName, number)->Name;
            if (group.HasDefault) {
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

    void ResolveEvents() {
        for (const RawEvent& raw : FEvents) {
            if (!raw.ResultRef.isEmpty())
                raw.Info->ResultType = PlainName(Resolve(raw.ResultRef, raw.Line)->Name);
            raw.Info->Params = ParseParams(raw.ParamText, raw.Line);
        }
    }

    void ResolveProperties() {
        for (const RawClass& raw : FClasses) {
            for (const RawProp& p : raw.Props) {
                PTypeInfo t = Resolve(p.TypeRef, p.Line);
                if (t->Kind == tkUnknown)
                    Fail(p.Line, QStringLiteral("type %1 has no type information and cannot be "
                                                "published")
                                     .arg(Quoted(t->Name)));
                raw.Info->OwnProps.push_back({p.Name, t});
            }
        }
    }

    // The offered event types must be catalogued, the standard events' types event types.
    void ResolveLists() {
        for (const RawListEntry& entry : FEventTypeEntries)
            Resolve(entry.Name, entry.Line);
        for (RawStandardEvent& raw : FStandardEvents) {
            PTypeInfo t = Resolve(raw.Event.TypeName, raw.Line);
            if (t->Kind != tkMethod)
                Fail(raw.Line, QStringLiteral("%1 is not an event type").arg(Quoted(t->Name)));
            raw.Event.TypeName = t->Name;
            d.StandardEvents.push_back(raw.Event);
        }
    }

    void ResolveDispatches() {
        for (RawClass& raw : FClasses) {
            for (RawDispatch& dispatch : raw.Dispatches) {
                TDispatchMethod& method = dispatch.Method;
                if (dispatch.None) {
                    raw.Info->NoDispatches.append(method.EventName);
                    continue;
                }
                method.Params = ParseParams(method.ParamText, dispatch.Line, true);
                if (method.IsFunction)
                    method.ResultType = PlainName(Resolve(dispatch.ResultRef, dispatch.Line)->Name);
                QStringList names;
                for (const TParamInfo& p : method.Params)
                    names.append(p.ParamName);
                method.InheritedArgs = names.join(QLatin1String(", "));
                raw.Info->OwnDispatches.push_back(std::move(method));
            }
        }
    }

    void ResolvePackages() {
        const TClassInfo* component = d.ClassByName.value(QStringLiteral("tcomponent"), nullptr);
        for (const RawComponent& raw : FComponents) {
            TPackageInfo& package = d.Packages[raw.Package];
            const TClassInfo* cls = d.ClassByName.value(Key(raw.Name), nullptr);
            if (!cls)
                Fail(raw.Line, QStringLiteral("component %1 of package %2 is not a catalogued "
                                              "class")
                                   .arg(Quoted(raw.Name), package.Name));
            if (!component || !cls->InheritsFrom(component))
                Fail(raw.Line,
                     QStringLiteral("%1 does not descend from TComponent").arg(cls->ClassName));
            if (package.ComponentNames.contains(cls->ClassName, Qt::CaseInsensitive))
                Fail(raw.Line, QStringLiteral("duplicate component %1 in package %2")
                                   .arg(Quoted(raw.Name), package.Name));
            package.ComponentNames.append(cls->ClassName);
        }
    }
};

} // namespace

// The resource lives in a static library; naming its initialiser keeps it linked in.
static void InitCatalogueResource() {
    static std::once_flag once;
    std::call_once(once, [] { Q_INIT_RESOURCE(data); });
}

ECatalogueError::ECatalogueError(const QString& file, int line, const QString& problem)
    : Exception(QStringLiteral("%1:%2: %3").arg(file).arg(line).arg(problem)), File(file),
      Line(line), Problem(problem) {
}

TTypeCatalogue TTypeCatalogue::Parse(const QString& text, const QString& fileName) {
    TTypeCatalogue result;
    TCatalogueParser(fileName, *result.d).Run(text);
    return result;
}

TTypeCatalogue TTypeCatalogue::LoadFile(const QString& path) {
    if (path.startsWith(QLatin1Char(':')))
        InitCatalogueResource();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ECatalogueError(path, 0, QStringLiteral("cannot read: ") + file.errorString());
    return Parse(QString::fromUtf8(file.readAll()), path);
}
