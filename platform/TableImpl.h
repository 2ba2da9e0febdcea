// The table's private state, shared by the units that implement TTable.
#pragma once

#include "platform/Table.h"

#include "platform/TableStore.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

using tablestore::Fail;
using tablestore::FieldDef;
using tablestore::IsIntegerField;
using tablestore::kFieldCount;
using tablestore::kKey;
using tablestore::kParent;
using tablestore::Record;
using tablestore::TDeclarationFile;

// The name of the index that orders records by Parent.
inline const QString kParentIndex = QStringLiteral("Parent");

struct TTable::Impl {
    QString databaseName;
    QString tableName;
    QString indexName;

    std::unique_ptr<TDeclarationFile> file; // set while the table is open
    // The file CreateTable made, held locked until Open takes it or the table lets it go.
    std::unique_ptr<TDeclarationFile> created;

    // The records read when the table was opened, side by side: a pass over a large table
    // reads one field of each, and records scattered over the heap made it wait on memory for
    // every one. Records inserted later are held one by one; a deleted record stays in its
    // place, emptied, until the table closes.
    std::vector<Record> loaded;
    bool loadedInKeyOrder = true; // until laid out in the order by Parent
    std::vector<std::unique_ptr<Record>> inserted;
    // Every record by Key: one read at opening by a search of their Keys, which come in rising
    // order (null once it is deleted), one inserted since in a map; and the records in the active
    // order. Plain pointers keep an insertion in the middle a cheap memmove even in an
    // unoptimised build.
    std::vector<qint64> loadedKeys;
    std::vector<Record*> loadedByKey;
    std::unordered_map<qint64, Record*> insertedByKey;
    std::vector<Record*> rows;

    std::vector<TField> fields;
    QHash<QString, int> fieldIndex;
    // Per field, the last name string that found it. The wizard looks its fields up by the same
    // few string constants, record after record; a string that shares a kept one's characters
    // (the kept copy holds them, so the address cannot have been reused) names the same field.
    mutable std::array<QString, kFieldCount> seenNames;

    // The transaction that Posts and Deletes join while one lives: how many scopes hold it,
    // whether the file's own has begun (at the first write), whether it was undone, and what
    // undoes each cached change, in the order made.
    struct Undo {
        enum { Inserted, Updated, Deleted } Change;
        Record* Row;
        Record Before; // Updated and Deleted
    };
    int transactionDepth = 0;
    qint64 transactionCursorKey = 0; // the record the cursor stood on when it began, or 0
    bool fileTransaction = false;
    bool rolledBack = false;
    std::vector<Undo> undo;

    TDataSetState state = TDataSetState::dsInactive;
    Record buffer;
    bool modified = false;
    qsizetype cur = -1;
    bool eof = true;
    bool bof = true;

    QString FullPath() const {
        if (databaseName.isEmpty() || databaseName.endsWith(u'/') || databaseName.endsWith(u'\\'))
            return databaseName + tableName;
        return databaseName + u'/' + tableName;
    }

    // Every change of state starts the buffer afresh and unmodified.
    void SetState(TDataSetState newState, const Record& newBuffer = Record()) {
        buffer = newBuffer;
        modified = false;
        state = newState;
    }

    bool Editing() const {
        return state == TDataSetState::dsInsert || state == TDataSetState::dsEdit;
    }

    void CheckActive() const {
        if (state == TDataSetState::dsInactive)
            Fail(QStringLiteral("Cannot perform this operation on a closed dataset"));
    }

    void CheckInactive() const {
        if (state != TDataSetState::dsInactive)
            Fail(QStringLiteral("Cannot perform this operation on an open dataset"));
    }

    void CheckBrowseMode(TTable& table) {
        CheckActive();
        if (Editing()) {
            if (modified)
                table.Post();
            else
                table.Cancel();
        }
    }

    int FieldIndex(const QString& name) const {
        for (int i = 0; i < kFieldCount; ++i) {
            const QString& seen = seenNames[static_cast<size_t>(i)];
            if (seen.constData() == name.constData() && seen.size() == name.size() &&
                !name.isEmpty())
                return i;
        }
        const auto it = fieldIndex.constFind(name);
        if (it != fieldIndex.constEnd()) {
            seenNames[static_cast<size_t>(*it)] = name;
            return *it;
        }
        for (int i = 0; i < kFieldCount; ++i)
            if (name.compare(FieldDef(i).Name, Qt::CaseInsensitive) == 0)
                return i;
        Fail(QStringLiteral("Field '%1' not found").arg(name));
    }

