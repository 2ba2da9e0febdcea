#pragma once

#include "platform/Table.h"

#include <QString>
#include <QVariant>

#include <array>
#include <limits>
#include <memory>
#include <vector>

// The file side of TTable: the SQLite file that holds the table `declarations`, its schema,
// and the statements that write one record each. Only the TableStore units talk to the engine;
// TTable keeps the records in memory and moves the cursor over them.
namespace tablestore {

inline constexpr int kFieldCount = 13;
inline constexpr int kKey = 0;
inline constexpr int kParent = 1;
inline constexpr int kMsgConstant = 10;

// The largest Key a table gives out or opens with: the wizard holds Keys, and the Parents and
// ParentKeys that name them, as int.
inline constexpr qint64 kMaxKey = std::numeric_limits<int>::max();

// An unset field holds an invalid QVariant; integer fields hold qlonglong, text fields QString.
using Record = std::array<QVariant, kFieldCount>;

[[noreturn]] inline void Fail(const QString& message) {
    throw EDatabaseError(message);
}

inline bool IsInteger(const TFieldDef& def) {
    return def.DataType == TFieldType::ftAutoInc || def.DataType == TFieldType::ftInteger;
}

// The declaration field in column i (0 is Key).
inline const TFieldDef& FieldDef(int i) {
    return DeclarationFieldDefs()[static_cast<size_t>(i)];
}

inline qint64 IntegerOf(const QVariant& v) {
    return v.isValid() ? v.toLongLong() : 0;
}

// One declaration table file, open for reading and writing. Every write is its own
// transaction and is on disk when it returns, unless it is made between Begin and Commit:
// then they all are on disk when Commit returns, or none is after Rollback. Every failure
// throws EDatabaseError.
class TDeclarationFile {
public:
    // Creates the file afresh, replacing a table of that name with its companion files, and
    // yields it open: it is locked from before it takes its name, so that no other window gets
    // it first.
    static std::unique_ptr<TDeclarationFile> Create(const QString& path);
    // Removes the file and its companion files.
    static void Remove(const QString& path);

    // Throws, having written nothing, when the file is not a declaration table. A symbolic link
    // is read as the file it leads to, with that file's companions.
    explicit TDeclarationFile(const QString& path);
    ~TDeclarationFile();
    TDeclarationFile(const TDeclarationFile&) = delete;
    TDeclarationFile& operator=(const TDeclarationFile&) = delete;

    std::vector<Record> ReadAll();       // in Key order
    qint64 Insert(const Record& record); // the Key the engine gave the record
    void Update(const Record& record);   // the record of the same Key
    void Delete(const QVariant& key);

    void Begin();
    void Commit();
    void Rollback() noexcept; // also when Commit failed

private:
    TDeclarationFile();
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace tablestore
