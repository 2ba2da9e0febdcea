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
using tablestore::IntegerOf;
using tablestore::IsInteger;
using tablestore::kFieldCount;
using tablestore::kKey;
using tablestore::kParent;
using tablestore::Record;
using tablestore::TDeclarationFile;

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

const QString kParentIndex = QStringLiteral("Parent");

QString ErrnoText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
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

} // namespace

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
    std::vector<std::unique_ptr<Record>> inserted;
    // Every record by Key, and the records in the active order. Plain pointers keep an
    // insertion in the middle a cheap memmove even in an unoptimised build.
    std::unordered_map<qint64, Record*> byKey;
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
        // The integers are taken out once: reading them from the QVariants on every comparison
        // cost more than the rest of opening a large table.
        const bool byParent = indexName == kParentIndex;
        struct Entry {
            qint64 Parent;
            qint64 Key;
            Record* Row;
        };
        std::vector<Entry> order;
        order.reserve(rows.size());
        for (Record* row : rows)
            order.push_back(
                {byParent ? IntegerOf((*row)[kParent]) : 0, IntegerOf((*row)[kKey]), row});
        std::sort(order.begin(), order.end(), [](const Entry& a, const Entry& b) {
            return a.Parent != b.Parent ? a.Parent < b.Parent : a.Key < b.Key;
        });
        for (std::size_t i = 0; i < order.size(); ++i)
            rows[i] = order[i].Row;
    }

    const Record* Current() const {
        if (Editing())
            return &buffer;
        if (state == TDataSetState::dsInactive || cur < 0)
            return nullptr;
        return rows[static_cast<size_t>(cur)];
    }

    // The field read where it is kept: a pass over a large table reads one field of every
    // record, and copying each value out cost more than the rest of the pass.
    const QVariant* ValueAt(int i) const {
        const Record* r = Current();
        return r ? &(*r)[static_cast<size_t>(i)] : nullptr;
    }

    void SetValue(int i, const QVariant& value) {
        if (!Editing())
            Fail(QStringLiteral("Dataset not in edit or insert mode"));
        if (FieldDef(i).DataType == TFieldType::ftAutoInc)
            Fail(QStringLiteral("Field '%1' cannot be modified").arg(FieldDef(i).Name));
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
        if (!IsInteger(FieldDef(f))) {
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

    // A record is listed only once the map has it: a Key already there leaves the record
    // unlisted, and the file is damaged.
    Record* List(Record* record) {
        const qint64 key = IntegerOf((*record)[kKey]);
        if (!byKey.try_emplace(key, record).second)
            Fail(QStringLiteral("Table '%1' is damaged: two records have the Key %2")
                     .arg(FullPath())
                     .arg(key));
        return record;
    }

    void Load() {
        loaded = file->ReadAll();
        rows.reserve(loaded.size());
        for (Record& record : loaded)
            rows.push_back(List(&record));
        Sort();
    }

    // Called before each write: inside a transaction the file's own begins with the first.
    void JoinTransaction() {
        if (transactionDepth == 0)
            return;
        if (rolledBack)
            Fail(QStringLiteral("Cannot write to table '%1': the writes made with this one were "
                                "undone")
                     .arg(FullPath()));
        if (!fileTransaction) {
            file->Begin();
            fileTransaction = true;
        }
    }

    // Undoes every write of the transaction, in the file and here.
    void RollBack() noexcept {
        if (fileTransaction)
            file->Rollback();
        fileTransaction = false;
        rolledBack = true;
        for (auto it = undo.rbegin(); it != undo.rend(); ++it) {
            Record* row = it->Row;
            if (it->Change != Undo::Deleted) {
                const auto at = std::find(rows.begin(), rows.end(), row);
                if (at != rows.end())
                    rows.erase(at);
                byKey.erase(IntegerOf((*row)[kKey]));
            }
            if (it->Change == Undo::Inserted) {
                *row = Record();
                continue;
            }
            *row = std::move(it->Before);
            byKey.emplace(IntegerOf((*row)[kKey]), row);
            Place(row);
        }
        undo.clear();
        // Back where it stood, with what was being typed into the buffer dropped.
        if (Editing())
            SetState(TDataSetState::dsBrowse);
        cur = rows.empty() ? -1 : 0;
        for (qsizetype i = 0; i < static_cast<qsizetype>(rows.size()); ++i) {
            if (IntegerOf((*rows[static_cast<size_t>(i)])[kKey]) == transactionCursorKey) {
                cur = i;
                break;
            }
        }
        bof = cur <= 0;
        eof = rows.empty();
    }

    void Reset() {
        transactionDepth = 0;
        fileTransaction = false;
        rolledBack = false;
        undo.clear();
        file.reset();
        rows.clear();
        byKey.clear();
        inserted.clear();
        loaded.clear();
        SetState(TDataSetState::dsInactive);
        cur = -1;
        eof = bof = true;
    }
};

// ---- TField

const QString& TField::FieldName() const {
    return FieldDef(FIndex).Name;
}

int TField::AsInteger() const {
    const QVariant* v = FTable->d->ValueAt(FIndex);
    if (!v || !v->isValid())
        return 0;
    if (IsInteger(FieldDef(FIndex)))
        return static_cast<int>(v->toLongLong());
    return static_cast<int>(TTable::Impl::ParseInteger(v->toString()));
}

QString TField::AsString() const {
    const QVariant* v = FTable->d->ValueAt(FIndex);
    if (!v || !v->isValid())
        return QString();
    if (IsInteger(FieldDef(FIndex)))
        return QString::number(v->toLongLong());
    return v->toString();
}

bool TField::IsNull() const {
    const QVariant* v = FTable->d->ValueAt(FIndex);
    return !v || !v->isValid();
}

void TField::SetAsInteger(int value) {
    if (IsInteger(FieldDef(FIndex)))
        FTable->d->SetValue(FIndex, static_cast<qlonglong>(value));
    else
        FTable->d->SetValue(FIndex, QString::number(value));
}

void TField::SetAsString(const QString& value) {
    if (!IsInteger(FieldDef(FIndex))) {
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
        d->fieldIndex.insert(FieldDef(i).Name, i);
    }
}

TTable::~TTable() {
    Close();
}

void TTable::SetDatabaseName(const QString& dir) {
    d->CheckInactive();
    d->created.reset();
    d->databaseName = dir;
}

void TTable::SetTableName(const QString& fileName) {
    d->CheckInactive();
    d->created.reset();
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
    // The columns come from the fixed declaration schema, never from elsewhere.
    const QString path = d->FullPath();
    // Replacing would drop the protection along with the file.
    if (IsReadOnlyFile(path))
        Fail(QStringLiteral("Cannot create table '%1': the file is read-only").arg(path));
    d->created.reset();
    d->created = TDeclarationFile::Create(path);
}

void TTable::DeleteTable() {
    d->CheckInactive();
    d->created.reset();
    const QString path = d->FullPath();
    const QFileInfo info(path);
    if (!info.exists() || info.isDir())
        Fail(QStringLiteral("Table '%1' does not exist").arg(path));
    TDeclarationFile::Remove(path);
}

void TTable::Open() {
    if (Active())
        return;
    const QString path = d->FullPath();
    if (!d->created) {
        struct stat st {};
        if (d->tableName.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0) {
            if (!d->tableName.isEmpty() && errno == ELOOP)
                Fail(QStringLiteral("Cannot open table '%1': %2").arg(path, ErrnoText(ELOOP)));
            Fail(QStringLiteral("Table '%1' does not exist").arg(path));
        }
        if (S_ISDIR(st.st_mode))
            Fail(QStringLiteral("Cannot open table '%1': it is a directory").arg(path));
    }

    try {
        d->file = d->created ? std::move(d->created) : std::make_unique<TDeclarationFile>(path);
        d->Load();
    } catch (...) {
        d->Reset();
        throw;
    }
    d->state = TDataSetState::dsBrowse;
    First();
}

void TTable::Close() {
    d->created.reset();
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
    d->SetState(TDataSetState::dsInsert);
}

void TTable::Edit() {
    d->CheckActive();
    if (d->Editing())
        return;
    if (d->rows.empty())
        Fail(QStringLiteral("Cannot perform this operation on an empty dataset"));
    d->SetState(TDataSetState::dsEdit, *d->rows[static_cast<size_t>(d->cur)]);
}

void TTable::Post() {
    d->CheckActive();
    if (!d->Editing())
        Fail(QStringLiteral("Dataset not in edit or insert mode"));
    if (d->state == TDataSetState::dsEdit && !d->modified) {
        Cancel();
        return;
    }

    try {
        PostBuffer();
    } catch (...) {
        if (d->transactionDepth > 0)
            d->RollBack();
        throw;
    }
}

void TTable::PostBuffer() {
    Record record = d->buffer;
    for (int i = 0; i < kFieldCount; ++i) {
        const TFieldDef& def = FieldDef(i);
        QVariant& v = record[static_cast<size_t>(i)];
        if (def.DataType == TFieldType::ftString && v.isValid())
            v = CutToChars(v.toString(), def.Size);
        if (def.Required && def.DataType != TFieldType::ftAutoInc && !v.isValid())
            Fail(QStringLiteral("Field '%1' must have a value").arg(def.Name));
    }

    d->JoinTransaction();
    const bool undoable = d->transactionDepth > 0;
    if (d->state == TDataSetState::dsInsert) {
        const qint64 key = d->file->Insert(record);
        record[kKey] = static_cast<qlonglong>(key);
        d->inserted.push_back(std::make_unique<Record>(std::move(record)));
        d->cur = d->Place(d->List(d->inserted.back().get()));
        if (undoable)
            d->undo.push_back({Impl::Undo::Inserted, d->inserted.back().get(), {}});
    } else {
        d->file->Update(record);
        Record* row = d->rows[static_cast<size_t>(d->cur)];
        if (undoable)
            d->undo.push_back({Impl::Undo::Updated, row, *row});
        const bool moved = IntegerOf((*row)[kParent]) != IntegerOf(record[kParent]);
        *row = std::move(record);
        if (moved && d->indexName == kParentIndex) {
            d->rows.erase(d->rows.begin() + d->cur);
            d->cur = d->Place(row);
        }
    }
    d->eof = d->bof = false;
    d->SetState(TDataSetState::dsBrowse);
}

void TTable::Cancel() {
    if (!d->Editing())
        return;
    d->SetState(TDataSetState::dsBrowse);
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
    try {
        d->JoinTransaction();
        d->file->Delete(key);
    } catch (...) {
        if (d->transactionDepth > 0)
            d->RollBack();
        throw;
    }

    if (d->transactionDepth > 0)
        d->undo.push_back({Impl::Undo::Deleted, d->rows[pos], *d->rows[pos]});
    *d->rows[pos] = Record(); // its texts go now, its place when the table closes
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

bool IsReadOnlyFile(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    return (st.st_mode & S_IWUSR) == 0 || ::access(name.constData(), W_OK) != 0;
}

QString StoredText(const QString& fieldName, const QString& text) {
    for (const TFieldDef& def : DeclarationFieldDefs()) {
        if (def.Name.compare(fieldName, Qt::CaseInsensitive) == 0)
            return def.DataType == TFieldType::ftString ? CutToChars(text, def.Size) : text;
    }
    return text;
}

int DeclarationFieldSize(const QString& fieldName) {
    for (const TFieldDef& def : DeclarationFieldDefs()) {
        if (def.Name.compare(fieldName, Qt::CaseInsensitive) == 0)
            return def.DataType == TFieldType::ftString ? def.Size : 0;
    }
    return 0;
}

// ---- TTableTransaction

TTableTransaction::TTableTransaction(TTable& table) : FTable(table) {
    TTable::Impl& d = *table.d;
    d.CheckActive();
    if (d.transactionDepth++ == 0) {
        d.transactionCursorKey = d.cur >= 0 && !d.rows.empty()
                                     ? IntegerOf((*d.rows[static_cast<size_t>(d.cur)])[kKey])
                                     : 0;
    }
}

TTableTransaction::~TTableTransaction() {
    TTable::Impl& d = *FTable.d;
    // The table was closed meanwhile: the engine dropped what was not committed.
    if (d.transactionDepth == 0)
        return;
    if (!FEnded && !d.rolledBack)
        d.RollBack();
    if (--d.transactionDepth == 0)
        d.rolledBack = false;
}

void TTableTransaction::Commit() {
    TTable::Impl& d = *FTable.d;
    if (FEnded)
        return;
    if (d.transactionDepth == 0 || d.rolledBack)
        Fail(QStringLiteral("Cannot write to table '%1': the writes made with this one were undone")
                 .arg(d.FullPath()));
    FEnded = true;
    if (d.transactionDepth > 1)
        return;
    try {
        if (d.fileTransaction)
            d.file->Commit();
    } catch (...) {
        d.RollBack();
        throw;
    }
    d.fileTransaction = false;
    d.undo.clear();
}
