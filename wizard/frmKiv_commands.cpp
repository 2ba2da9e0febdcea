// The command table: every tool-bar button with its menu item, both on one handler.
#include "wizard/frmKiv.h"

#include "platform/Targets.h"
#include "wizard/CommandIcons.h"
#include "wizard/NodeImages.h"
#include "wizard/StatusBar.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QTreeWidget>

#include <utility>

#include <Qsci/qsciscintilla.h>

namespace {

using Handler = void (TfrmMain::*)(QObject*);

// A button's picture: a standard command's, or one of the node pictures.
struct ButtonImage {
    TCommandPicture Standard;
    int NodeImage; // -1 for the standard picture
};

constexpr ButtonImage Std(TCommandPicture picture) {
    return {picture, -1};
}

// NewDocument only fills the unused field; an index of 0 or more wins in IconOf.
constexpr ButtonImage Picture(int nodeImage) {
    return {TCommandPicture::NewDocument, nodeImage};
}

// Never drawn: CreateCommands leaves a row without a button before it asks for an icon.
constexpr ButtonImage NoButton{TCommandPicture::NewDocument, -1}; // menu-only commands

// One row describes a command twice, as a button and as a menu item. The actions are named by
// pointers to TfrmMain's fields, so the table can be constant and CreateCommands fills in
// whichever window runs it.
struct Command {
    QAction* TfrmMain::*Button; // null for menu-only commands
    const char* ButtonName;
    ButtonImage Image;
    const char* Hint;
    QAction* TfrmMain::*MenuItem;
    const char* MenuName;
    const char* Caption;
    // Whether the command is enabled when the window opens. Rows with false begin disabled;
    // EnableProjectCommands turns on those that need no more than an open project.
    bool Start;
    Handler Run;
    // Only a change of number from one button to the next makes a divider, so buttons of a group
    // must stand in adjacent rows. The table skips 3, the number CreateCommands sets for Cut, Copy
    // and Paste.
    int Group; // tool-bar group; a divider stands between groups
};

// In tool-bar order.
const Command Commands[] = {
    {&TfrmMain::btnNew, "btnNew", Std(TCommandPicture::NewDocument), "New Project",
     &TfrmMain::mnuNewProject1, "mnuNewProject1", "New &Project", true, &TfrmMain::btnNewClick, 0},
    {&TfrmMain::btnOpen, "btnOpen", Std(TCommandPicture::OpenDocument), "Open Project",
     &TfrmMain::mnuOpen1, "mnuOpen1", "&Open Project", true, &TfrmMain::btnOpenClick, 0},
    {nullptr, "", NoButton, "", &TfrmMain::mnuImportUnit, "mnuImportUnit", "&Import Unit...", true,
     &TfrmMain::mnuImportUnitClick, 0},
    {&TfrmMain::btnCloseProject, "btnCloseProject", Std(TCommandPicture::CloseDocument),
     "Close Project", &TfrmMain::mnuCloseProject1, "mnuCloseProject1", "&Close Project", false,
     &TfrmMain::btnCloseProjectClick, 0},
    {&TfrmMain::btnDeleteDB, "btnDeleteDB", Std(TCommandPicture::DeleteDocument), "Delete Project",
     &TfrmMain::mnuDeleteProject1, "mnuDeleteProject1", "&Delete Project", false,
     &TfrmMain::btnDeleteDBClick, 0},
    {&TfrmMain::btnExpandTree, "btnExpandTree", Std(TCommandPicture::ExpandAll), "Expand Tree",
     &TfrmMain::mnuExpandTree1, "mnuExpandTree1", "&Expand Tree", false,
     &TfrmMain::btnExpandTreeClick, 1},
    {&TfrmMain::btnCollapseTree, "btnCollapseTree", Std(TCommandPicture::CollapseAll),
     "Collapse Tree", &TfrmMain::mnuCollapseTree1, "mnuCollapseTree1", "Collapse T&ree", false,
     &TfrmMain::btnCollapseTreeClick, 1},
    {&TfrmMain::btnNewProp, "btnNewProp", Picture(7), "New Property", &TfrmMain::mnuProperty1,
     "mnuProperty1", "Property", false, &TfrmMain::btnNewPropClick, 2},
    {&TfrmMain::btnNewEvent, "btnNewEvent", Picture(8), "New Event", &TfrmMain::mnuEvent1,
     "mnuEvent1", "Event", false, &TfrmMain::btnNewEventClick, 2},
    {&TfrmMain::btnNewMethod, "btnNewMethod", Picture(9), "New Method", &TfrmMain::mnuMethod1,
     "mnuMethod1", "Method", false, &TfrmMain::btnNewMethodClick, 2},
    {&TfrmMain::btnNewMsg, "btnNewMsg", Picture(10), "New Message Handler", &TfrmMain::mnuMsg1,
     "mnuMsg1", "Message Handler", false, &TfrmMain::btnNewMsgClick, 2},
    {&TfrmMain::btnEditDecl, "btnEditDecl", Std(TCommandPicture::EditItem), "Edit Declaration",
     &TfrmMain::mnuEditDecl1, "mnuEditDecl1", "Ed&it Declaration", false,
     &TfrmMain::btnEditDeclClick, 2},
    {&TfrmMain::btnDelete, "btnDelete", Std(TCommandPicture::RemoveItem), "Delete Declaration",
     &TfrmMain::mnuDeletePropEvent1, "mnuDeletePropEvent1", "Delete Ne&w Declaration", false,
     &TfrmMain::btnDeleteClick, 2},
    {&TfrmMain::btnUndo, "btnUndo", Std(TCommandPicture::Undo), "Undo", &TfrmMain::mnuUndo1,
     "mnuUndo1", "&Undo", false, &TfrmMain::btnUndoClick, 4},
    {&TfrmMain::btnSaveChanges, "btnSaveChanges", Std(TCommandPicture::Save), "Save code changes",
     &TfrmMain::mnuSaveCodeChanges1, "mnuSaveCodeChanges1", "&Save Code Changes", false,
     &TfrmMain::btnSaveChangesClick, 5},
    {&TfrmMain::btnFont, "btnFont", Std(TCommandPicture::Font), "Editor Font", &TfrmMain::Font1,
     "Font1", "&Font", true, &TfrmMain::btnFontClick, 6},
    {&TfrmMain::btnBackColor, "btnBackColor", Std(TCommandPicture::FillColor), "Editor Color",
     &TfrmMain::Editor1, "Editor1", "E&ditor", true, &TfrmMain::btnBackColorClick, 6},
    {nullptr, "", NoButton, "", &TfrmMain::Tree1, "Tree1", "&Tree", true, &TfrmMain::Tree1Click, 6},
    {nullptr, "", NoButton, "", &TfrmMain::Synchronize1, "Synchronize1", "S&ynchronize Tree/Editor",
     true, &TfrmMain::Synchronize1Click, 6},
    {nullptr, "", NoButton, "", &TfrmMain::SetDefinitionDirectory1, "SetDefinitionDirectory1",
     "Set &Definition Directory", true, &TfrmMain::SetDefinitionDirectory1Click, 6},
    {nullptr, "", NoButton, "", &TfrmMain::SetUnitDirectory1, "SetUnitDirectory1",
     "Set &Unit Directory", true, &TfrmMain::SetUnitDirectory1Click, 6},
    {nullptr, "", NoButton, "", &TfrmMain::Compiler1, "Compiler1", "&Compiler...", true,
     &TfrmMain::Compiler1Click, 6},
    {&TfrmMain::btnViewOutput, "btnViewOutput", Std(TCommandPicture::Preview), "View Output",
     &TfrmMain::mnuViewOutputCode1, "mnuViewOutputCode1", "&View Output Code", false,
     &TfrmMain::btnViewOutputClick, 7},
    {&TfrmMain::btnCheckUnit, "btnCheckUnit", Std(TCommandPicture::CheckUnit), "Check Unit",
     &TfrmMain::mnuCheckUnit1, "mnuCheckUnit1", "Check &Unit", false, &TfrmMain::btnCheckUnitClick,
     7},
    {&TfrmMain::btnOutToDelphi, "btnOutToDelphi", Std(TCommandPicture::Export),
     "Export to Delphi & Exit", &TfrmMain::mnuExportToDelphi1, "mnuExportToDelphi1",
     "&Export to Delphi and Exit", false, &TfrmMain::btnOutToDelphiClick, 7},
    {&TfrmMain::btnAbout, "btnAbout", Std(TCommandPicture::About), "About Kiv2",
     &TfrmMain::mnuAboutKiv1, "mnuAboutKiv1", "&About Kiv", true, &TfrmMain::btnAboutClick, 8},
    {&TfrmMain::btnKivHelp, "btnKivHelp", Std(TCommandPicture::HelpContents), "Kiv2 Help",
     &TfrmMain::mnuKivHelp1, "mnuKivHelp1", "&Kiv Help", true, &TfrmMain::btnKivHelpClick, 8},
    {&TfrmMain::btnDelphiHelp, "btnDelphiHelp", Std(TCommandPicture::ReferenceHelp), "Delphi Help",
     &TfrmMain::mnuDelphiHelp1, "mnuDelphiHelp1", "&Delphi Help", true,
     &TfrmMain::btnDelphiHelpClick, 8},
    {&TfrmMain::btnClose, "btnClose", Std(TCommandPicture::Exit), "Close Kiv", &TfrmMain::mnuExit1,
     "mnuExit1", "E&xit", true, &TfrmMain::btnCloseClick, 9},
};

QIcon IconOf(ButtonImage image) {
    return image.NodeImage >= 0 ? WithGreyedDisabled(NodeImages().at(image.NodeImage))
                                : CommandIcon(image.Standard);
}

// The focused text control, for the standard edit actions.
template <typename OnLine, typename OnCode> void EditAction(OnLine onLine, OnCode onCode) {
    // Null when no widget of the application has the focus; neither the loop nor the cast then
    // finds anything, and the command does nothing.
    QWidget* focus = QApplication::focusWidget();
    // Climbs through the parents because the focus may sit in a child of the code editor. The
    // nearest editor takes the command and ends the search.
    for (QWidget* w = focus; w; w = w->parentWidget()) {
        if (auto* code = qobject_cast<QsciScintilla*>(w)) {
            onCode(*code);
            return;
        }
    }
    if (auto* line = qobject_cast<QLineEdit*>(focus))
        onLine(*line);
}

} // namespace

