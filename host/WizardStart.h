#pragma once

#include "platform/TypInfo.h"

#include <QObject>
#include <QString>

class TfrmMain;

// What the host asks of the next wizard window beyond what the user's settings give: a project
// to open and, for an IDE that runs Kiv2 as its expert, the directory and the class library of
// that IDE's project.
struct TWizardStart {
    QString Project;           // opened as Open Project opens it, once the window shows; "" none
    QString Dir;               // the window's definition and unit directory, ending in "/"; ""
                               // keeps the stored ones
    TTarget NewTarget = tgVcl; // the target New Project proposes
};

// While it lives, the first wizard window shown gets the start: the directories and the target
// when it shows, the project right after, through the window's own Open Project command (the
// file question answered with the project's path). The directories hold for that run only: when
// the scope ends, the stored ones come back unless the user chose others meanwhile.
class TScopedWizardStart : public QObject {
    Q_OBJECT
public:
    explicit TScopedWizardStart(TWizardStart start);
    ~TScopedWizardStart() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Apply(TfrmMain& window);

    TWizardStart FStart;
    bool FApplied = false;
    QString FStoredDefDir; // the settings' values when the scope began
    QString FStoredUnitDir;
};
