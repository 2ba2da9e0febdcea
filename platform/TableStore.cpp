#include "platform/TableStore.h"

#include "platform/TableRecordChecks.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>

#include <sqlite3.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <set>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tablestore {

namespace {

const QString kTableName = QStringLiteral("declarations");

// The engine keeps its log, its shared-memory index and its rollback journal beside the file.
const std::array<QString, 3> kCompanionSuffixes = {QStringLiteral("-wal"), QStringLiteral("-shm"),
                                                   QStringLiteral("-journal")};

QString Quoted(const QString& identifier) {
    return u'"' + identifier + u'"';
}

std::filesystem::path FsPath(const QString& path) {
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

// A missing file is not an error: the point is that it is gone afterwards.
void RemoveFile(const QString& path, const QString& context) {
    std::error_code ec;
    std::filesystem::remove(FsPath(path), ec);
    if (ec)
        Fail(context + QStringLiteral(": ") + QString::fromLocal8Bit(ec.message().c_str()));
}

bool HasCompanion(const QString& path, const QString& suffix) {
    return QFileInfo::exists(path + suffix);
}

// The name of a companion beside the file that is there but is not a regular file: a pipe
// would keep the engine waiting for ever on its first read, and a device or a dangling link is
// no log or journal either.
std::optional<QString> IrregularCompanion(const QString& file) {
    for (const QString& suffix : kCompanionSuffixes) {
        const QByteArray name = QFile::encodeName(file + suffix);
        struct stat st {};
        if (::lstat(name.constData(), &st) != 0)
            continue;
        if (::stat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode))
            return QFileInfo(file).fileName() + suffix;
    }
    return std::nullopt;
}

// Makes a rename or removal in the directory durable, as the engine does for its own files.
void SyncDirectory(const QString& dir) {
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(dir);
#endif
}

QString EngineMessage(sqlite3* db) {
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
}

// A project is a file the user was handed: nothing stored in it may run. Defensive mode keeps
// the schema from being written around the engine; triggers and views do not run (a project
// holding one is refused on opening, this covers one added while it is open), functions in the
// schema are only the harmless ones, and no extension is loaded. False when the engine cannot.
bool Harden(sqlite3* db) {
    int defensive = 0;
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, &defensive);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    return defensive == 1;
}

// Folds a log (or rolls back a hot journal) left beside a file into it and removes it, as a
// clean close would have done. A file the engine cannot read is left as it is, and so are
// companions that are not regular files (the engine would wait for ever on a pipe).
void SettleCompanions(const QString& path) {
    if (!HasCompanion(path, kCompanionSuffixes[0]) && !HasCompanion(path, kCompanionSuffixes[2]))
        return;
    if (IrregularCompanion(path))
        return;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                        nullptr) == SQLITE_OK &&
        Harden(db)) {
        // Reading the schema recovers the log or the journal; the checkpoint syncs the file
        // before it empties the log.
        sqlite3_exec(db,
                     "PRAGMA synchronous=FULL; SELECT count(*) FROM sqlite_master;"
                     " PRAGMA wal_checkpoint(TRUNCATE);",
                     nullptr, nullptr, nullptr);
    }
    sqlite3_close_v2(db);
}

struct DatabaseCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Database = std::unique_ptr<sqlite3, DatabaseCloser>;

Database OpenDatabase(const QByteArray& name, int flags, const QString& context) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(name.constData(), &raw, flags, nullptr);
    Database db(raw);
    if (rc != SQLITE_OK)
        Fail(context + QStringLiteral(": ") + EngineMessage(raw));
    if (!Harden(raw))
        Fail(context + QStringLiteral(": the engine cannot open it in its defensive mode"));
    return db;
}

void Exec(sqlite3* db, const QString& sql, const QString& context) {
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        Fail(context + QStringLiteral(": ") + EngineMessage(db));
}

