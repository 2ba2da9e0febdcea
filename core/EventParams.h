#pragma once

// The text-building side of ancestor introspection: entry texts, the standard events, the
// parameter and argument lists derived from an event's method type, dispatch-method names.
// Pure functions over the type information structs; the main window supplies what the
// catalogue answers and puts the results into its state and trees.

#include "platform/TypInfo.h"

#include <QString>
#include <QStringList>

#include <vector>

struct TWizardState;

// An entry text is composed in a buffer of this many characters; the rest is cut.
constexpr int MaxEntryTextLength = 255;
// GetPropList fills a property list of this many slots; one less is ever shown.
constexpr int PropListSlots = 16380;

// "Name: TypeName", cut at MaxEntryTextLength.
QString EntryText(const QString& name, const QString& typeName);

// An entry text (or a parameter's declaration) taken apart at its first ":": Name before it,
// Type after it with leading blanks removed. Without a ":" both are the whole text.
struct TEntryParts {
    QString Name;
    QString Type;
};
TEntryParts SplitEntry(const QString& entry);

// The entry texts of the first count properties of list, in list order, at most
// PropListSlots - 1 of them.
QStringList PropertyEntries(const std::vector<PPropInfo>& list, int count);

// The standard events offered to ancestor: walking from ancestor up its parents to the nearest
// of component, control and winControl (compared by identity), all sixteen for winControl, the
// eleven without focus and keyboard events for control, none for component, for a null
// ancestor or when the walk meets none of the three.
// The target catalogue's standard events follow the sixteen (the LCL's OnMouseEnter,
// OnMouseLeave and OnMouseWheel for control, OnUTF8KeyPress for winControl alone).
QStringList StdEventCandidates(TClass ancestor, TClass component, TClass control, TClass winControl,
                               TTarget target = tgVcl);

// The candidates, in order, that equal no entry of published ignoring case (whole texts).
QStringList UnpublishedEvents(const QStringList& candidates, const QStringList& published);

struct TEventParams {
    bool FromType = false;     // typeInfo was a method type; the argument lists are valid
    QString ParamText;         // the dispatch method's parameter list with "(" ")", or empty
    QString InheritedCallArgs; // "(A, B)" or empty
    QString EventCallArgs;     // like InheritedCallArgs, with "Self" first after a sender
};

// The parameter list and argument lists of an event's dispatch method, from its method type.
// Anything but a method type (or none) gives FromType false and empty texts.
TEventParams DeriveEventParams(PTypeInfo typeInfo);

// GetEventParams: derives from typeInfo and puts FParamsFromType and, for a method type, both
// argument lists into state; another kind of type leaves the argument lists of the previous
// event type in place. Returns the parameter list.
QString ApplyEventParams(TWizardState& state, PTypeInfo typeInfo);

// A parameter list as the user types it, "(Sender: TObject; var A, B: Integer)" with or without
// its parentheses: one entry per name, in order. Groups without a type give names without one;
// what is not a name is skipped, so any text gives a list.
std::vector<TParamInfo> ParseParamList(const QString& text);

// The argument lists for an event type the user declares: derived from the typed list with the
// rules of a method type (the sender first gives "Self"). ParamText is the typed list itself,
// which declares both the type and its dispatch method; FromType stays false.
TEventParams TypedEventParams(const QString& paramText);

// One parameter as declared: modifiers, name, ": ", " array of " for an open array, type.
QString ParamDeclaration(const TParamInfo& param);

// The dispatch method's name for eventName (case-sensitive "On" stripped, the six "Do"
// names mapped), followed by paramText unchanged.
QString HandlerName(const QString& eventName, const QString& paramText);

// list in parentheses; an empty list stays empty.
QString Parenthesised(const QString& list);

// The handler text of an event: the ancestor's method dispatch, where the event is fired through
// one, with its parameter list unless withParamList is false (the lists open the dialog with the
// bare name); else HandlerName of eventName and paramText.
QString EventHandlerText(const TDispatchMethod* dispatch, const QString& eventName,
                         const QString& paramText, bool withParamList = true);
