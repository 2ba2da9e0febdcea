#include "core/UnitImport.h"

#include "core/CodeTemplates.h"
#include "core/EventParams.h"
#include "core/Fields.h"
#include "core/PascalLexer.h"
#include "core/PascalParser.h"
#include "core/Project.h"
#include "core/UnitAssembly.h"
#include "core/UnitNames.h"
#include "core/WizardState.h"
#include "platform/Table.h"
#include "platform/Targets.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <queue>
#include <set>

namespace {

bool Same(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The units whose use marks a unit as written for the LCL.
bool IsLclUnit(const QString& name) {
    static const QStringList units = {"LCLType",    "LCLIntf", "LMessages",
                                      "LResources", "LCLProc", "Interfaces"};
    for (const QString& u : units) {
        if (Same(u, name))
            return true;
    }
    return false;
}

TTarget TargetOf(const TParsedUnit& unit) {
    if (!unit.Mode.isEmpty())
        return tgLcl;
    for (const TParsedUse& use : unit.InterfaceUses) {
        if (IsLclUnit(use.Name))
            return tgLcl;
    }
    for (const TParsedUse& use : unit.ImplementationUses) {
        if (IsLclUnit(use.Name))
            return tgLcl;
    }
    return tgVcl;
}

// A Pascal character string's value: quoted pieces with doubled quotes, #n and ^X characters.
QString StringValue(const QString& literal) {
    QString value;
    qsizetype i = 0;
    const qsizetype n = literal.size();
    while (i < n) {
        const QChar c = literal.at(i);
        if (c == u'\'') {
            ++i;
            while (i < n) {
                if (literal.at(i) == u'\'') {
                    if (i + 1 < n && literal.at(i + 1) == u'\'') {
                        value += u'\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += literal.at(i++);
            }
        } else if (c == u'#') {
            ++i;
            int base = 10;
            if (i < n && literal.at(i) == u'$') {
                base = 16;
                ++i;
            }
            const qsizetype start = i;
            while (i < n && literal.at(i).isLetterOrNumber())
                ++i;
            value += QChar(literal.mid(start, i - start).toUInt(nullptr, base));
        } else if (c == u'^' && i + 1 < n) {
            value += QChar(literal.at(i + 1).toUpper().unicode() ^ 0x40);
            i += 2;
        } else {
            ++i;
        }
    }
    return value;
}

// The page of "RegisterComponents('<page>', ...)" in Register's code.
std::optional<QString> PaletteOf(const QString& code) {
    const QByteArray bytes = code.toUtf8();
    const std::vector<TPasToken> tokens = TokenizePascal(bytes);
    for (std::size_t i = 0; i + 2 < tokens.size(); ++i) {
        if (!IsPascalWord(bytes, tokens[i], "registercomponents"))
            continue;
        std::size_t j = i + 1;
        auto skip = [&] {
            while (j < tokens.size() && (tokens[j].Kind == TPasTokenKind::Comment ||
                                         tokens[j].Kind == TPasTokenKind::Directive))
                ++j;
        };
        skip();
        if (j >= tokens.size() || TokenText(bytes, tokens[j]) != "(")
            continue;
        ++j;
        skip();
        if (j < tokens.size() && tokens[j].Kind == TPasTokenKind::String)
            return StringValue(QString::fromUtf8(TokenText(bytes, tokens[j])));
    }
    return std::nullopt;
}

// A folder by the visibility a member is declared with.
TImportFolder FolderOf(TVisibility v) {
    switch (v) {
    case TVisibility::Private:
    case TVisibility::StrictPrivate:
        return TImportFolder::Private;
    case TVisibility::Protected:
    case TVisibility::StrictProtected:
        return TImportFolder::Protected;
    case TVisibility::Public:
    case TVisibility::Automated:
        return TImportFolder::Public;
    case TVisibility::Default:
    case TVisibility::Published:
        break;
    }
    return TImportFolder::Published;
}

int SectionImage(TImportFolder f) {
    switch (f) {
    case TImportFolder::Private:
        return img::Private;
    case TImportFolder::Protected:
        return img::Protected;
    case TImportFolder::Public:
        return img::Public;
    default:
        return img::Published;
    }
}

// The pointer types of the class library that a pointer property's type may be named by, and
// the type each points to, so that such a property reads back as the pointer property of that
// type (PointerTypeOf's names).
QString PointedLibraryType(const QString& pointer, TTarget target) {
    static const std::pair<const char*, const char*> library[] = {
        {"PAnsiChar", "AnsiChar"}, {"PAnsiString", "AnsiString"},
        {"PByte", "Byte"},         {"PChar", "Char"},
        {"PCurrency", "Currency"}, {"PDouble", "Double"},
        {"PExtended", "Extended"}, {"PInteger", "Integer"},
        {"PLongint", "Longint"},   {"PShortString", "ShortString"},
        {"PSingle", "Single"},     {"PSmallInt", "SmallInt"},
        {"PString", "string"},     {"PVariant", "Variant"},
        {"PWideChar", "WideChar"}, {"PWideString", "WideString"},
        {"PWord", "Word"}};
    for (const auto& [p, t] : library) {
        if (Same(pointer, QString::fromLatin1(p)))
            return QString::fromLatin1(t);
    }
    if (pointer.size() < 2 || pointer.front().toUpper() != u'P')
        return {};
    const QString rest = pointer.mid(1);
    for (const QString& candidate : {QStringLiteral("T") + rest, rest}) {
        if (Catalogue(target).FindType(candidate) &&
            PointerTypeOf(candidate, target).Name.compare(pointer, Qt::CaseInsensitive) == 0 &&
            PointerTypeOf(candidate, target).Declaration.isEmpty())
            return Catalogue(target).FindType(candidate)->Name;
    }
    return {};
}

// The parameters of an event type as the Add Event dialog fills them in: those derived from a
// type it offers, none for TNotifyEvent, the fixed list of TMessageEvent.
struct TEventTypeParams {
    QString Params;
    bool FromType = false;
};
TEventTypeParams OfferedEventParams(TTarget target, const QString& type) {
    TEventTypeParams p;
    const TTypeCatalogue& catalogue = Catalogue(target);
    PTypeInfo found = nullptr;
    const QStringList& offered = catalogue.List(clEventTypes);
    for (const QString& name : offered) {
        if (Same(name, type))
            found = catalogue.FindType(name);
    }
    if (offered.isEmpty()) {
        if (PTypeInfo t = catalogue.FindType(type); t && t->Kind == tkMethod)
            found = t;
    }
    if (found) {
        const TEventParams derived = DeriveEventParams(found);
        p.Params = derived.ParamText;
        p.FromType = derived.FromType;
    }
    if (Same(type, QStringLiteral("TMessageEvent")))
        p.Params = QStringLiteral("(var Msg: TMsg; var Handled: Boolean)");
    if (Same(type, QStringLiteral("TNotifyEvent")))
        p.Params.clear();
    return p;
}

// One unit member that a record takes: where it stands, its text, whether a record took it.
struct TMember {
    QString Name;
    TImportFolder Folder = TImportFolder::Private;
    qsizetype Position = 0; // byte offset of its declaration
    int Line = 0;
    QString Declaration; // as written, with comments on its lines
    bool Taken = false;
};

class TImporter {
public:
    TImporter(const TParsedUnit& unit, TImportPlan& plan) : U(unit), Plan(plan) {}
    void Run(std::optional<TTarget> target);

private:
    // Writing order of a group's records, and a record's place in the unit.
    struct TPlaced {
        TImportRecord Record;
        int Sequence = 0;
        qsizetype Position = 0;
    };
    using TGroup = std::vector<TPlaced>;

    bool ChooseClass();
    void CollectMembers();
    QString DeclarationText(const TSourceRange& range);
    qsizetype CommentsAbove(qsizetype begin) const;
    void MatchRoutines();
    QString CodeOf(const TParsedHeading& h);
    TMember* FindField(const QString& name);
    int FindMethod(const QString& name);
    void ImportDefaults();
    void ImportProperties();
    void ImportMethods();
    void ImportFields();
    void ImportTypesAndConsts();
    void ListLeftOut();
    void Order();
    void Place(TGroup& group, TImportRecord record, TImportFolder folder, qsizetype position,
               int owner = -1);
    TDecRecord Taken(TDecRecord built, TMember& member, const QString& code = {});
    void Left(const TSourceRange& range, const QString& what);

    const TParsedUnit& U;
    TImportPlan& Plan;
    TWizardState State;
    const TParsedClass* C = nullptr;
    int TypeIndex = -1; // the class's, in U.Types
    std::vector<TMember> Fields;
    std::vector<TMember> Methods;     // parallel to C->Methods
    std::vector<TMember> Properties;  // parallel to C->Properties
    std::vector<int> RoutineOfMethod; // index in U.Routines, -1 for none
    std::vector<bool> RoutineTaken;
    std::vector<TMember> Types;          // parallel to U.Types
    std::vector<TMember> Consts;         // parallel to U.Consts
    std::vector<qsizetype> RoutineStart; // where each routine's code begins
    std::vector<TGroup> Groups;
    std::vector<TImportRecord> Defaults;
    std::vector<TPasToken> Tokens;
    // The runs of the source that records took, as [begin, end).
    std::vector<std::pair<qsizetype, qsizetype>> Covered;
};

void TImporter::Left(const TSourceRange& range, const QString& what) {
    Plan.LeftOut.push_back({range.Line, range.Column, what});
}

bool TImporter::ChooseClass() {
    for (std::size_t t = 0; t < U.Types.size(); ++t) {
        const TParsedType& type = U.Types[t];
        if (type.Kind != TPasTypeKind::Class || type.ClassIndex < 0)
            continue;
        const TParsedClass& c = U.Classes[static_cast<std::size_t>(type.ClassIndex)];
        if (TClass ancestor = GetClass(Plan.Target, c.Ancestor)) {
            C = &c;
            TypeIndex = static_cast<int>(t);
            Plan.ClassName = c.Name;
            Plan.AncestorName = ancestor->ClassName;
            return true;
        }
    }
    return false;
}

// A declaration's text, with what follows it on its line when that is only blanks and
// comments, and the comments on lines of their own right above it.
QString TImporter::DeclarationText(const TSourceRange& range) {
    const QByteArray& s = U.Source;
    qsizetype end = range.End;
    for (;;) {
        qsizetype i = end;
        while (i < s.size() && (s.at(i) == ' ' || s.at(i) == '\t'))
            ++i;
        if (i + 1 < s.size() && s.at(i) == '/' && s.at(i + 1) == '/') {
            while (i < s.size() && s.at(i) != '\r' && s.at(i) != '\n')
                ++i;
            end = i;
            continue;
        }
        if (i < s.size() &&
            (s.at(i) == '{' || (s.at(i) == '(' && i + 1 < s.size() && s.at(i + 1) == '*'))) {
            const bool brace = s.at(i) == '{';
            const qsizetype close = brace ? s.indexOf('}', i) : s.indexOf("*)", i);
            if (close < 0)
                break;
            const qsizetype after = close + (brace ? 1 : 2);
            if (s.mid(i, after - i).contains('\n'))
                break;
            end = after;
            continue;
        }
        // Blanks before the line break stay, as the declaration's line had them.
        if (i >= s.size() || s.at(i) == '\r' || s.at(i) == '\n')
            end = i;
        break;
    }
    const qsizetype begin = CommentsAbove(range.Begin);
    Covered.emplace_back(begin, end);
    return QString::fromUtf8(s.mid(begin, end - begin));
}

namespace {

bool HasLineBreak(const QByteArray& s, qsizetype from, qsizetype to) {
    for (qsizetype i = from; i < to; ++i) {
        if (s.at(i) == '\n' || s.at(i) == '\r')
            return true;
    }
    return false;
}

// The comments the assembly writes under each visibility word.
bool IsSectionComment(QByteArrayView text) {
    for (const char* c : {"{ Private Declarations }", "{ Protected Declarations }",
                          "{ Public Declarations }", "{ Published Declarations }"}) {
        if (text == QByteArrayView(c))
            return true;
    }
    return false;
}

} // namespace

// Where a declaration's text begins when the comments on lines of their own right above it go
// with it.
qsizetype TImporter::CommentsAbove(qsizetype begin) const {
    const QByteArray& s = U.Source;
    auto at = std::lower_bound(Tokens.begin(), Tokens.end(), begin,
                               [](const TPasToken& t, qsizetype o) { return t.Offset < o; });
    qsizetype first = begin;
    std::size_t k = static_cast<std::size_t>(at - Tokens.begin());
    while (k > 0) {
        const TPasToken& c = Tokens[k - 1];
        if (c.Kind != TPasTokenKind::Comment || IsSectionComment(TokenText(s, c)))
            break;
        const qsizetype prevEnd = k >= 2 ? Tokens[k - 2].Offset + Tokens[k - 2].Length : 0;
        if (!HasLineBreak(s, c.Offset + c.Length, first) || !HasLineBreak(s, prevEnd, c.Offset))
            break;
        first = c.Offset;
        --k;
    }
    return first;
}

void TImporter::CollectMembers() {
    // Fields that share a declaration ("A, B: Integer;") are declared one by one.
    std::map<qsizetype, int> shared;
    for (const TParsedField& f : C->Fields)
        ++shared[f.Range.Begin];
    for (const TParsedField& f : C->Fields) {
        TMember m;
        m.Name = f.Name;
        m.Folder = FolderOf(f.Visibility);
        m.Position = f.Range.Begin;
        m.Line = f.Range.Line;
        m.Declaration = shared[f.Range.Begin] > 1 ? f.Name + QStringLiteral(": ") + f.Type + u';'
                                                  : DeclarationText(f.Range);
        Fields.push_back(m);
    }
    for (const TParsedMethod& pm : C->Methods) {
        TMember m;
        m.Name = pm.Heading.Name;
        m.Folder = FolderOf(pm.Visibility);
        m.Position = pm.Heading.Range.Begin;
        m.Line = pm.Heading.Range.Line;
        m.Declaration = DeclarationText(pm.Heading.Range);
        Methods.push_back(m);
    }
    for (const TParsedProperty& pp : C->Properties) {
        TMember m;
        m.Name = pp.Name;
        m.Folder = FolderOf(pp.Visibility);
        m.Position = pp.Range.Begin;
        m.Line = pp.Range.Line;
        m.Declaration = DeclarationText(pp.Range);
        Properties.push_back(m);
    }
    for (const TParsedType& t : U.Types) {
        TMember m;
        m.Name = t.Name;
        m.Position = t.Range.Begin;
        m.Line = t.Range.Line;
        m.Declaration = DeclarationText(t.Range);
        Types.push_back(m);
    }
    for (const TParsedConst& k : U.Consts) {
        TMember m;
        m.Name = k.Name;
        m.Position = k.Range.Begin;
        m.Line = k.Range.Line;
        m.Declaration = DeclarationText(k.Range);
        Consts.push_back(m);
    }
}

namespace {

QString Squeezed(const QString& text) {
    QString s = text;
    s.remove(QRegularExpression(QStringLiteral("\\s+")));
    return s.toLower();
}

} // namespace

// Each method's implementation: the routine of its name and parameter list, or of its name
// alone when the implementation leaves the list out.
void TImporter::MatchRoutines() {
    RoutineOfMethod.assign(C->Methods.size(), -1);
    RoutineTaken.assign(U.Routines.size(), false);
    std::multimap<QString, int> byName;
    for (std::size_t r = 0; r < U.Routines.size(); ++r) {
        const TParsedHeading& h = U.Routines[r].Heading;
        if (U.Routines[r].HasBody && Same(h.ClassName, C->Name))
            byName.emplace(h.Name.toLower(), static_cast<int>(r));
    }
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t m = 0; m < C->Methods.size(); ++m) {
            if (RoutineOfMethod[m] >= 0)
                continue;
            const TParsedHeading& d = C->Methods[m].Heading;
            const auto [first, last] = byName.equal_range(d.Name.toLower());
            for (auto it = first; it != last; ++it) {
                const TParsedHeading& h = U.Routines[static_cast<std::size_t>(it->second)].Heading;
                const bool fits =
                    pass == 0 ? Squeezed(h.ParamsText) == Squeezed(d.ParamsText) : !h.HasParamList;
                if (fits && !RoutineTaken[static_cast<std::size_t>(it->second)]) {
                    RoutineOfMethod[m] = it->second;
                    RoutineTaken[static_cast<std::size_t>(it->second)] = true;
                    break;
                }
            }
        }
    }
    // A routine's code begins with the comments and directives right above it.
    RoutineStart.resize(U.Routines.size());
    for (std::size_t r = 0; r < U.Routines.size(); ++r)
        RoutineStart[r] = U.Routines[r].Range.Begin;
    for (const TParsedExtra& e : U.Extras) {
        if (e.Kind != TExtraKind::BetweenRoutines)
            continue;
        for (std::size_t r = 0; r < U.Routines.size(); ++r) {
            const qsizetype begin = U.Routines[r].Range.Begin;
            if (begin < e.Range.End)
                continue;
            const QByteArray gap = U.Source.mid(e.Range.End, begin - e.Range.End);
            if (gap.trimmed().isEmpty()) {
                // From the start of the comment's line, so that its indentation stays.
                qsizetype start = e.Range.Begin;
                while (start > 0 &&
                       (U.Source.at(start - 1) == ' ' || U.Source.at(start - 1) == '\t'))
                    --start;
                RoutineStart[r] = start;
            }
            break;
        }
    }
}

QString TImporter::CodeOf(const TParsedHeading& h) {
    for (std::size_t m = 0; m < C->Methods.size(); ++m) {
        if (&C->Methods[m].Heading != &h)
            continue;
        const int r = RoutineOfMethod[m];
        if (r < 0)
            return {};
        const TSourceRange& range = U.Routines[static_cast<std::size_t>(r)].Range;
        const qsizetype begin = RoutineStart[static_cast<std::size_t>(r)];
        Covered.emplace_back(begin, range.End);
        return QString::fromUtf8(U.Source.mid(begin, range.End - begin));
    }
    return {};
}

TMember* TImporter::FindField(const QString& name) {
    for (TMember& f : Fields) {
        if (!f.Taken && Same(f.Name, name))
            return &f;
    }
    return nullptr;
}

int TImporter::FindMethod(const QString& name) {
    for (std::size_t m = 0; m < Methods.size(); ++m) {
        if (!Methods[m].Taken && Same(Methods[m].Name, name))
            return static_cast<int>(m);
    }
    return -1;
}

// The record a builder made for a member, with the member's own declaration and code: its
// Desc follows the declaration where the builder's Desc is the declaration or its tail.
TDecRecord TImporter::Taken(TDecRecord built, TMember& member, const QString& code) {
    member.Taken = true;
    const QString written = member.Declaration;
    if (built.Desc == built.Declaration) {
        built.Desc = written;
    } else if (!built.Desc.isEmpty() && built.Declaration.endsWith(built.Desc)) {
        const qsizetype prefix = built.Declaration.size() - built.Desc.size();
        if (written.left(prefix).compare(built.Declaration.left(prefix), Qt::CaseInsensitive) == 0)
            built.Desc = written.mid(prefix);
    }
    built.Declaration = written;
    built.Code = code;
    return built;
}

void TImporter::Place(TGroup& group, TImportRecord record, TImportFolder folder, qsizetype position,
                      int owner) {
    record.Folder = folder;
    record.Owner = owner;
    // The assembly declares a folder's fields first and its properties last, each kind in
    // table order: the order within each kind is what the unit shows.
    const TDecRecord& r = record.Record;
    const int kind = r.DeclareType == dtIntVariable ? 0 : r.ImgIndex == img::Property ? 2 : 1;
    TPlaced p;
    p.Record = std::move(record);
    p.Sequence = static_cast<int>(folder) * 3 + kind;
    p.Position = position;
    group.push_back(std::move(p));
}

void TImporter::ImportDefaults() {
    const TNewProjectRecords defaults = NewProjectRecords(State);
    // Register: the procedure of the implementation, whose page the project keeps.
    std::optional<std::size_t> reg;
    for (std::size_t r = 0; r < U.Routines.size(); ++r) {
        const TParsedHeading& h = U.Routines[r].Heading;
        if (!RoutineTaken[r] && h.ClassName.isEmpty() && Same(h.Name, QStringLiteral("Register")) &&
            h.Params.empty() && U.Routines[r].HasBody) {
            reg = r;
            break;
        }
    }
    Plan.Register = defaults.Register;
    if (reg) {
        RoutineTaken[*reg] = true;
        const TSourceRange& range = U.Routines[*reg].Range;
        const qsizetype begin = RoutineStart[*reg];
        Covered.emplace_back(begin, range.End);
        Plan.Register.Code = QString::fromUtf8(U.Source.mid(begin, range.End - begin));
        if (const std::optional<QString> page = PaletteOf(Plan.Register.Code))
            Plan.PaletteName = *page;
    }
    if (Plan.PaletteName.isEmpty())
        Plan.PaletteName = QStringLiteral("Samples");
    State.FPaletteName = Plan.PaletteName;
    if (!reg) {
        Plan.Register = NewProjectRecords(State).Register;
        Plan.Notes << QStringLiteral("The unit has no Register procedure: one is written for "
                                     "the Samples page.");
    }

    auto take = [&](const TDecRecord& built, const std::function<bool(const TParsedHeading&)>& is) {
        for (std::size_t m = 0; m < C->Methods.size(); ++m) {
            const TParsedHeading& h = C->Methods[m].Heading;
            if (Methods[m].Taken || !is(h))
                continue;
            TImportRecord r;
            r.Record = Taken(built, Methods[m], CodeOf(h));
            r.Folder = Methods[m].Folder;
            Defaults.push_back(r);
            return;
        }
    };
    take(defaults.Create, [](const TParsedHeading& h) {
        return h.Kind == TRoutineKind::Constructor && Same(h.Name, QStringLiteral("Create")) &&
               h.Params.size() == 1 && Same(h.Params[0].Type, QStringLiteral("TComponent"));
    });
    take(defaults.Destroy, [](const TParsedHeading& h) {
        return h.Kind == TRoutineKind::Destructor && Same(h.Name, QStringLiteral("Destroy")) &&
               h.Params.empty();
    });
    take(defaults.Loaded, [](const TParsedHeading& h) {
        return h.Kind == TRoutineKind::Procedure && Same(h.Name, QStringLiteral("Loaded")) &&
               h.Params.empty() && h.Directives.contains(QStringLiteral("override"));
    });
}

namespace {

// The value of the constructor's "F<name> := <value>;" line, which Add Property writes for a
// default.
std::optional<QString> ConstructorDefault(const QString& code, const QString& propName) {
    const QString start = QStringLiteral("F") + propName + QStringLiteral(" := ");
    for (const QString& line : CodeLines(code)) {
        const QString t = line.trimmed();
        if (t.startsWith(start, Qt::CaseInsensitive) && t.endsWith(u';'))
            return t.mid(start.size(), t.size() - start.size() - 1);
    }
    return std::nullopt;
}

} // namespace

void TImporter::ImportProperties() {
    QString constructorCode;
    for (const TImportRecord& d : Defaults) {
        if (d.Record.DeclareType == dtConstructor)
            constructorCode = d.Record.Code;
    }
    const TTypeCatalogue& catalogue = Catalogue(Plan.Target);
    std::vector<PPropInfo> inherited;
    GetPropList(ClassInfo(State.FAncestorClass), tkMethods, inherited);
    const QStringList stdEvents = StdEventCandidates(
        State.FAncestorClass, GetClass(Plan.Target, QStringLiteral("TComponent")),
        GetClass(Plan.Target, QStringLiteral("TControl")),
        GetClass(Plan.Target, QStringLiteral("TWinControl")), Plan.Target);
    auto ownType = [&](const QString& name) -> int {
        for (std::size_t t = 0; t < U.Types.size(); ++t) {
            if (Same(U.Types[t].Name, name))
                return static_cast<int>(t);
        }
        return -1;
    };

    for (std::size_t i = 0; i < C->Properties.size(); ++i) {
        const TParsedProperty& pp = C->Properties[i];
        TMember& member = Properties[i];
        TGroup group;
        auto claimMethod = [&](const std::optional<TDecRecord>& built) {
            if (!built)
                return;
            const int m = FindMethod(built->Name);
            if (m < 0)
                return;
            TMember& method = Methods[static_cast<std::size_t>(m)];
            TImportRecord r;
            r.Record =
                Taken(*built, method, CodeOf(C->Methods[static_cast<std::size_t>(m)].Heading));
            Place(group, r, method.Folder, method.Position, 0);
        };
        auto claimField = [&](const std::optional<TDecRecord>& built) {
            if (!built)
                return;
            if (TMember* f = FindField(built->Name)) {
                TImportRecord r;
                r.Record = Taken(*built, *f);
                Place(group, r, f->Folder, f->Position, 0);
            }
        };
        auto claimType = [&](const std::optional<TDecRecord>& built, const QString& name) {
            const int t = ownType(name);
            if (!built || t < 0)
                return;
            TMember& type = Types[static_cast<std::size_t>(t)];
            TImportRecord r;
            r.Record = Taken(*built, type);
            Place(group, r, TImportFolder::Types, type.Position, 0);
        };

        State.FEventName = pp.Name;
        State.FOverrideEvent = false;
        State.FInheritedEvent = false;
        State.FStdEvent = false;
        State.FParamsFromType = true;
        if (pp.Redeclared) {
            QString type;
            for (PPropInfo p : inherited) {
                if (Same(p->Name, pp.Name) && p->PropType)
                    type = p->PropType->Name;
            }
            bool standard = false;
            if (type.isEmpty()) {
                for (const QString& entry : stdEvents) {
                    if (Same(entry.section(u':', 0, 0).trimmed(), pp.Name)) {
                        type = entry.section(u':', 1).trimmed();
                        standard = true;
                    }
                }
            }
            if (type.isEmpty()) {
                // An inherited property published anew: no command writes it, the record
                // keeps it.
                TImportRecord r;
                r.Record.ImgIndex = img::Property;
                r.Record.DeclareType = dtInheritedProp;
                r.Record.Name = pp.Name;
                r.Record.Desc = pp.Name;
                member.Taken = true;
                r.Record.Declaration = member.Declaration;
                Place(group, r, member.Folder, member.Position);
                Groups.push_back(std::move(group));
                continue;
            }
            State.FInheritedEvent = true;
            State.FStdEvent = standard;
            State.FEventType = type;
            const TEventTypeParams params = OfferedEventParams(Plan.Target, type);
            State.FEventParams = params.Params;
            State.FParamsFromType = params.FromType;
            const TDispatchMethod* dispatch = catalogue.FindDispatch(State.FAncestorClass, pp.Name);
            if (dispatch) {
                const int m = FindMethod(dispatch->MethodName);
                State.FOverrideEvent =
                    m >= 0 && C->Methods[static_cast<std::size_t>(m)].Heading.Directives.contains(
                                  QStringLiteral("override"));
            }
            TAddEventRecords built = AddEventRecords(State, dispatch);
            TImportRecord r;
            r.Record = Taken(built.EventProperty, member);
            Place(group, r, member.Folder, member.Position);
            if (built.DispatchMethod) {
                // The method is the ancestor's: found by its own name.
                TDecRecord d = *built.DispatchMethod;
                const QString recordName = d.Name;
                d.Name = dispatch->MethodName;
                const std::size_t before = group.size();
                claimMethod(d);
                if (group.size() > before)
                    group.back().Record.Record.Name = recordName;
            }
            Groups.push_back(std::move(group));
            continue;
        }

        const int own = ownType(pp.Type);
        const bool ownEvent =
            own >= 0 && U.Types[static_cast<std::size_t>(own)].Kind == TPasTypeKind::Procedural &&
            U.Types[static_cast<std::size_t>(own)].OfObject;
        const PTypeInfo known = catalogue.FindType(pp.Type);
        if (ownEvent || (own < 0 && known && known->Kind == tkMethod)) {
            State.FEventType = pp.Type;
            if (ownEvent) {
                const TParsedType& t = U.Types[static_cast<std::size_t>(own)];
                State.FParamsFromType = false;
                State.FEventParams =
                    t.ParamsText.isEmpty() ? QString() : QStringLiteral("(") + t.ParamsText + u')';
            } else {
                const TEventTypeParams params = OfferedEventParams(Plan.Target, pp.Type);
                State.FEventParams = params.Params;
                State.FParamsFromType = params.FromType;
            }
            TAddEventRecords built = AddEventRecords(State, nullptr);
            TImportRecord r;
            r.Record = Taken(built.EventProperty, member);
            Place(group, r, member.Folder, member.Position);
            claimField(built.StorageField);
            if (built.DispatchMethod) {
                TDecRecord d = *built.DispatchMethod;
                const QString recordName = d.Name;
                d.Name = HandlerName(pp.Name, QString());
                const std::size_t before = group.size();
                claimMethod(d);
                if (group.size() > before)
                    group.back().Record.Record.Name = recordName;
            }
            if (ownEvent)
                claimType(built.TypeRecord, pp.Type);
            Groups.push_back(std::move(group));
            continue;
        }

        // A property of its own.
        State.FPropName = pp.Name;
        State.FPropArray = Squeezed(pp.IndexParamsText) == QStringLiteral("index:integer");
        State.FPropReadOnly = pp.Write.isEmpty();
        State.FPropReadMethod = !pp.Read.isEmpty() && FindMethod(pp.Read) >= 0;
        // A read-only array property still has the write accessor Add Property gives it.
        State.FPropWriteMethod =
            pp.Write.isEmpty()
                ? State.FPropArray && FindMethod(QStringLiteral("Set") + pp.Name) >= 0
                : FindMethod(pp.Write) >= 0;
        State.FPropPointer = false;
        State.FPropDataType = pp.Type;
        if (own >= 0 && U.Types[static_cast<std::size_t>(own)].Kind == TPasTypeKind::Pointer) {
            State.FPropPointer = true;
            State.FPropDataType = U.Types[static_cast<std::size_t>(own)].PointerTarget;
        } else if (own < 0) {
            if (const QString pointed = PointedLibraryType(pp.Type, Plan.Target);
                !pointed.isEmpty()) {
                State.FPropPointer = true;
                State.FPropDataType = pointed;
            }
        }
        const TImportFolder folder = member.Folder;
        if (folder == TImportFolder::Protected || folder == TImportFolder::Public)
            State.FPropStored = Same(pp.Stored, QStringLiteral("True"));
        else
            State.FPropStored = !Same(pp.Stored, QStringLiteral("False"));
        State.FPropDefault = ConstructorDefault(constructorCode, pp.Name).value_or(pp.Default);
        TAddPropertyRecords built = AddPropertyRecords(State, SectionImage(folder));
        TImportRecord r;
        r.Record = Taken(built.Property, member);
        Place(group, r, folder, member.Position);
        claimField(built.Field);
        if (State.FPropReadMethod)
            claimMethod(built.ReadAccessor);
        if (State.FPropWriteMethod)
            claimMethod(built.WriteAccessor);
        if (built.PointerType)
            claimType(built.PointerType, built.PointerType->Name);
        Groups.push_back(std::move(group));
    }
}

void TImporter::ImportMethods() {
    const QString base = QString::fromLatin1(TargetPieces(Plan.Target).MessageBase);
    static const QRegularExpression offset(QStringLiteral("^\\s*(\\w+)\\s*\\+\\s*(\\d+)\\s*$"));
    for (std::size_t m = 0; m < C->Methods.size(); ++m) {
        TMember& member = Methods[m];
        if (member.Taken)
            continue;
        const TParsedHeading& h = C->Methods[m].Heading;
        TGroup group;
        if (h.Directives.contains(QStringLiteral("message"))) {
            State.FMsgName = h.Message;
            State.FMsgType = h.Params.empty() ? QString() : h.Params[0].Type;
            State.FMsgConst = 0;
            int constant = -1;
            for (std::size_t k = 0; k < U.Consts.size(); ++k) {
                if (!Consts[k].Taken && Same(U.Consts[k].Name, h.Message) &&
                    U.Consts[k].Type.isEmpty()) {
                    constant = static_cast<int>(k);
                    break;
                }
            }
            State.FMsgConstDisabled = constant < 0;
            if (constant >= 0) {
                const QRegularExpressionMatch match =
                    offset.match(U.Consts[static_cast<std::size_t>(constant)].Value);
                if (match.hasMatch() && Same(match.captured(1), base))
                    State.FMsgConst = match.captured(2).toInt();
            }
            TMsgHandlerRecords built = MsgHandlerRecords(State);
            built.Handler.Name = h.Name;
            TImportRecord r;
            r.Record = Taken(built.Handler, member, CodeOf(h));
            Place(group, r, member.Folder, member.Position);
            if (built.Constant && constant >= 0) {
                TMember& k = Consts[static_cast<std::size_t>(constant)];
                built.Constant->Name = h.Name;
                TImportRecord c;
                c.Record = Taken(*built.Constant, k);
                Place(group, c, TImportFolder::ConstVar, k.Position);
            }
            Groups.push_back(std::move(group));
            continue;
        }
        State.FMethodName = h.Name;
        State.FMethodParams =
            h.HasParamList ? QStringLiteral("(") + h.ParamsText + u')' : QString();
        State.FMethodReturnType = h.ResultType;
        State.FMethodKind = h.Kind == TRoutineKind::Function ? 0 : 1;
        State.FMethodAccess = h.Directives.contains(QStringLiteral("dynamic"))   ? 1
                              : h.Directives.contains(QStringLiteral("virtual")) ? 2
                                                                                 : 0;
        State.FMethodAbstract = h.Directives.contains(QStringLiteral("abstract"));
        State.FMethodOverride = h.Directives.contains(QStringLiteral("override"));
        TImportRecord r;
        r.Record = Taken(MethodRecord(State), member, CodeOf(h));
        Place(group, r, member.Folder, member.Position);
        Groups.push_back(std::move(group));
    }
}

void TImporter::ImportFields() {
    for (std::size_t f = 0; f < C->Fields.size(); ++f) {
        TMember& member = Fields[f];
        if (member.Taken)
            continue;
        TDecRecord built;
        built.ImgIndex = img::Field;
        built.DeclareType = dtIntVariable;
        built.Name = member.Name;
        built.DataType = C->Fields[f].Type;
        built.Declaration = member.Declaration;
        built.Desc = built.Declaration;
        TGroup group;
        TImportRecord r;
        r.Record = Taken(built, member);
        Place(group, r, member.Folder, member.Position);
        Groups.push_back(std::move(group));
    }
}

void TImporter::ImportTypesAndConsts() {
    const qsizetype classBegin = U.Types[static_cast<std::size_t>(TypeIndex)].Range.Begin;
    for (std::size_t t = 0; t < U.Types.size(); ++t) {
        const TParsedType& type = U.Types[t];
        TMember& member = Types[t];
        if (member.Taken || static_cast<int>(t) == TypeIndex)
            continue;
        const bool own = Same(type.Name, C->Name);
        if (type.Kind == TPasTypeKind::Class || (type.Kind == TPasTypeKind::ForwardClass && !own)) {
            Left(type.Range, QStringLiteral("the class ") + type.Name);
            continue;
        }
        // The unit's types are declared before the class: one after it may need the class.
        if (type.Range.Begin > classBegin) {
            Left(type.Range, QStringLiteral("the type ") + type.Name +
                                 QStringLiteral(", declared after the class"));
            continue;
        }
        TDecRecord built;
        built.Parent = TypeRecordParent;
        built.DeclareType = dtType;
        built.Name = type.Name;
        built.Declaration = member.Declaration;
        built.Desc = built.Declaration;
        TGroup group;
        TImportRecord r;
        r.Record = Taken(built, member);
        Place(group, r, TImportFolder::Types, member.Position);
        Groups.push_back(std::move(group));
    }
    for (std::size_t k = 0; k < U.Consts.size(); ++k) {
        TMember& member = Consts[k];
        if (member.Taken)
            continue;
        TDecRecord built;
        built.ImgIndex = img::Field;
        built.DeclareType = dtConstant;
        built.Name = member.Name;
        built.DataType = U.Consts[k].Type;
        built.Declaration = member.Declaration;
        built.Desc = built.Declaration;
        TGroup group;
        TImportRecord r;
        r.Record = Taken(built, member);
        Place(group, r, TImportFolder::ConstVar, member.Position);
        Groups.push_back(std::move(group));
    }
}

namespace {

QString ExtraText(const TParsedExtra& e) {
    switch (e.Kind) {
    case TExtraKind::InterfaceDeclaration:
        return QStringLiteral("the declaration of ") + e.Name + QStringLiteral(" in the interface");
    case TExtraKind::ImplementationDeclaration:
        return QStringLiteral("the declaration of ") + e.Name +
               QStringLiteral(" in the implementation");
    case TExtraKind::NestedType:
        return QStringLiteral("the type ") + e.Name + QStringLiteral(" nested in ") + e.Class;
    case TExtraKind::ClassVariable:
        return QStringLiteral("the class variable ") + e.Name + QStringLiteral(" of ") + e.Class;
    case TExtraKind::ClassProperty:
        return QStringLiteral("the class property ") + e.Name + QStringLiteral(" of ") + e.Class;
    case TExtraKind::Initialization:
        return QStringLiteral("the initialization section");
    case TExtraKind::Finalization:
        return QStringLiteral("the finalization section");
    case TExtraKind::BetweenRoutines:
        break;
    }
    return {};
}

// The names of a uses clause as UsesClause writes it.
QStringList UsesNames(const QString& clause) {
    QString names = clause;
    names.remove(0, names.indexOf(QStringLiteral("uses")) + 4);
    QStringList list;
    for (const QString& n :
         names.split(QRegularExpression(QStringLiteral("[,;\\s]+")), Qt::SkipEmptyParts))
        list << n;
    return list;
}

} // namespace

void TImporter::ListLeftOut() {
    std::set<qsizetype> listed;
    for (const TParsedExtra& e : U.Extras) {
        if (e.Kind == TExtraKind::BetweenRoutines)
            continue;
        Left(e.Range, ExtraText(e));
        Covered.emplace_back(e.Range.Begin, e.Range.End);
    }
    // Classes other than the imported one, and their members' routines.
    for (std::size_t r = 0; r < U.Routines.size(); ++r) {
        if (RoutineTaken[r])
            continue;
        const TParsedRoutine& routine = U.Routines[r];
        const TParsedHeading& h = routine.Heading;
        const QString name = h.ClassName.isEmpty() ? h.Name : h.ClassName + u'.' + h.Name;
        if (!routine.HasBody && !h.ClassName.isEmpty())
            continue;
        Left(routine.Range, QStringLiteral("the routine ") + name);
        Covered.emplace_back(RoutineStart[r], routine.Range.End);
    }
    const QStringList standard = UsesNames(UsesClause(State.FAncestorClass, Plan.Target));
    for (const TParsedUse& use : U.InterfaceUses) {
        if (!standard.contains(use.Name, Qt::CaseInsensitive))
            Left(use.Range,
                 QStringLiteral("the unit ") + use.Name + QStringLiteral(" of the uses clause"));
    }
    if (const QString written = UnitNameOf(C->Name); !Same(written, U.Name))
        Plan.LeftOut.push_back({1, 1,
                                QStringLiteral("the unit's name ") + U.Name +
                                    QStringLiteral(": the project writes the unit ") + written});
    // Comments and directives that no record took.
    const QString modeLine = QString::fromLatin1(TargetPieces(Plan.Target).ModeLine);
    auto covered = [&](qsizetype offset) {
        for (const auto& [b, e] : Covered) {
            if (offset >= b && offset < e)
                return true;
        }
        return false;
    };
    std::sort(Covered.begin(), Covered.end());
    for (const TPasToken& t : Tokens) {
        if (t.Kind != TPasTokenKind::Comment && t.Kind != TPasTokenKind::Directive)
            continue;
        const QString text = QString::fromUtf8(TokenText(U.Source, t));
        if (IsSectionComment(TokenText(U.Source, t)) || covered(t.Offset))
            continue;
        if (t.Kind == TPasTokenKind::Directive && !modeLine.isEmpty() &&
            modeLine.contains(text, Qt::CaseInsensitive))
            continue;
        const QString what = t.Kind == TPasTokenKind::Directive
                                 ? QStringLiteral("the directive ") + text
                                 : QStringLiteral("a comment");
        Plan.LeftOut.push_back({t.Line, t.Column, what});
    }
    std::stable_sort(Plan.LeftOut.begin(), Plan.LeftOut.end(),
                     [](const TImportLeftOut& a, const TImportLeftOut& b) {
                         return std::pair(a.Line, a.Column) < std::pair(b.Line, b.Column);
                     });
}

// The groups in an order that writes each kind of record of each folder in the order the unit
// declares them, which is table order when the assembly wrote the unit; where the unit leaves
// the order open, the group declared first comes first.
void TImporter::Order() {
    const std::size_t n = Groups.size();
    std::vector<qsizetype> first(n, 0);
    struct TEntry {
        int Sequence;
        qsizetype Position;
        std::size_t Group;
    };
    std::vector<TEntry> entries;
    for (std::size_t g = 0; g < n; ++g) {
        first[g] = Groups[g].front().Position;
        for (const TPlaced& p : Groups[g]) {
            first[g] = std::min(first[g], p.Position);
            entries.push_back({p.Sequence, p.Position, g});
        }
    }
    std::sort(entries.begin(), entries.end(), [](const TEntry& a, const TEntry& b) {
        return std::tie(a.Sequence, a.Position, a.Group) <
               std::tie(b.Sequence, b.Position, b.Group);
    });
    std::vector<std::vector<std::size_t>> next(n);
    std::vector<int> before(n, 0);
    for (std::size_t i = 1; i < entries.size(); ++i) {
        const TEntry& a = entries[i - 1];
        const TEntry& b = entries[i];
        if (a.Sequence == b.Sequence && a.Group != b.Group) {
            next[a.Group].push_back(b.Group);
            ++before[b.Group];
        }
    }
    using TReady = std::pair<qsizetype, std::size_t>;
    std::priority_queue<TReady, std::vector<TReady>, std::greater<>> ready;
    std::set<TReady> waiting;
    for (std::size_t g = 0; g < n; ++g) {
        if (before[g] == 0)
            ready.push({first[g], g});
        else
            waiting.insert({first[g], g});
    }
    std::vector<bool> done(n, false);
    std::vector<std::size_t> order;
    order.reserve(n);
    while (order.size() < n) {
        std::size_t g = 0;
        if (!ready.empty()) {
            g = ready.top().second;
            ready.pop();
            if (done[g])
                continue;
        } else {
            // A hand-written unit may declare two groups' members in crossing orders.
            g = waiting.begin()->second;
        }
        waiting.erase({first[g], g});
        done[g] = true;
        order.push_back(g);
        for (const std::size_t m : next[g]) {
            if (--before[m] == 0 && !done[m]) {
                waiting.erase({first[m], m});
                ready.push({first[m], m});
            }
        }
    }
    for (TImportRecord& d : Defaults)
        Plan.Records.push_back(std::move(d));
    for (const std::size_t g : order) {
        const int owner = static_cast<int>(Plan.Records.size());
        for (std::size_t k = 0; k < Groups[g].size(); ++k) {
            TImportRecord r = std::move(Groups[g][k].Record);
            r.Owner = k == 0 ? -1 : owner;
            Plan.Records.push_back(std::move(r));
        }
    }
}

void TImporter::Run(std::optional<TTarget> target) {
    if (!U.Ok()) {
        Plan.Error = U.Error->Message;
        Plan.ErrorLine = U.Error->Line;
        Plan.ErrorColumn = U.Error->Column;
        return;
    }
    Plan.UnitName = U.Name;
    Plan.Target = target.value_or(TargetOf(U));
    if (!ChooseClass()) {
        Plan.Error = QStringLiteral("No class of unit ") + U.Name +
                     QStringLiteral(" descends from a component of the ") +
                     QString::fromLatin1(TargetPieces(Plan.Target).LibraryName) +
                     QStringLiteral(".");
        return;
    }
    if (U.Classes.size() > 1)
        Plan.Notes << QStringLiteral("The class ") + C->Name +
                          QStringLiteral(" is imported, the first that descends from a "
                                         "component.");
    Tokens = TokenizePascal(U.Source);
    State.FTarget = Plan.Target;
    State.FCompClassName = C->Name;
    State.FAncestorName = Plan.AncestorName;
    State.FAncestorClass = GetClass(Plan.Target, Plan.AncestorName);
    CollectMembers();
    MatchRoutines();
    ImportDefaults();
    ImportProperties();
    ImportMethods();
    ImportFields();
    ImportTypesAndConsts();
    ListLeftOut();
    Order();
}

} // namespace

TImportPlan PlanImport(const QByteArray& utf8Source, std::optional<TTarget> target) {
    TImportPlan plan;
    const TParsedUnit unit = ParsePascalUnit(utf8Source);
    TImporter(unit, plan).Run(target);
    return plan;
}

QString LeftOutLines(const TImportPlan& plan, const QString& fileName) {
    QString text;
    for (const TImportLeftOut& l : plan.LeftOut)
        text +=
            QStringLiteral("%1:%2:%3: %4\n").arg(fileName).arg(l.Line).arg(l.Column).arg(l.What);
    return text;
}

QString ErrorLine(const TImportPlan& plan, const QString& fileName) {
    return QStringLiteral("%1:%2:%3: %4")
        .arg(fileName)
        .arg(plan.ErrorLine)
        .arg(plan.ErrorColumn)
        .arg(plan.Error);
}

void WriteImport(TProject& project, const TImportPlan& plan, const QString& unitFileName) {
    TWizardState state;
    state.FTarget = plan.Target;
    state.FCompClassName = plan.ClassName;
    state.FAncestorName = plan.AncestorName;
    state.FPaletteName = plan.PaletteName;
    state.FUnitFileName = unitFileName;
    const TNewProjectRecords fixed = NewProjectRecords(state);
    project.Write([&] {
        std::array<int, 3> roots{};
        for (std::size_t i = 0; i < roots.size(); ++i)
            roots[i] = project.AddFolder(0, fixed.RootFolders[i]);
        project.Add(roots[2], plan.Register);
        const int classKey = project.AddFolder(roots[0], fixed.ClassRecord);
        std::array<int, 4> sections{};
        for (std::size_t i = 0; i < sections.size(); ++i)
            sections[i] = project.AddFolder(classKey, fixed.Sections[i]);
        auto folderKey = [&](TImportFolder f) {
            switch (f) {
            case TImportFolder::ConstVar:
                return roots[1];
            case TImportFolder::Procedures:
                return roots[2];
            case TImportFolder::Private:
                return sections[0];
            case TImportFolder::Protected:
                return sections[1];
            case TImportFolder::Public:
                return sections[2];
            case TImportFolder::Published:
                return sections[3];
            case TImportFolder::Types:
                break;
            }
            return TypeRecordParent;
        };
        std::vector<int> keys;
        keys.reserve(plan.Records.size());
        for (const TImportRecord& r : plan.Records) {
            TDecRecord record = r.Record;
            if (r.Owner >= 0)
                record.ParentKey = keys.at(static_cast<std::size_t>(r.Owner));
            keys.push_back(project.Add(folderKey(r.Folder), record));
        }
    });
}

namespace {

void RemoveTableFiles(const QString& path) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(path + QString::fromLatin1(suffix));
}

} // namespace

