#pragma once

// The wizard's main window: the wizard state, the layout, the command table and every
// operation of the main window. The implementation is split by concern:
//   frmKiv.cpp            creation, layout, show, close, resize, RunExpert, HandleException
//   frmKiv_commands.cpp   the tool bar and menu (command table) and their enabling
//   frmKiv_table.cpp      CreateNewDB, OpenDB, CloseDB
//   frmKiv_tree.cpp       AddFolder, AddClassNode, AddDecNode, RestoreTree
//   frmKiv_editing.cpp    selection handling, code editing, Undo, Save, Expand/Collapse
//   frmKiv_codegen.cpp    GetCode, UpdateConstructor
//   frmKiv_project.cpp    New, Open, Close and Delete Project
//   frmKiv_import.cpp     Import Unit
//   frmKiv_events.cpp     the event type catalogue, ancestor introspection, the event commands
//   frmKiv_declarations.cpp  the property, method, message and delete commands
//   frmKiv_editdecl.cpp   Edit Declaration
//   frmKiv_output.cpp     unit assembly, View Output, Export, the module hand-off
//   frmKiv_check.cpp      Check Unit and its Messages pane
//   frmKiv_settings.cpp   persisted settings and the option commands
//   frmKiv_help.cpp       About and help

#include "core/DecType.h"
#include "core/Declarations.h"
#include "core/SettingsKeys.h"
#include "core/WizardState.h"
#include "platform/Table.h"
#include "platform/TypInfo.h"

#include <QMainWindow>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QSplitter;
class QTabWidget;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class TCodeEditor;
class TFindBar;
class TMessagesPane;
class TStatusBar;
namespace unitcheck {
struct TMessage;
}

using TTreeNode = QTreeWidgetItem;

// The window's own code reaches the wizard state's fields directly; everything else, the
// dialogs among them, through State().
class TfrmMain : public QMainWindow, private TWizardState {
    Q_OBJECT

public:
    explicit TfrmMain(QWidget* owner = nullptr);
    // Clears frmMain when it points at this window.
    ~TfrmMain() override;

    TWizardState& State() { return *this; }
    const TWizardState& State() const { return *this; }
    // tvExplore's sort mode: true while it keeps siblings in caption order.
    bool TreeSortByCaption() const { return FTreeSortByCaption; }

    // Controls, named as the form names them.
    QWidget* ControlBar1 = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QMenuBar* MenuKiv = nullptr;
    QTabWidget* PageControlMain = nullptr;
    QWidget* tbshtExplore = nullptr;
    QWidget* tbshtInherited = nullptr;
    QWidget* TabSheet1 = nullptr;
    QTabWidget* PageControlProps = nullptr;
    QWidget* tbshtInhProps = nullptr;
    QWidget* tbshtInhEvents = nullptr;
    QTreeWidget* tvExplore = nullptr;
    QTreeWidget* tvInhProps = nullptr;
    QTreeWidget* tvInhEvents = nullptr;
    QTreeWidget* tvStdEvents = nullptr;
    // Why the Std Events list is empty, while it is empty for a known ancestor.
    QLabel* lblNoStdEvents = nullptr;
    QSplitter* Splitter1 = nullptr;
    QWidget* Panel2 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* lblDeclaration = nullptr;
    TCodeEditor* memoCode = nullptr;
    TFindBar* FindBar1 = nullptr; // find and replace in memoCode
    TStatusBar* StatusBar1 = nullptr;
    TMessagesPane* MessagesPane1 = nullptr; // Check Unit's messages, under the editor
    QLabel* lblCheckResult = nullptr;       // the last check's result, right in the status bar

    // Tool-bar buttons.
    QAction* btnNew = nullptr;
    QAction* btnOpen = nullptr;
    QAction* btnCloseProject = nullptr;
    QAction* btnDeleteDB = nullptr;
    QAction* btnExpandTree = nullptr;
    QAction* btnCollapseTree = nullptr;
    QAction* btnNewProp = nullptr;
    QAction* btnNewEvent = nullptr;
    QAction* btnNewMethod = nullptr;
    QAction* btnNewMsg = nullptr;
    QAction* btnDelete = nullptr;
    QAction* btnEditDecl = nullptr;
    QAction* btnCut = nullptr;
    QAction* btnCopy = nullptr;
    QAction* btnPaste = nullptr;
    QAction* btnUndo = nullptr;
    QAction* btnSaveChanges = nullptr;
    QAction* btnFont = nullptr;
    QAction* btnBackColor = nullptr;
    QAction* btnViewOutput = nullptr;
    QAction* btnCheckUnit = nullptr;
    QAction* btnOutToDelphi = nullptr;
    QAction* btnAbout = nullptr;
    QAction* btnKivHelp = nullptr;
    QAction* btnDelphiHelp = nullptr;
    QAction* btnClose = nullptr;

