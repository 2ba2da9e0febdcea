// The Lazarus component library's catalogue as the program ships it: it loads with the same
// loader as the Delphi 4 one and answers for the LCL's own classes, units and types. That it
// equals the LCL's type information is the test lcl_catalogue_equals_rtti (scripts/).
#include "platform/TypInfo.h"

#include <QSet>

#include "support/TestCatalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Checks the Lazarus catalogue against known facts about its classes, property types, event types,
// packages and dispatch methods, then checks the parser's "dispatch ... none" lines on small
// texts. The LCL tests share one catalogue, loaded by Lcl on first use and read through a const
// reference. Chain and ParamTexts turn its linked records into string lists, so one comparison
// covers a whole ancestry or signature. PublishedEvents serves the sweep that matches each
// dispatch line with the classes publishing its event. The CatalogueNoDispatch tests parse their
// own text and need no shipped file.
std::string S(const QString& s) {
    return s.toStdString();
}

const TTypeCatalogue& Lcl() {
    // Loaded on the first call and kept for the rest of the run, so pointers to its classes, types
    // and dispatch lines stay valid across tests. If loading throws, the static stays
    // uninitialised and the next call tries again.
    static const std::unique_ptr<TTypeCatalogue> catalogue = std::make_unique<TTypeCatalogue>(
        TTypeCatalogue::LoadFile(QString::fromLatin1(LclCatalogue)));
    return *catalogue;
}

// Follows ClassParent until it is null, so the class itself comes first and the root last: TTimer
// starts with "TTimer/ExtCtrls" and ends with "TObject/System". A null class gives an empty list.
QStringList Chain(TClass cls) {
    QStringList names;
    for (TClass c = cls; c; c = c->ClassParent)
        names << c->ClassName + QLatin1Char('/') + c->UnitName;
    return names;
}

// Writes a parameter as Pascal source does. A Key of type Word with pfVar set gives "var Key:
// Word"; with none of the three flags there is no prefix, as in "Sender: TObject".
QString ParamText(const TParamInfo& p) {
    QString s;
    if (p.Flags & pfVar)
        s += QLatin1String("var ");
    if (p.Flags & pfConst)
        s += QLatin1String("const ");
    if (p.Flags & pfOut)
        s += QLatin1String("out ");
    return s + p.ParamName + QLatin1String(": ") + p.TypeName;
}

// Keeps the declared order. The result type is not part of the list, so the event test compares it
// separately.
QStringList ParamTexts(PTypeInfo t) {
    QStringList list;
    for (const TParamInfo& p : t->Params)
        list << ParamText(p);
    return list;
}

} // namespace

TEST(LclCatalogue, LoadsAsAWholeWithTheLibrarysClassesUnderTPersistent) {
    const TTypeCatalogue& c = Lcl();
    // An exact count, so adding or dropping a class in the shipped catalogue means changing this
    // number too. The u suffix keeps the comparison with the unsigned size free of mixed signs.
    EXPECT_EQ(c.Classes().size(), 197u);
    TClass persistent = c.FindClass(QStringLiteral("TPersistent"));
    ASSERT_TRUE(persistent);
    for (const auto& cls : c.Classes()) {
        // TObject lies above TPersistent and cannot inherit from it, and TPersistent itself is the
        // yardstick, so these two are left out.
        if (cls->ClassName != QLatin1String("TObject") && cls.get() != persistent) {
            EXPECT_TRUE(cls->InheritsFrom(persistent)) << S(cls->ClassName);
        }
        for (const TPropInfo& p : cls->OwnProps) {
            // Asserted because the next line reads through PropType. A null here would be a
            // property whose type was not resolved.
            ASSERT_TRUE(p.PropType) << S(cls->ClassName + QLatin1Char('.') + p.Name);
            if (p.PropType->Kind == tkMethod) {
                EXPECT_FALSE(p.PropType->Params.empty()) << S(p.PropType->Name);
            }
        }
    }
    // The Delphi 4 catalogue stays the program's own.
    EXPECT_EQ(QString::fromLatin1(ShippedCatalogue), QStringLiteral(":/data/vcl.cat"));
}

