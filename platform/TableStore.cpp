#include "platform/TableStore.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>

#include <sqlite3.h>

#include <filesystem>
#include <system_error>
#include <utility>

#ifdef Q_OS_UNIX
#include <fcntl.h>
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

// Reads the schema without writing a byte. With no log or journal beside it the file is
// read as immutable, which creates no companion files either; otherwise their content
// counts and the file is read through them.
void CheckDeclarationTable(const QString& path) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QByteArray name;
    int flags = SQLITE_OPEN_READONLY;
    if (HasCompanion(path, kCompanionSuffixes[0]) || HasCompanion(path, kCompanionSuffixes[2])) {
        name = absolute.toUtf8();
    } else {
        name = QUrl::fromLocalFile(absolute).toEncoded() + "?immutable=1";
        flags |= SQLITE_OPEN_URI;
    }
    const QString notATable = QStringLiteral("'%1' is not a declaration table: ").arg(path);
    Database db = OpenDatabase(name, flags, QStringLiteral("Cannot open table '%1'").arg(path));

    Statement info(db.get(), QStringLiteral("PRAGMA table_info(\"%1\")").arg(kTableName),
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
        Fail(notATable + EngineMessage(db.get()));
    if (count == 0)
        Fail(notATable + QStringLiteral("it holds no table \"%1\"").arg(kTableName));
    if (!same || count != defs.size())
        Fail(notATable + QStringLiteral("the columns of its table \"%1\" are not the declaration "
                                        "fields")
                             .arg(kTableName));
}

} // namespace

struct TDeclarationFile::Impl {
    QString path;
    // Declared before the statements so that they are finalized first.
    Database db;
    Statement insertStmt;
    Statement updateStmt;
    Statement deleteStmt;

    QString WriteContext() const { return QStringLiteral("Cannot write to table '%1'").arg(path); }
};

void TDeclarationFile::Create(const QString& path) {
    const QString context = QStringLiteral("Cannot create table '%1'").arg(path);
    // Built beside the target and renamed over it, so that a crash leaves either the old
    // table or the complete new one, never a half-created file.
    const QString fresh = path + QStringLiteral(".creating");
    auto removeFresh = [&] {
        for (const QString& suffix : kCompanionSuffixes)
            RemoveFile(fresh + suffix, context);
        RemoveFile(fresh, context);
    };
    removeFresh();
    try {
        Database db =
            OpenDatabase(fresh.toUtf8(),
                         SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, context);
        QStringList columns;
        for (const TFieldDef& def : DeclarationFieldDefs())
            columns << ColumnSql(def);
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
    } catch (...) {
        try {
            removeFresh();
        } catch (const EDatabaseError&) {
        }
        throw;
    }

    // A log left beside the old file would be replayed into the new one: remove it first.
    for (const QString& suffix : kCompanionSuffixes)
        RemoveFile(path + suffix, context);
    std::error_code ec;
    std::filesystem::rename(FsPath(fresh), FsPath(path), ec);
    if (ec) {
        RemoveFile(fresh, context);
        Fail(context + QStringLiteral(": ") + QString::fromLocal8Bit(ec.message().c_str()));
    }
    SyncDirectory(QFileInfo(path).absolutePath());
}

void TDeclarationFile::Remove(const QString& path) {
    // The file goes first: should that fail, its log still holds the latest records.
    const QString context = QStringLiteral("Cannot delete table '%1'").arg(path);
    RemoveFile(path, context);
    for (const QString& suffix : kCompanionSuffixes)
        RemoveFile(path + suffix, context);
    SyncDirectory(QFileInfo(path).absolutePath());
}

