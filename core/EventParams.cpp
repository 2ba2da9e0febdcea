/*
 * Turns method type information, class ancestry and typed parameter lists into the texts the event
 * dialogs show and the wizard writes. Each parameter of an event type is first written out as a
 * declaration and cut apart by Split; DeriveEventParams then joins the pieces into one parameter
 * list and two call argument lists. A list typed by the user takes the same path, as
 * TypedEventParams wraps it in a temporary method type. The only function here that writes to the
 * wizard state is ApplyEventParams; the others hand their results back.
 */
#include "core/EventParams.h"

#include "core/WizardState.h"
#include "platform/PascalText.h"

#include <algorithm>
#include <array>

namespace {

struct TStdEvent {
    // Written exactly as EntryText composes an entry, because UnpublishedEvents compares whole
    // texts.
    const char* Entry;
    bool ForControl; // also offered when the nearest host class is the non-windowed control
};

// In the order the Std Events tab lists them.
constexpr auto StdEvents = std::to_array<TStdEvent>({
    {"OnClick: TNotifyEvent", true},
    {"OnDblClick: TNotifyEvent", true},
    {"OnDragDrop: TDragDropEvent", true},
    {"OnDragOver: TDragOverEvent", true},
    {"OnEndDock: TEndDragEvent", true},
    {"OnEndDrag: TEndDragEvent", true},
    {"OnEnter: TNotifyEvent", false},
    {"OnExit: TNotifyEvent", false},
    {"OnKeyDown: TKeyEvent", false},
    {"OnKeyPress: TKeyPressEvent", false},
    {"OnKeyUp: TKeyEvent", false},
    {"OnMouseDown: TMouseEvent", true},
    {"OnMouseMove: TMouseMoveEvent", true},
    {"OnMouseUp: TMouseEvent", true},
    {"OnStartDock: TStartDockEvent", true},
    {"OnStartDrag: TStartDragEvent", true},
});

// The host's control classes name these dispatch methods with a "Do" prefix.
constexpr auto DoDispatchers =
    std::to_array<const char*>({"EndDock", "EndDrag", "Enter", "Exit", "StartDock", "StartDrag"});

// A modifier keeps its trailing blank, so the name can follow directly and the length of this text
// is the offset of the name in the declaration. Split and DeriveEventParams both cut at that
// offset.
QString Modifier(const TParamInfo& param) {
    QString modifier;
    if (param.Flags & pfVar)
        modifier += QStringLiteral("var ");
    if (param.Flags & pfConst)
        modifier += QStringLiteral("const ");
    if (param.Flags & pfOut)
        modifier += QStringLiteral("out ");
    if (param.Flags & pfConstRef)
        modifier += QStringLiteral("constref ");
    return modifier;
}

// A parameter's declaration text taken apart at its first ":".
struct TParamParts {
    QString Declaration;
    QString Modifier;
    QString Head; // modifier and name
    QString Name;
    QString TypeText; // after the first ":", leading blanks removed
};

// "var X: Integer" gives Modifier "var ", Head "var X", Name "X" and TypeText "Integer". An open
// array keeps "array of" in TypeText, so it does not group with a plain parameter of its element
// type.
TParamParts Split(const TParamInfo& param) {
    TParamParts parts;
    parts.Declaration = ParamDeclaration(param);
    parts.Modifier = Modifier(param);
    TEntryParts entry = SplitEntry(parts.Declaration);
    parts.Head = std::move(entry.Name);
    parts.Name = parts.Head.mid(parts.Modifier.size());
    parts.TypeText = std::move(entry.Type);
    return parts;
}

QString ArgumentList(const QStringList& names) {
    return names.isEmpty() ? QString()
                           : QLatin1Char('(') + names.join(QStringLiteral(", ")) + QLatin1Char(')');
}

} // namespace

