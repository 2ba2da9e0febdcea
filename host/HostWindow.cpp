/*
 * The host's main window: an editor in the middle, a message list docked below it, and the File
 * and Help menus. The document commands go to the editor, whose DocumentsChanged signal switches
 * them on and off. File New picks an expert from the repository and runs it, with errors caught
 * here. Messages and errors gather in the dock, which stays hidden until the first one arrives.
 */
#include "host/HostWindow.h"

#include "host/HelpViewer.h"
#include "host/HostExperts.h"
#include "host/ObjectRepository.h"
#include "host/SourceEditor.h"
#include "package/KivStrings.h"
#include "platform/Application.h"
#include "platform/Modal.h"
#include "platform/Prompts.h"
#include "platform/ToolsApi.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QKeySequence>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTime>

namespace {
constexpr int MessageViewHeight = 110;
} // namespace

THostWindow::THostWindow(const THostExperts& experts, QWidget* parent)
    : QMainWindow(parent), FExperts(experts) {
    setObjectName(QStringLiteral("HostWindow"));
    setWindowTitle(QStringLiteral("Kiv2"));
    setWindowIcon(PackageIcon());

    Editor = new TSourceEditor(this);
    Editor->setObjectName(QStringLiteral("Editor"));
    setCentralWidget(Editor);

    MessageDock = new QDockWidget(QStringLiteral("Messages"), this);
    MessageDock->setObjectName(QStringLiteral("MessageDock"));
    MessageView = new QListWidget(MessageDock);
    MessageView->setObjectName(QStringLiteral("MessageView"));
    MessageDock->setWidget(MessageView);
    addDockWidget(Qt::BottomDockWidgetArea, MessageDock);
    MessageDock->hide();

    // The menus come before the first UpdateCommands(), which uses their actions. That call is
    // needed because no signal has told the initial state yet.
    CreateMenus();
    connect(Editor, &TSourceEditor::DocumentsChanged, this, &THostWindow::UpdateCommands);
    UpdateCommands();
    resize(900, 640);
}

void THostWindow::CreateMenus() {
    FileMenu = menuBar()->addMenu(QStringLiteral("&File"));
    actNew = FileMenu->addAction(QStringLiteral("&New..."), this, &THostWindow::NewItems);
    actNew->setShortcut(QKeySequence::New);
    actNew->setStatusTip(QStringLiteral("Object Repository"));
    actOpen = FileMenu->addAction(QStringLiteral("&Open..."), this, &THostWindow::OpenCommand);
    actOpen->setShortcut(QKeySequence::Open);
    actSave = FileMenu->addAction(QStringLiteral("&Save"), this, &THostWindow::SaveCommand);
    actSave->setShortcut(QKeySequence::Save);
    actSaveAs =
        FileMenu->addAction(QStringLiteral("Save &As..."), this, &THostWindow::SaveAsCommand);
    actSaveAs->setShortcut(QKeySequence::SaveAs);
    actClose = FileMenu->addAction(QStringLiteral("&Close"), this, &THostWindow::CloseCommand);
    actClose->setShortcut(QKeySequence::Close);
    FileMenu->addSeparator();
    // Goes through close(), so Exit passes the same closeEvent() as the window's own close button
    // and can be refused there.
    actExit = FileMenu->addAction(QStringLiteral("E&xit"), this, &QWidget::close);
    actExit->setShortcut(QKeySequence::Quit);

    HelpMenu = menuBar()->addMenu(QStringLiteral("&Help"));
    actHelp = HelpMenu->addAction(QStringLiteral("&Kiv2 Help"), this, &THostWindow::HelpCommand);
    actHelp->setShortcut(QKeySequence::HelpContents);
    actAbout = HelpMenu->addAction(QStringLiteral("&About"), this, &THostWindow::AboutCommand);
}

// Save, Save As and Close hand CurrentDocument() straight to the editor. Disabling them without a
// document, which also silences their shortcuts, keeps these commands from passing null.
void THostWindow::UpdateCommands() {
    const bool hasDocument = Editor->CurrentDocument() != nullptr;
    actSave->setEnabled(hasDocument);
    actSaveAs->setEnabled(hasDocument);
    actClose->setEnabled(hasDocument);
}

