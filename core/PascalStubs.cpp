/*
 * Writes the Pascal source of units that declare a class library's types, classes, constants and
 * routines, so that other units can be compiled against them. ClassLibraryUnits makes a builder,
 * whose Add methods turn the catalogue's entries into lines of text, collected per unit in one
 * shared map. Naming a type from another unit also records that unit as used, and naming a type of
 * the same unit may record that it has to be declared earlier. These records decide the order of
 * units and declarations, so the text is put together last, once everything has been added.
 */
#include "core/PascalStubs.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <map>

namespace {

// Pascal names ignore case. The keys of FUnits and FNameCount and the entries of Uses and Needs
// are in this form, while the names that get printed keep their spelling.
QString Key(const QString& name) {
    return name.toLower();
}
QString L(const char* text) {
    return QString::fromLatin1(text);
}

// What System declares is visible without a uses clause, so it gets neither a unit nor a place in
// Uses. A type without a unit name is treated the same way.
bool IsSystem(const QString& unit) {
    return unit.isEmpty() || Key(unit) == QLatin1String("system");
}

// The standard uses line of generated units first, in its order, so that the stand-in units
// use each other as the library's units do; the others follow by name.
const char* const PreferredOrder[] = {"Windows",  "Messages", "SysUtils", "Classes",
                                      "Graphics", "Controls", "Forms",    "Dialogs",
                                      "StdCtrls", "ExtCtrls", "Buttons"};

// ---- The model of one unit ---------------------------------------------------------------

// One declaration of a unit's type block; Needs holds the keys of the declarations of the same
// unit that must stand before it (a parent class, a type used by an event type).
struct TTypeDecl {
    QString Name;
    QString Text;
    QSet<QString> Needs;
};

// The lists hold finished source lines. Emit prints Consts, Forwards, Decls and Routines into the
// interface, in that order, and Bodies into the implementation; only Decls are sorted first.
struct TUnitModel {
    QString Name;
    QSet<QString> Uses; // unit keys
    QStringList Consts;
    QStringList Forwards;
    std::vector<TTypeDecl> Decls;
    QStringList Routines;
    QStringList Bodies;
};

// Keeps references to the catalogue and the message names, which must outlive it. Good for one
// Build: a second would add to the same models and counts and so declare everything twice.
class TStubBuilder {
public:
    TStubBuilder(const TTypeCatalogue& catalogue, const TMessageNames& messages)
        : FCat(catalogue), FMessages(messages) {}

    std::vector<TPascalUnit> Build() {
        // Comes first because Ref reads the counts to decide whether a name needs its unit in
        // front.
        CountNames();
        // Creates the units before anything refers to them: UnitOrder and Emit look up used units
        // with at(), and a used key without a model could never become ready. Classes with a
        // ClassType are left to the next loop.
        for (const auto& info : FCat.Types())
            if (!(info->Kind == tkClass && info->ClassType) && !IsSystem(info->UnitName))
                Unit(info->UnitName);
        for (const auto& cls : FCat.Classes())
            if (!IsSystem(cls->UnitName))
                Unit(cls->UnitName);
        // Must run before AddSimpleTypes, which leaves out the placeholder of a type that its unit
        // already declares, such as a message record added here.
        AddMessages();
        AddSimpleTypes();
        AddEvents();
        AddClasses();
        AddUncataloguedClasses();
        for (const TStandIns::TRoutine& r : FCat.StandIns().Routines) {
            Unit(r.Unit).Routines << r.Declaration;
            Unit(r.Unit).Bodies << r.Body;
        }
        return Emit();
    }

private:
    const TTypeCatalogue& FCat;
    const TMessageNames& FMessages;
    // A map keeps references to its elements valid when others are inserted, which the Add methods
    // rely on while they hold one unit and ask for another. Its sorted keys also make the output
    // the same on each run.
    std::map<QString, TUnitModel> FUnits; // by unit key
    QHash<QString, int> FNameCount;       // type name key -> units declaring it

    // Makes the model on the first request; the spelling of that request is the one printed.
    TUnitModel& Unit(const QString& name) {
        TUnitModel& u = FUnits[Key(name)];
        if (u.Name.isEmpty())
            u.Name = name;
        return u;
    }