    // Menu items.
    QMenu* File1 = nullptr;
    QMenu* New1 = nullptr;
    QMenu* Edit2 = nullptr;
    QMenu* Code1 = nullptr;
    QMenu* Options1 = nullptr;
    QMenu* BackgroundColor1 = nullptr;
    QMenu* Help1 = nullptr;
    QAction* mnuNewProject1 = nullptr;
    QAction* mnuOpen1 = nullptr;
    QAction* mnuImportUnit = nullptr;
    QAction* mnuCloseProject1 = nullptr;
    QAction* mnuDeleteProject1 = nullptr;
    QAction* mnuExpandTree1 = nullptr;
    QAction* mnuCollapseTree1 = nullptr;
    QAction* mnuProperty1 = nullptr;
    QAction* mnuEvent1 = nullptr;
    QAction* mnuMethod1 = nullptr;
    QAction* mnuMsg1 = nullptr;
    QAction* mnuDeletePropEvent1 = nullptr;
    QAction* mnuEditDecl1 = nullptr;
    QAction* mnuCut1 = nullptr;
    QAction* mnuCopy1 = nullptr;
    QAction* mnuPaste1 = nullptr;
    QAction* mnuUndo1 = nullptr;
    QAction* mnuSaveCodeChanges1 = nullptr;
    QAction* Font1 = nullptr;
    QAction* Editor1 = nullptr;
    QAction* Tree1 = nullptr;
    QAction* Synchronize1 = nullptr;
    QAction* SetDefinitionDirectory1 = nullptr;
    QAction* SetUnitDirectory1 = nullptr;
    QAction* Compiler1 = nullptr;
    QAction* mnuViewOutputCode1 = nullptr;
    QAction* mnuCheckUnit1 = nullptr;
    QAction* mnuExportToDelphi1 = nullptr;
    QAction* mnuAboutKiv1 = nullptr;
    QAction* mnuKivHelp1 = nullptr;
    QAction* mnuDelphiHelp1 = nullptr;
    QAction* mnuExit1 = nullptr;

    // The standard edit actions, acting on the focused text control.
    QAction* EditCut1 = nullptr;
    QAction* EditCopy1 = nullptr;
    QAction* EditPaste1 = nullptr;

    // Form events.
    void FormCreate();
    void FormShow();
    // False when the window must stay open: an edit that the user wants kept cannot be stored.
    bool FormClose();
    void FormResize();
    void Panel2Resize();
    void PageControlMainResize();
    // The window-size query: the smallest size the user may drag the window to.
    static QSize WMGetMinMaxInfo();

    // Commands (each tool button and its menu item run the same handler).
    void btnNewClick(QObject* Sender);
    void btnOpenClick(QObject* Sender);
    // Import Unit: a component unit read into a new project, which is then opened.
    void mnuImportUnitClick(QObject* Sender);
    void btnCloseProjectClick(QObject* Sender);
    void btnDeleteDBClick(QObject* Sender);
    void btnExpandTreeClick(QObject* Sender);
    void btnCollapseTreeClick(QObject* Sender);
    void btnNewPropClick(QObject* Sender);
    void btnNewEventClick(QObject* Sender);
    void btnNewMethodClick(QObject* Sender);
    void btnNewMsgClick(QObject* Sender);
    void btnDeleteClick(QObject* Sender);
    // Edit Declaration: the selected property, method, message handler or new event through
    // its Add dialog in edit mode; OK rewrites its records, keeping the code written for it.
    void btnEditDeclClick(QObject* Sender);
    void btnUndoClick(QObject* Sender);
    void btnSaveChangesClick(QObject* Sender);
    void btnFontClick(QObject* Sender);
    void btnBackColorClick(QObject* Sender);
    void Tree1Click(QObject* Sender);
    void Synchronize1Click(QObject* Sender);
    void SetDefinitionDirectory1Click(QObject* Sender);
    void SetUnitDirectory1Click(QObject* Sender);
    // Options > Compiler...: the fpc that Check Unit runs, kept in the settings store.
    void Compiler1Click(QObject* Sender);
    void btnViewOutputClick(QObject* Sender);
    // Check Unit: compiles the unit in the background; its messages go to the Messages pane.
    void btnCheckUnitClick(QObject* Sender);
    void btnOutToDelphiClick(QObject* Sender);
    void btnAboutClick(QObject* Sender);
    void btnKivHelpClick(QObject* Sender);
    void btnDelphiHelpClick(QObject* Sender);
    void btnCloseClick(QObject* Sender);

