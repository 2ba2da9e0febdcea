#include "platform/TableStoreImpl.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sqlite3.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <set>
#include <system_error>
#include <utility>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tablestore {

namespace {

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
    d->insertStmt.BindInteger(1, key);
    for (int i = 1; i < kFieldCount; ++i)
        d->insertStmt.Bind(i + 1, record, i);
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
        d->updateStmt.Bind(i, record, i);
    d->updateStmt.BindInteger(kFieldCount, record.Integer(kKey));
    d->updateStmt.Run(d->WriteContext());
    if (sqlite3_changes(db) == 0)
        Fail(d->WriteContext() + QStringLiteral(": the record is no longer in the table"));
}

void TDeclarationFile::Delete(qint64 key) {
    d->Writer();
    d->deleteStmt.BindInteger(1, key);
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
