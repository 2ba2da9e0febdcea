// The checks a file must pass before it is taken for a declaration table, made when it is
// opened and before anything is written to it.
#include "platform/TableStoreImpl.h"

#include "platform/TableRecordChecks.h"

#include <QUrl>

#include <algorithm>

namespace tablestore {

namespace {

TLoadedTable ReadOpenedTable(sqlite3* db, const QString& path, bool throughLog);

} // namespace

TLoadedTable ReadDeclarationTable(const QString& path, const QString& file) {
    const QString notATable = QStringLiteral("'%1' is not a declaration table: ").arg(path);
    // SQLite would delete a log beside an empty file.
    if (QFileInfo(file).size() == 0)
        Fail(notATable + QStringLiteral("it holds no table \"%1\"").arg(kTableName));
    if (const std::optional<QString> companion = IrregularCompanion(file))
        Fail(QStringLiteral("Cannot open table '%1': %2 beside it is not a regular file")
                 .arg(path, *companion));

    QByteArray name;
    int flags = SQLITE_OPEN_READONLY;
    bool throughLog = false;
    if (HasCompanion(file, kCompanionSuffixes[2])) {
        name = file.toUtf8();
    } else if (HasCompanion(file, kCompanionSuffixes[0])) {
        name = file.toUtf8();
        flags = SQLITE_OPEN_READWRITE;
        throughLog = true;
    } else {
        name = QUrl::fromLocalFile(file).toEncoded() + "?immutable=1";
        flags |= SQLITE_OPEN_URI;
    }
    Database db = OpenDatabase(name, flags | SQLITE_OPEN_NOMUTEX,
                               QStringLiteral("Cannot open table '%1'").arg(path));
    try {
        return ReadOpenedTable(db.get(), path, throughLog);
    } catch (const EDatabaseError&) {
        // A program that is not Kiv2 holds the file, e.g. the sqlite3 shell in a transaction.
        const int code = sqlite3_errcode(db.get());
        if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
            Fail(QStringLiteral("Cannot open table '%1': another program is using it").arg(path));
        throw;
    }
}

namespace {

TLoadedTable ReadOpenedTable(sqlite3* db, const QString& path, bool throughLog) {
    const QString notATable = QStringLiteral("'%1' is not a declaration table: ").arg(path);
    const QString damaged = QStringLiteral("Cannot open table '%1': the file is damaged (%2)");
    if (throughLog) {
        int applied = 0;
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, &applied);
        if (applied != 1)
            Fail(QStringLiteral("Cannot open table '%1': the engine cannot read its log without "
                                "changing it")
                     .arg(path));
        Exec(db, QStringLiteral("PRAGMA locking_mode=EXCLUSIVE"), notATable.chopped(2));
    }

