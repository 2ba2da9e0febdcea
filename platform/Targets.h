#pragma once

// What differs between the class libraries a unit can be written for, in one table: the unit
// assembler, the code templates, the message commands, the new-project dialog, the catalogue
// loader and the host's package services read their per-target texts from here and from nowhere
// else. The rest of what a library is (its classes, types, events, messages and the lists the
// dialogs offer) is its catalogue in data/: adding a library is its TTarget, one row here and
// its catalogue.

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
    const char* ExportCaption;        // the export menu item
    const char* ExportHint;           // the export tool button
    const char* HelpCaption;          // the menu item of the library's own help
    const char* HelpHint;             // its tool button
    const char* StatusText; // shown in the status bar while a project is open; "" for none
    // Where the library's reference is installed as HTML, one directory per version below it,
    // with the page to open in each; "" when its help is the IDE's own.
    const char* HelpRoot;
    const char* HelpPage;
    const char* HelpPackage; // the package that installs it
    const char* Catalogue;   // the shipped class catalogue, a resource (docs/catalogue-format.md)
    // The IDE's registry key that names the palette's pages; "" for a library that keeps none,
    // whose pages are its catalogue's.
    const char* PaletteKey;
    // Whether the IDE's own package services list its installed components; for another library
    // the host lists them from the catalogue.
    bool IdePackages;
    const char* OptionName; // the value of kiv2's --target that names it, in lower case
    // Whether Check Unit compiles against the library's own units (the installed LCL's, or
    // those the LCL builder script makes) rather than against stand-ins written from its
    // catalogue.
    bool OwnUnits;
    const char* LibraryBuildText; // shown while Check Unit builds those units or stand-ins
};

// Every target, the default (the VCL) first.
const TTargetPieces& TargetPieces(TTarget target);

// The target a class record's Code names: empty (as in every project written before there
// were targets) or "VCL" is the VCL, "LCL" the LCL, in any letter case; nothing for any other.
std::optional<TTarget> TargetOfStoredName(const QString& stored);

// The target kiv2's --target names, in any letter case; nothing for a name no target has.
std::optional<TTarget> TargetOfOptionName(const QString& name);

// The page of the target's reference in the newest version installed below root (the target's
// HelpRoot when root is empty); empty when none is installed or the target has no such help.
QString InstalledHelpPage(TTarget target, const QString& root = QString());
