#pragma once

// The declarations of a component unit, as Delphi 4 and Free Pascal's Delphi mode write them:
// what the interface declares (uses, constants, types, classes with their sections and members,
// routine headings) and, for the implementation, each routine's heading and the byte range of
// its body. Bodies are not parsed: they are cut by matching begin/case/try/asm ... end, so that
// one that does not compile is still handed back exactly as written, comments and all. What a
// component's records cannot hold (initialization, further declarations, comments between the
// routines, nested types, class variables) is listed with its place.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// A run of the source: bytes [Begin, End) of the UTF-8 text.
struct TSourceRange {
    qsizetype Begin = 0;
    qsizetype End = 0;
    int Line = 0;    // of the first token; 0 for a range that was not found
    int Column = 0;  // of the first token, in characters
    int EndLine = 0; // of the last token
    bool IsEmpty() const { return End <= Begin; }
};

enum class TRoutineKind { Procedure, Function, Constructor, Destructor };

enum class TVisibility {
    Default, // members before the first visibility word
    Private,
    Protected,
    Public,
    Published,
    Automated,
    StrictPrivate,
    StrictProtected,
};

struct TParsedParam {
    QString Modifier; // "", "var", "const", "out" or "constref", in lower case
    QString Name;
    QString Type;    // as written ("array of const", "string"); empty for an untyped parameter
    QString Default; // the default value's text; empty for none
};

// A procedure, function, constructor or destructor heading with its directives.
struct TParsedHeading {
    TRoutineKind Kind = TRoutineKind::Procedure;
    bool ClassMethod = false; // "class procedure ..."
    QString ClassName;        // of a qualified heading ("TMyEdit" in TMyEdit.Loaded), else empty
    QString Name;
    int NameLine = 0;
    std::vector<TParsedParam> Params;
    bool HasParamList = false; // written with parentheses, even empty ones
    QString ParamsText;        // what stands between the parentheses, as written
    QString ResultType;        // a function's, as written
    QStringList Directives;    // in lower case and in order: "virtual", "override", "message"...
    QString Message;           // the constant of "message WM_X;", as written
    TSourceRange Range;        // from the first word through the last directive's ';'
};

struct TParsedField {
    QString Name;
    QString Type; // as written
    TVisibility Visibility = TVisibility::Default;
    TSourceRange Range; // the whole declaration, shared by "A, B: Integer;"
};

struct TParsedMethod {
    TParsedHeading Heading;
    TVisibility Visibility = TVisibility::Default;
};

struct TParsedProperty {
    QString Name;
    int NameLine = 0;
    TVisibility Visibility = TVisibility::Default;
    bool Redeclared = false; // no type: "property OnClick;" publishes the inherited one
    bool ClassProperty = false;
    std::vector<TParsedParam> IndexParams; // an array property's "[Index: Integer]"
    QString IndexParamsText;               // what stands between the brackets, as written
    QString Type;
    QString Index; // the value of an "index" specifier
    QString Read;  // accessor names, as written; empty for none
    QString Write;
    QString Stored;
    QString Default; // the value of "default X"
    bool NoDefault = false;
    bool DefaultArrayProperty = false; // "...; default;" after an array property
    TSourceRange Range;
};

struct TParsedSection {
    TVisibility Visibility = TVisibility::Default;
    TSourceRange Range; // the visibility word(s); empty for the members before the first
};

struct TParsedClass {
    QString Name;
    int NameLine = 0;
    QString Ancestor;       // empty when none is written
    QStringList Interfaces; // the further names in the parentheses
    std::vector<TParsedSection> Sections;
    std::vector<TParsedField> Fields;
    std::vector<TParsedMethod> Methods;
    std::vector<TParsedProperty> Properties;
    TSourceRange Range; // from the name through "end;"
};

