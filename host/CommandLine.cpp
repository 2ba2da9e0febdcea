#include "host/CommandLine.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

#include <array>

namespace {

constexpr const char* ProgramName = "kiv2";
constexpr int UsageError = 2;

// The options QGuiApplication and QApplication take out of argv themselves.
constexpr std::array QtValueOptions{
    "platform",        "platformpluginpath", "platformtheme", "plugin",
    "qwindowgeometry", "qwindowicon",        "qwindowtitle",  "session",
    "display",         "geometry",           "style",         "stylesheet"};
constexpr std::array QtFlagOptions{"reverse", "widgetcount", "nograb", "dograb", "sync"};

QString HelpText(const QCommandLineParser& parser) {
    // The parser names the program after argv[0] (or not at all without an application
    // object); the program's own name reads better and does not depend on how it was started.
    QString text = parser.helpText();
    const qsizetype lineEnd = text.indexOf(u'\n');
    const QString usage = QStringLiteral("Usage: %1 [options] [files...]").arg(ProgramName);
    return lineEnd < 0 ? usage + u'\n' : usage + text.mid(lineEnd);
}

} // namespace

TCommandLine ParseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QStringLiteral("Kiv2 - Kivwright: writes the skeleton of a new visual component.\n"
                       "Opens the Object Repository, or the given source files in the editor."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Displays this help and exits."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Displays the version and exits."));
    parser.addOption(help);
    parser.addOption(version);
    for (const char* name : QtValueOptions) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char* name : QtFlagOptions) {
        QCommandLineOption option(QString::fromLatin1(name), QString());
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    parser.addPositionalArgument(QStringLiteral("files"),
                                 QStringLiteral("Source files to open in the editor."),
                                 QStringLiteral("[files...]"));

    TCommandLine result;
    QStringList args = arguments;
    if (args.isEmpty())
        args << QString::fromLatin1(ProgramName);
    if (!parser.parse(args)) {
        result.Action = TCommandLine::Exit;
        result.ExitCode = UsageError;
        result.Err = QStringLiteral("%1: %2\nTry '%1 --help' for more information.\n")
                         .arg(ProgramName, parser.errorText());
        return result;
    }
    if (parser.isSet(help)) {
        result.Action = TCommandLine::Exit;
        result.Out = HelpText(parser);
        return result;
    }
    if (parser.isSet(version)) {
        result.Action = TCommandLine::Exit;
        result.Out = QStringLiteral("%1 %2\n").arg(ProgramName, QStringLiteral(KIV2_VERSION));
        return result;
    }
    result.Files = parser.positionalArguments();
    return result;
}