TEST(LclCatalogue, AnswersWithTheLclsOwnUnitsAndAncestors) {
    const TTypeCatalogue& c = Lcl();
    struct TCase {
        const char* Class;
        QStringList Chain;
    };
    // Each chain is given in full up to TObject, so a missing link, a wrong parent or a wrong unit
    // at any level fails the row.
    const TCase cases[] = {
        {"TEdit",
         {"TEdit/StdCtrls", "TCustomEdit/StdCtrls", "TWinControl/Controls", "TControl/Controls",
          "TLCLComponent/LCLClasses", "TComponent/Classes", "TPersistent/Classes",
          "TObject/System"}},
        {"TTimer",
         {"TTimer/ExtCtrls", "TCustomTimer/CustomTimer", "TComponent/Classes",
          "TPersistent/Classes", "TObject/System"}},
        // The FCL's process unit names itself in lower case, and its type information so.
        {"TAsyncProcess",
         {"TAsyncProcess/AsyncProcess", "TProcessUTF8/UTF8Process", "TProcess/process",
          "TComponent/Classes", "TPersistent/Classes", "TObject/System"}},
        {"TDBGrid",
         {"TDBGrid/DBGrids", "TCustomDbGrid/DBGrids", "TCustomGrid/Grids",
          "TCustomControl/Controls", "TWinControl/Controls", "TControl/Controls",
          "TLCLComponent/LCLClasses", "TComponent/Classes", "TPersistent/Classes",
          "TObject/System"}},
    };
    for (const TCase& t : cases) {
        TClass cls = c.FindClass(QString::fromLatin1(t.Class));
        ASSERT_TRUE(cls) << t.Class;
        // The whole lists are compared, so a failure prints both chains and shows where they part.
        EXPECT_EQ(Chain(cls), t.Chain) << t.Class;
    }
}

TEST(LclCatalogue, PublishedPropertiesComeAncestorsFirstWithTheirDeclaredTypes) {
    const TTypeCatalogue& c = Lcl();
    TClass edit = c.FindClass(QStringLiteral("TEdit"));
    ASSERT_TRUE(edit);
    std::vector<PPropInfo> props;
    // Asserting more than two entries makes the reads of props[0] and props[1] below valid. The
    // vector holds pointers to records, not copies of them.
    ASSERT_GT(GetPropList(edit->TypeInfo, tkProperties, props), 2);
    // Name and Tag belong to TComponent, far above TEdit, so finding them at the front shows that
    // ancestors' properties precede the class's own.
    EXPECT_EQ(props[0]->Name, QStringLiteral("Name"));
    EXPECT_EQ(props[1]->Name, QStringLiteral("Tag"));
    struct TCase {
        const char* Name;
        const char* Type;
        TTypeKind Kind;
        const char* Unit;
    };
    // Aliases keep their own names (TColor is the LCL's TGraphicsColor): what a developer writes.
    const TCase cases[] = {
        {"Tag", "PtrInt", tkInt64, "System"},
        {"Text", "TCaption", tkLString, "Controls"},
        {"TextHint", "TTranslateString", tkLString, "LCLType"},
        {"Color", "TColor", tkInteger, "Graphics"},
        {"Anchors", "TAnchors", tkSet, "Controls"},
        {"PasswordChar", "Char", tkChar, "System"},
        {"Font", "TFont", tkClass, "Graphics"},
    };
    for (const TCase& t : cases) {
        auto it = std::find_if(props.begin(), props.end(),
                               [&t](PPropInfo p) { return p->Name == QLatin1String(t.Name); });
        // Asserted because the checks below dereference the iterator, which must not be the end.
        ASSERT_NE(it, props.end()) << t.Name;
        EXPECT_EQ((*it)->PropType->Name, QLatin1String(t.Type)) << t.Name;
        EXPECT_EQ((*it)->PropType->Kind, t.Kind) << t.Name;
        EXPECT_EQ((*it)->PropType->UnitName, QLatin1String(t.Unit)) << t.Name;
    }
    // The second filter takes the events, which are properties with a method type; they are
    // fetched into a list of their own.
    std::vector<PPropInfo> events;
    GetPropList(edit->TypeInfo, tkMethods, events);
    QStringList names;
    for (PPropInfo p : events)
        names << p->Name;
    for (const char* name : {"OnChange", "OnKeyDown", "OnUTF8KeyPress", "OnEditingDone"})
        EXPECT_TRUE(names.contains(QLatin1String(name))) << name;
}

