// The event type catalogue, ancestor introspection and the event commands.
#include "wizard/frmKiv.h"

#include "core/EventParams.h"
#include "core/Project.h"
#include "dialogs/AddEvent.h"
#include "platform/Prompts.h"
#include "wizard/TreeNodes.h"

#include <QLabel>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

void TfrmMain::FillEventTypes() {
    const TTypeCatalogue& catalogue = Catalogue(FTarget);
    const QStringList& offered = catalogue.List(clEventTypes);
    for (const QString& name : offered)
        AddType(catalogue.FindType(name));
    // A catalogue without the list holds the event types of its palette: all of them.
    if (offered.isEmpty()) {
        for (const auto& type : catalogue.Types()) {
            if (type->Kind == tkMethod)
                AddType(type.get());
        }
    }
}

void TfrmMain::SetTarget(TTarget Target) {
    // Also for the same target: the texts were the Delphi host's while no project was open.
    const auto showTexts = qScopeGuard([this] { ShowTargetTexts(true); });
    if (Target == FTarget)
        return;
    FTarget = Target;
    if (FEventTypes) {
        FEventTypes->Items.clear();
        FillEventTypes();
    }
}

// A null type is ignored. The entry keeps the pointer beside the name without owning the type,
// which belongs to its catalogue.
void TfrmMain::AddType(PTypeInfo TypeInfo) {
    if (TypeInfo)
        FEventTypes->Items.emplace_back(TypeInfo->Name, TypeInfo);
}

// Leaves a null pointer behind, which SetTarget checks before it refills.
void TfrmMain::FreeEventTypes() {
    FEventTypes.reset();
}

void TfrmMain::GetInhProps(TClass Class, TTypeKinds Kinds, QStringList& List) {
    // Cleared before the class is tested, so a null class gives an empty list and not the entries
    // of an earlier call.
    List.clear();
    if (!Class)
        return;
    std::vector<PPropInfo> props;
    const int count = GetPropList(ClassInfo(Class), Kinds, props);
    List = PropertyEntries(props, count);
}

void TfrmMain::GetStdEvents() {
    lblNoStdEvents->clear();
    const QStringList candidates = StdEventCandidates(
        GetClass(FTarget, FAncestorName), GetClass(FTarget, QStringLiteral("TComponent")),
        GetClass(FTarget, QStringLiteral("TControl")),
        GetClass(FTarget, QStringLiteral("TWinControl")), FTarget);
    if (candidates.isEmpty())
        return;
    QStringList published;
    for (QTreeWidgetItemIterator it(tvInhEvents); *it; ++it)
        published << (*it)->text(0);
    const QStringList unpublished = UnpublishedEvents(candidates, published);
    for (const QString& entry : unpublished)
        tvStdEvents->addTopLevelItem(NewNode(entry, 0, img::Property));
    // An empty list would look like a fault.
    if (unpublished.isEmpty())
        lblNoStdEvents->setText(FAncestorName + QStringLiteral(" publishes every standard event"));
    UpdateStdEventsNote();
}

QString TfrmMain::GetEventParams(PTypeInfo TypeInfo) {
    return ApplyEventParams(State(), TypeInfo);
}

QString TfrmMain::GetHandlerName(const QString& EventName, const QString& ParamText) const {
    return HandlerName(EventName, ParamText);
}

namespace {

// The iterator visits nested nodes as well as top-level ones, each parent before its children.
QStringList NodeTexts(QTreeWidget& tree) {
    QStringList texts;
    for (QTreeWidgetItemIterator it(&tree); *it; ++it)
        texts << (*it)->text(0);
    return texts;
}

} // namespace

std::optional<QString> TfrmMain::EventNameRefusal() {
    if (TProject(*FTable).Scan(FEventName).NameFound)
        return EventExistsMessage(FEventName);
    return std::nullopt;
}

int TfrmMain::ShowAddEvent() {
    // Checked by the dialog's OK, so that a name in use is changed there with nothing typed lost.
    return RunCheckedDialog(
        frmAddEvent, [this] { return EventNameRefusal(); }, State(), NodeTexts(*tvInhEvents),
        NodeTexts(*tvStdEvents), NodeImage(tvExplore->currentItem()), this);
}

