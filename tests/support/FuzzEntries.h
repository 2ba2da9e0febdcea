#pragma once

// The two entry points that read what a user may hand Kiv2, driven with arbitrary bytes: the
// catalogue loader and the main window's Open Project. The seeded mutation tests and the
// libFuzzer targets (tests/fuzz) share them. Each returns what went wrong beyond refusing the
// input, or nothing; a crash, a hang or a leak shows itself to the tool that runs them.

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

class TPrompter;
class TfrmMain;

// Loads the bytes as a catalogue file; a refusal must be an ECatalogueError. An accepted
// catalogue is then walked as the window walks it: every class up to TObject, its properties'
// types, its dispatch methods.
// loaded, when given, tells whether the catalogue was accepted.
std::optional<QString> LoadCatalogueBytes(const QByteArray& bytes, const QString& dir,
                                          bool* loaded = nullptr);

// Writes the bytes as dir/Fuzz.DB and opens it through the window's Open Project; the current
// prompter must answer the open dialog with that path (QuietPrompter does). Refused or opened,
// the file and its directory must be as they were; an opened project must show its class node.
// The window ends with no project.
std::optional<QString> OpenProjectBytes(TfrmMain& form, const QByteArray& bytes,
                                        const QString& dir);

// Writes the bytes as dir/Fuzz.DB and runs `kiv2 --unit` on it (in this process): a unit or one
// line of error, and the file and its directory as they were.
std::optional<QString> UnitOfBytes(const QByteArray& bytes, const QString& dir);

// A prompter for runs without a test around them: it answers every open dialog with one path,
// No to every question, and counts the boxes it was shown.
// Returns the prompter it replaced.
std::unique_ptr<TPrompter> InstallQuietPrompter(const QString& openPath);
int QuietPrompterBoxes();