TEST(LclCatalogue, EventTypesHaveTheLclsParameters) {
    const TTypeCatalogue& c = Lcl();
    struct TCase {
        const char* Name;
        const char* Unit;
        QStringList Params;
        // An empty string stands for a procedure, which has no result type;
        // TAlignInsertBeforeEvent is the one function in the table.
        const char* Result;
    };
    const TCase cases[] = {
        {"TNotifyEvent", "Classes", {"Sender: TObject"}, ""},
        {"TKeyEvent", "Controls", {"Sender: TObject", "var Key: Word", "Shift: TShiftState"}, ""},
        {"TUTF8KeyPressEvent", "Controls", {"Sender: TObject", "var UTF8Key: TUTF8Char"}, ""},
        {"TDrawItemEvent",
         "StdCtrls",
         {"Control: TWinControl", "Index: Integer", "ARect: TRect", "State: TOwnerDrawState"},
         ""},
        {"TAlignInsertBeforeEvent",
         "Controls",
         {"Sender: TWinControl", "Control1: TControl", "Control2: TControl"},
         "Boolean"},
    };
    for (const TCase& t : cases) {
        PTypeInfo type = c.FindType(QString::fromLatin1(t.Name));
        ASSERT_TRUE(type) << t.Name;
        EXPECT_EQ(type->Kind, tkMethod) << t.Name;
        EXPECT_EQ(type->UnitName, QLatin1String(t.Unit)) << t.Name;
        // Names, types, var prefixes and order are compared in one go: TKeyEvent must give
        // "Sender: TObject", "var Key: Word", "Shift: TShiftState".
        EXPECT_EQ(ParamTexts(type), t.Params) << t.Name;
        EXPECT_EQ(type->ResultType, QLatin1String(t.Result)) << t.Name;
    }
}

TEST(LclCatalogue, ANameTwoUnitsDeclareMeansTheCommonOneUnqualified) {
    const TTypeCatalogue& c = Lcl();
    // Both Types and Classes declare a TRect. The bare name must find the one in Types, while the
    // one in Classes is reached by putting its unit in front.
    PTypeInfo plain = c.FindType(QStringLiteral("TRect"));
    PTypeInfo classes = c.FindType(QStringLiteral("Classes.TRect"));
    ASSERT_TRUE(plain && classes);
    EXPECT_EQ(plain->UnitName, QStringLiteral("Types"));
    EXPECT_EQ(classes->UnitName, QStringLiteral("Classes"));
    EXPECT_EQ(c.FindType(QStringLiteral("TOwnerDrawState"))->UnitName, QStringLiteral("StdCtrls"));
}

TEST(LclCatalogue, ThePackageInstallsThePaletteComponentsInRegistrationOrder) {
    const TTypeCatalogue& c = Lcl();
    // Asserted so that the reference to the first package on the next line is valid.
    ASSERT_EQ(c.Packages().size(), 1u);
    const TPackageInfo& lcl = c.Packages()[0];
    EXPECT_EQ(lcl.Name, QStringLiteral("LCLBase"));
    ASSERT_EQ(lcl.ComponentNames.size(), 108);
    // The first three names and the last one pin the order; together with the count, a sorted or
    // shortened list would be noticed.
    EXPECT_EQ(lcl.ComponentNames.mid(0, 3), QStringList({"TMainMenu", "TPopupMenu", "TBitBtn"}));
    EXPECT_EQ(lcl.ComponentNames.last(), QStringLiteral("TJSONPropStorage"));
    TClass component = c.FindClass(QStringLiteral("TComponent"));
    // Each installed name must lead to a class of the catalogue that descends from TComponent,
    // since a palette can hold nothing else.
    for (const QString& name : lcl.ComponentNames) {
        TClass cls = c.FindClass(name);
        ASSERT_TRUE(cls) << S(name);
        EXPECT_TRUE(cls->InheritsFrom(component)) << S(name);
    }
    EXPECT_EQ(c.PalettePages(), QStringList({"Standard", "Additional", "System", "Common Controls",
                                             "Dialogs", "Misc", "Data Controls"}));
}

