// Check Unit: the unit compiled in the background, its messages in the Messages pane, the check
// before Export and the choice of the compiler it runs.
#include "wizard/frmKiv.h"

#include "core/Project.h"
#include "core/UnitAssembly.h"
#include "core/UnitCheck.h"
#include "platform/Errors.h"
#include "platform/Prompts.h"
#include "platform/Targets.h"
#include "wizard/CodeEditor.h"
#include "wizard/MessagesPane.h"
#include "wizard/TreeNodes.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <chrono>
#include <future>

// Compiles the wizard's unit with Free Pascal, in the background on request or in place before
// Export, and shows what the compiler says. The background path assembles the unit from FTable,
// writes it into a temporary directory, starts the compiler and returns; the process signals then
// fill the pane and the status text. FCheck holds the run in progress, and both handlers compare
// it with their own run, so that one given up stays silent. FCheckedText holds the text last
// checked to the end, which spares Export a second compile.
struct TfrmMain::TCheckRun {
    // Declared before Process, so destroyed after it: the compiler is gone before its directory is
    // deleted.
    QTemporaryDir Dir;
    QProcess Process;
    TAssembledUnit Unit;
    QString FileName;
    QElapsedTimer Timer;
};

namespace {

// The library a check compiles against; its first build (the LCL's takes about fifteen
// seconds) runs beside a progress dialog, so that the window keeps painting.
unitcheck::TLibrary Library(QWidget* window, const QString& fpc, TTarget target) {
    if (unitcheck::LibraryReady(fpc, target))
        return unitcheck::PrepareLibrary(fpc, target);
    // QString() as the label leaves out the cancel button, and the range 0 to 0 gives a busy bar
    // without a percentage.
    QProgressDialog progress(QString::fromLatin1(TargetPieces(target).LibraryBuildText), QString(),
                             0, 0, window);
    progress.setWindowTitle(QStringLiteral("Check Unit"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(300);
    // launch::async forces a real thread. The default policy may defer the call until get(), and
    // wait_for would then never report ready, so the loop below would not end.
    std::future<unitcheck::TLibrary> building = std::async(
        std::launch::async, [fpc, target] { return unitcheck::PrepareLibrary(fpc, target); });
    while (building.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
        progress.setValue(0);
        // Keys and clicks are held back, so no command can start while the caller is half way.
        // Other events still run, and btnCheckUnitClick tests FTable again afterwards.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
    }
    return building.get();
}

QString PartName(unitcheck::TPart part) {
    switch (part) {
    case unitcheck::TPart::Type:
        return QStringLiteral("its type");
    case unitcheck::TPart::Default:
        return QStringLiteral("its default");
    case unitcheck::TPart::Directive:
        return QStringLiteral("a directive");
    case unitcheck::TPart::Name:
        return QStringLiteral("its name");
    case unitcheck::TPart::Parameters:
        return QStringLiteral("its parameters");
    default:
        return {};
    }
}

} // namespace

// Returns before the compiler is done: after start() the rest happens in the handlers connected
// here. An early return after SetBusy(true) has to call SetBusy(false) itself.
void TfrmMain::btnCheckUnitClick(QObject* Sender) {
    if (!FTable || FCheck)
        return;
    // The time the status bar shows runs from the command, the first check's library included.
    QElapsedTimer timer;
    timer.start();
    SaveCodeChanges(Sender);
    const QString fpc = unitcheck::FindCompiler(unitcheck::StoredCompilerPath());
    if (fpc.isEmpty()) {
        ShowMessage(unitcheck::NoCompilerMessage());
        return;
    }
    MessagesPane1->show();
    MessagesPane1->SetBusy(true);
    const unitcheck::TLibrary lib = Library(this, fpc, FTarget);
    if (!lib.Problem.isEmpty() || !FTable) {
        MessagesPane1->SetBusy(false);
        if (!lib.Problem.isEmpty())
            ErrorBox(lib.Problem);
        return;
    }
    // Shared by FCheck and both handlers, since the process must outlive this function.
    auto run = std::make_shared<TCheckRun>();
    run->Timer = timer;
    run->Unit = AssembleUnit(TProject(*FTable), FTarget,
                             {FUnitName, FCompClassName, FAncestorName, FAncestorClass});
    run->FileName = FUnitName + QStringLiteral(".pas");
    QFile file(run->Dir.filePath(run->FileName));
    if (!run->Dir.isValid() || !file.open(QIODevice::WriteOnly) ||
        file.write(run->Unit.Text.toUtf8()) < 0) {
        MessagesPane1->SetBusy(false);
        ErrorBox(QStringLiteral("Cannot write the unit into a temporary directory"));
        return;
    }
    // Closing flushes QFile's buffer; without it the compiler could read a truncated unit.
    file.close();
    // Set before start(), which may report a failure at once: the error handler ignores a run that
    // is not FCheck, and the pane would stay busy.
    FCheck = run;
    run->Process.setProcessChannelMode(QProcess::MergedChannels);
    run->Process.setWorkingDirectory(run->Dir.path());
    const auto finish = [this, run] {
        if (FCheck != run)
            return;
        FCheck.reset();
        MessagesPane1->SetBusy(false);
        const std::vector<unitcheck::TMessage> messages = unitcheck::ParseMessages(
            QString::fromLocal8Bit(run->Process.readAll()), run->FileName, run->Unit);
        // Relies on FTable still being set: whoever closes the project must cancel the run first,
        // as EnableProjectCommands(false) does.
        const TProject project(*FTable);
        std::vector<TMessagesPane::TEntry> entries;
        int errors = 0;
        for (const unitcheck::TMessage& m : messages) {
            QString line = unitcheck::CompilerLine(m, run->FileName);
            const QString declaration = unitcheck::DeclarationText(project, m);
            if (!declaration.isEmpty())
                line += QStringLiteral("  -  in ") + declaration.simplified();
            entries.push_back({m, line});
            // Other severities are listed but not counted: two errors and a hint give three rows
            // and "2 errors".
            errors += m.Severity == unitcheck::TSeverity::Error ? 1 : 0;
        }
        MessagesPane1->SetMessages(entries);
        // Remembered with errors or without, so CheckBeforeExport does not compile the same text
        // again.
        FCheckedText = run->Unit.Text;
        const qint64 ms = run->Timer.elapsed();
        lblCheckResult->setText(
            errors == 0 ? QStringLiteral("Unit checked: no errors (%1 ms)").arg(ms)
                        : QStringLiteral("Unit checked: %1 %2 (%3 ms)")
                              .arg(errors)
                              .arg(errors == 1 ? QStringLiteral("error") : QStringLiteral("errors"))
                              .arg(ms));
        if (errors > 0)
            MessagesPane1->lvMessages->setFocus();
    };
    connect(&run->Process, &QProcess::finished, this, finish);
    // Only a failed start is handled here, as finished() never follows it. After a crash QProcess
    // does emit finished(), and the handler above ends the run.
    connect(&run->Process, &QProcess::errorOccurred, this, [this, run](QProcess::ProcessError e) {
        if (e != QProcess::FailedToStart || FCheck != run)
            return;
        FCheck.reset();
        MessagesPane1->SetBusy(false);
        ErrorBox(QStringLiteral("fpc could not be started: ") + run->Process.errorString());
    });
    run->Process.start(fpc, unitcheck::CompilerArguments(lib, run->Dir.path(), run->FileName));
}

void TfrmMain::CancelCheck() {
    if (!FCheck)
        return;
    // Moving leaves FCheck null, so a new check can start, and this local keeps the process alive
    // while it is killed. Disconnecting first keeps finished() from reaching the window during the
    // wait.
    const std::shared_ptr<TCheckRun> run = std::move(FCheck);
    run->Process.disconnect(this);
    run->Process.kill();
    run->Process.waitForFinished(2000);
    MessagesPane1->SetBusy(false);
    MessagesPane1->SetMessages({});
    lblCheckResult->setText(QStringLiteral("Check Unit cancelled"));
}

void TfrmMain::CheckMessageActivated(const unitcheck::TMessage& Message) {
    // Key 0 marks a message that points to no node.
    if (Message.Key == 0)
        return;
    for (QTreeWidgetItemIterator it(tvExplore); *it; ++it) {
        if (NodeKey(*it) != Message.Key)
            continue;
        tvExplore->setCurrentItem(*it);
        if (tvExplore->currentItem() != *it)
            return; // the user kept unsaved code where it was
        // Editor lines count from 0; a negative CodeLine names no line. Such a body message goes
        // to the status text instead, without a part name.
        if (Message.Part == unitcheck::TPart::Body && Message.CodeLine >= 0) {
            memoCode->setCursorPosition(Message.CodeLine, 0);
            memoCode->ensureLineVisible(Message.CodeLine);
            memoCode->setFocus();
        } else {
            const QString part = PartName(Message.Part);
            lblCheckResult->setText(part.isEmpty() ? Message.Text
                                                   : part + QStringLiteral(": ") + Message.Text);
            tvExplore->setFocus();
        }
        return;
    }
}

void TfrmMain::Compiler1Click(QObject*) {
    TOpenFileRequest request;
    request.Title = QStringLiteral("Free Pascal Compiler");
    request.Filter = QStringLiteral("All files (*.*)|*.*");
    const QString current = unitcheck::FindCompiler(unitcheck::StoredCompilerPath());
    if (!current.isEmpty()) {
        request.InitialDir = QFileInfo(current).absolutePath();
        request.FileName = current;
    }
    const std::optional<QString> chosen = Prompter().OpenFile(request);
    if (!chosen)
        return;
    // Kept only when Check Unit would run it: a stored path that is no program leaves the
    // check without a compiler, also when one is on PATH.
    const QString fpc = unitcheck::FindCompiler(*chosen);
    if (fpc.isEmpty()) {
        ErrorBox(QStringLiteral("'%1' is not an executable file; the compiler Check Unit runs is "
                                "left as it was.")
                     .arg(QDir::toNativeSeparators(*chosen)));
        return;
    }
    try {
        unitcheck::StoreCompilerPath(fpc);
    } catch (const std::exception& e) {
        ErrorBox(ExceptionMessage(e));
    }
}

// Returns false only when the user declines after errors. With no project, compiler, ready library
// or verdict it returns true, so a check that cannot be made does not hold up the export. Unlike
// Check Unit it compiles in place and returns with the result.
bool TfrmMain::CheckBeforeExport() {
    if (!FTable)
        return true;
    const QString fpc = unitcheck::FindCompiler(unitcheck::StoredCompilerPath());
    if (fpc.isEmpty())
        return true;
    const TUnitClass unitClass{FUnitName, FCompClassName, FAncestorName, FAncestorClass};
    const TAssembledUnit unit = AssembleUnit(TProject(*FTable), FTarget, unitClass);
    if (unit.Text == FCheckedText)
        return true;
    // Export waits for a compile, never for a library that is still to be looked up or built
    // (seconds for the LCL): that first time is Check Unit's, with its progress dialog.
    if (!unitcheck::LibraryReady(fpc, FTarget))
        return true;
    // Comes after the cheap exits, so that a running check is not given up when no compile is due.
    CancelCheck();
    const unitcheck::TLibrary lib = Library(this, fpc, FTarget);
    if (!lib.Problem.isEmpty())
        return true;
    const unitcheck::TResult result =
        unitcheck::CheckAssembled(unit, FUnitName + QStringLiteral(".pas"), FTarget, fpc);
    if (!result.Checked)
        return true;
    FCheckedText = unit.Text;
    if (result.Errors == 0)
        return true;
    return ConfirmYesNo(QStringLiteral("The unit has %1 errors. Export anyway?").arg(result.Errors),
                        mrNo) == mrYes;
}
