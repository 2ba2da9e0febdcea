#pragma once

#include "platform/TableStore.h"

#include <QString>

#include <optional>
#include <vector>

// Kept apart from the file engine so that the rules a table's records must keep can be read,
// and changed, without the SQLite plumbing around them.
namespace tablestore {

// What Kiv2 takes for granted of the records, which another tool may have broken: Keys it can
// hold and that no "unset" reads as, Parents that lead to a root folder, offsets the Add Message
// Handler dialog can show. The records come in rising Key order, each Key once. Yields the first
// problem found, or nothing when the records are sound.
std::optional<QString> RecordsProblem(const std::vector<Record>& records);

} // namespace tablestore
