// The class catalogue: its loader and rules on small texts, and the consistency of the
// catalogue the program ships.
#include "platform/TypInfo.h"

#include <QElapsedTimer>
#include <QSet>

#include "support/TestCatalogue.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// As a std::string the text can be streamed into a GoogleTest message and compared by value with
// the C strings of the tables below.
std::string S(const QString& s) {
    return s.toStdString();
}

// The shipped catalogue, loaded once for the whole file.
const TTypeCatalogue& Shipped() {
    // A local static is initialised on the first call, so a run that filters out the shipped
    // catalogue's tests does not load the file here. If loading throws, the static stays
    // uninitialised and the next caller tries again, so each such test reports the error itself.
    // The reference stays good until the program ends.
    static const std::unique_ptr<TTypeCatalogue> catalogue = [] {
        QElapsedTimer timer;
        timer.start();
        auto loaded = std::make_unique<TTypeCatalogue>(
            TTypeCatalogue::LoadFile(QString::fromLatin1(ShippedCatalogue)));
        // There are a million nanoseconds in a millisecond: 2500000 gives 2.5. The time is only
        // printed and not checked, so a slow machine fails no test.
        const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        std::printf("[ catalogue ] %s: %zu classes, %zu types, loaded in %.1f ms\n",
                    ShippedCatalogue, loaded->Classes().size(), loaded->Types().size(), ms);
        return loaded;
    }();
    return *catalogue;
}

// "var Key: Word", "Values: array of Integer": one parameter as the catalogue holds it.
QString ParamText(const TParamInfo& p) {
    // The words are added in one fixed order, whatever the order in the catalogue's text, and the
    // expected lists must follow it. A const array parameter gives "const Values: array of
    // Integer": the first word comes before the name, the array mark after the colon.
    QString s;
    if (p.Flags & pfVar)
        s += QLatin1String("var ");
    if (p.Flags & pfConst)
        s += QLatin1String("const ");
    if (p.Flags & pfOut)
        s += QLatin1String("out ");
    s += p.ParamName + QLatin1String(": ");
    // The catalogue holds the array mark as a flag and not as part of TypeName, so it has to be
    // put back in front of the type here.
    if (p.Flags & pfArray)
        s += QLatin1String("array of ");
    s += p.TypeName;
    // An empty DefaultValue means that there is none. Otherwise the text is appended as it was
    // read, as in "Keep: Boolean = true".
    if (!p.DefaultValue.isEmpty())
        s += QLatin1String(" = ") + p.DefaultValue;
    return s;
}

// Gives one text for each parameter, so a group such as "const A, B: Integer" shows up as two
// entries, each with its own const. The pointer is not checked: callers assert that the type was
// found before they come here.
QStringList ParamTexts(PTypeInfo t) {
    QStringList list;
    for (const TParamInfo& p : t->Params)
        list << ParamText(p);
    return list;
}

// Shows the type's plain name without its unit. Two types of the same name from different units
// therefore look alike in these texts, and a test that must tell them apart has to compare
// UnitName as well. Null entries are not expected in the list.
QStringList PropTexts(const std::vector<PPropInfo>& props) {
    QStringList list;
    for (PPropInfo p : props)
        list << p->Name + QLatin1String(": ") + p->PropType->Name;
    return list;
}

// Starts at the parent, so the class itself is not in the result, and ends with the root, whose
// ClassParent is null. A null class gives an empty list, as the root does.
QStringList Chain(TClass cls) {
    QStringList names;
    for (TClass c = cls ? cls->ClassParent : nullptr; c; c = c->ClassParent)
        names << c->ClassName;
    return names;
}

// --- The loader on small texts -----------------------------------------------------------

const char* const SmallCatalogue = R"(# a comment line
class TObject nil System
class TPersistent TObject Classes
class TComponent TPersistent Classes
  Name: TComponentName
  Tag: Longint
class TBase TComponent BaseUnit   # trailing comment
  Caption: string
  Width: Integer
  OnClick: TNotifyEvent
class TDerived TBase DerivedUnit
  Width: Cardinal
  OnChange: TNotifyEvent
  Caption: string
  Items: TStrings

type TComponentName lstring Classes
type Longint integer System
type Integer integer System
type Cardinal integer System
type string lstring System
type TObjectList class Contnrs
type TStrings class Classes
type Word integer System
type Boolean enumeration System
type TShiftState set Classes
event TNotifyEvent Classes = Sender: TObject
event TKeyEvent Controls = Sender: TObject; var Key: Word; Shift: TShiftState
event TTwoEvent Test = Sender, Source: TObject; const A, B: Integer; out C: string
event TArrayEvent Test = Values: array of Integer
event TNoParams Test =
event TAsk Test function Boolean = Item: TObject
type TStyle enumeration UnitA
type TStyle enumeration UnitB

package dcltest
  TBase
  TDerived
palette
  Standard
  Win 3.1
)";

// Parses the text afresh on every call and returns a catalogue of its own. Classes and types are
// compared by pointer in these tests, so both sides of a comparison must come from the same
// catalogue; that is why a test keeps the result in a local. In the text, classes use types that
// are declared further down, which means that names can be resolved only once the whole text has
// been read.
TTypeCatalogue Small() {
    return TTypeCatalogue::Parse(QString::fromLatin1(SmallCatalogue), QStringLiteral("small"));
}

TEST(CatalogueParse, ReadsClassesPropertiesPackagesAndPalette) {
    const TTypeCatalogue c = Small();
    TClass derived = c.FindClass(QStringLiteral("TDerived"));
    ASSERT_TRUE(derived);
    EXPECT_EQ(derived->UnitName, QStringLiteral("DerivedUnit"));
    EXPECT_EQ(Chain(derived), QStringList({"TBase", "TComponent", "TPersistent", "TObject"}));
    // No type line in the text names TDerived. The loader makes the type information of a class
    // from its class line, and the two point at each other.
    ASSERT_TRUE(derived->TypeInfo);
    EXPECT_EQ(derived->TypeInfo->Kind, tkClass);
    EXPECT_EQ(derived->TypeInfo->Name, QStringLiteral("TDerived"));
    EXPECT_EQ(derived->TypeInfo->UnitName, QStringLiteral("DerivedUnit"));
    EXPECT_EQ(derived->TypeInfo->ClassType, derived);
    // InheritsFrom counts a class as its own descendant, answers false from an ancestor to its
    // descendant, and takes null as "no". Tests further down lean on the first rule when they look
    // for "the class or a descendant".
    EXPECT_TRUE(derived->InheritsFrom(c.FindClass(QStringLiteral("TComponent"))));
    EXPECT_TRUE(derived->InheritsFrom(derived));
    EXPECT_FALSE(c.FindClass(QStringLiteral("TBase"))->InheritsFrom(derived));
    EXPECT_FALSE(derived->InheritsFrom(nullptr));

    ASSERT_EQ(c.Packages().size(), 1u);
    EXPECT_EQ(c.Packages()[0].Name, QStringLiteral("dcltest"));
    EXPECT_EQ(c.Packages()[0].ComponentNames, QStringList({"TBase", "TDerived"}));
    // A whole line is one palette page, so "Win 3.1" keeps its space. Lines of a named list are
    // split at spaces instead.
    EXPECT_EQ(c.PalettePages(), QStringList({"Standard", "Win 3.1"}));

    // A class-kind type line for an uncatalogued class carries no class.
    PTypeInfo list = c.FindType(QStringLiteral("TObjectList"));
    ASSERT_TRUE(list);
    // The kind alone does not promise a class: code that follows ClassType from a tkClass type
    // must be ready for null.
    EXPECT_EQ(list->Kind, tkClass);
    EXPECT_EQ(list->ClassType, nullptr);
}

TEST(CatalogueParse, ReadsEventParametersOneByOneWithTheirFlags) {
    const TTypeCatalogue c = Small();
    // Params holds what ParamTexts should give, in the order of declaration. TTwoEvent covers the
    // groups: "Sender, Source: TObject" makes two parameters, and the const before "A, B" holds
    // for both names but not for C, which has its own out.
    struct {
        const char* Name;
        QStringList Params;
    } const cases[] = {
        {"TNotifyEvent", {"Sender: TObject"}},
        {"TKeyEvent", {"Sender: TObject", "var Key: Word", "Shift: TShiftState"}},
        {"TTwoEvent",
         {"Sender: TObject", "Source: TObject", "const A: Integer", "const B: Integer",
          "out C: string"}},
        {"TArrayEvent", {"Values: array of Integer"}},
        {"TNoParams", {}},
        {"TAsk", {"Item: TObject"}},
    };
    for (const auto& k : cases) {
        PTypeInfo t = c.FindType(QString::fromLatin1(k.Name));
        // Stops the test at a missing type, because the lines after it follow the pointer.
        ASSERT_TRUE(t) << k.Name;
        EXPECT_EQ(t->Kind, tkMethod) << k.Name;
        // TNoParams has nothing after its equals sign. That is an event without parameters and not
        // an error, so its list is empty.
        EXPECT_EQ(ParamTexts(t), k.Params) << k.Name;
    }
    // Compares the whole flag set, so a stray const or var beside the array mark would fail here
    // too.
    EXPECT_EQ(c.FindType(QStringLiteral("TArrayEvent"))->Params[0].Flags, TParamFlags{pfArray});
    // The result type stands in the event line after the word function and is kept apart from the
    // parameters. An event without that word has an empty ResultType, which is how the two are
    // told apart.
    EXPECT_EQ(c.FindType(QStringLiteral("TAsk"))->ResultType, QStringLiteral("Boolean"));
    EXPECT_TRUE(c.FindType(QStringLiteral("TKeyEvent"))->ResultType.isEmpty());
}

TEST(CatalogueParse, ReadsTheNamedListsInTheFilesOrder) {
    // The text covers the layout a list may have: several names on one line, a trailing comment,
    // and a blank line in the middle. The blank line does not end the list; WM_PAINT after it
    // still belongs to messages.
    const TTypeCatalogue c =
        TTypeCatalogue::Parse(QStringLiteral("list message-records\n"
                                             "  TMessage\n"
                                             "  TWMSize TWMPaint   # not sorted: as written\n"
                                             "list messages\n"
                                             "  WM_SIZE\n\n"
                                             "  WM_PAINT\n"),
                              QStringLiteral("lists"));
    // The lists are asked for in the other order than they are written, since each is found by its
    // own key. Inside a list the order of the file is kept and nothing is sorted.
    EXPECT_EQ(c.List(clMessages), QStringList({"WM_SIZE", "WM_PAINT"}));
    EXPECT_EQ(c.List(clMessageRecords), QStringList({"TMessage", "TWMSize", "TWMPaint"}));
    // A catalogue without these lists is valid and answers with empty ones, so callers need not
    // ask first whether a list is there.
    EXPECT_TRUE(Small().List(clMessages).isEmpty());
    EXPECT_TRUE(Small().StandardEvents().empty());
}

