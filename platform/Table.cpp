#include "platform/Table.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QUrl>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <limits>
#include <system_error>
#include <unordered_map>
#include <utility>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

const std::vector<TFieldDef>& DeclarationFieldDefs() {
    static const std::vector<TFieldDef> defs = {
        {QStringLiteral("Key"), TFieldType::ftAutoInc, 0, true},
        {QStringLiteral("Parent"), TFieldType::ftInteger, 0, true},
        {QStringLiteral("ParentKey"), TFieldType::ftInteger, 0, false},
        {QStringLiteral("ImgIndex"), TFieldType::ftInteger, 0, true},
        {QStringLiteral("DeclareType"), TFieldType::ftInteger, 0, false},
        {QStringLiteral("Desc"), TFieldType::ftString, 100, true},
        {QStringLiteral("Name"), TFieldType::ftString, 50, false},
        {QStringLiteral("Parameters"), TFieldType::ftString, 255, false},
        {QStringLiteral("DataType"), TFieldType::ftString, 30, false},
        {QStringLiteral("DefaultValue"), TFieldType::ftString, 20, false},
        {QStringLiteral("MsgConstant"), TFieldType::ftInteger, 0, false},
        {QStringLiteral("Declaration"), TFieldType::ftString, 255, false},
        {QStringLiteral("Code"), TFieldType::ftMemo, 0, false},
    };
    return defs;
}

const std::vector<TIndexDef>& DeclarationIndexDefs() {
    static const std::vector<TIndexDef> defs = {
        {QStringLiteral("Key"), QStringLiteral("Key"), true},
        {QStringLiteral("Parent"), QStringLiteral("Parent"), false},
    };
    return defs;
}

namespace {

constexpr int kFieldCount = 13;
constexpr int kKey = 0;
constexpr int kParent = 1;
const QString kTableName = QStringLiteral("declarations");
const QString kParentIndex = QStringLiteral("Parent");

// The engine keeps its log, its shared-memory index and its rollback journal beside the file.
const std::array<QString, 3> kCompanionSuffixes = {QStringLiteral("-wal"), QStringLiteral("-shm"),
                                                   QStringLiteral("-journal")};

// An unset field holds an invalid QVariant; integer fields hold qlonglong, text fields QString.
using Record = std::array<QVariant, kFieldCount>;

[[noreturn]] void Fail(const QString& message) {
    throw EDatabaseError(message);
}

bool IsInteger(const TFieldDef& def) {
    return def.DataType == TFieldType::ftAutoInc || def.DataType == TFieldType::ftInteger;
}

qint64 IntegerOf(const QVariant& v) {
    return v.isValid() ? v.toLongLong() : 0;
}

QString Quoted(const QString& identifier) {
    return u'"' + identifier + u'"';
}

// Sizes count characters, so a surrogate pair is one character and is never split.
QString CutToChars(const QString& s, int size) {
    if (size <= 0 || s.size() <= size)
        return s;
    qsizetype i = 0;
    for (int count = 0; count < size && i < s.size(); ++count) {
        if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate())
            i += 2;
        else
            ++i;
    }
    return s.left(i);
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

bool SameFieldDefs(const std::vector<TFieldDef>& a, const std::vector<TFieldDef>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.Name == y.Name && x.DataType == y.DataType && x.Size == y.Size &&
               x.Required == y.Required;
    });
}

bool SameIndexDefs(const std::vector<TIndexDef>& a, const std::vector<TIndexDef>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.Name == y.Name && x.Fields == y.Fields && x.Primary == y.Primary;
    });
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

struct TTable::Impl {
    QString databaseName;
    QString tableName;
    QString indexName;

    // Declared before the statements so that they are finalized first.
    Database db;
    Statement insertStmt;
    Statement updateStmt;
    Statement deleteStmt;

    // The whole table, owned by Key, and its records in the active order. Plain pointers
    // keep an insertion in the middle a cheap memmove even in an unoptimised build.
    std::unordered_map<qint64, std::unique_ptr<Record>> byKey;
    std::vector<Record*> rows;

    std::vector<TField> fields;
    QHash<QString, int> fieldIndex;

    TDataSetState state = TDataSetState::dsInactive;
    Record buffer;
    bool modified = false;
    qsizetype cur = -1;
    bool eof = true;
    bool bof = true;

