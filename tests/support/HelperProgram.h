#pragma once

// The start of a helper program that plays the user in a window of its own, for the tests that
// run a wizard as a process: the offscreen platform unless one is set, a settings directory of
// its own, the application, and the scripted prompter and modal runner installed.

#include "support/ScriptedModal.h"
#include "support/ScriptedPrompter.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

class THelperProgram {
public:
    THelperProgram(int& argc, char** argv) : FEnvironment(Prepare(FConfig)), FApp(argc, argv) {
        auto prompter = std::make_unique<ScriptedPrompter>();
        FPrompts = prompter.get();
        SetPrompter(std::move(prompter));
        auto modal = std::make_unique<ScriptedModal>();
        FModal = modal.get();
        SetModalRunner(std::move(modal));
    }
    ScriptedPrompter& Prompts() { return *FPrompts; }
    ScriptedModal& Modal() { return *FModal; }

private:
    static bool Prepare(const QTemporaryDir& config) {
        if (!std::getenv("QT_QPA_PLATFORM"))
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("KIV2_CONFIG_DIR", config.path().toLocal8Bit().constData(), 1);
        return true;
    }
    QTemporaryDir FConfig;
    bool FEnvironment; // set before the application is made
    QApplication FApp;
    ScriptedPrompter* FPrompts = nullptr;
    ScriptedModal* FModal = nullptr;
};
