#pragma once

// Compiles Object Pascal units with Free Pascal in Delphi mode, compile only (no linking),
// against the class library's interface units of core/PascalStubs.h with Check Unit's own
// arguments (core/UnitCheck.h), so that tests can prove that the units Kiv2 generates compile.
// Each unit compiles in a directory of its own; the library's units are built once per process,
// from the shipped catalogue. Units for the Lazarus LCL compile against the real LCL units
// instead.

#include "platform/TypInfo.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <vector>

struct TCompileResult {
    bool Ok = false;
    QString Output; // the compiler's messages, or why it could not be run
};

struct TPascalSource {
    QString Text;     // the whole unit, as generated (CR LF or LF line ends)
    QString FileName; // a bare file name matching the unit's name, "MyEdit.pas"
};

// The fpc driver: the one named by the environment variable KIV2_FPC when set, else the one on
// PATH; empty when there is none.
QString FreePascalCompiler();

// Compiles one unit. Never Ok without a compiler, with a file name that is not a bare ".pas"
// name, or when the class library's units themselves do not compile.
TCompileResult CompileUnit(const QString& unitText, const QString& unitFileName);
// Several units at once, compiled in parallel; the results in the order of the sources.
std::vector<TCompileResult> CompileUnits(const std::vector<TPascalSource>& sources);

// The build of the class library's units (made on first use, then kept for the process).
const TCompileResult& ClassLibraryBuild();

// Units that use an installed class library rather than the stand-ins: each compiles in a
// directory of its own against the library's unit directories (-Fu), at most parallel at once.
// The unit's own mode directive decides its syntax.
std::vector<TCompileResult> CompileUnitsAgainst(const std::vector<TPascalSource>& sources,
                                                const QStringList& unitDirs, int parallel);

// The Lazarus LCL built from Debian's sources with the nogui widget set, as the catalogue's
// check builds it (scripts/lcl_catalogue.py units; the first use takes about twenty seconds, then
// the build is kept in ~/.cache/kiv2). Missing says which part of the toolchain is not installed,
// Problem why the build failed although it is; UnitDirs is empty then.
struct TLclUnits {
    QStringList UnitDirs;
    QString LazarusDir; // the built tree, for lazbuild --lazarusdir
    QString Missing;
    QString Problem;
};
const TLclUnits& LclUnits();

// Units of target, compiled against its class library: the stand-ins, or the library's own
// units (for the LCL, LclUnits) at most parallel at once.
std::vector<TCompileResult>
CompileUnitsFor(TTarget target, const std::vector<TPascalSource>& sources, int parallel);
// Whether target's class library is there to compile against; says so when it is not.
bool LibraryAvailable(TTarget target);

// Skips the running test when the LCL's toolchain is not installed; fails it when the LCL units
// cannot be built although it is.
#define KIV2_SKIP_WITHOUT_LCL()                                                                    \
    KIV2_SKIP_WITHOUT_FPC();                                                                       \
    if (!LclUnits().Missing.isEmpty())                                                             \
        GTEST_SKIP() << "Nothing is compiled against the LCL: "                                    \
                     << LclUnits().Missing.toStdString();                                          \
    ASSERT_TRUE(LclUnits().Problem.isEmpty()) << LclUnits().Problem.toStdString()

// Skips the running test, saying why, when no compiler is installed.
#define KIV2_SKIP_WITHOUT_FPC()                                                                    \
    if (FreePascalCompiler().isEmpty())                                                            \
    GTEST_SKIP() << "Free Pascal (fpc, Debian package fp-compiler) is not installed: the units "   \
                    "are not compiled"
