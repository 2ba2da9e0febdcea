#pragma once

// Add Property as a user runs it: the dialog filled through its controls and confirmed.

#include "support/ScriptedModal.h"

#include <QString>

#include <optional>

class TfrmMain;

// What the user gives the dialog.
struct TPropInput {
    QString Name;
    QString Type = QStringLiteral("Integer");
    QString Default;
    bool Pointer = false;
    bool Array = false;
    bool ReadOnly = false;
    bool ReadMethod = false;
    bool WriteMethod = false;
    std::optional<bool> Stored; // the section's initial state when not given
};

// The next modal window is the dialog: fills it from in (Read Only before the method boxes,
// Array last, as they interact), expects OK to be enabled and presses it.
void ScriptAddPropDialog(ScriptedModal& modal, const TPropInput& in);

// Selects section folder 0 Private .. 3 Published and runs Add Property with the dialog
// filled from in.
void AddPropertyAsUser(TfrmMain& form, int section, const TPropInput& in);