TEST(CatalogueParse, ReadsTheStandInsAsWritten) {
    // Each indented line starts with a word that picks its kind and the rest is cut up by that
    // kind. For a type or a const, the unit is taken off and the text starts at the name. For a
    // method, the bar separates the declaration from the body, and the semicolons inside both are
    // kept.
    const TTypeCatalogue c = TTypeCatalogue::Parse(
        QStringLiteral("standins\n"
                       "  type Windows TPoint = record X, Y: Longint; end;\n"
                       "  method TComponent protected procedure Loaded; virtual; | "
                       "procedure TComponent.Loaded; begin end;\n"
                       "  const Messages WM_APP = $8000;\n"),
        QStringLiteral("standins"));
    const TStandIns& s = c.StandIns();
    ASSERT_EQ(s.Types.size(), 1u);
    EXPECT_EQ(s.Types[0].Name, QStringLiteral("TPoint"));
    // The text repeats the name, so it is a complete declaration by itself and needs nothing put
    // in front of it.
    EXPECT_EQ(s.Types[0].Text, QStringLiteral("TPoint = record X, Y: Longint; end;"));
    ASSERT_EQ(s.Methods.size(), 1u);
    // The visibility word of the line is turned into this flag and does not appear in Declaration.
    EXPECT_TRUE(s.Methods[0].Protected);
    EXPECT_EQ(s.Methods[0].Declaration, QStringLiteral("procedure Loaded; virtual;"));
    EXPECT_EQ(s.Methods[0].Body, QStringLiteral("procedure TComponent.Loaded; begin end;"));
    ASSERT_EQ(s.Consts.size(), 1u);
    EXPECT_EQ(s.Consts[0].Unit, QStringLiteral("Messages"));
    EXPECT_EQ(s.Consts[0].Text, QStringLiteral("WM_APP = $8000;"));
}

TEST(CatalogueParse, ReadsTheOfferedEventTypesAndTheStandardEventsWithTheirTypes) {
    // The lists are added after the palette block of the small catalogue, so the unindented list
    // line also has to close that block. Otherwise "TKeyEvent tnotifyevent" would be read as a
    // palette page.
    const QString text =
        QString::fromLatin1(SmallCatalogue) + QStringLiteral("list event-types\n"
                                                             "  TKeyEvent tnotifyevent\n"
                                                             "list standard-events\n"
                                                             "  OnKey: tkeyevent\n"
                                                             "  OnEnter: TNotifyEvent windowed\n");
    const TTypeCatalogue c = TTypeCatalogue::Parse(text, QStringLiteral("lists"));
    // A named list keeps the letter case it was written with, even where the type is declared with
    // another. The standard events below differ: their type names are replaced by the declared
    // spelling, so tkeyevent becomes TKeyEvent.
    EXPECT_EQ(c.List(clEventTypes), QStringList({"TKeyEvent", "tnotifyevent"}));
    ASSERT_EQ(c.StandardEvents().size(), 2u);
    // The type as the catalogue declares it: the entry text of the Std Events tab.
    EXPECT_EQ(c.StandardEvents()[0].EventName, QStringLiteral("OnKey"));
    EXPECT_EQ(c.StandardEvents()[0].TypeName, QStringLiteral("TKeyEvent"));
    // ForControl is true for an event line without a further word; the word windowed after the
    // type makes it false.
    EXPECT_TRUE(c.StandardEvents()[0].ForControl);
    EXPECT_EQ(c.StandardEvents()[1].TypeName, QStringLiteral("TNotifyEvent"));
    EXPECT_FALSE(c.StandardEvents()[1].ForControl);
}

TEST(CatalogueParse, FindsNamesIgnoringCaseAndByUnitWhenTwoUnitsShareAName) {
    const TTypeCatalogue c = Small();
    // These compare pointers and not just names: both spellings must lead to the very same entry.
    EXPECT_EQ(c.FindClass(QStringLiteral("tderived")), c.FindClass(QStringLiteral("TDerived")));
    EXPECT_EQ(c.FindType(QStringLiteral("TNOTIFYEVENT")),
              c.FindType(QStringLiteral("TNotifyEvent")));
    // A class can also be found as a type, through the type information made for it. The next
    // check shows that the way back is closed: FindClass does not answer for a type that is no
    // class.
    EXPECT_EQ(c.FindType(QStringLiteral("tbase")), c.FindClass(QStringLiteral("TBase"))->TypeInfo);
    EXPECT_EQ(c.FindClass(QStringLiteral("TNotifyEvent")), nullptr);
    EXPECT_EQ(c.FindType(QStringLiteral("TMissing")), nullptr);

    // TStyle is declared in UnitA and in UnitB. Without a unit, the declaration that comes first
    // in the text wins, so the order of those two lines decides what this returns.
    PTypeInfo first = c.FindType(QStringLiteral("TStyle"));
    PTypeInfo a = c.FindType(QStringLiteral("unita.tstyle"));
    PTypeInfo b = c.FindType(QStringLiteral("UnitB.TStyle"));
    ASSERT_TRUE(first && a && b);
    EXPECT_EQ(first, a);
    EXPECT_NE(a, b);
    EXPECT_EQ(b->UnitName, QStringLiteral("UnitB"));
    // A unit that does not declare the type gives null. The lookup does not fall back to the plain
    // name, or it would return UnitA's type here.
    EXPECT_EQ(c.FindType(QStringLiteral("UnitC.TStyle")), nullptr);
}

TEST(CatalogueParse, PropListPutsAncestorsFirstAndARepublishedPropertyAtItsFirstPlace) {
    const TTypeCatalogue c = Small();
    PTypeInfo derived = c.FindClass(QStringLiteral("TDerived"))->TypeInfo;
    std::vector<PPropInfo> list{nullptr, nullptr}; // leftovers of an earlier call must go

    // Width and Caption keep their ancestor's places; Width takes the descendant's type.
    EXPECT_EQ(GetPropList(derived, tkProperties, list), 5);
    EXPECT_EQ(PropTexts(list),
              QStringList({"Name: TComponentName", "Tag: Longint", "Caption: string",
                           "Width: Cardinal", "Items: TStrings"}));
    EXPECT_EQ(GetPropList(derived, tkMethods, list), 2);
    EXPECT_EQ(PropTexts(list), QStringList({"OnClick: TNotifyEvent", "OnChange: TNotifyEvent"}));
    // A kind set has one bit for each kind, so shifting 1 by tkInteger asks for integers alone.
    // Longint and Cardinal are both of that kind; Caption and Items are not and drop out.
    EXPECT_EQ(GetPropList(derived, TTypeKinds{1} << tkInteger, list), 2);
    EXPECT_EQ(PropTexts(list), QStringList({"Tag: Longint", "Width: Cardinal"}));

    // Seen from TBase, Width is still an Integer. The type that TDerived gives it must not leak
    // into the ancestor's own list.
    PTypeInfo base = c.FindClass(QStringLiteral("TBase"))->TypeInfo;
    // Kind sets are joined with a bitwise or. The four properties come with OnClick, and all five
    // are in the order of the class lines.
    EXPECT_EQ(GetPropList(base, tkProperties | tkMethods, list), 5);
    EXPECT_EQ(PropTexts(list),
              QStringList({"Name: TComponentName", "Tag: Longint", "Caption: string",
                           "Width: Integer", "OnClick: TNotifyEvent"}));

    // Four ways to have no properties: a class that publishes none, no type at all, a class type
    // without a catalogued class, and a type that is no class. All give 0, and the five entries of
    // the call before must be gone afterwards.
    EXPECT_EQ(GetPropList(c.FindClass(QStringLiteral("TObject"))->TypeInfo, tkProperties, list), 0);
    EXPECT_EQ(GetPropList(nullptr, tkProperties, list), 0);
    EXPECT_EQ(GetPropList(c.FindType(QStringLiteral("TObjectList")), tkProperties, list), 0);
    EXPECT_EQ(GetPropList(c.FindType(QStringLiteral("Integer")), tkProperties, list), 0);
    EXPECT_TRUE(list.empty());
}

TEST(CatalogueParse, HostOperationsAnswerFromTheInstalledCatalogue) {
    // Passing null goes back to the shipped catalogue, so the test starts from a known state
    // whatever ran before it.
    SetCatalogue(nullptr); // the shipped catalogue
    {
        // The inner braces matter: the small catalogue is the installed one until this object is
        // destroyed at their end. The class pointer fetched inside belongs to that catalogue, so
        // it has to stay inside the braces as well.
        const TScopedCatalogue small(std::make_unique<TTypeCatalogue>(Small()));
        TClass base = GetClass(QStringLiteral("tBASE"));
        ASSERT_TRUE(base);
        EXPECT_EQ(base->ClassName, QStringLiteral("TBase"));
        // ClassInfo hands out the type information the class already has, and null for a null
        // class, so a failed GetClass can be passed on without a check.
        EXPECT_EQ(ClassInfo(base), base->TypeInfo);
        EXPECT_EQ(ClassInfo(nullptr), nullptr);
        // TEdit is in the shipped catalogue only. Null here shows that the host functions do not
        // look past the installed catalogue.
        EXPECT_EQ(GetClass(QStringLiteral("TEdit")), nullptr);
    }
    // The shipped catalogue is back.
    TClass edit = GetClass(QStringLiteral("tedit"));
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->UnitName, QStringLiteral("StdCtrls"));
    // The reverse check: a name of the small catalogue must be unknown again once its scope has
    // ended.
    EXPECT_EQ(GetClass(QStringLiteral("TBase")), nullptr);
}

// A broken text and the error expected for it. Shared by the two rejection tests, each of which
// puts its own correct lines in front of Text.
struct TMalformed {
    const char* Text;
    // Counted from 1 over the whole parsed text, with the lines in front included. Adding a line
    // to a test's root text shifts every number in its table.
    int Line;
    const char* Problem; // the start of the problem text
};

