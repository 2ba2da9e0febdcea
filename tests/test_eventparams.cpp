// The text side of ancestor introspection, on hand-built type information.
#include "core/EventParams.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Builds the type information of an event from its parameters, in order. The type name is a fixed
// filler. The list is taken by value and moved in, so callers can pass a braced list.
TTypeInfo Method(std::vector<TParamInfo> params) {
    TTypeInfo info;
    info.Kind = tkMethod;
    info.Name = QStringLiteral("TSomeEvent");
    info.Params = std::move(params);
    return info;
}

// Without flags the parameter is a plain one passed by value, so var, const, out and array have to
// be stated.
TParamInfo P(const char* name, const char* type, TParamFlags flags = 0) {
    return TParamInfo{flags, QString::fromLatin1(name), QString::fromLatin1(type)};
}

// One event type and the three texts expected from it. The pointers are not copied, so they must
// point to string literals, which outlive the registration of the cases.
struct TParamsCase {
    const char* Declared; // for the failure message only
    std::vector<TParamInfo> Params;
    const char* ParamText;
    const char* InheritedCallArgs;
    const char* EventCallArgs;
};

// GoogleTest finds this function through the namespace of its argument and prints the declaration
// in messages, instead of the raw bytes of the struct.
void PrintTo(const TParamsCase& c, std::ostream* os) {
    *os << c.Declared;
}

class DeriveEventParamsTest : public ::testing::TestWithParam<TParamsCase> {};

TEST_P(DeriveEventParamsTest, GroupsParametersAndBuildsBothArgumentLists) {
    const TParamsCase& c = GetParam();
    const TTypeInfo info = Method(c.Params);
    const TEventParams result = DeriveEventParams(&info);
    // Holds for the case without parameters too: a method type counts as a source even when all
    // three texts are empty.
    EXPECT_TRUE(result.FromType);
    EXPECT_EQ(result.ParamText, QString::fromLatin1(c.ParamText));
    EXPECT_EQ(result.InheritedCallArgs, QString::fromLatin1(c.InheritedCallArgs));
    EXPECT_EQ(result.EventCallArgs, QString::fromLatin1(c.EventCallArgs));
}

