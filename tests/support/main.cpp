// Test entry point: one offscreen QApplication for every test, a private configuration
// directory so that no test reads or writes the user's settings, and scripted seams underneath
// every test so that a question or window a test did not expect fails it instead of waiting
// for a user who is not there.
#include "support/ScriptedModal.h"
#include "support/ScriptedPrompter.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QTemporaryDir configDir;
    setenv("KIV2_CONFIG_DIR", configDir.path().toLocal8Bit().constData(), 1);
    // Check Unit's stand-ins are built here, never in the user's cache.
    QTemporaryDir cacheDir;
    setenv("KIV2_CACHE_DIR", cacheDir.path().toLocal8Bit().constData(), 1);
    QApplication app(argc, argv);
    const TScopedPrompter prompter(std::make_unique<ScriptedPrompter>());
    const TScopedModalRunner runner(std::make_unique<ScriptedModal>());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
