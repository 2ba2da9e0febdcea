#include "platform/TableRecordChecks.h"

#include <algorithm>
#include <cstddef>
#include <limits>

namespace tablestore {

// Parent 0 is a root folder's, 10000 a type record's.
std::optional<QString> RecordsProblem(const std::vector<Record>& records) {
    constexpr qint64 kTypeParent = 10000;
    constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
    const auto key = [](const Record& r) { return r.Integer(kKey); };
    // The records are in Key order, so a record is found by its Key with a search and known by
    // its place: a large table spent most of its checks hashing Keys.
    std::vector<qint64> keys;
    std::vector<qint64> parents;
    keys.reserve(records.size());
    parents.reserve(records.size());
    for (const Record& r : records) {
        if (key(r) < 1)
            return QStringLiteral("a record has the Key %1, and Keys begin at 1").arg(key(r));
        if (key(r) > kMaxKey)
            return QStringLiteral("a record has the Key %1, and the largest Key is %2")
                .arg(key(r))
                .arg(kMaxKey);
        for (int i = 1; i < kFieldCount; ++i) {
            if (!IsIntegerField(i) || !r.IsSet(i))
                continue;
            const qint64 value = r.Integer(i);
            if (value < std::numeric_limits<int>::min() || value > kMaxKey)
                return QStringLiteral("record %1 has the %2 %3, which is out of range")
                    .arg(key(r))
                    .arg(FieldDef(i).Name)
                    .arg(value);
        }
        const qint64 offset = r.Integer(kMsgConstant);
        if (offset < 0 || offset > MsgConstantLimit)
            return QStringLiteral("record %1 has the MsgConstant %2, and offsets run from 1 to %3")
                .arg(key(r))
                .arg(offset)
                .arg(MsgConstantLimit);
        keys.push_back(key(r));
        parents.push_back(r.Integer(kParent));
    }
    const auto placeOf = [&keys](qint64 k) {
        const auto it = std::lower_bound(keys.begin(), keys.end(), k);
        return it != keys.end() && *it == k ? static_cast<std::size_t>(it - keys.begin()) : kNone;
    };
    // Each record is walked up to a root once: a walk that meets a record it passed itself has
    // gone round a cycle, one that meets a record an earlier walk passed ends there.
    std::vector<std::size_t> walkOf(records.size(), 0);
    for (std::size_t first = 0; first < records.size(); ++first) {
        const std::size_t walk = first + 1;
        for (std::size_t at = first; walkOf[at] == 0;) {
            walkOf[at] = walk;
            const qint64 parent = parents[at];
            const std::size_t next = placeOf(parent);
            if (next == kNone && (parent == 0 || parent == kTypeParent))
                break;
            if (next == kNone)
                return QStringLiteral("record %1 has the Parent %2, which names no record")
                    .arg(keys[at])
                    .arg(parent);
            if (walkOf[next] == walk)
                return QStringLiteral("record %1 is its own ancestor through its Parents")
                    .arg(keys[at]);
            at = next;
        }
    }
    return std::nullopt;
}

} // namespace tablestore
