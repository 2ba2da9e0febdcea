// Tree building: every record is written together with its node.
#include "wizard/frmKiv.h"

#include "core/Fields.h"
#include "core/Project.h"
#include "core/RecordEdit.h"
#include "platform/Prompts.h"
#include "wizard/CodeEditor.h"
#include "wizard/TreeNodes.h"

#include <QLabel>
#include <QTreeWidget>

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// The class record hangs under "Classes", the first record of every project.
constexpr int ClassesKey = 1;

// A new node for every record under folderKey, in table order, with its caption.
struct TChildNode {
    QString Caption;
    TTreeNode* Node;
};
std::vector<TChildNode> ChildNodes(TTable& table, int folderKey) {
    std::vector<TChildNode> children;
    TProject(table).VisitChildren(folderKey, [&](const TRecordView& r) {
        const QString caption = r.Desc();
        children.push_back({caption, NewNode(caption, r.Key(), r.ImgIndex())});
    });
    return children;
}

// What a node shows of a record.
struct TNodeRow {
    int Key;
    int Image;
    QString Caption;
};
// Every record's node row by its Parent, in table order, from one pass over the table: a
// project of many thousands is not walked once per folder.
std::unordered_map<int, std::vector<TNodeRow>> RowsByParent(TTable& table) {
    TField& parent = table.FieldByName(fld::Parent);
    TField& key = table.FieldByName(fld::Key);
    TField& desc = table.FieldByName(fld::Desc);
    TField& image = table.FieldByName(fld::ImgIndex);
    std::unordered_map<int, std::vector<TNodeRow>> rows;
    std::vector<TNodeRow>* run = nullptr;
    int runParent = 0;
    for (table.First(); !table.Eof(); table.Next()) {
        // The table is in Parent order: a folder's records follow each other.
        const int p = parent.AsInteger();
        if (!run || p != runParent) {
            run = &rows[p];
            runParent = p;
        }
        run->push_back({key.AsInteger(), image.AsInteger(), desc.AsString()});
    }
    return rows;
}

std::vector<TChildNode> ChildNodes(std::unordered_map<int, std::vector<TNodeRow>>& rows,
                                   int folderKey) {
    std::vector<TChildNode> children;
    const auto found = rows.find(folderKey);
    if (found == rows.end())
        return children;
    children.reserve(found->second.size());
    for (const TNodeRow& row : found->second)
        children.push_back({row.Caption, NewNode(row.Caption, row.Key, row.Image)});
    return children;
}

// Appended in one go: a folder may hold thousands of declarations. Sorted, they go in in
// caption order, as a stable sort of the folder (AlphaSort) would leave them; the captions
// are compared as read from the table, not read back from the nodes.
void AppendChildren(TTreeNode* folder, std::vector<TChildNode>& children, bool sorted) {
    QList<TTreeNode*> nodes;
    nodes.reserve(static_cast<qsizetype>(children.size()));
    if (sorted) {
        // A caption of ASCII letters is folded once, not at each of its many comparisons; the
        // folded bytes compare as CaptionLess compares the captions.
        struct TSortKey {
            std::string Folded;
            bool Ascii = true;
            const TChildNode* Child;
        };
        std::vector<TSortKey> keys;
        keys.reserve(children.size());
        for (const TChildNode& child : children) {
            TSortKey key{{}, true, &child};
            key.Folded.reserve(static_cast<size_t>(child.Caption.size()));
            for (const QChar c : child.Caption) {
                const char16_t u = c.unicode();
                if (u >= 0x80) {
                    key.Ascii = false;
                    break;
                }
                key.Folded.push_back(static_cast<char>(u >= u'A' && u <= u'Z' ? u + 32 : u));
            }
            keys.push_back(std::move(key));
        }
        std::stable_sort(keys.begin(), keys.end(), [](const TSortKey& a, const TSortKey& b) {
            return a.Ascii && b.Ascii ? a.Folded < b.Folded
                                      : CaptionLess(a.Child->Caption, b.Child->Caption);
        });
        for (const TSortKey& key : keys)
            nodes.append(key.Child->Node);
    } else {
        for (const TChildNode& child : children)
            nodes.append(child.Node);
    }
    folder->addChildren(nodes);
}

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

