// libFuzzer target: arbitrary bytes as a catalogue file (see tests/fuzz/README.md).
#include "fuzz/FuzzMain.h"
#include "support/FuzzEntries.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {
QString Scratch;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Scratch = FuzzSetUp(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (const auto problem = LoadCatalogueBytes(bytes, Scratch)) {
        std::fprintf(stderr, "%s\n", problem->toUtf8().constData());
        // Aborting makes libFuzzer keep the input as a crash; a refused catalogue yields no
        // problem.
        std::abort();
    }
    return 0;
}
