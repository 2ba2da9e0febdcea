// The private helpers of the table's file: the engine's handles and statements, the files the
// engine keeps beside a table, and the reading of a table when it is opened. Shared by the units
// that implement TDeclarationFile and included by no other, so that only they reach the engine.
#pragma once

#include "platform/TableStore.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sqlite3.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tablestore {

inline const QString kTableName = QStringLiteral("declarations");

// The engine keeps its log, its shared-memory index and its rollback journal beside the file.
inline const std::array<QString, 3> kCompanionSuffixes = {
    QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")};

inline QString Quoted(const QString& identifier) {
    return u'"' + identifier + u'"';
}

inline std::filesystem::path FsPath(const QString& path) {
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

// A missing file is not an error: the point is that it is gone afterwards.
inline void RemoveFile(const QString& path, const QString& context) {
    std::error_code ec;
    std::filesystem::remove(FsPath(path), ec);
    if (ec)
        Fail(context + QStringLiteral(": ") + QString::fromLocal8Bit(ec.message().c_str()));
}

inline bool HasCompanion(const QString& path, const QString& suffix) {
    return QFileInfo::exists(path + suffix);
}

// The name of a companion beside the file that is there but is not a regular file: a pipe
// would keep the engine waiting for ever on its first read, and a device or a dangling link is
// no log or journal either.
inline std::optional<QString> IrregularCompanion(const QString& file) {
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
inline void SyncDirectory(const QString& dir) {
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

inline QString EngineMessage(sqlite3* db) {
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
}

// A project is a file the user was handed: nothing stored in it may run. Defensive mode keeps
// the schema from being written around the engine; triggers and views do not run (a project
// holding one is refused on opening, this covers one added while it is open), functions in the
// schema are only the harmless ones, and no extension is loaded. False when the engine cannot.
inline bool Harden(sqlite3* db) {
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
inline void SettleCompanions(const QString& path) {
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

inline Database OpenDatabase(const QByteArray& name, int flags, const QString& context) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(name.constData(), &raw, flags, nullptr);
    Database db(raw);
    if (rc != SQLITE_OK)
        Fail(context + QStringLiteral(": ") + EngineMessage(raw));
    if (!Harden(raw))
        Fail(context + QStringLiteral(": the engine cannot open it in its defensive mode"));
    return db;
}

inline void Exec(sqlite3* db, const QString& sql, const QString& context) {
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

    // Binds the record's field to the statement's column.
    void Bind(int column, const Record& record, int field) {
        int rc;
        if (!record.IsSet(field))
            rc = sqlite3_bind_null(FStmt, column);
        else if (IsIntegerField(field))
            rc = sqlite3_bind_int64(FStmt, column, record.Integer(field));
        else {
            const QByteArray text = record.Text(field).toUtf8();
            rc = sqlite3_bind_text(FStmt, column, text.constData(), static_cast<int>(text.size()),
                                   SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK)
            Fail(EngineMessage(FDb));
    }

    void BindInteger(int column, qint64 value) {
        if (sqlite3_bind_int64(FStmt, column, value) != SQLITE_OK)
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

inline QString ColumnList() {
    QStringList names;
    for (const TFieldDef& def : DeclarationFieldDefs())
        names << Quoted(def.Name);
    return names.join(u", ");
}

inline QString ColumnSql(const TFieldDef& def) {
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

inline QString ErrnoText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

inline const QString kKeysTable = QStringLiteral("kiv2_keys");

// SQLite refuses a database whose journal name would not fit its path limit: the full path
// (made absolute, symbolic links resolved) plus "-journal" must fit, counted in bytes.
inline QByteArray EnginePath(const QString& path) {
    const QFileInfo info(path);
    QString full = info.canonicalFilePath();
    if (full.isEmpty()) {
        const QString dir = QFileInfo(info.absolutePath()).canonicalFilePath();
        full = dir.isEmpty() ? info.absoluteFilePath() : dir + u'/' + info.fileName();
    }
    return QFile::encodeName(full);
}

// extra: the bytes the caller adds to the name for a file of its own beside it.
inline void CheckPathLength(const QString& path, int extra, const QString& context) {
    const sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    const int limit = (vfs ? vfs->mxPathname : 512) - 8 - extra;
    const qsizetype length = EnginePath(path).size();
    if (length > limit)
        Fail(context + QStringLiteral(": the path is too long (%1 bytes; the longest path is %2 "
                                      "bytes)")
                           .arg(length)
                           .arg(limit));
}

struct TLoadedTable {
    std::vector<Record> records; // in Key order, side by side in memory
    qint64 highKey = 0;          // the highest Key the file has given out, as far as it tells
    bool autoIncrement = false;  // the engine itself never gives a Key twice
};

// Reads the schema and every record without writing a byte or creating a file. With no log or
// journal beside it the file is read as immutable. A log is read in exclusive locking mode,
// which keeps its index in memory instead of a new "-shm" file, on a connection that does not
// fold the log into the file when it closes. A journal is read through read-only.
// path names the table in messages; file is where it is, with symbolic links resolved, for the
// engine keeps its companions beside the file itself.
TLoadedTable ReadDeclarationTable(const QString& path, const QString& file);

} // namespace tablestore