    void CountNames() {
        // System's types count as well, so a name that both System and a library unit declare
        // reaches 2 and is written with its unit.
        for (const auto& info : FCat.Types())
            ++FNameCount[Key(info->Name)];
    }

    // Finds the ready-made declaration of a type, matched by unit and name. Null means that the
    // type gets a placeholder made from its kind.
    const TStandIns::TType* OverlayType(const QString& unit, const QString& name) const {
        for (const TStandIns::TType& o : FCat.StandIns().Types)
            if (Key(o.Unit) == Key(unit) && Key(o.Name) == Key(name))
                return &o;
        return nullptr;
    }

    // How unit `from` names type t: plainly, unless two units declare the name; the unit
    // that declares t becomes one that `from` uses. Same-unit non-class types go into needs.
    QString Ref(PTypeInfo t, TUnitModel& from, QSet<QString>* needs = nullptr) {
        if (IsSystem(t->UnitName))
            return t->Name;
        // A class is no need here: its forward declaration stands at the top of the type block, so
        // its name is known from there on. An enumeration, a record or an event type has no
        // forward and must be declared before it is used.
        if (Key(t->UnitName) == Key(from.Name)) {
            if (needs && t->Kind != tkClass)
                needs->insert(Key(t->Name));
            return t->Name;
        }
        from.Uses.insert(Key(t->UnitName));
        // If Windows and Graphics both declare TBitmap, the count is 2 and the text is
        // "Graphics.TBitmap"; the bare name would mean whichever unit comes last in the uses
        // clause.
        if (FNameCount.value(Key(t->Name)) > 1)
            return t->UnitName + QLatin1Char('.') + t->Name;
        return t->Name;
    }

    // A parameter's or result's type as an event type of `unit` means it: the unit's own
    // type of that name when it has one, else the one the plain name finds.
    PTypeInfo ResolveIn(const QString& unit, const QString& name) const {
        if (PTypeInfo own = FCat.FindType(unit + QLatin1Char('.') + name))
            return own;
        return FCat.FindType(name);
    }

    void AddMessages() {
        TUnitModel& messages = Unit(QStringLiteral("Messages"));
        TUnitModel& controls = Unit(QStringLiteral("Controls"));
        // These lines go in first because the ones below build on CM_BASE and CN_BASE, and a
        // Pascal constant can refer only to constants declared above it.
        for (const TStandIns::TConst& c : FCat.StandIns().Consts)
            Unit(c.Unit).Consts << c.Text;
        int wm = 0, cm = 0, cn = 0;
        // The numbers follow the order of the list and serve to tell the names apart. WM_A, CM_B,
        // CM_C, WM_D become 1, CM_BASE + 0, CM_BASE + 1 and 2: the plain count starts at 1, the
        // two relative ones at 0.
        for (const QString& name : FMessages.Constants) {
            if (name.startsWith(QLatin1String("CM_")))
                controls.Consts << QStringLiteral("%1 = CM_BASE + %2;").arg(name).arg(cm++);
            else if (name.startsWith(QLatin1String("CN_")))
                controls.Consts << QStringLiteral("%1 = CN_BASE + %2;").arg(name).arg(cn++);
            else
                messages.Consts << QStringLiteral("%1 = %2;").arg(name).arg(++wm);
        }
        // The message records share one layout, whatever the message. It uses System's types only,
        // so Needs stays empty.
        for (const QString& name : FMessages.Records)
            messages.Decls.push_back({name,
                                      name + QStringLiteral(" = record\n    Msg: Cardinal;\n    "
                                                            "WParam: Longint;\n    LParam: "
                                                            "Longint;\n    Result: Longint;\n  "
                                                            "end;"),
                                      {}});
    }