TDeclarationFile::TDeclarationFile(const QString& path) : d(std::make_unique<Impl>()) {
    d->path = path;
    // Nothing may be written to a file that turns out not to be a declaration table.
    CheckDeclarationTable(path);

    const QString context = QStringLiteral("Cannot open table '%1'").arg(path);
    d->db = OpenDatabase(path.toUtf8(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, context);
    sqlite3* db = d->db.get();
    if (sqlite3_db_readonly(db, "main") == 1)
        Fail(context + QStringLiteral(": the file is read-only"));
    // Another connection to the file (a second window on the same project, a tool reading it)
    // holds a lock only for a moment: wait that out rather than fail at once, but not so long
    // that a command seems to hang on a file that someone keeps locked.
    sqlite3_busy_timeout(db, 2000);
    // A commit in the log costs one sync; with a rollback journal it costs several.
    Exec(db, QStringLiteral("PRAGMA journal_mode=WAL"), context);
    Exec(db, QStringLiteral("PRAGMA synchronous=FULL"), context);

    QStringList columns;
    QStringList params;
    QStringList assignments;
    const auto& defs = DeclarationFieldDefs();
    for (std::size_t i = 1; i < defs.size(); ++i) {
        columns << Quoted(defs[i].Name);
        params << QStringLiteral("?%1").arg(i);
        assignments << QStringLiteral("%1 = ?%2").arg(Quoted(defs[i].Name)).arg(i);
    }
    d->insertStmt = Statement(db,
                              QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                                  .arg(kTableName, columns.join(u", "), params.join(u", ")),
                              context);
    d->updateStmt = Statement(db,
                              QStringLiteral("UPDATE \"%1\" SET %2 WHERE \"Key\" = ?%3")
                                  .arg(kTableName, assignments.join(u", "))
                                  .arg(defs.size()),
                              context);
    d->deleteStmt = Statement(
        db, QStringLiteral("DELETE FROM \"%1\" WHERE \"Key\" = ?1").arg(kTableName), context);
}

TDeclarationFile::~TDeclarationFile() = default;

std::vector<std::unique_ptr<Record>> TDeclarationFile::ReadAll() {
    const QString context = QStringLiteral("Cannot read table '%1'").arg(d->path);
    Statement select(
        d->db.get(),
        QStringLiteral("SELECT %1 FROM \"%2\" ORDER BY \"Key\"").arg(ColumnList(), kTableName),
        context);
    sqlite3_stmt* s = select.Get();
    std::vector<std::unique_ptr<Record>> records;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        auto record = std::make_unique<Record>();
        for (int i = 0; i < kFieldCount; ++i) {
            if (sqlite3_column_type(s, i) == SQLITE_NULL)
                continue;
            if (IsInteger(FieldDef(i))) {
                (*record)[static_cast<size_t>(i)] =
                    static_cast<qlonglong>(sqlite3_column_int64(s, i));
            } else {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
                (*record)[static_cast<size_t>(i)] =
                    QString::fromUtf8(text, sqlite3_column_bytes(s, i));
            }
        }
        records.push_back(std::move(record));
    }
    if (rc != SQLITE_DONE)
        Fail(context + QStringLiteral(": ") + EngineMessage(d->db.get()));
    return records;
}

qint64 TDeclarationFile::Insert(const Record& record) {
    for (int i = 1; i < kFieldCount; ++i)
        d->insertStmt.Bind(i, FieldDef(i), record[static_cast<size_t>(i)]);
    d->insertStmt.Run(d->WriteContext());
    return sqlite3_last_insert_rowid(d->db.get());
}

void TDeclarationFile::Update(const Record& record) {
    for (int i = 1; i < kFieldCount; ++i)
        d->updateStmt.Bind(i, FieldDef(i), record[static_cast<size_t>(i)]);
    d->updateStmt.Bind(kFieldCount, FieldDef(kKey), record[kKey]);
    d->updateStmt.Run(d->WriteContext());
    if (sqlite3_changes(d->db.get()) == 0)
        Fail(d->WriteContext() + QStringLiteral(": the record is no longer in the table"));
}

void TDeclarationFile::Delete(const QVariant& key) {
    d->deleteStmt.Bind(1, FieldDef(kKey), key);
    d->deleteStmt.Run(QStringLiteral("Cannot delete from table '%1'").arg(d->path));
}

} // namespace tablestore