TEST(CatalogueParse, RejectsMalformedOrInconsistentTextNamingFileAndLine) {
    const char* const root = "class TObject nil System\n"
                             "class TPersistent TObject Classes\n"
                             "class TComponent TPersistent Classes\n"
                             "type Integer integer System\n"; // lines 1-4
    const TMalformed cases[] = {
        {"classes TFoo TObject X\n", 5, "syntax error: unknown keyword 'classes'"},
        {"type TColor colour Graphics\n", 5, "bad kind 'colour'"},
        {"type TColor\n", 5, "syntax error: expected 'type <name> <kind> [<unit>]'"},
        {"type TEvent method Classes\n", 5, "method type 'TEvent' needs an event line"},
        {"\n# note\nclass TFoo TPersistent Foo\n  Size: TSize\n", 8, "unknown type 'TSize'"},
        {"class TFoo TBar Foo\n", 5, "unknown parent class 'TBar' of TFoo"},
        {"type integer integer System\n", 5, "duplicate name 'integer' (first on line 4)"},
        {"type TComponent class Classes\n", 5, "duplicate name 'TComponent' (first on line 3)"},
        {"class TA TB X\nclass TB TA X\n", 5, "class chain of TA does not reach TObject"},
        {"class TRoot nil X\n", 5, "only TObject has no parent"},
        {"type Pointer unknown System\nclass TFoo TPersistent Foo\n  Data: Pointer\n", 7,
         "type 'Pointer' has no type information and cannot be published"},
        {"class TFoo TPersistent Foo\n  Size Integer\n", 6, "syntax error: expected"},
        {"class TFoo TPersistent Foo\n  Size: Integer\n  size: Integer\n", 7,
         "duplicate property 'size' in TFoo (first on line 6)"},
        {"  Size: Integer\n", 5, "syntax error: indented line outside"},
        {"event TE Classes = Sender\n", 5, "syntax error: parameter group 'Sender' has no type"},
        {"event TE Classes = Sender: TThing\n", 5, "unknown type 'TThing'"},
        {"event TE Classes Sender: TObject\n", 5, "syntax error: expected 'event <name>"},
        {"package dclx\n  TNothing\n", 6, "component 'TNothing' of package dclx is not a"},
        {"package dclx\n  TPersistent\n", 6, "TPersistent does not descend from TComponent"},
        {"palette\n  Standard\n  standard\n", 7, "duplicate palette page 'standard'"},
        {"list colours\n  Red\n", 5, "unknown list 'colours'"},
        {"list\n  WM_PAINT\n", 5, "syntax error: expected 'list <name>'"},
        {"list messages extra\n", 5, "syntax error: expected 'list <name>'"},
        {"list Messages\n", 5, "unknown list 'Messages'"},
        {"list messages\n  WM_PAINT\nlist messages\n", 7,
         "duplicate list 'messages' (first on line 5)"},
        {"list messages\n  WM_PAINT WM_SIZE\n  wm_paint\n", 7,
         "duplicate name 'wm_paint' in list messages (first on line 6)"},
        {"list message-records\n  TMessage T-WM\n", 6, "syntax error: bad name 'T-WM'"},
        {"list messages\ntype X integer System\n  WM_PAINT\n", 7,
         "syntax error: indented line outside"},
        {"list event-types\n  TNotifyEvent\n", 6, "unknown type 'TNotifyEvent'"},
        {"list standard-events\n  OnClick: TNotifyEvent\n", 6, "unknown type 'TNotifyEvent'"},
        {"list standard-events\n  OnSize: Integer\n", 6, "'Integer' is not an event type"},
        {"list standard-events\n  OnClick TNotifyEvent\n", 6, "syntax error: expected"},
        {"list standard-events\n  OnClick: TNotifyEvent windows\n", 6, "syntax error: expected"},
        {"list standard-events\n  OnClick: TNotifyEvent windowed x\n", 6, "syntax error: expected"},
        {"list standard-events\n  On-Click: TNotifyEvent\n", 6, "syntax error: expected"},
        {"list standard-events\n  OnEnter: Integer\n  onenter: Integer\n", 7,
         "duplicate name 'onenter' in list standard-events (first on line 6)"},
        {"standins x\n", 5, "syntax error: expected 'standins' alone on its line"},
        {"standins\nstandins\n", 6, "duplicate standins block (first on line 5)"},
        {"standins\n  record Windows TPoint\n", 6, "syntax error: unknown stand-in 'record'"},
        {"standins\n  type Windows TPoint\n", 6, "syntax error: expected 'type <unit> <name>"},
        {"standins\n  parent TBitmap\n", 6, "syntax error: expected 'parent <class> <parent>'"},
        {"standins\n  method TComponent private procedure Loaded; | begin end;\n", 6,
         "syntax error: expected 'method <class> <public|protected>"},
        {"standins\n  routine Classes procedure Register;\n", 6,
         "syntax error: expected 'routine <unit> <declaration> | <body>'"},
        {"standins\n  event TControl On-Click TNotifyEvent\n", 6, "syntax error: bad name"},
    };
    // Cases are independent: each gets a fresh parse, and one that fails does not stop the ones
    // after it.
    for (const TMalformed& k : cases) {
        const QString text = QString::fromLatin1(root) + QString::fromLatin1(k.Text);
        try {
            TTypeCatalogue::Parse(text, QStringLiteral("bad.cat"));
            // Reached only when Parse returns without throwing. An exception of another type is
            // not caught below and fails the whole test.
            ADD_FAILURE() << "accepted: " << k.Text;
        } catch (const ECatalogueError& e) {
            EXPECT_EQ(e.File, QStringLiteral("bad.cat")) << k.Text;
            EXPECT_EQ(e.Line, k.Line) << S(e.Message());
            // Compares only the start, so the tables can leave out the tail of a long message.
            // Case by case, the table text must still be exact as far as it goes.
            EXPECT_TRUE(e.Problem.startsWith(QString::fromLatin1(k.Problem))) << S(e.Message());
            // Fixes the form in which the error is shown: file, colon, line, colon, blank,
            // problem, as in "bad.cat:5: bad kind 'colour'". It is built from the fields of the
            // exception, so it holds for a message of any length.
            EXPECT_EQ(e.Message(), QStringLiteral("bad.cat:%1: %2").arg(e.Line).arg(e.Problem));
        }
    }
}

// --- Dispatch methods ----------------------------------------------------------------------

const char* const DispatchCatalogue = R"(class TObject nil System
class TPersistent TObject Classes
class TComponent TPersistent Classes
class TControl TComponent Controls
  OnClick: TNotifyEvent
  dispatch OnClick dynamic procedure Click
  dispatch OnMouseDown dynamic procedure MouseDown(Button: TMouseButton; Shift: TShiftState; X, Y: Integer)
  dispatch OnCanResize virtual function CanResize(var NewWidth, NewHeight: Integer): Boolean
class TListBox TControl StdCtrls
  dispatch OnDrawItem virtual procedure DrawItem(Index: Integer; Rect: TRect; State: TOwnerDrawState)
  dispatch: Integer
class TOwnList TListBox OwnUnit
  dispatch onclick virtual procedure DoClick

type Integer integer System
type Boolean enumeration System
type TRect record Windows
type TShiftState set Classes
type TMouseButton enumeration Controls
type TOwnerDrawState set StdCtrls
event TNotifyEvent Classes = Sender: TObject
)";

TEST(CatalogueDispatch, ALookupWalksTheAncestorsAndTheNearestLineWins) {
    const TTypeCatalogue c =
        TTypeCatalogue::Parse(QString::fromLatin1(DispatchCatalogue), QStringLiteral("d"));
    TClass control = c.FindClass(QStringLiteral("TControl"));
    TClass listBox = c.FindClass(QStringLiteral("TListBox"));
    TClass ownList = c.FindClass(QStringLiteral("TOwnList"));
    // Checked once here, because a null class is a valid row in the table: a failed lookup would
    // otherwise slip in as one and report misleading results.
    ASSERT_TRUE(control && listBox && ownList);
    // TOwnList has one line of its own, written as onclick with a small letter, so a row can show
    // both rules at once: the lookup ignores case, and the nearest line hides the one in TControl.
    // For OnMouseDown the same class has no line and the walk goes on to TControl.
    const struct {
        TClass Class;
        const char* Event;
        const char* Method; // nullptr: no dispatch method for that event on the chain
        // The class whose block holds the line, which is often an ancestor of the class that was
        // asked about. Null goes with a null Method.
        TClass Owner;
    } cases[] = {
        {control, "OnClick", "Click", control},
        {listBox, "ONCLICK", "Click", control},
        {ownList, "OnClick", "DoClick", ownList}, // its own line hides TControl's
        {ownList, "OnMouseDown", "MouseDown", control},
        {ownList, "onDrawItem", "DrawItem", listBox},
        {control, "OnDrawItem", nullptr, nullptr}, // a descendant's line is not the ancestor's
        {c.FindClass(QStringLiteral("TComponent")), "OnClick", nullptr, nullptr},
        {listBox, "OnKeyDown", nullptr, nullptr},
        {listBox, "Click", nullptr, nullptr}, // events are found by event name only
        {nullptr, "OnClick", nullptr, nullptr},
    };
    for (const auto& k : cases) {
        const TDispatchMethod* m = c.FindDispatch(k.Class, QString::fromLatin1(k.Event));
        // Names the row in messages. The class may be null, so its name is read only after a
        // check.
        const std::string where = (k.Class ? S(k.Class->ClassName) : "null") + " " + k.Event;
        if (!k.Method) {
            EXPECT_EQ(m, nullptr) << where;
            // Leaves the row here, since m is null when all went well and the lines below read
            // through it.
            continue;
        }
        ASSERT_TRUE(m) << where;
        EXPECT_EQ(S(m->MethodName), k.Method) << where;
        // The owner tells two lines of the same event apart even where their methods have the same
        // name.
        EXPECT_EQ(m->Owner, k.Owner) << where;
    }
    // A property may be called dispatch.
    ASSERT_EQ(listBox->OwnProps.size(), 1u);
    EXPECT_EQ(listBox->OwnProps[0].Name, QStringLiteral("dispatch"));
    // Three lines stand in the block of TControl, and they are kept in the order written.
    // Inherited ones are not copied into a class; the lookup finds them by walking up.
    EXPECT_EQ(control->OwnDispatches.size(), 3u);
    EXPECT_EQ(control->OwnDispatches[1].EventName, QStringLiteral("OnMouseDown"));
}

// One dispatch line in a class block, and what the loader makes of it.
struct TGoodDispatch {
    // The line as it stands in a class block, without its indentation, which the test puts in
    // front.
    const char* Line;
    // The declaration as it is written out again: evened spacing, and groups such as "X, Y:
    // Integer" left together. Params below has the same parameters split up, one for each name.
    const char* Heading;
    TDispatchBinding Binding;
    QStringList Params;
    // The bare names, separated by a comma and a blank, ready to stand between the brackets of an
    // inherited call. Empty for a method without parameters.
    const char* InheritedArgs;
    // Empty for a procedure. The test also derives from it whether IsFunction should be set.
    const char* ResultType;
};

