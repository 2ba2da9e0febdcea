#include "core/UnitAssembly.h"

#include "core/Project.h"
#include "core/TextStream.h"
#include "core/UnitNames.h"

#include <QSet>

#include <array>

QString StandardUsesLine(TTarget target) {
    return QString::fromLatin1(TargetPieces(target).UsesLine);
}

QString UsesClause(TClass ancestor, TTarget target) {
    const QString standard = StandardUsesLine(target);
    TTextStream stream;
    stream.WriteLn(QStringLiteral("uses"));
    // The test is a substring test on purpose: a unit whose name is part of a standard unit's
    // name counts as present. The root class's unit is used implicitly and never named.
    if (!ancestor || !ancestor->ClassParent || standard.contains(ancestor->UnitName)) {
        stream.FormatLn(QStringLiteral("%s;"), {standard});
        return stream.DataString();
    }
    stream.FormatLn(QStringLiteral("%s,"), {standard});
    stream.WriteString(QStringLiteral("  "));
    QStringList chain;
    QString unit = ancestor->UnitName;
    TClass cls = ancestor;
    for (;;) {
        cls = cls->ClassParent;
        // Reaching the root class ends the chain; its unit goes unnamed.
        if (!cls->ClassParent) {
            chain << unit;
            break;
        }
        const QString parentUnit = cls->UnitName;
        if (parentUnit == unit) {
            chain << unit;
            break;
        }
        chain << unit;
        unit = parentUnit;
        if (standard.contains(unit))
            break;
    }
    QStringList reversed;
    for (auto it = chain.crbegin(); it != chain.crend(); ++it)
        reversed << *it;
    stream.FormatLn(QStringLiteral("%s;"), {reversed.join(QStringLiteral(", "))});
    return stream.DataString();
}

namespace {

// The records of one folder in the order they are declared: storage fields, then the others
// but properties, then properties; each group in table order.
template <class Record, class Declare>
void InDeclarationOrder(const std::vector<Record>& records, Declare declare) {
    for (const Record& r : records) {
        if (r.DeclareType == dtIntVariable)
            declare(r);
    }
    for (const Record& r : records) {
        if (r.DeclareType != dtIntVariable && r.ImgIndex != img::Property)
            declare(r);
    }
    // A property names accessors that its section may only declare after it.
    for (const Record& r : records) {
        if (r.DeclareType != dtIntVariable && r.ImgIndex == img::Property)
            declare(r);
    }
}

// The first of each type declaration, ignoring letter case, by its place in declarations: a
// type declared twice does not compile, and two records may hold one (two pointer properties
// of one type, two events of one typed type).
std::vector<qsizetype> FirstOfEach(const QStringList& declarations) {
    std::vector<qsizetype> first;
    QSet<QString> written; // case-folded, as a comparison that ignores case folds
    for (qsizetype i = 0; i < declarations.size(); ++i) {
        const QString folded = declarations.at(i).toCaseFolded();
        if (!written.contains(folded)) {
            written.insert(folded);
            first.push_back(i);
        }
    }
    return first;
}

} // namespace

void AppendFolderData(const std::vector<TDecRecord>& records, QStringList& DeclList,
                      QStringList& CodeList) {
    InDeclarationOrder(
        records, [&](const TDecRecord& r) { DeclList << QStringLiteral("    ") + r.Declaration; });
    for (const TDecRecord& r : records) {
        if (!r.Code.isEmpty())
            CodeList << r.Code;
    }
}

namespace {

// How many line ends a text holds, as CodeLines counts them: LF, CR LF and a CR alone.
qsizetype LineEnds(QStringView text) {
    const char16_t* c = text.utf16();
    const qsizetype n = text.size();
    qsizetype ends = 0;
    for (qsizetype i = 0; i < n; ++i)
        ends += (c[i] == u'\n') + (c[i] == u'\r');
    for (qsizetype i = 0; i + 1 < n; ++i)
        ends -= c[i] == u'\r' && c[i + 1] == u'\n';
    return ends;
}

// What the unit takes of a record: its Key, what orders its declaration, and its two texts.
// The texts are the table's own: nothing writes to the table while the unit is assembled.
struct TUnitRecord {
    int Key = 0;
    int ImgIndex = 0;
    TDecType DeclareType = dtIntVariable;
    QStringView Declaration;
    QStringView Code;
};

// Writes the unit's items, each a line or a block of lines followed by CR LF, with the Key of
// the record each line came from: every line of an item is its record's, and the empty line
// after a block that ends with a line break is no record's. Run once to measure the text and
// once to write it, so that the text is allocated once.
class TUnitWriter {
public:
    explicit TUnitWriter(TAssembledUnit* unit) : FUnit(unit) {}
    void Item(QStringView text, int key = 0) { Item({}, text, key); }
    void Item(QStringView lead, QStringView text, int key) {
        if (!FUnit) {
            FLength += lead.size() + text.size() + 2;
            return;
        }
        FUnit->Text.append(lead);
        FUnit->Text.append(text);
        FUnit->Text.append(QLatin1String("\r\n"));
        const QStringView item = text.isEmpty() ? lead : text;
        const qsizetype ends = LineEnds(text);
        const bool endsWithBreak =
            !item.isEmpty() && (item.back() == u'\n' || item.back() == u'\r');
        std::vector<int>& keys = FUnit->LineKeys;
        keys.insert(keys.end(), static_cast<std::size_t>(endsWithBreak ? ends : ends + 1), key);
        if (endsWithBreak)
            keys.push_back(0);
    }
    qsizetype Length() const { return FLength; }

private:
    TAssembledUnit* FUnit;
    qsizetype FLength = 0;
};

} // namespace

