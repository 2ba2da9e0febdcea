// libFuzzer target: arbitrary bytes as a project file opened through the main window's Open
// Project and to kiv2 --unit (see tests/fuzz/README.md).
#include "fuzz/FuzzMain.h"
#include "support/FuzzEntries.h"

#include "platform/Prompts.h"
#include "wizard/frmKiv.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {
QString Scratch;
TfrmMain* Form = nullptr;
} // namespace

// The font library keeps a few blocks of the first fonts the window matches for good, out of
// reach of the leak check; they are not the input's.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Scratch = FuzzSetUp(argc, argv);
    InstallQuietPrompter(Scratch + QStringLiteral("/Fuzz.DB"));
    Form = new TfrmMain;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (const auto& problem :
         {OpenProjectBytes(*Form, bytes, Scratch), UnitOfBytes(bytes, Scratch)}) {
        if (problem) {
            std::fprintf(stderr, "%s\n", problem->toUtf8().constData());
            std::abort();
        }
    }
    return 0;
}
