// Edit Declaration: a declaration changed through its own Add dialog, the code written for it
// kept.
#include "wizard/frmKiv.h"

#include "dialogs/AddEvent.h"
#include "dialogs/AddMethod.h"
#include "dialogs/AddMsg.h"
#include "dialogs/AddProp.h"
#include "platform/Errors.h"
#include "platform/Prompts.h"
#include "wizard/EditDeclaration.h"
#include "wizard/Fields.h"
#include "wizard/TreeNodes.h"

#include <QAction>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

QStringList EntryTexts(QTreeWidget& tree) {
    QStringList texts;
    for (QTreeWidgetItemIterator it(&tree); *it; ++it)
        texts << (*it)->text(0);
    return texts;
}

TTreeNode* NodeOfKey(QTreeWidget& tree, int key) {
    for (QTreeWidgetItemIterator it(&tree); *it; ++it) {
        if (NodeKey(*it) == key)
            return *it;
    }
    return nullptr;
}

} // namespace

std::optional<QString> TfrmMain::EditRefusal(const TDecRecord& Declaration) {
    const int key = Declaration.Key;
    TScanOptions options;
    options.Owner = key;
    std::optional<QString> refusal;
    switch (Declaration.DeclareType) {
    case dtProperty:
        if (DeclarationScan(*FTable, FPropName, options).NameFound)
            refusal = PropertyExistsMessage(FPropName);
        break;
    case dtMethod:
        options.ExemptParent = ProceduresFolderKey;
        if (DeclarationScan(*FTable, FMethodName, options).NameFound)
            refusal = MethodExistsMessage(FMethodName);
        break;
    case dtMsgHandler:
    case dtOverrideMsg:
        if (!IsMessageNameForm(FMsgName)) {
            refusal = MessageNameFormMessage();
            break;
        }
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
    LocateKey(key); // the scan moved the cursor off the selected record
    return refusal;
}

void TfrmMain::btnEditDeclClick(QObject* Sender) {
    TTreeNode* node = tvExplore->currentItem();
    if (!FTable || !node)
        return;
    // The body kept is the one in the editor: it goes into its record first.
    if (!SaveCodeChanges(Sender))
        return;
    const int key = NodeKey(node);
    const std::optional<TDeclarationRecords> old = ReadDeclaration(*FTable, key);
    const auto backOnRecord = qScopeGuard([this, key] { LocateKey(key); });
    if (!old || !IsEditableDeclaration(old->Declaration.ImgIndex, old->Declaration.ParentKey,
                                       old->Declaration.DeclareType))
        return;
    const TDecRecord& declaration = old->Declaration;
    const int sectionImg = FolderImageOf(*FTable, declaration);
    const auto load = [&] { LoadDeclarationState(State(), *old, sectionImg); };

    // Planned at OK, after the check, so that the question can name what goes.
    std::optional<TDeclarationEdit> edit;
    const TOkCheck check = [&]() -> std::optional<QString> {
        if (std::optional<QString> refusal = EditRefusal(declaration))
            return refusal;
        try {
            edit = PlanDeclarationEdit(*FTable, State(), *old, sectionImg);
        } catch (...) {
            LocateKey(key);
            return CurrentExceptionMessage();
        }
        LocateKey(key);
        return std::nullopt;
    };
    const TOkQuestion question = [&] {
        return edit->RemovedCode.isEmpty() ||
               ConfirmYesNo(RemovedCodeQuestion(declaration.Name, edit->RemovedCode), mrNo) ==
                   mrYes;
    };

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
        FMaxMsgConst = DeclarationScan(*FTable, QString(), others).MaxMsgConstant;
        LocateKey(key);
        result = RunEditDialog(frmAddMsg, check, question, load, State(), this);
        break;
    }
    case dtEvent: {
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
        tvExploreChange(Sender, edited);
    }
}

void TfrmMain::tvExploreActivated(TTreeNode* Node) {
    // Enter and a double-click edit what Edit Declaration would; a folder just opens or closes.
    if (Node && Node == tvExplore->currentItem() && btnEditDecl->isEnabled())
        btnEditDeclClick(tvExplore);
}
