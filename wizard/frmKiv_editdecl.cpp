// Edit Declaration: a declaration changed through its own Add dialog, the code written for it
// kept.
#include "wizard/frmKiv.h"

#include "core/EditDeclaration.h"
#include "core/EventParams.h"
#include "core/Fields.h"
#include "core/PascalNames.h"
#include "core/Project.h"
#include "dialogs/AddEvent.h"
#include "dialogs/AddMethod.h"
#include "dialogs/AddMsg.h"
#include "dialogs/AddProp.h"
#include "platform/Errors.h"
#include "platform/Prompts.h"
#include "wizard/TreeNodes.h"

#include <QAction>
#include <QLineEdit>
#include <QScopeGuard>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

// Changes an existing declaration, either through its own Add dialog or by a new name typed in the
// tree. Both ways read the stored records, load them into the window's state, check the name
// there, plan the edit from state and records together, write it, rebuild the tree and select the
// same key again. Typed code is settled through SaveCodeChanges before the records are read,
// because the plan starts from them. For a rename, the F2 action starts the delegate with a key
// and a name, and the delegate hands the new text back through the event loop.
QStringList EntryTexts(QTreeWidget& tree) {
    QStringList texts;
    for (QTreeWidgetItemIterator it(&tree); *it; ++it)
        texts << (*it)->text(0);
    return texts;
}

// Matches on the record key, the one thing that still identifies a declaration once RestoreTree
// has rebuilt the nodes. Null when no node carries the key; the callers then leave the selection
// alone.
TTreeNode* NodeOfKey(QTreeWidget& tree, int key) {
    for (QTreeWidgetItemIterator it(&tree); *it; ++it) {
        if (NodeKey(*it) == key)
            return *it;
    }
    return nullptr;
}

// F2 on a declaration: the editor opens on the declaration's name rather than its caption, and
// what is typed goes to the window's rename, never into the node, whose caption the rewritten
// records give.
class TRenameDelegate : public QStyledItemDelegate {
public:
    TRenameDelegate(TfrmMain& form, QObject* parent) : QStyledItemDelegate(parent), FForm(form) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        // One limit serves all kinds of declaration, since the delegate is given only a key and a
        // name.
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->setMaxLength(TfrmAddProp::PropNameLength);
        return editor;
    }
    void setEditorData(QWidget* editor, const QModelIndex&) const override {
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->setText(FName);
    }
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex&) const override {
        const auto* line = qobject_cast<QLineEdit*>(editor);
        // The comparison is case-sensitive, so a change from Onclick to OnClick still goes
        // through, while an untouched name writes nothing.
        if (!line || line->text() == FName)
            return;
        // After the editor has closed: the rename rebuilds the tree the editor stands in.
        QMetaObject::invokeMethod(
            &FForm,
            [form = &FForm, key = FKey, name = line->text()] {
                // Key and name were captured by value, so they hold after the line edit is gone
                // and even if Start has set the fields for another node. With the form as context
                // object, Qt drops the call if the form is destroyed first.
                form->RenameDeclaration(key, name);
            },
            Qt::QueuedConnection);
    }

    // Must run before the editor opens: setEditorData and setModelData both work from these two
    // fields, not from the model index.
    void Start(int key, const QString& name) {
        FKey = key;
        FName = name;
    }

private:
    TfrmMain& FForm;
    int FKey = 0;
    QString FName;
};

// The name a declaration is known by in its dialog: a handler's is its message's.
QString EditedName(const TWizardState& state, int declareType) {
    switch (declareType) {
    case dtProperty:
        return state.FPropName;
    case dtMethod:
        return state.FMethodName;
    case dtMsgHandler:
    case dtOverrideMsg:
        return state.FMsgName;
    case dtEvent:
        return state.FEventName;
    default:
        return QString();
    }
}

// The counterpart of EditedName, with the same choice of field for each kind.
void SetEditedName(TWizardState& state, int declareType, const QString& name) {
    switch (declareType) {
    case dtProperty:
        state.FPropName = name;
        break;
    case dtMethod:
        state.FMethodName = name;
        break;
    case dtMsgHandler:
    case dtOverrideMsg:
        state.FMsgName = name;
        break;
    case dtEvent:
        state.FEventName = name;
        // A handler's name is derived from the event's name and parameters, so it has to follow
        // the new name. The parameters must already be loaded into the state.
        state.FEventHandler = HandlerName(name, state.FEventParams);
        break;
    default:
        break;
    }
}

