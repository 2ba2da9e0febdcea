#pragma once

// The pure parts of unit assembly: the uses clause from the ancestor's ancestry, the order in
// which one folder's records are declared, and the joining of the unit's items. The window's
// GetOutputCode gathers the records and the procedures' code and puts the unit together.

#include "core/Declarations.h"
#include "core/Targets.h"
#include "platform/TypInfo.h"

#include <QString>
#include <QStringList>

#include <vector>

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

// The type declarations of the type records, given in table order, each two blanks in and
// followed by an empty line; a declaration is written once, the first time it comes, however
// many records hold it (two pointer properties of one type, two events of one typed type),
// since a type declared twice does not compile. Letter case does not make them differ.
void AppendTypeDeclarations(const QStringList& declarations, QStringList& items);

// Each entry followed by CR LF.
QString JoinLines(const QStringList& items);