// Builds the actions from the table and stores them in the window's fields. It needs ToolBar1 and
// must run before CreateMenu, CreateKeys and EnableProjectCommands, which use those fields.
void TfrmMain::CreateCommands() {
    UseCommandIconTheme();
    // Equal to the first row's group, so the tool bar does not open with a divider.
    int group = 0;
    for (const Command& c : Commands) {
        // Button and menu item each run the handler with themselves as the Sender.
        const auto runOnTrigger = [this, run = c.Run](QAction* action) {
            // run and action are copied into the lambda, as both locals are gone when the click
            // comes. ReportErrors wraps the call; Qt does not support exceptions leaving a slot.
            connect(action, &QAction::triggered, this,
                    [this, run, action] { ReportErrors([=, this] { (this->*run)(action); }); });
        };
        auto* item = new QAction(QString::fromLatin1(c.Caption), this);
        item->setObjectName(QString::fromLatin1(c.MenuName));
        item->setEnabled(c.Start);
        runOnTrigger(item);
        this->*c.MenuItem = item;
        // Menu-only rows end here, before group is compared, so they never add a divider.
        if (!c.Button)
            continue;
        // From Delete Project (0) to Expand Tree (1) the number changes and a divider goes in;
        // from Expand Tree to Collapse Tree (both 1) none does.
        if (c.Group != group) {
            ToolBar1->addSeparator();
            group = c.Group;
        }
        // "&" in a hint is literal; in an action's text it marks a mnemonic.
        const QString hint = QString::fromLatin1(c.Hint);
        // replace() works in place, hence the copy: hint stays "Export to Delphi & Exit" for the
        // tool tip while the text gets "&&".
        auto* button = new QAction(
            IconOf(c.Image), QString(hint).replace(QLatin1Char('&'), QLatin1String("&&")), this);
        button->setObjectName(QString::fromLatin1(c.ButtonName));
        // No status tip: a status bar message would hide the panels, "Modified" among them.
        button->setToolTip(hint);
        button->setEnabled(c.Start);
        runOnTrigger(button);
        this->*c.Button = button;
        ToolBar1->addAction(button);
        // The edit actions are tied to this row: it must stay in the table, and last of its group,
        // or Cut, Copy and Paste are missing or land in the middle of it.
        if (c.Button == &TfrmMain::btnDelete) {
            // Cut, Copy and Paste stand between the declaration commands and Undo.
            ToolBar1->addSeparator();
            CreateEditActions();
            // Undo's group is 4, so the next turn sees a change from 3 and puts a divider after
            // Paste.
            group = 3;
        }
    }
}