// A cancelled dialog runs nothing, and neither does an accepted one without a selected expert.
void THostWindow::NewItems() {
    TObjectRepository repository(FExperts.Items(), this);
    if (ShowModal(repository) != QDialog::Accepted)
        return;
    if (TIExpert* expert = repository.SelectedExpert())
        ExecuteExpert(expert);
}

void THostWindow::ExecuteExpert(TIExpert* expert) {
    if (!expert)
        return;
    // Nothing may escape into the event loop; the IDE reports what reaches it.
    try {
        expert->Execute();
    } catch (...) {
        // ReleaseException() belongs inside the catch block, where the exception is still the
        // current one.
        ReportError(ReleaseException());
    }
}

void THostWindow::OpenCommand() {
    TOpenFileRequest request;
    request.Title = QStringLiteral("Open");
    request.Filter = QString::fromLatin1(SourceFilter);
    request.DefaultExt = QStringLiteral("pas");
    // The dialog starts beside the current document; one without a path yet, or no document at
    // all, gives the current directory.
    if (const TSourceDocument* current = Editor->CurrentDocument();
        current && !current->FilePath().isEmpty())
        request.InitialDir = QFileInfo(current->FilePath()).absolutePath();
    else
        request.InitialDir = QDir::currentPath();
    // A cancelled dialog gives an empty optional, and nothing is opened.
    if (const std::optional<QString> path = Prompter().OpenFile(request))
        OpenPath(*path);
}

// A failure is shown in an error box only, unlike an expert's failed OpenFile, which goes to the
// message view.
bool THostWindow::OpenPath(const QString& path) {
    QString error;
    if (Editor->OpenFile(path, &error))
        return true;
    ErrorBox(error);
    return false;
}

void THostWindow::SaveCommand() {
    Editor->Save(Editor->CurrentDocument());
}

void THostWindow::SaveAsCommand() {
    Editor->SaveAs(Editor->CurrentDocument());
}

void THostWindow::CloseCommand() {
    Editor->CloseDocument(Editor->CurrentDocument());
}

void THostWindow::HelpCommand() {
    // The application's help file is shared with the wizard; put back what was set.
    TApplication& app = Application();
    // HelpCommand() chooses what to show by HelpFile, so the name must be set before the call and
    // put back after it.
    const QString previous = app.HelpFile;
    app.HelpFile = QString::fromLatin1(WizardHelpFile);
    app.HelpCommand(HELP_FINDER, 0);
    app.HelpFile = previous;
}

void THostWindow::AboutCommand() {
    ShowMessage(QStringLiteral("Kiv2 %1\n\n%2\nThe host program in which the Kiv2 component "
                               "wizard runs.")
                    .arg(QStringLiteral(KIV2_VERSION), PackageDescription()));
}

void THostWindow::AddMessage(const QString& message) {
    const QString stamp = QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
    MessageView->addItem(stamp + QStringLiteral("  ") + message);
    MessageView->scrollToBottom();
    // isHidden() asks whether the dock itself was hidden; isVisible() would also be false while
    // the main window is not shown. The height is set only when the dock reappears, so a size the
    // user dragged survives further messages.
    if (MessageDock->isHidden()) {
        MessageDock->show();
        resizeDocks({MessageDock}, {MessageViewHeight}, Qt::Vertical);
    }
}

// The message is listed before the box opens, so it is already in the view while the box waits and
// remains there afterwards.
void THostWindow::ReportError(const QString& message) {
    AddMessage(message);
    ErrorBox(message);
}

void THostWindow::BringToFront() {
    // show() alone would leave a minimized window minimized. showNormal() is kept to that case
    // because it would also undo a maximized state.
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void THostWindow::closeEvent(QCloseEvent* event) {
    // When CloseAll() returns false the event is ignored and the window stays open.
    if (Editor->CloseAll())
        event->accept();
    else
        event->ignore();
}
