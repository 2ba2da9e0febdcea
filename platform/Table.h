#pragma once

#include "platform/Errors.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

// A cursor over one declaration table: an SQLite file holding the table `declarations`.
// The whole table is cached in memory in the active order (Parent, then Key); every
// Post and Delete is written through to disk in its own transaction before it returns, or,
// while a TTableTransaction lives, in that one.
//
// Like the class library's datasets, moving the cursor (First, Next, Prior, Last, Locate,
// SetIndexName) or calling Insert while a record is being edited first posts it when a
// field was set, and cancels it otherwise. Every failure throws EDatabaseError.

enum class TFieldType { ftAutoInc, ftInteger, ftString, ftMemo };

struct TFieldDef {
    QString Name;
    TFieldType DataType;
    int Size = 0; // characters, for ftString; 0 otherwise
    bool Required = false;
};

struct TIndexDef {
    QString Name;
    QString Fields;
    bool Primary = false;
};

// The 13 fields of a declaration table, in creation order.
const std::vector<TFieldDef>& DeclarationFieldDefs();
// The indexes "Key" (primary) and "Parent".
const std::vector<TIndexDef>& DeclarationIndexDefs();
// The highest offset from the message base a message handler's constant may have: the Add
// Message Handler dialog offers 1 to this, and a table that holds a larger one is not opened.
inline constexpr int MsgConstantLimit = 9999;
// What a declaration field holds once the text is posted: cut to the field's size in
// characters (a surrogate pair is one character and is never split).
QString StoredText(const QString& fieldName, const QString& text);
// The size in characters of a declaration text field; 0 for a field of another type.
int DeclarationFieldSize(const QString& fieldName);

// True when a file is at path that is write-protected: the user may not write it, or its
// owner has taken away the owner's own right to write it (which root could override). Such a
// file is never replaced by a new table.
bool IsReadOnlyFile(const QString& path);

enum class TDataSetState { dsInactive, dsBrowse, dsInsert, dsEdit };

class TTable;

// One field of the current record. Obtained from TTable::FieldByName; valid while the table lives.
class TField {
public:
    const QString& FieldName() const;
    int AsInteger() const;    // an unset field reads 0
    QString AsString() const; // an unset field reads ""
    // A text field's text where the table keeps it, without a copy: a pass over many records
    // that copied each text touched it in memory once more to count the copy and once more to
    // let it go. Valid until the record is changed or deleted or the table closes; throws
    // EDatabaseError for an integer field.
    QStringView TextView() const;
    bool IsNull() const;
    void SetAsInteger(int value);           // needs dsInsert or dsEdit; Key is read-only
    void SetAsString(const QString& value); // cut to the field's size when posted
    void Clear();

private:
    friend class TTable;
    TField(TTable* table, int index) : FTable(table), FIndex(index) {}
    TTable* FTable;
    int FIndex;
};

class TTable {
public:
    TTable();
    ~TTable();
    TTable(const TTable&) = delete;
    TTable& operator=(const TTable&) = delete;

    // Directory part (ending in a separator) and file part of the table's path.
    void SetDatabaseName(const QString& dir);
    void SetTableName(const QString& fileName);
    QString DatabaseName() const;
    QString TableName() const;
    QString FullPath() const;

    // The declaration table's fixed schema: the only table this engine creates or opens.
    const std::vector<TFieldDef>& FieldDefs = DeclarationFieldDefs();
    const std::vector<TIndexDef>& IndexDefs = DeclarationIndexDefs();

    // Creates the table file afresh (replacing a table of that name with its companions).
    void CreateTable();
    // Removes the table file and its companion files; the table must be closed.
    void DeleteTable();

    void Open();  // throws EDatabaseError when the file is not a declaration table
    void Close(); // discards an unposted Insert/Edit
    bool Active() const;
    TDataSetState State() const;

    void SetIndexName(const QString& name); // only "Parent" (or "" for Key order)
    QString IndexName() const;

    void First();
    void Next();
    void Prior();
    void Last();
    // Eof: Next has passed the last record, or the table is empty; Last sets it too.
    bool Eof() const;
    bool Bof() const;
    int RecordCount() const;
    bool IsEmpty() const;

    // Exact whole-value match on one field; moves to the first match in the active order.
    // Integer fields compare as integers, text fields as exact strings, an unset field as
    // 0 or ""; a null value matches only unset fields. On a miss the cursor stays put.
    bool Locate(const QString& fieldName, const QVariant& value);

    TField& FieldByName(const QString& name); // throws EDatabaseError for an unknown field

    void Insert(); // a blank buffer; Post adds it and leaves the cursor on it
    void Edit();
    // Required fields (Parent, ImgIndex, Desc) must have been set; a failed Post changes
    // nothing and keeps the buffer, so the caller may Cancel.
    void Post();
    void Cancel();
    void Delete(); // the cursor moves to the next record (or the new last one)

private:
    void PostBuffer();
    friend class TField;
    friend class TTableTransaction;
    struct Impl;
    std::unique_ptr<Impl> d;
};

// One command's writes as one transaction: every Post and Delete of the table while it lives
// joins it, and they reach the disk together when Commit returns. Should one of them fail, or
// the transaction end without Commit (an exception on its way), they are all undone, in the
// file and in the records the table holds (the Keys they took are given out again), an edit in
// progress is dropped, and the cursor stands where it stood when the transaction began (on the
// first record when that one is gone); a write after that, and Commit, throw. A transaction begun
// while another lives joins it: only the outer one commits.
class TTableTransaction {
public:
    explicit TTableTransaction(TTable& table);
    ~TTableTransaction();
    TTableTransaction(const TTableTransaction&) = delete;
    TTableTransaction& operator=(const TTableTransaction&) = delete;

    void Commit();

private:
    TTable& FTable;
    bool FEnded = false;
};
