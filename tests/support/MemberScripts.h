#pragma once

// The add commands that a user runs through their dialogs, for tests that build projects of
// every kind of member as a user would: Add Method, Add Message Handler, New Event and the
// double-click on an entry of the Inherited or Std Events lists.

#include "support/PascalCompiler.h"

#include <vector>

class QTreeWidget;
class TfrmMain;

struct TMethodInput {
    int Section; // 0 Private, 1 Protected, 2 Public
    const char* Name;
    int Kind; // 0 function, 1 procedure
    const char* Params;
    const char* ReturnType;
    int Access; // 0 static, 1 dynamic, 2 virtual
    bool Abstract;
    bool Override = false;
};

// Selects section folder m.Section and runs Add Method with the dialog filled from m.
void AddMethodAsUser(TfrmMain& form, const TMethodInput& m);

// A handler on Protected: typed with its record type, or, without one, picked from the
// dialog's list by a double-click.
void AddHandlerAsUser(TfrmMain& form, const char* name, const char* type = nullptr);

// New Event in a section folder; params for a type of the project's own.
void NewEventAsUser(TfrmMain& form, int section, const char* name, const char* type,
                    const char* params = nullptr);

// A double-click on an entry of the Inherited page or of the Std Events tab, Override ticked
// or not, then OK.
void RedeclareAsUser(TfrmMain& form, QTreeWidget& list, const char* entry, bool override);

// The members of the two LCL projects below, added to an open "TMyEdit: TEdit" and
// "TMyCtl: TCustomControl" project.
void FillRichLclEdit(TfrmMain& form);
void FillRichLclControl(TfrmMain& form);

// The units of two LCL projects with members of every kind, added through the commands: an edit
// with properties, methods, handlers of the LCL's messages and of one of its own, new events and
// inherited ones overridden through the LCL's methods; a custom control publishing standard
// events, with the LCL's method overridden or not.
std::vector<TPascalSource> RichLclUnits();
