// The import's reading of the unit's text: the target and the palette page, each member's
// declaration with its comments, the routines that implement the members, and what no record
// takes.
#include "core/UnitImportInternal.h"

#include "core/CodeTemplates.h"
#include "core/Fields.h"
#include "core/UnitAssembly.h"
#include "core/UnitNames.h"
#include "platform/Table.h"
#include "platform/Targets.h"

#include <QRegularExpression>

#include <algorithm>
#include <map>
#include <set>

namespace UnitImportInternal {

namespace {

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

} // namespace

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

namespace {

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

} // namespace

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
        m.Column = f.Range.Column;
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
        m.Column = pm.Heading.Range.Column;
        m.Declaration = DeclarationText(pm.Heading.Range);
        Methods.push_back(m);
    }
    for (const TParsedProperty& pp : C->Properties) {
        TMember m;
        m.Name = pp.Name;
        m.Folder = FolderOf(pp.Visibility);
        m.Position = pp.Range.Begin;
        m.Line = pp.Range.Line;
        m.Column = pp.Range.Column;
        m.Declaration = DeclarationText(pp.Range);
        Properties.push_back(m);
    }
    for (std::size_t i = 0; i < U.Types.size(); ++i) {
        const TParsedType& t = U.Types[i];
        TMember m;
        m.Name = t.Name;
        m.Position = t.Range.Begin;
        m.Line = t.Range.Line;
        m.Column = t.Range.Column;
        // The class line is the assembly's: comments above it have no record to go with.
        if (static_cast<int>(i) != TypeIndex)
            m.Declaration = DeclarationText(t.Range);
        Types.push_back(m);
    }
    for (const TParsedConst& k : U.Consts) {
        TMember m;
        m.Name = k.Name;
        m.Position = k.Range.Begin;
        m.Line = k.Range.Line;
        m.Column = k.Range.Column;
        m.Declaration = DeclarationText(k.Range);
        Consts.push_back(m);
    }
    auto index = [](const std::vector<TMember>& members, QHash<QString, std::vector<int>>& byName) {
        for (std::size_t i = 0; i < members.size(); ++i)
            byName[members[i].Name.toLower()].push_back(static_cast<int>(i));
    };
    index(Fields, FieldsByName);
    index(Methods, MethodsByName);
    index(Types, TypesByName);
    index(Consts, ConstsByName);
}

