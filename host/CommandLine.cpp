/*
 * Turns the argument list into a filled-in TCommandLine; it prints nothing and ends nothing
 * itself, but leaves texts and an exit code for the caller. The parser first checks the options
 * one by one, then a fixed series of blocks settles on one command: help, version, import, check,
 * unit, and last the expert or the plain run. A block that applies returns, so the code below it
 * can take its option as absent. Outside the arguments it looks only at the file system, to tell
 * projects from source files and to check the --dir directory.
 */
#include "host/CommandLine.h"

#include "platform/Targets.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <optional>

namespace {

constexpr const char* ProgramName = "kiv2";
constexpr int UsageError = 2;

// The options QGuiApplication and QApplication take out of argv themselves.
constexpr std::array QtValueOptions{
    "platform",        "platformpluginpath", "platformtheme", "plugin",
    "qwindowgeometry", "qwindowicon",        "qwindowtitle",  "session",
    "display",         "geometry",           "style",         "stylesheet"};
constexpr std::array QtFlagOptions{"reverse", "widgetcount", "nograb", "dograb", "sync"};

// Swaps the first line of the parser's text, its own usage line, for the usage lines below and
// keeps the description, options and arguments that follow.
QString HelpText(const QCommandLineParser& parser) {
    // The parser names the program after argv[0] (or not at all without an application
    // object); the program's own name reads better and does not depend on how it was started.
    QString text = parser.helpText();
    const qsizetype lineEnd = text.indexOf(u'\n');
    const QString usage =
        QStringLiteral("Usage: %1 [options] [files...]\n"
                       "       %1 --unit PROJECT.DB [--lf]\n"
                       "       %1 --check PROJECT.DB\n"
                       "       %1 --import UNIT.pas PROJECT.DB [--target vcl|lcl] [--force]\n"
                       "       %1 --expert [--target vcl|lcl] [--dir DIR] [PROJECT.DB]")
            .arg(ProgramName);
    // mid(lineEnd) starts with the line break itself, so none is added there. Without a break the
    // whole text was the usage line, and only the new one remains.
    return lineEnd < 0 ? usage + u'\n' : usage + text.mid(lineEnd);
}

} // namespace

// The name is tried first and settles the matter without touching the disk: "new.DB" is a project
// even when no such file exists. Only the part after the last dot counts, so "a.db.pas" goes on to
// the content test.
bool IsProjectPath(const QString& path) {
    if (QFileInfo(path).suffix().compare(QLatin1String("db"), Qt::CaseInsensitive) == 0)
        return true;
    // A project renamed to anything else is still known by its content. Only a regular file is
    // read: a named pipe would wait for a writer.
    static const QByteArray header("SQLite format 3", 16); // with its closing NUL
    QFile file(path);
    // The order matters: isFile() must fail before open() is tried. A file shorter than 16 bytes
    // gives a shorter array, which compares unequal, and a file that cannot be opened is no
    // project either.
    return QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly) &&
           file.read(header.size()) == header;
}

