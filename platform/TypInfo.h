#pragma once

#include "platform/Errors.h"
#include "platform/ScopedInstall.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

// Run-time type information of the class library the generated components compile against,
// answered from the class catalogue shipped in data/ (no live host to ask on this platform).

enum TTypeKind : int {
    tkUnknown,
    tkInteger,
    tkChar,
    tkEnumeration,
    tkFloat,
    tkString,
    tkSet,
    tkClass,
    tkMethod,
    tkWChar,
    tkLString,
    tkWString,
    tkVariant,
    tkArray,
    tkRecord,
    tkInterface,
    tkInt64,
    tkDynArray
};
constexpr int TypeKindCount = 18;

using TTypeKinds = std::uint32_t;            // bit n set for the kind of value n
constexpr TTypeKinds tkProperties = 0x3FEFE; // every kind but tkUnknown and tkMethod
constexpr TTypeKinds tkMethods = 0x100;      // tkMethod alone

enum TParamFlag : std::uint32_t {
    pfVar = 1u << 0,
    pfConst = 1u << 1,
    pfArray = 1u << 2,
    pfAddress = 1u << 3,
    pfReference = 1u << 4,
    pfOut = 1u << 5,
    pfConstRef = 1u << 6
};
using TParamFlags = std::uint32_t;

struct TParamInfo {
    TParamFlags Flags = 0;
    QString ParamName;
    QString TypeName;       // for an open array parameter, the element type
    QString DefaultValue{}; // a dispatch method's default for the parameter, as written; else empty
};

struct TClassInfo;

struct TTypeInfo {
    TTypeKind Kind = tkUnknown;
    QString Name;
    QString UnitName;               // where known
    std::vector<TParamInfo> Params; // tkMethod: the parameters in declaration order
    QString ResultType;             // tkMethod: the result type of a function type, else empty
    const TClassInfo* ClassType = nullptr; // tkClass: the class, when catalogued
};
using PTypeInfo = const TTypeInfo*;

struct TPropInfo {
    QString Name;
    PTypeInfo PropType = nullptr;
};
using PPropInfo = const TPropInfo*;

enum TDispatchBinding : int { dbVirtual, dbDynamic };

// The method through which a class fires one of its events, as the class library declares it:
// what a descendant overrides to take part in the event.
struct TDispatchMethod {
    QString EventName;  // as written, e.g. "OnMouseDown"
    QString MethodName; // e.g. "MouseDown"
    TDispatchBinding Binding = dbVirtual;
    bool IsFunction = false;
    QString ResultType;             // a function's result type name, else empty
    QString ParamText;              // the parameter list as written, without "(" ")"; may be empty
    std::vector<TParamInfo> Params; // one per name, in declaration order
    QString InheritedArgs;          // "Button, Shift, X, Y": the names joined; empty without any
    const TClassInfo* Owner = nullptr; // the class that introduces the method

    // "procedure MouseDown(Button: TMouseButton; ...)", "function CanResize(...): Boolean",
    // "procedure Click": the heading as declared, without directives or ";".
    QString Heading() const;
};

// A catalogued class. ClassParent is null only for TObject.
struct TClassInfo {
    QString ClassName;
    QString UnitName;
    const TClassInfo* ClassParent = nullptr;
    std::vector<TPropInfo> OwnProps;            // published properties it declares itself, in order
    std::vector<TDispatchMethod> OwnDispatches; // dispatch methods it introduces, in order
    PTypeInfo TypeInfo = nullptr;               // its tkClass type information
    // Events it publishes anew but fires through no method a descendant could override (a
    // "dispatch <event> none" line): they hide the ancestors' dispatch methods of that name.
    QStringList NoDispatches;
    bool InheritsFrom(const TClassInfo* other) const;
};
using TClass = const TClassInfo*;

struct TPackageInfo {
    QString Name;
    QStringList ComponentNames;
};

// Raised for a malformed or inconsistent catalogue: "<file>:<line>: <problem>".
class ECatalogueError : public Exception {
public:
    ECatalogueError(const QString& file, int line, const QString& problem);
    QString File;
    int Line;
    QString Problem;
};

// The catalogue's named lists ("list" blocks), each as the library's data gives it.
enum TCatalogueList : int {
    clMessages,       // the message names Add Message Handler offers
    clMessageRecords, // the record types offered for a handler's Message parameter
    clEventTypes,     // the event types New Event offers; every catalogued one without the list
    clDataTypes,      // the data types Add Property and Add Method offer
    clReservedWords,  // the language's reserved words (LanguageCatalogue)
};
constexpr int CatalogueListCount = 5;

// A standard event that the library's controls keep unpublished beyond those every library
// shares: the Std Events tab offers it too.
struct TStandardEvent {
    QString EventName;
    QString TypeName;
    bool ForControl = true; // also for a control that is not windowed
};