// Each of the three has an action that does the work and holds the key, plus a button and a menu
// item that only trigger it. CreateCommands calls this in mid loop, because the buttons go to the
// current end of the tool bar.
void TfrmMain::CreateEditActions() {
    EditCut1 = new QAction(QStringLiteral("Cu&t"), this);
    EditCopy1 = new QAction(QStringLiteral("&Copy"), this);
    EditPaste1 = new QAction(QStringLiteral("&Paste"), this);
    EditCut1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    EditCopy1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    EditPaste1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    // The target is looked up when the command runs, not now, so one action serves whichever
    // editor or line edit has the focus.
    connect(EditCut1, &QAction::triggered, this,
            [] { EditAction([](QLineEdit& l) { l.cut(); }, [](QsciScintilla& c) { c.cut(); }); });
    connect(EditCopy1, &QAction::triggered, this,
            [] { EditAction([](QLineEdit& l) { l.copy(); }, [](QsciScintilla& c) { c.copy(); }); });
    connect(EditPaste1, &QAction::triggered, this, [] {
        EditAction([](QLineEdit& l) { l.paste(); }, [](QsciScintilla& c) { c.paste(); });
    });
    struct EditCommand {
        QAction* TfrmMain::*Button;
        QAction* TfrmMain::*MenuItem;
        QAction* Action;
        const char* ButtonName;
        const char* Hint;
        const char* MenuName;
        TCommandPicture Picture;
    };
    const EditCommand edits[] = {
        {&TfrmMain::btnCut, &TfrmMain::mnuCut1, EditCut1, "btnCut", "Cut", "mnuCut1",
         TCommandPicture::Cut},
        {&TfrmMain::btnCopy, &TfrmMain::mnuCopy1, EditCopy1, "btnCopy", "Copy", "mnuCopy1",
         TCommandPicture::Copy},
        {&TfrmMain::btnPaste, &TfrmMain::mnuPaste1, EditPaste1, "btnPaste", "Paste", "mnuPaste1",
         TCommandPicture::Paste},
    };
    for (const EditCommand& e : edits) {
        QAction* action = e.Action;
        // The window holds the shortcut once; the button and the menu item only trigger it.
        addAction(action);
        auto* button = new QAction(CommandIcon(e.Picture), QString::fromLatin1(e.Hint), this);
        button->setObjectName(QString::fromLatin1(e.ButtonName));
        button->setToolTip(QString::fromLatin1(e.Hint));
        connect(button, &QAction::triggered, action, &QAction::trigger);
        auto* item = new QAction(action->text(), this);
        item->setObjectName(QString::fromLatin1(e.MenuName));
        // Here the key is for display. Two actions answering the same key in one window make it
        // ambiguous and Qt then triggers neither, so the widget context keeps this copy out of the
        // way.
        item->setShortcut(action->shortcut());
        item->setShortcutContext(Qt::WidgetShortcut);
        connect(item, &QAction::triggered, action, &QAction::trigger);
        this->*e.Button = button;
        this->*e.MenuItem = item;
        ToolBar1->addAction(button);
    }
}