TEST(CatalogueDispatch, ReadsTheMethodWithItsParametersResultAndArguments) {
    // Several rows differ from their heading on purpose. "Ask : Boolean" loses the blank before
    // the colon, "Fill ( out" loses those around the bracket, and a result written as
    // Classes.TStyle is kept as TStyle alone. A default value is left as it is, so Classes.stOne
    // keeps its unit, and the semicolon inside ';' must not end the parameter.
    const TGoodDispatch cases[] = {
        {"dispatch OnClick dynamic procedure Click", "procedure Click", dbDynamic, {}, "", ""},
        {"dispatch OnMouseDown dynamic procedure MouseDown(Button: TMouseButton; "
         "Shift: TShiftState; X, Y: Integer)",
         "procedure MouseDown(Button: TMouseButton; Shift: TShiftState; X, Y: Integer)",
         dbDynamic,
         {"Button: TMouseButton", "Shift: TShiftState", "X: Integer", "Y: Integer"},
         "Button, Shift, X, Y",
         ""},
        {"dispatch OnCanResize virtual function CanResize(var NewWidth, NewHeight: Integer): "
         "Boolean",
         "function CanResize(var NewWidth, NewHeight: Integer): Boolean",
         dbVirtual,
         {"var NewWidth: Integer", "var NewHeight: Integer"},
         "NewWidth, NewHeight",
         "Boolean"},
        {"dispatch OnAsk virtual function Ask: Boolean",
         "function Ask: Boolean",
         dbVirtual,
         {},
         "",
         "Boolean"},
        {"dispatch OnAsk virtual function Ask : Boolean",
         "function Ask: Boolean",
         dbVirtual,
         {},
         "",
         "Boolean"},
        {"dispatch OnAsk virtual function Ask(const S: string):Classes.TStyle",
         "function Ask(const S: string): TStyle",
         dbVirtual,
         {"const S: string"},
         "S",
         "TStyle"},
        {"dispatch OnFill dynamic procedure Fill ( out Data: Pointer; Values: array of Integer )",
         "procedure Fill(out Data: Pointer; Values: array of Integer)",
         dbDynamic,
         {"out Data: Pointer", "Values: array of Integer"},
         "Data, Values",
         ""},
        {"dispatch BeforeOpen virtual procedure DoBeforeOpen",
         "procedure DoBeforeOpen",
         dbVirtual,
         {},
         "",
         ""},
        // An override may keep the defaults: the heading keeps them as written.
        {"dispatch OnUnDock virtual function DoUnDock(A: Integer; Keep: Boolean = true): Boolean",
         "function DoUnDock(A: Integer; Keep: Boolean = true): Boolean",
         dbVirtual,
         {"A: Integer", "Keep: Boolean = true"},
         "A, Keep",
         "Boolean"},
        {"dispatch OnFill dynamic procedure Fill(const S: string = ';'; N: Integer = -1; "
         "St: TStyle = Classes.stOne; Set: TShiftState = [])",
         "procedure Fill(const S: string = ';'; N: Integer = -1; St: TStyle = Classes.stOne; "
         "Set: TShiftState = [])",
         dbDynamic,
         {"const S: string = ';'", "N: Integer = -1", "St: TStyle = Classes.stOne",
          "Set: TShiftState = []"},
         "S, N, St, Set",
         ""},
    };
    // Each row is parsed in a catalogue of its own, so two rows may use the same event name
    // without being duplicates.
    for (const TGoodDispatch& k : cases) {
        // The row's line comes fourth, inside the block of TFoo. The types it uses follow after
        // it, so the loader has to accept a dispatch line whose types are not known yet.
        const QString text = QStringLiteral("class TObject nil System\n"
                                            "class TPersistent TObject Classes\n"
                                            "class TFoo TPersistent Foo\n  ") +
                             QString::fromLatin1(k.Line) +
                             QStringLiteral("\ntype Integer integer System\n"
                                            "type Boolean enumeration System\n"
                                            "type string lstring System\n"
                                            "type Pointer unknown System\n"
                                            "type TShiftState set Classes\n"
                                            "type TMouseButton enumeration Controls\n"
                                            "type TStyle enumeration Classes\n");
        const TTypeCatalogue c = TTypeCatalogue::Parse(text, QStringLiteral("good.cat"));
        TClass foo = c.FindClass(QStringLiteral("TFoo"));
        // The reference below is taken from the first element, so an empty vector has to stop the
        // test here.
        ASSERT_EQ(foo->OwnDispatches.size(), 1u) << k.Line;
        const TDispatchMethod& m = foo->OwnDispatches[0];
        EXPECT_EQ(S(m.Heading()), k.Heading);
        EXPECT_EQ(m.Binding, k.Binding) << k.Line;
        // Looks at the first character only: the empty string starts with the terminating zero,
        // which means a procedure.
        EXPECT_EQ(m.IsFunction, *k.ResultType != '\0') << k.Line;
        EXPECT_EQ(S(m.ResultType), k.ResultType) << k.Line;
        QStringList params;
        for (const TParamInfo& p : m.Params)
            params << ParamText(p);
        EXPECT_EQ(params, k.Params) << k.Line;
        EXPECT_EQ(S(m.InheritedArgs), k.InheritedArgs) << k.Line;
        EXPECT_EQ(m.Owner, foo) << k.Line;
        // Compares addresses: the lookup hands out the entry stored in the class and not a copy.
        // Such a pointer is therefore good only as long as the catalogue it came from.
        EXPECT_EQ(c.FindDispatch(foo, m.EventName), &m) << k.Line;
    }
}

TEST(CatalogueDispatch, RejectsMalformedLinesNamingFileAndLine) {
    const char* const root = "class TObject nil System\n"
                             "class TPersistent TObject Classes\n"
                             "type Integer integer System\n"
                             "type Boolean enumeration System\n"
                             "class TFoo TPersistent Foo\n"; // lines 1-5
    // Words of the format are case sensitive, so Virtual is a bad binding, while names are not, so
    // onclick repeats OnClick. The rows on default values set four limits: one plain value, a
    // group of one name, no var or out, and a default on every parameter after the first that has
    // one. In an event line a default is refused altogether.
    const TMalformed cases[] = {
        {"  dispatch OnClick static procedure Click\n", 6, "bad binding 'static'"},
        {"  dispatch OnClick Virtual procedure Click\n", 6, "bad binding 'Virtual'"},
        {"  dispatch OnClick virtual method Click\n", 6,
         "syntax error: expected procedure or function, not 'method'"},
        {"  dispatch OnClick virtual procedure\n", 6, "syntax error: expected 'dispatch"},
        {"  dispatch On-Click virtual procedure Click\n", 6, "syntax error: bad event name"},
        {"  dispatch OnClick virtual procedure Cl ick\n", 6, "syntax error: bad method name"},
        {"  dispatch OnClick virtual procedure Click;\n", 6, "syntax error: bad method name"},
        {"  dispatch OnClick virtual procedure Click()\n", 6, "syntax error: empty parameter list"},
        {"  dispatch OnClick virtual procedure Click(A: Integer\n", 6,
         "syntax error: parameter list without ')'"},
        {"  dispatch OnClick virtual procedure Click: Boolean\n", 6,
         "syntax error: ': Boolean' after procedure 'Click'"},
        {"  dispatch OnResize virtual function CanResize(var A: Integer)\n", 6,
         "syntax error: function 'CanResize' needs ': <result>'"},
        {"  dispatch OnResize virtual function CanResize\n", 6,
         "syntax error: function 'CanResize' needs"},
        {"  dispatch OnResize virtual function CanResize: TThing\n", 6, "unknown type 'TThing'"},
        {"  dispatch OnClick virtual procedure Click(A: TThing)\n", 6, "unknown type 'TThing'"},
        {"  dispatch OnClick virtual procedure Click(A)\n", 6,
         "syntax error: parameter group 'A' has no type"},
        {"  dispatch OnClick virtual procedure Click(1A: Integer)\n", 6,
         "syntax error: bad parameter name '1A'"},
        {"  dispatch OnClick virtual procedure Click\n  dispatch onclick dynamic procedure "
         "DoClick\n",
         7, "duplicate dispatch of 'onclick' in TFoo (first on line 6)"},
        {"dispatch OnClick virtual procedure Click\n", 6,
         "syntax error: unknown keyword 'dispatch'"},
        {"  Size: Integer\n  dispatch OnClick virtual procedure Click(X: Extended)\n", 7,
         "unknown type 'Extended'"},
        {"  dispatch OnClick virtual procedure Click(A: Integer = )\n", 6,
         "syntax error: bad default value ''"},
        {"  dispatch OnClick virtual procedure Click(A: Integer = 1 + 2)\n", 6,
         "syntax error: bad default value '1 + 2'"},
        {"  dispatch OnClick virtual procedure Click(A, B: Integer = 0)\n", 6,
         "syntax error: the default value of 'A, B: Integer' needs a group of one parameter"},
        {"  dispatch OnClick virtual procedure Click(var A: Integer = 0)\n", 6,
         "a var or out parameter cannot have a default value: 'A: Integer'"},
        {"  dispatch OnClick virtual procedure Click(A: Integer = 0; B: Boolean)\n", 6,
         "'B: Boolean' needs a default value: it follows a parameter that has one"},
        {"event TE Classes = Sender: TObject; A: Integer = 0\n", 6,
         "syntax error: 'A: Integer' has a default value, which only a dispatch method's"},
    };
    // Works as in the rejection test above, but leaves File to the comparison of the whole
    // message, which has the name in it.
    for (const TMalformed& k : cases) {
        const QString text = QString::fromLatin1(root) + QString::fromLatin1(k.Text);
        try {
            TTypeCatalogue::Parse(text, QStringLiteral("bad.cat"));
            ADD_FAILURE() << "accepted: " << k.Text;
        } catch (const ECatalogueError& e) {
            EXPECT_EQ(e.Line, k.Line) << S(e.Message());
            EXPECT_TRUE(e.Problem.startsWith(QString::fromLatin1(k.Problem))) << S(e.Message());
            EXPECT_EQ(e.Message(), QStringLiteral("bad.cat:%1: %2").arg(e.Line).arg(e.Problem));
        }
    }
    // The same event in two classes of one chain is no duplicate: the nearest wins.
    EXPECT_NO_THROW(TTypeCatalogue::Parse(
        QString::fromLatin1(root) + QStringLiteral("  dispatch OnClick virtual procedure Click\n"
                                                   "class TBar TFoo Bar\n"
                                                   "  dispatch OnClick virtual procedure Click\n"),
        QStringLiteral("ok.cat")));
}

TEST(CatalogueParse, AnUnreadableFileIsAnErrorNamingIt) {
    try {
        // The directory does not exist, so opening fails before there is any text to parse.
        TTypeCatalogue::LoadFile(QStringLiteral("/nonexistent/vcl.cat"));
        ADD_FAILURE() << "loaded a missing file";
    } catch (const ECatalogueError& e) {
        // With no text there is no line to name, and the line number is 0. The expected start ends
        // after the separator, since the reason that follows comes from outside the catalogue's
        // rules.
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("/nonexistent/vcl.cat:0: ")))
            << S(e.Message());
    }
}

// --- The shipped catalogue -----------------------------------------------------------------

TEST(ShippedCatalogue, EveryClassReachesTObjectThroughTPersistent) {
    const TTypeCatalogue& c = Shipped();
    TClass object = c.FindClass(QStringLiteral("TObject"));
    TClass persistent = c.FindClass(QStringLiteral("TPersistent"));
    // Both are needed as fixed points below, where each class is compared with them by pointer.
    ASSERT_TRUE(object && persistent);
    EXPECT_EQ(object->ClassParent, nullptr);
    EXPECT_EQ(persistent->ClassParent, object);
    // Holds the names in lower case, because lookups ignore case: two classes that differ only in
    // letter case would hide one another.
    QSet<QString> names;
    for (const auto& cls : c.Classes()) {
        const QString name = cls->ClassName;
        EXPECT_FALSE(names.contains(name.toLower())) << "twice: " << S(name);
        names.insert(name.toLower());
        EXPECT_FALSE(cls->UnitName.isEmpty()) << S(name);
        // The only check of the loop that stops the test, as the lines after it read through the
        // pointer.
        ASSERT_TRUE(cls->TypeInfo) << S(name);
        EXPECT_EQ(cls->TypeInfo->Kind, tkClass) << S(name);
        EXPECT_EQ(cls->TypeInfo->Name, name);
        EXPECT_EQ(cls->TypeInfo->UnitName, cls->UnitName) << S(name);
        EXPECT_EQ(cls->TypeInfo->ClassType, cls.get()) << S(name);
        // The lookup by name must lead back to this entry. It would fail for a class hidden by
        // another of the same name.
        EXPECT_EQ(c.FindClass(name), cls.get()) << S(name);
        // TObject stands above TPersistent and cannot pass this check; TPersistent was already
        // checked before the loop.
        if (cls.get() != object && cls.get() != persistent) {
            EXPECT_TRUE(cls->InheritsFrom(persistent)) << S(name);
        }
        // Each parent must be an entry of this same catalogue, found under its own name, and not a
        // second object that merely has that name. The walk ends because the loader refuses a
        // chain that does not reach TObject.
        for (TClass p = cls->ClassParent; p; p = p->ClassParent) {
            EXPECT_EQ(c.FindClass(p->ClassName), p) << S(name) << " has a stray parent";
        }
    }
}