    // Tree and editor events.
    void tvExploreChanging(QObject* Sender, TTreeNode* Node, bool& AllowChange);
    void tvExploreChange(QObject* Sender, TTreeNode* Node);
    void memoCodeChange(QObject* Sender);
    void memoCodeKeyPress(QObject* Sender, QChar& Key);
    void tvInhEventsDblClick(QObject* Sender);
    // Enter or a double-click on a node of tvExplore.
    void tvExploreActivated(TTreeNode* Node);
    // F2's rename in place: the declaration of Key renamed to Name, nothing else changed, as
    // Edit Declaration would with only the name changed in its dialog; a refusal is shown.
    void RenameDeclaration(int Key, const QString& Name);
    void tvStdEventsDblClick(QObject* Sender);
    // The context menu of a node of tvExplore: the commands enabled for it, once it is selected.
    void tvExploreContextPopup(const QPoint& Pos);
    // The menu tvExploreContextPopup shows; rebuilt for every node.
    QMenu* NodeMenu = nullptr;

    // Code editing.
    void SetModified(bool Value);
    // False when the editor's text could not be stored (the error has been shown): the edit
    // stays in the editor, still marked as modified.
    bool SaveCodeChanges(QObject* Sender);

    // Declaration table.
    std::unique_ptr<TTable> CreateNewDB(const QString& Path);
    std::unique_ptr<TTable> OpenDB(const QString& Path);
    void CloseDB();

    // Tree building.
    TTreeNode* AddFolder(TTreeNode* ParentNode, int Parent, int ImgIndex, const QString& Name);
    TTreeNode* AddClassNode(TTreeNode* ParentNode, int ImgIndex, const QString& Desc);
    // Writes every field of Record but Key and Parent: Parent is ParentNode's Key.
    TTreeNode* AddDecNode(TTreeNode* ParentNode, const TDecRecord& Record);
    // The same with the fields one by one.
    TTreeNode* AddDecNode(TTreeNode* ParentNode, TDecType DecType, const QString& Name,
                          const QString& Desc, const QString& DataType, const QString& DefaultValue,
                          const QString& Parameters, const QString& Declaration,
                          const QString& Code, int ImgIndex, int MsgConstant, int ParentKey);
    void RestoreTree();
    // Delete Declaration's tree: the nodes of the deleted Keys taken out in place.
    void ShowDeleted(const QSet<int>& keys);
    TTreeNode* AddChildNodes(TTreeNode* N);

    // Code generation.
    QString GetCode(TDecType DecType, const QString& Name, const QString& Heading) const;
    void UpdateConstructor();
    QString GetOutputCode();
    QString GetUsesClause();
    void GetData(TTreeNode* Node, QStringList& DeclList, QStringList& CodeList);
    void BuildUnit();

    // Ancestor introspection and events.
    void GetInhProps(TClass Class, TTypeKinds Kinds, QStringList& List);
    void GetStdEvents();
    QString GetEventParams(PTypeInfo TypeInfo);
    QString GetHandlerName(const QString& EventName, const QString& ParamText) const;
    void AddEventNodes();

    // Check Unit plumbing.
    // Enter or a double-click on a message: its declaration's node selected and, for a message
    // in a body, the cursor on its line of the code.
    void CheckMessageActivated(const unitcheck::TMessage& Message);
    // Stops a running check; its messages are not shown.
    void CancelCheck();
    // Before Export: false when the unit, checked now because it changed since its last check,
    // has errors and the user keeps it from export. True without a compiler.
    bool CheckBeforeExport();

    // Settings.
    void LoadFormSettings();
    void SaveFormSettings();

    void AddType(PTypeInfo TypeInfo);

    // The event type catalogue; RunExpert frees it before the window.
    void FreeEventTypes();

    // New Project past its dialog, in two steps that tests use to set up a project the way the
    // program does. WriteNewProject writes the records of NewProjectRecords(State()) into the
    // open table, all or none, and builds the tree from the table; false, with the error shown,
    // when a record could not be written. ShowNewProject then shows it as the open project:
    // the ancestor's lists, the caption, the class node selected, the project commands.
    bool WriteNewProject();
    void ShowNewProject();