// A leading "Sender: TObject" is dropped from the parameters and the inherited call, and becomes
// Self in the event call. If nothing else is left, the first two texts are empty, not "()". The
// type alone does not make a sender: "Item: TObject" in first place stays. Neighbours with the
// same type and the same flags share one group, as in "X, Y: Integer", while "A: Integer; var B:
// Integer" stays split because the flags differ. Call lists carry names only, without modifiers.
INSTANTIATE_TEST_SUITE_P(
    MethodTypes, DeriveEventParamsTest,
    ::testing::Values(
        TParamsCase{"Sender: TObject", {P("Sender", "TObject")}, "", "", "(Self)"},
        TParamsCase{"Sender: TObject; var Key: Word; Shift: TShiftState",
                    {P("Sender", "TObject"), P("Key", "Word", pfVar), P("Shift", "TShiftState")},
                    "(var Key: Word; Shift: TShiftState)",
                    "(Key, Shift)",
                    "(Self, Key, Shift)"},
        TParamsCase{"Sender: TObject; Button: TMouseButton; Shift: TShiftState; X, Y: Integer",
                    {P("Sender", "TObject"), P("Button", "TMouseButton"), P("Shift", "TShiftState"),
                     P("X", "Integer"), P("Y", "Integer")},
                    "(Button: TMouseButton; Shift: TShiftState; X, Y: Integer)",
                    "(Button, Shift, X, Y)",
                    "(Self, Button, Shift, X, Y)"},
        TParamsCase{"Sender, Source: TObject; X, Y: Integer; State: TDragState; var Accept: "
                    "Boolean",
                    {P("Sender", "TObject"), P("Source", "TObject"), P("X", "Integer"),
                     P("Y", "Integer"), P("State", "TDragState"), P("Accept", "Boolean", pfVar)},
                    "(Source: TObject; X, Y: Integer; State: TDragState; var Accept: Boolean)",
                    "(Source, X, Y, State, Accept)",
                    "(Self, Source, X, Y, State, Accept)"},
        TParamsCase{"var Msg: TMsg; var Handled: Boolean",
                    {P("Msg", "TMsg", pfVar), P("Handled", "Boolean", pfVar)},
                    "(var Msg: TMsg; var Handled: Boolean)",
                    "(Msg, Handled)",
                    "(Msg, Handled)"},
        TParamsCase{"Sender: TObject; var NewWidth, NewHeight: Integer; var Resize: Boolean",
                    {P("Sender", "TObject"), P("NewWidth", "Integer", pfVar),
                     P("NewHeight", "Integer", pfVar), P("Resize", "Boolean", pfVar)},
                    "(var NewWidth, NewHeight: Integer; var Resize: Boolean)",
                    "(NewWidth, NewHeight, Resize)",
                    "(Self, NewWidth, NewHeight, Resize)"},
        TParamsCase{"Sender: TObject; A: Integer; var B: Integer",
                    {P("Sender", "TObject"), P("A", "Integer"), P("B", "Integer", pfVar)},
                    "(A: Integer; var B: Integer)",
                    "(A, B)",
                    "(Self, A, B)"},
        TParamsCase{"Sender: TObject; out Data: Pointer",
                    {P("Sender", "TObject"), P("Data", "Pointer", pfOut)},
                    "(out Data: Pointer)",
                    "(Data)",
                    "(Self, Data)"},
        // An open array keeps the blank before "array of" after the colon's own blank.
        TParamsCase{"Sender: TObject; const Values: array of Integer; Count: Integer",
                    {P("Sender", "TObject"), P("Values", "Integer", pfConst | pfArray),
                     P("Count", "Integer")},
                    "(const Values:  array of Integer; Count: Integer)",
                    "(Values, Count)",
                    "(Self, Values, Count)"},
        // Three of one type: the middle one both continues and extends the group.
        TParamsCase{"Sender: TObject; const A, B, C: string",
                    {P("Sender", "TObject"), P("A", "string", pfConst), P("B", "string", pfConst),
                     P("C", "string", pfConst)},
                    "(const A, B, C: string)",
                    "(A, B, C)",
                    "(Self, A, B, C)"},
        // Only a first parameter is the sender; elsewhere it is an ordinary one.
        TParamsCase{"Item: TObject; Sender: TObject",
                    {P("Item", "TObject"), P("Sender", "TObject")},
                    "(Item, Sender: TObject)",
                    "(Item, Sender)",
                    "(Item, Sender)"},
        TParamsCase{"(none)", {}, "", "", ""}));

TEST(DeriveEventParams, AnythingButAMethodTypeGivesNothing) {
    TTypeInfo info = Method({P("Sender", "TObject"), P("X", "Integer")});
    // The parameters stay filled in, so only the kind can be the reason for the empty result.
    info.Kind = tkClass;
    const TEventParams result = DeriveEventParams(&info);
    EXPECT_FALSE(result.FromType);
    EXPECT_TRUE(result.ParamText.isEmpty());
    EXPECT_TRUE(result.InheritedCallArgs.isEmpty());
    EXPECT_TRUE(result.EventCallArgs.isEmpty());
    // A null type is allowed and gives the same answer as a wrong kind.
    EXPECT_FALSE(DeriveEventParams(nullptr).FromType);
}

// The "On" is removed first, and then the whole remaining name is compared. "OnExit" becomes
// "Exit" and then "DoExit", while "OnExited" leaves "Exited", which only begins like a mapped
// name. "Enter" is mapped although it had no prefix. "onEnter" keeps its small "on", so it matches
// nothing and stays. The parameter text is appended unchanged.
TEST(HandlerName, StripsCaseSensitiveOnAndMapsTheSixDoNames) {
    const struct {
        const char* Event;
        const char* Params;
        const char* Expected;
    } cases[] = {
        {"OnClick", "", "Click"},
        {"OnEnter", "", "DoEnter"},
        {"OnExit", "", "DoExit"},
        {"OnExited", "", "Exited"},
        {"Enter", "", "DoEnter"},
        {"onEnter", "", "onEnter"},
        {"OnEndDock", "", "DoEndDock"},
        {"OnStartDrag", "", "DoStartDrag"},
        {"MyOnClick", "", "MyOnClick"},
        {"OnKeyDown", "(var Key: Word; Shift: TShiftState)",
         "KeyDown(var Key: Word; Shift: TShiftState)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HandlerName(QString::fromLatin1(c.Event), QString::fromLatin1(c.Params)),
                  QString::fromLatin1(c.Expected))
            << c.Event;
    }
}

