// Ancestor introspection and the event commands.
#include "wizard/frmKiv.h"

#include "wizard/EventParams.h"
#include "wizard/TreeNodes.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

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
        GetClass(FAncestorName), GetClass(QStringLiteral("TComponent")),
        GetClass(QStringLiteral("TControl")), GetClass(QStringLiteral("TWinControl")));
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
