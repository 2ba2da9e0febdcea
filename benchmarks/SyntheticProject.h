#pragma once

// Projects of a given size for the benchmarks, written through the main window's own record
// writers in the mix the add commands make: properties with their field and two accessors,
// methods, message handlers with their constants, events with their field and dispatch method.

#include <QString>

#include <benchmark/benchmark.h>

class QTemporaryDir;
class TfrmMain;

// Writes a new project "TBig: TEdit" at path through form and adds declarations until the
// table holds count records (the 12 of New Project among them). The form keeps it open.
void WriteSyntheticProject(TfrmMain& form, const QString& path, int count);

// The file of a project of count records, written once per run and kept in a directory of the
// run; callers that change it copy it first.
QString SyntheticProjectFile(int count);

// A copy of the file at path in dir, for a benchmark that changes the project.
QString CopyOf(const QString& path, const QTemporaryDir& dir);

// The sizes a benchmark of a project runs at: 100, 1,000 and 10,000 records.
void Counts(benchmark::internal::Benchmark* b);