// Only places actions that exist: CreateCommands must have run, for its own menu items and for the
// Cut, Copy and Paste ones.
void TfrmMain::CreateMenu() {
    MenuKiv = new QMenuBar(this);
    MenuKiv->setObjectName(QStringLiteral("MenuKiv"));
    setMenuBar(MenuKiv);

    File1 = MenuKiv->addMenu(QStringLiteral("&File"));
    New1 = File1->addMenu(QStringLiteral("&New..."));
    New1->addActions({mnuProperty1, mnuEvent1, mnuMethod1, mnuMsg1});
    File1->addSeparator();
    File1->addAction(mnuNewProject1);
    File1->addAction(mnuOpen1);
    File1->addAction(mnuImportUnit);
    File1->addSeparator();
    File1->addAction(mnuSaveCodeChanges1);
    File1->addSeparator();
    File1->addAction(mnuCloseProject1);
    File1->addAction(mnuDeleteProject1);
    File1->addSeparator();
    File1->addAction(mnuExit1);

    Edit2 = MenuKiv->addMenu(QStringLiteral("&Edit"));
    Edit2->addAction(mnuUndo1);
    Edit2->addSeparator();
    Edit2->addActions({mnuCut1, mnuCopy1, mnuPaste1});
    Edit2->addSeparator();
    Edit2->addActions({mnuExpandTree1, mnuCollapseTree1});
    Edit2->addSeparator();
    Edit2->addAction(mnuEditDecl1);
    Edit2->addAction(mnuDeletePropEvent1);

    Code1 = MenuKiv->addMenu(QStringLiteral("&Code"));
    // Export stays the item after View Output, where the keyboard has always found it.
    Code1->addActions({mnuViewOutputCode1, mnuExportToDelphi1, mnuCheckUnit1});

    Options1 = MenuKiv->addMenu(QStringLiteral("&Options"));
    BackgroundColor1 = Options1->addMenu(QStringLiteral("&Background Color"));
    BackgroundColor1->addActions({Editor1, Tree1, Synchronize1});
    Options1->addSeparator();
    Options1->addAction(Font1);
    Options1->addSeparator();
    Options1->addActions({SetDefinitionDirectory1, SetUnitDirectory1});
    Options1->addSeparator();
    Options1->addAction(Compiler1);

    // The desktop's key for a program's own help.
    mnuKivHelp1->setShortcut(QKeySequence(Qt::Key_F1));
    Help1 = MenuKiv->addMenu(QStringLiteral("&Help"));
    Help1->addActions({mnuKivHelp1, mnuDelphiHelp1});
    Help1->addSeparator();
    Help1->addAction(mnuAboutKiv1);
    CreateKeys();
}

