// New, Open, Close and Delete Project.
#include "wizard/frmKiv.h"

#include "core/Project.h"
#include "core/UnitNames.h"
#include "dialogs/NewComp.h"
#include "platform/Modal.h"
#include "platform/Prompts.h"
#include "platform/Targets.h"
#include "wizard/CodeEditor.h"
#include "wizard/NewCompOffer.h"
#include "wizard/TreeNodes.h"

#include <QFileInfo>
#include <QLabel>
#include <QTabWidget>
#include <QTreeWidget>

namespace {

const QString NoProjectCaption = QStringLiteral("Kiv2 - Kivwright");

// Both inherited lists get their rows here, so an inherited method carries the Property image too.
void AddListEntry(QTreeWidget* tree, const QString& entry) {
    tree->addTopLevelItem(NewNode(entry, 0, img::Property));
}

// The main window's open dialog; the file name is the one it remembers.
TOpenFileRequest OpenDialog1(const QString& fileName) {
    // InitialDir is left unset: the caller fills it in only when the stored directory still
    // exists.
    TOpenFileRequest request;
    request.Title = QStringLiteral("Open Component Project");
    request.Filter = QStringLiteral("New Component Db (*.DB)|*.DB");
    request.DefaultExt = QStringLiteral(".DB");
    request.FileName = fileName;
    return request;
}

// What the new-project dialog writes into the wizard state for the project it makes.
struct TProjectNames {
    QString AncestorName, CompClassName, PaletteName, UnitFileName, UnitName, DefDir, DefFileName;

    static TProjectNames Of(const TWizardState& s) {
        return {s.FAncestorName, s.FCompClassName, s.FPaletteName, s.FUnitFileName,
                s.FUnitName,     s.FDefDir,        s.FDefFileName};
    }
    void RestoreTo(TWizardState& s) const {
        s.FAncestorName = AncestorName;
        s.FCompClassName = CompClassName;
        s.FPaletteName = PaletteName;
        s.FUnitFileName = UnitFileName;
        s.FUnitName = UnitName;
        s.FDefDir = DefDir;
        s.FDefFileName = DefFileName;
    }
};

bool IsSameFile(const QString& a, const QString& b) {
    const QString canonical = QFileInfo(a).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(b).canonicalFilePath();
}

} // namespace

// Only adds rows, so the lists must be empty on entry; CloseDB has cleared them by then. One list
// serves both queries, which relies on GetInhProps replacing its contents: appended entries would
// show the properties again among the events. Without an ancestor class both loops are skipped and
// only GetStdEvents runs.
void TfrmMain::FillInheritedLists() {
    QStringList list;
    if (FAncestorClass) {
        GetInhProps(FAncestorClass, tkProperties, list);
        for (const QString& entry : list)
            AddListEntry(tvInhProps, entry);
        GetInhProps(FAncestorClass, tkMethods, list);
        for (const QString& entry : list)
            AddListEntry(tvInhEvents, entry);
    }
    // Needs tvInhEvents complete: it leaves out what the ancestor already publishes.
    GetStdEvents();
}

// Resets the window but touches neither FTable nor the trees, so callers close or drop the table
// and empty the trees themselves.
void TfrmMain::ShowNoProject() {
    setWindowTitle(NoProjectCaption);
    lblDeclaration->clear();
    memoCode->ClearCode();
    memoCode->setReadOnly(true);
    EnableProjectCommands(false);
    EnablePair(btnNewProp, mnuProperty1, false);
    EnablePair(btnNewEvent, mnuEvent1, false);
    EnablePair(btnNewMethod, mnuMethod1, false);
    EnablePair(btnNewMsg, mnuMsg1, false);
    EnablePair(btnDelete, mnuDeletePropEvent1, false);
    EnablePair(btnUndo, mnuUndo1, false);
    SetModified(false);
    PageControlMain->setCurrentWidget(tbshtExplore);
}

void TfrmMain::btnNewClick(QObject* Sender) {
    // An edit that cannot be stored stays in the editor rather than giving way.
    if (!SaveCodeChanges(Sender))
        return;
    SetModified(false);

    const TTarget previous = FTarget;
    const TProjectNames names = TProjectNames::Of(State());
    if (RunModalDialog(frmNewComp, State(), HostNewCompOffer(), this) != mrOk)
        return;
    const TTarget chosen = FTarget;
    FTarget = previous;

    FMsgConst = 0;
    const QString path = FDefDir + FDefFileName;
    // The one table the window cannot create over while it holds it is its own.
    const bool replacesOwn = FTable && IsSameFile(FTable->FullPath(), path);
    if (replacesOwn)
        CloseDB();
    // The dialog's OK found the folder; one removed since is said so as plainly, and once.
    if (const QString folder = QFileInfo(path).absolutePath(); !QFileInfo(folder).isDir()) {
        names.RestoreTo(State());
        ErrorBox(MissingFolderMessage(folder));
        if (replacesOwn)
            ShowNoProject();
        return;
    }
    // Any other open project stays open until the new table is there: a refused New Project,
    // e.g. one that another window's New Project beat to the name, leaves it as it was.
    std::unique_ptr<TTable> created = CreateNewDB(path);
    if (!created) {
        names.RestoreTo(State());
        ErrorBox(QStringLiteral("Could not create database"));
        if (replacesOwn)
            ShowNoProject();
        return;
    }
    // The dialog chose the target; the event types follow it.
    SetTarget(chosen);
    if (FTable)
        CloseDB();
    FTable = std::move(created);
    if (tvExplore->topLevelItemCount() > 0)
        tvExplore->clear();

    if (!WriteNewProject()) {
        // The failed write has shown its error already; a half-built project is not kept open.
        CloseDB();
        ShowNoProject();
        return;
    }
    ShowNewProject();
}

