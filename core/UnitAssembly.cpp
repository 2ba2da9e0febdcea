#include "core/UnitAssembly.h"

#include "core/TextStream.h"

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
                      QStringList& CodeList) {
    for (const TDecRecord& r : records) {
        if (r.DeclareType == dtIntVariable)
            DeclList << QStringLiteral("    ") + r.Declaration;
    }
    for (const TDecRecord& r : records) {
        if (r.DeclareType != dtIntVariable && r.ImgIndex != img::Property)
            DeclList << QStringLiteral("    ") + r.Declaration;
    }
    // A property names accessors that its section may only declare after it.
    for (const TDecRecord& r : records) {
        if (r.DeclareType != dtIntVariable && r.ImgIndex == img::Property)
            DeclList << QStringLiteral("    ") + r.Declaration;
    }
    for (const TDecRecord& r : records) {
        if (!r.Code.isEmpty())
            CodeList << r.Code;
    }
}

void AppendTypeDeclarations(const QStringList& declarations, QStringList& items) {
    QStringList written;
    for (const QString& declaration : declarations) {
        if (written.contains(declaration, Qt::CaseInsensitive))
            continue;
        written << declaration;
        items << QStringLiteral("  ") + declaration << QString();
    }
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