TCommandLine ParseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    // Reads "-style" as the one option style, not as the letters s, t, y, l, e. It also makes
    // "-lf" the same as "--lf", and short options cannot be bundled: "-hv" is an unknown option.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QStringLiteral("Kiv2 - Kivwright: writes the skeleton of a new visual component.\n"
                       "Opens the Object Repository, or the given source files in the editor and "
                       "the given projects (PROJECT.DB) in the wizard."));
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
    const QCommandLineOption check(
        QStringLiteral("check"),
        QStringLiteral("Compiles the unit of the saved project PROJECT.DB with Free Pascal (fpc) "
                       "and prints the compiler's messages, each followed by the declaration it "
                       "belongs to; exits with 0 when the unit compiles, 1 when it does not, 2 "
                       "when it cannot be checked. Needs no display; the project is not changed."),
        QStringLiteral("PROJECT.DB"));
    const QCommandLineOption import(
        QStringLiteral("import"),
        QStringLiteral("Reads the component unit UNIT.pas into a new project PROJECT.DB, which "
                       "must not exist yet, and exits: 0 when it is written, 1 when parts of the "
                       "unit no record can hold were listed and nothing was written, 2 when the "
                       "unit cannot be imported. Needs no display; the unit is not changed."),
        QStringLiteral("UNIT.pas"));
    const QCommandLineOption force(
        QStringLiteral("force"),
        QStringLiteral("With --import: imports also when parts of the unit are left out."));
    const QCommandLineOption lf(QStringLiteral("lf"),
                                QStringLiteral("With --unit: LF line ends instead of CR LF."));
    const QCommandLineOption expert(
        QStringLiteral("expert"),
        QStringLiteral("Runs the wizard alone, as the expert of another IDE: Export writes the "
                       "unit file and prints its full path; closing without an export prints "
                       "nothing and exits with 1."));
    const QCommandLineOption target(
        QStringLiteral("target"),
        QStringLiteral("With --expert: the class library New Project proposes, vcl or lcl. With "
                       "--import: the unit's, whatever the unit says."),
        QStringLiteral("vcl|lcl"));
    const QCommandLineOption dir(
        QStringLiteral("dir"),
        QStringLiteral("With --expert: the directory for new projects and units in this run."),
        QStringLiteral("DIR"));
    // The parser accepts any mix of the options added here; which of them go together is decided
    // by the checks after parse(). An option must be added before isSet() or value() can find it,
    // and the help lists them in this order.
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(unit);
    parser.addOption(check);
    parser.addOption(import);
    parser.addOption(force);
    parser.addOption(lf);
    parser.addOption(expert);
    parser.addOption(target);
    parser.addOption(dir);
    // Nothing below reads these options. They are known to the parser only so that it does not
    // refuse them as unknown while they are still in the argument list.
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
    parser.addPositionalArgument(
        QStringLiteral("files"),
        QStringLiteral("Source files to open in the editor, projects to open in the wizard."),
        QStringLiteral("[files...]"));

    TCommandLine result;
    QStringList args = arguments;
    // parse() takes the first entry as the program's name and fails on an empty list. With the
    // name put in, an empty list becomes a plain run without files.
    if (args.isEmpty())
        args << QString::fromLatin1(ProgramName);
    // parse() only reports failure, where process() would print the message and end the program.
    // This comes before the help test, so "--help --nosuch" is an error with exit code 2.
    if (!parser.parse(args)) {
        result.Action = TCommandLine::Exit;
        result.ExitCode = UsageError;
        // Both values go into one arg() call, so a "%1" typed by the user and quoted in the error
        // text stays as it is; a second chained call would replace it.
        result.Err = QStringLiteral("%1: %2\nTry '%1 --help' for more information.\n")
                         .arg(ProgramName, parser.errorText());
        return result;
    }
    // Help wins over version and over the commands: "--unit A.DB --help" prints the help, with
    // ExitCode left at 0.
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
    // Fills the shared result and returns a copy, so "return usageError(...)" ends the parsing. It
    // overwrites an Action set earlier; other fields may already be filled, which is why readers
    // must go by Action.
    auto usageError = [&](const QString& problem) {
        result.Action = TCommandLine::Exit;
        result.ExitCode = UsageError;
        result.Err = QStringLiteral("%1: %2\nTry '%1 --help' for more information.\n")
                         .arg(ProgramName, problem);
        return result;
    };
    // Empty when the name is unknown; both users then return badTarget(). When --target is
    // repeated, value() gives the last one.
    const auto targetNamed = [&] { return TargetOfOptionName(parser.value(target)); };
    const auto badTarget = [&] {
        return usageError(
            QStringLiteral("--target is vcl or lcl, not '%1'.").arg(parser.value(target)));
    };
    if (parser.isSet(import)) {
        // The first option in this list that is set gets named, whatever the order typed: with
        // both --lf and --unit the message speaks of --unit. --target and --force are absent from
        // the list because they go with --import.
        for (const QCommandLineOption* other : {&unit, &check, &expert, &lf, &dir}) {
            if (parser.isSet(*other))
                return usageError(
                    QStringLiteral("--import does not go with --%1.").arg(other->names().front()));
        }
        // UNIT.pas is the value of --import itself, so "--import A.pas P.DB" leaves exactly one
        // positional argument, P.DB.
        if (parser.positionalArguments().size() != 1)
            return usageError(QStringLiteral("--import writes one new project: kiv2 --import "
                                             "UNIT.pas PROJECT.DB."));
        result.Action = TCommandLine::Import;
        result.UnitFile = parser.value(import);
        result.Project = parser.positionalArguments().front();
        result.Force = parser.isSet(force);
        // Without --target the optional stays empty, which keeps "not named" apart from "vcl
        // named".
        if (parser.isSet(target)) {
            result.ImportTarget = targetNamed();
            if (!result.ImportTarget)
                return badTarget();
        }
        return result;
    }
    // An --import has returned by now, so a --force found here stands without its command.
    if (parser.isSet(force))
        return usageError(QStringLiteral("--force goes with --import."));
    if (parser.isSet(check)) {
        if (!parser.positionalArguments().isEmpty())
            return usageError(QStringLiteral("--check takes no files to open."));
        if (parser.isSet(expert) || parser.isSet(unit))
            return usageError(
                QStringLiteral("--check does not go with --%1.")
                    .arg(parser.isSet(unit) ? QStringLiteral("unit") : QStringLiteral("expert")));
        if (parser.isSet(lf))
            return usageError(QStringLiteral("--lf goes with --unit."));
        // The path is passed on as typed; neither this command nor --unit looks here whether the
        // project exists.
        result.Action = TCommandLine::Check;
        result.Project = parser.value(check);
        return result;
    }
    if (parser.isSet(unit)) {
        if (!parser.positionalArguments().isEmpty())
            return usageError(QStringLiteral("--unit takes no files to open."));
        if (parser.isSet(expert))
            return usageError(QStringLiteral("--unit does not go with --expert."));
        result.Action = TCommandLine::Unit;
        result.Project = parser.value(unit);
        result.Lf = parser.isSet(lf);
        return result;
    }
    if (parser.isSet(lf))
        return usageError(QStringLiteral("--lf goes with --unit."));
    // Each list keeps the order of the command line: "a.pas P.DB b.pas" gives Files a.pas, b.pas
    // and Projects P.DB.
    for (const QString& file : parser.positionalArguments())
        (IsProjectPath(file) ? result.Projects : result.Files) << file;
    // Without --expert the Action stays at its default, Run, also when no file was named.
    if (!parser.isSet(expert)) {
        for (const QCommandLineOption* withExpert : {&target, &dir}) {
            if (parser.isSet(*withExpert))
                return usageError(
                    QStringLiteral("--%1 goes with --expert.").arg(withExpert->names().front()));
        }
        return result;
    }
    if (!result.Files.isEmpty())
        return usageError(QStringLiteral("--expert takes no source files to open."));
    // No project at all is allowed; only a second one is refused.
    if (result.Projects.size() > 1)
        return usageError(QStringLiteral("--expert opens one project at a time."));
    result.Action = TCommandLine::Expert;
    if (parser.isSet(target)) {
        const std::optional<TTarget> named = targetNamed();
        if (!named)
            return badTarget();
        result.Target = *named;
    }
    if (parser.isSet(dir)) {
        // A relative path is taken from the current directory: in /work/app, "../out/" becomes
        // /work/app/../out/ and, cleaned, /work/out. isDir() is false for a missing path as well
        // as for a file.
        const QFileInfo info(parser.value(dir));
        if (!info.isDir())
            return usageError(
                QStringLiteral("--dir: '%1' is not a directory.").arg(parser.value(dir)));
        // The wizard puts file names straight behind its directories.
        result.Dir = QDir::cleanPath(info.absoluteFilePath());
        // cleanPath() drops a trailing slash except from the root, so /work/out gets one back
        // while "/" is not doubled.
        if (!result.Dir.endsWith(u'/'))
            result.Dir += u'/';
    }
    return result;
}
