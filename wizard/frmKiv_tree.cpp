// Tree building: every record is written together with its node.
#include "wizard/frmKiv.h"

#include "platform/Prompts.h"
#include "wizard/CodeEditor.h"
#include "wizard/Fields.h"
#include "wizard/TreeNodes.h"

#include <QLabel>
#include <QTreeWidget>

namespace {

// The class record hangs under "Classes", the first record of every project.
constexpr int ClassesKey = 1;

} // namespace

void TfrmMain::SetTreeSortByCaption(bool on) {
    const bool was = FTreeSortByCaption;
    FTreeSortByCaption = on;
    if (on && !was)
        SortTree(*tvExplore);
}

TTreeNode* TfrmMain::AppendExploreNode(TTreeNode* ParentNode, const QString& Caption, int Key,
                                       int ImgIndex) {
    return AppendNode(*tvExplore, ParentNode, Caption, Key, ImgIndex, FTreeSortByCaption);
}

void TfrmMain::CancelUnposted() noexcept {
    try {
        if (FTable && (FTable->State() == TDataSetState::dsInsert ||
                       FTable->State() == TDataSetState::dsEdit))
            FTable->Cancel();
    } catch (const std::exception&) {
        // The table is past saving; the error being reported is the one that matters.
    }
}

TTreeNode* TfrmMain::WriteRecordAndNode(const std::function<TTreeNode*()>& write) {
    // A record that did not reach the table gets no node, and no later cursor move may post
    // what was left of it.
    try {
        return write();
    } catch (const std::exception& e) {
        CancelUnposted();
        ErrorBox(ExceptionMessage(e));
        return nullptr;
    }
}

void TfrmMain::EditCurrentRecord(const std::function<void(TTable&)>& change) {
    try {
        FTable->Edit();
        change(*FTable);
        FTable->Post();
    } catch (...) {
        CancelUnposted();
        throw;
    }
}

TTreeNode* TfrmMain::AddFolder(TTreeNode* ParentNode, int Parent, int ImgIndex,
                               const QString& Name) {
    if (!FTable)
        return nullptr;
    return WriteRecordAndNode([&] {
        TTable& table = *FTable;
        table.Insert();
        table.FieldByName(fld::Parent).SetAsInteger(Parent);
        table.FieldByName(fld::ImgIndex).SetAsInteger(ImgIndex);
        table.FieldByName(fld::Desc).SetAsString(Name);
        table.FieldByName(fld::Name).SetAsString(Name);
        table.Post();
        const int key = table.FieldByName(fld::Key).AsInteger();
        TTreeNode* node = AppendExploreNode(ParentNode, Name, key, ImgIndex);
        SetTreeSortByCaption(false);
        SetTreeSortByCaption(true);
        return node;
    });
}

TTreeNode* TfrmMain::AddClassNode(TTreeNode* ParentNode, int ImgIndex, const QString& Desc) {
    if (!FTable)
        return nullptr;
    TTreeNode* node = WriteRecordAndNode([&] {
        TTable& table = *FTable;
        table.Insert();
        table.FieldByName(fld::DataType).SetAsString(FAncestorName);
        table.FieldByName(fld::Name).SetAsString(FCompClassName);
        table.FieldByName(fld::DefaultValue).SetAsString(FPaletteName);
        table.FieldByName(fld::Parameters).SetAsString(FUnitFileName);
        table.FieldByName(fld::Parent).SetAsInteger(ClassesKey);
        table.FieldByName(fld::Desc).SetAsString(Desc);
        table.FieldByName(fld::ImgIndex).SetAsInteger(img::ClassNode);
        table.FieldByName(fld::Declaration)
            .SetAsString(QStringLiteral("%1 = class(%2);").arg(FCompClassName, FAncestorName));
        table.Post();
        const int key = table.FieldByName(fld::Key).AsInteger();
        return AppendExploreNode(ParentNode, Desc, key, ImgIndex);
    });
    if (!node)
        return nullptr;
    // Selecting runs the tree's handlers, which report their own errors.
    tvExplore->setCurrentItem(node);
    SetTreeSortByCaption(false);
    return node;
}