TTreeNode* TfrmMain::WriteRecordAndNode(const std::function<TTreeNode*()>& write) {
    if (FInCommand)
        return write();
    // A record that did not reach the table gets no node; its TRecordEdit has cancelled what
    // was left of it.
    try {
        return write();
    } catch (...) {
        ErrorBox(CurrentExceptionMessage());
        return nullptr;
    }
}

bool TfrmMain::WriteCommand(const std::function<void()>& writes) {
    if (!FTable)
        return false;
    FInCommand = true;
    try {
        TTableTransaction transaction(*FTable);
        writes();
        transaction.Commit();
    } catch (...) {
        FInCommand = false;
        // The rolled-back records' nodes go with them.
        RestoreTree();
        ErrorBox(CurrentExceptionMessage());
        return false;
    }
    FInCommand = false;
    return true;
}

TTreeNode* TfrmMain::AddFolder(TTreeNode* ParentNode, int Parent, int ImgIndex,
                               const QString& Name) {
    if (!FTable)
        return nullptr;
    return WriteRecordAndNode([&] {
        TRecordEdit record(*FTable, TRecordEdit::Insert);
        record.Field(fld::Parent).SetAsInteger(Parent);
        record.Field(fld::ImgIndex).SetAsInteger(ImgIndex);
        record.Field(fld::Desc).SetAsString(Name);
        record.Field(fld::Name).SetAsString(Name);
        record.Post();
        const int key = record.Field(fld::Key).AsInteger();
        TTreeNode* node = AppendExploreNode(ParentNode, Name, key, ImgIndex);
        // Not a no-op: switching the sort on re-sorts every level, also the nodes appended while
        // it was off (AddClassNode leaves it off), and leaves it on.
        SetTreeSortByCaption(false);
        SetTreeSortByCaption(true);
        return node;
    });
}

TTreeNode* TfrmMain::AddClassNode(TTreeNode* ParentNode, int ImgIndex, const QString& Desc) {
    if (!FTable)
        return nullptr;
    TTreeNode* node = WriteRecordAndNode([&] {
        const TDecRecord r = ClassRecordOf(State(), Desc);
        TRecordEdit record(*FTable, TRecordEdit::Insert);
        record.Field(fld::DataType).SetAsString(r.DataType);
        record.Field(fld::Name).SetAsString(r.Name);
        record.Field(fld::DefaultValue).SetAsString(r.DefaultValue);
        record.Field(fld::Parameters).SetAsString(r.Parameters);
        record.Field(fld::Parent).SetAsInteger(ClassesKey);
        record.Field(fld::Desc).SetAsString(r.Desc);
        record.Field(fld::ImgIndex).SetAsInteger(r.ImgIndex);
        record.Field(fld::Declaration).SetAsString(r.Declaration);
        if (!r.Code.isEmpty())
            record.Field(fld::Code).SetAsString(r.Code);
        record.Post();
        const int key = record.Field(fld::Key).AsInteger();
        return AppendExploreNode(ParentNode, Desc, key, ImgIndex);
    });
    if (!node)
        return nullptr;
    // Selecting runs the tree's handlers, which report their own errors.
    tvExplore->setCurrentItem(node);
    SetTreeSortByCaption(false);
    return node;
}

