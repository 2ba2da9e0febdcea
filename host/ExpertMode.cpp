/*
 * Runs the wizard's expert once without the host's window and turns what it leaves behind into an
 * exit code and a line of output. RunAsExpert installs the services, loads the package, then finds
 * and executes the expert. Meanwhile ModuleCreate or OpenFile stores an absolute path in
 * HandedOver, a string both services share by reference; if it is still empty at the end, the exit
 * code is 1.
 */
#include "host/ExpertMode.h"

#include "host/HostExperts.h"
#include "package/KivStrings.h"
#include "platform/Errors.h"
#include "platform/Prompts.h"

#include <QFileInfo>
#include <QSaveFile>

TIModuleInterface* TExpertToolServices::ModuleCreate(TIModuleCreator* creator, TCreateModuleFlags) {
    if (!creator)
        throw Exception(QStringLiteral("No module creator was given."));
    const QString fileName = creator->GetFileName();
    const QByteArray source = creator->NewModuleSource(QString(), QString(), QString()).toUtf8();
    // The old file is replaced only once the new one is written in full.
    QSaveFile file(fileName);
    // A short write counts as a failure too. commit() must come last: it moves the finished
    // temporary file to the real name.
    if (!file.open(QIODevice::WriteOnly) || file.write(source) != source.size() || !file.commit()) {
        const QString message =
            QStringLiteral("Cannot save %1: %2").arg(fileName, file.errorString());
        FReport(message);
        // The wizard shows it and stays open, so that the unit is not lost.
        throw Exception(message);
    }
    FHandedOver = QFileInfo(fileName).absoluteFilePath();
    return new TIModuleInterface;
}

void TExpertToolServices::RaiseException(const QString& message) {
    FReport(message);
    ErrorBox(message);
}

bool TExpertActionServices::OpenFile(const QString& fileName) {
    const QFileInfo info(fileName);
    if (!info.isFile()) {
        FReport(QStringLiteral("Cannot open %1: there is no such file").arg(fileName));
        return false;
    }
    FHandedOver = info.absoluteFilePath();
    return true;
}

TExpertServices::TExpertServices(TErrorReport report)
    : Tools(HandedOver, report), Actions(HandedOver, report), IDE(Packages, Actions) {
}

TExpertOutcome RunAsExpert(const TWizardStart& start, const TErrorReport& report) {
    THostExperts experts;
    // Declared after experts, so it is destroyed first: the previous services are back before the
    // experts are released.
    TExpertServices services(report);
    experts.LoadPackage();
    TIExpert* expert = experts.FindByName(KivStrings::Text(KivStrings::sExpertName));
    if (!expert) {
        report(QStringLiteral("The package registered no \"%1\" expert.")
                   .arg(KivStrings::Text(KivStrings::sExpertName)));
        return {};
    }
    {
        const TScopedWizardStart scope(start);
        try {
            expert->Execute();
        } catch (...) {
            report(ReleaseException());
            return {};
        }
    }
    // Reached also when the wizard was closed without handing over a unit.
    if (services.HandedOver.isEmpty())
        return {};
    return {0, services.HandedOver + u'\n'};
}