TEST(ShippedCatalogue, EveryPropertyHasAPublishableTypeAndEveryEventItsParameters) {
    const TTypeCatalogue& c = Shipped();
    int properties = 0;
    for (const auto& cls : c.Classes()) {
        // Looks only at what a class publishes itself. Inherited properties are checked when the
        // loop comes to the class they belong to, so each is seen once.
        for (const TPropInfo& p : cls->OwnProps) {
            ++properties;
            const std::string where = S(cls->ClassName + QLatin1Char('.') + p.Name);
            ASSERT_TRUE(p.PropType) << where;
            // Together with the next line this keeps the kind inside the range a property may
            // have: from tkInteger up to, but not including, TypeKindCount. A kind outside it has
            // no place in the kind sets used to filter properties.
            EXPECT_GE(p.PropType->Kind, tkInteger) << where;
            EXPECT_LT(static_cast<int>(p.PropType->Kind), TypeKindCount) << where;
            EXPECT_FALSE(p.PropType->UnitName.isEmpty()) << where;
            // The reader accepts an event without parameters, as TNoParams shows. In the shipped
            // catalogue a published event without any would mean that its event line was left
            // unfinished.
            if (p.PropType->Kind == tkMethod) {
                EXPECT_FALSE(p.PropType->Params.empty()) << where << " has no event data";
            }
            // Works in one direction only. A name that starts with On must be an event, but an
            // event may have another name, such as BeforeOpen of TTable.
            if (p.Name.startsWith(QLatin1String("On"))) {
                EXPECT_EQ(p.PropType->Kind, tkMethod) << where;
            }
        }
    }
    // Without this an empty catalogue would pass, since the loops above would then check nothing.
    EXPECT_GT(properties, 0);
    // Covers every type, also event types that no property uses. A type that is no event has no
    // parameters, and the inner loop does nothing for it.
    for (const auto& t : c.Types()) {
        for (const TParamInfo& param : t->Params)
            EXPECT_TRUE(c.FindType(param.TypeName)) << S(t->Name) << " uses " << S(param.TypeName);
    }
}

TEST(ShippedCatalogue, NamesAreUniqueButForAFewTypesTwoUnitsDeclare) {
    const TTypeCatalogue& c = Shipped();
    QSet<QString> qualified;
    QHash<QString, int> byName;
    for (const auto& t : c.Types()) {
        // Unit and name together must be unique, in lower case as the lookup sees them. The plain
        // name may repeat, which is counted separately.
        const QString key = (t->UnitName + QLatin1Char('.') + t->Name).toLower();
        EXPECT_FALSE(qualified.contains(key)) << "twice: " << S(key);
        qualified.insert(key);
        // Reading a missing key of a QHash with the index operator adds it with 0, so the first
        // sight of a name brings its count to 1.
        ++byName[t->Name.toLower()];
    }
    QStringList shared;
    for (auto it = byName.cbegin(); it != byName.cend(); ++it) {
        if (it.value() > 1)
            shared << it.key();
    }
    // A QHash is walked in no fixed order, so the names are sorted before the comparison with the
    // sorted list below.
    shared.sort();
    // The full list, in lower case. A lookup by plain name returns just one of the two types, so
    // another name that turns up here needs a look at every place that searches for it without a
    // unit.
    EXPECT_EQ(shared, QStringList({"tbuttonset", "tcanresizeevent", "tdrawtabevent", "ttabstyle",
                                   "ttextcase"}));
}

TEST(ShippedCatalogue, PackagesInstallCataloguedComponentsAndThePaletteNamesItsPages) {
    const TTypeCatalogue& c = Shipped();
    TClass component = c.FindClass(QStringLiteral("TComponent"));
    ASSERT_TRUE(component);
    QStringList packages;
    // Shared by all packages, so a component that two packages install is noticed as well as one
    // named twice in the same package.
    QSet<QString> installed;
    for (const TPackageInfo& p : c.Packages()) {
        packages << p.Name;
        EXPECT_FALSE(p.ComponentNames.isEmpty()) << S(p.Name);
        for (const QString& name : p.ComponentNames) {
            TClass cls = c.FindClass(name);
            // The loader already refuses an unknown component. This check keeps the pointer good
            // for the next line and names the package if it ever fails.
            ASSERT_TRUE(cls) << S(p.Name) << ": " << S(name);
            EXPECT_TRUE(cls->InheritsFrom(component)) << S(name);
            EXPECT_FALSE(installed.contains(name)) << S(name) << " installed twice";
            installed.insert(name);
        }
    }
    // Only some of the packages are asked for, so adding one does not break the test.
    EXPECT_TRUE(packages.contains(QStringLiteral("dclstd40")));
    EXPECT_TRUE(packages.contains(QStringLiteral("dcldb40")));
    EXPECT_TRUE(packages.contains(QStringLiteral("dclsmp40")));
    for (const char* page : {"Standard", "Additional", "Win32", "System", "Data Access",
                             "Data Controls", "Dialogs", "Win 3.1", "Samples"})
        EXPECT_TRUE(c.PalettePages().contains(QString::fromLatin1(page))) << page;
    // The palette lists every component of the standard pages.
    for (const char* name :
         {"TMainMenu", "TActionList", "TControlBar", "TPageScroller", "TDdeServerItem",
          "TReplaceDialog", "TNestedTable", "TDBCtrlGrid", "TFilterComboBox", "TDBLookupCombo",
          "TCalendar", "TSpinEdit", "TIBEventAlerter", "TChart", "TDBChart"})
        EXPECT_TRUE(installed.contains(QString::fromLatin1(name))) << name;
}

// An event type of the main window and the unit that the lookup by plain name should give for it.
struct TEventUnit {
    const char* Name;
    const char* Unit;
};

// The main window's event type table, in its order, with the declaring unit of each.
const TEventUnit WindowEventTypes[] = {
    {"TMessageEvent", "Forms"},
    {"TMouseMoveEvent", "Controls"},
    {"TNotifyEvent", "Classes"},
    {"TKeyPressEvent", "Controls"},
    {"TDragDropEvent", "Controls"},
    {"TDragOverEvent", "Controls"},
    {"TEndDragEvent", "Controls"},
    {"TKeyEvent", "Controls"},
    {"TMouseEvent", "Controls"},
    {"TStartDockEvent", "Controls"},
    {"TStartDragEvent", "Controls"},
    {"TDockDropEvent", "Controls"},
    {"TDockOverEvent", "Controls"},
    {"TGetSiteInfoEvent", "Controls"},
    {"TUnDockEvent", "Controls"},
    {"TAncestorNotFoundEvent", "Classes"},
    {"TBandInfoEvent", "ExtCtrls"},
    {"TBandMoveEvent", "ExtCtrls"},
    {"TBandPaintEvent", "ExtCtrls"},
    {"TBDECallbackEvent", "DBTables"},
    // The splitter's, as a unit using Controls and then ExtCtrls sees the name; the controls'
    // resize query of Controls is reached as Controls.TCanResizeEvent.
    {"TCanResizeEvent", "ExtCtrls"},
    {"TCloseEvent", "Forms"},
    {"TConstrainedResizeEvent", "Controls"},
    {"TDataChangeEvent", "DB"},
    {"TDataSetErrorEvent", "DB"},
    {"TDataSetNotifyEvent", "DB"},
    {"TDBGridClickEvent", "DBGrids"},
    {"TDrawCellEvent", "Grids"},
    {"TDrawColumnCellEvent", "DBGrids"},
    {"TDrawDataCellEvent", "DBGrids"},
    {"TDrawItemEvent", "StdCtrls"},
    {"TDrawPanelEvent", "ComCtrls"},
    {"TDrawSectionEvent", "ComCtrls"},
    {"TDrawTabEvent", "ComCtrls"},
    {"TDTParseInputEvent", "ComCtrls"},
    {"TSocketErrorEvent", "ScktComp"},
    {"TExceptionEvent", "Forms"},
    {"TFDApplyEvent", "Dialogs"},
    {"TFieldGetTextEvent", "DB"},
    {"TFieldNotifyEvent", "DB"},
    {"TFieldSetTextEvent", "DB"},
    {"TFilterRecordEvent", "DB"},
    {"TFindMethodEvent", "Classes"},
    {"TGetSocketEvent", "ScktComp"},
    {"TGetThreadEvent", "ScktComp"},
    {"THintEvent", "ActnList"},
    {"TIdleEvent", "Forms"},
    {"TLoginEvent", "DBTables"},
    {"TLVChangeEvent", "ComCtrls"},
    {"TLVChangingEvent", "ComCtrls"},
    {"TLVColumnClickEvent", "ComCtrls"},
    {"TLVCompareEvent", "ComCtrls"},
    {"TLVDeletedEvent", "ComCtrls"},
    {"TLVDrawItemEvent", "ComCtrls"},
    {"TLVEditedEvent", "ComCtrls"},
    {"TLVEditingEvent", "ComCtrls"},
    {"TLVNotifyEvent", "ComCtrls"},
    {"TLVOwnerDataEvent", "ComCtrls"},
    {"TLVOwnerDataFindEvent", "ComCtrls"},
    {"TLVOwnerDataHintEvent", "ComCtrls"},
    {"TLVOwnerDataStateChangeEvent", "ComCtrls"},
    {"TLVSelectItemEvent", "ComCtrls"},
    {"TMeasureItemEvent", "StdCtrls"},
    {"TMenuChangeEvent", "Menus"},
    {"TMenuDrawItemEvent", "Menus"},
    {"TMenuMeasureItemEvent", "Menus"},
    {"TMouseWheelEvent", "Controls"},
    {"TMouseWheelUpDownEvent", "Controls"},
    {"TMovedEvent", "Grids"},
    {"TOnGetMonthInfoEvent", "ComCtrls"},
    {"TPageScrollEvent", "ComCtrls"},
    {"TPasswordEvent", "DBTables"},
    {"TProgressEvent", "Graphics"},
    {"TRichEditResizeEvent", "ComCtrls"},
    {"TScrollEvent", "StdCtrls"},
    {"TSectionNotifyEvent", "ComCtrls"},
    {"TSectionTrackEvent", "ComCtrls"},
    {"TSelectCellEvent", "Grids"},
    {"TSetEditEvent", "Grids"},
    {"TSetNameEvent", "Classes"},
    {"TShortCutEvent", "Forms"},
    {"TShowHintEvent", "Forms"},
    {"TErrorEvent", "ScktComp"},
    {"TSocketEvent", "ScktComp"},
    {"TSocketEventEvent", "ScktComp"},
    {"TSocketNotifyEvent", "ScktComp"},
    {"TTabChangingEvent", "ComCtrls"},
    {"TTabGetImageEvent", "ComCtrls"},
    {"TThreadNotifyEvent", "ScktComp"},
    {"TTVChangedEvent", "ComCtrls"},
    {"TTVChangingEvent", "ComCtrls"},
    {"TTVCollapsingEvent", "ComCtrls"},
    {"TTVCompareEvent", "ComCtrls"},
    {"TTVCustomDrawEvent", "ComCtrls"},
    {"TTVEditedEvent", "ComCtrls"},
    {"TTVEditingEvent", "ComCtrls"},
    {"TTVExpandedEvent", "ComCtrls"},
    {"TTVExpandingEvent", "ComCtrls"},
    {"TUDChangingEvent", "ComCtrls"},
    {"TUDClickEvent", "ComCtrls"},
    {"TUpdateErrorEvent", "DBTables"},
    {"TUpdateRecordEvent", "DBTables"},
};

