// About and help.
#include "wizard/frmKiv.h"

#include "dialogs/AboutKiv.h"
#include "platform/Application.h"
#include "platform/Modal.h"

void TfrmMain::btnAboutClick(QObject*) {
    RunModalDialog(AboutBox, this);
}

// The host's application object is the IDE's own: the help file set here is the one the IDE's
// help shows afterwards.
void TfrmMain::btnKivHelpClick(QObject*) {
    Application().HelpFile = QString::fromLatin1(WizardHelpFile);
    Application().HelpCommand(HELP_FINDER, 0);
    Application().HelpFile = QString::fromLatin1(IDEHelpFile);
}

void TfrmMain::btnDelphiHelpClick(QObject*) {
    Application().HelpFile = QString::fromLatin1(IDEHelpFileAsOpened);
    Application().HelpCommand(HELP_FINDER, 0);
}
