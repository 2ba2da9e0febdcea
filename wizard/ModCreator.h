#pragma once

#include "platform/ToolsApi.h"

// The creator the IDE asks for the new unit's file name and text. It keeps nothing itself: the
// answers come from the wizard's window (frmMain) at the moment the IDE asks, so the unit is
// whatever the code editor then holds.
class TModCreator : public TIModuleCreator {
public:
    bool Existing() override;
    QString GetAncestorName() override;
    QString GetFileName() override;
    QString GetFileSystem() override;
    QString GetFormName() override;
    QString NewModuleSource(const QString& UnitIdent, const QString& FormIdent,
                            const QString& AncestorIdent) override;
    void FormCreated(TIFormInterface* Form) override;
};

// Module creation flags of the export: show the source, mark it modified, keep it out of the
// current project.
inline constexpr TCreateModuleFlags ExportModuleFlags = cmShowSource | cmMarkModified;
static_assert(ExportModuleFlags == 130);