QString Squeezed(const QString& text) {
    QString s = text;
    s.remove(QRegularExpression(QStringLiteral("\\s+")));
    return s.toLower();
}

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
    // The implementation may leave out the parameters' defaults, or the whole list.
    auto signature = [](const TParsedHeading& h) {
        QStringList params;
        for (const TParsedParam& p : h.Params)
            params << p.Modifier + u' ' + p.Name.toLower() + u':' + Squeezed(p.Type);
        return params.join(u';');
    };
    for (int pass = 0; pass < 3; ++pass) {
        for (std::size_t m = 0; m < C->Methods.size(); ++m) {
            if (RoutineOfMethod[m] >= 0)
                continue;
            const TParsedHeading& d = C->Methods[m].Heading;
            const auto [first, last] = byName.equal_range(d.Name.toLower());
            for (auto it = first; it != last; ++it) {
                const TParsedHeading& h = U.Routines[static_cast<std::size_t>(it->second)].Heading;
                const bool fits = pass == 0   ? Squeezed(h.ParamsText) == Squeezed(d.ParamsText)
                                  : pass == 1 ? signature(h) == signature(d)
                                              : !h.HasParamList;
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

QString TImporter::CodeOf(std::size_t method) {
    const int r = RoutineOfMethod[method];
    if (r < 0)
        return {};
    const TSourceRange& range = U.Routines[static_cast<std::size_t>(r)].Range;
    const qsizetype begin = RoutineStart[static_cast<std::size_t>(r)];
    Covered.emplace_back(begin, range.End);
    return QString::fromUtf8(U.Source.mid(begin, range.End - begin));
}

// The first member of that name a record has not taken.
int FindUntaken(const std::vector<TMember>& members, const QHash<QString, std::vector<int>>& byName,
                const QString& name) {
    const auto it = byName.constFind(name.toLower());
    if (it == byName.constEnd())
        return -1;
    for (const int i : *it) {
        if (!members[static_cast<std::size_t>(i)].Taken)
            return i;
    }
    return -1;
}

TMember* TImporter::FindField(const QString& name) {
    const int f = FindUntaken(Fields, FieldsByName, name);
    return f < 0 ? nullptr : &Fields[static_cast<std::size_t>(f)];
}

int TImporter::FindMethod(const QString& name) {
    return FindUntaken(Methods, MethodsByName, name);
}

// The record a builder made for a member, with the member's own declaration and code: its
// Desc follows the declaration where the builder's Desc is the declaration or its tail.

// Text with the line ends the wizard writes, CR LF, whatever the unit used.
QString WithCrLf(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return text;
}

TDecRecord TImporter::Taken(TDecRecord built, TMember& member, const QString& code) {
    member.Taken = true;
    const QString written = WithCrLf(member.Declaration);
    // The table would cut it, and the unit with it.
    if (StoredText(fld::Declaration, written) != written)
        Plan.LeftOut.push_back({member.Line, member.Column,
                                QStringLiteral("the declaration of ") + member.Name +
                                    QStringLiteral(", longer than a record holds")});
    if (built.Desc == built.Declaration) {
        built.Desc = written;
    } else if (!built.Desc.isEmpty() && built.Declaration.endsWith(built.Desc)) {
        const qsizetype prefix = built.Declaration.size() - built.Desc.size();
        if (written.left(prefix).compare(built.Declaration.left(prefix), Qt::CaseInsensitive) == 0)
            built.Desc = written.mid(prefix);
    }
    built.Declaration = written;
    built.Code = WithCrLf(code);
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

namespace {

QString ExtraText(const TParsedExtra& e) {
    switch (e.Kind) {
    case TExtraKind::InterfaceDeclaration:
        return QStringLiteral("the declaration of ") + e.Name + QStringLiteral(" in the interface");
    case TExtraKind::ImplementationDeclaration:
        return QStringLiteral("the declaration of ") + e.Name +
               QStringLiteral(" in the implementation");
    case TExtraKind::NestedType:
        return QStringLiteral("the declaration of ") + e.Name + QStringLiteral(" nested in ") +
               e.Class;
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

namespace {

// A comment's first words, for a list that names it.
QString Opening(const QString& comment) {
    constexpr qsizetype Shown = 40;
    QString first = comment.section(u'\n', 0, 0).trimmed();
    if (first.endsWith(u'\r'))
        first.chop(1);
    return first.size() > Shown || comment.contains(u'\n')
               ? first.left(Shown) + QStringLiteral("...")
               : first;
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
    std::sort(Covered.begin(), Covered.end());
    // The runs merged, so that one search finds whether an offset is in any of them.
    std::vector<std::pair<qsizetype, qsizetype>> runs;
    for (const auto& run : Covered) {
        if (!runs.empty() && run.first <= runs.back().second)
            runs.back().second = std::max(runs.back().second, run.second);
        else
            runs.push_back(run);
    }
    auto covered = [&](qsizetype offset) {
        auto it = std::upper_bound(
            runs.begin(), runs.end(), offset,
            [](qsizetype o, const std::pair<qsizetype, qsizetype>& r) { return o < r.first; });
        return it != runs.begin() && offset < std::prev(it)->second;
    };
    qsizetype listedEnd = -1;
    for (const TPasToken& t : Tokens) {
        if (t.Kind != TPasTokenKind::Comment && t.Kind != TPasTokenKind::Directive)
            continue;
        const QString text = QString::fromUtf8(TokenText(U.Source, t));
        if (IsSectionComment(TokenText(U.Source, t)) || covered(t.Offset))
            continue;
        // Comments one after the other are one item, listed where the first begins.
        const bool follows = t.Kind == TPasTokenKind::Comment && listedEnd >= 0 &&
                             U.Source.mid(listedEnd, t.Offset - listedEnd).trimmed().isEmpty();
        listedEnd = t.Kind == TPasTokenKind::Comment ? t.Offset + t.Length : -1;
        if (follows)
            continue;
        if (t.Kind == TPasTokenKind::Directive && !modeLine.isEmpty() &&
            modeLine.contains(text, Qt::CaseInsensitive))
            continue;
        const QString what = t.Kind == TPasTokenKind::Directive
                                 ? QStringLiteral("the directive ") + text
                                 : QStringLiteral("the comment ") + Opening(text);
        Plan.LeftOut.push_back({t.Line, t.Column, what});
    }
    std::stable_sort(Plan.LeftOut.begin(), Plan.LeftOut.end(),
                     [](const TImportLeftOut& a, const TImportLeftOut& b) {
                         return std::pair(a.Line, a.Column) < std::pair(b.Line, b.Column);
                     });
}

} // namespace UnitImportInternal