    // Declares a type of the right kind when nothing but its kind is known, so that declarations
    // using it compile.
    static QString Placeholder(const TTypeInfo& t) {
        const QString& n = t.Name;
        switch (t.Kind) {
        case tkInteger:
            return n + QStringLiteral(" = Integer;");
        case tkChar:
            return n + QStringLiteral(" = Char;");
        // The value carries the type's name because the values of an enumeration are visible in
        // the whole unit: TAlign gives TAlign_Value, and two types with a common value name would
        // clash.
        case tkEnumeration:
            return n + QStringLiteral(" = (%1_Value);").arg(n);
        case tkFloat:
            return n + QStringLiteral(" = Double;");
        case tkString:
            return n + QStringLiteral(" = ShortString;");
        case tkSet:
            return n + QStringLiteral(" = set of 0..31;");
        case tkWChar:
            return n + QStringLiteral(" = WideChar;");
        case tkLString:
            return n + QStringLiteral(" = string;");
        case tkWString:
            return n + QStringLiteral(" = WideString;");
        case tkVariant:
            return n + QStringLiteral(" = Variant;");
        case tkArray:
            return n + QStringLiteral(" = array[0..0] of Byte;");
        case tkRecord:
            return n + QStringLiteral(" = record\n    Data: Pointer;\n  end;");
        case tkInterface:
            return n + QStringLiteral(" = interface(IUnknown)\n  end;");
        case tkInt64:
            return n + QStringLiteral(" = Int64;");
        case tkDynArray:
            return n + QStringLiteral(" = array of Byte;");
        // These kinds get the Pointer below. AddSimpleTypes leaves out classes and method types
        // before it calls this, so of the three only tkUnknown arrives from there.
        case tkUnknown:
        case tkClass:
        case tkMethod:
            break;
        }
        return n + QStringLiteral(" = Pointer;");
    }

    // Places the ready-made declarations in two steps: those of catalogue types at the type's
    // turn, then the rest, which no catalogue entry asked for. Their Needs are empty, so Ordered
    // does not know if one of them uses another: such a type has to be added after the one it
    // uses.
    void AddSimpleTypes() {
        QSet<QString> done; // unit.name keys of the overlay types placed
        for (const auto& info : FCat.Types()) {
            if (info->Kind == tkClass || info->Kind == tkMethod || IsSystem(info->UnitName))
                continue;
            TUnitModel& u = Unit(info->UnitName);
            if (const TStandIns::TType* o = OverlayType(info->UnitName, info->Name)) {
                done.insert(Key(info->UnitName + QLatin1Char('.') + info->Name));
                u.Decls.push_back({info->Name, o->Text, {}});
            } else if (!HasDecl(u, info->Name)) {
                // Reached only without a ready-made declaration; HasDecl has kept out the message
                // records that AddMessages wrote.
                u.Decls.push_back({info->Name, Placeholder(*info), {}});
            }
        }
        for (const TStandIns::TType& o : FCat.StandIns().Types)
            if (!done.contains(Key(o.Unit + QLatin1Char('.') + o.Name)))
                Unit(o.Unit).Decls.push_back({o.Name, o.Text, {}});
    }

    static bool HasDecl(const TUnitModel& u, const QString& name) {
        return std::any_of(u.Decls.begin(), u.Decls.end(),
                           [&](const TTypeDecl& d) { return Key(d.Name) == Key(name); });
    }

    // Rebuilds the source of each event type from its parameter list, as in "TNotifyEvent =
    // procedure(Sender: TObject) of object;". Naming the parameter types fills the unit's Uses and
    // the declaration's Needs on the way.
    void AddEvents() {
        for (const auto& info : FCat.Types()) {
            if (info->Kind != tkMethod || IsSystem(info->UnitName))
                continue;
            TUnitModel& u = Unit(info->UnitName);
            TTypeDecl decl{info->Name, {}, {}};
            QStringList params;
            for (const TParamInfo& p : info->Params)
                params << ParamText(p, TypeText(info->UnitName, p.TypeName, u, decl.Needs));
            // An empty result type is what marks a procedure.
            const bool function = !info->ResultType.isEmpty();
            decl.Text = info->Name +
                        (function ? QStringLiteral(" = function") : QStringLiteral(" = procedure"));
            if (!params.isEmpty())
                decl.Text +=
                    QLatin1Char('(') + params.join(QStringLiteral("; ")) + QLatin1Char(')');
            if (function)
                decl.Text += QStringLiteral(": ") +
                             TypeText(info->UnitName, info->ResultType, u, decl.Needs);
            decl.Text += QStringLiteral(" of object;");
            u.Decls.push_back(decl);
        }
    }

    // At most one modifier is written, var before const before out. With pfConst and pfArray set,
    // Items of type Integer gives "const Items: array of Integer".
    static QString ParamText(const TParamInfo& p, const QString& type) {
        QString text;
        if (p.Flags & pfVar)
            text = QStringLiteral("var ");
        else if (p.Flags & pfConst)
            text = QStringLiteral("const ");
        else if (p.Flags & pfOut)
            text = QStringLiteral("out ");
        text += p.ParamName + QStringLiteral(": ");
        if (p.Flags & pfArray)
            text += QStringLiteral("array of ");
        text += type;
        if (!p.DefaultValue.isEmpty())
            text += QStringLiteral(" = ") + p.DefaultValue;
        return text;
    }

