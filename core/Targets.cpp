#include "core/Targets.h"

#include <array>

namespace {

constexpr std::array<TTargetPieces, TargetCount> Pieces = {{
    {tgVcl, "Delphi 4 (VCL)", "",
     "  Windows, Messages, SysUtils, Classes, Graphics, Controls, Forms, Dialogs", "", "VCL",
     "WM_APP", "WM_App"},
    // Lazarus's own uses line for a component unit. Delphi mode keeps the generated code's
    // syntax (and lets a parameter share a property's name, which objfpc refuses); the LCL
    // has no WM_APP and leaves LM_USER to LM_USER + $FFFF to the application.
    {tgLcl, "Lazarus (LCL)", "LCL",
     "  Classes, SysUtils, LResources, Forms, Controls, Graphics, Dialogs, LCLType, LCLIntf, "
     "LMessages",
     "{$mode delphi}{$H+}", "LCL", "LM_USER", "LM_USER"},
}};

} // namespace

const TTargetPieces& TargetPieces(TTarget target) {
    return Pieces.at(static_cast<std::size_t>(target));
}

std::optional<TTarget> TargetOfStoredName(const QString& stored) {
    const QString name = stored.trimmed();
    if (name.isEmpty() || name.compare(QLatin1String("VCL"), Qt::CaseInsensitive) == 0)
        return tgVcl;
    for (const TTargetPieces& p : Pieces) {
        if (name.compare(QLatin1String(p.StoredName), Qt::CaseInsensitive) == 0)
            return p.Target;
    }
    return std::nullopt;
}
