// About and help.
#include "wizard/frmKiv.h"

#include "dialogs/AboutKiv.h"
#include "platform/Application.h"
#include "platform/Modal.h"

namespace {

// The host's application object is the IDE's own: the help file set here is the one the
// IDE's help shows afterwards.
constexpr char WizardHelpFile[] = "Kiv2.hlp";
constexpr char IdeHelpFile[] = "Delphi4.hlp";
constexpr char IdeHelpFileAsOpened[] = "delphi4.hlp";

} // namespace

void TfrmMain::btnAboutClick(QObject*) {
    RunModalDialog(AboutBox, this);
}

void TfrmMain::btnKivHelpClick(QObject*) {
    Application().HelpFile = QString::fromLatin1(WizardHelpFile);
    Application().HelpCommand(HELP_FINDER, 0);
    Application().HelpFile = QString::fromLatin1(IdeHelpFile);
}

void TfrmMain::btnDelphiHelpClick(QObject*) {
    Application().HelpFile = QString::fromLatin1(IdeHelpFileAsOpened);
    Application().HelpCommand(HELP_FINDER, 0);
}