void TfrmMain::AddEventNodes() {
    if (!FTable)
        return;
    if (const std::optional<QString> refusal = EventNameRefusal()) {
        ErrorBox(*refusal);
        return;
    }
    // The records replace the editor's text: an edit the user chose not to save before the
    // dialog goes with it, and the selections below ask no second question about it.
    SetModified(false);
    const TDispatchMethod* dispatch =
        FInheritedEvent && FAncestorClass
            ? Catalogue(FTarget).FindDispatch(FAncestorClass, FEventName)
            : nullptr;
    const TAddEventRecords records = AddEventRecords(State(), dispatch);
    FEventHandler = records.EventHandler;

    TTreeNode* folder =
        records.Published ? SectionNode(*tvExplore, TSection::Published) : tvExplore->currentItem();
    // Without the event's own folder its dependants would belong to nothing.
    if (!folder)
        return;
    // Two events fired by one method (EndEditing fires both OnEdited and OnEditingEnd) share
    // its override: the first one overridden wrote it, and the project writes it once.
    TEventKeys keys;
    if (!WriteCommand([&] { keys = TProject(*FTable).AddEvent(records, NodeKey(folder)); }))
        return;

    TTreeNode* eventNode = AddRecordNode(folder, records.EventProperty, keys.EventProperty);
    AlphaSort(folder);
    if (records.StorageField) {
        TTreeNode* privateNode = SectionNode(*tvExplore, TSection::Private);
        AddRecordNode(privateNode, *records.StorageField, keys.StorageField);
        AlphaSort(privateNode);
    }
    TTreeNode* protectedNode = SectionNode(*tvExplore, TSection::Protected);
    if (records.DispatchMethod)
        AddRecordNode(protectedNode, *records.DispatchMethod, keys.DispatchMethod);
    AlphaSort(protectedNode);
    if (!eventNode)
        return;

    PageControlMain->setCurrentWidget(tbshtExplore);
    tvExplore->setCurrentItem(eventNode);
    tvExploreChange(tvExplore, eventNode);
}

void TfrmMain::btnNewEventClick(QObject* Sender) {
    // The new records replace the editor's text: what the user typed there is saved first, and
    // an edit that cannot be stored stays in the editor rather than giving way.
    if (!SaveCodeChanges(Sender))
        return;
    FEventName.clear();
    FEventType.clear();
    FEventParams.clear();
    FEventHandler.clear();
    FInheritedEvent = false;
    FStdEvent = false;
    if (ShowAddEvent() == mrOk)
        AddEventNodes();
}

void TfrmMain::RedeclareEvent(QObject* Sender, QTreeWidget& List, bool Standard) {
    TTreeNode* node = List.currentItem();
    if (!node || !node->isSelected())
        return;
    // The one question about an edit in the editor, before the dialog.
    if (!SaveCodeChanges(Sender))
        return;
    // The redeclaration modes end with the dialog, however it ends.
    const auto reset = qScopeGuard([this] {
        FInheritedEvent = false;
        FStdEvent = false;
    });
    FInheritedEvent = !Standard;
    FStdEvent = Standard;
    FEventParams.clear();
    const TEntryParts entry = SplitEntry(node->text(0));
    FEventName = entry.Name;
    FEventType = entry.Type;
    // The method the ancestor fires the event through, where it has one.
    const TDispatchMethod* dispatch =
        FAncestorClass ? Catalogue(FTarget).FindDispatch(FAncestorClass, FEventName) : nullptr;
    FEventHandler = EventHandlerText(dispatch, FEventName, FEventParams, false);
    if (ShowAddEvent() == mrOk)
        AddEventNodes();
}

// False selects the inherited mode, in which AddEventNodes also looks up the ancestor's dispatch
// method.
void TfrmMain::tvInhEventsDblClick(QObject* Sender) {
    RedeclareEvent(Sender, *tvInhEvents, false);
}

// True leaves FInheritedEvent off, so AddEventNodes hands no dispatch method to AddEventRecords,
// even if RedeclareEvent found one for the handler's name.
void TfrmMain::tvStdEventsDblClick(QObject* Sender) {
    RedeclareEvent(Sender, *tvStdEvents, true);
}
