#include "platform/TableRecordChecks.h"

#include <cstddef>
#include <limits>
#include <unordered_map>

namespace tablestore {

// Parent 0 is a root folder's, 10000 a type record's.
std::optional<QString> RecordsProblem(const std::vector<Record>& records) {
    constexpr qint64 kTypeParent = 10000;
    const auto key = [](const Record& r) { return IntegerOf(r[kKey]); };
    std::unordered_map<qint64, qint64> parentOf;
    parentOf.reserve(records.size());
    for (const Record& r : records) {
        if (key(r) < 1)
            return QStringLiteral("a record has the Key %1, and Keys begin at 1").arg(key(r));
        if (key(r) > kMaxKey)
            return QStringLiteral("a record has the Key %1, and the largest Key is %2")
                .arg(key(r))
                .arg(kMaxKey);
        for (int i = 1; i < kFieldCount; ++i) {
            const QVariant& v = r[static_cast<size_t>(i)];
            if (!IsInteger(FieldDef(i)) || !v.isValid())
                continue;
            const qint64 value = v.toLongLong();
            if (value < std::numeric_limits<int>::min() || value > kMaxKey)
                return QStringLiteral("record %1 has the %2 %3, which is out of range")
                    .arg(key(r))
                    .arg(FieldDef(i).Name)
                    .arg(value);
        }
        const qint64 offset = IntegerOf(r[kMsgConstant]);
        if (offset < 0 || offset > MaxMsgConstant)
            return QStringLiteral("record %1 has the MsgConstant %2, and offsets run from 1 to %3")
                .arg(key(r))
                .arg(offset)
                .arg(MaxMsgConstant);
        parentOf.emplace(key(r), IntegerOf(r[kParent]));
    }
    // Each record is walked up to a root once: a walk that meets a record it passed itself has
    // gone round a cycle, one that meets a record an earlier walk passed ends there.
    std::unordered_map<qint64, std::size_t> walkOf;
    walkOf.reserve(records.size());
    std::size_t walk = 0;
    for (const Record& r : records) {
        ++walk;
        for (qint64 at = key(r); !walkOf.count(at);) {
            walkOf.emplace(at, walk);
            const qint64 parent = parentOf.at(at);
            const bool named = parentOf.count(parent) != 0;
            if (!named && (parent == 0 || parent == kTypeParent))
                break;
            if (!named)
                return QStringLiteral("record %1 has the Parent %2, which names no record")
                    .arg(at)
                    .arg(parent);
            if (walkOf.count(parent) && walkOf.at(parent) == walk)
                return QStringLiteral("record %1 is its own ancestor through its Parents").arg(at);
            at = parent;
        }
    }
    return std::nullopt;
}

} // namespace tablestore