    static const TFieldDef& Def(int i) { return DeclarationFieldDefs()[static_cast<size_t>(i)]; }

    QString FullPath() const {
        if (databaseName.isEmpty() || databaseName.endsWith(u'/') || databaseName.endsWith(u'\\'))
            return databaseName + tableName;
        return databaseName + u'/' + tableName;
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
        const auto it = fieldIndex.constFind(name);
        if (it != fieldIndex.constEnd())
            return *it;
        for (int i = 0; i < kFieldCount; ++i)
            if (name.compare(Def(i).Name, Qt::CaseInsensitive) == 0)
                return i;
        Fail(QStringLiteral("Field '%1' not found").arg(name));
    }

    bool Less(const Record& a, const Record& b) const {
        if (indexName == kParentIndex) {
            const qint64 pa = IntegerOf(a[kParent]);
            const qint64 pb = IntegerOf(b[kParent]);
            if (pa != pb)
                return pa < pb;
        }
        return IntegerOf(a[kKey]) < IntegerOf(b[kKey]);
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
        std::sort(rows.begin(), rows.end(),
                  [this](const auto& a, const auto& b) { return Less(*a, *b); });
    }

    const Record* Current() const {
        if (Editing())
            return &buffer;
        if (state == TDataSetState::dsInactive || cur < 0)
            return nullptr;
        return rows[static_cast<size_t>(cur)];
    }

    QVariant Value(int i) const {
        const Record* r = Current();
        return r ? (*r)[static_cast<size_t>(i)] : QVariant();
    }

    void SetValue(int i, const QVariant& value) {
        if (!Editing())
            Fail(QStringLiteral("Dataset not in edit or insert mode"));
        if (Def(i).DataType == TFieldType::ftAutoInc)
            Fail(QStringLiteral("Field '%1' cannot be modified").arg(Def(i).Name));
        buffer[static_cast<size_t>(i)] = value;
        modified = true;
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
        const auto field = static_cast<size_t>(f);
        if (!value.isValid() || value.isNull()) {
            for (qsizetype i = 0; i < n; ++i)
                if (!(*rows[static_cast<size_t>(i)])[field].isValid())
                    return i;
            return -1;
        }
        if (!IsInteger(Def(f))) {
            const QString wanted = value.toString();
            for (qsizetype i = 0; i < n; ++i) {
                const QVariant& v = (*rows[static_cast<size_t>(i)])[field];
                if ((v.isValid() ? v.toString() : QString()) == wanted)
                    return i;
            }
            return -1;
        }
        qint64 wanted;
        if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
            const double d = value.toDouble();
            if (std::trunc(d) != d)
                return -1;
            wanted = static_cast<qint64>(d);
        } else {
            bool ok = false;
            wanted = value.toLongLong(&ok);
            if (!ok)
                return -1;
        }
        if (f == kKey) {
            const auto it = byKey.find(wanted);
            return it == byKey.end() ? -1 : PositionOf(*it->second);
        }
        if (f == kParent && indexName == kParentIndex) {
            Record probe;
            probe[kParent] = wanted;
            probe[kKey] = std::numeric_limits<qint64>::min();
            const qsizetype pos = PositionOf(probe);
            return pos < n && IntegerOf((*rows[static_cast<size_t>(pos)])[kParent]) == wanted ? pos
                                                                                              : -1;
        }
        for (qsizetype i = 0; i < n; ++i)
            if (IntegerOf((*rows[static_cast<size_t>(i)])[field]) == wanted)
                return i;
        return -1;
    }

    void Load() {
        Statement select(
            db.get(),
            QStringLiteral("SELECT %1 FROM \"%2\" ORDER BY \"Key\"").arg(ColumnList(), kTableName),
            QStringLiteral("Cannot read table '%1'").arg(FullPath()));
        sqlite3_stmt* s = select.Get();
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            auto record = std::make_unique<Record>();
            for (int i = 0; i < kFieldCount; ++i) {
                if (sqlite3_column_type(s, i) == SQLITE_NULL)
                    continue;
                if (IsInteger(Def(i))) {
                    (*record)[static_cast<size_t>(i)] =
                        static_cast<qlonglong>(sqlite3_column_int64(s, i));
                } else {
                    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
                    (*record)[static_cast<size_t>(i)] =
                        QString::fromUtf8(text, sqlite3_column_bytes(s, i));
                }
            }
            rows.push_back(record.get());
            byKey.emplace(IntegerOf((*record)[kKey]), std::move(record));
        }
        if (rc != SQLITE_DONE)
            Fail(QStringLiteral("Cannot read table '%1': ").arg(FullPath()) +
                 EngineMessage(db.get()));
        Sort();
    }

    void Reset() {
        insertStmt = Statement();
        updateStmt = Statement();
        deleteStmt = Statement();
        db.reset();
        rows.clear();
        byKey.clear();
        buffer = Record();
        modified = false;
        state = TDataSetState::dsInactive;
        cur = -1;
        eof = bof = true;
    }
};

