#pragma once

// What differs between the class libraries a unit can be written for, in one table: the unit
// assembler, the code templates, the message commands and the new-project dialog read their
// per-target texts from here and from nowhere else.

#include "platform/TypInfo.h"

#include <QString>

#include <optional>

struct TTargetPieces {
    TTarget Target;
    const char* Caption;     // the new-project dialog's entry: "Delphi 4 (VCL)"
    const char* StoredName;  // in the class record's Code; "" for the VCL, which never sets it
    const char* UsesLine;    // the standard uses line, with its two leading blanks
    const char* ModeLine;    // the compiler mode line that follows the unit line; "" for none
    const char* LibraryName; // named in the Register procedure's comment
    const char* MessageBase; // the constant a new message's offset is added to
    const char* MessageBaseInRefusal; // that constant as the duplicate-message refusal spells it
};

// Every target, the default (the VCL) first.
const TTargetPieces& TargetPieces(TTarget target);

// The target a class record's Code names: empty (as in every project written before there
// were targets) or "VCL" is the VCL, "LCL" the LCL, in any letter case; nothing for any other.
std::optional<TTarget> TargetOfStoredName(const QString& stored);