class Statement {
public:
    Statement() = default;
    Statement(sqlite3* db, const QString& sql, const QString& context) : FDb(db) {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(db, text.constData(), static_cast<int>(text.size()), &FStmt,
                               nullptr) != SQLITE_OK)
            Fail(context + QStringLiteral(": ") + EngineMessage(db));
    }
    ~Statement() { sqlite3_finalize(FStmt); }
    Statement(Statement&& other) noexcept
        : FDb(std::exchange(other.FDb, nullptr)), FStmt(std::exchange(other.FStmt, nullptr)) {}
    Statement& operator=(Statement&& other) noexcept {
        std::swap(FDb, other.FDb);
        std::swap(FStmt, other.FStmt);
        return *this;
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    sqlite3_stmt* Get() const { return FStmt; }

    void Bind(int column, const TFieldDef& def, const QVariant& value) {
        int rc;
        if (!value.isValid())
            rc = sqlite3_bind_null(FStmt, column);
        else if (IsInteger(def))
            rc = sqlite3_bind_int64(FStmt, column, value.toLongLong());
        else {
            const QByteArray text = value.toString().toUtf8();
            rc = sqlite3_bind_text(FStmt, column, text.constData(), static_cast<int>(text.size()),
                                   SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK)
            Fail(EngineMessage(FDb));
    }

    // Runs a statement that yields no rows; the bindings are dropped whatever happens.
    void Run(const QString& context) {
        const int rc = sqlite3_step(FStmt);
        const QString message = EngineMessage(FDb);
        sqlite3_reset(FStmt);
        sqlite3_clear_bindings(FStmt);
        if (rc != SQLITE_DONE)
            Fail(context + QStringLiteral(": ") + message);
    }

private:
    sqlite3* FDb = nullptr;
    sqlite3_stmt* FStmt = nullptr;
};

QString ColumnList() {
    QStringList names;
    for (const TFieldDef& def : DeclarationFieldDefs())
        names << Quoted(def.Name);
    return names.join(u", ");
}

QString ColumnSql(const TFieldDef& def) {
    QString sql = Quoted(def.Name) + u' ';
    switch (def.DataType) {
    case TFieldType::ftAutoInc:
        return sql + QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    case TFieldType::ftInteger:
        sql += QStringLiteral("INTEGER");
        break;
    case TFieldType::ftString:
    case TFieldType::ftMemo:
        sql += QStringLiteral("TEXT");
        break;
    }
    if (def.Required)
        sql += QStringLiteral(" NOT NULL");
    return sql;
}

QString ErrnoText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

const QString kKeysTable = QStringLiteral("kiv2_keys");

// SQLite refuses a database whose journal name would not fit its path limit: the full path
// (made absolute, symbolic links resolved) plus "-journal" must fit, counted in bytes.
QByteArray EnginePath(const QString& path) {
    const QFileInfo info(path);
    QString full = info.canonicalFilePath();
    if (full.isEmpty()) {
        const QString dir = QFileInfo(info.absolutePath()).canonicalFilePath();
        full = dir.isEmpty() ? info.absoluteFilePath() : dir + u'/' + info.fileName();
    }
    return QFile::encodeName(full);
}

// extra: the bytes the caller adds to the name for a file of its own beside it.
void CheckPathLength(const QString& path, int extra, const QString& context) {
    const sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    const int limit = (vfs ? vfs->mxPathname : 512) - 8 - extra;
    const qsizetype length = EnginePath(path).size();
    if (length > limit)
        Fail(context + QStringLiteral(": the path is too long (%1 bytes; the longest path is %2 "
                                      "bytes)")
                           .arg(length)
                           .arg(limit));
}

// ---- The project lock

// While a table is open its file carries a lock that the system drops with the process, so a
// crash leaves no stale lock. It is an open-file-description lock on one byte well above the
// bytes SQLite locks (at 1 GiB), so that it never meets the engine's own locks, even in this
// process.
constexpr off_t kLockOffset = 0x40000000 + 0x10000;

using FileId = std::pair<dev_t, ino_t>;

// Closing any descriptor of a file drops every POSIX lock this process holds on it, the
// engine's too; so a file held here is refused before a second descriptor is opened for it.
std::set<FileId>& HeldHere() {
    static std::set<FileId> held;
    return held;
}

class TProjectLock {
public:
    enum class TMode { Open, Replace };

    // Open: the file must be a regular file this user may write; it is locked or the call
    // throws. Replace (for New and Delete Project): a file that is missing, not a regular file
    // or not writable needs no lock and yields none; one open elsewhere throws.
    static std::unique_ptr<TProjectLock> Acquire(const QString& path, TMode mode,
                                                 const QString& context) {
        const QByteArray name = QFile::encodeName(path);
        struct stat st {};
        if (::stat(name.constData(), &st) != 0) {
            const int error = errno;
            if (mode == TMode::Replace && error == ENOENT)
                return nullptr;
            Fail(context + QStringLiteral(": ") + ErrnoText(error));
        }
        if (!S_ISREG(st.st_mode)) {
            if (mode == TMode::Replace)
                return nullptr;
            Fail(context + (S_ISDIR(st.st_mode) ? QStringLiteral(": it is a directory")
                                                : QStringLiteral(": it is not a regular file")));
        }
        const FileId id{st.st_dev, st.st_ino};
        if (HeldHere().count(id))
            Fail(context + OpenElsewhere());

        // Non-blocking, so that a file swapped for a pipe since the check cannot hang the open.
        int flags = O_RDWR;
        int fd = ::open(name.constData(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0 && mode == TMode::Replace &&
            (errno == EACCES || errno == EPERM || errno == EROFS)) {
            // A read lock still meets the write lock of a window that holds the file.
            flags = O_RDONLY;
            fd = ::open(name.constData(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        }
        if (fd < 0) {
            const int error = errno;
            if (mode == TMode::Replace)
                return nullptr;
            if (error == EACCES || error == EPERM || error == EROFS)
                Fail(context +
                     QStringLiteral(": the file cannot be written (%1)").arg(ErrnoText(error)));
            Fail(context + QStringLiteral(": ") + ErrnoText(error));
        }
        std::unique_ptr<TProjectLock> lock(new TProjectLock(fd));
        struct stat opened {};
        if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_dev != id.first ||
            opened.st_ino != id.second)
            Fail(context + QStringLiteral(": the file changed while it was being opened"));

        struct flock range {};
        range.l_type = flags == O_RDWR ? F_WRLCK : F_RDLCK;
        range.l_whence = SEEK_SET;
        range.l_start = kLockOffset;
        range.l_len = 1;
        int rc = ::fcntl(fd, F_OFD_SETLK, &range);
        int error = rc == 0 ? 0 : errno;
        if (error == EINVAL) { // a file system without descriptor locks
            rc = ::flock(fd, (flags == O_RDWR ? LOCK_EX : LOCK_SH) | LOCK_NB);
            error = rc == 0 ? 0 : errno;
        }
        if (rc != 0) {
            if (error == EAGAIN || error == EACCES || error == EWOULDBLOCK)
                Fail(context + OpenElsewhere());
            Fail(context + QStringLiteral(": cannot lock the file (%1)").arg(ErrnoText(error)));
        }
        lock->FId = id;
        HeldHere().insert(id);
        return lock;
    }

    ~TProjectLock() {
        if (FId)
            HeldHere().erase(*FId);
        ::close(FFd);
    }
    TProjectLock(const TProjectLock&) = delete;
    TProjectLock& operator=(const TProjectLock&) = delete;

    static QString OpenElsewhere() { return QStringLiteral(": it is open in another Kiv2 window"); }

private:
    explicit TProjectLock(int fd) : FFd(fd) {}
    int FFd;
    std::optional<FileId> FId;
};

// Held by a New Project over the few steps from looking whether its file is there to putting
// the new one in place, so that two windows making one table take turns. Locks go with the
// process, so a crash leaves none. A directory that cannot be locked (opened without read
// access, or on a file system without locks) is made in without.
class TDirectoryLock {
public:
    TDirectoryLock(const QString& dir, const QString& context)
        : FFd(::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (FFd < 0)
            return;
        // The other holder is done within moments; one that keeps it longer is not Kiv2.
        for (int waited = 0; ::flock(FFd, LOCK_EX | LOCK_NB) != 0; waited += 5) {
            if (errno != EWOULDBLOCK && errno != EINTR) {
                ::close(std::exchange(FFd, -1));
                return;
            }
            if (waited >= 10000) {
                ::close(std::exchange(FFd, -1));
                Fail(context + QStringLiteral(": another program keeps its folder locked"));
            }
            ::usleep(5000);
        }
    }
    ~TDirectoryLock() {
        if (FFd >= 0)
            ::close(FFd);
    }
    TDirectoryLock(const TDirectoryLock&) = delete;
    TDirectoryLock& operator=(const TDirectoryLock&) = delete;

private:
    int FFd;
};

struct TLoadedTable {
    std::vector<Record> records; // in Key order, side by side in memory
    qint64 highKey = 0;          // the highest Key the file has given out, as far as it tells
    bool autoIncrement = false;  // the engine itself never gives a Key twice
};

TLoadedTable ReadOpenedTable(sqlite3* db, const QString& path, bool throughLog);

// Reads the schema and every record without writing a byte or creating a file. With no log or
// journal beside it the file is read as immutable. A log is read in exclusive locking mode,
// which keeps its index in memory instead of a new "-shm" file, on a connection that does not
// fold the log into the file when it closes. A journal is read through read-only.
// path names the table in messages; file is where it is, with symbolic links resolved, for the
// engine keeps its companions beside the file itself.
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

    Statement select(
        db, QStringLiteral("SELECT %1 FROM \"%2\" ORDER BY \"Key\"").arg(ColumnList(), kTableName),
        path);
    sqlite3_stmt* s = select.Get();
    std::unordered_set<qint64> keys;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        Record& record = table.records.emplace_back();
        if (sqlite3_column_type(s, kKey) != SQLITE_INTEGER)
            Fail(damaged.arg(path, QStringLiteral("a record has no integer Key")));
        const qint64 key = sqlite3_column_int64(s, kKey);
        if (!keys.insert(key).second)
            Fail(damaged.arg(path, QStringLiteral("two records have the Key %1").arg(key)));
        table.highKey = std::max(table.highKey, key);
        for (int i = 0; i < kFieldCount; ++i) {
            if (sqlite3_column_type(s, i) == SQLITE_NULL)
                continue;
            if (IsInteger(FieldDef(i))) {
                record[static_cast<size_t>(i)] = static_cast<qlonglong>(sqlite3_column_int64(s, i));
            } else {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
                record[static_cast<size_t>(i)] =
                    QString::fromUtf8(text, sqlite3_column_bytes(s, i));
            }
        }
    }
    if (rc != SQLITE_DONE)
        Fail(damaged.arg(path, EngineMessage(db)));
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

struct TDeclarationFile::Impl {
    // Declared first so that it is released last, once the engine has closed the file.
    std::unique_ptr<TProjectLock> lock;
    QString path;               // as the user named it, for messages
    QString file;               // where it is, symbolic links resolved
    std::vector<Record> loaded; // until ReadAll takes them
    qint64 highKey = 0;
    bool autoIncrement = false;
    bool inTransaction = false;    // between Begin and Commit or Rollback
    qint64 transactionHighKey = 0; // highKey at Begin: the Keys a rollback gives back
    // The file is opened for writing at the first write, so that a file only looked at (and
    // perhaps refused by the window for what it holds) is left exactly as it was.
    // Declared before the statements so that they are finalized first.
    Database db;
    Statement insertStmt;
    Statement updateStmt;
    Statement deleteStmt;

    QString WriteContext() const { return QStringLiteral("Cannot write to table '%1'").arg(path); }

    void Load(const QString& tablePath);
    sqlite3* Writer();
    void Commit(const QString& context);
};

sqlite3* TDeclarationFile::Impl::Writer() {
    if (db)
        return db.get();
    const QString context = QStringLiteral("Cannot open table '%1'").arg(path);
    Database opened =
        OpenDatabase(file.toUtf8(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, context);
    sqlite3* raw = opened.get();
    if (sqlite3_db_readonly(raw, "main") == 1)
        Fail(context + QStringLiteral(": the file is read-only"));
    // Another connection to the file (a tool reading it) holds a lock only for a moment: wait
    // that out rather than fail at once, but not so long that a command seems to hang on a file
    // that someone keeps locked.
    sqlite3_busy_timeout(raw, 2000);
    // A commit in the log costs one sync; with a rollback journal it costs several.
    Exec(raw, QStringLiteral("PRAGMA journal_mode=WAL"), context);
    Exec(raw, QStringLiteral("PRAGMA synchronous=FULL"), context);

    QStringList columns;
    QStringList params;
    QStringList assignments;
    const auto& defs = DeclarationFieldDefs();
    for (std::size_t i = 0; i < defs.size(); ++i) {
        columns << Quoted(defs[i].Name);
        params << QStringLiteral("?%1").arg(i + 1);
        if (i > 0)
            assignments << QStringLiteral("%1 = ?%2").arg(Quoted(defs[i].Name)).arg(i);
    }
    Statement insert(raw,
                     QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                         .arg(kTableName, columns.join(u", "), params.join(u", ")),
                     context);
    Statement update(raw,
                     QStringLiteral("UPDATE \"%1\" SET %2 WHERE \"Key\" = ?%3")
                         .arg(kTableName, assignments.join(u", "))
                         .arg(defs.size()),
                     context);
    Statement remove(raw, QStringLiteral("DELETE FROM \"%1\" WHERE \"Key\" = ?1").arg(kTableName),
                     context);
    db = std::move(opened);
    insertStmt = std::move(insert);
    updateStmt = std::move(update);
    deleteStmt = std::move(remove);
    return raw;
}

std::unique_ptr<TDeclarationFile> TDeclarationFile::Create(const QString& path) {
    const QString context = QStringLiteral("Cannot create table '%1'").arg(path);
    // Built beside the target and renamed over it, so that a crash leaves either the old
    // table or the complete new one, never a half-created file.
    const QString fresh = path + QStringLiteral(".creating");
    CheckPathLength(path, static_cast<int>(QFile::encodeName(QStringLiteral(".creating")).size()),
                    context);
    // Two windows making a table of one name take turns: the second finds the first one's
    // table in place and locked.
    const TDirectoryLock turn(QFileInfo(path).absolutePath(), context);
    // A table open in another window is not replaced under it.
    const auto lock = TProjectLock::Acquire(path, TProjectLock::TMode::Replace, context);
    auto removeFresh = [&] {
        for (const QString& suffix : kCompanionSuffixes)
            RemoveFile(fresh + suffix, context);
        RemoveFile(fresh, context);
    };
    removeFresh();
    std::unique_ptr<TProjectLock> freshLock;
    try {
        Database db =
            OpenDatabase(fresh.toUtf8(),
                         SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, context);
        QStringList columns;
        for (const TFieldDef& def : DeclarationFieldDefs())
            columns << ColumnSql(def);
        // In log mode from the start, so that opening it later need not change it.
        Exec(db.get(), QStringLiteral("PRAGMA journal_mode=WAL"), context);
        Exec(db.get(), QStringLiteral("PRAGMA synchronous=FULL"), context);
        Exec(db.get(), QStringLiteral("BEGIN"), context);
        Exec(db.get(),
             QStringLiteral("CREATE TABLE \"%1\" (%2)").arg(kTableName, columns.join(u", ")),
             context);
        for (const TIndexDef& index : DeclarationIndexDefs())
            if (!index.Primary)
                Exec(db.get(),
                     QStringLiteral("CREATE INDEX %1 ON \"%2\" (%3)")
                         .arg(Quoted(index.Name), kTableName, Quoted(index.Fields)),
                     context);
        Exec(db.get(), QStringLiteral("COMMIT"), context);
        if (sqlite3_close(db.get()) != SQLITE_OK)
            Fail(context + QStringLiteral(": ") + EngineMessage(db.get()));
        db.release();
        // The new table is locked before it takes its name, and stays locked for the window
        // that opens it: no other window comes between.
        freshLock = TProjectLock::Acquire(fresh, TProjectLock::TMode::Open, context);
    } catch (...) {
        freshLock.reset();
        try {
            removeFresh();
        } catch (const EDatabaseError&) {
        }
        throw;
    }

    // A log left beside the old file would be replayed into the new one: remove it first. What
    // a log or journal still holds goes into the old file before that, so that a crash before
    // the rename leaves the old table whole, not its file without its latest pages.
    SettleCompanions(path);
    for (const QString& suffix : kCompanionSuffixes)
        RemoveFile(path + suffix, context);
    std::error_code ec;
    std::filesystem::rename(FsPath(fresh), FsPath(path), ec);
    if (ec) {
        freshLock.reset();
        RemoveFile(fresh, context);
        Fail(context + QStringLiteral(": ") + QString::fromLocal8Bit(ec.message().c_str()));
    }
    SyncDirectory(QFileInfo(path).absolutePath());

    std::unique_ptr<TDeclarationFile> file(new TDeclarationFile());
    file->d->lock = std::move(freshLock);
    file->d->Load(path);
    return file;
}

void TDeclarationFile::Remove(const QString& path) {
    // The file goes first: should that fail, its log still holds the latest records.
    const QString context = QStringLiteral("Cannot delete table '%1'").arg(path);
    const auto lock = TProjectLock::Acquire(path, TProjectLock::TMode::Replace, context);
    RemoveFile(path, context);
    for (const QString& suffix : kCompanionSuffixes)
        RemoveFile(path + suffix, context);
    SyncDirectory(QFileInfo(path).absolutePath());
}

TDeclarationFile::TDeclarationFile() : d(std::make_unique<Impl>()) {
}

TDeclarationFile::TDeclarationFile(const QString& path) : TDeclarationFile() {
    const QString context = QStringLiteral("Cannot open table '%1'").arg(path);
    CheckPathLength(path, 0, context);
    d->lock = TProjectLock::Acquire(path, TProjectLock::TMode::Open, context);
    d->Load(path);
}

void TDeclarationFile::Impl::Load(const QString& tablePath) {
    path = tablePath;
    // The engine keeps the log and the journal beside the file a symbolic link leads to.
    const QString canonical = QFileInfo(tablePath).canonicalFilePath();
    file = canonical.isEmpty() ? QFileInfo(tablePath).absoluteFilePath() : canonical;
    // Nothing may be written to a file that turns out not to be a declaration table.
    TLoadedTable table = ReadDeclarationTable(path, file);
    loaded = std::move(table.records);
    highKey = table.highKey;
    autoIncrement = table.autoIncrement;
}

TDeclarationFile::~TDeclarationFile() = default;

std::vector<Record> TDeclarationFile::ReadAll() {
    return std::exchange(d->loaded, {});
}

void TDeclarationFile::Impl::Commit(const QString& context) {
    Exec(db.get(), QStringLiteral("COMMIT"), context);
}

qint64 TDeclarationFile::Insert(const Record& record) {
    // Keys go up from the highest ever given out, also in a table without AUTOINCREMENT, where
    // the engine would give the Key of a deleted last record again. The wizard holds Keys as
    // int.
    if (d->highKey >= kMaxKey)
        Fail(d->WriteContext() + QStringLiteral(": no Key is left for a new record"));
    const qint64 key = d->highKey + 1;
    sqlite3* db = d->Writer();
    const QString context = d->WriteContext();
    d->insertStmt.Bind(1, FieldDef(kKey), static_cast<qlonglong>(key));
    for (int i = 1; i < kFieldCount; ++i)
        d->insertStmt.Bind(i + 1, FieldDef(i), record[static_cast<size_t>(i)]);
    if (d->autoIncrement) {
        d->insertStmt.Run(context); // the engine keeps the highest Key itself
    } else {
        // The highest Key is kept beside the table, in the same transaction as the record;
        // inside a transaction of the caller's, a savepoint keeps the two together.
        const bool own = !d->inTransaction;
        Exec(db, own ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("SAVEPOINT post"),
             context);
        try {
            d->insertStmt.Run(context);
            Exec(db,
                 QStringLiteral("CREATE TABLE IF NOT EXISTS \"%1\" (\"High\" INTEGER NOT NULL)")
                     .arg(kKeysTable),
                 context);
            Exec(db, QStringLiteral("DELETE FROM \"%1\"").arg(kKeysTable), context);
            Exec(db, QStringLiteral("INSERT INTO \"%1\" VALUES (%2)").arg(kKeysTable).arg(key),
                 context);
            if (own)
                d->Commit(context);
            else
                Exec(db, QStringLiteral("RELEASE post"), context);
        } catch (...) {
            sqlite3_exec(db, own ? "ROLLBACK" : "ROLLBACK TO post; RELEASE post", nullptr, nullptr,
                         nullptr);
            throw;
        }
    }
    d->highKey = key;
    return key;
}

void TDeclarationFile::Update(const Record& record) {
    sqlite3* db = d->Writer();
    for (int i = 1; i < kFieldCount; ++i)
        d->updateStmt.Bind(i, FieldDef(i), record[static_cast<size_t>(i)]);
    d->updateStmt.Bind(kFieldCount, FieldDef(kKey), record[kKey]);
    d->updateStmt.Run(d->WriteContext());
    if (sqlite3_changes(db) == 0)
        Fail(d->WriteContext() + QStringLiteral(": the record is no longer in the table"));
}

void TDeclarationFile::Delete(const QVariant& key) {
    d->Writer();
    d->deleteStmt.Bind(1, FieldDef(kKey), key);
    d->deleteStmt.Run(QStringLiteral("Cannot delete from table '%1'").arg(d->path));
}

void TDeclarationFile::Begin() {
    sqlite3* db = d->Writer();
    // Immediate: a reader of the file cannot make the first write inside it wait or fail.
    Exec(db, QStringLiteral("BEGIN IMMEDIATE"), d->WriteContext());
    d->inTransaction = true;
    d->transactionHighKey = d->highKey;
}

void TDeclarationFile::Commit() {
    d->Commit(d->WriteContext());
    d->inTransaction = false;
}

void TDeclarationFile::Rollback() noexcept {
    // A failed write may have ended the transaction already; the engine then refuses this.
    if (sqlite3* db = d->db.get(); db && sqlite3_get_autocommit(db) == 0)
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    if (d->inTransaction)
        d->highKey = d->transactionHighKey;
    d->inTransaction = false;
}

} // namespace tablestore