    QString TypeText(const QString& unit, const QString& name, TUnitModel& u,
                     QSet<QString>& needs) {
        PTypeInfo t = ResolveIn(unit, name);
        // A type that the catalogue does not know is written as it stands, with no unit and no
        // need recorded for it.
        return t ? Ref(t, u, &needs) : name;
    }

    // A property type that the compiler can publish; the others are declared public.
    static bool Publishable(PTypeInfo t) {
        return t->Kind != tkRecord && t->Kind != tkArray && t->Kind != tkDynArray &&
               t->Kind != tkUnknown;
    }

    // Every property the ancestors of cls declare (published or, for the standard events,
    // protected), by name key.
    QHash<QString, PTypeInfo> AncestorProps(TClass cls) const {
        QHash<QString, PTypeInfo> props;
        std::vector<TClass> chain;
        for (TClass c = cls->ClassParent; c; c = c->ClassParent)
            chain.push_back(c);
        // Goes from the root down to the direct parent. insert replaces an earlier entry, so when
        // two ancestors declare a property the nearest one's type counts; within one class a
        // published property replaces a standard event of the same name.
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            for (const TStandIns::TEvent& o : FCat.StandIns().Events)
                if (Key(o.Class) == Key((*it)->ClassName))
                    props.insert(Key(o.Name), FCat.FindType(o.Type));
            for (const TPropInfo& p : (*it)->OwnProps)
                props.insert(Key(p.Name), p.PropType);
        }
        return props;
    }

    // The virtual and dynamic methods through which the class fires its events, the ones
    // generated units override: declaration and body of each.
    std::vector<std::pair<QString, QString>> DispatchMethods(TClass cls, TUnitModel& u,
                                                             QSet<QString>& needs) {
        // A method Click of TControl gives the declaration "procedure Click; virtual;" and a body
        // headed "procedure TControl.Click;". The binding stands in the declaration only, since
        // Pascal does not take it in the implementation.
        std::vector<std::pair<QString, QString>> methods;
        for (const TDispatchMethod& d : cls->OwnDispatches) {
            QStringList params;
            for (const TParamInfo& p : d.Params)
                params << ParamText(p, TypeText(cls->UnitName, p.TypeName, u, needs));
            QString signature = d.MethodName;
            if (!params.isEmpty())
                signature +=
                    QLatin1Char('(') + params.join(QStringLiteral("; ")) + QLatin1Char(')');
            QString result;
            if (d.IsFunction) {
                result = TypeText(cls->UnitName, d.ResultType, u, needs);
                signature += QStringLiteral(": ") + result;
            }
            const QString kind =
                d.IsFunction ? QStringLiteral("function ") : QStringLiteral("procedure ");
            const QString binding =
                d.Binding == dbDynamic ? QStringLiteral(" dynamic;") : QStringLiteral(" virtual;");
            QString body =
                kind + cls->ClassName + QLatin1Char('.') + signature + QStringLiteral(";\nbegin\n");
            // Default(T) yields a value for whatever type the result has, so the body needs no
            // case for each kind.
            if (d.IsFunction)
                body += QStringLiteral("  Result := Default(%1);\n").arg(result);
            body += QStringLiteral("end;");
            methods.push_back({kind + signature + QLatin1Char(';') + binding, body});
        }
        return methods;
    }

