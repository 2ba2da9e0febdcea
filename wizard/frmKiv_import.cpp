// Import Unit: a component unit read into a new project.
#include "wizard/frmKiv.h"

#include "core/UnitImport.h"
#include "dialogs/ImportUnit.h"
#include "dialogs/NewComp.h"
#include "platform/Modal.h"
#include "platform/Prompts.h"
#include "wizard/MessagesPane.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>

#include <vector>

namespace {

// Turns a Pascal unit into a component project and opens it in the main window. The click handler
// reads the chosen unit, has it planned, asks about parts that cannot be taken over, asks where to
// save, writes the table and opens it through the same path as Open Project. Cancelling any dialog
// ends the import before a file is written. The plan outlives the opening, because its notes and
// left-out parts fill the messages pane last.
TOpenFileRequest ImportDialog(const QString& initialDir) {
    TOpenFileRequest request;
    request.Title = QStringLiteral("Import Unit");
    request.Filter = QStringLiteral("Pascal Unit (*.pas;*.pp)|*.pas;*.pp");
    request.DefaultExt = QStringLiteral(".pas");
    request.InitialDir = initialDir;
    return request;
}

// Proposes the unit's name beside it, as New Project names a table after its unit.
TOpenFileRequest SaveProjectDialog(const QString& unitPath, const QString& unitName) {
    const QString dir = QFileInfo(unitPath).absolutePath();
    TOpenFileRequest request;
    request.Title = QStringLiteral("Save Imported Project As");
    request.Filter = QStringLiteral("New Component Db (*.DB)|*.DB");
    request.DefaultExt = QStringLiteral(".DB");
    request.InitialDir = dir;
    // A unit /src/Gauge.pas whose plan names it Gauge is offered as /src/Gauge.DB.
    request.FileName = QDir(dir).filePath(unitName + QStringLiteral(".DB"));
    request.ForSaving = true;
    return request;
}

// Canonical paths resolve symbolic links and dots, so two spellings of one file match. A file that
// does not exist has an empty canonical path and matches nothing, not even another missing file.
bool IsSameFile(const QString& a, const QString& b) {
    const QString canonical = QFileInfo(a).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(b).canonicalFilePath();
}

} // namespace

void TfrmMain::mnuImportUnitClick(QObject* Sender) {
    if (!SaveCodeChanges(Sender))
        return;
    SetModified(false);

    // A stored folder that has since gone gives an empty start directory.
    const QString startDir = QFileInfo(FCompUnitDir).isDir() ? FCompUnitDir : QString();
    const std::optional<QString> chosen = Prompter().OpenFile(ImportDialog(startDir));
    if (!chosen)
        return;
    const QString unitPath = QFileInfo(*chosen).absoluteFilePath();
    QFile file(unitPath);
    if (!QFileInfo(unitPath).isFile() || !file.open(QIODevice::ReadOnly)) {
        ErrorBox(QStringLiteral("%1 cannot be read: %2")
                     .arg(unitPath, QFileInfo::exists(unitPath) ? file.errorString()
                                                                : QStringLiteral("no such file")));
        return;
    }
    const TImportPlan plan = PlanImport(file.readAll());
    file.close();
    const QString unitFile = QFileInfo(unitPath).fileName();
    if (!plan.Ok()) {
        ErrorBox(ErrorLine(plan, unitFile));
        return;
    }
    // A plan with nothing left out skips this dialog; otherwise only OK goes on.
    if (!plan.LeftOut.empty() &&
        RunModalDialog(frmImportUnit, unitPath, plan.LeftOut, this) != mrOk)
        return;

    const std::optional<QString> saveAs =
        Prompter().OpenFile(SaveProjectDialog(unitPath, plan.UnitName));
    if (!saveAs)
        return;
    const QString dbPath = QFileInfo(*saveAs).absoluteFilePath();
    // Asked before the open project is closed, so a refusal leaves the window as it was.
    if (!MayReplaceProjectFile(dbPath))
        return;
    // The window's own table cannot be replaced while it holds it.
    if (FTable && IsSameFile(FTable->FullPath(), dbPath)) {
        CloseDB();
        // Shown now because the creation below can still fail, and the window then holds no table.
        ShowNoProject();
    }
    // A returned value is the error text; an empty optional means the project was written.
    if (const std::optional<QString> error = CreateImportedProject(plan, dbPath, unitPath)) {
        ErrorBox(*error);
        return;
    }
    FOpenDialogFileName = dbPath;
    // Closes any other project still open, which also empties and hides the messages pane, so the
    // entries have to be set after this call.
    OpenProjectFile(dbPath);
    // A failed opening has already shown its error and leaves no table.
    if (!FTable)
        return;

    // What the import decided, and what it left out, stay in sight under the code.
    std::vector<TMessagesPane::TEntry> entries;
    for (const QString& note : plan.Notes) {
        unitcheck::TMessage message;
        message.Severity = unitcheck::TSeverity::Note;
        message.Text = note;
        entries.push_back({message, note});
    }
    for (const TImportLeftOut& part : plan.LeftOut) {
        unitcheck::TMessage message;
        message.Severity = unitcheck::TSeverity::Warning;
        message.Line = part.Line;
        message.Column = part.Column;
        message.Text = part.What;
        entries.push_back({message, QStringLiteral("%1:%2:%3: %4 (left out)")
                                        .arg(unitFile)
                                        .arg(part.Line)
                                        .arg(part.Column)
                                        .arg(part.What)});
    }
    if (entries.empty())
        return;
    MessagesPane1->SetMessages(entries);
    MessagesPane1->lblSummary->setText(QStringLiteral("Imported from %1").arg(unitFile));
    MessagesPane1->show();
}
