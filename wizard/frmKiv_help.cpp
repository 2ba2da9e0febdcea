// About and help.
#include "wizard/frmKiv.h"

#include "dialogs/AboutKiv.h"
#include "platform/Application.h"
#include "platform/Modal.h"
#include "platform/Prompts.h"
#include "platform/Targets.h"

#include <QDesktopServices>
#include <QUrl>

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
    const TTargetPieces& target = TargetPieces(FTable ? FTarget : tgVcl);
    if (!*target.HelpPage) {
        Application().HelpFile = QString::fromLatin1(IDEHelpFileAsOpened);
        Application().HelpCommand(HELP_FINDER, 0);
        return;
    }
    // Another library's reference is a set of web pages that its own package installs.
    const QString page = InstalledHelpPage(FTarget);
    if (page.isEmpty()) {
        ShowMessage(
            QStringLiteral("%1 needs the %2 documentation, which is not installed on "
                           "this system.")
                .arg(QString::fromLatin1(target.HelpHint), QString::fromLatin1(target.LibraryName)),
            QStringLiteral("Install the package %1 (for example: sudo apt install %1), "
                           "then choose %2 again.")
                .arg(QString::fromLatin1(target.HelpPackage),
                     QString::fromLatin1(target.HelpHint)));
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(page)))
        ErrorBox(QStringLiteral("No program could open %1: the desktop has no web browser set "
                                "for local pages.")
                     .arg(page));
}
