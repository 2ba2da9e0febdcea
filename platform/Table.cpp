/*
 * Implements a table cursor over records cached in memory and backed by one file. Open loads the
 * records into a sorted list, the navigation methods move an index through it, and TField reads
 * either the record at that index or, during an insert or edit, a separate buffer. Post and Delete
 * write to the file first and change the cached list only once that has succeeded. Methods that
 * move the cursor settle a pending edit before they act, so after that step the index again
 * denotes a cached record, or -1 when there are none.
 */
#include "platform/Table.h"

#include "platform/TableImpl.h"

const std::vector<TFieldDef>& DeclarationFieldDefs() {
    // Built once, on the first call; each TTable keeps the returned reference in FieldDefs, so the
    // vector has to outlive them all.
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

QString ErrnoText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Sizes count characters, so a surrogate pair is one character and is never split.
QString CutToChars(const QString& s, int size) {
    // A string has at least as many UTF-16 units as characters, so one whose unit count is within
    // the limit needs no walk.
    if (size <= 0 || s.size() <= size)
        return s;
    // i counts UTF-16 units and count counts characters. With size 2 and the text a, a surrogate
    // pair, b (4 units), i goes 1, then 3, and the first 3 units are kept. A lone surrogate counts
    // as one character.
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

// ---- TField

const QString& TField::FieldName() const {
    return FieldDef(FIndex).Name;
}

// The field is read where it is kept: a pass over a large table reads one field of every
// record, and copying each value out cost more than the rest of the pass.
int TField::AsInteger() const {
    // During an insert or edit this is the buffer, so a value set but not yet posted is what reads
    // back.
    const Record* r = FTable->d->Current();
    if (!r)
        return 0;
    if (IsIntegerField(FIndex))
        return static_cast<int>(r->Integer(FIndex));
    // Blank text gives 0; text that is no integer throws.
    return static_cast<int>(TTable::Impl::ParseInteger(r->Text(FIndex)));
}

QString TField::AsString() const {
    const Record* r = FTable->d->Current();
    if (!r)
        return QString();
    if (!IsIntegerField(FIndex))
        return r->Text(FIndex);
    // An unset integer reads as empty text while a stored 0 reads as "0", so the two stay
    // distinguishable here, unlike in AsInteger.
    return r->IsSet(FIndex) ? QString::number(r->Integer(FIndex)) : QString();
}

QStringView TField::TextView() const {
    // Checked before the record is looked up, so an integer field throws even when there is no
    // current record.
    if (IsIntegerField(FIndex))
        Fail(QStringLiteral("Field '%1' holds no text").arg(FieldName()));
    const Record* r = FTable->d->Current();
    return r ? QStringView(r->Text(FIndex)) : QStringView();
}

bool TField::IsNull() const {
    const Record* r = FTable->d->Current();
    return !r || !r->IsSet(FIndex);
}

void TField::SetAsInteger(int value) {
    Record& r = FTable->d->Writable(FIndex);
    if (IsIntegerField(FIndex))
        r.SetInteger(FIndex, value);
    else
        r.SetText(FIndex, QString::number(value));
}

void TField::SetAsString(const QString& value) {
    if (!IsIntegerField(FIndex)) {
        // Writable does the checks for every setter: it throws outside insert and edit and for the
        // Key, and marks the buffer modified, which decides whether a later move posts or cancels.
        FTable->d->Writable(FIndex).SetText(FIndex, value);
    } else if (value.trimmed().isEmpty()) {
        FTable->d->Writable(FIndex).Clear(FIndex);
    } else {
        // Parsed before Writable is called, so text that is no integer throws without marking the
        // buffer modified.
        const qint64 number = TTable::Impl::ParseInteger(value);
        FTable->d->Writable(FIndex).SetInteger(FIndex, number);
    }
}

void TField::Clear() {
    FTable->d->Writable(FIndex).Clear(FIndex);
}

// ---- TTable

TTable::TTable() : d(std::make_unique<Impl>()) {
    // FieldByName hands out references into this vector, which is filled here and never grows
    // afterwards. Each field also holds this table's address.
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
    // A file made by CreateTable belongs to the old path, so it is let go before the path changes;
    // otherwise Open would take it for the new one.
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
    // Let go first: in a single assignment the new file would be made while the old one was still
    // held locked, possibly at the same path.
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
    // A file just made by CreateTable is already held, so its path needs no look-up. Otherwise the
    // path is examined first, to give a missing file, a link loop and a directory their own
    // messages.
    if (!d->created) {
        struct stat st {};
        // An empty table name is tested before stat, because the path would then be the bare
        // directory, which may well exist.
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
        // Drops the file and whatever part of the records was read, leaving the table inactive so
        // that Open can be tried again.
        d->Reset();
        throw;
    }
    // First refuses to run on an inactive table, so the state has to change before the call.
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
    // The name is resolved before anything else, so an unknown index throws with a pending edit
    // still untouched.
    QString canonical;
    if (name.compare(kParentIndex, Qt::CaseInsensitive) == 0)
        canonical = kParentIndex;
    else if (!name.isEmpty())
        Fail(QStringLiteral("Index '%1' not found").arg(name));
    if (!Active()) {
        d->indexName = canonical;
        return;
    }
    // Posting may move the cursor, so this comes before the current Key is read.
    d->CheckBrowseMode(*this);
    // Known by its Key: the sort may lay the records out anew.
    const qint64 currentKey = d->cur >= 0 ? d->rows[static_cast<size_t>(d->cur)]->Integer(kKey) : 0;
    d->indexName = canonical;
    d->Sort();
    if (const Record* current = currentKey ? d->ByKey(currentKey) : nullptr)
        d->cur = d->PositionOf(*current);
}

QString TTable::IndexName() const {
    return d->indexName;
}

void TTable::First() {
    d->CheckBrowseMode(*this);
    // An empty table has the index -1 and both flags set.
    d->cur = d->rows.empty() ? -1 : 0;
    d->bof = true;
    d->eof = d->rows.empty();
}

void TTable::Next() {
    d->CheckBrowseMode(*this);
    if (d->rows.empty())
        return;
    d->bof = false;
    // On the last record the index stays and only the flag changes. With 3 records, the third Next
    // after First leaves the index at 2 and sets eof, so a loop until Eof visits each record once.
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
    // A pending edit is posted or cancelled even when the search then finds nothing.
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
    // The index is left alone, so Cancel returns to the record that was current before.
    d->SetState(TDataSetState::dsInsert);
}

void TTable::Edit() {
    d->CheckActive();
    // Also returns during an insert, whose buffer must not be replaced by a copy of the current
    // record.
    if (d->Editing())
        return;
    if (d->rows.empty())
        Fail(QStringLiteral("Cannot perform this operation on an empty dataset"));
    // The buffer gets a copy; the cached record stays as it is until Post.
    d->SetState(TDataSetState::dsEdit, *d->rows[static_cast<size_t>(d->cur)]);
}

void TTable::Post() {
    d->CheckActive();
    if (!d->Editing())
        Fail(QStringLiteral("Dataset not in edit or insert mode"));
    // An edit that set no field costs no write. An insert without any field set goes on and fails
    // on its required fields.
    if (d->state == TDataSetState::dsEdit && !d->modified) {
        Cancel();
        return;
    }

    try {
        PostBuffer();
    } catch (...) {
        // Inside a transaction any failure, even a missing required field, undoes all of its
        // writes. Outside one, the buffer is kept for another attempt.
        if (d->transactionDepth > 0)
            d->RollBack();
        throw;
    }
}

void TTable::PostBuffer() {
    // Works on a copy, so a failure below leaves the buffer as the caller filled it.
    Record record = d->buffer;
    for (int i = 0; i < kFieldCount; ++i) {
        const TFieldDef& def = FieldDef(i);
        // size() counts UTF-16 units, so this only picks out candidates: 60 surrogate pairs are
        // 120 units and pass the test for a limit of 100, yet CutToChars returns them whole.
        if (def.DataType == TFieldType::ftString && record.IsSet(i) &&
            record.Text(i).size() > def.Size)
            record.SetText(i, CutToChars(record.Text(i), def.Size));
        // The Key is exempt because the file assigns it during the insert below.
        if (def.Required && def.DataType != TFieldType::ftAutoInc && !record.IsSet(i))
            Fail(QStringLiteral("Field '%1' must have a value").arg(def.Name));
    }

    d->JoinTransaction();
    const bool undoable = d->transactionDepth > 0;
    if (d->state == TDataSetState::dsInsert) {
        const qint64 key = d->file->Insert(record);
        // Set before the record is listed and placed, since both the look-up and the sort order
        // depend on the Key.
        record.SetInteger(kKey, key);
        d->inserted.push_back(std::make_unique<Record>(std::move(record)));
        d->cur = d->Place(d->List(d->inserted.back().get()));
        if (undoable)
            d->undo.push_back({Impl::Undo::Inserted, d->inserted.back().get(), {}});
    } else {
        d->file->Update(record);
        Record* row = d->rows[static_cast<size_t>(d->cur)];
        // Keeps the old contents, so it has to precede the overwrite below, as does the comparison
        // of the parents.
        if (undoable)
            d->undo.push_back({Impl::Undo::Updated, row, *row});
        const bool moved = row->Integer(kParent) != record.Integer(kParent);
        *row = std::move(record);
        if (moved && d->indexName == kParentIndex) {
            // The Key cannot be edited, so only a new Parent can change the place, and only in
            // that order. The row is taken out first because Place searches by bisection and needs
            // the rest sorted. With parents 1, 2, 3 and the first changed to 5, the remaining 2, 3
            // put it at index 2.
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
    // An unposted insert has no record of its own, so only the buffer is dropped and the current
    // record survives.
    if (d->state == TDataSetState::dsInsert) {
        Cancel();
        return;
    }
    Cancel();
    if (d->rows.empty())
        Fail(QStringLiteral("Cannot perform this operation on an empty dataset"));
    const auto pos = static_cast<size_t>(d->cur);
    // Read now because the record is emptied before its Key is taken off the list.
    const qint64 key = d->rows[pos]->Integer(kKey);
    try {
        d->JoinTransaction();
        d->file->Delete(key);
    } catch (...) {
        if (d->transactionDepth > 0)
            d->RollBack();
        throw;
    }

    // The undo entry copies the contents, so it must be made before the record is emptied.
    if (d->transactionDepth > 0)
        d->undo.push_back({Impl::Undo::Deleted, d->rows[pos], *d->rows[pos]});
    *d->rows[pos] = Record(); // its texts go now, its place when the table closes
    d->rows.erase(d->rows.begin() + d->cur);
    d->SetByKey(key, nullptr);
    const auto n = static_cast<qsizetype>(d->rows.size());
    if (n == 0) {
        d->cur = -1;
        d->eof = d->bof = true;
        return;
    }
    // After the erase the same index already denotes the next record; only deleting the last one
    // needs a step back. Of 3 records, deleting index 2 leaves 2 and moves the cursor to 1.
    if (d->cur >= n)
        d->cur = n - 1;
    d->eof = d->bof = false;
}

bool IsReadOnlyFile(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    // A path with nothing there, or with something other than a regular file, does not count as
    // read-only.
    if (::stat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    return (st.st_mode & S_IWUSR) == 0 || ::access(name.constData(), W_OK) != 0;
}

QString StoredText(const QString& fieldName, const QString& text) {
    for (const TFieldDef& def : DeclarationFieldDefs()) {
        if (def.Name.compare(fieldName, Qt::CaseInsensitive) == 0)
            return def.DataType == TFieldType::ftString ? CutToChars(text, def.Size) : text;
    }
    // Text for an unknown field name comes back unchanged, as does text for a memo, which has no
    // size limit.
    return text;
}

int DeclarationFieldSize(const QString& fieldName) {
    for (const TFieldDef& def : DeclarationFieldDefs()) {
        if (def.Name.compare(fieldName, Qt::CaseInsensitive) == 0)
            return def.DataType == TFieldType::ftString ? def.Size : 0;
    }
    return 0;
}
