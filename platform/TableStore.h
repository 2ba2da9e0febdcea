#pragma once

#include "platform/Table.h"

#include <QString>

#include <array>
#include <cstddef>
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

// Which of the declaration fields hold integers, in column order; the others hold text. It
// agrees with DeclarationFieldDefs(), which a test holds it to.
inline constexpr std::array<bool, kFieldCount> kIntegerFields = {
    true, true, true, true, true, false, false, false, false, false, true, false, false};

// Whether the field in column i holds integers.
inline bool IsIntegerField(int i) {
    return kIntegerFields[static_cast<std::size_t>(i)];
}

// One record's fields, integers as integers and texts as strings: a table of many thousands
// spent a large part of its opening, and of every pass over it, making, reading and freeing
// QVariants. A field is unset (SQL's NULL) until given a value.
class Record {
public:
    bool IsSet(int i) const { return (FSet >> i) & 1u; }
    // 0 for an unset field, so that a read need not ask whether it is set.
    qint64 Integer(int i) const { return FIntegers[Slot(i)]; }
    // The null string for an unset field.
    const QString& Text(int i) const { return FTexts[Slot(i)]; }

    void SetInteger(int i, qint64 value) {
        FIntegers[Slot(i)] = value;
        FSet |= Bit(i);
    }
    void SetText(int i, QString value) {
        FTexts[Slot(i)] = std::move(value);
        FSet |= Bit(i);
    }
    void Clear(int i) {
        if (IsIntegerField(i))
            FIntegers[Slot(i)] = 0;
        else
            FTexts[Slot(i)] = QString();
        FSet &= static_cast<quint16>(~Bit(i));
    }

private:
    static constexpr int kIntegerCount = [] {
        int n = 0;
        for (bool integer : kIntegerFields)
            n += integer ? 1 : 0;
        return n;
    }();
    // Each field's place among the integers or among the texts.
    static constexpr std::array<std::size_t, kFieldCount> kSlots = [] {
        std::array<std::size_t, kFieldCount> places{};
        std::size_t integers = 0;
        std::size_t texts = 0;
        for (std::size_t i = 0; i < places.size(); ++i)
            places[i] = kIntegerFields[i] ? integers++ : texts++;
        return places;
    }();
    static std::size_t Slot(int i) { return kSlots[static_cast<std::size_t>(i)]; }
    static quint16 Bit(int i) { return static_cast<quint16>(1u << i); }

    // What is set beside the integers: a pass over a large table that reads an integer of each
    // record then waits on memory once per record, not twice.
    quint16 FSet = 0;
    std::array<qint64, kIntegerCount> FIntegers{};
    std::array<QString, kFieldCount - kIntegerCount> FTexts;
};
static_assert(kFieldCount <= 16, "a record keeps which fields are set in 16 bits");

[[noreturn]] inline void Fail(const QString& message) {
    throw EDatabaseError(message);
}

// The declaration field in column i (0 is Key).
inline const TFieldDef& FieldDef(int i) {
    return DeclarationFieldDefs()[static_cast<size_t>(i)];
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
    void Delete(qint64 key);

    void Begin();
    void Commit();
    void Rollback() noexcept; // also when Commit failed

private:
    TDeclarationFile();
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace tablestore
