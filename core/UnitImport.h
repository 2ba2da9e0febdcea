#pragma once

// Import: a component unit read back into a project's records. The first class of the unit
// that descends from a catalogued ancestor becomes the project's class; its members become the
// records the add commands would have written for them, built by the same builders, with each
// declaration and each implementation body taken as the unit writes it, so that hand edits
// survive. What no record can hold is listed with its place before anything is written.

#include "core/Declarations.h"
#include "platform/TypInfo.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class TProject;

// Where an imported record goes.
enum class TImportFolder { ConstVar, Procedures, Private, Protected, Public, Published, Types };

struct TImportRecord {
    TDecRecord Record; // Key and Parent are the table's to give
    TImportFolder Folder = TImportFolder::Private;
    // The index in TImportPlan::Records of the record this one belongs to (its ParentKey is
    // that record's Key); -1 when it belongs to none and keeps Record.ParentKey.
    int Owner = -1;
};

// A part of the unit that no record holds: an import leaves it out.
struct TImportLeftOut {
    int Line = 0;
    int Column = 0;
    QString What; // "the class TOther", "the initialization section"...
};

struct TImportPlan {
    // Why the unit cannot be imported at all (a syntax error in its declarations, no class
    // with a catalogued ancestor); empty when it can. Line and Column place it, 0 when no
    // place does.
    QString Error;
    int ErrorLine = 0;
    int ErrorColumn = 0;

    TTarget Target = tgVcl;
    QString UnitName;     // as the unit line writes it
    QString ClassName;    // the imported class
    QString AncestorName; // its ancestor, as the catalogue spells it
    QString PaletteName;  // of RegisterComponents in Register; "Samples" when it has none
    QStringList Notes;    // what the import decided: which class, a Register written anew...
    std::vector<TImportLeftOut> LeftOut; // in source order

    // Register under "Procedures", written right after the root folders as New Project writes
    // it; then the class record and its four sections; then Records in order.
    TDecRecord Register;
    std::vector<TImportRecord> Records;

    bool Ok() const { return Error.isEmpty(); }
};

// Reads a unit: UTF-8, with or without a byte order mark, or else Windows-1252. target
// overrides what the unit says of its class library ({$mode ...}, the units of its uses
// clause). Never throws.
TImportPlan PlanImport(const QByteArray& source, std::optional<TTarget> target = std::nullopt);

// "<fileName>:<line>:<column>: <what>", one line per part left out, each ended by "\n".
QString LeftOutLines(const TImportPlan& plan, const QString& fileName);
// "<fileName>:<line>:<column>: <error>".
QString ErrorLine(const TImportPlan& plan, const QString& fileName);

// Writes an Ok plan into the project, whose table must be open and empty, in one transaction;
// unitFileName is kept in the class record as New Project keeps it.
void WriteImport(TProject& project, const TImportPlan& plan, const QString& unitFileName);

// A new project file at dbPath holding the plan: written beside it under another name and put
// in place once complete, so that a failed import leaves no file and replaces none. A file at
// dbPath is replaced when replace is set, unless another window holds it open; otherwise it is
// refused. The error's text, or nothing.
std::optional<QString> CreateImportedProject(const TImportPlan& plan, const QString& dbPath,
                                             const QString& unitFileName, bool replace = true);
