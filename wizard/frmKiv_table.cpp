// The main window's operations on the declaration table.
#include "wizard/frmKiv.h"

#include "core/Fields.h"
#include "core/UnitNames.h"
#include "platform/Prompts.h"
#include "wizard/CodeEditor.h"
#include "wizard/MessagesPane.h"

#include <QLabel>
#include <QTreeWidget>

namespace {

// The table's database name is the directory part up to and including the last separator.
void SetPath(TTable& table, const QString& path) {
    table.SetDatabaseName(DirectoryPart(path));
    table.SetTableName(FilePart(path));
}

} // namespace

std::unique_ptr<TTable> TfrmMain::CreateNewDB(const QString& Path) {
    auto table = std::make_unique<TTable>();
    try {
        SetPath(*table, Path);
        // FieldDefs and IndexDefs are the declaration table's already.
        table->CreateTable();
        table->SetIndexName(fld::ParentIndex);
        table->Open();
    } catch (...) {
        ErrorBox(CurrentExceptionMessage());
        return nullptr;
    }
    return table;
}

std::unique_ptr<TTable> TfrmMain::OpenDB(const QString& Path) {
    auto table = std::make_unique<TTable>();
    try {
        SetPath(*table, Path);
        table->Open();
        table->SetIndexName(fld::ParentIndex);
    } catch (...) {
        table->Close();
        // The reason tells the user what to do: a read-only, damaged or foreign file, a path
        // too long, or a project open in another window.
        ShowMessage(QStringLiteral("Unable to open database"), CurrentExceptionMessage());
        return nullptr;
    }
    return table;
}

void TfrmMain::CloseDB() {
    // A check's messages are about the project it was started on.
    CancelCheck();
    FCheckedText.clear();
    MessagesPane1->SetMessages({});
    MessagesPane1->hide();
    lblCheckResult->clear();
    for (QTreeWidget* tree : AllTrees()) {
        if (tree->topLevelItemCount() > 0)
            tree->clear();
    }
    if (FTable) {
        FTable.reset();
        lblDeclaration->clear();
        memoCode->ClearCode();
    }
}