namespace {

// Keys are in lower case because Pascal names ignore case, so a lookup must lower its name as
// well. Inserting an equal key replaces the value, so if the list holds a name twice, the later
// entry stands.
QHash<QString, PPropInfo> PublishedEvents(TClass cls) {
    std::vector<PPropInfo> list;
    GetPropList(cls->TypeInfo, tkMethods, list);
    QHash<QString, PPropInfo> events;
    for (PPropInfo p : list)
        events.insert(p->Name.toLower(), p);
    return events;
}

} // namespace

TEST(LclCatalogue, AnswersTheDispatchMethodsOfCommonEvents) {
    // A row reads: class, event, declaration, the class whose line answers, binding, and the
    // arguments for a call. TEdit's OnKeyDown is answered by TWinControl's KeyDown, with "Key,
    // Shift". The row with "onchange" shows that the event's case does not matter, and a null
    // declaration means that no method may be found.
    ExpectDispatches(
        Lcl(),
        {
            {"TListBox", "OnDrawItem",
             "procedure DrawItem(Index: Integer; ARect: TRect; State: TOwnerDrawState)",
             "TCustomListBox", dbVirtual, "Index, ARect, State"},
            {"TButton", "OnClick", "procedure Click", "TControl", dbVirtual, ""},
            {"TEdit", "OnKeyDown", "procedure KeyDown(var Key: Word; Shift: TShiftState)",
             "TWinControl", dbVirtual, "Key, Shift"},
            {"TEdit", "onchange", "procedure Change", "TCustomEdit", dbVirtual, ""},
            {"TCheckBox", "OnChange", "procedure DoOnChange", "TButtonControl", dbVirtual, ""},
            {"TPanel", "OnMouseDown",
             "procedure MouseDown(Button: TMouseButton; Shift: TShiftState; X, Y: Integer)",
             "TControl", dbVirtual, "Button, Shift, X, Y"},
            // TControl.Resize only calls DoOnResize, which fires the event.
            {"TPanel", "OnResize", "procedure DoOnResize", "TControl", dbVirtual, ""},
            {"TPaintBox", "OnPaint", "procedure Paint", "TGraphicControl", dbVirtual, ""},
            {"TTimer", "OnTimer", "procedure DoOnTimer", "TCustomTimer", dbVirtual, ""},
            {"TTrackBar", "OnChange", "procedure Changed", "TCustomTrackBar", dbVirtual, ""},
            {"TTreeView", "OnChanging", "function CanChange(Node: TTreeNode): Boolean",
             "TCustomTreeView", dbVirtual, "Node"},
            // DrawCell comes in with TCustomGrid; TCustomDrawGrid's fires OnDrawCell.
            {"TStringGrid", "OnDrawCell",
             "procedure DrawCell(aCol, aRow: Integer; aRect: TRect; aState: TGridDrawState)",
             "TCustomDrawGrid", dbVirtual, "aCol, aRow, aRect, aState"},
            {"TActionList", "OnExecute", "function ExecuteAction(Action: TBasicAction): Boolean",
             "TCustomActionList", dbDynamic, "Action"},
            // An override may keep a parameter's default.
            {"TPanel", "OnUnDock",
             "function DoUnDock(NewTarget: TWinControl; Client: TControl; KeepDockSiteSize: "
             "Boolean = true): Boolean",
             "TWinControl", dbVirtual, "NewTarget, Client, KeepDockSiteSize"},
            // A graphic control has no focus events.
            {"TLabel", "OnEnter", nullptr, nullptr, dbVirtual, nullptr},
            {"TTimer", "OnClick", nullptr, nullptr, dbVirtual, nullptr},
        });
}

