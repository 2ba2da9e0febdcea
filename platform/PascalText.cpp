#include "platform/PascalText.h"

#include <QRegularExpression>

qsizetype IndexOutsideQuotes(const QString& s, QChar c, qsizetype from) {
    bool quoted = false;
    for (qsizetype i = from; i < s.size(); ++i) {
        if (s[i] == QLatin1Char('\''))
            quoted = !quoted;
        else if (!quoted && s[i] == c)
            return i;
    }
    return -1;
}

QStringList SplitOutsideQuotes(const QString& s, QChar c) {
    QStringList parts;
    qsizetype start = 0;
    for (qsizetype at = IndexOutsideQuotes(s, c); at >= 0; at = IndexOutsideQuotes(s, c, start)) {
        parts.append(s.mid(start, at - start));
        start = at + 1;
    }
    parts.append(s.mid(start));
    return parts;
}

std::vector<TParamGroup> SplitParamGroups(const QString& list) {
    static const QRegularExpression modifier(QStringLiteral("^(var|constref|const|out)\\s+(.*)$"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression openArray(QStringLiteral("^array\\s+of\\s+(.*)$"),
                                              QRegularExpression::CaseInsensitiveOption);
    std::vector<TParamGroup> groups;
    if (list.trimmed().isEmpty())
        return groups;
    for (const QString& written : SplitOutsideQuotes(list, QLatin1Char(';'))) {
        TParamGroup g;
        g.Declared = written.trimmed();
        if (const qsizetype eq = IndexOutsideQuotes(g.Declared, QLatin1Char('=')); eq >= 0) {
            g.HasDefault = true;
            g.DefaultValue = g.Declared.mid(eq + 1).trimmed();
            g.Declared = g.Declared.left(eq).trimmed();
        }
        g.Body = g.Declared;
        if (const auto m = modifier.match(g.Declared); m.hasMatch()) {
            const QString word = m.captured(1).toLower();
            g.Flags = word == QLatin1String("var")        ? pfVar
                      : word == QLatin1String("constref") ? pfConstRef
                      : word == QLatin1String("const")    ? pfConst
                                                          : pfOut;
            g.Body = m.captured(2);
        }
        const qsizetype colon = g.Body.indexOf(QLatin1Char(':'));
        g.HasType = colon >= 0;
        for (const QString& name : g.Body.left(colon).split(QLatin1Char(',')))
            g.Names.append(name.trimmed());
        if (g.HasType) {
            g.TypeName = g.Body.mid(colon + 1).trimmed();
            if (const auto m = openArray.match(g.TypeName); m.hasMatch()) {
                g.Flags |= pfArray;
                g.TypeName = m.captured(1).trimmed();
            }
        }
        groups.push_back(std::move(g));
    }
    return groups;
}
