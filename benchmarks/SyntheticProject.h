#pragma once

// Projects of a given size for the benchmarks, written through the main window's own record
// writers in the mix the add commands make: properties with their field and two accessors,
// methods, message handlers with their constants, events with their field and dispatch method.

#include <QString>

class TfrmMain;

// Writes a new project "TBig: TEdit" at path through form and adds declarations until the
// table holds count records (the 12 of New Project among them). The form keeps it open.
void WriteSyntheticProject(TfrmMain& form, const QString& path, int count);

// The file of a project of count records, written once per run and kept in a directory of the
// run; callers that change it copy it first.
QString SyntheticProjectFile(int count);