TTreeNode* TfrmMain::AddDecNode(TTreeNode* ParentNode, TDecType DecType, const QString& Name,
                                const QString& Desc, const QString& DataType,
                                const QString& DefaultValue, const QString& Parameters,
                                const QString& Declaration, const QString& Code, int ImgIndex,
                                int MsgConstant, int ParentKey) {
    if (!FTable || !ParentNode)
        return nullptr;
    return WriteRecordAndNode([&] {
        TTable& table = *FTable;
        table.Insert();
        table.FieldByName(fld::Parent).SetAsInteger(NodeKey(ParentNode));
        table.FieldByName(fld::ParentKey).SetAsInteger(ParentKey);
        table.FieldByName(fld::DeclareType).SetAsInteger(DecType);
        table.FieldByName(fld::Name).SetAsString(Name);
        table.FieldByName(fld::Desc).SetAsString(Desc);
        table.FieldByName(fld::DataType).SetAsString(DataType);
        table.FieldByName(fld::DefaultValue).SetAsString(DefaultValue);
        table.FieldByName(fld::MsgConstant).SetAsInteger(MsgConstant);
        table.FieldByName(fld::Parameters).SetAsString(Parameters);
        table.FieldByName(fld::Declaration).SetAsString(Declaration);
        table.FieldByName(fld::ImgIndex).SetAsInteger(ImgIndex);
        table.FieldByName(fld::Code).SetAsString(Code);
        lblDeclaration->setText(StoredText(fld::Declaration, Declaration));
        memoCode->SetCodeText(Code);
        table.Post();
        const int key = table.FieldByName(fld::Key).AsInteger();
        return AppendExploreNode(ParentNode, Desc, key, ImgIndex);
    });
}

void TfrmMain::RestoreTree() {
    // Drawn once, when the rebuild is complete.
    tvExplore->setUpdatesEnabled(false);
    TTreeNode* classNode = nullptr;
    auto finish = [&] {
        FullExpand(*tvExplore);
        if (classNode)
            tvExplore->setCurrentItem(classNode);
        tvExplore->setUpdatesEnabled(true);
    };
    try {
        tvExplore->clear();
        SetTreeSortByCaption(false);
        if (FTable) {
            TTable& table = *FTable;
            TField& parent = table.FieldByName(fld::Parent);
            TField& key = table.FieldByName(fld::Key);
            TField& desc = table.FieldByName(fld::Desc);
            table.First();
            while (!table.Eof() && parent.AsInteger() == 0) {
                // Root folders always show the folder, whatever their record says.
                AppendExploreNode(nullptr, desc.AsString(), key.AsInteger(), img::RootFolder);
                table.Next();
            }
            if (TTreeNode* procedures = tvExplore->topLevelItem(2))
                AddChildNodes(procedures);
            if (TTreeNode* constVar = tvExplore->topLevelItem(1))
                AddChildNodes(constVar);
            if (TTreeNode* classes = tvExplore->topLevelItem(0))
                classNode = AddChildNodes(classes);
            if (classNode) {
                AddChildNodes(classNode);
                for (int i = 0; i < 4 && i < classNode->childCount(); ++i) {
                    TTreeNode* section = classNode->child(i);
                    AddChildNodes(section);
                    AlphaSort(section);
                }
            }
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

TTreeNode* TfrmMain::AddChildNodes(TTreeNode* N) {
    if (!FTable || !N)
        return nullptr;
    TTable& table = *FTable;
    TField& parent = table.FieldByName(fld::Parent);
    TField& key = table.FieldByName(fld::Key);
    TField& desc = table.FieldByName(fld::Desc);
    TField& image = table.FieldByName(fld::ImgIndex);
    const int folderKey = NodeKey(N);
    // Appended in one go: a folder may hold thousands of declarations.
    QList<TTreeNode*> children;
    for (table.First(); !table.Eof(); table.Next()) {
        if (parent.AsInteger() == folderKey)
            children.append(NewNode(desc.AsString(), key.AsInteger(), image.AsInteger()));
    }
    if (children.isEmpty())
        return nullptr;
    N->addChildren(children);
    if (FTreeSortByCaption)
        AlphaSort(N);
    return children.last();
}