TEST(ShippedCatalogue, HoldsTheMainWindowsEventTypesWithTheirUnits) {
    const TTypeCatalogue& c = Shipped();
    // Fails first, and clearly, if a row was lost or added in the table, before the comparison of
    // the two long lists.
    ASSERT_EQ(std::size(WindowEventTypes), 102u);
    QStringList names;
    for (const TEventUnit& e : WindowEventTypes)
        names << QString::fromLatin1(e.Name);
    // Compares order and letter case too, as a named list is kept just as written. A type moved to
    // another place in the catalogue's list has to be moved in the table as well.
    EXPECT_EQ(c.List(clEventTypes), names) << "the list New Event offers";
    for (const TEventUnit& e : WindowEventTypes) {
        // Asks without a unit on purpose. For a name that two units declare, this checks which of
        // them comes first: for TCanResizeEvent it has to be the one in ExtCtrls, for
        // TDrawTabEvent the one in ComCtrls.
        PTypeInfo t = c.FindType(QString::fromLatin1(e.Name));
        ASSERT_TRUE(t) << e.Name;
        // The lookup ignores case, so finding the type does not prove its spelling; the exact
        // comparison does.
        EXPECT_EQ(t->Name, QString::fromLatin1(e.Name)) << "letter case of " << e.Name;
        EXPECT_EQ(t->UnitName, QString::fromLatin1(e.Unit)) << e.Name;
        // Two names of the table are the socket components' enumerations, not method types.
        const bool enumeration =
            qstrcmp(e.Name, "TErrorEvent") == 0 || qstrcmp(e.Name, "TSocketEvent") == 0;
        EXPECT_EQ(t->Kind, enumeration ? tkEnumeration : tkMethod) << e.Name;
        if (!enumeration) {
            // Left out for the two enumerations, which have no parameters to show.
            EXPECT_FALSE(t->Params.empty()) << e.Name;
        }
    }
}

TEST(ShippedCatalogue, EventTypesHaveTheLibrarysParameterLists) {
    const TTypeCatalogue& c = Shipped();
    // The two rows for TCanResizeEvent belong together: the plain name gives the type with one
    // size, the name with its unit the type with a width and a height. Sender is part of these
    // lists because they show the event type itself and not the method that fires it.
    struct {
        const char* Name;
        QStringList Params;
    } const cases[] = {
        {"TNotifyEvent", {"Sender: TObject"}},
        {"TKeyEvent", {"Sender: TObject", "var Key: Word", "Shift: TShiftState"}},
        {"TKeyPressEvent", {"Sender: TObject", "var Key: Char"}},
        {"TMouseEvent",
         {"Sender: TObject", "Button: TMouseButton", "Shift: TShiftState", "X: Integer",
          "Y: Integer"}},
        {"TDragOverEvent",
         {"Sender: TObject", "Source: TObject", "X: Integer", "Y: Integer", "State: TDragState",
          "var Accept: Boolean"}},
        {"TMessageEvent", {"var Msg: TMsg", "var Handled: Boolean"}},
        {"TCanResizeEvent", {"Sender: TObject", "var NewSize: Integer", "var Accept: Boolean"}},
        {"Controls.TCanResizeEvent",
         {"Sender: TObject", "var NewWidth: Integer", "var NewHeight: Integer",
          "var Resize: Boolean"}},
        {"TFieldSetTextEvent", {"Sender: TField", "const Text: string"}},
        {"TLVOwnerDataFindEvent",
         {"Sender: TObject", "Find: TItemFind", "const FindString: string",
          "const FindPosition: TPoint", "FindData: Pointer", "StartIndex: Integer",
          "Direction: TSearchDirection", "Wrap: Boolean", "var Index: Integer"}},
        {"TBDECallbackEvent", {"CBInfo: Pointer"}},
        {"TEventAlert",
         {"Sender: TObject", "EventName: string", "EventCount: Longint",
          "var CancelAlerts: Boolean"}},
        {"TGetSocketEvent",
         {"Sender: TObject", "Socket: TSocket", "var ClientSocket: TServerClientWinSocket"}},
    };
    for (const auto& k : cases) {
        PTypeInfo t = c.FindType(QString::fromLatin1(k.Name));
        // Guards ParamTexts, which reads through the pointer without a check.
        ASSERT_TRUE(t) << k.Name;
        EXPECT_EQ(ParamTexts(t), k.Params) << k.Name;
    }
    // This event is a function. What it returns is held as a type name beside the parameters and
    // does not show up in the table above.
    EXPECT_EQ(c.FindType(QStringLiteral("TBDECallbackEvent"))->ResultType,
              QStringLiteral("CBRType"));
}

TEST(ShippedCatalogue, APropertyOfASharedTypeNameHasItsOwnUnitsType) {
    // The rows are grouped around the names that two units declare. A plain lookup of
    // TCanResizeEvent gives the type of ExtCtrls; the first three rows show that the property of a
    // panel nevertheless has the one of Controls.
    const struct {
        const char* Class;
        const char* Property;
        const char* Unit;
    } cases[] = {
        {"TPanel", "OnCanResize", "Controls"},
        {"TScrollBox", "OnCanResize", "Controls"},
        {"TControlBar", "OnCanResize", "Controls"},
        {"TSplitter", "OnCanResize", "ExtCtrls"},
        {"TTabControl", "Style", "ComCtrls"},
        {"TTabSet", "Style", "Tabs"},
        {"TPageControl", "OnDrawTab", "ComCtrls"},
        {"TTabSet", "OnDrawTab", "Tabs"},
        {"TMediaPlayer", "VisibleButtons", "MPlayer"},
        {"TDBNavigator", "VisibleButtons", "DBCtrls"},
        {"TDriveComboBox", "TextCase", "FileCtrl"},
        {"TDirectoryOutline", "TextCase", "DirOutln"},
    };
    const TTypeCatalogue& c = Shipped();
    for (const auto& k : cases) {
        TClass cls = c.FindClass(QString::fromLatin1(k.Class));
        ASSERT_TRUE(cls) << k.Class;
        std::vector<PPropInfo> list;
        // Takes inherited properties along, as the property may be published by an ancestor of the
        // class in the row. Both kinds are asked for, because the table mixes properties and
        // events.
        GetPropList(cls->TypeInfo, tkProperties | tkMethods, list);
        PPropInfo found = nullptr;
        for (PPropInfo p : list) {
            // Compares with letter case, so the table must spell the property as the catalogue
            // does. A name is listed once for a class, so there is no second match that could
            // replace the first.
            if (p->Name == QLatin1String(k.Property))
                found = p;
        }
        ASSERT_TRUE(found) << k.Class << "." << k.Property;
        // The type's name would be the same for either declaration; the unit is what tells which
        // one the property got.
        EXPECT_EQ(S(found->PropType->UnitName), k.Unit) << k.Class << "." << k.Property;
    }
}

// What a component should answer: where it is declared, whom it descends from, and samples of what
// it publishes.
struct TClassCheck {
    const char* Name;
    const char* Unit;
    // All ancestors from the parent up to TObject, in the order in which Chain gives them, and
    // complete: the comparison is for equality.
    QStringList Chain;
    QStringList Props;  // some published properties, with their type names
    QStringList Absent; // names it must not publish
};

