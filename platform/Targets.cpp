/*
 * Keeps one constant row of texts and switches per target and answers lookups on it. A target
 * value is used directly as an index into the rows, while a name read from a project or the
 * command line is turned into a target by comparing it with the rows. The help lookup takes its
 * directory and page from the same row and then searches the disk. Nothing here changes after
 * start-up, so the calls need no order.
 */
#include "platform/Targets.h"

#include "platform/Registry.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <array>

namespace {

// Rows must stand in the order of the enum's values, because TargetPieces picks a row by position
// and does not look at its Target field.
constexpr std::array<TTargetPieces, TargetCount> Pieces = {{
    {.Target = tgVcl,
     .Caption = "Delphi 4 (VCL)",
     .StoredName = "",
     .UsesLine = "  Windows, Messages, SysUtils, Classes, Graphics, Controls, Forms, Dialogs",
     .ModeLine = "",
     .LibraryName = "VCL",
     .MessageBase = "WM_APP",
     .MessageBaseInRefusal = "WM_App",
     .ExportCaption = "&Export to Delphi and Exit",
     .ExportHint = "Export to Delphi & Exit",
     .HelpCaption = "&Delphi Help",
     .HelpHint = "Delphi Help",
     .StatusText = "",
     .HelpRoot = "",
     .HelpPage = "",
     .HelpPackage = "",
     .Catalogue = ShippedCatalogue,
     .PaletteKey = PaletteKey,
     .IdePackages = true,
     .OptionName = "vcl",
     .OwnUnits = false,
     .LibraryBuildText = "Building the class library's units for Check Unit..."},
    // Lazarus's own uses line for a component unit. Delphi mode keeps the generated code's
    // syntax (and lets a parameter share a property's name, which objfpc refuses); the LCL
    // has no WM_APP and leaves LM_USER to LM_USER + $FFFF to the application.
    {.Target = tgLcl,
     .Caption = "Lazarus (LCL)",
     .StoredName = "LCL",
     .UsesLine = "  Classes, SysUtils, LResources, Forms, Controls, Graphics, Dialogs, LCLType, "
                 "LCLIntf, LMessages",
     .ModeLine = "{$mode delphi}{$H+}",
     .LibraryName = "LCL",
     .MessageBase = "LM_USER",
     .MessageBaseInRefusal = "LM_USER",
     .ExportCaption = "&Export to Lazarus and Exit",
     .ExportHint = "Export to Lazarus and Exit",
     .HelpCaption = "&Lazarus Help",
     .HelpHint = "Lazarus Help",
     .StatusText = "Lazarus (LCL)",
     .HelpRoot = "/usr/share/doc/lazarus",
     .HelpPage = "lcl/index.html",
     .HelpPackage = "lazarus-doc",
     .Catalogue = LclCatalogue,
     .PaletteKey = "",
     .IdePackages = false,
     .OptionName = "lcl",
     .OwnUnits = true,
     .LibraryBuildText = "Building the LCL units for Check Unit..."},
}};

} // namespace

const TTargetPieces& TargetPieces(TTarget target) {
    // at() throws std::out_of_range for a value beyond the table instead of reading past it.
    return Pieces.at(static_cast<std::size_t>(target));
}

std::optional<TTarget> TargetOfStoredName(const QString& stored) {
    const QString name = stored.trimmed();
    // The VCL row stores an empty name, so the loop below would not find the spelled-out "VCL"; a
    // name of blanks alone also ends here, after the trim.
    if (name.isEmpty() || name.compare(QLatin1String("VCL"), Qt::CaseInsensitive) == 0)
        return tgVcl;
    for (const TTargetPieces& p : Pieces) {
        if (name.compare(QLatin1String(p.StoredName), Qt::CaseInsensitive) == 0)
            return p.Target;
    }
    return std::nullopt;
}

std::optional<TTarget> TargetOfOptionName(const QString& name) {
    // Unlike a stored name, this one is not trimmed, and an empty one matches no row.
    for (const TTargetPieces& p : Pieces) {
        if (name.compare(QLatin1String(p.OptionName), Qt::CaseInsensitive) == 0)
            return p.Target;
    }
    return std::nullopt;
}

QString InstalledHelpPage(TTarget target, const QString& root) {
    const TTargetPieces& p = TargetPieces(target);
    if (!*p.HelpPage)
        return {};
    const QDir dir(root.isEmpty() ? QString::fromLatin1(p.HelpRoot) : root);
    // A root that does not exist gives an empty list, so the result is then an empty string.
    QStringList versions = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // 2.10 after 2.9: the newest reference describes the library best.
    QCollator numeric;
    numeric.setNumericMode(true);
    // Sorted in descending order: with 2.9 and 2.10 installed, 2.10 is tried first, and 2.9 is
    // used only if 2.10 lacks the page.
    std::sort(versions.begin(), versions.end(),
              [&](const QString& a, const QString& b) { return numeric.compare(a, b) > 0; });
    for (const QString& version : versions) {
        const QFileInfo page(dir.filePath(version + u'/' + QLatin1String(p.HelpPage)));
        if (page.isFile())
            return page.absoluteFilePath();
    }
    return {};
}
