// The event type catalogue, ancestor introspection and the event commands.
#include "wizard/frmKiv.h"

#include "wizard/EventParams.h"
#include "wizard/TreeNodes.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <array>

namespace {

// The event types that New Event offers by name, in the order the catalogue is built.
constexpr auto EventTypeNames = std::to_array<const char*>({
    "TMessageEvent",
    "TMouseMoveEvent",
    "TNotifyEvent",
    "TKeyPressEvent",
    "TDragDropEvent",
    "TDragOverEvent",
    "TEndDragEvent",
    "TKeyEvent",
    "TMouseEvent",
    "TStartDockEvent",
    "TStartDragEvent",
    "TDockDropEvent",
    "TDockOverEvent",
    "TGetSiteInfoEvent",
    "TUnDockEvent",
    "TAncestorNotFoundEvent",
    "TBandInfoEvent",
    "TBandMoveEvent",
    "TBandPaintEvent",
    "TBDECallbackEvent",
    "TCanResizeEvent",
    "TCloseEvent",
    "TConstrainedResizeEvent",
    "TDataChangeEvent",
    "TDataSetErrorEvent",
    "TDataSetNotifyEvent",
    "TDBGridClickEvent",
    "TDrawCellEvent",
    "TDrawColumnCellEvent",
    "TDrawDataCellEvent",
    "TDrawItemEvent",
    "TDrawPanelEvent",
    "TDrawSectionEvent",
    "TDrawTabEvent",
    "TDTParseInputEvent",
    "TSocketErrorEvent",
    "TExceptionEvent",
    "TFDApplyEvent",
    "TFieldGetTextEvent",
    "TFieldNotifyEvent",
    "TFieldSetTextEvent",
    "TFilterRecordEvent",
    "TFindMethodEvent",
    "TGetSocketEvent",
    "TGetThreadEvent",
    "THintEvent",
    "TIdleEvent",
    "TLoginEvent",
    "TLVChangeEvent",
    "TLVChangingEvent",
    "TLVColumnClickEvent",
    "TLVCompareEvent",
    "TLVDeletedEvent",
    "TLVDrawItemEvent",
    "TLVEditedEvent",
    "TLVEditingEvent",
    "TLVNotifyEvent",
    "TLVOwnerDataEvent",
    "TLVOwnerDataFindEvent",
    "TLVOwnerDataHintEvent",
    "TLVOwnerDataStateChangeEvent",
    "TLVSelectItemEvent",
    "TMeasureItemEvent",
    "TMenuChangeEvent",
    "TMenuDrawItemEvent",
    "TMenuMeasureItemEvent",
    "TMouseWheelEvent",
    "TMouseWheelUpDownEvent",
    "TMovedEvent",
    "TOnGetMonthInfoEvent",
    "TPageScrollEvent",
    "TPasswordEvent",
    "TProgressEvent",
    "TRichEditResizeEvent",
    "TScrollEvent",
    "TSectionNotifyEvent",
    "TSectionTrackEvent",
    "TSelectCellEvent",
    "TSetEditEvent",
    "TSetNameEvent",
    "TShortCutEvent",
    "TShowHintEvent",
    "TErrorEvent",
    "TSocketEvent",
    "TSocketEventEvent",
    "TSocketNotifyEvent",
    "TTabChangingEvent",
    "TTabGetImageEvent",
    "TThreadNotifyEvent",
    "TTVChangedEvent",
    "TTVChangingEvent",
    "TTVCollapsingEvent",
    "TTVCompareEvent",
    "TTVCustomDrawEvent",
    "TTVEditedEvent",
    "TTVEditingEvent",
    "TTVExpandedEvent",
    "TTVExpandingEvent",
    "TUDChangingEvent",
    "TUDClickEvent",
    "TUpdateErrorEvent",
    "TUpdateRecordEvent",
});

} // namespace

void TfrmMain::FillEventTypes() {
    const TTypeCatalogue& catalogue = Catalogue(FTarget);
    if (FTarget != tgVcl) {
        // Another library's catalogue holds the event types of its palette: all of them.
        for (const auto& type : catalogue.Types()) {
            if (type->Kind == tkMethod)
                AddType(type.get());
        }
        return;
    }
    for (const char* name : EventTypeNames) {
        if (PTypeInfo info = catalogue.FindType(QString::fromLatin1(name)))
            AddType(info);
    }
}

void TfrmMain::SetTarget(TTarget Target) {
    if (Target == FTarget)
        return;
    FTarget = Target;
    if (FEventTypes) {
        FEventTypes->Items.clear();
        FillEventTypes();
    }
}

void TfrmMain::AddType(PTypeInfo TypeInfo) {
    if (TypeInfo)
        FEventTypes->Items.emplace_back(TypeInfo->Name, TypeInfo);
}

void TfrmMain::FreeEventTypes() {
    FEventTypes.reset();
}

void TfrmMain::GetInhProps(TClass Class, TTypeKinds Kinds, QStringList& List) {
    List.clear();
    if (!Class)
        return;
    std::vector<PPropInfo> props;
    const int count = GetPropList(ClassInfo(Class), Kinds, props);
    List = PropertyEntries(props, count);
}

void TfrmMain::GetStdEvents() {
    const QStringList candidates = StdEventCandidates(
        GetClass(FTarget, FAncestorName), GetClass(FTarget, QStringLiteral("TComponent")),
        GetClass(FTarget, QStringLiteral("TControl")),
        GetClass(FTarget, QStringLiteral("TWinControl")), FTarget);
    if (candidates.isEmpty())
        return;
    QStringList published;
    for (QTreeWidgetItemIterator it(tvInhEvents); *it; ++it)
        published << (*it)->text(0);
    for (const QString& entry : UnpublishedEvents(candidates, published))
        tvStdEvents->addTopLevelItem(NewNode(entry, 0, img::Property));
}

QString TfrmMain::GetEventParams(PTypeInfo TypeInfo) {
    const TEventParams params = DeriveEventParams(TypeInfo);
    FParamsFromType = params.FromType;
    // Another kind of type leaves the argument lists of the previous event type in place.
    if (params.FromType) {
        FInheritedCallArgs = params.InheritedCallArgs;
        FEventCallArgs = params.EventCallArgs;
    }
    return params.ParamText;
}

QString TfrmMain::GetHandlerName(const QString& EventName, const QString& ParamText) const {
    return HandlerName(EventName, ParamText);
}

// The event commands arrive with the Add Event dialog.
void TfrmMain::AddEventNodes() {
}
void TfrmMain::btnNewEventClick(QObject*) {
}
void TfrmMain::tvInhEventsDblClick(QObject*) {
}
void TfrmMain::tvStdEventsDblClick(QObject*) {
}
