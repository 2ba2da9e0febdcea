#include "wizard/NewCompOffer.h"

#include "platform/Registry.h"
#include "platform/Targets.h"
#include "platform/ToolsApi.h"
#include "platform/TypInfo.h"

#include <algorithm>

namespace {

const QString BaseClass = QStringLiteral("TComponent");

// Every installed component class of the target's library with its parent chain up to
// TComponent, and TComponent.
QStringList AncestorNames(TTarget target) {
    QStringList names{BaseClass};
    const auto add = [&names](const QString& name) {
        if (!names.contains(name, Qt::CaseInsensitive))
            names << name;
    };
    IOTAPackageServices* packages =
        BorlandIDEServices ? BorlandIDEServices->LibraryPackageServices(target) : nullptr;
    if (packages) {
        for (int p = 0; p < packages->GetPackageCount(); ++p) {
            for (int c = 0; c < packages->GetComponentCount(p); ++c) {
                for (TClass cls = GetClass(target, packages->GetComponentName(p, c)); cls;
                     cls = cls->ClassParent) {
                    add(cls->ClassName);
                    if (cls->ClassName == BaseClass)
                        break;
                }
            }
        }
    }
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    return names;
}

// The palette pages of the target's library: the IDE's palette key for the VCL, the
// catalogue's pages for another library, which keeps no key of its own.
QStringList PaletteNames(TTarget target) {
    QStringList pages;
    if (const char* key = TargetPieces(target).PaletteKey; *key) {
        TRegistry reg;
        if (reg.OpenKey(QString::fromLatin1(key), false))
            pages = reg.GetValueNames();
        reg.CloseKey();
    } else {
        pages = Catalogue(target).PalettePages();
    }
    pages.removeIf([](const QString& page) {
        return page.contains(QLatin1String("Hidden"), Qt::CaseSensitive);
    });
    return pages;
}

} // namespace

TNewCompOffer HostNewCompOffer() {
    TNewCompOffer offer;
    for (int t = 0; t < TargetCount; ++t) {
        const auto target = static_cast<TTarget>(t);
        offer.Ancestors.at(target) = AncestorNames(target);
        offer.PalettePages.at(target) = PaletteNames(target);
    }
    return offer;
}
