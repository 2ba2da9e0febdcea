/*
 * Turns the program's arguments into a TCommandLine that says what to do, without printing,
 * exiting or opening a file itself. ParseCommandLine declares the options, parses, and then tests
 * the outcomes in a fixed order: parse errors, help, version, --unit, a stray --lf, and last the
 * files to open. The first that applies fills the result and returns, so --help together with
 * --unit gives just the help, but an unknown option beside --help is still an error.
 */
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
// Kept apart from the options with a value: declared as one of those, -reverse would swallow the
// file name after it.
constexpr std::array QtFlagOptions{"reverse", "widgetcount", "nograb", "dograb", "sync"};

QString HelpText(const QCommandLineParser& parser) {
    // The parser names the program after argv[0] (or not at all without an application
    // object); the program's own name reads better and does not depend on how it was started.
    QString text = parser.helpText();
    // Only the first line, the parser's own usage line, is replaced. The text kept starts at the
    // line break itself, so none has to be added.
    const qsizetype lineEnd = text.indexOf(u'\n');
    const QString usage = QStringLiteral("Usage: %1 [options] [files...]\n"
                                         "       %1 --unit PROJECT.DB [--lf]")
                              .arg(ProgramName);
    return lineEnd < 0 ? usage + u'\n' : usage + text.mid(lineEnd);
}

} // namespace

TCommandLine ParseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    // Makes -platform one long option instead of a run of short ones, -p, -l, -a and so on. -h and
    // -v still work, but cannot be joined: -hv is an unknown option.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QStringLiteral("Kiv2 - Kivwright: writes the skeleton of a new visual component.\n"
                       "Opens the Object Repository, or the given source files in the editor."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Displays this help and exits."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Displays the version and exits."));
    const QCommandLineOption unit(
        QStringLiteral("unit"),
        QStringLiteral("Prints the unit of the saved project PROJECT.DB to standard output, as "
                       "View Output shows it (CR LF line ends), and exits. Needs no display; "
                       "the project is not changed."),
        QStringLiteral("PROJECT.DB"));
    const QCommandLineOption lf(QStringLiteral("lf"),
                                QStringLiteral("With --unit: LF line ends instead of CR LF."));
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(unit);
    parser.addOption(lf);
    // Declared so that the parser neither rejects them nor takes their values for files: in
    // "-style fusion a.pas" only a.pas remains positional.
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
    // The parser takes the first entry for the program name and wants at least that one.
    if (args.isEmpty())
        args << QString::fromLatin1(ProgramName);
    // parse() only reports a failure, where process() would print the message and end the program.
    if (!parser.parse(args)) {
        result.Action = TCommandLine::Exit;
        result.ExitCode = UsageError;
        // Both texts go into one arg() call, so a "%1" inside the error text, which can quote what
        // the user typed, is not substituted again.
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
    auto usageError = [&](const QString& problem) {
        result.Action = TCommandLine::Exit;
        result.ExitCode = UsageError;
        result.Err = QStringLiteral("%1: %2\nTry '%1 --help' for more information.\n")
                         .arg(ProgramName, problem);
        return result;
    };
    if (parser.isSet(unit)) {
        if (!parser.positionalArguments().isEmpty())
            return usageError(QStringLiteral("--unit takes no files to open."));
        result.Action = TCommandLine::Unit;
        // If --unit is given more than once, value() yields the last one. The name is passed on
        // without a look at the file.
        result.Project = parser.value(unit);
        result.Lf = parser.isSet(lf);
        return result;
    }
    if (parser.isSet(lf))
        return usageError(QStringLiteral("--lf goes with --unit."));
    // Action is still Run from its default here; without file arguments the list is empty.
    result.Files = parser.positionalArguments();
    return result;
}
