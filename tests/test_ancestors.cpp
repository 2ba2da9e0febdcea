// The main window's introspection of the ancestor, over a small catalogue of our own.
#include "support/TestCatalogue.h"
#include "support/WidgetTexts.h"
#include "wizard/frmKiv.h"

#include "wizard/TreeNodes.h"

#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The classes branch below TComponent into a windowed, a graphic and a non-visual line, one for
// each answer the window can give. TWindowedChild publishes nothing itself, so whatever is listed
// for it was gathered from its ancestors: Name and Tag from TComponent, the rest from TWindowed.
const char* const Classes = R"(
type Integer integer System
type TAlign enumeration Controls
type TComponentName lstring Classes
event TNotifyEvent Classes = Sender: TObject
event TValuesEvent MyUnit = Sender: TObject; const Values: array of Integer; var Done: Boolean
type Boolean enumeration System

class TObject nil System
class TPersistent TObject Classes
class TComponent TPersistent Classes
  Name: TComponentName
  Tag: Integer
class TControl TComponent Controls
class TWinControl TControl Controls
class TGraphicControl TControl Controls
class TTimerLike TComponent MyUnit
  OnTimer: TNotifyEvent
class TWindowed TWinControl MyUnit
  Align: TAlign
  OnClick: TNotifyEvent
  OnValues: TValuesEvent
class TWindowedChild TWindowed MyUnit
class TPainted TGraphicControl MyUnit
)";

class IntrospectionTest : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so the window also goes before the catalogue does.
    ScopedCatalogue catalogue{Classes}; // before the window: its creation reads the catalogue
    std::unique_ptr<TfrmMain> form = std::make_unique<TfrmMain>();
    // Bound to the window's own state, so it must stay declared after form: members are
    // initialised in the order of their declaration.
    TWizardState& probe = form->State();

    // What opening a project puts in the Events page before the standard events are listed.
    void ShowInheritedEvents(const QString& ancestor) {
        // Entries are added to whatever the page already holds; a second call in one test would
        // leave both ancestors' events there.
        QStringList events;
        form->GetInhProps(GetClass(ancestor), tkMethods, events);
        for (const QString& entry : events)
            form->tvInhEvents->addTopLevelItem(NewNode(entry, 0, img::Property));
    }

    // The answer depends on tvInhEvents too, since events already shown there are left out. A test
    // that wants that effect must fill the page before this call.
    QStringList StdEventsFor(const QString& ancestor) {
        probe.FAncestorName = ancestor;
        form->GetStdEvents();
        return Texts(form->tvStdEvents);
    }
};

TEST_F(IntrospectionTest, InheritedPropertiesAndEventsAreSplitByKindIntoAClearedList) {
    QStringList list{QStringLiteral("stale entry")};
    form->GetInhProps(GetClass(QStringLiteral("TWindowedChild")), tkProperties, list);
    // Ancestors come first. OnClick and OnValues are missing because their types are method types,
    // which tkProperties leaves out.
    EXPECT_EQ(list, QStringList({"Name: TComponentName", "Tag: Integer", "Align: TAlign"}));

    form->GetInhProps(GetClass(QStringLiteral("TWindowedChild")), tkMethods, list);
    EXPECT_EQ(list, QStringList({"OnClick: TNotifyEvent", "OnValues: TValuesEvent"}));

    // The list still holds two events from the call before, so an empty result shows that it is
    // cleared even when nothing is found.
    form->GetInhProps(GetClass(QStringLiteral("TControl")), tkMethods, list);
    EXPECT_TRUE(list.isEmpty());
}

TEST_F(IntrospectionTest, WindowedAncestorIsOfferedTheStandardEventsItDoesNotPublish) {
    ShowInheritedEvents(QStringLiteral("TWindowedChild"));
    // A windowed ancestor can be offered sixteen events. OnClick is already on the inherited page,
    // which leaves these fifteen; OnValues matches no standard event and takes nothing away.
    EXPECT_EQ(
        StdEventsFor(QStringLiteral("TWindowedChild")),
        QStringList({"OnDblClick: TNotifyEvent", "OnDragDrop: TDragDropEvent",
                     "OnDragOver: TDragOverEvent", "OnEndDock: TEndDragEvent",
                     "OnEndDrag: TEndDragEvent", "OnEnter: TNotifyEvent", "OnExit: TNotifyEvent",
                     "OnKeyDown: TKeyEvent", "OnKeyPress: TKeyPressEvent", "OnKeyUp: TKeyEvent",
                     "OnMouseDown: TMouseEvent", "OnMouseMove: TMouseMoveEvent",
                     "OnMouseUp: TMouseEvent", "OnStartDock: TStartDockEvent",
                     "OnStartDrag: TStartDragEvent"}));
    const QTreeWidgetItem* node = form->tvStdEvents->topLevelItem(0);
    EXPECT_EQ(NodeImage(node), img::Property);
    EXPECT_FALSE(node->icon(0).isNull());
    EXPECT_EQ(node->childCount(), 0);
}

