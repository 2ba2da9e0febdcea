#pragma once

// Pieces shared by the catalogue parser (TypInfoParser.cpp, TypInfoStandIns.cpp) and the
// queries over what it builds (TypInfo.cpp); not part of the public interface.

#include "platform/TypInfo.h"

#include <QHash>

#include <array>
#include <memory>
#include <vector>

namespace typinfo {

inline QString Key(const QString& name) {
    return name.toLower();
}

struct Declared {
    TTypeInfo* Info;
    int Line;
};

struct TCatalogueData {
    std::vector<std::unique_ptr<TTypeInfo>> Types;
    std::vector<std::unique_ptr<TClassInfo>> Classes;
    std::vector<TPackageInfo> Packages;
    QStringList PalettePages;
    std::array<QStringList, CatalogueListCount> Lists;
    std::vector<TStandardEvent> StandardEvents;
    TStandIns StandIns;
    QHash<QString, std::vector<Declared>> ByName; // lower-case name, declaration order
    QHash<QString, TTypeInfo*> ByQualifiedName;   // lower-case "unit.name"
    QHash<QString, TClassInfo*> ClassByName;      // lower-case name

    PTypeInfo Find(const QString& ref) const {
        if (ref.contains(QLatin1Char('.')))
            return ByQualifiedName.value(Key(ref), nullptr);
        auto it = ByName.constFind(Key(ref));
        return it == ByName.cend() || it->empty() ? nullptr : it->front().Info;
    }
};

} // namespace typinfo

struct TTypeCatalogue::Impl : typinfo::TCatalogueData {};