TEST(ShippedCatalogue, AnswersForTheCommonComponents) {
    // The common ends of the ancestor chains, each built on the one before. Put together, custom
    // is TCustomControl, TWinControl, TControl, TComponent, TPersistent, TObject, and a row adds
    // only the classes below that in front.
    const QStringList control = {"TControl", "TComponent", "TPersistent", "TObject"};
    const QStringList win = QStringList{"TWinControl"} + control;
    const QStringList custom = QStringList{"TCustomControl"} + win;
    const QStringList component = {"TComponent", "TPersistent", "TObject"};
    // Props need not be complete or in order, since each text is only looked for. Absent holds
    // names that a neighbouring class publishes but this one does not, such as TabOrder for a
    // label, which is no windowed control. An empty Absent means that nothing is checked there.
    const TClassCheck cases[] = {
        {"TEdit",
         "StdCtrls",
         QStringList{"TCustomEdit"} + win,
         {"Name: TComponentName", "Left: Integer", "HelpContext: THelpContext", "Text: TCaption",
          "PasswordChar: Char", "OnChange: TNotifyEvent", "OnKeyDown: TKeyEvent"},
         {"Caption", "OnScroll"}},
        {"TButton",
         "StdCtrls",
         QStringList{"TButtonControl"} + win,
         {"Caption: TCaption", "Default: Boolean", "ModalResult: TModalResult",
          "OnClick: TNotifyEvent", "OnKeyPress: TKeyPressEvent"},
         {"OnDblClick", "Color"}},
        {"TLabel",
         "StdCtrls",
         QStringList{"TCustomLabel", "TGraphicControl"} + control,
         {"Caption: TCaption", "FocusControl: TWinControl", "Layout: TTextLayout",
          "OnMouseMove: TMouseMoveEvent", "OnStartDock: TStartDockEvent"},
         {"TabOrder", "OnEnter", "OnKeyDown", "HelpContext"}},
        {"TPanel",
         "ExtCtrls",
         QStringList{"TCustomPanel"} + custom,
         {"BevelOuter: TPanelBevel", "Caption: TCaption", "OnCanResize: TCanResizeEvent",
          "OnConstrainedResize: TConstrainedResizeEvent", "OnDockOver: TDockOverEvent",
          "OnGetSiteInfo: TGetSiteInfoEvent", "OnUnDock: TUnDockEvent"},
         {}},
        {"TListBox",
         "StdCtrls",
         QStringList{"TCustomListBox"} + win,
         {"Items: TStrings", "Style: TListBoxStyle", "OnDrawItem: TDrawItemEvent",
          "OnMeasureItem: TMeasureItemEvent"},
         {}},
        {"TStringGrid",
         "Grids",
         QStringList{"TDrawGrid", "TCustomGrid"} + custom,
         {"ColCount: Longint", "Options: TGridOptions", "VisibleColCount: Integer",
          "VisibleRowCount: Integer", "OnDrawCell: TDrawCellEvent",
          "OnSelectCell: TSelectCellEvent", "OnSetEditText: TSetEditEvent",
          "OnRowMoved: TMovedEvent"},
         {}},
        {"TTreeView",
         "ComCtrls",
         QStringList{"TCustomTreeView"} + win,
         {"Items: TTreeNodes", "Images: TCustomImageList", "OnChange: TTVChangedEvent",
          "OnChanging: TTVChangingEvent", "OnExpanding: TTVExpandingEvent",
          "OnCustomDraw: TTVCustomDrawEvent"},
         {}},
        {"TTimer",
         "ExtCtrls",
         component,
         {"Enabled: Boolean", "Interval: Cardinal", "OnTimer: TNotifyEvent"},
         {"Left", "Visible"}},
        {"TTable",
         "DBTables",
         QStringList{"TDBDataSet", "TBDEDataSet", "TDataSet"} + component,
         {"Active: Boolean", "DatabaseName: string", "TableName: TFileName",
          "MasterSource: TDataSource", "BeforeOpen: TDataSetNotifyEvent",
          "OnPostError: TDataSetErrorEvent", "OnFilterRecord: TFilterRecordEvent",
          "OnUpdateRecord: TUpdateRecordEvent"},
         {"Left"}},
        {"TDBGrid",
         "DBGrids",
         QStringList{"TCustomDBGrid", "TCustomGrid"} + custom,
         {"DataSource: TDataSource", "Columns: TDBGridColumns", "OnCellClick: TDBGridClickEvent",
          "OnDrawColumnCell: TDrawColumnCellEvent", "OnDrawDataCell: TDrawDataCellEvent"},
         {}},
        {"TOpenDialog",
         "Dialogs",
         QStringList{"TCommonDialog"} + component,
         {"FileName: TFileName", "Filter: string", "Options: TOpenOptions",
          "OnCanClose: TCloseQueryEvent", "HelpContext: THelpContext"},
         {"Left"}},
        {"TQueryTableProducer",
         "DBWeb",
         QStringList{"TDSTableProducer", "TCustomContentProducer"} + component,
         {"Columns: THTMLTableColumns", "Query: TQuery", "OnFormatCell: THTMLFormatCellEvent"},
         {"DataSet"}},
        {"TDBChart",
         "DBChart",
         QStringList{"TCustomDBChart", "TCustomChart", "TCustomAxisPanel", "TCustomTeePanel",
                     "TCustomPanel"} +
             custom,
         {"AutoRefresh: Boolean", "Legend: TChartLegend", "BottomAxis: TChartAxis",
          "OnClickSeries: TChartClickSeries", "OnProcessRecord: TProcessRecordEvent",
          "BevelOuter: TPanelBevel"},
         {"Caption"}},
        {"TIBEventAlerter",
         "IBCtrls",
         component,
         {"Events: TStrings", "Database: TDatabase", "Registered: Boolean",
          "OnEventAlert: TEventAlert"},
         {}},
        {"TSpinEdit",
         "Spin",
         QStringList{"TCustomEdit"} + win,
         {"MaxValue: Longint", "Value: Longint", "EditorEnabled: Boolean",
          "OnChange: TNotifyEvent"},
         {}},
    };
    const TTypeCatalogue& c = Shipped();
    for (const TClassCheck& k : cases) {
        TClass cls = c.FindClass(QString::fromLatin1(k.Name));
        ASSERT_TRUE(cls) << k.Name;
        EXPECT_EQ(cls->UnitName, QString::fromLatin1(k.Unit)) << k.Name;
        EXPECT_EQ(Chain(cls), k.Chain) << k.Name;
        std::vector<PPropInfo> list;
        // One list for both checks below, with properties and events together and inherited ones
        // included.
        GetPropList(cls->TypeInfo, tkProperties | tkMethods, list);
        const QStringList props = PropTexts(list);
        for (const QString& p : k.Props)
            EXPECT_TRUE(props.contains(p)) << k.Name << " lacks " << S(p);
        // The names in Absent have no type, so they are compared with the start of each text. The
        // colon is added to hit whole names only: without it, Left would also match a property
        // called LeftCol.
        for (const QString& name : k.Absent) {
            for (const QString& p : props)
                EXPECT_FALSE(p.startsWith(name + QLatin1Char(':')))
                    << k.Name << " publishes " << S(p);
        }
        // Looks for names that are listed more than once, whatever their type. This is where a
        // republished property that was added again, and not merged into its first place, would
        // show up for these classes.
        QSet<QString> once;
        for (const QString& p : props) {
            // Takes the part before the first colon, so "Text: TCaption" gives "text".
            const QString name = p.section(QLatin1Char(':'), 0, 0).toLower();
            EXPECT_FALSE(once.contains(name)) << k.Name << " lists " << S(name) << " twice";
            once.insert(name);
        }
    }
}

TEST(ShippedCatalogue, ARepublishedPropertyKeepsItsAncestorsPlace) {
    // TBitBtn publishes again what TButton already publishes, e.g. Caption.
    std::vector<PPropInfo> button, bitBtn;
    // Both lists come from the same catalogue and are filtered by the same kinds; otherwise a
    // difference in the front part would say nothing about republishing.
    GetPropList(Shipped().FindClass(QStringLiteral("TButton"))->TypeInfo, tkProperties, button);
    GetPropList(Shipped().FindClass(QStringLiteral("TBitBtn"))->TypeInfo, tkProperties, bitBtn);
    const QStringList inherited = PropTexts(button);
    const QStringList all = PropTexts(bitBtn);
    // The first entries of the descendant must be the whole list of the ancestor, types included.
    // A republished property that moved to the end would shift all those after it and fail here.
    EXPECT_EQ(all.mid(0, inherited.size()), inherited);
    EXPECT_TRUE(all.contains(QStringLiteral("Kind: TBitBtnKind")));
    // Its place was checked above; this makes sure it does not come a second time further on.
    EXPECT_EQ(all.count(QStringLiteral("Caption: TCaption")), 1);
}

// The event properties a class publishes (its own and inherited ones), by lower-case name.
QHash<QString, PPropInfo> PublishedEvents(TClass cls) {
    // The list is only a carrier: the entries it points to belong to the catalogue, so the
    // pointers in the result stay good after it is gone.
    std::vector<PPropInfo> list;
    GetPropList(cls->TypeInfo, tkMethods, list);
    QHash<QString, PPropInfo> events;
    for (PPropInfo p : list)
        events.insert(p->Name.toLower(), p);
    return events;
}

TEST(ShippedCatalogue, EveryDispatchLineFiresAnEventTheClassOrADescendantPublishes) {
    const TTypeCatalogue& c = Shipped();
    int lines = 0;
    for (const auto& owner : c.Classes()) {
        for (const TDispatchMethod& m : owner->OwnDispatches) {
            ++lines;
            const std::string where = S(owner->ClassName + QLatin1Char('.') + m.EventName);
            // Each entry must name the class that holds it, since the owner is what FindDispatch
            // passes on to its callers.
            EXPECT_EQ(m.Owner, owner.get()) << where;
            // Set as soon as a single class publishes the event. The owner itself need not:
            // TCustomListBox, for instance, holds the line for OnDrawItem that serves TListBox.
            bool published = false;
            for (const auto& cls : c.Classes()) {
                // A class inherits from itself in this sense, so the owner is looked at too.
                // Asking this first also spares building the event table of classes that cannot
                // see the line.
                if (cls->InheritsFrom(owner.get()) &&
                    PublishedEvents(cls.get()).contains(m.EventName.toLower()))
                    published = true;
            }
            EXPECT_TRUE(published) << where << ": no class publishes the event";
        }
    }
    // Guards against a catalogue without dispatch lines, for which the loops would pass without
    // checking anything.
    EXPECT_GT(lines, 0);
}

// A class that publishes an inherited event name anew with another type fires it through a
// method of its own: the nearest line must then be its own, not the one of the ancestor's
// event. So every line serves classes that publish its event with one type only.
TEST(ShippedCatalogue, EveryDispatchLineServesOneEventType) {
    const TTypeCatalogue& c = Shipped();
    // For each line, the event types it serves. The inner key is the type with its unit, so many
    // classes with the same type make one entry; the class kept with it is the last one seen.
    QHash<const TDispatchMethod*, QHash<QString, QString>> typesByLine; // type -> a class
    for (const auto& cls : c.Classes()) {
        // Kept in a local so that the hash outlives the loop over it.
        const QHash<QString, PPropInfo> events = PublishedEvents(cls.get());
        for (PPropInfo p : events) {
            // Events without a dispatch method give null and are passed over. OnCanResize shows
            // the rule: TPanel reaches the line of TControl, with the type of Controls, while
            // TSplitter finds its own line first. Without that line, TControl's would get a second
            // type here.
            if (const TDispatchMethod* m = c.FindDispatch(cls.get(), p->Name))
                typesByLine[m].insert(p->PropType->UnitName + QLatin1Char('.') + p->PropType->Name,
                                      cls->ClassName);
        }
    }
    for (auto it = typesByLine.cbegin(); it != typesByLine.cend(); ++it) {
        const QString line = it.key()->Owner->ClassName + QLatin1Char('.') + it.key()->EventName;
        // Sorted so that a failure names the types in the same order on each run, which a QHash
        // alone does not promise.
        QStringList types = it.value().keys();
        types.sort();
        EXPECT_EQ(types.size(), 1) << S(line) << " serves " << S(types.join(QLatin1String(", ")));
    }
}