    void AddClasses() {
        for (const auto& cls : FCat.Classes()) {
            if (IsSystem(cls->UnitName))
                continue;
            TUnitModel& u = Unit(cls->UnitName);
            // The forward lets fields, properties and parameters name a class that is declared
            // further down, and classes name each other.
            u.Forwards << cls->ClassName + QStringLiteral(" = class;");
            TTypeDecl decl{cls->ClassName, {}, {}};
            const TClass parent = cls->ClassParent;
            // A forward is not enough to inherit from: the parent must be declared in full first.
            // A parent in another unit is handled by Ref, which adds that unit to Uses.
            if (parent && Key(parent->UnitName) == Key(cls->UnitName))
                decl.Needs.insert(Key(parent->ClassName));
            const QString parentText =
                parent ? Ref(parent->TypeInfo, u) : QStringLiteral("TObject");

            QStringList fields, protectedMembers, publicMembers, publishedMembers;
            const QHash<QString, PTypeInfo> inherited = AncestorProps(cls.get());
            QSet<QString> own;
            for (const TPropInfo& p : cls->OwnProps) {
                own.insert(Key(p.Name));
                const auto found = inherited.constFind(Key(p.Name));
                // With the ancestor's type unchanged, "property OnClick;" only raises the
                // visibility and keeps the ancestor's field. A different type takes the way below
                // and gets a field and a property of its own.
                if (found != inherited.constEnd() && found.value() == p.PropType) {
                    publishedMembers << QStringLiteral("property %1;").arg(p.Name);
                    continue;
                }
                const QString type = Ref(p.PropType, u, &decl.Needs);
                fields << QStringLiteral("F%1: %2;").arg(p.Name, type);
                (Publishable(p.PropType) ? publishedMembers : publicMembers)
                    << QStringLiteral("property %1: %2 read F%1 write F%1;").arg(p.Name, type);
            }
            // The standard events go in as protected, with a field, so that a descendant can
            // publish them. If TControl has OnClick here and TButton lists it among its own
            // properties, AncestorProps finds it and TButton gets the short form. An event that
            // the class publishes itself is skipped, as it would be declared twice.
            for (const TStandIns::TEvent& o : FCat.StandIns().Events) {
                if (Key(o.Class) != Key(cls->ClassName) || own.contains(Key(o.Name)))
                    continue;
                PTypeInfo t = FCat.FindType(o.Type);
                // Stops the whole build: without its type the event could not be written.
                if (!t)
                    throw Exception(QStringLiteral("The standard event %1 of %2 has the type %3, "
                                                   "which the catalogue does not have")
                                        .arg(o.Name, cls->ClassName, o.Type));
                const QString type = Ref(t, u, &decl.Needs);
                fields << QStringLiteral("F%1: %2;").arg(o.Name, type);
                protectedMembers
                    << QStringLiteral("property %1: %2 read F%1 write F%1;").arg(o.Name, type);
            }
            for (const TStandIns::TMethod& m : FCat.StandIns().Methods) {
                if (Key(m.Class) != Key(cls->ClassName))
                    continue;
                (m.Protected ? protectedMembers : publicMembers) << m.Declaration;
                u.Bodies << m.Body;
            }
            // The declaration and its body have to be added together, since Pascal rejects a class
            // method that is declared but never implemented.
            for (const auto& [method, body] : DispatchMethods(cls.get(), u, decl.Needs)) {
                protectedMembers << method;
                u.Bodies << body;
            }

            QString text = QStringLiteral("%1 = class(%2)\n").arg(cls->ClassName, parentText);
            const auto section = [&text](const char* name, const QStringList& members) {
                if (members.isEmpty())
                    return;
                text += QStringLiteral("  %1\n").arg(L(name));
                for (const QString& m : members)
                    text += QStringLiteral("    %1\n").arg(m);
            };
            // Fields come first because a property can read and write only a field declared above
            // it in the class.
            section("private", fields);
            section("protected", protectedMembers);
            section("public", publicMembers);
            section("published", publishedMembers);
            text += QStringLiteral("  end;");
            decl.Text = text;
            u.Decls.push_back(decl);
        }
    }

    // Classes known by name only (a property's TFont): TPersistent descendants, except in the
    // units that the standard uses line puts before Classes, which descend from TObject.
    void AddUncataloguedClasses() {
        for (const auto& info : FCat.Types())
            if (info->Kind == tkClass && !info->ClassType && !IsSystem(info->UnitName))
                AddNamedClass(info->UnitName, info->Name);
        // The second source of bare classes; a name that the catalogue finds is left out,
        // whichever unit it is in.
        for (const TStandIns::TClassName& e : FCat.StandIns().Classes)
            if (!FCat.FindType(e.Name))
                AddNamedClass(e.Unit, e.Name);
    }