// The method whose code fires the event, whatever its name; of two that fire it, the one that
// calls the other.
TEST(LclCatalogue, AnswersTheMethodsThatFireTheEventWhateverTheirNames) {
    // These names cannot be had by cutting "On" off the event: OnEdited is fired by EndEditing in
    // a tree view but by DoEndEdit in a list view. The answer has to come from the catalogue's
    // lines.
    ExpectDispatches(
        Lcl(),
        {
            {"TTreeView", "OnEditing", "function CanEdit(Node: TTreeNode): Boolean",
             "TCustomTreeView", dbVirtual, "Node"},
            {"TTreeView", "OnAddition", "procedure Added(Node: TTreeNode)", "TCustomTreeView",
             dbVirtual, "Node"},
            {"TTreeView", "OnEdited", "procedure EndEditing(Cancel: Boolean = false)",
             "TCustomTreeView", dbVirtual, "Cancel"},
            {"TListView", "OnEditing", "function CanEdit(Item: TListItem): Boolean",
             "TCustomListView", dbVirtual, "Item"},
            {"TListView", "OnEdited", "procedure DoEndEdit(AItem: TListItem; const AValue: String)",
             "TCustomListView", dbVirtual, "AItem, AValue"},
            {"TStringGrid", "OnGetCellHint",
             "function GetCellHintText(ACol, ARow: Integer): String", "TCustomGrid", dbVirtual,
             "ACol, ARow"},
            {"TRadioGroup", "OnClick", "procedure CheckItemIndexChanged", "TCustomRadioGroup",
             dbVirtual, ""},
        });
}

// Every line fires an event that its class or a descendant publishes, and serves classes that
// publish the event with one type (a class publishing the name anew with another type fires it
// through a method of its own, on a line of its own).
TEST(LclCatalogue, EveryDispatchLineServesAPublishedEventOfOneType) {
    const TTypeCatalogue& c = Lcl();
    // Counted so that the sweep cannot pass by finding no lines to look at; the floor of 100 is
    // checked after the loops.
    int lines = 0;
    for (const auto& owner : c.Classes()) {
        for (const TDispatchMethod& m : owner->OwnDispatches) {
            ++lines;
            bool published = false;
            for (const auto& cls : c.Classes()) {
                // The owner or a descendant will do, because a line often sits on an ancestor that
                // does not publish the event itself. Both sides are lowered to match the keys of
                // PublishedEvents.
                if (cls->InheritsFrom(owner.get()) &&
                    PublishedEvents(cls.get()).contains(m.EventName.toLower()))
                    published = true;
            }
            EXPECT_TRUE(published) << S(owner->ClassName + QLatin1Char('.') + m.EventName);
        }
    }
    EXPECT_GT(lines, 100);
    // Keyed by the address of the line, so classes that inherit the same line gather their event
    // types in one set.
    QHash<const TDispatchMethod*, QSet<QString>> typesByLine;
    for (const auto& cls : c.Classes()) {
        for (PPropInfo p : PublishedEvents(cls.get())) {
            // Published events without a dispatch method are passed over. The unit goes into the
            // entry, so two types with one name in different units count as two.
            if (const TDispatchMethod* m = c.FindDispatch(cls.get(), p->Name))
                typesByLine[m].insert(p->PropType->UnitName + QLatin1Char('.') + p->PropType->Name);
        }
    }
    for (auto it = typesByLine.cbegin(); it != typesByLine.cend(); ++it) {
        // A line whose classes publish the event as Classes.TNotifyEvent throughout has a set of
        // one. A second entry means that one method would serve two signatures, and the message
        // lists them.
        EXPECT_EQ(it.value().size(), 1)
            << S(it.key()->Owner->ClassName + QLatin1Char('.') + it.key()->EventName) << " serves "
            << S(QStringList(it.value().cbegin(), it.value().cend()).join(QLatin1String(", ")));
    }
}