// The limit covers the whole text: a name of 250 characters leaves room for ": " and three
// characters of the type.
QString EntryText(const QString& name, const QString& typeName) {
    return (name + QStringLiteral(": ") + typeName).left(MaxEntryTextLength);
}

TEntryParts SplitEntry(const QString& entry) {
    const qsizetype colon = entry.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return {entry, entry};
    QString type = entry.mid(colon + 1);
    qsizetype blanks = 0;
    while (blanks < type.size() && type.at(blanks) == QLatin1Char(' '))
        ++blanks;
    type.remove(0, blanks);
    return {entry.left(colon), type};
}

QStringList PropertyEntries(const std::vector<PPropInfo>& list, int count) {
    // The smallest limit wins, so a count above the list's size cannot index past its end, and a
    // negative count shows nothing.
    const qsizetype shown =
        std::min({static_cast<qsizetype>(count), static_cast<qsizetype>(list.size()),
                  static_cast<qsizetype>(PropListSlots - 1)});
    QStringList entries;
    for (qsizetype i = 0; i < shown; ++i) {
        const TPropInfo& prop = *list[static_cast<std::size_t>(i)];
        entries << EntryText(prop.Name, prop.PropType->Name);
    }
    return entries;
}

QStringList StdEventCandidates(TClass ancestor, TClass component, TClass control, TClass winControl,
                               TTarget target) {
    // The walk ends at null when none of the three classes is an ancestor, and the test below
    // treats that like component.
    TClass nearest = ancestor;
    while (nearest && nearest != component && nearest != control && nearest != winControl)
        nearest = nearest->ClassParent;
    QStringList candidates;
    if (!nearest || nearest == component)
        return candidates;
    // Just control and winControl get this far, so "not windowed" means control and ForControl
    // decides.
    const bool windowed = nearest == winControl;
    for (const TStdEvent& event : StdEvents) {
        if (windowed || event.ForControl)
            candidates << QString::fromLatin1(event.Entry);
    }
    for (const TStandardEvent& event : Catalogue(target).StandardEvents()) {
        if (windowed || event.ForControl)
            candidates << EntryText(event.EventName, event.TypeName);
    }
    return candidates;
}

// Since the type is part of the text, a published "OnClick: TMyEvent" does not hide the candidate
// "OnClick: TNotifyEvent".
QStringList UnpublishedEvents(const QStringList& candidates, const QStringList& published) {
    QStringList offered;
    for (const QString& candidate : candidates) {
        if (!published.contains(candidate, Qt::CaseInsensitive))
            offered << candidate;
    }
    return offered;
}

QString ParamDeclaration(const TParamInfo& param) {
    QString text = Modifier(param) + param.ParamName + QStringLiteral(": ");
    if (param.Flags & pfArray)
        text += QStringLiteral(" array of ");
    return text + param.TypeName;
}