TUnitClass UnitClassOf(const TProject& project, TTarget target) {
    TUnitClass c;
    if (const std::optional<TDecRecord> record = project.Record(project.ClassKey())) {
        c.CompClassName = record->Name;
        c.UnitName = UnitNameOf(c.CompClassName);
        c.AncestorName = record->DataType;
        c.AncestorClass = GetClass(target, c.AncestorName);
    }
    return c;
}

TAssembledUnit AssembleUnit(const TProject& project, TTarget target) {
    return AssembleUnit(project, target, UnitClassOf(project, target));
}

TAssembledUnit AssembleUnit(const TProject& project, TTarget target, const TUnitClass& unitClass) {
    // One pass over the table, in table order, reads what the unit needs where it stands: the
    // records of the six folders it writes and the type records wherever they are.
    const int constVar = project.ConstVarKey();
    const int procedures = project.ProceduresKey();
    std::array<int, 4> sections{};
    for (std::size_t i = 0; i < sections.size(); ++i)
        sections[i] = project.SectionKey(static_cast<TSection>(i));
    std::vector<TUnitRecord> constVarRecords;
    std::array<std::vector<TUnitRecord>, 4> sectionRecords;
    std::vector<TUnitRecord> procedureRecords;
    const auto folderOf = [&](int parent) -> std::vector<TUnitRecord>* {
        if (!parent)
            return nullptr;
        if (parent == constVar)
            return &constVarRecords;
        for (std::size_t i = 0; i < sections.size(); ++i)
            if (parent == sections[i])
                return &sectionRecords[i];
        return parent == procedures ? &procedureRecords : nullptr;
    };
    QStringList typeDeclarations;
    std::vector<int> typeKeys;
    project.VisitAll([&](const TRecordView& v) {
        const TDecType type = v.DeclareType();
        std::vector<TUnitRecord>* folder = folderOf(v.Parent());
        if (!folder && type != dtType)
            return;
        // In a large project nearly every field read misses the processor's caches: only the
        // fields this record's place in the unit needs are read.
        TUnitRecord r;
        r.Key = v.Key();
        r.DeclareType = type;
        if (type == dtType || folder != &procedureRecords)
            r.Declaration = v.DeclarationView();
        if (type == dtType) {
            typeDeclarations << r.Declaration.toString();
            typeKeys.push_back(r.Key);
        }
        if (folder) {
            if (type != dtIntVariable)
                r.ImgIndex = v.ImgIndex();
            r.Code = v.CodeView();
            folder->push_back(std::move(r));
        }
    });
    const std::vector<qsizetype> types = FirstOfEach(typeDeclarations);

    struct SectionHeading {
        const char16_t* Line;
        const char16_t* Comment;
    };
    static constexpr SectionHeading headings[] = {
        {u"  private", u"    { Private Declarations }"},
        {u"  protected", u"    { Protected Declarations }"},
        {u"  public", u"    { Public Declarations }"},
        {u"  published", u"    { Published Declarations }"},
    };
    const QString unitLine = Format(QStringLiteral("unit %s;"), {unitClass.UnitName});
    const QString mode = QString::fromLatin1(TargetPieces(target).ModeLine);
    const QString uses = UsesClause(unitClass.AncestorClass, target);
    const int classKey = project.ClassKey();
    const QString classLine = Format(QStringLiteral("  %s = class(%s)"),
                                     {unitClass.CompClassName, unitClass.AncestorName});
    const auto write = [&](TUnitWriter& w) {
        const auto declare = [&](const std::vector<TUnitRecord>& records) {
            InDeclarationOrder(
                records, [&](const TUnitRecord& r) { w.Item(u"    ", r.Declaration, r.Key); });
        };
        const auto code = [&](const std::vector<TUnitRecord>& records) {
            for (const TUnitRecord& r : records) {
                if (!r.Code.isEmpty())
                    w.Item(r.Code, r.Key);
            }
        };
        w.Item(unitLine);
        w.Item(u"");
        if (!mode.isEmpty()) {
            w.Item(mode);
            w.Item(u"");
        }
        w.Item(u"interface");
        w.Item(u"");
        w.Item(uses);
        if (!constVarRecords.empty()) {
            w.Item(u"const");
            declare(constVarRecords);
            w.Item(u"");
        }
        w.Item(u"type");
        for (const qsizetype i : types) {
            w.Item(u"  ", typeDeclarations.at(i), typeKeys.at(static_cast<std::size_t>(i)));
            w.Item(u"");
        }
        w.Item(classLine, classKey);
        for (std::size_t i = 0; i < sections.size(); ++i) {
            w.Item(headings[i].Line);
            w.Item(headings[i].Comment);
            declare(sectionRecords[i]);
        }
        for (const char16_t* text :
             {u"  end;", u"", u"procedure Register;", u"", u"implementation", u""})
            w.Item(text);
        code(constVarRecords);
        for (const std::vector<TUnitRecord>& records : sectionRecords)
            code(records);
        code(procedureRecords);
        w.Item(u"");
        w.Item(u"end.");
    };

    TUnitWriter measure(nullptr);
    write(measure);
    TAssembledUnit unit;
    unit.Text.reserve(measure.Length());
    TUnitWriter writer(&unit);
    write(writer);
    return unit;
}

QString JoinLines(const QStringList& items) {
    // One allocation for the whole text: a unit of thousands of lines would otherwise be
    // copied again each time it outgrew its buffer.
    qsizetype length = 0;
    for (const QString& item : items)
        length += item.size() + 2;
    QString text;
    text.reserve(length);
    for (const QString& item : items) {
        text += item;
        text += QLatin1String("\r\n");
    }
    return text;
}
