#pragma once

#include <QIcon>
#include <QString>

// The package's localizable resource strings, with its description and its icon.

// The package's string table. Each text is marked for translation here and looked up with
// Text() when used, so that one place holds every text the package shows to the IDE.
namespace KivStrings {
inline constexpr const char* Context = "KivStrings";
inline constexpr const char* sPackageDescription =
    QT_TRANSLATE_NOOP("KivStrings", "Kiv2 - Kivwright");
inline constexpr const char* sExpertName = QT_TRANSLATE_NOOP("KivStrings", "Kiv2 Component");
inline constexpr const char* sExpertAuthor = QT_TRANSLATE_NOOP("KivStrings", "Oskarvel");
inline constexpr const char* sExpertComment =
    QT_TRANSLATE_NOOP("KivStrings", "Creates skeleton code for a new component");
// The Object Repository page and the ID string are matched by the IDE; translators keep them.
inline constexpr const char* sExpertPage = QT_TRANSLATE_NOOP("KivStrings", "New");
inline constexpr const char* sExpertIDString =
    QT_TRANSLATE_NOOP("KivStrings", "Oskarvel.Kiv Kivwright");
inline constexpr const char* sExpertMenuText = ""; // an empty resource string

// The text in the current language; the empty text stays empty.
QString Text(const char* source);
} // namespace KivStrings

// The resource name of the package icon.
inline constexpr const char* PackageIconName = "MAINICON";

QString PackageDescription();
// The package icon: 32x32, with a 64x64 picture for high-density screens.
QIcon PackageIcon();
