/*
 * Answers questions about the class library from catalogues held in memory, one slot per target. A
 * slot is filled on first use from the shipped resource, or by SetCatalogue, and the lookups
 * without a target go to the tgVcl slot. Classes link to their parents by pointer, so inheritance,
 * event dispatch and property lists are found by walking ClassParent upwards. The pointers handed
 * out belong to the catalogue and last no longer than it does.
 */
#include "platform/TypInfoData.h"

#include "platform/Targets.h"

#include <array>
#include <utility>

namespace {

using typinfo::Key;

// Returned by reference so that Catalogue can fill the slot and SetCatalogue can swap it. A target
// outside the enumeration makes at() throw.
std::unique_ptr<TTypeCatalogue>& Installed(TTarget target) {
    static std::array<std::unique_ptr<TTypeCatalogue>, TargetCount> catalogues;
    return catalogues.at(static_cast<std::size_t>(target));
}

} // namespace

// A class counts as its own descendant. Identity is the pointer, so classes of two catalogues are
// unrelated even under the same name.
bool TClassInfo::InheritsFrom(const TClassInfo* other) const {
    if (!other)
        return false;
    for (const TClassInfo* c = this; c; c = c->ClassParent) {
        if (c == other)
            return true;
    }
    return false;
}

QString TDispatchMethod::Heading() const {
    QString s =
        (IsFunction ? QLatin1String("function ") : QLatin1String("procedure ")) + MethodName;
    if (!ParamText.isEmpty())
        s += QLatin1Char('(') + ParamText + QLatin1Char(')');
    if (IsFunction)
        s += QLatin1String(": ") + ResultType;
    return s;
}

TTypeCatalogue::TTypeCatalogue() : d(std::make_unique<Impl>()) {
}
TTypeCatalogue::~TTypeCatalogue() = default;
TTypeCatalogue::TTypeCatalogue(TTypeCatalogue&&) noexcept = default;
TTypeCatalogue& TTypeCatalogue::operator=(TTypeCatalogue&&) noexcept = default;

TClass TTypeCatalogue::FindClass(const QString& name) const {
    return d->ClassByName.value(Key(name), nullptr);
}

PTypeInfo TTypeCatalogue::FindType(const QString& name) const {
    return d->Find(name);
}

const std::vector<std::unique_ptr<TClassInfo>>& TTypeCatalogue::Classes() const {
    return d->Classes;
}

const std::vector<std::unique_ptr<TTypeInfo>>& TTypeCatalogue::Types() const {
    return d->Types;
}

const std::vector<TPackageInfo>& TTypeCatalogue::Packages() const {
    return d->Packages;
}

const QStringList& TTypeCatalogue::PalettePages() const {
    return d->PalettePages;
}

const QStringList& TTypeCatalogue::List(TCatalogueList list) const {
    return d->Lists.at(static_cast<std::size_t>(list));
}

const TStandIns& TTypeCatalogue::StandIns() const {
    return d->StandIns;
}

const std::vector<TStandardEvent>& TTypeCatalogue::StandardEvents() const {
    return d->StandardEvents;
}

const TDispatchMethod* TTypeCatalogue::FindDispatch(TClass cls, const QString& eventName) const {
    // At each level a method comes before a "none" entry. A "none" ends the walk, so an ancestor's
    // method for that event is not reported for this class or its descendants.
    for (TClass c = cls; c; c = c->ClassParent) {
        for (const TDispatchMethod& m : c->OwnDispatches) {
            if (m.EventName.compare(eventName, Qt::CaseInsensitive) == 0)
                return &m;
        }
        if (c->NoDispatches.contains(eventName, Qt::CaseInsensitive))
            return nullptr;
    }
    return nullptr;
}

const char* ShippedCatalogueOf(TTarget target) {
    return TargetPieces(target).Catalogue;
}

const TTypeCatalogue& Catalogue(TTarget target) {
    std::unique_ptr<TTypeCatalogue>& catalogue = Installed(target);
    // If loading throws, the slot stays empty and the next call tries again.
    if (!catalogue)
        catalogue = std::make_unique<TTypeCatalogue>(
            TTypeCatalogue::LoadFile(QString::fromLatin1(ShippedCatalogueOf(target))));
    return *catalogue;
}

std::unique_ptr<TTypeCatalogue> SetCatalogue(TTarget target,
                                             std::unique_ptr<TTypeCatalogue> catalogue) {
    return std::exchange(Installed(target), std::move(catalogue));
}

const TTypeCatalogue& Catalogue() {
    return Catalogue(tgVcl);
}

std::unique_ptr<TTypeCatalogue> SetCatalogue(std::unique_ptr<TTypeCatalogue> catalogue) {
    return SetCatalogue(tgVcl, std::move(catalogue));
}

TClass GetClass(const QString& className) {
    return Catalogue().FindClass(className);
}

TClass GetClass(TTarget target, const QString& className) {
    return Catalogue(target).FindClass(className);
}

// Passes null through, which GetPropList in turn accepts as a class without properties.
PTypeInfo ClassInfo(TClass cls) {
    return cls ? cls->TypeInfo : nullptr;
}

int GetPropList(PTypeInfo classTypeInfo, TTypeKinds kinds, std::vector<PPropInfo>& list) {
    list.clear();
    if (!classTypeInfo || classTypeInfo->Kind != tkClass || !classTypeInfo->ClassType)
        return 0;
    std::vector<const TClassInfo*> chain;
    for (const TClassInfo* c = classTypeInfo->ClassType; c; c = c->ClassParent)
        chain.push_back(c);
    std::vector<PPropInfo> all;
    QHash<QString, std::size_t> position;
    // Runs from the root down, so a redeclared property overwrites its ancestor's entry at the
    // index kept in position.
    for (auto c = chain.rbegin(); c != chain.rend(); ++c) {
        for (const TPropInfo& p : (*c)->OwnProps) {
            const QString key = Key(p.Name);
            if (auto it = position.constFind(key); it != position.cend()) {
                all[*it] = &p;
            } else {
                position.insert(key, all.size());
                all.push_back(&p);
            }
        }
    }
    // Filtering waits until the merge is done, so a redeclared property is judged by the
    // descendant's type. A tkMethod property, kind 8, tests bit 0x100, which is tkMethods.
    for (PPropInfo p : all) {
        if (kinds & (TTypeKinds{1} << p->PropType->Kind))
            list.push_back(p);
    }
    return static_cast<int>(list.size());
}
