#pragma once

// The identifier rule shared by the dialogs that name a declaration: a name that breaks it can
// never compile, so the dialog refuses it as the user types instead of after the unit is made.

#include <QString>

// True when Name is an Object Pascal identifier: letters, digits and "_", not starting with a
// digit, and not a reserved word (in any letter case).
bool IsPascalIdentifier(const QString& Name);

// One short line saying why Name is not an identifier; empty when it is one.
QString IdentifierProblem(const QString& Name);