    bool Less(const Record& a, const Record& b) const {
        if (indexName == kParentIndex) {
            const qint64 pa = a.Integer(kParent);
            const qint64 pb = b.Integer(kParent);
            if (pa != pb)
                return pa < pb;
        }
        return a.Integer(kKey) < b.Integer(kKey);
    }

    // Where the record stands, or would stand, in the active order.
    qsizetype PositionOf(const Record& r) const {
        const auto it = std::lower_bound(
            rows.begin(), rows.end(), &r,
            [this](const Record* row, const Record* probe) { return Less(*row, *probe); });
        return it - rows.begin();
    }

    qsizetype Place(Record* record) {
        const qsizetype pos = PositionOf(*record);
        rows.insert(rows.begin() + pos, record);
        return pos;
    }

    void Sort() {
        // The integers are taken out once, side by side: reading them from records all over
        // memory on every comparison cost more than the rest of opening a large table.
        const bool byParent = indexName == kParentIndex;
        struct Entry {
            qint64 Parent;
            qint64 Key;
            Record* Row;
        };
        std::vector<Entry> order;
        order.reserve(rows.size());
        for (Record* row : rows)
            order.push_back({byParent ? row->Integer(kParent) : 0, row->Integer(kKey), row});
        std::sort(order.begin(), order.end(), [](const Entry& a, const Entry& b) {
            return a.Parent != b.Parent ? a.Parent < b.Parent : a.Key < b.Key;
        });
        for (std::size_t i = 0; i < order.size(); ++i)
            rows[i] = order[i].Row;
        if (byParent)
            LayOutInOrder();
    }

    // Moves the records read at opening into the order by Parent, once, while the table holds
    // no other: a pass in that order then reads memory front to back instead of all over it,
    // which in a large table is most of what a pass costs.
    void LayOutInOrder() {
        if (!loadedInKeyOrder || !inserted.empty() || rows.size() != loaded.size() ||
            transactionDepth > 0)
            return;
        loadedInKeyOrder = false;
        // In place, cycle by cycle, so that opening needs no second block of every record.
        // Read at opening in Key order, each record still stands at its Key's place.
        const std::size_t n = rows.size();
        std::vector<std::size_t> from(n);
        for (std::size_t i = 0; i < n; ++i)
            from[i] = static_cast<std::size_t>(rows[i] - loaded.data());
        std::vector<bool> placed(n, false);
        for (std::size_t start = 0; start < n; ++start) {
            if (placed[start])
                continue;
            Record held = std::move(loaded[start]);
            std::size_t at = start;
            while (from[at] != start) {
                loaded[at] = std::move(loaded[from[at]]);
                placed[at] = true;
                at = from[at];
            }
            loaded[at] = std::move(held);
            placed[at] = true;
        }
        for (std::size_t i = 0; i < n; ++i) {
            loadedByKey[from[i]] = &loaded[i];
            rows[i] = &loaded[i];
        }
    }

    const Record* Current() const {
        if (Editing())
            return &buffer;
        if (state == TDataSetState::dsInactive || cur < 0)
            return nullptr;
        return rows[static_cast<size_t>(cur)];
    }

    // The buffer, once a write of field i may change it.
    Record& Writable(int i) {
        if (!Editing())
            Fail(QStringLiteral("Dataset not in edit or insert mode"));
        if (FieldDef(i).DataType == TFieldType::ftAutoInc)
            Fail(QStringLiteral("Field '%1' cannot be modified").arg(FieldDef(i).Name));
        modified = true;
        return buffer;
    }

    static qint64 ParseInteger(const QString& text) {
        const QString trimmed = text.trimmed();
        if (trimmed.isEmpty())
            return 0;
        bool ok = false;
        const qint64 value = trimmed.toLongLong(&ok);
        if (!ok)
            Fail(QStringLiteral("'%1' is not a valid integer value").arg(text));
        return value;
    }

