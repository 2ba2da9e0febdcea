#include "host/RunHost.h"

#include "host/CommandLine.h"
#include "host/ExpertMode.h"
#include "host/HostExperts.h"
#include "host/HostServices.h"
#include "host/HostWindow.h"
#include "host/ImportCommand.h"
#include "host/UnitCommand.h"
#include "host/WizardStart.h"
#include "package/KivStrings.h"
#include "platform/Errors.h"
#include "platform/Prompts.h"
#include "platform/Registry.h"
#include "platform/TypInfo.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <exception>

namespace {

void Print(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
}

// Loads the class catalogue; "" when it is sound, else the reason it cannot be used.
QString CatalogueProblem() {
    try {
        Catalogue();
        return {};
    } catch (const std::exception& e) {
        return ExceptionMessage(e);
    }
}

} // namespace

void SeedPaletteKey() {
    TRegistry::SeedKeyIfMissing(QString::fromLatin1(PaletteKey), Catalogue().PalettePages());
}

int RunHost(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const TCommandLine commandLine = ParseCommandLine(arguments);
    if (commandLine.Action == TCommandLine::Exit) {
        Print(stdout, commandLine.Out);
        Print(stderr, commandLine.Err);
        return commandLine.ExitCode;
    }
    if (commandLine.Action == TCommandLine::Unit)
        return RunUnitCommand(commandLine.Project, commandLine.Lf);
    if (commandLine.Action == TCommandLine::Check)
        return RunCheckCommand(commandLine.Project);
    if (commandLine.Action == TCommandLine::Import)
        return RunImportCommand(commandLine.UnitFile, commandLine.Project, commandLine.ImportTarget,
                                commandLine.Force);

    QApplication app(argc, argv);
    // The name titles the message boxes. No display name: Qt would append it to every window's
    // caption, the wizard's "Kiv2 - Kivwright" among them.
    QApplication::setApplicationName(QStringLiteral("Kiv2"));
    QApplication::setApplicationVersion(QStringLiteral(KIV2_VERSION));
    QApplication::setWindowIcon(PackageIcon());

    if (const QString problem = CatalogueProblem(); !problem.isEmpty()) {
        Print(stderr,
              QStringLiteral("kiv2: the class catalogue cannot be used: %1\n").arg(problem));
        ErrorBox(QStringLiteral("The class catalogue cannot be used:\n%1").arg(problem));
        return 1;
    }
    QString seedProblem;
    try {
        SeedPaletteKey();
    } catch (const std::exception& e) {
        seedProblem = ExceptionMessage(e);
        Print(stderr,
              QStringLiteral("kiv2: the palette pages were not stored: %1\n").arg(seedProblem));
    }

    if (commandLine.Action == TCommandLine::Expert) {
        const TWizardStart start{commandLine.Projects.value(0), commandLine.Dir,
                                 commandLine.Target};
        const TExpertOutcome outcome = RunAsExpert(start, [](const QString& message) {
            Print(stderr, QStringLiteral("kiv2: %1\n").arg(message));
        });
        Print(stdout, outcome.Out);
        return outcome.ExitCode;
    }

    // Destroyed in reverse order: the services go first, then the window, then the experts.
    THostExperts experts;
    THostWindow window(experts);
    THostServices services(window);
    experts.LoadPackage();
    window.show();
    if (!seedProblem.isEmpty())
        window.AddMessage(QStringLiteral("The palette pages were not stored: %1").arg(seedProblem));

    for (const QString& file : commandLine.Files)
        window.OpenPath(file);
    if (!commandLine.Projects.isEmpty()) {
        // Each project in a wizard run of its own, one after the other, once the loop runs.
        QTimer::singleShot(0, &window, [&window, &experts, projects = commandLine.Projects] {
            for (const QString& project : projects) {
                const TScopedWizardStart start({project, QString(), tgVcl});
                window.ExecuteExpert(experts.FindByName(KivStrings::Text(KivStrings::sExpertName)));
            }
        });
    } else if (commandLine.Files.isEmpty()) {
        // Start where the user picks the expert, with it selected, once the loop runs.
        QTimer::singleShot(0, &window, [&window] { window.NewItems(); });
    }
    return QApplication::exec();
}