TEST_F(IntrospectionTest, ControlThatIsNotWindowedGetsNoFocusOrKeyboardEvents) {
    // The inherited page is empty here, so OnClick is offered. Against the sixteen of a windowed
    // ancestor, OnEnter, OnExit and the three key events are gone: eleven remain.
    EXPECT_EQ(StdEventsFor(QStringLiteral("TPainted")),
              QStringList({"OnClick: TNotifyEvent", "OnDblClick: TNotifyEvent",
                           "OnDragDrop: TDragDropEvent", "OnDragOver: TDragOverEvent",
                           "OnEndDock: TEndDragEvent", "OnEndDrag: TEndDragEvent",
                           "OnMouseDown: TMouseEvent", "OnMouseMove: TMouseMoveEvent",
                           "OnMouseUp: TMouseEvent", "OnStartDock: TStartDockEvent",
                           "OnStartDrag: TStartDragEvent"}));
}

TEST_F(IntrospectionTest, NonVisualOrUnknownAncestorGetsNoStandardEvents) {
    // TPersistent's walk reaches the root without meeting one of the three classes.
    for (const char* ancestor : {"TTimerLike", "TComponent", "TPersistent", "TNoSuchClass", ""}) {
        // Emptied by hand so that each ancestor is judged on what its own call adds.
        form->tvStdEvents->clear();
        EXPECT_TRUE(StdEventsFor(QString::fromLatin1(ancestor)).isEmpty()) << ancestor;
    }
}

TEST_F(IntrospectionTest, PublishedEventsAreMatchedByWholeEntryIgnoringCase) {
    // Only the first entry equals a standard one when case is ignored. The others differ in the
    // type, lack the type, or end in a space, and so hide nothing.
    for (const char* entry :
         {"onclick: tnotifyevent", "OnDblClick: TMouseEvent", "OnEnter", "OnExit: TNotifyEvent "})
        form->tvInhEvents->addTopLevelItem(NewNode(QString::fromLatin1(entry), 0, img::Property));
    const QStringList offered = StdEventsFor(QStringLiteral("TWindowed"));
    EXPECT_FALSE(offered.contains(QStringLiteral("OnClick: TNotifyEvent")));
    EXPECT_TRUE(offered.contains(QStringLiteral("OnDblClick: TNotifyEvent")));
    EXPECT_TRUE(offered.contains(QStringLiteral("OnEnter: TNotifyEvent")));
    EXPECT_TRUE(offered.contains(QStringLiteral("OnExit: TNotifyEvent")));
    // Sixteen less OnClick.
    EXPECT_EQ(offered.size(), 15);
}

TEST_F(IntrospectionTest, EventParamsFromTheCatalogueAndNothingChangedForOtherKinds) {
    const QString params =
        form->GetEventParams(Catalogue().FindType(QStringLiteral("TValuesEvent")));
    // Sender is left out of the text, and the two spaces before "array of" are part of the
    // expected result.
    EXPECT_EQ(params, QStringLiteral("(const Values:  array of Integer; var Done: Boolean)"));
    EXPECT_TRUE(probe.FParamsFromType);
    EXPECT_EQ(probe.FInheritedCallArgs, QStringLiteral("(Values, Done)"));
    // Self takes the place of Sender; the inherited call has no such argument.
    EXPECT_EQ(probe.FEventCallArgs, QStringLiteral("(Self, Values, Done)"));

    // A type that is no event clears the flag but leaves both argument lists as the last event set
    // them, so the flag must be read before the lists are used.
    EXPECT_TRUE(form->GetEventParams(Catalogue().FindType(QStringLiteral("TAlign"))).isEmpty());
    EXPECT_FALSE(probe.FParamsFromType);
    EXPECT_EQ(probe.FInheritedCallArgs, QStringLiteral("(Values, Done)"));
    EXPECT_EQ(probe.FEventCallArgs, QStringLiteral("(Self, Values, Done)"));

    // Sender alone: the lists are replaced, the inherited one by empty text.
    EXPECT_TRUE(
        form->GetEventParams(Catalogue().FindType(QStringLiteral("TNotifyEvent"))).isEmpty());
    // The returned text is empty here as it was for TAlign; the flag alone tells the two cases
    // apart.
    EXPECT_TRUE(probe.FParamsFromType);
    EXPECT_TRUE(probe.FInheritedCallArgs.isEmpty());
    EXPECT_EQ(probe.FEventCallArgs, QStringLiteral("(Self)"));
}

} // namespace