// "dispatch <event> none": a class that publishes an event anew and fires it through no
// overridable method hides its ancestors' dispatch method for it, down to a descendant's own.
TEST(CatalogueNoDispatch, HidesTheAncestorsLineUpToADescendantsOwn) {
    // The classes form one line of descent: TControl, TGrouped, TGroupedEdit, TOwnClick. TGrouped
    // switches the method off, TGroupedEdit says nothing and so must inherit the "none", and
    // TOwnClick declares a method again.
    const TTypeCatalogue c =
        TTypeCatalogue::Parse(QStringLiteral(R"(event TNotifyEvent Classes = Sender: TObject
class TObject nil System
class TPersistent TObject Classes
class TControl TPersistent Controls
  OnClick: TNotifyEvent
  dispatch OnClick virtual procedure Click
class TGrouped TControl Grouped
  OnClick: TNotifyEvent
  dispatch onclick none
class TGroupedEdit TGrouped Grouped
class TOwnClick TGroupedEdit Grouped
  dispatch OnClick virtual procedure ClickItem(Index: Integer)
type Integer integer System
)"),
                              QStringLiteral("n"));
    const struct {
        const char* Class;
        const char* Method; // nullptr: no dispatch method
    } cases[] = {{"TControl", "Click"},
                 {"TGrouped", nullptr},
                 {"TGroupedEdit", nullptr},
                 {"TOwnClick", "ClickItem"}};
    for (const auto& k : cases) {
        const TDispatchMethod* m =
            c.FindDispatch(c.FindClass(QString::fromLatin1(k.Class)), QStringLiteral("OnClick"));
        if (!k.Method) {
            EXPECT_EQ(m, nullptr) << k.Class;
            // There is no method to read in this case, so the checks below are skipped.
            continue;
        }
        ASSERT_TRUE(m) << k.Class;
        EXPECT_EQ(m->MethodName, QLatin1String(k.Method)) << k.Class;
    }
    TClass grouped = c.FindClass(QStringLiteral("TGrouped"));
    // A "none" line is not stored as a dispatch method but in a list of its own. It is written
    // "onclick" in the text, and it still hides the method for OnClick.
    EXPECT_TRUE(grouped->OwnDispatches.empty());
    EXPECT_EQ(grouped->NoDispatches, QStringList({"onclick"}));
}

TEST(CatalogueNoDispatch, RejectsABadOrSecondLineForTheEvent) {
    const QString head = QStringLiteral("event TNotifyEvent Classes = Sender: TObject\n"
                                        "class TObject nil System\n"
                                        "class TControl TObject Controls\n"
                                        "  OnClick: TNotifyEvent\n");
    // The first three cases cover "none" twice, "none" after a method and a method after "none".
    // The error stands at the second line and quotes its spelling, so the mixed pair reports
    // 'onclick'.
    const struct {
        const char* Lines;
        int Line;
        const char* Problem;
    } cases[] = {
        {"  dispatch OnClick none\n  dispatch OnClick none\n", 6,
         "duplicate dispatch of 'OnClick'"},
        {"  dispatch OnClick virtual procedure Click\n  dispatch onclick none\n", 6,
         "duplicate dispatch of 'onclick'"},
        {"  dispatch OnClick none\n  dispatch OnClick virtual procedure Click\n", 6,
         "duplicate dispatch of 'OnClick'"},
        {"  dispatch 1Click none\n", 5, "bad event name '1Click'"},
    };
    for (const auto& k : cases) {
        try {
            TTypeCatalogue::Parse(head + QString::fromLatin1(k.Lines), QStringLiteral("n"));
            // Reached only if Parse returns without throwing, so a text that is accepted fails the
            // test.
            ADD_FAILURE() << k.Lines << " was accepted";
        } catch (const ECatalogueError& e) {
            EXPECT_EQ(e.Line, k.Line) << k.Lines;
            // Looks for the wording inside the problem text, so the parser may put more around it;
            // the line number above must match exactly.
            EXPECT_TRUE(e.Problem.contains(QLatin1String(k.Problem))) << S(e.Problem);
        }
    }
}