    // Makes Target the project's class library: the event type catalogue is that library's.
    // New Project and Open Project call it before they show the project.
    void SetTarget(TTarget Target);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateLayout();
    void CreateCommands();
    void CreateEditActions();
    void CreateMenu();
    void FitToolBar();
    void ConnectEvents();
    void FillEventTypes();
    static void ReportErrors(const std::function<void()>& handler);
    // Tool button and menu item are always switched on or off together.
    static void EnablePair(QAction* button, QAction* menuItem, bool on);
    void EnableProjectCommands(bool on);
    // The texts of the commands that name the project's class library, and the library in the
    // status bar while a project is open.
    void ShowTargetTexts(bool projectOpen);
    void CreateKeys();
    // A tooltip with the whole caption when it does not fit where it is drawn.
    bool ShowCutCaption(QWidget* watched, QEvent* event);
    // Shows lblNoStdEvents exactly while it has something to say and the list is empty.
    void UpdateStdEventsNote();
    // The four trees, which share one colour and are emptied together.
    std::array<QTreeWidget*, 4> AllTrees() const;

    // Project commands plumbing.
    QString FOpenDialogFileName; // the file name the open dialog remembers
    // Open Project past its dialog: the project at path shown, or, when it cannot be shown
    // whole, the error and no project.
    void OpenProjectFile(const QString& path);
    // Lists the ancestor's inherited properties and events and the standard events it lacks.
    void FillInheritedLists();
    // Caption, commands and left pane of the no-project state; the table is already gone.
    void ShowNoProject();

    // Tree and editing plumbing.
    // The tree's sort mode; switching it on sorts every level.
    void SetTreeSortByCaption(bool on);
    // A new node in tvExplore, at its sorted place while the tree sorts by caption.
    TTreeNode* AppendExploreNode(TTreeNode* ParentNode, const QString& Caption, int Key,
                                 int ImgIndex);
    // The node of a record the project has written already, given its Key, under ParentNode;
    // none without a folder or a Key (the record was not written).
    TTreeNode* AddRecordNode(TTreeNode* ParentNode, const TDecRecord& Record, int Key);
    // Runs one add operation: an error is shown and gives no node. Within WriteCommand the
    // error goes on to it.
    TTreeNode* WriteRecordAndNode(const std::function<TTreeNode*()>& write);
    // One command's records in one transaction: they all reach the file, or, when one of them
    // cannot, none does, the error is shown once and the tree is built again from the table.
    bool WriteCommand(const std::function<void()>& writes);
    void EnableDeclarationCommands(TTreeNode* Node);
    void ShowNodeCode(TTreeNode* Node);
    // The record of Node's Key; none without a table or when the project no longer holds it.
    std::optional<TDecRecord> NodeRecord(const TTreeNode* Node) const;
    // The record whose code the editor shows, by its Key; none when there is none.
    std::optional<TDecRecord> CodeRecord() const;
    // Writes the editor's text into the Code of the record it was loaded from; raises when
    // that record is gone.
    void WriteEditorCode();
    // The question before unsaved code is left, naming the declaration.
    static QString SaveChangesQuestion(const QString& Name);

    // Event commands plumbing.
    // The refusal of FEventName when a declaration has that name already.
    std::optional<QString> EventNameRefusal();
    // Runs the Add Event dialog on the wizard state and the inherited and standard events.
    int ShowAddEvent();
    // The double-click on an entry of List: overrides an inherited or publishes a standard
    // event.
    void RedeclareEvent(QObject* Sender, QTreeWidget& List, bool Standard);

    // Edit Declaration plumbing.
    // Why the edited Declaration's new name (or offset) is refused, the declaration's own
    // records left out of the scan.
    std::optional<QString> EditRefusal(const TDecRecord& Declaration);
    // F2 on an editable declaration node edits its name in place.
    void CreateRenameInPlace();

    // Settings plumbing.
    // The left pane's width as last requested: a splitter that has not been shown yet cannot
    // report it.
    int FPaneWidth = kiv2settings::SplitterDefault;
    int PaneWidth() const; // the width "Splitter" stands for

    // Form plumbing beyond the wizard state.
    bool FTreeSortByCaption = false; // tvExplore's sort mode
    // Key of the record whose code the editor shows, 0 while it shows none. An edit is stored
    // there, wherever the cursor has gone since: a declaration scan, a lookup by a command.
    int FCodeKey = 0;
    QSize FLastSize;
    // The check running in the background, null while none is.
    struct TCheckRun;
    bool FInCommand = false; // WriteCommand is running
    std::shared_ptr<TCheckRun> FCheck;
    QString FCheckedText; // the unit as last checked, compared with the unit before Export
};

// The main window of the current run, set by RunExpert; null again once that window is freed.
extern TfrmMain* frmMain;

// Runs one wizard window modally; frees the event type catalogue, then the window.
void RunExpert();
// Inside a catch block: reports the exception being handled to the IDE, if there is one.
void HandleException();
