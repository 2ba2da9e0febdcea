#pragma once

#include "platform/Table.h"

#include <QString>

// One record being written. The constructor starts an Insert or an Edit of the current record;
// Post() stores it. Whatever was not posted when the edit goes out of scope (a refused Post, an
// exception on the way) is cancelled, so that no later cursor move posts or drops it behind the
// writer's back.
class TRecordEdit {
public:
    enum TMode { Insert, Edit };

    TRecordEdit(TTable& table, TMode mode) : FTable(table) {
        if (mode == Insert)
            FTable.Insert();
        else
            FTable.Edit();
    }
    ~TRecordEdit() {
        try {
            const TDataSetState state = FTable.State();
            if (state == TDataSetState::dsInsert || state == TDataSetState::dsEdit)
                FTable.Cancel();
        } catch (...) {
            // The table is past saving; the error on its way to the user is the one that matters.
        }
    }
    TRecordEdit(const TRecordEdit&) = delete;
    TRecordEdit& operator=(const TRecordEdit&) = delete;

    TField& Field(const QString& name) { return FTable.FieldByName(name); }
    // Throws what the table refuses; the record then stays unposted until the edit ends.
    void Post() { FTable.Post(); }

private:
    TTable& FTable;
};