void TfrmMain::CreateKeys() {
    // Ctrl+Shift and the command's letter: keys the code editor leaves to the window. Enter and
    // F2 on a node edit a declaration where it stands.
    const std::pair<QAction*, QKeySequence> keys[] = {
        {mnuProperty1, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P)},
        {mnuEvent1, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E)},
        {mnuMethod1, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M)},
        {mnuMsg1, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_H)},
        {mnuSaveCodeChanges1, QKeySequence(Qt::CTRL | Qt::Key_S)},
        // The key Pascal programmers compile with.
        {mnuCheckUnit1, QKeySequence(Qt::CTRL | Qt::Key_F9)},
    };
    // These keep Qt's default context and work anywhere in the window, unless the focused widget
    // takes the key first. A disabled item does not answer its key.
    for (const auto& [item, key] : keys)
        item->setShortcut(key);
    // Delete is also the editor's key: it deletes a declaration only in the tree.
    mnuDeletePropEvent1->setShortcut(QKeySequence(Qt::Key_Delete));
    // The widget context limits the key to a focused widget the action was added to, so the
    // addAction on tvExplore below is what makes Delete work in the tree.
    mnuDeletePropEvent1->setShortcutContext(Qt::WidgetShortcut);
    tvExplore->addAction(mnuDeletePropEvent1);
    // Enter on a node the command cannot edit still opens or closes it: a disabled action lets
    // the key through to the tree.
    mnuEditDecl1->setShortcut(QKeySequence(Qt::Key_Return));
    mnuEditDecl1->setShortcutContext(Qt::WidgetShortcut);
    tvExplore->addAction(mnuEditDecl1);
}

