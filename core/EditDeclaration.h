#pragma once

// Edit Declaration without a window: what a declaration's records say it is, as the wizard
// state its Add dialog fills; the rewrite of those records once the dialog has changed it; and
// the writing of that rewrite in one transaction. The code the user wrote stays: a member that
// is still there keeps its body under the heading and closing lines of the new declaration.

#include "core/Declarations.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class TTable;
struct TWizardState;

// A declaration and the records written for it (ParentKey its Key), in table order.
struct TDeclarationRecords {
    TDecRecord Declaration;
    std::vector<TDecRecord> Dependents;
};
// The records of the declaration whose Key is key; nothing when the table has no such record.
// Moves the cursor.
std::optional<TDeclarationRecords> ReadDeclaration(TTable& table, int key);

// The declarations the command edits: a property, a method, a message handler or a new event
// that the user added. A redeclared inherited or standard event only goes by deletion.
bool IsEditableDeclaration(int imgIndex, int parentKey, int declareType);

// The image of the folder the declaration hangs under (the section that decides a property's
// stored piece); -1 when that folder is not in the table. Moves the cursor.
int FolderImageOf(TTable& table, const TDecRecord& declaration);

// Puts what the records say into the state's fields for the declaration's kind, as the kind's
// Add dialog would have left them for these records: FProp* for a property, FMethod* for a
// method, FMsg* for a message handler, FEvent* (and the argument lists of a catalogue type) for
// an event. sectionImg is FolderImageOf the declaration.
void LoadDeclarationState(TWizardState& state, const TDeclarationRecords& records, int sectionImg);

// What OK does to the table: the declaration rewritten under its own Key, the dependents that
// stay rewritten under theirs, those that go, those that are new (Parent already their
// folder's Key), and the constructor whose default assignment changes.
struct TDeclarationEdit {
    TDecRecord Declaration;
    std::vector<TDecRecord> Rewritten;
    std::vector<TDecRecord> Removed;
    std::vector<TDecRecord> Added;
    std::optional<TDecRecord> Constructor;
    // Names of the members whose code goes: an accessor switched off, a method made abstract.
    QStringList RemovedCode;
};

// The edit of old (read by ReadDeclaration) into the declaration the state now describes, the
// dialog having filled it; sectionImg as for LoadDeclarationState. The table gives the folders
// new dependents go to and the constructor. Moves the cursor.
TDeclarationEdit PlanDeclarationEdit(TTable& table, const TWizardState& state,
                                     const TDeclarationRecords& old, int sectionImg);

// Writes the edit in one transaction: it all reaches the disk, or, when any write fails, the
// table is left as it was and the error is thrown. Moves the cursor.
void ApplyDeclarationEdit(TTable& table, const TDeclarationEdit& edit);

// A member's code under its new declaration. The body the user wrote (oldCode) is kept with its
// heading line (the first line that begins with function, procedure, constructor or destructor)
// and its closing "end;{Name}" line (the last one) replaced by those of newTemplate; a body left
// as the old template had it is the new template; with no new template (abstract) there is no
// code. Lines end in CR LF.
QString KeptMemberCode(const QString& oldCode, const QString& oldTemplate,
                       const QString& newTemplate);

// The question OK asks before it removes members with their code.
QString RemovedCodeQuestion(const QString& name, const QStringList& members);
// The refusal of an event's new name that an inherited or standard event of the ancestor has:
// the edit would make it another kind of declaration.
QString EditedEventKindMessage(const QString& eventName);