std::optional<QString> CreateImportedProject(const TImportPlan& plan, const QString& dbPath,
                                             const QString& unitFileName) {
    const QFileInfo target(dbPath);
    const QString dir = target.absolutePath() + u'/';
    if (!QFileInfo(dir).isDir())
        return QStringLiteral("The folder ") + target.absolutePath() +
               QStringLiteral(" does not exist.");
    // Written under a name of its own, so that no other writer meets a half-made project.
    const QString partName = QStringLiteral(".") + target.fileName() + QStringLiteral(".import-") +
                             QString::number(QCoreApplication::applicationPid());
    try {
        TTable table;
        table.SetDatabaseName(dir);
        table.SetTableName(partName);
        table.CreateTable();
        table.SetIndexName(fld::ParentIndex);
        table.Open();
        TProject project(table);
        WriteImport(project, plan, unitFileName);
        table.Close();
    } catch (const Exception& e) {
        RemoveTableFiles(dir + partName);
        return e.Message();
    }
    // rename() puts the new file in the old one's place in one step.
    if (std::rename(QFile::encodeName(dir + partName).constData(),
                    QFile::encodeName(dbPath).constData()) != 0) {
        RemoveTableFiles(dir + partName);
        return QStringLiteral("Could not create database");
    }
    return std::nullopt;
}
