#pragma once

// Check Unit: compiles a project's unit with Free Pascal, compile only, and tells for each of
// the compiler's messages the declaration it belongs to. VCL units compile against the
// stand-in interface units of core/PascalStubs.h, built once per catalogue content into the
// user's cache directory; LCL units against the real LCL units that
// scripts/lcl_catalogue.py units builds there.

#include "core/UnitAssembly.h"
#include "platform/TypInfo.h"

#include <QString>
#include <QStringList>

#include <vector>

class TProject;

namespace unitcheck {

enum class TSeverity { Error, Warning, Note, Hint };

// Which part of a generated declaration line a message points at, where that can be told.
enum class TPart { None, Name, Parameters, Type, Default, Directive, Body };

struct TMessage {
    TSeverity Severity = TSeverity::Error;
    int Line = 0, Column = 0; // in the unit, from 1; 0 when the compiler named no place
    QString Text;             // as the compiler words it, after "Error: "
    int Key = 0;              // the record the line came from; 0 for none
    TPart Part = TPart::None;
    int CodeLine = -1; // the line within that record's code (from 0), for a message in a body
};

// "Error", "Warning", "Note", "Hint".
QString SeverityName(TSeverity severity);
// The message as the compiler printed it: "MyEdit.pas(12,3) Error: text".
QString CompilerLine(const TMessage& message, const QString& fileName);

// The fpc to run: the stored path when it names one (empty when that is no executable), else
// the one on PATH; empty when there is none.
QString FindCompiler(const QString& storedPath);
// The path kept in the settings store under Compiler; empty when none is.
QString StoredCompilerPath();
// Keeps path under Compiler; throws Exception when the settings cannot be written.
void StoreCompilerPath(const QString& path);
// What Check Unit says when there is no compiler to run.
QString NoCompilerMessage();

// Where the built units are kept: $KIV2_CACHE_DIR when set (tests), else <generic cache>/kiv2.
QString CacheRoot();

// What a check compiles against: the -Fu directories and whether the stand-ins' rules (Delphi
// mode, no configuration file) apply. Problem says why it cannot be had.
struct TLibrary {
    QStringList UnitDirs;
    bool StandIns = false;
    QString Problem;
};
// Builds what is missing first: the stand-ins take about a second, the LCL about fifteen.
TLibrary PrepareLibrary(const QString& fpc, TTarget target, const QString& cacheRoot = CacheRoot());
// The stand-ins of catalogue in cacheRoot, built when missing; the memo of PrepareLibrary
// aside, so that tests can build them from a catalogue of their own.
TLibrary StandInLibrary(const QString& fpc, const TTypeCatalogue& catalogue,
                        const QString& cacheRoot);
// The LCL units' directories, from scripts/lcl_catalogue.py units (builder), which builds them
// first when they are missing. Its answer is kept in a memo in cacheRoot, so that a check need
// not start it only to be told them again; the memo stands while the builder, the compiler on
// PATH and the installed LCL sources are those it was written for, and the directories are
// there. The memo of PrepareLibrary aside, so that tests can run a builder of their own.
TLibrary LclUnitLibrary(const QString& cacheRoot, const QString& builder);
// The units of the LCL that Debian's lcl-units and lcl-nogui install below lazarusRoot, the
// newest version's, compiled for the nogui widget set; empty when they are not installed.
// PrepareLibrary prefers them to building the LCL.
QStringList InstalledLclUnits(const QString& lazarusRoot);
// True when PrepareLibrary would have nothing to build.
bool LibraryReady(const QString& fpc, TTarget target, const QString& cacheRoot = CacheRoot());

// The compiler's arguments for one unit in workDir.
QStringList CompilerArguments(const TLibrary& library, const QString& workDir,
                              const QString& fileName);

// The messages of fpc's output that concern fileName, errors first, then warnings, notes and
// hints, each group in the compiler's order; each mapped to its record through the unit's line
// map.
std::vector<TMessage> ParseMessages(const QString& output, const QString& fileName,
                                    const TAssembledUnit& unit);

struct TResult {
    bool Checked = false; // false: Problem says why nothing was compiled
    QString Problem;
    QString FileName; // "MyEdit.pas"
    std::vector<TMessage> Messages;
    int Errors = 0;
    qint64 Milliseconds = 0;
};

// Compiles an assembled unit, waiting for the compiler; it reads no project, so that checks of
// several units can run at once.
TResult CheckAssembled(const TAssembledUnit& unit, const QString& fileName, TTarget target,
                       const QString& fpc, const QString& cacheRoot = CacheRoot());

// The whole check, waiting for the compiler: for --check and tests.
TResult CheckUnit(const TProject& project, TTarget target, const QString& fpc,
                  const QString& cacheRoot = CacheRoot());

// How a message names its declaration: "the default of Value: property Value: ..." or "line 3
// of the code of Recalc"; empty when the line is no record's.
QString DeclarationText(const TProject& project, const TMessage& message);

} // namespace unitcheck