// What a library's catalogue records for the stand-in units the unit check compiles against,
// beyond its classes and types: declarations the catalogue's entries say too little about,
// written as Pascal (the "standins" block).
struct TStandIns {
    struct TType {
        QString Unit, Name, Text; // Text replaces the placeholder the catalogue entry gives
    };
    struct TParent {
        QString Class, Parent; // of a class the catalogue knows by name only
    };
    struct TClassName {
        QString Unit, Name; // a class generated units may name and the catalogue may lack
    };
    struct TMethod {
        QString Class;
        bool Protected = false;
        QString Declaration, Body;
    };
    struct TEvent {
        QString Class, Name, Type; // a standard event the class keeps protected
    };
    struct TRoutine {
        QString Unit, Declaration, Body;
    };
    struct TConst {
        QString Unit, Text;
    };
    std::vector<TType> Types;
    std::vector<TParent> Parents;
    std::vector<TClassName> Classes;
    std::vector<TMethod> Methods;
    std::vector<TEvent> Events;
    std::vector<TRoutine> Routines;
    std::vector<TConst> Consts;
};

class TTypeCatalogue {
public:
    TTypeCatalogue();
    ~TTypeCatalogue();
    TTypeCatalogue(TTypeCatalogue&&) noexcept;
    TTypeCatalogue& operator=(TTypeCatalogue&&) noexcept;

    // Parses catalogue text; fileName names it in error messages. All or nothing.
    static TTypeCatalogue Parse(const QString& text, const QString& fileName);
    static TTypeCatalogue LoadFile(const QString& path); // also ":/..." resources

    TClass FindClass(const QString& name) const; // case-insensitive; nullptr when absent
    // Case-insensitive; nullptr when absent. A few type names are declared by more than one
    // unit: the plain name finds the one catalogued first, "Unit.Name" a particular one.
    PTypeInfo FindType(const QString& name) const;
    const std::vector<std::unique_ptr<TClassInfo>>& Classes() const; // in catalogue order
    // Every type, catalogue order; a catalogued class's type information comes with its class.
    const std::vector<std::unique_ptr<TTypeInfo>>& Types() const;
    const std::vector<TPackageInfo>& Packages() const;
    const QStringList& PalettePages() const;            // the IDE palette key's value names
    const QStringList& List(TCatalogueList list) const; // empty when the file has no such list
    const std::vector<TStandardEvent>& StandardEvents() const; // the "standard-events" list
    const TStandIns& StandIns() const; // the "standins" block; empty without one
    // The dispatch method for eventName (ignoring case) that cls has: the nearest one on the
    // chain from cls up to TObject; nullptr when the class has none for that event.
    const TDispatchMethod* FindDispatch(TClass cls, const QString& eventName) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The class library a project's component is written for: Delphi 4's VCL (the default) or the
// Lazarus LCL. Each has a catalogue of its own.
enum TTarget : int { tgVcl, tgLcl };
constexpr int TargetCount = 2;

// The catalogue the program runs with: loaded once from the shipped resource on first use,
// or the one a test installs. SetCatalogue installs one and returns the previous one (the
// shipped one, when it was loaded); SetCatalogue(nullptr) goes back to the shipped one, loaded
// anew. Type information taken from a catalogue dangles once that catalogue is freed. Without a
// target: the VCL's.
const TTypeCatalogue& Catalogue();
std::unique_ptr<TTypeCatalogue> SetCatalogue(std::unique_ptr<TTypeCatalogue> catalogue);
using TScopedCatalogue = TScopedInstall<std::unique_ptr<TTypeCatalogue>, SetCatalogue>;
const TTypeCatalogue& Catalogue(TTarget target);
std::unique_ptr<TTypeCatalogue> SetCatalogue(TTarget target,
                                             std::unique_ptr<TTypeCatalogue> catalogue);
inline constexpr const char* ShippedCatalogue = ":/data/vcl.cat";
// The Lazarus component library's catalogue, shipped beside it (scripts/lcl_catalogue.py).
inline constexpr const char* LclCatalogue = ":/data/lcl.cat";
// The language's own data, the same for every target: its reserved words.
inline constexpr const char* LanguageCatalogue = ":/data/pascal.cat";
// The shipped catalogue of a target.
const char* ShippedCatalogueOf(TTarget target);

// The host operations relied upon, in the class library's own terms.
TClass GetClass(const QString& className); // nullptr when "not registered"; the VCL's
TClass GetClass(TTarget target, const QString& className);
PTypeInfo ClassInfo(TClass cls);
// Fills list with the class's published properties (own and inherited, ancestors first)
// whose type kind is in kinds; returns how many. A property that a descendant publishes again
// keeps the place of its first declaration and takes the descendant's information.
int GetPropList(PTypeInfo classTypeInfo, TTypeKinds kinds, std::vector<PPropInfo>& list);
