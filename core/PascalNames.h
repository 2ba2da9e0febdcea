#pragma once

// The identifier rule shared by the dialogs that name a declaration: a name that breaks it can
// never compile, so the dialog refuses it as the user types instead of after the unit is made.
// Beside it, the rules for the other texts that go into the unit as typed: types, parameter
// lists and default values, each of which could otherwise end its place in the unit early.

#include "platform/TypInfo.h"

#include <QString>

// True when Name is an Object Pascal identifier: letters, digits and "_", not starting with a
// digit, and not a reserved word (in any letter case).
bool IsPascalIdentifier(const QString& Name);

// One short line saying why Name is not an identifier; empty when it is one.
QString IdentifierProblem(const QString& Name);

// Why Type cannot be the type of a property or a function's result, which must be a type
// identifier: one, possibly unit-qualified ("Graphics.TColor"), "string" among them; empty when
// it can. Leading and trailing blanks do not count.
QString TypeNameProblem(const QString& Type);

// Why a parameter list cannot be declared as the dialogs store it: Text with "(" put in front
// when it has none and ")" appended when it has none, as leaving the box completes it. Each
// group is "[var|const|out] Name, ...: Type [= constant]", the type an identifier, a
// unit-qualified one or "array of" one ("array of const" too); only var, const and out groups
// may go without a type. Empty when the list can be declared, as is an empty text.
QString ParamListProblem(const QString& Text);

// The sort of value a type holds, as far as the language's own types and the class library's
// catalogue tell: Unknown for a type neither knows.
enum class TValueKind {
    Unknown,
    Integer,      // the integer types of up to 32 bits
    LargeInteger, // Int64
    Boolean,      // Boolean and the other Booleans
    Char,
    Enumeration,
    Set,
    Float,
    String,
    Reference // classes, pointers, interfaces: only nil is a constant of these
};
TValueKind ValueKindOf(const QString& Type, TTarget Target);

// Whether a property of this kind may carry a default directive: the ordinal types and the
// sets. Int64 may not, as the type information keeps a default in 32 bits.
bool TakesDefaultDirective(TValueKind Kind);

// Why Value cannot be the default value of a property, which the unit writes into the
// constructor as an assignment (and, for an ordinal or a set, into the declaration): it must be
// one constant expression, holding none of ";", "{", "}", "//" and line breaks, and of the
// property's kind as far as that shows. TypeText names the type in the reason ("Integer",
// "a pointer"). Empty when it can.
QString DefaultValueProblem(const QString& Value, const QString& TypeText, TValueKind Kind);