bool TfrmMain::WriteNewProject() {
    const TNewProjectRecords records = NewProjectRecords(State());
    // All of it or nothing: a project without its class or sections cannot be opened.
    if (!WriteCommand([&] { TProject(*FTable).AddNewProject(records); }))
        return false;
    RestoreTree();
    // Until the tree is next built from the table, a node added to a new project's tree goes
    // in at its sorted place, in every folder.
    SetTreeSortByCaption(true);
    return true;
}

void TfrmMain::ShowNewProject() {
    FAncestorClass = GetClass(FTarget, FAncestorName);
    FillInheritedLists();
    setWindowTitle(QStringLiteral("Kiv2 - ") + FDefDir + FDefFileName);
    FullExpand(*tvExplore);
    TTreeNode* selected = ClassNode(*tvExplore);
    tvExplore->setCurrentItem(selected);
    tvExploreChange(tvExplore, selected);
    EnableProjectCommands(true);
    tvExplore->setFocus(); // the arrow keys walk the new tree at once
}

void TfrmMain::btnOpenClick(QObject* Sender) {
    if (!SaveCodeChanges(Sender))
        return;
    SetModified(false);

    TOpenFileRequest request = OpenDialog1(FOpenDialogFileName);
    if (QFileInfo(FCompDefDir).isDir())
        request.InitialDir = FCompDefDir;
    const std::optional<QString> chosen = Prompter().OpenFile(request);
    if (!chosen)
        return;
    FOpenDialogFileName = *chosen;
    OpenProjectFile(*chosen);
}

void TfrmMain::OpenProjectFile(const QString& path) {
    tvExplore->clear();
    if (FTable)
        CloseDB();
    FTable = OpenDB(path);
    if (!FTable) {
        ShowNoProject();
        return;
    }
    try {
        RestoreTree();
        const TTreeNode* node = tvExplore->currentItem();
        if (!node || node != ClassNode(*tvExplore))
            throw Exception(NoClassRecordMessage());
        if (const std::optional<TDecRecord> classRecord = NodeRecord(node)) {
            const QString& stored = classRecord->Code;
            const std::optional<TTarget> target = TargetOfStoredName(stored);
            if (!target)
                throw Exception(UnknownTargetMessage(stored));
            SetTarget(*target);
            FAncestorName = classRecord->DataType;
            FAncestorClass = GetClass(FTarget, FAncestorName);
            FCompClassName = classRecord->Name;
            FUnitName = UnitNameOf(FCompClassName);
            FPaletteName = classRecord->DefaultValue;
            FUnitFileName = classRecord->Parameters;
            EnablePair(btnCloseProject, mnuCloseProject1, true);
        }
        FillInheritedLists();
    } catch (...) {
        // A project that cannot be shown whole is not left half open.
        ErrorBox(CurrentExceptionMessage());
        CloseDB();
        ShowNoProject();
        return;
    }
    setWindowTitle(QStringLiteral("Kiv2 - ") + path);
    EnablePair(btnViewOutput, mnuViewOutputCode1, true);
    EnablePair(btnOutToDelphi, mnuExportToDelphi1, true);
    EnablePair(btnCheckUnit, mnuCheckUnit1, true);
    EnablePair(btnExpandTree, mnuExpandTree1, true);
    EnablePair(btnCollapseTree, mnuCollapseTree1, true);
    EnablePair(btnDeleteDB, mnuDeleteProject1, true);
    tvExplore->setFocus(); // the arrow keys walk the opened tree at once
}

void TfrmMain::btnCloseProjectClick(QObject*) {
    if (const std::optional<TDecRecord> shown = FModified ? CodeRecord() : std::nullopt) {
        // The Save button's path asks nothing more; a failed save keeps the project open.
        if (ConfirmYesNo(SaveChangesQuestion(shown->Desc)) == mrYes &&
            !SaveCodeChanges(btnSaveChanges))
            return;
    }
    SetModified(false);
    CloseDB();
    ShowNoProject();
}

// Unsaved code is not asked about, as it goes with the project; ShowNoProject clears the modified
// state.
void TfrmMain::btnDeleteDBClick(QObject*) {
    if (!FTable)
        return;
    // No is the default: an Enter pressed by accident keeps the project.
    if (ConfirmYesNo(QStringLiteral("Are you sure you want to delete \r\n") + FTable->TableName() +
                         QStringLiteral(" from your hard drive?"),
                     mrNo) != mrYes)
        return;
    for (QTreeWidget* tree : AllTrees())
        tree->clear();
    try {
        // The table is closed first, so that it is not open when its files are deleted.
        FTable->Close();
        FTable->DeleteTable();
    } catch (...) {
        // The table stays held, closed, as the engine left it.
        ErrorBox(CurrentExceptionMessage());
        return;
    }
    // A plain reset is enough in place of CloseDB: the trees are already empty, and ShowNoProject
    // clears the declaration and the code.
    FTable.reset();
    ShowNoProject();
    // The remembered name may be that of the deleted file, which the open dialog should not offer
    // again.
    FOpenDialogFileName.clear();
}
