// The scoped transaction and the undo machinery behind it: kept apart from the cursor and
// record code so that the rollback rules can be read in one place.
#include "platform/TableImpl.h"

#include <algorithm>
#include <utility>

// Called before each write: inside a transaction the file's own begins with the first.
void TTable::Impl::JoinTransaction() {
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
void TTable::Impl::RollBack() noexcept {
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
            SetByKey(row->Integer(kKey), nullptr);
        }
        if (it->Change == Undo::Inserted) {
            *row = Record();
            continue;
        }
        *row = std::move(it->Before);
        SetByKey(row->Integer(kKey), row);
        Place(row);
    }
    undo.clear();
    // Back where it stood, with what was being typed into the buffer dropped.
    if (Editing())
        SetState(TDataSetState::dsBrowse);
    cur = rows.empty() ? -1 : 0;
    for (qsizetype i = 0; i < static_cast<qsizetype>(rows.size()); ++i) {
        if (rows[static_cast<size_t>(i)]->Integer(kKey) == transactionCursorKey) {
            cur = i;
            break;
        }
    }
    bof = cur <= 0;
    eof = rows.empty();
}

// ---- TTableTransaction

TTableTransaction::TTableTransaction(TTable& table) : FTable(table) {
    TTable::Impl& d = *table.d;
    d.CheckActive();
    if (d.transactionDepth++ == 0) {
        d.transactionCursorKey =
            d.cur >= 0 && !d.rows.empty() ? d.rows[static_cast<size_t>(d.cur)]->Integer(kKey) : 0;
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
