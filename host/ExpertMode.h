#pragma once

#include "host/HostServices.h"
#include "host/WizardStart.h"
#include "platform/ToolsApi.h"

#include <QString>

#include <functional>

// `kiv2 --expert`: the wizard alone, as the expert of an IDE that is another program. That IDE
// learns the unit from standard output: Export writes the unit to its file and the host prints
// the file's full path; closing the wizard without an export prints nothing.

using TErrorReport = std::function<void(const QString& message)>;

// The hand-off: the new module is written to its file at once (the wizard has asked before it
// replaces one), since the IDE that shows it is another program.
class TExpertToolServices : public TIToolServices {
public:
    TExpertToolServices(QString& handedOver, TErrorReport report)
        : FHandedOver(handedOver), FReport(std::move(report)) {}
    // Writes the creator's text to its file name, in UTF-8; throws Exception when it cannot.
    TIModuleInterface* ModuleCreate(TIModuleCreator* creator, TCreateModuleFlags flags) override;
    // Reports the error on standard error and in an error box.
    void RaiseException(const QString& message) override;

private:
    QString& FHandedOver;
    TErrorReport FReport;
};

// An existing unit file the user keeps is handed over as it is.
class TExpertActionServices : public IOTAActionServices {
public:
    TExpertActionServices(QString& handedOver, TErrorReport report)
        : FHandedOver(handedOver), FReport(std::move(report)) {}
    bool OpenFile(const QString& fileName) override; // false when there is no such file

private:
    QString& FHandedOver;
    TErrorReport FReport;
};

// The services of an expert run, installed while they live, as THostServices does for the
// host's own window.
class TExpertServices {
public:
    explicit TExpertServices(TErrorReport report);
    TExpertServices(const TExpertServices&) = delete;
    TExpertServices& operator=(const TExpertServices&) = delete;

    // The full path of the unit file handed over; "" while nothing was.
    QString HandedOver;

    TExpertToolServices Tools;
    THostLibraryPackages Packages;
    TExpertActionServices Actions;
    THostIDEServices IDE;
    THostApplication App{nullptr};

private:
    TScopedToolServices FToolServices{&Tools};
    TScopedIDEServices FIDEServices{&IDE};
    TScopedApplication FApplication{&App};
};

struct TExpertOutcome {
    int ExitCode = 1;
    QString Out; // for standard output: the unit file's path and a line break, or nothing
};

// Registers the package and runs its expert once, its window started with start. Needs a
// QApplication; errors go to report as they happen.
TExpertOutcome RunAsExpert(const TWizardStart& start, const TErrorReport& report);