    void AddNamedClass(const QString& unit, const QString& name) {
        const QString classes = QStringLiteral("classes");
        TUnitModel& u = Unit(unit);
        u.Forwards << name + QStringLiteral(" = class;");
        TTypeDecl decl{name, {}, {}};
        QString parent;
        // An explicit parent that the catalogue knows replaces the default; if several entries
        // fit, the last one sets the parent.
        for (const TStandIns::TParent& o : FCat.StandIns().Parents) {
            // A catalogue without the parent (a small one of a test) gets the default parent.
            const PTypeInfo t = Key(o.Class) == Key(name) ? FCat.FindType(o.Parent) : nullptr;
            if (!t)
                continue;
            if (Key(t->UnitName) == Key(unit))
                decl.Needs.insert(Key(t->Name));
            parent = Ref(t, u);
        }
        // The rank of Classes is 3, so Windows, Messages and SysUtils (0 to 2) get TObject.
        // Deriving from TPersistent would make them use Classes, which UnitOrder refuses. Graphics
        // (4) and units outside the list (11) get TPersistent.
        if (parent.isEmpty() && Rank(Key(unit)) < Rank(classes)) {
            parent = QStringLiteral("TObject");
        } else if (parent.isEmpty()) {
            parent = QStringLiteral("TPersistent");
            // Inside Classes TPersistent must come first, as a need; from elsewhere the unit has
            // to be used.
            if (Key(unit) == classes)
                decl.Needs.insert(QStringLiteral("tpersistent"));
            else
                u.Uses.insert(classes);
        }
        decl.Text = QStringLiteral("%1 = class(%2)\n  end;").arg(name, parent);
        u.Decls.push_back(decl);
    }

    // Orders the declarations of a unit so that each stands after those it needs; otherwise
    // they keep the order in which they were added.
    static std::vector<TTypeDecl> Ordered(const TUnitModel& u) {
        std::vector<TTypeDecl> out;
        std::vector<bool> placed(u.Decls.size(), false);
        QSet<QString> declared;
        // A need that the unit itself does not declare must not hold a declaration back, or it
        // would never become ready.
        QSet<QString> names;
        for (const TTypeDecl& d : u.Decls)
            names.insert(Key(d.Name));
        bool progress = true;
        // Places one declaration per round. With A needing C, then B, then C, the rounds give B,
        // C, A: B is the first that is ready, C follows as A still waits, and A comes last.
        while (out.size() < u.Decls.size() && progress) {
            progress = false;
            for (std::size_t i = 0; i < u.Decls.size(); ++i) {
                if (placed[i])
                    continue;
                const bool ready = std::all_of(
                    u.Decls[i].Needs.begin(), u.Decls[i].Needs.end(),
                    [&](const QString& n) { return declared.contains(n) || !names.contains(n); });
                if (!ready)
                    continue;
                placed[i] = true;
                declared.insert(Key(u.Decls[i].Name));
                out.push_back(u.Decls[i]);
                progress = true;
                break; // restart, so that the earliest ready declaration always comes next
            }
        }
        // A round without progress means that the remaining declarations wait for each other,
        // which no order can solve.
        if (out.size() < u.Decls.size())
            throw Exception(QStringLiteral("The declarations of unit %1 need each other in a "
                                           "circle")
                                .arg(u.Name));
        return out;
    }

    // Takes a key, so lower case already. A unit outside the list gets 11, the length of the list,
    // and so ranks after the listed ones.
    static int Rank(const QString& key) {
        for (int i = 0; i < int(std::size(PreferredOrder)); ++i)
            if (Key(L(PreferredOrder[i])) == key)
                return i;
        return int(std::size(PreferredOrder));
    }

