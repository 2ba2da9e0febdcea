#pragma once

// Unit assembly: the whole unit of a project (AssembleUnit), and its parts: the uses clause from
// the ancestor's ancestry, the order in which one folder's records are declared, and the
// joining of the unit's items.

#include "core/Declarations.h"
#include "platform/Targets.h"
#include "platform/TypInfo.h"

#include <QString>
#include <QStringList>

#include <vector>

class TProject;

// The names a unit is written for and the ancestor class the uses clause follows.
struct TUnitClass {
    QString UnitName;
    QString CompClassName;
    QString AncestorName;
    TClass AncestorClass = nullptr; // null when the target's catalogue has no such class
};
// As Open Project takes them from the class record: its Name and the unit named after it, its
// DataType and the class of that name in the target's catalogue.
TUnitClass UnitClassOf(const TProject& project, TTarget target);

struct TAssembledUnit {
    QString Text; // every line ended by CR LF, as View Output shows it
    // For each line of Text, the Key of the record it came from: a declaration line's record,
    // every line of a member's code that member's record, the class line the class record's;
    // 0 for the lines no record owns (keywords, headings, empty lines). Lines end as CodeLines
    // counts them, so a code text with LF or CR line ends has those lines too.
    std::vector<int> LineKeys;
};

// The unit of the project: the unit line, the uses clause, the message constants, the type
// records' declarations, the class with its four sections (each folder's records in table
// order, storage fields first and properties last), Register, and the implementation: the code
// of every declaration under "Const/Var" and the four sections, then of the procedures under
// "Procedures", each as stored and followed by a line break.
TAssembledUnit AssembleUnit(const TProject& project, TTarget target);
TAssembledUnit AssembleUnit(const TProject& project, TTarget target, const TUnitClass& unitClass);

// The target's standard uses line, with its two leading blanks (TargetPieces).
QString StandardUsesLine(TTarget target = tgVcl);

// "uses" and the units of the target's standard line, followed by the units the ancestry adds
// beyond it, as a block of lines each ended by CR LF. An ancestor that is not registered
// (null) has only the standard line.
QString UsesClause(TClass ancestor, TTarget target = tgVcl);

// The declaration lines ("    " and the Declaration) and code texts of the records of one
// folder, given in table order. The storage fields are declared first, as the compiler takes
// no field after a method or property of the same section, and the properties and events last,
// as it takes no accessor declared after the property that names it; each group keeps table
// order. The codes, where not empty, keep table order too.
void AppendFolderData(const std::vector<TDecRecord>& records, QStringList& DeclList,
                      QStringList& CodeList);

// Each entry followed by CR LF.
QString JoinLines(const QStringList& items);