TTreeNode* TfrmMain::AddDecNode(TTreeNode* ParentNode, const TDecRecord& Record) {
    if (!FTable || !ParentNode)
        return nullptr;
    return WriteRecordAndNode([&] {
        TRecordEdit record(*FTable, TRecordEdit::Insert);
        record.Field(fld::Parent).SetAsInteger(NodeKey(ParentNode));
        record.Field(fld::ParentKey).SetAsInteger(Record.ParentKey);
        record.Field(fld::DeclareType).SetAsInteger(Record.DeclareType);
        record.Field(fld::Name).SetAsString(Record.Name);
        record.Field(fld::Desc).SetAsString(Record.Desc);
        record.Field(fld::DataType).SetAsString(Record.DataType);
        record.Field(fld::DefaultValue).SetAsString(Record.DefaultValue);
        record.Field(fld::MsgConstant).SetAsInteger(Record.MsgConstant);
        record.Field(fld::Parameters).SetAsString(Record.Parameters);
        record.Field(fld::Declaration).SetAsString(Record.Declaration);
        record.Field(fld::ImgIndex).SetAsInteger(Record.ImgIndex);
        record.Field(fld::Code).SetAsString(Record.Code);
        lblDeclaration->setText(StoredText(fld::Declaration, Record.Declaration));
        memoCode->SetCodeText(Record.Code);
        FCodeKey = 0; // until the record has a Key
        record.Post();
        const int key = record.Field(fld::Key).AsInteger();
        FCodeKey = key;
        return AddRecordNode(ParentNode, Record, key);
    });
}

TTreeNode* TfrmMain::AddRecordNode(TTreeNode* ParentNode, const TDecRecord& Record, int Key) {
    if (!ParentNode || Key == 0)
        return nullptr;
    return AppendExploreNode(ParentNode, Record.Desc, Key, Record.ImgIndex);
}

TTreeNode* TfrmMain::AddDecNode(TTreeNode* ParentNode, TDecType DecType, const QString& Name,
                                const QString& Desc, const QString& DataType,
                                const QString& DefaultValue, const QString& Parameters,
                                const QString& Declaration, const QString& Code, int ImgIndex,
                                int MsgConstant, int ParentKey) {
    TDecRecord r;
    r.ParentKey = ParentKey;
    r.ImgIndex = ImgIndex;
    r.DeclareType = DecType;
    r.Desc = Desc;
    r.Name = Name;
    r.Parameters = Parameters;
    r.DataType = DataType;
    r.DefaultValue = DefaultValue;
    r.MsgConstant = MsgConstant;
    r.Declaration = Declaration;
    r.Code = Code;
    return AddDecNode(ParentNode, r);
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
            std::unordered_map<int, std::vector<TNodeRow>> rows = RowsByParent(table);
            // Root folders always show the folder, whatever their record says.
            if (const auto roots = rows.find(0); roots != rows.end()) {
                for (const TNodeRow& row : roots->second)
                    AppendExploreNode(nullptr, row.Caption, row.Key, img::RootFolder);
            }
            // A folder of the fixed shape gets its records' nodes in table order (the sort is
            // off); the last one appended, for "Classes" the class node.
            const auto fill = [&](TTreeNode* folder) -> TTreeNode* {
                if (!folder)
                    return nullptr;
                std::vector<TChildNode> children = ChildNodes(rows, NodeKey(folder));
                if (children.empty())
                    return nullptr;
                AppendChildren(folder, children, false);
                return children.back().Node;
            };
            fill(ProceduresNode(*tvExplore));
            fill(ConstVarNode(*tvExplore));
            classNode = fill(ClassesNode(*tvExplore));
            if (classNode) {
                fill(classNode);
                for (const TSection s : AllSections) {
                    if (TTreeNode* section = SectionNode(classNode, s)) {
                        // The section was empty: sorting before appending is AlphaSort.
                        std::vector<TChildNode> children = ChildNodes(rows, NodeKey(section));
                        AppendChildren(section, children, true);
                    }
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
    std::vector<TChildNode> children = ChildNodes(*FTable, NodeKey(N));
    if (children.empty())
        return nullptr;
    TTreeNode* last = children.back().Node;
    if (FTreeSortByCaption && N->childCount() == 0)
        AppendChildren(N, children, true);
    else {
        AppendChildren(N, children, false);
        if (FTreeSortByCaption)
            AlphaSort(N);
    }
    return last;
}
