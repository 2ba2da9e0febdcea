// The import's records of the class's members, each built by the builder of the command that
// adds such a member, with the declaration and the code the unit gives it.
#include "core/UnitImportInternal.h"

#include "core/CodeTemplates.h"
#include "core/EventParams.h"
#include "platform/Targets.h"

#include <QRegularExpression>

#include <functional>

namespace UnitImportInternal {

namespace {

// The pointer types of the class library that a pointer property's type may be named by, and
// the type each points to, so that such a property reads back as the pointer property of that
// type (PointerTypeOf's names).
QString PointedLibraryType(const QString& pointer, TTarget target) {
    // This table is searched first, so these names need no entry in the catalogue; the comparison
    // ignores letter case, and "pinteger" gives "Integer".
    static const std::pair<const char*, const char*> library[] = {
        {"PAnsiChar", "AnsiChar"}, {"PAnsiString", "AnsiString"},
        {"PByte", "Byte"},         {"PChar", "Char"},
        {"PCurrency", "Currency"}, {"PDouble", "Double"},
        {"PExtended", "Extended"}, {"PInteger", "Integer"},
        {"PLongint", "Longint"},   {"PShortString", "ShortString"},
        {"PSingle", "Single"},     {"PSmallInt", "SmallInt"},
        {"PString", "string"},     {"PVariant", "Variant"},
        {"PWideChar", "WideChar"}, {"PWideString", "WideString"},
        {"PWord", "Word"}};
    for (const auto& [p, t] : library) {
        if (Same(pointer, QString::fromLatin1(p)))
            return QString::fromLatin1(t);
    }
    // The length test comes first, so front() never meets an empty name. An empty result tells
    // ImportProperties that the type is no pointer it can rebuild, and the property keeps the type
    // as written.
    if (pointer.size() < 2 || pointer.front().toUpper() != u'P')
        return {};
    const QString rest = pointer.mid(1);
    // For "PFoo" the candidates are "TFoo" and then "Foo". One is accepted only when the catalogue
    // knows it, PointerTypeOf leads back to the very name the unit uses, and no declaration comes
    // with that pointer. The result is spelled as the catalogue spells it, not as the unit does.
    for (const QString& candidate : {QStringLiteral("T") + rest, rest}) {
        if (Catalogue(target).FindType(candidate) &&
            PointerTypeOf(candidate, target).Name.compare(pointer, Qt::CaseInsensitive) == 0 &&
            PointerTypeOf(candidate, target).Declaration.isEmpty())
            return Catalogue(target).FindType(candidate)->Name;
    }
    return {};
}

// The parameters of an event type as the Add Event dialog fills them in: those derived from a
// type it offers, none for TNotifyEvent, the fixed list of TMessageEvent.
struct TEventTypeParams {
    // Includes the parentheses; empty when the event has no parameters to offer.
    QString Params;
    bool FromType = false;
};
TEventTypeParams OfferedEventParams(TTarget target, const QString& type) {
    TEventTypeParams p;
    const TTypeCatalogue& catalogue = Catalogue(target);
    PTypeInfo found = nullptr;
    const QStringList& offered = catalogue.List(clEventTypes);
    // There is no break, so the last matching entry would win if the list held a name twice in
    // different letter case.
    for (const QString& name : offered) {
        if (Same(name, type))
            found = catalogue.FindType(name);
    }
    // The catalogue at large is asked only when it offers no event types. With a list present, a
    // method type outside it yields empty parameters and FromType false. The Kind test is needed
    // here because FindType also finds types that are not events.
    if (offered.isEmpty()) {
        if (PTypeInfo t = catalogue.FindType(type); t && t->Kind == tkMethod)
            found = t;
    }
    if (found) {
        const TEventParams derived = DeriveEventParams(found);
        p.Params = derived.ParamText;
        p.FromType = derived.FromType;
    }
    // These two fixed cases come after the derivation because they replace its text. FromType
    // keeps whatever the derivation set.
    if (Same(type, QStringLiteral("TMessageEvent")))
        p.Params = QStringLiteral("(var Msg: TMsg; var Handled: Boolean)");
    if (Same(type, QStringLiteral("TNotifyEvent")))
        p.Params.clear();
    return p;
}

} // namespace

// Needs CollectMembers and MatchRoutines to have filled Methods, RoutineTaken and RoutineStart. It
// must run before ImportProperties, which reads the constructor's code from Defaults, and before
// ImportMethods, which would otherwise record the same methods as ordinary ones.
void TImporter::ImportDefaults() {
    const TNewProjectRecords defaults = NewProjectRecords(State);
    // Register: the procedure of the implementation, whose page the project keeps.
    std::optional<std::size_t> reg;
    // Only a routine outside any class, without parameters and with a body, will do. The first one
    // ends the search; further ones stay untaken and are listed as left out.
    for (std::size_t r = 0; r < U.Routines.size(); ++r) {
        const TParsedHeading& h = U.Routines[r].Heading;
        if (!RoutineTaken[r] && h.ClassName.isEmpty() && Same(h.Name, QStringLiteral("Register")) &&
            h.Params.empty() && U.Routines[r].HasBody) {
            reg = r;
            break;
        }
    }
    // The builder's record supplies everything but the code, which the unit's own text replaces
    // below when there is any.
    Plan.Register = defaults.Register;
    if (reg) {
        RoutineTaken[*reg] = true;
        const TSourceRange& range = U.Routines[*reg].Range;
        // RoutineStart lies before Range.Begin when comments stand right above the routine.
        // Covering the whole run keeps those comments from being listed as left out as well.
        const qsizetype begin = RoutineStart[*reg];
        Covered.emplace_back(begin, range.End);
        Plan.Register.Code = WithCrLf(QString::fromUtf8(U.Source.mid(begin, range.End - begin)));
        if (const std::optional<QString> page = PaletteOf(Plan.Register.Code))
            Plan.PaletteName = *page;
    }
    // This also catches a Register that exists but whose page is not a string literal, for
    // instance one given by a constant. Its code is still kept as written.
    if (Plan.PaletteName.isEmpty())
        Plan.PaletteName = QStringLiteral("Samples");
    State.FPaletteName = Plan.PaletteName;
    // The records are built a second time because the first call ran before State held the palette
    // name.
    if (!reg) {
        Plan.Register = NewProjectRecords(State).Register;
        Plan.Notes << QStringLiteral("The unit has no Register procedure: one is written for "
                                     "the Samples page.");
    }

    // Takes the first untaken method that satisfies the test and stops. When none does, Defaults
    // simply gets no such record: a unit without a destructor is not given one. A method without
    // an implementation gets empty code.
    auto take = [&](const TDecRecord& built, const std::function<bool(const TParsedHeading&)>& is) {
        for (std::size_t m = 0; m < C->Methods.size(); ++m) {
            const TParsedHeading& h = C->Methods[m].Heading;
            if (Methods[m].Taken || !is(h))
                continue;
            TImportRecord r;
            r.Record = Taken(built, Methods[m], CodeOf(m));
            r.Folder = Methods[m].Folder;
            Defaults.push_back(r);
            return;
        }
    };
    // The size test guards Params[0]. A constructor Create(AOwner: TComponent; Size: Integer) has
    // two parameters, so it stays untaken here.
    take(defaults.Create, [](const TParsedHeading& h) {
        return h.Kind == TRoutineKind::Constructor && Same(h.Name, QStringLiteral("Create")) &&
               h.Params.size() == 1 && Same(h.Params[0].Type, QStringLiteral("TComponent"));
    });
    take(defaults.Destroy, [](const TParsedHeading& h) {
        return h.Kind == TRoutineKind::Destructor && Same(h.Name, QStringLiteral("Destroy")) &&
               h.Params.empty();
    });
    // A procedure Loaded without override is a new method of the class and is left for
    // ImportMethods.
    take(defaults.Loaded, [](const TParsedHeading& h) {
        return h.Kind == TRoutineKind::Procedure && Same(h.Name, QStringLiteral("Loaded")) &&
               h.Params.empty() && h.Directives.contains(QStringLiteral("override"));
    });
}

namespace {

// The values of the constructor's "F<name> := <value>;" lines, which Add Property writes for
// defaults, by the name in lower case; the first line of a name counts.
QHash<QString, QString> ConstructorDefaults(const QString& code) {
    // The match is strict: one blank on either side of ":=" and the semicolon last on the trimmed
    // line. "FCount := 5;" yields "count" with "5", while "FCount:=5;" or a line ending in a
    // comment yields nothing.
    static const QRegularExpression assignment(QStringLiteral("^F(\\w+) := (.*);$"));
    QHash<QString, QString> defaults;
    for (const QString& line : CodeLines(code)) {
        const QRegularExpressionMatch m = assignment.match(line.trimmed());
        if (m.hasMatch() && !defaults.contains(m.captured(1).toLower()))
            defaults.insert(m.captured(1).toLower(), m.captured(2));
    }
    return defaults;
}

} // namespace

// Runs before ImportMethods and ImportFields, because each property first claims the accessors,
// storage field and types that belong to it. Those two then record only what is still untaken.
void TImporter::ImportProperties() {
    QString constructorCode;
    for (const TImportRecord& d : Defaults) {
        if (d.Record.DeclareType == dtConstructor)
            constructorCode = d.Record.Code;
    }
    // Without a default constructor the code is empty, and so is this table; each property then
    // falls back on its own default directive.
    const QHash<QString, QString> defaults = ConstructorDefaults(constructorCode);
    const TTypeCatalogue& catalogue = Catalogue(Plan.Target);
    std::vector<PPropInfo> inherited;
    // Only events are asked for, so a redeclared property that is not an event finds no type here.
    GetPropList(ClassInfo(State.FAncestorClass), tkMethods, inherited);
    const QStringList stdEvents = StdEventCandidates(
        State.FAncestorClass, GetClass(Plan.Target, QStringLiteral("TComponent")),
        GetClass(Plan.Target, QStringLiteral("TControl")),
        GetClass(Plan.Target, QStringLiteral("TWinControl")), Plan.Target);
    // Gives the index of the first type the unit declares under that name, in any letter case, or
    // -1. Whether a record has already taken the type plays no part.
    auto ownType = [&](const QString& name) -> int {
        const auto it = TypesByName.constFind(name.toLower());
        return it == TypesByName.constEnd() ? -1 : it->front();
    };

    for (std::size_t i = 0; i < C->Properties.size(); ++i) {
        const TParsedProperty& pp = C->Properties[i];
        TMember& member = Properties[i];
        TGroup group;
        // The claim lambdas place records with owner 0, the first record of the group. The
        // property's own record must therefore be placed before any of them is called. A method is
        // found by the name in the built record; if the unit has no untaken one, nothing is added.
        auto claimMethod = [&](const std::optional<TDecRecord>& built) {
            if (!built)
                return;
            const int m = FindMethod(built->Name);
            if (m < 0)
                return;
            TMember& method = Methods[static_cast<std::size_t>(m)];
            TImportRecord r;
            r.Record = Taken(*built, method, CodeOf(static_cast<std::size_t>(m)));
            Place(group, r, method.Folder, method.Position, 0);
        };
        // A field the unit names differently from the builder is not claimed, and ImportFields
        // later records it on its own.
        auto claimField = [&](const std::optional<TDecRecord>& built) {
            if (!built)
                return;
            if (TMember* f = FindField(built->Name)) {
                TImportRecord r;
                r.Record = Taken(*built, *f);
                Place(group, r, f->Folder, f->Position, 0);
            }
        };
        // The type is looked up by the name passed in, not by the built record's name. Nothing is
        // added when the unit does not declare it.
        auto claimType = [&](const std::optional<TDecRecord>& built, const QString& name) {
            const int t = ownType(name);
            if (!built || t < 0)
                return;
            TMember& type = Types[static_cast<std::size_t>(t)];
            TImportRecord r;
            r.Record = Taken(*built, type);
            Place(group, r, TImportFolder::Types, type.Position, 0);
        };

        // State is one object reused for every property, so the event settings are reset each
        // time. Otherwise the flags of a redeclared event would carry over into the next
        // property's records.
        State.FEventName = pp.Name;
        State.FOverrideEvent = false;
        State.FInheritedEvent = false;
        State.FStdEvent = false;
        State.FParamsFromType = true;
        // A redeclared property names no type, as in "property OnClick;". The type is sought among
        // the inherited events first and, failing that, among the standard candidates.
        if (pp.Redeclared) {
            QString type;
            for (PPropInfo p : inherited) {
                if (Same(p->Name, pp.Name) && p->PropType)
                    type = p->PropType->Name;
            }
            bool standard = false;
            if (type.isEmpty()) {
                // An entry is split at its first colon: "OnClick: TNotifyEvent" gives the name
                // "OnClick" and the type "TNotifyEvent".
                for (const QString& entry : stdEvents) {
                    if (Same(entry.section(u':', 0, 0).trimmed(), pp.Name)) {
                        type = entry.section(u':', 1).trimmed();
                        standard = true;
                    }
                }
            }
            if (type.isEmpty()) {
                // An inherited property published anew: no command writes it, the record
                // keeps it.
                TImportRecord r;
                // Both the name and the description are the bare property name, and the
                // declaration is the unit's. The group holds this one record, since there is
                // nothing else to claim.
                r.Record.ImgIndex = img::Property;
                r.Record.DeclareType = dtInheritedProp;
                r.Record.Name = pp.Name;
                r.Record.Desc = pp.Name;
                member.Taken = true;
                r.Record.Declaration = member.Declaration;
                Place(group, r, member.Folder, member.Position);
                Groups.push_back(std::move(group));
                continue;
            }
            State.FInheritedEvent = true;
            State.FStdEvent = standard;
            State.FEventType = type;
            const TEventTypeParams params = OfferedEventParams(Plan.Target, type);
            State.FEventParams = params.Params;
            State.FParamsFromType = params.FromType;
            const TDispatchMethod* dispatch = catalogue.FindDispatch(State.FAncestorClass, pp.Name);
            if (dispatch) {
                const int m = FindMethod(dispatch->MethodName);
                // The event counts as overridden only when the class has an untaken method of the
                // dispatch name that is declared with override. FindMethod gives -1 otherwise,
                // which must be tested before indexing.
                State.FOverrideEvent =
                    m >= 0 && C->Methods[static_cast<std::size_t>(m)].Heading.Directives.contains(
                                  QStringLiteral("override"));
            }
            TAddEventRecords built = AddEventRecords(State, dispatch);
            TImportRecord r;
            r.Record = Taken(built.EventProperty, member);
            Place(group, r, member.Folder, member.Position);
            if (built.DispatchMethod) {
                // The method is the ancestor's: found by its own name.
                TDecRecord d = *built.DispatchMethod;
                // claimMethod searches by the record's name, so the method's real name is put in
                // for the search and the builder's name is restored afterwards.
                const QString recordName = d.Name;
                d.Name = dispatch->MethodName;
                // Comparing sizes shows whether the method was claimed. Without the check, back()
                // would be the property's own record, and that would be renamed instead.
                const std::size_t before = group.size();
                claimMethod(d);
                if (group.size() > before)
                    group.back().Record.Record.Name = recordName;
            }
            Groups.push_back(std::move(group));
            continue;
        }

        // A type declared in the unit takes precedence over a catalogue type of the same name,
        // both here and for pointer properties below.
        const int own = ownType(pp.Type);
        const bool ownEvent =
            own >= 0 && U.Types[static_cast<std::size_t>(own)].Kind == TPasTypeKind::Procedural &&
            U.Types[static_cast<std::size_t>(own)].OfObject;
        const PTypeInfo known = catalogue.FindType(pp.Type);
        // The unit's own type must be procedural and "of object" to count as an event; a plain
        // procedural type falls through to the ordinary property path. The catalogue is consulted
        // only when the unit declares no such type.
        if (ownEvent || (own < 0 && known && known->Kind == tkMethod)) {
            State.FEventType = pp.Type;
            if (ownEvent) {
                const TParsedType& t = U.Types[static_cast<std::size_t>(own)];
                State.FParamsFromType = false;
                // ParamsText comes without parentheses, so "Sender: TObject" becomes "(Sender:
                // TObject)". An empty list stays empty rather than becoming "()".
                State.FEventParams =
                    t.ParamsText.isEmpty() ? QString() : QStringLiteral("(") + t.ParamsText + u')';
            } else {
                const TEventTypeParams params = OfferedEventParams(Plan.Target, pp.Type);
                State.FEventParams = params.Params;
                State.FParamsFromType = params.FromType;
            }
            TAddEventRecords built = AddEventRecords(State, nullptr);
            TImportRecord r;
            r.Record = Taken(built.EventProperty, member);
            Place(group, r, member.Folder, member.Position);
            claimField(built.StorageField);
            if (built.DispatchMethod) {
                TDecRecord d = *built.DispatchMethod;
                const QString recordName = d.Name;
                // As with inherited events, the lookup name differs from the record's name, so it
                // is swapped in for the claim and then restored.
                d.Name = HandlerName(pp.Name, QString());
                const std::size_t before = group.size();
                claimMethod(d);
                if (group.size() > before)
                    group.back().Record.Record.Name = recordName;
            }
            if (ownEvent)
                claimType(built.TypeRecord, pp.Type);
            Groups.push_back(std::move(group));
            continue;
        }

        // A property of its own.
        State.FPropName = pp.Name;
        // Blanks and letter case do not matter, but the parameter must be exactly one Index of
        // type Integer. "[ index : INTEGER ]" fits if its text is the part between the brackets;
        // "I: Integer" does not.
        State.FPropArray = Squeezed(pp.IndexParamsText) == QStringLiteral("index:integer");
        State.FPropReadOnly = pp.Write.isEmpty();
        // An accessor counts as a method only while an untaken method bears its name. Anything
        // else, such as a field, leaves the flag false.
        State.FPropReadMethod = !pp.Read.isEmpty() && FindMethod(pp.Read) >= 0;
        // A read-only array property still has the write accessor Add Property gives it.
        State.FPropWriteMethod =
            pp.Write.isEmpty()
                ? State.FPropArray && FindMethod(QStringLiteral("Set") + pp.Name) >= 0
                : FindMethod(pp.Write) >= 0;
        State.FPropPointer = false;
        State.FPropDataType = pp.Type;
        // For PItem = ^TItem in the unit, the property is rebuilt as a pointer property of TItem.
        if (own >= 0 && U.Types[static_cast<std::size_t>(own)].Kind == TPasTypeKind::Pointer) {
            State.FPropPointer = true;
            State.FPropDataType = U.Types[static_cast<std::size_t>(own)].PointerTarget;
        } else if (own < 0) {
            // Reached only when the unit declares no type of that name, so "PInteger" is read as a
            // pointer to Integer unless the unit gives it a meaning of its own.
            if (const QString pointed = PointedLibraryType(pp.Type, Plan.Target);
                !pointed.isEmpty()) {
                State.FPropPointer = true;
                State.FPropDataType = pointed;
            }
        }
        const TImportFolder folder = member.Folder;
        // The reading of a missing stored directive depends on the section. In protected and
        // public, only "stored True" sets the flag; in the others it is set unless the unit says
        // "stored False". With no directive, a public property gives false and a published one
        // true.
        if (folder == TImportFolder::Protected || folder == TImportFolder::Public)
            State.FPropStored = Same(pp.Stored, QStringLiteral("True"));
        else
            State.FPropStored = !Same(pp.Stored, QStringLiteral("False"));
        // The constructor's assignment wins over the default directive. With "FCount := 5;" in the
        // constructor and "default 3" on Count, the value is "5".
        State.FPropDefault = defaults.value(pp.Name.toLower(), pp.Default);
        TAddPropertyRecords built = AddPropertyRecords(State, SectionImage(folder));
        TImportRecord r;
        r.Record = Taken(built.Property, member);
        Place(group, r, folder, member.Position);
        claimField(built.Field);
        // The claim goes by the builder's accessor name, not by pp.Read. An accessor the unit
        // names otherwise stays untaken and becomes an ordinary method record.
        if (State.FPropReadMethod)
            claimMethod(built.ReadAccessor);
        if (State.FPropWriteMethod)
            claimMethod(built.WriteAccessor);
        if (built.PointerType)
            claimType(built.PointerType, built.PointerType->Name);
        Groups.push_back(std::move(group));
    }
}

// Records every method that neither the defaults nor a property took. Since claims rely on the
// Taken flags, running this earlier would take accessors away from their properties.
void TImporter::ImportMethods() {
    const QString base = QString::fromLatin1(TargetPieces(Plan.Target).MessageBase);
    // Captures a name and a decimal number: "WM_USER + 100" gives "WM_USER" and "100". Any other
    // form of expression does not match.
    static const QRegularExpression offset(QStringLiteral("^\\s*(\\w+)\\s*\\+\\s*(\\d+)\\s*$"));
    for (std::size_t m = 0; m < C->Methods.size(); ++m) {
        TMember& member = Methods[m];
        if (member.Taken)
            continue;
        const TParsedHeading& h = C->Methods[m].Heading;
        TGroup group;
        if (h.Directives.contains(QStringLiteral("message"))) {
            State.FMsgName = h.Message;
            State.FMsgType = h.Params.empty() ? QString() : h.Params[0].Type;
            State.FMsgConst = 0;
            // The index is -1 when the message constant is declared elsewhere, or when an earlier
            // handler of the same message has already taken it. A typed constant is passed over
            // too, and ImportTypesAndConsts records it with its type.
            int constant = FindUntaken(Consts, ConstsByName, h.Message);
            if (constant >= 0 && !U.Consts[static_cast<std::size_t>(constant)].Type.isEmpty())
                constant = -1;
            State.FMsgConstDisabled = constant < 0;
            if (constant >= 0) {
                const QRegularExpressionMatch match =
                    offset.match(U.Consts[static_cast<std::size_t>(constant)].Value);
                // The offset counts only from the target's own message base. Otherwise FMsgConst
                // stays 0, but the constant's declaration is still kept as the unit writes it.
                if (match.hasMatch() && Same(match.captured(1), base))
                    State.FMsgConst = match.captured(2).toInt();
            }
            TMsgHandlerRecords built = MsgHandlerRecords(State);
            // The record bears the method's real name in place of the one the builder gave. The
            // constant's record below gets the handler's name as well, not that of the constant.
            built.Handler.Name = h.Name;
            TImportRecord r;
            r.Record = Taken(built.Handler, member, CodeOf(m));
            Place(group, r, member.Folder, member.Position);
            if (built.Constant && constant >= 0) {
                TMember& k = Consts[static_cast<std::size_t>(constant)];
                built.Constant->Name = h.Name;
                TImportRecord c;
                c.Record = Taken(*built.Constant, k);
                Place(group, c, TImportFolder::ConstVar, k.Position);
            }
            Groups.push_back(std::move(group));
            continue;
        }
        State.FMethodName = h.Name;
        // HasParamList tells an empty list from none: "procedure Run();" gives "()", while
        // "procedure Run;" gives an empty string.
        State.FMethodParams =
            h.HasParamList ? QStringLiteral("(") + h.ParamsText + u')' : QString();
        State.FMethodReturnType = h.ResultType;
        // 0 stands for a function and 1 for every other kind of routine.
        State.FMethodKind = h.Kind == TRoutineKind::Function ? 0 : 1;
        // 1 is dynamic, 2 is virtual and 0 neither. An override without either word gives 0 and is
        // marked by its own flag below.
        State.FMethodAccess = h.Directives.contains(QStringLiteral("dynamic"))   ? 1
                              : h.Directives.contains(QStringLiteral("virtual")) ? 2
                                                                                 : 0;
        State.FMethodAbstract = h.Directives.contains(QStringLiteral("abstract"));
        State.FMethodOverride = h.Directives.contains(QStringLiteral("override"));
        TImportRecord r;
        // An abstract method has no routine, so CodeOf returns an empty string and the record
        // carries a declaration only.
        r.Record = Taken(MethodRecord(State), member, CodeOf(m));
        Place(group, r, member.Folder, member.Position);
        Groups.push_back(std::move(group));
    }
}

// No code is passed to Taken, so whatever code the built record held is replaced by an empty
// string.
void TImporter::AddStandalone(TDecRecord built, TMember& member, TImportFolder folder) {
    // Taken gives a record whose Desc is its declaration the member's text for both.
    built.Desc = built.Declaration = member.Declaration;
    TGroup group;
    TImportRecord r;
    r.Record = Taken(std::move(built), member);
    Place(group, r, folder, member.Position);
    Groups.push_back(std::move(group));
}

// Fields are parallel to C->Fields, so one index serves both. Only fields that no property claimed
// as storage are left by now.
void TImporter::ImportFields() {
    for (std::size_t f = 0; f < C->Fields.size(); ++f) {
        TMember& member = Fields[f];
        if (member.Taken)
            continue;
        TDecRecord built;
        built.ImgIndex = img::Field;
        built.DeclareType = dtIntVariable;
        built.Name = member.Name;
        built.DataType = C->Fields[f].Type;
        AddStandalone(std::move(built), member, member.Folder);
    }
}

// Comes after the properties and methods, which claim event types, pointer types and message
// constants. What remains belongs to no other record.
void TImporter::ImportTypesAndConsts() {
    const qsizetype classBegin = U.Types[static_cast<std::size_t>(TypeIndex)].Range.Begin;
    for (std::size_t t = 0; t < U.Types.size(); ++t) {
        const TParsedType& type = U.Types[t];
        TMember& member = Types[t];
        if (member.Taken || static_cast<int>(t) == TypeIndex)
            continue;
        // A forward declaration of the imported class itself is kept as a type record, because
        // types declared before the class may refer to it. Forward declarations of other classes
        // are listed as left out, like the classes themselves.
        const bool own = Same(type.Name, C->Name);
        if (type.Kind == TPasTypeKind::Class) {
            Left(type.Range, QStringLiteral("the class ") + type.Name);
            continue;
        }
        if (type.Kind == TPasTypeKind::ForwardClass && !own) {
            Left(type.Range, QStringLiteral("the forward declaration of the class ") + type.Name);
            continue;
        }
        // The unit's types are declared before the class: one after it may need the class.
        if (type.Range.Begin > classBegin) {
            Left(type.Range, QStringLiteral("the type ") + type.Name +
                                 QStringLiteral(", declared after the class"));
            continue;
        }
        TDecRecord built;
        built.Parent = TypeRecordParent;
        built.DeclareType = dtType;
        built.Name = type.Name;
        AddStandalone(std::move(built), member, TImportFolder::Types);
    }
    // Unlike types, constants are recorded wherever they stand, even after the class. DataType is
    // empty for an untyped constant.
    for (std::size_t k = 0; k < U.Consts.size(); ++k) {
        TMember& member = Consts[k];
        if (member.Taken)
            continue;
        TDecRecord built;
        built.ImgIndex = img::Field;
        built.DeclareType = dtConstant;
        built.Name = member.Name;
        built.DataType = U.Consts[k].Type;
        AddStandalone(std::move(built), member, TImportFolder::ConstVar);
    }
}

} // namespace UnitImportInternal