    // -1 when no record matches.
    qsizetype Find(int f, const QVariant& value) const {
        const auto n = static_cast<qsizetype>(rows.size());
        if (!value.isValid() || value.isNull()) {
            for (qsizetype i = 0; i < n; ++i)
                if (!rows[static_cast<size_t>(i)]->IsSet(f))
                    return i;
            return -1;
        }
        if (!IsIntegerField(f)) {
            const QString wanted = value.toString();
            for (qsizetype i = 0; i < n; ++i) {
                if (rows[static_cast<size_t>(i)]->Text(f) == wanted)
                    return i;
            }
            return -1;
        }
        qint64 wanted;
        if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
            const double number = value.toDouble();
            if (std::trunc(number) != number)
                return -1;
            wanted = static_cast<qint64>(number);
        } else {
            bool ok = false;
            wanted = value.toLongLong(&ok);
            if (!ok)
                return -1;
        }
        if (f == kKey) {
            const Record* row = ByKey(wanted);
            return row ? PositionOf(*row) : -1;
        }
        if (f == kParent && indexName == kParentIndex) {
            Record probe;
            probe.SetInteger(kParent, wanted);
            probe.SetInteger(kKey, std::numeric_limits<qint64>::min());
            const qsizetype pos = PositionOf(probe);
            return pos < n && rows[static_cast<size_t>(pos)]->Integer(kParent) == wanted ? pos : -1;
        }
        for (qsizetype i = 0; i < n; ++i)
            if (rows[static_cast<size_t>(i)]->Integer(f) == wanted)
                return i;
        return -1;
    }

    // The place of a record read at opening, or nullptr for a Key none of them had.
    Record** LoadedSlot(qint64 key) {
        const auto it = std::lower_bound(loadedKeys.begin(), loadedKeys.end(), key);
        if (it == loadedKeys.end() || *it != key)
            return nullptr;
        return &loadedByKey[static_cast<size_t>(it - loadedKeys.begin())];
    }

    Record* ByKey(qint64 key) const {
        const auto it = std::lower_bound(loadedKeys.begin(), loadedKeys.end(), key);
        if (it != loadedKeys.end() && *it == key)
            return loadedByKey[static_cast<size_t>(it - loadedKeys.begin())];
        const auto found = insertedByKey.find(key);
        return found == insertedByKey.end() ? nullptr : found->second;
    }

    // Lists the record under its Key, or, with row null, no longer.
    void SetByKey(qint64 key, Record* row) {
        if (Record** slot = LoadedSlot(key))
            *slot = row;
        else if (row)
            insertedByKey[key] = row;
        else
            insertedByKey.erase(key);
    }

    // A record is listed only once no other has its Key: a Key already there leaves the record
    // unlisted, and the file is damaged.
    Record* List(Record* record) {
        const qint64 key = record->Integer(kKey);
        if (ByKey(key))
            Fail(QStringLiteral("Table '%1' is damaged: two records have the Key %2")
                     .arg(FullPath())
                     .arg(key));
        SetByKey(key, record);
        return record;
    }

    // The file gives the records in rising Key order, each Key once.
    void Load() {
        loaded = file->ReadAll();
        loadedInKeyOrder = true;
        rows.reserve(loaded.size());
        loadedKeys.reserve(loaded.size());
        loadedByKey.reserve(loaded.size());
        for (Record& record : loaded) {
            loadedKeys.push_back(record.Integer(kKey));
            loadedByKey.push_back(&record);
            rows.push_back(&record);
        }
        Sort();
    }

    // Defined with the transaction scope that drives them, in TableTransaction.cpp.
    // Called before each write: inside a transaction the file's own begins with the first.
    void JoinTransaction();
    // Undoes every write of the transaction, in the file and here.
    void RollBack() noexcept;

    void Reset() {
        transactionDepth = 0;
        fileTransaction = false;
        rolledBack = false;
        undo.clear();
        file.reset();
        rows.clear();
        loadedKeys.clear();
        loadedByKey.clear();
        insertedByKey.clear();
        inserted.clear();
        loaded.clear();
        loadedInKeyOrder = true;
        SetState(TDataSetState::dsInactive);
        cur = -1;
        eof = bof = true;
    }
};