    std::vector<QString> UnitOrder() const {
        const int standard = int(std::size(PreferredOrder));
        // Checks pairs of listed units only. SysUtils (2) using Classes (3) is an error even
        // without a circle, because sorting by need alone would quietly put Classes first and
        // leave the standard order.
        for (const auto& [key, u] : FUnits)
            for (const QString& used : u.Uses)
                if (Rank(key) < standard && Rank(used) < standard && Rank(used) > Rank(key))
                    throw Exception(QStringLiteral("Unit %1 would use %2, which the standard uses "
                                                   "line puts after it")
                                        .arg(u.Name, FUnits.at(used).Name));
        std::vector<QString> order;
        QSet<QString> done;
        // Each round takes, among the units whose used units are done, the one with the lowest
        // rank. The comparison is strict and the map sorted, so units of equal rank follow by
        // name. An unlisted unit comes before a listed one only when no listed one is ready.
        while (order.size() < FUnits.size()) {
            QString next;
            for (const auto& [key, u] : FUnits) {
                if (done.contains(key))
                    continue;
                // Clang 14 cannot capture a structured binding.
                const bool ready =
                    std::all_of(u.Uses.begin(), u.Uses.end(), [&, &self = key](const QString& k) {
                        return done.contains(k) || k == self;
                    });
                if (ready && (next.isEmpty() || Rank(key) < Rank(next)))
                    next = key;
            }
            // Nothing is ready, so some units use each other. The message names each unit still
            // left, also those that merely wait for one in the circle, with the used units that
            // are not done.
            if (next.isEmpty()) {
                QStringList circle;
                for (const auto& [key, u] : FUnits)
                    if (!done.contains(key)) {
                        QStringList uses;
                        for (const QString& k : u.Uses)
                            if (!done.contains(k))
                                uses << FUnits.at(k).Name;
                        // A QSet has no fixed order; sorting keeps the message the same from run
                        // to run.
                        uses.sort();
                        circle << QStringLiteral("%1 uses %2")
                                      .arg(u.Name, uses.join(QStringLiteral(", ")));
                    }
                throw Exception(QStringLiteral("The class library's units use each other in a "
                                               "circle: ") +
                                circle.join(QStringLiteral("; ")));
            }
            done.insert(next);
            order.push_back(next);
        }
        return order;
    }

    std::vector<TPascalUnit> Emit() {
        const std::vector<QString> order = UnitOrder();
        std::vector<TPascalUnit> units;
        for (const QString& key : order) {
            const TUnitModel& u = FUnits.at(key);
            TPascalUnit out;
            out.Name = u.Name;
            // Walks the unit order instead of the set, which gives the uses clause a fixed order
            // too, the same in each unit. That matters, since a plain name is looked up in the
            // last used unit first.
            for (const QString& k : order)
                if (k != key && u.Uses.contains(k))
                    out.Uses << FUnits.at(k).Name;
            QString& t = out.Text;
            // {$M+} lets classes that descend directly from TObject have published sections with
            // type information.
            t = QStringLiteral("unit %1;\n\n{$mode delphi}{$M+}\n\n{ A stand-in for compile tests: "
                               "declarations only. }\n\ninterface\n\n")
                    .arg(u.Name);
            if (!out.Uses.isEmpty())
                t += QStringLiteral("uses\n  %1;\n\n").arg(out.Uses.join(QStringLiteral(", ")));
            if (!u.Consts.isEmpty()) {
                t += QStringLiteral("const\n");
                for (const QString& c : u.Consts)
                    t += QStringLiteral("  %1\n").arg(c);
                t += QLatin1Char('\n');
            }
            // The Add methods put in a class declaration with each forward, so no forward is lost
            // when there are no declarations.
            if (!u.Decls.empty()) {
                t += QStringLiteral("type\n");
                // Pascal wants a forward class completed in the same type block, so the forwards
                // and the declarations share one "type".
                for (const QString& f : u.Forwards)
                    t += QStringLiteral("  %1\n").arg(f);
                for (const TTypeDecl& d : Ordered(u))
                    t += QStringLiteral("  %1\n").arg(d.Text);
                t += QLatin1Char('\n');
            }
            for (const QString& r : u.Routines)
                t += r + QLatin1Char('\n');
            t += QStringLiteral("\nimplementation\n\n");
            for (const QString& b : u.Bodies)
                t += b + QStringLiteral("\n\n");
            t += QStringLiteral("end.\n");
            units.push_back(out);
        }
        // In the order of UnitOrder: each unit stands after the ones it uses, so they can be
        // compiled from first to last.
        return units;
    }
};

} // namespace

TMessageNames CatalogueMessageNames(const TTypeCatalogue& catalogue) {
    return {catalogue.List(clMessages), catalogue.List(clMessageRecords)};
}

// Uses a fresh builder for each call, and the result holds its own text. An Exception comes out
// when units or declarations need each other in a circle, when a listed unit uses a later one, or
// when a standard event's type is not in the catalogue.
std::vector<TPascalUnit> ClassLibraryUnits(const TTypeCatalogue& catalogue,
                                           const TMessageNames& messages) {
    return TStubBuilder(catalogue, messages).Build();
}