// Pos is relative to the tree's viewport, as itemAt and the mapToGlobal call take it. Nothing
// opens over empty space, nor when none of the commands is enabled for the node.
void TfrmMain::tvExploreContextPopup(const QPoint& Pos) {
    TTreeNode* node = tvExplore->itemAt(Pos);
    if (!node)
        return;
    // Selected first, as a click would: the selection handling switches the commands for it.
    tvExplore->setCurrentItem(node);
    // The selection handling can put the old node back, for example to keep unsaved code. A menu
    // would then act on a node other than the one clicked.
    if (tvExplore->currentItem() != node)
        return;
    // The button lends its tool tip and icon, the menu item its enabled state, key and action.
    // Entries appear in this order.
    const std::pair<QAction*, QAction*> commands[] = {
        {btnNewProp, mnuProperty1}, {btnNewEvent, mnuEvent1},    {btnNewMethod, mnuMethod1},
        {btnNewMsg, mnuMsg1},       {btnEditDecl, mnuEditDecl1}, {btnDelete, mnuDeletePropEvent1},
    };
    // popup() returns while the menu is still open, so the menu lives in a field and goes when the
    // next one is built.
    delete NodeMenu;
    NodeMenu = new QMenu(this);
    NodeMenu->setObjectName(QStringLiteral("NodeMenu"));
    for (const auto& [button, item] : commands) {
        if (!item->isEnabled())
            continue;
        // Named as the tool bar names it: out of the New... submenu, "Property" says too little.
        QAction* entry = NodeMenu->addAction(button->toolTip());
        entry->setIcon(button->icon());
        // Shown beside the entry; the widget context keeps it from clashing with the item's own
        // key, as in CreateEditActions.
        entry->setShortcut(item->shortcut());
        entry->setShortcutContext(Qt::WidgetShortcut);
        // Goes through the menu item, so its handler runs as from the menu bar, inside
        // ReportErrors and with the item as the Sender.
        connect(entry, &QAction::triggered, item, &QAction::trigger);
    }
    if (NodeMenu->isEmpty())
        return;
    NodeMenu->popup(tvExplore->viewport()->mapToGlobal(Pos));
}

// Button and menu item are separate actions with a state each, so they have to be switched
// together or one stays clickable.
void TfrmMain::EnablePair(QAction* button, QAction* menuItem, bool on) {
    button->setEnabled(on);
    menuItem->setEnabled(on);
}

// Sets the texts that depend on the target, over those CreateCommands took from the table. It has
// to run again when FTarget changes or a project opens; EnableProjectCommands calls it only when
// switching off.
void TfrmMain::ShowTargetTexts(bool projectOpen) {
    // With no project the commands read as the Delphi host names them.
    const TTargetPieces& p = TargetPieces(projectOpen ? FTarget : tgVcl);
    // Text and tool tip are set as in CreateCommands, with "&" doubled only in the text.
    const auto setButton = [](QAction* button, const char* hint) {
        const QString text = QString::fromLatin1(hint);
        button->setText(QString(text).replace(QLatin1Char('&'), QLatin1String("&&")));
        button->setToolTip(text);
    };
    mnuExportToDelphi1->setText(QString::fromLatin1(p.ExportCaption));
    setButton(btnOutToDelphi, p.ExportHint);
    mnuDelphiHelp1->setText(QString::fromLatin1(p.HelpCaption));
    setButton(btnDelphiHelp, p.HelpHint);
    StatusBar1->SetPanelText(0, projectOpen ? QString::fromLatin1(p.StatusText) : QString());
}

// Switches the commands that need an open project. Switching off also brings back the texts shown
// without a project and cancels a running check; switching on leaves the texts to the caller.
void TfrmMain::EnableProjectCommands(bool on) {
    if (!on)
        ShowTargetTexts(false);
    EnablePair(btnViewOutput, mnuViewOutputCode1, on);
    EnablePair(btnOutToDelphi, mnuExportToDelphi1, on);
    EnablePair(btnCheckUnit, mnuCheckUnit1, on);
    // The finish handler in btnCheckUnitClick reads FTable, so no run may be left over once the
    // project goes. With none running the call does nothing.
    if (!on)
        CancelCheck();
    EnablePair(btnExpandTree, mnuExpandTree1, on);
    EnablePair(btnCollapseTree, mnuCollapseTree1, on);
    EnablePair(btnCloseProject, mnuCloseProject1, on);
    EnablePair(btnDeleteDB, mnuDeleteProject1, on);
}
