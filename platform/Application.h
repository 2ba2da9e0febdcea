#pragma once

#include "platform/ScopedInstall.h"

#include <QString>

// The host application object shared by the IDE and the wizard: its help file and help command.
class TApplication {
public:
    virtual ~TApplication() = default;
    QString HelpFile;
    // Opens the current help file; command 11 is the help finder (contents, index, search).
    virtual bool HelpCommand(int command, int data);
};

constexpr int HELP_FINDER = 11;

// The help files the wizard and the host name: the wizard's own, whose contents the host shows
// as its user guide, and the IDE's, which the IDE's help opens under the lower-case name.
inline constexpr const char* WizardHelpFile = "Kiv2.hlp";
inline constexpr const char* IDEHelpFile = "Delphi4.hlp";
inline constexpr const char* IDEHelpFileAsOpened = "delphi4.hlp";

// Never null: a plain application object until the host installs its own.
TApplication& Application();
// Installs an application object and returns the previous one (nullptr when the plain one was
// active); nullptr restores the plain one.
TApplication* SetApplication(TApplication* application);
using TScopedApplication = TScopedInstall<TApplication*, SetApplication>;