// ---- TField

const QString& TField::FieldName() const {
    return TTable::Impl::Def(FIndex).Name;
}

int TField::AsInteger() const {
    const QVariant v = FTable->d->Value(FIndex);
    if (!v.isValid())
        return 0;
    if (IsInteger(TTable::Impl::Def(FIndex)))
        return static_cast<int>(v.toLongLong());
    return static_cast<int>(TTable::Impl::ParseInteger(v.toString()));
}

QString TField::AsString() const {
    const QVariant v = FTable->d->Value(FIndex);
    if (!v.isValid())
        return QString();
    if (IsInteger(TTable::Impl::Def(FIndex)))
        return QString::number(v.toLongLong());
    return v.toString();
}

bool TField::IsNull() const {
    return !FTable->d->Value(FIndex).isValid();
}

void TField::SetAsInteger(int value) {
    if (IsInteger(TTable::Impl::Def(FIndex)))
        FTable->d->SetValue(FIndex, static_cast<qlonglong>(value));
    else
        FTable->d->SetValue(FIndex, QString::number(value));
}

void TField::SetAsString(const QString& value) {
    if (!IsInteger(TTable::Impl::Def(FIndex))) {
        FTable->d->SetValue(FIndex, value);
    } else if (value.trimmed().isEmpty()) {
        FTable->d->SetValue(FIndex, QVariant());
    } else {
        const qint64 number = TTable::Impl::ParseInteger(value);
        FTable->d->SetValue(FIndex, static_cast<qlonglong>(number));
    }
}

void TField::Clear() {
    FTable->d->SetValue(FIndex, QVariant());
}

// ---- TTable

TTable::TTable() : d(std::make_unique<Impl>()) {
    d->fields.reserve(kFieldCount);
    for (int i = 0; i < kFieldCount; ++i) {
        d->fields.push_back(TField(this, i));
        d->fieldIndex.insert(Impl::Def(i).Name, i);
    }
}

TTable::~TTable() {
    Close();
}

void TTable::SetDatabaseName(const QString& dir) {
    d->CheckInactive();
    d->databaseName = dir;
}

void TTable::SetTableName(const QString& fileName) {
    d->CheckInactive();
    d->tableName = fileName;
}

QString TTable::DatabaseName() const {
    return d->databaseName;
}
QString TTable::TableName() const {
    return d->tableName;
}
QString TTable::FullPath() const {
    return d->FullPath();
}

