#include "core/UnitAssembly.h"

#include "core/Project.h"
#include "core/TextStream.h"
#include "core/UnitNames.h"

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

void AppendFolderData(const std::vector<TDecRecord>& records, QStringList& DeclList,
                      QStringList& CodeList, std::vector<int>& DeclKeys,
                      std::vector<int>& CodeKeys) {
    auto declare = [&](const TDecRecord& r) {
        DeclList << QStringLiteral("    ") + r.Declaration;
        DeclKeys.push_back(r.Key);
    };
    for (const TDecRecord& r : records) {
        if (r.DeclareType == dtIntVariable)
            declare(r);
    }
    for (const TDecRecord& r : records) {
        if (r.DeclareType != dtIntVariable && r.ImgIndex != img::Property)
            declare(r);
    }
    // A property names accessors that its section may only declare after it.
    for (const TDecRecord& r : records) {
        if (r.DeclareType != dtIntVariable && r.ImgIndex == img::Property)
            declare(r);
    }
    for (const TDecRecord& r : records) {
        if (!r.Code.isEmpty()) {
            CodeList << r.Code;
            CodeKeys.push_back(r.Key);
        }
    }
}

void AppendFolderData(const std::vector<TDecRecord>& records, QStringList& DeclList,
                      QStringList& CodeList) {
    std::vector<int> declKeys;
    std::vector<int> codeKeys;
    AppendFolderData(records, DeclList, CodeList, declKeys, codeKeys);
}

namespace {

// The type declarations with the record each came from.
void AppendTypeDeclarations(const QStringList& declarations, const std::vector<int>& keys,
                            QStringList& items, std::vector<int>& itemKeys) {
    QStringList written;
    for (qsizetype i = 0; i < declarations.size(); ++i) {
        const QString& declaration = declarations.at(i);
        if (written.contains(declaration, Qt::CaseInsensitive))
            continue;
        written << declaration;
        items << QStringLiteral("  ") + declaration << QString();
        itemKeys.push_back(keys.empty() ? 0 : keys.at(static_cast<std::size_t>(i)));
        itemKeys.push_back(0);
    }
}

// How many lines an item adds to the unit, with the CR LF that follows it, and how many of them
// are its own: a block that ends with a line break is followed by one empty line.
struct TItemLines {
    int Own = 0;
    int Total = 0;
};
TItemLines LinesOf(const QString& item) {
    int ends = 0;
    const qsizetype n = item.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = item.at(i);
        if (c == u'\n')
            ++ends;
        else if (c == u'\r' && (i + 1 == n || item.at(i + 1) != u'\n'))
            ++ends;
    }
    const bool endsWithBreak = n > 0 && (item.back() == u'\n' || item.back() == u'\r');
    return {endsWithBreak ? ends : ends + 1, ends + 1};
}

} // namespace

void AppendTypeDeclarations(const QStringList& declarations, QStringList& items) {
    std::vector<int> itemKeys;
    AppendTypeDeclarations(declarations, {}, items, itemKeys);
}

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
    // Each item is a line or a block of lines, with the Key of the record it came from.
    QStringList items;
    std::vector<int> keys;
    QStringList codeList;
    std::vector<int> codeKeys;
    auto line = [&](const QString& text, int key = 0) {
        items << text;
        keys.push_back(key);
    };
    // A folder's records, read where they stand: the unit needs four of their fields.
    auto folderData = [&](int folder) {
        if (!folder)
            return;
        std::vector<TDecRecord> records;
        project.VisitChildren(folder, [&](const TRecordView& v) {
            TDecRecord r;
            r.Key = v.Key();
            r.ImgIndex = v.ImgIndex();
            r.DeclareType = v.DeclareType();
            r.Declaration = v.Declaration();
            r.Code = v.Code();
            records.push_back(std::move(r));
        });
        AppendFolderData(records, items, codeList, keys, codeKeys);
    };

    line(Format(QStringLiteral("unit %s;"), {unitClass.UnitName}));
    line(QString());
    if (const QString mode = QString::fromLatin1(TargetPieces(target).ModeLine); !mode.isEmpty()) {
        line(mode);
        line(QString());
    }
    line(QStringLiteral("interface"));
    line(QString());
    line(UsesClause(unitClass.AncestorClass, target));

    if (const int constVar = project.ConstVarKey(); constVar && project.HasChildren(constVar)) {
        line(QStringLiteral("const"));
        folderData(constVar);
        line(QString());
    }

    line(QStringLiteral("type"));
    QStringList typeDeclarations;
    std::vector<int> typeKeys;
    project.VisitAll([&](const TRecordView& v) {
        if (v.DeclareType() == dtType) {
            typeDeclarations << v.Declaration();
            typeKeys.push_back(v.Key());
        }
    });
    AppendTypeDeclarations(typeDeclarations, typeKeys, items, keys);

    line(Format(QStringLiteral("  %s = class(%s)"),
                {unitClass.CompClassName, unitClass.AncestorName}),
         project.ClassKey());
    struct SectionHeading {
        TSection Section;
        const char* Line;
        const char* Comment;
    };
    static constexpr SectionHeading headings[] = {
        {TSection::Private, "  private", "    { Private Declarations }"},
        {TSection::Protected, "  protected", "    { Protected Declarations }"},
        {TSection::Public, "  public", "    { Public Declarations }"},
        {TSection::Published, "  published", "    { Published Declarations }"},
    };
    for (const SectionHeading& h : headings) {
        line(QString::fromLatin1(h.Line));
        line(QString::fromLatin1(h.Comment));
        folderData(project.SectionKey(h.Section));
    }
    for (const char* text : {"  end;", "", "procedure Register;", "", "implementation", ""})
        line(QString::fromLatin1(text));

    if (const int procedures = project.ProceduresKey()) {
        project.VisitChildren(procedures, [&](const TRecordView& v) {
            if (QString code = v.Code(); !code.isEmpty()) {
                codeList << std::move(code);
                codeKeys.push_back(v.Key());
            }
        });
    }
    // The implementation block joined into the unit in one go: each code followed by a line
    // break, and the block by one more, as the block's own item would be.
    items.reserve(items.size() + codeList.size() + 2);
    items << codeList;
    keys.insert(keys.end(), codeKeys.begin(), codeKeys.end());
    line(QString());
    line(QStringLiteral("end."));

    TAssembledUnit unit;
    unit.Text = JoinLines(items);
    unit.LineKeys.reserve(static_cast<std::size_t>(items.size()));
    for (qsizetype i = 0; i < items.size(); ++i) {
        const TItemLines lines = LinesOf(items.at(i));
        const int key = keys.at(static_cast<std::size_t>(i));
        unit.LineKeys.insert(unit.LineKeys.end(), static_cast<std::size_t>(lines.Own), key);
        unit.LineKeys.insert(unit.LineKeys.end(), static_cast<std::size_t>(lines.Total - lines.Own),
                             0);
    }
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
