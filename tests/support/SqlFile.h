#pragma once

// Files as other programs leave them: SQL run on an SQLite file directly, the state of a
// directory, and a file the user may not write.

#include <QString>

#include <functional>
#include <map>
#include <optional>

// Runs the statements on the SQLite file (created when missing), as another tool would; fails
// the running test on an error. whileOpen runs before the file is closed.
void RunSql(const QString& path, const QString& sql, const std::function<void()>& whileOpen = {});
// The first column of the query's first row, read from the SQLite file opened read-only: its
// text, "NULL" for a null; nothing when there is no row. Fails the running test on an error.
std::optional<QString> SqlValue(const QString& path, const QString& query);

// Every entry of a directory: a regular file as the SHA-256 of its bytes, anything else by
// kind, so that a test sees a file written, created or removed. A pipe is never opened.
std::map<QString, QString> DirectoryState(const QString& dir);
QString Sha256(const QString& path);

// Takes away the right to write to (and, for other users than root, read) the file; root is
// kept out with the immutable attribute. False when the system cannot do that.
bool MakeUnwritable(const QString& path);
void MakeWritable(const QString& path);