void TTable::CreateTable() {
    d->CheckInactive();
    if (d->tableName.isEmpty())
        Fail(QStringLiteral("Missing table name"));
    // Column names must never come from anywhere but the fixed declaration schema.
    if (!SameFieldDefs(FieldDefs, DeclarationFieldDefs()) ||
        !SameIndexDefs(IndexDefs, DeclarationIndexDefs()))
        Fail(QStringLiteral("Only the declaration table can be created"));

    const QString path = d->FullPath();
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

void TTable::DeleteTable() {
    d->CheckInactive();
    const QString path = d->FullPath();
    const QFileInfo info(path);
    if (!info.exists() || info.isDir())
        Fail(QStringLiteral("Table '%1' does not exist").arg(path));
    // The file goes first: should that fail, its log still holds the latest records.
    const QString context = QStringLiteral("Cannot delete table '%1'").arg(path);
    RemoveFile(path, context);
    for (const QString& suffix : kCompanionSuffixes)
        RemoveFile(path + suffix, context);
    SyncDirectory(info.absolutePath());
}

void TTable::Open() {
    if (Active())
        return;
    const QString path = d->FullPath();
    const QFileInfo info(path);
    if (d->tableName.isEmpty() || !info.exists())
        Fail(QStringLiteral("Table '%1' does not exist").arg(path));
    if (info.isDir())
        Fail(QStringLiteral("Cannot open table '%1': it is a directory").arg(path));

    // Nothing may be written to a file that turns out not to be a declaration table.
    CheckDeclarationTable(path);

    const QString context = QStringLiteral("Cannot open table '%1'").arg(path);
    try {
        d->db = OpenDatabase(path.toUtf8(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, context);
        sqlite3* db = d->db.get();
        if (sqlite3_db_readonly(db, "main") == 1)
            Fail(context + QStringLiteral(": the file is read-only"));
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
        const QString table = kTableName;
        d->insertStmt = Statement(db,
                                  QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                                      .arg(table, columns.join(u", "), params.join(u", ")),
                                  context);
        d->updateStmt = Statement(db,
                                  QStringLiteral("UPDATE \"%1\" SET %2 WHERE \"Key\" = ?%3")
                                      .arg(table, assignments.join(u", "))
                                      .arg(defs.size()),
                                  context);
        d->deleteStmt = Statement(
            db, QStringLiteral("DELETE FROM \"%1\" WHERE \"Key\" = ?1").arg(table), context);
        d->Load();
    } catch (...) {
        d->Reset();
        throw;
    }
    d->state = TDataSetState::dsBrowse;
    First();
}

void TTable::Close() {
    if (!Active())
        return;
    d->Reset();
}

bool TTable::Active() const {
    return d->state != TDataSetState::dsInactive;
}
TDataSetState TTable::State() const {
    return d->state;
}

void TTable::SetIndexName(const QString& name) {
    QString canonical;
    if (name.compare(kParentIndex, Qt::CaseInsensitive) == 0)
        canonical = kParentIndex;
    else if (!name.isEmpty())
        Fail(QStringLiteral("Index '%1' not found").arg(name));
    if (!Active()) {
        d->indexName = canonical;
        return;
    }
    d->CheckBrowseMode(*this);
    const Record* current = d->cur >= 0 ? d->rows[static_cast<size_t>(d->cur)] : nullptr;
    d->indexName = canonical;
    d->Sort();
    if (current)
        d->cur = d->PositionOf(*current);
}

QString TTable::IndexName() const {
    return d->indexName;
}

void TTable::First() {
    d->CheckBrowseMode(*this);
    d->cur = d->rows.empty() ? -1 : 0;
    d->bof = true;
    d->eof = d->rows.empty();
}

void TTable::Next() {
    d->CheckBrowseMode(*this);
    if (d->rows.empty())
        return;
    d->bof = false;
    if (d->cur + 1 < static_cast<qsizetype>(d->rows.size()))
        ++d->cur;
    else
        d->eof = true;
}

void TTable::Prior() {
    d->CheckBrowseMode(*this);
    if (d->rows.empty())
        return;
    d->eof = false;
    if (d->cur > 0)
        --d->cur;
    else
        d->bof = true;
}

void TTable::Last() {
    d->CheckBrowseMode(*this);
    d->cur = static_cast<qsizetype>(d->rows.size()) - 1;
    d->eof = true;
    d->bof = d->rows.empty();
}

bool TTable::Eof() const {
    return d->eof;
}
bool TTable::Bof() const {
    return d->bof;
}
int TTable::RecordCount() const {
    return static_cast<int>(d->rows.size());
}
bool TTable::IsEmpty() const {
    return d->rows.empty();
}

bool TTable::Locate(const QString& fieldName, const QVariant& value) {
    d->CheckBrowseMode(*this);
    const qsizetype pos = d->Find(d->FieldIndex(fieldName), value);
    if (pos < 0)
        return false;
    d->cur = pos;
    d->eof = d->bof = false;
    return true;
}

TField& TTable::FieldByName(const QString& name) {
    return d->fields[static_cast<size_t>(d->FieldIndex(name))];
}

void TTable::Insert() {
    d->CheckBrowseMode(*this);
    d->buffer = Record();
    d->modified = false;
    d->state = TDataSetState::dsInsert;
}

void TTable::Edit() {
    d->CheckActive();
    if (d->Editing())
        return;
    if (d->rows.empty())
        Fail(QStringLiteral("Cannot perform this operation on an empty dataset"));
    d->buffer = *d->rows[static_cast<size_t>(d->cur)];
    d->modified = false;
    d->state = TDataSetState::dsEdit;
}

void TTable::Post() {
    d->CheckActive();
    if (!d->Editing())
        Fail(QStringLiteral("Dataset not in edit or insert mode"));
    if (d->state == TDataSetState::dsEdit && !d->modified) {
        Cancel();
        return;
    }

    Record record = d->buffer;
    for (int i = 0; i < kFieldCount; ++i) {
        const TFieldDef& def = Impl::Def(i);
        QVariant& v = record[static_cast<size_t>(i)];
        if (def.DataType == TFieldType::ftString && v.isValid())
            v = CutToChars(v.toString(), def.Size);
        if (def.Required && def.DataType != TFieldType::ftAutoInc && !v.isValid())
            Fail(QStringLiteral("Field '%1' must have a value").arg(def.Name));
    }

    const QString context = QStringLiteral("Cannot write to table '%1'").arg(d->FullPath());
    const bool inserting = d->state == TDataSetState::dsInsert;
    Statement& stmt = inserting ? d->insertStmt : d->updateStmt;
    for (int i = 1; i < kFieldCount; ++i)
        stmt.Bind(i, Impl::Def(i), record[static_cast<size_t>(i)]);
    if (!inserting)
        stmt.Bind(kFieldCount, Impl::Def(kKey), record[kKey]);
    stmt.Run(context);

    if (inserting) {
        record[kKey] = static_cast<qlonglong>(sqlite3_last_insert_rowid(d->db.get()));
        const qint64 key = IntegerOf(record[kKey]);
        auto row = std::make_unique<Record>(std::move(record));
        Record* raw = row.get();
        d->byKey.emplace(key, std::move(row));
        d->cur = d->Place(raw);
    } else {
        if (sqlite3_changes(d->db.get()) == 0)
            Fail(context + QStringLiteral(": the record is no longer in the table"));
        Record* row = d->rows[static_cast<size_t>(d->cur)];
        const bool moved = IntegerOf((*row)[kParent]) != IntegerOf(record[kParent]);
        *row = std::move(record);
        if (moved && d->indexName == kParentIndex) {
            d->rows.erase(d->rows.begin() + d->cur);
            d->cur = d->Place(row);
        }
    }
    d->eof = d->bof = false;
    d->buffer = Record();
    d->modified = false;
    d->state = TDataSetState::dsBrowse;
}

void TTable::Cancel() {
    if (!d->Editing())
        return;
    d->buffer = Record();
    d->modified = false;
    d->state = TDataSetState::dsBrowse;
}

void TTable::Delete() {
    d->CheckActive();
    if (d->state == TDataSetState::dsInsert) {
        Cancel();
        return;
    }
    Cancel();
    if (d->rows.empty())
        Fail(QStringLiteral("Cannot perform this operation on an empty dataset"));
    const auto pos = static_cast<size_t>(d->cur);
    const QVariant key = (*d->rows[pos])[kKey];
    d->deleteStmt.Bind(1, Impl::Def(kKey), key);
    d->deleteStmt.Run(QStringLiteral("Cannot delete from table '%1'").arg(d->FullPath()));

    d->rows.erase(d->rows.begin() + d->cur);
    d->byKey.erase(IntegerOf(key));
    const auto n = static_cast<qsizetype>(d->rows.size());
    if (n == 0) {
        d->cur = -1;
        d->eof = d->bof = true;
        return;
    }
    if (d->cur >= n)
        d->cur = n - 1;
    d->eof = d->bof = false;
}

QString StoredText(const QString& fieldName, const QString& text) {
    for (const TFieldDef& def : DeclarationFieldDefs()) {
        if (def.Name.compare(fieldName, Qt::CaseInsensitive) == 0)
            return def.DataType == TFieldType::ftString ? CutToChars(text, def.Size) : text;
    }
    return text;
}