bool NamesAnEntry(const QStringList& entries, const QString& name) {
    for (const QString& entry : entries) {
        // Compares only what stands before the first colon, without regard to case, as Pascal
        // does: the entry "OnClick: TNotifyEvent" is cut to "OnClick" and matches a typed "onclick
        // ".
        if (entry.section(u':', 0, 0).trimmed().compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

// Judges the names now in the state, not those in the record, so the state must hold the new name
// before the call. Returns the message to show, or nothing when the name may be used. Both the
// dialog's OK and the rename in the tree rely on it.
std::optional<QString> TfrmMain::EditRefusal(const TDecRecord& Declaration) {
    const int key = Declaration.Key;
    TScanOptions options;
    // Tells the scan which declaration is being edited; a new declaration has no key to give.
    options.Owner = key;
    std::optional<QString> refusal;
    switch (Declaration.DeclareType) {
    case dtProperty:
        if (DeclarationScan(*FTable, FPropName, options).NameFound)
            refusal = PropertyExistsMessage(FPropName);
        break;
    case dtMethod:
        // The same exemption Add Method passes to its scan.
        options.ExemptParent = ProceduresFolderKey;
        if (DeclarationScan(*FTable, FMethodName, options).NameFound)
            refusal = MethodExistsMessage(FMethodName);
        break;
    case dtMsgHandler:
    case dtOverrideMsg:
        // The form comes first, because the handler name scanned for below is built from the
        // message name.
        if (!IsMessageNameForm(FMsgName)) {
            refusal = MessageNameFormMessage();
            break;
        }
        // Only the constant is copied over; assigning the whole options would lose the Owner set
        // above.
        options.MsgConstant = MsgHandlerScanOptions(State()).MsgConstant;
        refusal =
            MsgHandlerRefusal(State(), DeclarationScan(*FTable, MsgHandlerName(FMsgName), options));
        break;
    case dtEvent:
        // Named like an event of the ancestor, the dialog has turned it into a redeclaration.
        if (FInheritedEvent || FStdEvent)
            refusal = EditedEventKindMessage(FEventName);
        else if (DeclarationScan(*FTable, FEventName, options).NameFound)
            refusal = EventExistsMessage(FEventName);
        break;
    default:
        break;
    }
    return refusal;
}

void TfrmMain::btnEditDeclClick(QObject* Sender) {
    TTreeNode* node = tvExplore->currentItem();
    if (!FTable || !node)
        return;
    // The body kept is the one in the editor: it goes into its record first.
    if (!SaveCodeChanges(Sender))
        return;
    // Kept as a number because the node itself may not outlive RestoreTree; the key finds its
    // successor afterwards.
    const int key = NodeKey(node);
    const std::optional<TDeclarationRecords> old = ReadDeclaration(*FTable, key);
    if (!old || !IsEditableDeclaration(old->Declaration.ImgIndex, old->Declaration.ParentKey,
                                       old->Declaration.DeclareType))
        return;
    const TDecRecord& declaration = old->Declaration;
    const int sectionImg = FolderImageOf(*FTable, declaration);
    const auto load = [&] { LoadDeclarationState(State(), *old, sectionImg); };

    // Planned at OK, after the check, so that the question can name what goes.
    std::optional<TDeclarationEdit> edit;
    // Runs at each OK. The name is checked first, so that a plan is made only for an accepted one,
    // and a plan that throws becomes a refusal shown while the dialog keeps what was typed. Each
    // successful plan replaces the one before it.
    const TOkCheck check = [&]() -> std::optional<QString> {
        if (std::optional<QString> refusal = EditRefusal(declaration))
            return refusal;
        try {
            edit = PlanDeclarationEdit(*FTable, State(), *old, sectionImg);
        } catch (...) {
            return CurrentExceptionMessage();
        }
        return std::nullopt;
    };
    const TOkQuestion question = [&] {
        // Reads the plan without testing it, so it may be asked only after a check that passed. An
        // edit that removes no code needs no question.
        return edit->RemovedCode.isEmpty() ||
               ConfirmYesNo(RemovedCodeQuestion(declaration.Name, edit->RemovedCode), mrNo) ==
                   mrYes;
    };

    // Stays as it is for a kind without a dialog, so that nothing is written for it.
    int result = mrCancel;
    switch (declaration.DeclareType) {
    case dtProperty:
        result = RunEditDialog(frmAddProp, check, question, load, State(), sectionImg, this);
        break;
    case dtMethod:
        result = RunEditDialog(frmAddMethod, check, question, load, State(), sectionImg, this);
        break;
    case dtMsgHandler:
    case dtOverrideMsg: {
        TScanOptions others;
        others.Owner = key;
        // The empty name is of no interest here: only the highest message constant is taken from
        // the scan, made with this declaration as its Owner.
        FMaxMsgConst = DeclarationScan(*FTable, QString(), others).MaxMsgConstant;
        result = RunEditDialog(frmAddMsg, check, question, load, State(), this);
        break;
    }
    case dtEvent: {
        // EditRefusal reads both flags while the dialog runs, so they are cleared only when this
        // block is left, by an exception too.
        const auto newEventMode = qScopeGuard([this] {
            FInheritedEvent = false;
            FStdEvent = false;
        });
        result =
            RunEditDialog(frmAddEvent, check, question, load, State(), EntryTexts(*tvInhEvents),
                          EntryTexts(*tvStdEvents), sectionImg, this);
        break;
    }
    default:
        break;
    }
    if (result != mrOk || !edit)
        return;

    // The editor's text is in the record already; what it shows next is the rewritten code.
    SetModified(false);
    // A failed write ends the command with its message; the tree is neither rebuilt nor its
    // selection moved.
    try {
        ApplyDeclarationEdit(*FTable, *edit);
    } catch (...) {
        ErrorBox(CurrentExceptionMessage());
        return;
    }
    RestoreTree();
    PageControlMain->setCurrentWidget(tbshtExplore);
    if (TTreeNode* edited = NodeOfKey(*tvExplore, key)) {
        tvExplore->setCurrentItem(edited);
        // Called directly as well, because setCurrentItem signals nothing when the node is already
        // current, and the rewritten code must still be shown.
        tvExploreChange(Sender, edited);
    }
}

void TfrmMain::tvExploreActivated(TTreeNode* Node) {
    // Enter and a double-click edit what Edit Declaration would; a folder just opens or closes.
    if (Node && Node == tvExplore->currentItem() && btnEditDecl->isEnabled())
        btnEditDeclClick(tvExplore);
}

void TfrmMain::CreateRenameInPlace() {
    // The tree is the parent and so deletes the delegate; setItemDelegate itself takes no
    // ownership.
    auto* delegate = new TRenameDelegate(*this, tvExplore);
    tvExplore->setItemDelegate(delegate);
    auto* rename = new QAction(tvExplore);
    rename->setObjectName(QStringLiteral("actRenameDecl"));
    rename->setShortcut(QKeySequence(Qt::Key_F2));
    // F2 works only while the tree has the focus, not while the user types in the code editor.
    rename->setShortcutContext(Qt::WidgetShortcut);
    tvExplore->addAction(rename);
    connect(rename, &QAction::triggered, this, [this, delegate] {
        ReportErrors([&] {
            TTreeNode* node = tvExplore->currentItem();
            // RenameDeclaration clears the modified mark without asking, so a pending edit is
            // settled here, before the name editor opens.
            if (!node || !btnEditDecl->isEnabled() || !SaveCodeChanges(tvExplore))
                return;
            const std::optional<TDeclarationRecords> old = ReadDeclaration(*FTable, NodeKey(node));
            if (!old)
                return;
            // Loaded only so that EditedName can read the name; RenameDeclaration loads the state
            // afresh.
            LoadDeclarationState(State(), *old, FolderImageOf(*FTable, old->Declaration));
            delegate->Start(NodeKey(node), EditedName(State(), old->Declaration.DeclareType));
            // Editable for this one edit: captions are never typed into otherwise.
            node->setFlags(node->flags() | Qt::ItemIsEditable);
            tvExplore->editItem(node);
            node->setFlags(node->flags() & ~Qt::ItemIsEditable);
        });
    });
}

// Reached from the event loop after the name editor has closed, so the table, the record and its
// kind are all tested again rather than taken over from the F2 action.
void TfrmMain::RenameDeclaration(int Key, const QString& Name) {
    if (!FTable)
        return;
    const std::optional<TDeclarationRecords> old = ReadDeclaration(*FTable, Key);
    if (!old || !IsEditableDeclaration(old->Declaration.ImgIndex, old->Declaration.ParentKey,
                                       old->Declaration.DeclareType))
        return;
    const TDecRecord& declaration = old->Declaration;
    const int kind = declaration.DeclareType;
    const int sectionImg = FolderImageOf(*FTable, declaration);
    LoadDeclarationState(State(), *old, sectionImg);
    const QString name = Name.trimmed();
    // For a handler the typed name is the message's, but the identifier that lands in the code is
    // the method name built from it, so that is the one tested.
    const QString identifier =
        kind == dtMsgHandler || kind == dtOverrideMsg ? MsgHandlerName(name) : name;
    if (!IsPascalIdentifier(identifier)) {
        ErrorBox(IdentifierProblem(identifier));
        return;
    }
    // Has to follow LoadDeclarationState, which would put the old name back.
    SetEditedName(State(), kind, name);
    // A new event named like one of the ancestor's would become its redeclaration.
    if (kind == dtEvent)
        FInheritedEvent = NamesAnEntry(EntryTexts(*tvInhEvents), name) ||
                          NamesAnEntry(EntryTexts(*tvStdEvents), name);
    // One flag is enough for a match in either list, since EditRefusal treats both flags alike. It
    // is cleared on each way out, the refusal below included.
    const auto newEventMode = qScopeGuard([this] { FInheritedEvent = false; });
    if (const std::optional<QString> refusal = EditRefusal(declaration)) {
        ErrorBox(*refusal);
        return;
    }
    SetModified(false);
    try {
        ApplyDeclarationEdit(*FTable, PlanDeclarationEdit(*FTable, State(), *old, sectionImg));
    } catch (...) {
        ErrorBox(CurrentExceptionMessage());
        return;
    }
    RestoreTree();
    if (TTreeNode* renamed = NodeOfKey(*tvExplore, Key)) {
        tvExplore->setCurrentItem(renamed);
        tvExploreChange(tvExplore, renamed);
    }
}