// The dispatch method wins over the event's name; the lists open the dialog with its bare name.
TEST(EventHandlerText, TheDispatchMethodWithOrWithoutItsListElseTheDerivedName) {
    TDispatchMethod keyDown;
    keyDown.MethodName = QStringLiteral("KeyDown");
    keyDown.ParamText = QStringLiteral("var Key: Word; Shift: TShiftState");
    TDispatchMethod click;
    click.MethodName = QStringLiteral("Click");
    const struct {
        const TDispatchMethod* Dispatch;
        const char* Event;
        const char* Params;
        bool WithList;
        const char* Expected;
    } cases[] = {
        {&keyDown, "OnKeyDown", "(A: Integer)", true, "KeyDown(var Key: Word; Shift: TShiftState)"},
        {&keyDown, "OnKeyDown", "(A: Integer)", false, "KeyDown"},
        {&click, "OnTap", "", true, "Click"},
        {nullptr, "OnEnter", "(A: Integer)", true, "DoEnter(A: Integer)"},
        {nullptr, "OnEnter", "(A: Integer)", false, "DoEnter(A: Integer)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EventHandlerText(c.Dispatch, QString::fromLatin1(c.Event),
                                   QString::fromLatin1(c.Params), c.WithList),
                  QString::fromLatin1(c.Expected))
            << c.Event << ' ' << c.WithList;
    }
}

TEST(SplitEntry, CutsAtTheFirstColonAndDropsOnlyLeadingBlanks) {
    const struct {
        const char* Entry;
        const char* Name;
        const char* Type;
    } cases[] = {
        {"OnKeyDown: TKeyEvent", "OnKeyDown", "TKeyEvent"},
        {"A:   B: C ", "A", "B: C "},
        {"Name :Type", "Name ", "Type"},
        {"NoColon", "NoColon", "NoColon"},
        {"Empty:", "Empty", ""},
    };
    for (const auto& c : cases) {
        const TEntryParts parts = SplitEntry(QString::fromLatin1(c.Entry));
        EXPECT_EQ(parts.Name, QString::fromLatin1(c.Name)) << c.Entry;
        EXPECT_EQ(parts.Type, QString::fromLatin1(c.Type)) << c.Entry;
    }
}

TEST(EntryText, JoinsNameAndTypeAndCutsAt255) {
    EXPECT_EQ(EntryText(QStringLiteral("Align"), QStringLiteral("TAlign")),
              QStringLiteral("Align: TAlign"));
    const QString longType(300, QLatin1Char('T'));
    const QString entry = EntryText(QStringLiteral("Prop"), longType);
    // The limit applies to the whole entry, not to the type alone: "Prop: " takes 6 characters, so
    // 249 of the 300 letters remain.
    EXPECT_EQ(entry, (QStringLiteral("Prop: ") + longType).left(255));
}

TEST(PropertyEntries, KeepsCatalogueOrderAndShowsOneLessThanTheSlots) {
    TTypeInfo integer;
    integer.Kind = tkInteger;
    integer.Name = QStringLiteral("Integer");
    // Two more than the slots, so the list has to be cut.
    std::vector<TPropInfo> props(PropListSlots + 2);
    std::vector<PPropInfo> list;
    for (std::size_t i = 0; i < props.size(); ++i) {
        props[i].Name = QStringLiteral("P%1").arg(props.size() - i); // descending: no sorting
        props[i].PropType = &integer;
        // The list points into props, which must not grow from here on, or the pointers would
        // dangle.
        list.push_back(&props[i]);
    }
    const QStringList all = PropertyEntries(list, static_cast<int>(list.size()));
    // The 16382 properties exceed the 16380 slots, and one slot fewer is shown, which gives 16379.
    // This is an ASSERT because front() and back() need a list that is not empty.
    ASSERT_EQ(all.size(), 16379);
    EXPECT_EQ(all.front(), QStringLiteral("P16382: Integer"));
    // The names count down from P16382, so the entry at index 16378 is P4, and P3 to P1 are cut
    // off.
    EXPECT_EQ(all.back(), QStringLiteral("P4: Integer"));

    // The count limits the result even though the list is longer. Below the slot limit nothing is
    // held back: a count of 2 gives both entries.
    EXPECT_EQ(PropertyEntries(list, 2), QStringList({"P16382: Integer", "P16381: Integer"}));
}

} // namespace
