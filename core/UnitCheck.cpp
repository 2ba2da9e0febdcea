#include "core/UnitCheck.h"

#include "core/PascalStubs.h"
#include "core/Project.h"
#include "core/SettingsKeys.h"
#include "platform/Errors.h"
#include "platform/Registry.h"
#include "platform/Targets.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>

namespace unitcheck {

namespace {

// Both limits are in milliseconds: ten minutes for building a whole library, two for compiling one
// small unit.
constexpr int BuildTimeoutMs = 600000;
constexpr int CheckTimeoutMs = 120000;

bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Ok means a normal exit with code 0. When it is false, Output still holds whatever the program
// printed, or the reason it did not start, so callers can put it in a Problem text.
struct TRun {
    bool Ok = false;
    QString Output;
};

TRun Run(const QString& program, const QStringList& args, const QString& workDir, int timeoutMs) {
    QProcess p;
    // Standard output and standard error arrive as one text, so RtlDirectory and ParseMessages
    // need not know which of the two the compiler wrote a line to.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setWorkingDirectory(workDir);
    p.start(program, args);
    // The limit applies to the start and to the run separately, not to their sum.
    if (!p.waitForStarted(timeoutMs))
        return {false, QStringLiteral("%1 could not be started: %2").arg(program, p.errorString())};
    const bool finished = p.waitForFinished(timeoutMs);
    TRun run{false, QString::fromLocal8Bit(p.readAll())};
    if (!finished) {
        // The output was read before the kill, so what the program said until then is kept. The
        // second wait lets the killed process end before its QProcess is destroyed.
        p.kill();
        p.waitForFinished();
        run.Output += QStringLiteral("\n(%1 did not finish in time)").arg(program);
        return run;
    }
    run.Ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return run;
}

// The directory that holds the compiler's own System unit, as its configuration finds it.
QString RtlDirectory(const QString& fpc, QString& problem) {
    QTemporaryDir dir;
    const QString probe = QStringLiteral("kivprobe.pas");
    if (!dir.isValid() || !WriteFile(dir.filePath(probe), "unit kivprobe;\ninterface\n"
                                                          "implementation\nend.\n")) {
        problem = QStringLiteral("No temporary directory to ask fpc where its units are");
        return {};
    }
    // Compiling an empty unit with -vt makes fpc report the files it looks for and loads. A line
    // such as "PPU Loading /usr/lib/fpc/rtl/system.ppu" yields "/usr/lib/fpc/rtl". Without -n the
    // compiler reads its configuration here, which is what knows the place. The exit code is not
    // looked at: the reported line is the answer, and its absence is the failure.
    const TRun run = Run(fpc, {QStringLiteral("-vt"), QStringLiteral("-FU") + dir.path(), probe},
                         dir.path(), CheckTimeoutMs);
    static const QRegularExpression loading(QStringLiteral("PPU Loading (.*)[/\\\\]system\\.ppu"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = loading.match(run.Output);
    if (!m.hasMatch()) {
        problem = QStringLiteral("fpc found no System unit of its own:\n") + run.Output;
        return {};
    }
    return m.captured(1);
}

// The stand-ins' units in a directory named after their content and the compiler, so that a
// change of either builds them anew beside the old ones.
TLibrary BuildStandIns(const QString& fpc, const TTypeCatalogue& catalogue,
                       const QString& cacheRoot) {
    TLibrary lib;
    lib.StandIns = true;
    std::vector<TPascalUnit> units;
    // Generating the units' text can throw; the exception becomes a Problem, the way the other
    // failures here are reported.
    try {
        units = ClassLibraryUnits(catalogue, CatalogueMessageNames(catalogue));
    } catch (const std::exception& e) {
        lib.Problem = ExceptionMessage(e);
        return lib;
    }
    // The canonical path sees through symbolic links, and the modification time changes when the
    // compiler is replaced in place. Compiled units belong to the compiler that made them, so
    // either change must lead to another directory. The first 12 hex digits of the hash name it.
    QCryptographicHash hash(QCryptographicHash::Sha1);
    const QFileInfo compiler(fpc);
    hash.addData(compiler.canonicalFilePath().toUtf8());
    hash.addData(QByteArray::number(compiler.lastModified().toMSecsSinceEpoch()));
    for (const TPascalUnit& u : units) {
        hash.addData(u.Name.toUtf8());
        hash.addData(u.Text.toUtf8());
    }
    const QString dir = cacheRoot + QStringLiteral("/vcl-stubs-") +
                        QString::fromLatin1(hash.result().toHex().left(12));
    const QString ppu = dir + QStringLiteral("/ppu");
    const QString rtl = dir + QStringLiteral("/rtl");
    lib.UnitDirs = {ppu, rtl};
    // This unit uses all the others, so its compiled file stands for the complete library, and
    // finding it saves the build.
    if (QFileInfo::exists(ppu + QStringLiteral("/KivClassLibrary.ppu")))
        return lib;

    // Built beside the place it is kept and moved there whole, so that a check never sees half
    // a library, nor two checks at once a library one of them is writing.
    if (!QDir().mkpath(cacheRoot)) {
        lib.Problem = QStringLiteral("Cannot make the cache directory ") + cacheRoot;
        return lib;
    }
    // Made inside the cache root so that the final rename stays within one directory tree. On an
    // early return the destructor removes the half-built tree; after a successful rename nothing
    // is left at its path. The subdirectories ppu and rtl must keep the names used in
    // lib.UnitDirs, since the rename carries them over as they are.
    QTemporaryDir building(cacheRoot + QStringLiteral("/building-XXXXXX"));
    const QString src = building.filePath(QStringLiteral("src"));
    const QString outPpu = building.filePath(QStringLiteral("ppu"));
    const QString outRtl = building.filePath(QStringLiteral("rtl"));
    if (!building.isValid() || !QDir().mkpath(src) || !QDir().mkpath(outPpu) ||
        !QDir().mkpath(outRtl)) {
        lib.Problem = QStringLiteral("Cannot write into the cache directory ") + cacheRoot;
        return lib;
    }
    // Only System and ObjPas of the compiler's own units: its Classes or SysUtils found in
    // place of the stand-ins would hide what the catalogue lacks.
    const QString fpcRtl = RtlDirectory(fpc, lib.Problem);
    // RtlDirectory has already written the reason into lib.Problem.
    if (fpcRtl.isEmpty())
        return lib;
    // A missing .ppu ends the build, while a missing .o is passed over: the compiler needs the
    // .ppu to use a unit, and with -Cn nothing is linked.
    for (const char* name : {"system.ppu", "system.o", "objpas.ppu", "objpas.o"}) {
        const QString file = QString::fromLatin1(name);
        if (!QFile::copy(fpcRtl + QLatin1Char('/') + file, outRtl + QLatin1Char('/') + file) &&
            file.endsWith(QLatin1String(".ppu"))) {
            lib.Problem = QStringLiteral("Cannot copy %1 from %2").arg(file, fpcRtl);
            return lib;
        }
    }
    QStringList names;
    for (const TPascalUnit& u : units) {
        names << u.Name;
        if (!WriteFile(src + QLatin1Char('/') + u.Name + QStringLiteral(".pas"), u.Text.toUtf8())) {
            lib.Problem = QStringLiteral("Cannot write the unit ") + u.Name;
            return lib;
        }
    }
    // One unit that uses all of them, so that a single run builds the whole library.
    const QString all = QStringLiteral("KivClassLibrary");
    const QString allText = QStringLiteral("unit %1;\n\ninterface\n\nuses\n  %2;\n\n"
                                           "implementation\n\nend.\n")
                                .arg(all, names.join(QStringLiteral(",\n  ")));
    if (!WriteFile(src + QLatin1Char('/') + all + QStringLiteral(".pas"), allText.toUtf8())) {
        lib.Problem = QStringLiteral("Cannot write the unit ") + all;
        return lib;
    }
    // With -n the compiler ignores its configuration file, whose unit paths would bring in its own
    // Classes and SysUtils. That leaves the generated sources and the copied rtl directory to
    // search. -FU sends the compiled units to the ppu directory, and -Cn leaves out linking.
    const TRun run = Run(fpc,
                         {QStringLiteral("-n"), QStringLiteral("-Mdelphi"), QStringLiteral("-Cn"),
                          QStringLiteral("-Fu") + src, QStringLiteral("-Fu") + outRtl,
                          QStringLiteral("-FU") + outPpu, all + QStringLiteral(".pas")},
                         src, BuildTimeoutMs);
    // The marker file is tested besides the exit code, because a directory kept without it would
    // fail the test for a finished library on each later check.
    if (!run.Ok || !QFileInfo::exists(outPpu + QStringLiteral("/KivClassLibrary.ppu"))) {
        lib.Problem = QStringLiteral("The class library's units do not compile:\n") + run.Output;
        return lib;
    }
    // A library another check kept meanwhile is as good as this one.
    if (!QDir().rename(building.path(), dir) &&
        !QFileInfo::exists(ppu + QStringLiteral("/KivClassLibrary.ppu")))
        lib.Problem = QStringLiteral("Cannot keep the class library's units in ") + dir;
    return lib;
}

// The script's path is fixed by a macro when the program is compiled; LclUnitLibrary runs it with
// python3.
QString LclBuilder() {
    return QStringLiteral(KIV2_LCL_BUILDER);
}

// Where Debian puts the LCL sources the builder reads, one folder per version; the builder
// names its build after a version's lcl/lclversion.pas.
const QString kLazarusRoot = QStringLiteral("/usr/lib/lazarus");

// A file that does not exist adds an empty path and a size of 0, so installing or removing it
// changes the key as surely as replacing it does. The line break closes one file's data before the
// next begins.
void AddWitness(QCryptographicHash& hash, const QFileInfo& file) {
    hash.addData(file.canonicalFilePath().toUtf8());
    hash.addData(QByteArray::number(file.size()));
    hash.addData(QByteArray::number(file.lastModified().toMSecsSinceEpoch()));
    hash.addData("\n");
}

// What the builder's answer depends on, learnt from a few stat calls: the builder itself, the
// compiler on PATH it runs, and the installed LCL versions.
QByteArray LclInstallationKey(const QString& builder) {
    QCryptographicHash hash(QCryptographicHash::Sha1);
    AddWitness(hash, QFileInfo(builder));
    AddWitness(hash, QFileInfo(QStandardPaths::findExecutable(QStringLiteral("fpc"))));
    AddWitness(hash, QFileInfo(kLazarusRoot));
    // Listing by name gives the same order each time; otherwise the same installation could
    // produce different keys.
    for (const QString& version :
         QDir(kLazarusRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        AddWitness(hash, QFileInfo(kLazarusRoot + QLatin1Char('/') + version +
                                   QStringLiteral("/lcl/lclversion.pas")));
    // As hex the key has no line break in it, which the memo needs, since it keeps the key on its
    // first line.
    return hash.result().toHex();
}

QString LclMemoPath(const QString& cacheRoot) {
    return cacheRoot + QStringLiteral("/lcl-units.memo");
}

// The directories the memo holds for this key; empty when it holds another key, or names a
// directory that is gone (the user emptied the builder's cache).
QStringList ReadLclMemo(const QString& cacheRoot, const QByteArray& key) {
    // The key is the first line and each further line is one directory. One bad line discards the
    // whole list, because a shortened search path would show up as units the compiler cannot find.
    // An empty result sends LclUnitLibrary to the builder.
    QFile f(LclMemoPath(cacheRoot));
    if (!f.open(QIODevice::ReadOnly) || f.readLine().trimmed() != key)
        return {};
    QStringList dirs;
    while (!f.atEnd()) {
        const QString dir = QFile::decodeName(f.readLine().trimmed());
        if (dir.isEmpty() || !QFileInfo(dir).isDir())
            return {};
        dirs << dir;
    }
    return dirs;
}

// A memo that cannot be written costs the next check the builder's start, nothing more.
void WriteLclMemo(const QString& cacheRoot, const QByteArray& key, const QStringList& dirs) {
    if (!QDir().mkpath(cacheRoot))
        return;
    // QSaveFile writes beside the target and replaces it on commit, so a check reading at the same
    // moment gets the old memo or the new one, not a partly written one.
    QSaveFile f(LclMemoPath(cacheRoot));
    if (!f.open(QIODevice::WriteOnly))
        return;
    f.write(key + '\n');
    for (const QString& dir : dirs)
        f.write(QFile::encodeName(dir) + '\n');
    f.commit();
}

} // namespace

// Takes the first version folder in which all three directories hold the unit tested for, so units
// of different versions are not mixed. A version with one package missing is passed over for the
// next. Only x86_64-linux units are looked for. An empty list makes PrepareLibrary fall back to
// the builder.
QStringList InstalledLclUnits(const QString& lazarusRoot) {
    const QString arch = QStringLiteral("x86_64-linux");
    QStringList versions =
        QDir(lazarusRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    // The newest first.
    std::reverse(versions.begin(), versions.end());
    for (const QString& version : versions) {
        const QString top = lazarusRoot + QLatin1Char('/') + version;
        const QStringList dirs{top + QStringLiteral("/lcl/units/") + arch +
                                   QStringLiteral("/nogui"),
                               top + QStringLiteral("/lcl/units/") + arch,
                               top + QStringLiteral("/components/lazutils/lib/") + arch};
        // lcl-nogui's widget set, lcl-units' LCL and LazUtils' units, compiled.
        if (QFileInfo::exists(dirs[0] + QStringLiteral("/interfaces.ppu")) &&
            QFileInfo::exists(dirs[1] + QStringLiteral("/forms.ppu")) &&
            QFileInfo::exists(dirs[2] + QStringLiteral("/lazutilsstrconsts.ppu")))
            return dirs;
    }
    return {};
}

// Asks the memo first and starts the builder only when the memo has no usable answer. StandIns is
// left alone here, so CompilerArguments lets the compiler read its configuration.
TLibrary LclUnitLibrary(const QString& cacheRoot, const QString& builder) {
    TLibrary lib;
    const QByteArray key = LclInstallationKey(builder);
    lib.UnitDirs = ReadLclMemo(cacheRoot, key);
    if (!lib.UnitDirs.isEmpty())
        return lib;
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty()) {
        lib.Problem = QStringLiteral("python3 is not installed: the LCL units cannot be built");
        return lib;
    }
    QProcess p;
    // The two streams stay apart here, unlike in Run: standard output is the list of directories,
    // standard error the text shown on failure. If python3 does not start, the wait returns false
    // and the failure branch below handles it.
    p.start(python, {builder, QStringLiteral("units")});
    const bool finished = p.waitForFinished(BuildTimeoutMs);
    const QString err = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    QStringList lines = QString::fromLocal8Bit(p.readAllStandardOutput())
                            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // A good answer has at least two lines, one unit directory and the built tree. Output of "/a",
    // "/b" and "/tree" leaves "/a" and "/b" as the unit directories.
    if (!finished || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 ||
        lines.size() < 2) {
        lib.Problem = err.isEmpty() ? QStringLiteral("The LCL units could not be built") : err;
        return lib;
    }
    lines.removeLast(); // the built tree itself, for lazbuild
    lib.UnitDirs = lines;
    // Reached only after a successful build, so a failure is not remembered and the next check
    // tries again.
    WriteLclMemo(cacheRoot, key, lib.UnitDirs);
    return lib;
}

namespace {

// The libraries built in this process, so that a warm check compiles the unit and nothing else.
QMutex LibrariesLock;
// LibrariesLock must be held while the table or an iterator into it is in use; PrepareLibrary and
// LibraryReady both do so.
QHash<QString, TLibrary>& Libraries() {
    static QHash<QString, TLibrary> libraries;
    return libraries;
}
// A library depends on the compiler, the target and the cache root, so the three together form its
// name in the table.
QString LibraryId(const QString& fpc, TTarget target, const QString& cacheRoot) {
    return QStringLiteral("%1|%2|%3").arg(fpc).arg(static_cast<int>(target)).arg(cacheRoot);
}

// The words "of" and "object" count as well, so a column on the tail of "procedure(Sender:
// TObject) of object" is taken for a directive. Letter case does not matter, as in Pascal.
bool IsDirective(const QString& word) {
    static const QStringList directives{
        QStringLiteral("override"), QStringLiteral("virtual"),  QStringLiteral("dynamic"),
        QStringLiteral("abstract"), QStringLiteral("overload"), QStringLiteral("reintroduce"),
        QStringLiteral("message"),  QStringLiteral("stdcall"),  QStringLiteral("cdecl"),
        QStringLiteral("register"), QStringLiteral("pascal"),   QStringLiteral("safecall"),
        QStringLiteral("static"),   QStringLiteral("inline"),   QStringLiteral("final"),
        QStringLiteral("of"),       QStringLiteral("object")};
    return directives.contains(word, Qt::CaseInsensitive);
}

// Which part of a declaration line the column falls in: the words before it tell whether it
// is past a property's default, in a type after a colon, or a directive after the semicolon.
TPart PartAt(const QString& line, int column) {
    // The compiler counts columns from 1. Clamping keeps column 0, or one past the end, inside the
    // line. In "    property Size: TFoo read FSize;" column 14 gives Name, column 20 gives Type,
    // and column 30, past "read", gives Name again.
    const int at = std::clamp(column - 1, 0, static_cast<int>(line.size()));
    static const QRegularExpression word(QStringLiteral("[A-Za-z_][A-Za-z_0-9]*"));
    QString wordAt;
    for (auto it = word.globalMatch(line); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // The end is included, so a column just behind a word still belongs to that word.
        if (m.capturedStart() <= at && at <= m.capturedEnd()) {
            wordAt = m.captured();
            break;
        }
    }
    const QString before = line.left(at).toLower();
    static const QRegularExpression defaultWord(QStringLiteral("\\b(default|nodefault|stored)\\b"));
    // Tested before the colon, since a default stands after the property's type and would
    // otherwise pass for part of it. The text before the column does not include the word at the
    // column, so that word is tested on its own.
    if (before.contains(defaultWord) ||
        QRegularExpression(QStringLiteral("^(default|nodefault|stored)$"),
                           QRegularExpression::CaseInsensitiveOption)
            .match(wordAt)
            .hasMatch())
        return TPart::Default;
    // A parameter may bear a directive's name ("var Message: TMessage").
    const int paren = before.lastIndexOf(QLatin1Char('('));
    // True while the last opening parenthesis before the column is still unclosed. In "procedure
    // WMSize(var Message: TWMSize); message WM_SIZE;" the first "Message" lies inside and is no
    // directive; the second comes after the closing parenthesis and is one.
    const bool inParams = paren >= 0 && before.indexOf(QLatin1Char(')'), paren) < 0;
    if (!inParams && (IsDirective(wordAt) || before.trimmed().endsWith(QLatin1Char(';'))))
        return TPart::Directive;
    // Within parentheses a colon counts only if it follows the opening one: at Sender in "OnX:
    // procedure(Sender: TObject)" the colon after OnX must not turn a parameter into a type.
    const int colon = before.lastIndexOf(QLatin1Char(':'));
    if (colon >= 0 && (inParams ? colon > paren : true) &&
        !before.mid(colon).contains(QRegularExpression(QStringLiteral("\\b(read|write)\\b"))))
        return TPart::Type;
    return inParams ? TPart::Parameters : TPart::Name;
}

// The rank is the order in which TSeverity declares its values, so rearranging that enum
// rearranges the sorted messages.
int SeverityOrder(TSeverity s) {
    return static_cast<int>(s);
}

} // namespace

QString SeverityName(TSeverity severity) {
    switch (severity) {
    case TSeverity::Error:
        return QStringLiteral("Error");
    case TSeverity::Warning:
        return QStringLiteral("Warning");
    case TSeverity::Note:
        return QStringLiteral("Note");
    case TSeverity::Hint:
        return QStringLiteral("Hint");
    }
    return {};
}

// Gives a line in the compiler's own form, such as "Unit1.pas(12,5) Error: text"; a message
// without a line number starts at the severity.
QString CompilerLine(const TMessage& message, const QString& fileName) {
    const QString place =
        message.Line > 0
            ? QStringLiteral("%1(%2,%3) ").arg(fileName).arg(message.Line).arg(message.Column)
            : QString();
    return place + SeverityName(message.Severity) + QStringLiteral(": ") + message.Text;
}

// A path that is set but is not an executable file gives an empty result instead of falling back
// to PATH, so a wrong setting is reported and not silently replaced by another compiler.
// CheckAssembled answers an empty path with NoCompilerMessage.
QString FindCompiler(const QString& storedPath) {
    if (!storedPath.trimmed().isEmpty()) {
        const QFileInfo f(storedPath.trimmed());
        return f.isFile() && f.isExecutable() ? f.absoluteFilePath() : QString();
    }
    return QStandardPaths::findExecutable(QStringLiteral("fpc"));
}

// An absent value reads as empty, which FindCompiler takes as a request to search PATH.
QString StoredCompilerPath() {
    const TRegIniFile store(kiv2settings::KeyPath);
    return store.ReadString(kiv2settings::Section, kiv2settings::Compiler, QString());
}

void StoreCompilerPath(const QString& path) {
    TRegIniFile store(kiv2settings::KeyPath);
    store.WriteString(kiv2settings::Section, kiv2settings::Compiler, path);
    store.Flush();
}

QString NoCompilerMessage() {
    return QStringLiteral(
               "Free Pascal is not installed: Check Unit needs fpc (Debian package fp-compiler: "
               "sudo apt install fp-compiler), on PATH or named by the value \"%1\" under [%2\\%3] "
               "in %4.")
        .arg(kiv2settings::Compiler, kiv2settings::KeyPath, kiv2settings::Section,
             registry::StorePath());
}

// KIV2_CACHE_DIR moves the cache elsewhere; set but empty, it counts as not set. The directory is
// created by those who write into it, not here.
QString CacheRoot() {
    const QByteArray chosen = qgetenv("KIV2_CACHE_DIR");
    if (!chosen.isEmpty())
        return QFile::decodeName(chosen);
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/kiv2");
}

// The lock is held for the lookup and for the insertion but not during the build, which can take
// minutes and would block LibraryReady. Two threads may therefore prepare the same library at
// once; the later insertion replaces the earlier, and BuildStandIns accepts a directory that
// another build has put in place first.
TLibrary PrepareLibrary(const QString& fpc, TTarget target, const QString& cacheRoot) {
    const QString id = LibraryId(fpc, target, cacheRoot);
    {
        const QMutexLocker lock(&LibrariesLock);
        const auto it = Libraries().constFind(id);
        if (it != Libraries().constEnd())
            return *it;
    }
    TLibrary lib;
    if (TargetPieces(target).OwnUnits) {
        // Debian's compiled LCL needs no build; without it the builder makes one.
        lib.UnitDirs = InstalledLclUnits(kLazarusRoot);
        if (lib.UnitDirs.isEmpty())
            lib = LclUnitLibrary(cacheRoot, LclBuilder());
    } else {
        lib = BuildStandIns(fpc, Catalogue(target), cacheRoot);
    }
    // A library with a Problem stays out of the table, so the next check tries again, for example
    // after the user has installed what was missing.
    if (lib.Problem.isEmpty()) {
        const QMutexLocker lock(&LibrariesLock);
        Libraries().insert(id, lib);
    }
    return lib;
}

// Goes past the process-wide table, which knows a library by target and not by catalogue; a
// finished build on disk is still reused.
TLibrary StandInLibrary(const QString& fpc, const TTypeCatalogue& catalogue,
                        const QString& cacheRoot) {
    return BuildStandIns(fpc, catalogue, cacheRoot);
}

// Tells whether this process has already prepared the library. A library that is only on disk
// gives false, although preparing it would be quick.
bool LibraryReady(const QString& fpc, TTarget target, const QString& cacheRoot) {
    const QMutexLocker lock(&LibrariesLock);
    return Libraries().contains(LibraryId(fpc, target, cacheRoot));
}

QStringList CompilerArguments(const TLibrary& library, const QString& workDir,
                              const QString& fileName) {
    // Errors, warnings, notes and hints, and nothing of the compiler's own chatter.
    QStringList args{QStringLiteral("-vewnh"), QStringLiteral("-Cn")};
    if (library.StandIns)
        args << QStringLiteral("-n") << QStringLiteral("-Mdelphi");
    for (const QString& dir : library.UnitDirs)
        args << QStringLiteral("-Fu") + dir;
    // Compiled output goes to the work directory too and disappears with it. The file name has no
    // path, as the compiler is started in that directory.
    args << QStringLiteral("-FU") + workDir << fileName;
    return args;
}

// Turns the compiler's output into messages about this unit, errors first. Lines matching neither
// pattern are dropped, as are those placed in another file, since they have no record to point to.
std::vector<TMessage> ParseMessages(const QString& output, const QString& fileName,
                                    const TAssembledUnit& unit) {
    static const QRegularExpression placed(
        QStringLiteral("^(.+)\\((\\d+),(\\d+)\\) (Fatal|Error|Warning|Note|Hint): (.*)$"));
    static const QRegularExpression unplaced(QStringLiteral("^(Fatal|Error): (.*)$"));
    const QStringList lines = unit.Text.split(QStringLiteral("\r\n"));
    // A line after "implementation" with a record's Key is that record's code; the first such
    // line of a Key is the code's first.
    int implementation = static_cast<int>(lines.indexOf(QStringLiteral("implementation")));
    // Without that line no index lies past it, so all lines are treated as declarations.
    if (implementation < 0)
        implementation = static_cast<int>(lines.size());
    std::vector<TMessage> messages;
    for (const QString& raw : output.split(QLatin1Char('\n'))) {
        const QString text = raw.trimmed();
        TMessage m;
        const QRegularExpressionMatch p = placed.match(text);
        if (p.hasMatch()) {
            if (QFileInfo(p.captured(1)).fileName().compare(fileName, Qt::CaseInsensitive) != 0)
                continue;
            m.Line = p.captured(2).toInt();
            m.Column = p.captured(3).toInt();
            const QString kind = p.captured(4);
            // Fatal has no severity of its own and becomes Error, so it counts in the Errors total
            // that CheckAssembled relies on.
            m.Severity = kind == QLatin1String("Warning") ? TSeverity::Warning
                         : kind == QLatin1String("Note")  ? TSeverity::Note
                         : kind == QLatin1String("Hint")  ? TSeverity::Hint
                                                          : TSeverity::Error;
            m.Text = p.captured(5);
            // The count that closes a failed run is no fault of its own.
            if (m.Text.contains(QLatin1String("errors compiling module, stopping")))
                continue;
        } else {
            const QRegularExpressionMatch u = unplaced.match(text);
            // The closing words of a failed run say nothing the messages before them have not.
            if (!u.hasMatch() || u.captured(2).startsWith(QLatin1String("Compilation aborted")) ||
                u.captured(2).contains(QLatin1String("returned an error exitcode")))
                continue;
            m.Text = u.captured(2);
        }
        // Line numbers start at 1 and LineKeys at 0. A line of 0 becomes -1 and, like one past the
        // end, leaves the message without a record.
        const int index = m.Line - 1;
        if (index >= 0 && index < static_cast<int>(unit.LineKeys.size())) {
            m.Key = unit.LineKeys[static_cast<std::size_t>(index)];
            if (m.Key != 0 && index > implementation) {
                int first = index;
                while (first - 1 > implementation &&
                       unit.LineKeys[static_cast<std::size_t>(first - 1)] == m.Key)
                    --first;
                m.Part = TPart::Body;
                m.CodeLine = index - first;
            } else if (m.Key != 0 && index < static_cast<int>(lines.size())) {
                // The compiler puts an override without an inherited method at its name.
                m.Part = m.Text.contains(QLatin1String("to be overridden"))
                             ? TPart::Directive
                             : PartAt(lines[index], m.Column);
            }
        }
        messages.push_back(m);
    }
    // The stable sort keeps the compiler's order among messages of equal severity, so the first
    // error stays ahead of those that follow from it.
    std::stable_sort(messages.begin(), messages.end(), [](const TMessage& a, const TMessage& b) {
        return SeverityOrder(a.Severity) < SeverityOrder(b.Severity);
    });
    return messages;
}

TResult CheckUnit(const TProject& project, TTarget target, const QString& fpc,
                  const QString& cacheRoot) {
    QElapsedTimer timer;
    timer.start();
    const TUnitClass unitClass = UnitClassOf(project, target);
    const TAssembledUnit unit = AssembleUnit(project, target, unitClass);
    TResult result =
        CheckAssembled(unit, unitClass.UnitName + QStringLiteral(".pas"), target, fpc, cacheRoot);
    // Replaces the time CheckAssembled measured, so that assembling the unit is counted too.
    result.Milliseconds = timer.elapsed();
    return result;
}

// Every early return sets Problem and comes before Checked is set, so Checked tells that the
// compiler really judged the unit. A unit with errors is still a checked one. The time includes
// preparing the library, which makes a first check much longer than later ones.
TResult CheckAssembled(const TAssembledUnit& unit, const QString& fileName, TTarget target,
                       const QString& fpc, const QString& cacheRoot) {
    QElapsedTimer timer;
    timer.start();
    TResult result;
    result.FileName = fileName;
    if (fpc.isEmpty()) {
        result.Problem = NoCompilerMessage();
        return result;
    }
    const TLibrary lib = PrepareLibrary(fpc, target, cacheRoot);
    if (!lib.Problem.isEmpty()) {
        result.Problem = lib.Problem;
        return result;
    }
    // Removed with its contents when the function returns, so it has to outlive the compiler run
    // below.
    QTemporaryDir dir;
    if (!dir.isValid() || !WriteFile(dir.filePath(result.FileName), unit.Text.toUtf8())) {
        result.Problem = QStringLiteral("Cannot write the unit into a temporary directory");
        return result;
    }
    const TRun run =
        Run(fpc, CompilerArguments(lib, dir.path(), result.FileName), dir.path(), CheckTimeoutMs);
    result.Messages = ParseMessages(run.Output, result.FileName, unit);
    result.Errors = static_cast<int>(
        std::count_if(result.Messages.begin(), result.Messages.end(),
                      [](const TMessage& m) { return m.Severity == TSeverity::Error; }));
    // Errors explain a failed run by themselves. A failure without one, such as a crash or a
    // timeout, must not look like a unit without faults, so the raw output is handed on as the
    // Problem.
    if (!run.Ok && result.Errors == 0) {
        result.Problem = QStringLiteral("fpc failed without a message on the unit:\n") + run.Output;
        return result;
    }
    result.Checked = true;
    result.Milliseconds = timer.elapsed();
    return result;
}

QString DeclarationText(const TProject& project, const TMessage& message) {
    if (message.Key == 0)
        return {};
    const std::optional<TDecRecord> r = project.Record(message.Key);
    if (!r)
        return {};
    if (message.Part == TPart::Body)
        return QStringLiteral("line %1 of the code of %2").arg(message.CodeLine + 1).arg(r->Name);
    QString part;
    switch (message.Part) {
    case TPart::Type:
        part = QStringLiteral("the type of ");
        break;
    case TPart::Default:
        part = QStringLiteral("the default of ");
        break;
    case TPart::Directive:
        part = QStringLiteral("a directive of ");
        break;
    case TPart::Parameters:
        part = QStringLiteral("the parameters of ");
        break;
    // A message on the name itself gets no leading words, just the name and the declaration.
    default:
        break;
    }
    return part + r->Name + QStringLiteral(": ") + r->Declaration;
}

} // namespace unitcheck