    Statement info(db, QStringLiteral("PRAGMA table_info(\"%1\")").arg(kTableName),
                   notATable.chopped(2));
    const auto& defs = DeclarationFieldDefs();
    std::size_t count = 0;
    bool same = true;
    int rc;
    while ((rc = sqlite3_step(info.Get())) == SQLITE_ROW) {
        const QString column =
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(info.Get(), 1)));
        const QString type =
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(info.Get(), 2)));
        const bool primary = sqlite3_column_int(info.Get(), 5) != 0;
        const bool rowId = primary && type.compare(u"INTEGER", Qt::CaseInsensitive) == 0;
        if (count >= defs.size() || column.compare(defs[count].Name, Qt::CaseInsensitive) != 0)
            same = false;
        // Keys come from the row id, so Key must be its alias and the only primary key column.
        else if (count == kKey ? !rowId : primary)
            same = false;
        ++count;
    }
    if (rc != SQLITE_DONE)
        Fail(notATable + EngineMessage(db));
    if (count == 0)
        Fail(notATable + QStringLiteral("it holds no table \"%1\"").arg(kTableName));
    // "INTEGER PRIMARY KEY DESC" and WITHOUT ROWID tables make Key an ordinary column behind
    // an index of its own; only then does the index list show a primary key index.
    Statement indexes(db, QStringLiteral("PRAGMA index_list(\"%1\")").arg(kTableName),
                      notATable.chopped(2));
    while ((rc = sqlite3_step(indexes.Get())) == SQLITE_ROW) {
        const auto* origin = reinterpret_cast<const char*>(sqlite3_column_text(indexes.Get(), 3));
        if (origin && std::strcmp(origin, "pk") == 0)
            same = false;
    }
    if (rc != SQLITE_DONE)
        Fail(notATable + EngineMessage(db));
    if (!same || count != defs.size())
        Fail(notATable + QStringLiteral("the columns of its table \"%1\" are not the declaration "
                                        "fields, with \"Key\" as its INTEGER PRIMARY KEY")
                             .arg(kTableName));
    {
        // Whatever a trigger or a view would do, the wizard does not expect it.
        Statement objects(db,
                          QStringLiteral("SELECT \"type\", \"name\" FROM \"sqlite_master\" WHERE "
                                         "\"type\" IN ('trigger', 'view') ORDER BY \"name\""),
                          notATable.chopped(2));
        rc = sqlite3_step(objects.Get());
        if (rc == SQLITE_ROW)
            Fail(notATable +
                 QStringLiteral("it holds the %1 \"%2\", and a project holds no triggers or views")
                     .arg(QString::fromUtf8(
                              reinterpret_cast<const char*>(sqlite3_column_text(objects.Get(), 0))),
                          QString::fromUtf8(reinterpret_cast<const char*>(
                              sqlite3_column_text(objects.Get(), 1)))));
        if (rc != SQLITE_DONE)
            Fail(notATable + EngineMessage(db));
    }

    TLoadedTable table;
    int autoInc = 0;
    if (sqlite3_table_column_metadata(db, "main", kTableName.toUtf8().constData(), "Key", nullptr,
                                      nullptr, nullptr, nullptr, &autoInc) != SQLITE_OK)
        Fail(notATable + EngineMessage(db));
    table.autoIncrement = autoInc != 0;

    {
        // Every page and record is checked, in one pass over the file. The index is not held
        // against the table (which would cost a lookup per record): reads never go through
        // it, and a write that meets a damaged index fails with the engine's message.
        Statement check(db, QStringLiteral("PRAGMA quick_check(1)"), path);
        rc = sqlite3_step(check.Get());
        if (rc != SQLITE_ROW)
            Fail(damaged.arg(path, EngineMessage(db)));
        const QString verdict =
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(check.Get(), 0)));
        if (verdict != QLatin1String("ok"))
            Fail(damaged.arg(path, verdict));
    }

    {
        // Room for every record at once: growing the vector moved each record, all its
        // fields, every time it filled.
        Statement counted(db, QStringLiteral("SELECT count(*) FROM \"%1\"").arg(kTableName), path);
        if (sqlite3_step(counted.Get()) != SQLITE_ROW)
            Fail(damaged.arg(path, EngineMessage(db)));
        table.records.reserve(static_cast<std::size_t>(sqlite3_column_int64(counted.Get(), 0)));
    }
    Statement select(
        db, QStringLiteral("SELECT %1 FROM \"%2\" ORDER BY \"Key\"").arg(ColumnList(), kTableName),
        path);
    sqlite3_stmt* s = select.Get();
    // The Keys come in rising order, so a Key no greater than the one before is the only sign of
    // a repeat; should a damaged file give them out of order, they are sorted and compared after.
    bool rising = true;
    qint64 lastKey = 0;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        Record& record = table.records.emplace_back();
        if (sqlite3_column_type(s, kKey) != SQLITE_INTEGER)
            Fail(damaged.arg(path, QStringLiteral("a record has no integer Key")));
        const qint64 key = sqlite3_column_int64(s, kKey);
        if (table.records.size() > 1 && key <= lastKey) {
            if (key == lastKey)
                Fail(damaged.arg(path, QStringLiteral("two records have the Key %1").arg(key)));
            rising = false;
        }
        lastKey = key;
        table.highKey = std::max(table.highKey, key);
        for (int i = 0; i < kFieldCount; ++i) {
            if (sqlite3_column_type(s, i) == SQLITE_NULL)
                continue;
            if (IsIntegerField(i)) {
                record.SetInteger(i, sqlite3_column_int64(s, i));
            } else {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
                record.SetText(i, QString::fromUtf8(text, sqlite3_column_bytes(s, i)));
            }
        }
    }
    if (rc != SQLITE_DONE)
        Fail(damaged.arg(path, EngineMessage(db)));
    if (!rising) {
        std::stable_sort(
            table.records.begin(), table.records.end(),
            [](const Record& a, const Record& b) { return a.Integer(kKey) < b.Integer(kKey); });
        const auto repeat = std::adjacent_find(
            table.records.begin(), table.records.end(),
            [](const Record& a, const Record& b) { return a.Integer(kKey) == b.Integer(kKey); });
        if (repeat != table.records.end())
            Fail(damaged.arg(
                path, QStringLiteral("two records have the Key %1").arg(repeat->Integer(kKey))));
    }
    if (const std::optional<QString> problem = RecordsProblem(table.records))
        Fail(damaged.arg(path, *problem));

    // The highest Key given out may belong to a record deleted since.
    const QString high =
        table.autoIncrement
            ? QStringLiteral("SELECT max(\"seq\") FROM \"sqlite_sequence\" WHERE \"name\" = '%1'")
                  .arg(kTableName)
            : QStringLiteral("SELECT max(\"High\") FROM \"%1\"").arg(kKeysTable);
    const bool haveKeysTable =
        table.autoIncrement ||
        sqlite3_table_column_metadata(db, "main", kKeysTable.toUtf8().constData(), nullptr, nullptr,
                                      nullptr, nullptr, nullptr, nullptr) == SQLITE_OK;
    if (haveKeysTable) {
        Statement highest(db, high, notATable.chopped(2));
        rc = sqlite3_step(highest.Get());
        if (rc != SQLITE_ROW)
            Fail(notATable + EngineMessage(db));
        table.highKey = std::max(table.highKey, sqlite3_column_int64(highest.Get(), 0));
    }
    return table;
}

} // namespace

} // namespace tablestore