// For Sender: TObject, var X: Integer, var Y: Integer the result is ParamText "(var X, Y:
// Integer)", InheritedCallArgs "(X, Y)" and EventCallArgs "(Self, X, Y)".
TEventParams DeriveEventParams(PTypeInfo typeInfo) {
    TEventParams result;
    if (!typeInfo || typeInfo->Kind != tkMethod)
        return result;
    result.FromType = true;

    std::vector<TParamParts> params;
    for (const TParamInfo& param : typeInfo->Params)
        params.push_back(Split(param));

    QStringList inheritedArgs;
    QStringList eventArgs;
    std::size_t first = 0;
    // The sender is left out of the dispatch method's parameters and of the inherited call; the
    // event call passes Self in its place. With a sender alone, ParamText stays empty and
    // EventCallArgs is "(Self)".
    if (!params.empty() && params.front().Declaration.contains(QStringLiteral("Sender: TObject"))) {
        first = 1;
        eventArgs << QStringLiteral("Self");
    }

    // Neighbours of one type and modifier share a declaration: "var X, Y: Integer".
    QString text;
    bool continuesGroup = false;
    for (std::size_t i = first; i < params.size(); ++i) {
        const TParamParts& p = params[i];
        inheritedArgs << p.Name;
        eventArgs << p.Name;
        const bool last = i + 1 == params.size();
        // The modifier must match as well as the type: "var X: Integer; Y: Integer" joined into
        // one group would make Y a var parameter too.
        const bool groupedWithNext =
            !last && params[i + 1].TypeText == p.TypeText && params[i + 1].Modifier == p.Modifier;
        if (groupedWithNext) {
            text += (continuesGroup ? p.Name : p.Head) + QStringLiteral(", ");
        } else {
            // The last of a group brings the type. Inside a group its own modifier is cut off, as
            // the first member's Head has already written it.
            text += continuesGroup ? p.Declaration.mid(p.Modifier.size()) : p.Declaration;
            if (!last)
                text += QStringLiteral("; ");
        }
        continuesGroup = groupedWithNext;
    }

    if (!text.isEmpty())
        result.ParamText = QLatin1Char('(') + text + QLatin1Char(')');
    result.InheritedCallArgs = ArgumentList(inheritedArgs);
    result.EventCallArgs = ArgumentList(eventArgs);
    return result;
}

QString ApplyEventParams(TWizardState& state, PTypeInfo typeInfo) {
    const TEventParams params = DeriveEventParams(typeInfo);
    state.FParamsFromType = params.FromType;
    if (params.FromType) {
        state.FInheritedCallArgs = params.InheritedCallArgs;
        state.FEventCallArgs = params.EventCallArgs;
    }
    return params.ParamText;
}

std::vector<TParamInfo> ParseParamList(const QString& text) {
    QString list = text.trimmed();
    if (list.startsWith(QLatin1Char('(')))
        list.remove(0, 1);
    if (list.endsWith(QLatin1Char(')')))
        list.chop(1);
    std::vector<TParamInfo> params;
    for (const TParamGroup& group : SplitParamGroups(list)) {
        // Names of one group become separate entries with the same flags and type;
        // DeriveEventParams joins such neighbours again.
        for (const QString& name : group.Names) {
            if (!name.isEmpty())
                params.push_back({group.Flags, name, group.TypeName});
        }
    }
    return params;
}

// The type information lives on this function's stack, which is enough because the derived result
// holds strings and no pointer to it.
TEventParams TypedEventParams(const QString& paramText) {
    TTypeInfo typed;
    typed.Kind = tkMethod;
    typed.Params = ParseParamList(paramText);
    TEventParams result = DeriveEventParams(&typed);
    result.FromType = false;
    // The derived list lacks the sender and has its own spacing, so the typed text replaces it
    // while the two argument lists are kept.
    result.ParamText = paramText;
    return result;
}

// "OnClick" gives "Click" and "OnEnter" gives "DoEnter". The prefix goes first because the table
// holds the bare names; a name typed as "Enter" is therefore mapped as well.
QString HandlerName(const QString& eventName, const QString& paramText) {
    QString name = eventName.startsWith(QStringLiteral("On")) ? eventName.mid(2) : eventName;
    for (const char* dispatcher : DoDispatchers) {
        if (name == QLatin1String(dispatcher)) {
            name = QStringLiteral("Do") + name;
            break;
        }
    }
    return name + paramText;
}

QString Parenthesised(const QString& list) {
    return list.isEmpty() ? QString() : QLatin1Char('(') + list + QLatin1Char(')');
}

QString EventHandlerText(const TDispatchMethod* dispatch, const QString& eventName,
                         const QString& paramText, bool withParamList) {
    if (!dispatch)
        return HandlerName(eventName, paramText);
    // A dispatch method's ParamText is stored without parentheses, unlike the paramText argument,
    // which HandlerName appends as it is.
    return withParamList ? dispatch->MethodName + Parenthesised(dispatch->ParamText)
                         : dispatch->MethodName;
}