enum class TPasTypeKind {
    Procedural,   // procedure(...) [of object]
    Pointer,      // ^TFoo
    Class,        // in Classes, by index
    ForwardClass, // TFoo = class;
    Record,       // [packed] record ... end
    Other,        // enumerations, sets, arrays, class references, aliases, interfaces...
};

struct TParsedType {
    QString Name;
    int NameLine = 0;
    TPasTypeKind Kind = TPasTypeKind::Other;
    QString Text;          // what stands between '=' and the final ';', as written
    QString PointerTarget; // of a pointer type
    // Of a procedural type:
    TRoutineKind RoutineKind = TRoutineKind::Procedure;
    std::vector<TParsedParam> Params;
    QString ParamsText;
    QString ResultType;
    bool OfObject = false;
    int ClassIndex = -1; // of a class, in TParsedUnit::Classes
    TSourceRange Range;  // from the name through ';'
};

struct TParsedConst {
    QString Name;
    int NameLine = 0;
    QString Type;  // of a typed constant, else empty
    QString Value; // as written
    TSourceRange Range;
};

struct TParsedUse {
    QString Name;
    QString InFile; // the quoted file of "Name in 'file.pas'", as written
    TSourceRange Range;
};

struct TParsedDirective {
    QString Name; // in lower case: "mode", "r", "ifdef"...
    QString Text; // the whole directive, as written
    TSourceRange Range;
};

// A routine of the implementation.
struct TParsedRoutine {
    TParsedHeading Heading;
    bool HasBody = true; // false for forward and external declarations
    // From the first word of the heading through the ';' after the body's end, with what
    // follows on that line when it is only comments (a trailing "{Name}"), and the line break.
    TSourceRange Range;
    // The local declarations and the block: from right after the heading (so with the blanks
    // and comments before the first word) through that ';'. Line and Column are the first
    // word's.
    TSourceRange Body;
};

// What a component's records cannot hold, found where it stands.
enum class TExtraKind {
    InterfaceDeclaration,      // variables, resource strings, other routines of the interface
    ImplementationDeclaration, // uses, const, type, var... of the implementation
    BetweenRoutines,           // comments and directives between the implementation's routines
    NestedType,                // a type or constant declared inside a class
    ClassVariable,             // "class var"
    ClassProperty,             // "class property"
    Initialization,
    Finalization,
};

struct TParsedExtra {
    TExtraKind Kind = TExtraKind::InterfaceDeclaration;
    QString Name;  // the declared name, or the section's word
    QString Class; // the class the declaration stands in, for NestedType and Class*
    TSourceRange Range;
};

struct TParseError {
    QString Message;
    int Line = 0;
    int Column = 0;
    qsizetype Offset = 0;
};

struct TParsedUnit {
    QByteArray Source; // UTF-8; every range indexes it
    QString Name;
    QString Mode; // of the first "{$mode ...}", in lower case; empty when there is none
    std::vector<TParsedDirective> Directives;
    std::vector<TParsedUse> InterfaceUses;
    std::vector<TParsedUse> ImplementationUses;
    std::vector<TParsedConst> Consts;
    std::vector<TParsedType> Types; // in order, classes included (see ClassIndex)
    std::vector<TParsedClass> Classes;
    std::vector<TParsedHeading> InterfaceRoutines; // "procedure Register;" and the like
    std::vector<TParsedRoutine> Routines;
    std::vector<TParsedExtra> Extras; // in source order
    TSourceRange Initialization;      // from the word (or a unit's "begin") up to the next word
    TSourceRange Finalization;        // empty when the unit has none
    std::optional<TParseError> Error; // when set, the rest may be incomplete

    bool Ok() const { return !Error; }
    // The range's text, as written.
    QString Text(const TSourceRange& range) const;
};

// Parses a whole unit. Never throws: a syntax error is reported in Error with its place.
TParsedUnit ParsePascalUnit(const QByteArray& utf8Source);
TParsedUnit ParsePascalUnit(const QString& source);