TEST(ShippedCatalogue, AnswersTheDispatchMethodsOfCommonEvents) {
    // A row asks about a class and an event, then gives the heading, the class that holds the
    // line, the binding and the arguments of the inherited call. A null heading means that no
    // method is expected. Headings have no Sender, which separates them from the parameters of the
    // event types. The rows for OnCanResize of TPanel and TSplitter show the nearest line winning:
    // two sizes from TControl, one from the splitter itself.
    ExpectDispatches(
        Shipped(),
        {
            {"TListBox", "OnDrawItem",
             "procedure DrawItem(Index: Integer; Rect: TRect; State: TOwnerDrawState)",
             "TCustomListBox", dbVirtual, "Index, Rect, State"},
            {"TListBox", "OnMeasureItem",
             "procedure MeasureItem(Index: Integer; var Height: Integer)", "TCustomListBox",
             dbVirtual, "Index, Height"},
            {"TPanel", "OnCanResize",
             "function CanResize(var NewWidth, NewHeight: Integer): Boolean", "TControl", dbVirtual,
             "NewWidth, NewHeight"},
            {"TSplitter", "OnCanResize", "function CanResize(var NewSize: Integer): Boolean",
             "TSplitter", dbVirtual, "NewSize"},
            {"TEdit", "OnChange", "procedure Change", "TCustomEdit", dbDynamic, ""},
            {"TEdit", "OnKeyDown", "procedure KeyDown(var Key: Word; Shift: TShiftState)",
             "TWinControl", dbDynamic, "Key, Shift"},
            {"TEdit", "onenter", "procedure DoEnter", "TWinControl", dbDynamic, ""},
            {"TEdit", "OnClick", "procedure Click", "TControl", dbDynamic, ""},
            {"TEdit", "OnMouseDown",
             "procedure MouseDown(Button: TMouseButton; Shift: TShiftState; X, Y: Integer)",
             "TControl", dbDynamic, "Button, Shift, X, Y"},
            {"TLabel", "OnStartDock", "procedure DoStartDock(var DragObject: TDragObject)",
             "TControl", dbDynamic, "DragObject"},
            {"TPanel", "OnUnDock",
             "function DoUnDock(NewTarget: TWinControl; Client: TControl): Boolean", "TWinControl",
             dbDynamic, "NewTarget, Client"},
            {"TUpDown", "OnClick", "procedure Click(Button: TUDBtnType)", "TCustomUpDown",
             dbDynamic, "Button"},
            {"TStringGrid", "OnDrawCell",
             "procedure DrawCell(ACol, ARow: Longint; ARect: TRect; AState: TGridDrawState)",
             "TDrawGrid", dbVirtual, "ACol, ARow, ARect, AState"},
            {"TStringGrid", "OnSelectCell", "function SelectCell(ACol, ARow: Longint): Boolean",
             "TDrawGrid", dbVirtual, "ACol, ARow"},
            {"TTreeView", "OnExpanded", "procedure Expand(Node: TTreeNode)", "TCustomTreeView",
             dbDynamic, "Node"},
            {"TTable", "BeforeOpen", "procedure DoBeforeOpen", "TDataSet", dbVirtual, ""},
            {"TDataModule", "OnCreate", "procedure DoCreate", "TDataModule", dbVirtual, ""},
            {"TTimer", "OnTimer", "procedure Timer", "TTimer", dbDynamic, ""},
            {"TOpenDialog", "OnClose", "procedure DoClose", "TCommonDialog", dbDynamic, ""},
            // A graphic control has no focus events; other events fire from message handlers only.
            {"TLabel", "OnEnter", nullptr, nullptr, dbVirtual, nullptr},
            {"THotKey", "OnChange", nullptr, nullptr, dbVirtual, nullptr},
            {"TClientSocket", "OnConnect", nullptr, nullptr, dbVirtual, nullptr},
            {"TTreeView", "OnCompare", nullptr, nullptr, dbVirtual, nullptr},
            {"TTimer", "OnClick", nullptr, nullptr, dbVirtual, nullptr},
        });
}

// Where the library fires an event: in the method of the class that fires it (not in the
// ancestor's empty one it overrides), and nowhere an override could reach when the firing
// method is private and static.
TEST(ShippedCatalogue, AnswersWhereTheLibraryFiresTheEvent) {
    // The same class chain can answer differently by level: TCustomGrid has no method for
    // OnColumnMoved, while TStringGrid gets the one of TDrawGrid. So a line belongs in the block
    // of the firing class, and moving it up would offer it to classes that do not fire the event.
    // Method names need not resemble the event either: OnOpen of TDdeServerConv goes with Connect.
    ExpectDispatches(
        Shipped(),
        {
            {"TRichEdit", "OnProtectChange", nullptr, nullptr, dbVirtual, nullptr},
            {"TRichEdit", "OnSaveClipboard", nullptr, nullptr, dbVirtual, nullptr},
            {"TDBRichEdit", "OnProtectChange", nullptr, nullptr, dbVirtual, nullptr},
            {"TListView", "OnGetImageIndex", nullptr, nullptr, dbVirtual, nullptr},
            {"TTreeView", "OnGetImageIndex", "procedure GetImageIndex(Node: TTreeNode)",
             "TCustomTreeView", dbVirtual, "Node"},
            {"TTabbedNotebook", "OnChange", nullptr, nullptr, dbVirtual, nullptr},
            {"TTabControl", "OnChange", "procedure Change", "TCustomTabControl", dbDynamic, ""},
            {"TReplaceDialog", "OnReplace", "procedure Replace", "TFindDialog", dbDynamic, ""},
            {"TPanel", "OnDockOver",
             "procedure DoDockOver(Source: TDragDockObject; X, Y: Integer; State: TDragState; var "
             "Accept: Boolean)",
             "TWinControl", dbDynamic, "Source, X, Y, State, Accept"},
            {"TCustomGrid", "OnTopLeftChanged", nullptr, nullptr, dbVirtual, nullptr},
            {"TCustomGrid", "OnColumnMoved", nullptr, nullptr, dbVirtual, nullptr},
            {"TStringGrid", "OnColumnMoved", "procedure ColumnMoved(FromIndex, ToIndex: Longint)",
             "TDrawGrid", dbDynamic, "FromIndex, ToIndex"},
            {"TStringGrid", "OnRowMoved", "procedure RowMoved(FromIndex, ToIndex: Longint)",
             "TDrawGrid", dbDynamic, "FromIndex, ToIndex"},
            {"TStringGrid", "OnGetEditMask", "function GetEditMask(ACol, ARow: Longint): string",
             "TDrawGrid", dbDynamic, "ACol, ARow"},
            {"TStringGrid", "OnGetEditText", "function GetEditText(ACol, ARow: Longint): string",
             "TDrawGrid", dbDynamic, "ACol, ARow"},
            {"TStringGrid", "OnSetEditText",
             "procedure SetEditText(ACol, ARow: Longint; const Value: string)", "TDrawGrid",
             dbDynamic, "ACol, ARow, Value"},
            {"TStringGrid", "OnTopLeftChanged", "procedure TopLeftChanged", "TDrawGrid", dbDynamic,
             ""},
            {"TDBGrid", "OnColumnMoved", "procedure ColumnMoved(FromIndex, ToIndex: Longint)",
             "TCustomDBGrid", dbDynamic, "FromIndex, ToIndex"},
            {"TDdeClientConv", "OnOpen", "procedure Open", "TDdeClientConv", dbDynamic, ""},
            {"TDdeClientConv", "OnClose", "procedure Close", "TDdeClientConv", dbDynamic, ""},
            {"TDdeServerConv", "OnOpen", "procedure Connect", "TDdeServerConv", dbDynamic, ""},
            {"TDdeServerConv", "OnClose", "procedure Disconnect", "TDdeServerConv", dbDynamic, ""},
            {"TDdeServerItem", "OnChange", "procedure Change", "TDdeServerItem", dbDynamic, ""},
            {"TColorGrid", "OnChange", "procedure Change", "TColorGrid", dbDynamic, ""},
            {"TDirectoryOutline", "OnChange", "procedure Change", "TDirectoryOutline", dbVirtual,
             ""},
            {"TDBLookupCombo", "OnDropDown", "procedure DropDown", "TDBLookupCombo", dbDynamic, ""},
            {"TListView", "OnData",
             "function OwnerDataFetch(Item: TListItem; Request: TItemRequest): Boolean",
             "TCustomListView", dbVirtual, "Item, Request"},
            {"TListView", "OnDataFind",
             "function OwnerDataFind(Find: TItemFind; const FindString: string; const "
             "FindPosition: TPoint; FindData: Pointer; StartIndex: Integer; Direction: "
             "TSearchDirection; Wrap: Boolean): Integer",
             "TCustomListView", dbVirtual,
             "Find, FindString, FindPosition, FindData, StartIndex, Direction, Wrap"},
            {"TListView", "OnDataHint",
             "function OwnerDataHint(StartIndex, EndIndex: Integer): Boolean", "TCustomListView",
             dbVirtual, "StartIndex, EndIndex"},
            {"TListView", "OnDataStateChange",
             "function OwnerDataStateChange(StartIndex, EndIndex: Integer; OldState, NewState: "
             "TItemStates): Boolean",
             "TCustomListView", dbVirtual, "StartIndex, EndIndex, OldState, NewState"},
            {"TListView", "OnCustomDraw",
             "function CustomDraw(const ARect: TRect; Stage: TCustomDrawStage): Boolean",
             "TCustomListView", dbVirtual, "ARect, Stage"},
            {"TListView", "OnCustomDrawItem",
             "function CustomDrawItem(Item: TListItem; State: TCustomDrawState; Stage: "
             "TCustomDrawStage): Boolean",
             "TCustomListView", dbVirtual, "Item, State, Stage"},
            {"TListView", "OnCustomDrawSubItem",
             "function CustomDrawSubItem(Item: TListItem; SubItem: Integer; State: "
             "TCustomDrawState; Stage: TCustomDrawStage): Boolean",
             "TCustomListView", dbVirtual, "Item, SubItem, State, Stage"},
            {"TTreeView", "OnCustomDraw",
             "function CustomDraw(const ARect: TRect; Stage: TCustomDrawStage): Boolean",
             "TCustomTreeView", dbVirtual, "ARect, Stage"},
            {"TTreeView", "OnCustomDrawItem",
             "function CustomDrawItem(Node: TTreeNode; State: TCustomDrawState; Stage: "
             "TCustomDrawStage): Boolean",
             "TCustomTreeView", dbVirtual, "Node, State, Stage"},
            {"TStatusBar", "OnHint", "function DoHint: Boolean", "TStatusBar", dbVirtual, ""},
        });
}

// Classes and properties the catalogue had wrong: the unit that declares a class, and a
// property of a later version of the library.
TEST(ShippedCatalogue, DeclaresTheToolWindowInToolWinAndTheStatusBarsHintProperties) {
    const TTypeCatalogue& c = Shipped();
    TClass toolWindow = c.FindClass(QStringLiteral("TToolWindow"));
    ASSERT_TRUE(toolWindow);
    EXPECT_EQ(toolWindow->UnitName, QStringLiteral("ToolWin"));
    // The type that goes with the tool window has to name the same unit, while TToolBar, similar
    // in name, stays in ComCtrls. Types and classes carry their units separately, so each is
    // checked.
    EXPECT_EQ(c.FindType(QStringLiteral("TEdgeBorders"))->UnitName, QStringLiteral("ToolWin"));
    EXPECT_EQ(c.FindClass(QStringLiteral("TToolBar"))->UnitName, QStringLiteral("ComCtrls"));
    // Gives the texts of everything a class publishes, inherited or its own. It reads through the
    // class pointer, so the class has to be in the catalogue.
    const auto props = [](TClass cls) {
        std::vector<PPropInfo> list;
        GetPropList(cls->TypeInfo, tkProperties | tkMethods, list);
        return PropTexts(list);
    };
    // Looks for the exact text with its type. The label of the status bar check below works the
    // same way, with names that must be there.
    EXPECT_FALSE(props(c.FindClass(QStringLiteral("TTabSheet")))
                     .contains(QStringLiteral("Highlighted: Boolean")));
    const QStringList statusBar = props(c.FindClass(QStringLiteral("TStatusBar")));
    for (const char* p : {"AutoHint: Boolean", "UseSystemFont: Boolean", "OnHint: TNotifyEvent"})
        EXPECT_TRUE(statusBar.contains(QLatin1String(p))) << p;
}

TEST(ShippedCatalogue, TheProgramsCatalogueIsTheShippedOne) {
    // Puts the shipped catalogue back in place, so the comparison does not depend on what an
    // earlier test installed.
    SetCatalogue(nullptr);
    // The installed catalogue and the one loaded by Shipped are separate objects, so their classes
    // cannot be compared by pointer. The number of classes is compared instead.
    EXPECT_EQ(Catalogue().Classes().size(), Shipped().Classes().size());
}

} // namespace
