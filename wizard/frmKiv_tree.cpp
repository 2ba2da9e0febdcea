// Tree building: every record is written together with its node.
#include "wizard/frmKiv.h"

#include "platform/Prompts.h"
#include "wizard/CodeEditor.h"
#include "wizard/TreeNodes.h"

#include <QLabel>
#include <QTreeWidget>

namespace {

const QString fParent = QStringLiteral("Parent");
const QString fParentKey = QStringLiteral("ParentKey");
const QString fImgIndex = QStringLiteral("ImgIndex");
const QString fDeclareType = QStringLiteral("DeclareType");
const QString fDesc = QStringLiteral("Desc");
const QString fName = QStringLiteral("Name");
const QString fParameters = QStringLiteral("Parameters");
const QString fDataType = QStringLiteral("DataType");
const QString fDefaultValue = QStringLiteral("DefaultValue");
const QString fMsgConstant = QStringLiteral("MsgConstant");
const QString fDeclaration = QStringLiteral("Declaration");
const QString fCode = QStringLiteral("Code");
const QString fKey = QStringLiteral("Key");

// The class record hangs under "Classes", the first record of every project.
constexpr int ClassesKey = 1;

// What a text field will hold once posted: the engine cuts texts to the field's size.
QString AsStored(const QString& fieldName, const QString& text) {
    for (const TFieldDef& def : DeclarationFieldDefs()) {
        if (def.Name == fieldName && def.DataType == TFieldType::ftString && def.Size > 0)
            return text.left(def.Size);
    }
    return text;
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

void TfrmMain::CancelUnposted() noexcept {
    try {
        if (FTable && (FTable->State() == TDataSetState::dsInsert ||
                       FTable->State() == TDataSetState::dsEdit))
            FTable->Cancel();
    } catch (const std::exception&) {
        // The table is past saving; the error being reported is the one that matters.
    }
}

TTreeNode* TfrmMain::AddFolder(TTreeNode* ParentNode, int Parent, int ImgIndex,
                               const QString& Name) {
    if (!FTable)
        return nullptr;
    try {
        TTable& table = *FTable;
        table.Insert();
        table.FieldByName(fParent).SetAsInteger(Parent);
        table.FieldByName(fImgIndex).SetAsInteger(ImgIndex);
        table.FieldByName(fDesc).SetAsString(Name);
        table.FieldByName(fName).SetAsString(Name);
        table.Post();
        const int key = table.FieldByName(fKey).AsInteger();
        TTreeNode* node = AppendExploreNode(ParentNode, Name, key, ImgIndex);
        SetTreeSortByCaption(false);
        SetTreeSortByCaption(true);
        return node;
    } catch (const std::exception& e) {
        CancelUnposted();
        ErrorBox(ExceptionMessage(e));
        return nullptr;
    }
}

TTreeNode* TfrmMain::AddClassNode(TTreeNode* ParentNode, int ImgIndex, const QString& Desc) {
    if (!FTable)
        return nullptr;
    TTreeNode* node = nullptr;
    try {
        TTable& table = *FTable;
        table.Insert();
        table.FieldByName(fDataType).SetAsString(FAncestorName);
        table.FieldByName(fName).SetAsString(FCompClassName);
        table.FieldByName(fDefaultValue).SetAsString(FPaletteName);
        table.FieldByName(fParameters).SetAsString(FUnitFileName);
        table.FieldByName(fParent).SetAsInteger(ClassesKey);
        table.FieldByName(fDesc).SetAsString(Desc);
        table.FieldByName(fImgIndex).SetAsInteger(img::ClassNode);
        table.FieldByName(fDeclaration)
            .SetAsString(QStringLiteral("%1 = class(%2);").arg(FCompClassName, FAncestorName));
        table.Post();
        const int key = table.FieldByName(fKey).AsInteger();
        node = AppendExploreNode(ParentNode, Desc, key, ImgIndex);
    } catch (const std::exception& e) {
        CancelUnposted();
        ErrorBox(ExceptionMessage(e));
        return nullptr;
    }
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
    try {
        TTable& table = *FTable;
        table.Insert();
        table.FieldByName(fParent).SetAsInteger(NodeKey(ParentNode));
        table.FieldByName(fParentKey).SetAsInteger(ParentKey);
        table.FieldByName(fDeclareType).SetAsInteger(DecType);
        table.FieldByName(fName).SetAsString(Name);
        table.FieldByName(fDesc).SetAsString(Desc);
        table.FieldByName(fDataType).SetAsString(DataType);
        table.FieldByName(fDefaultValue).SetAsString(DefaultValue);
        table.FieldByName(fMsgConstant).SetAsInteger(MsgConstant);
        table.FieldByName(fParameters).SetAsString(Parameters);
        table.FieldByName(fDeclaration).SetAsString(Declaration);
        table.FieldByName(fImgIndex).SetAsInteger(ImgIndex);
        table.FieldByName(fCode).SetAsString(Code);
        lblDeclaration->setText(AsStored(fDeclaration, Declaration));
        memoCode->SetCodeText(Code);
        table.Post();
        const int key = table.FieldByName(fKey).AsInteger();
        return AppendExploreNode(ParentNode, Desc, key, ImgIndex);
    } catch (const std::exception& e) {
        CancelUnposted();
        ErrorBox(ExceptionMessage(e));
        return nullptr;
    }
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
            TField& parent = table.FieldByName(fParent);
            TField& key = table.FieldByName(fKey);
            TField& desc = table.FieldByName(fDesc);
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
    TField& parent = table.FieldByName(fParent);
    TField& key = table.FieldByName(fKey);
    TField& desc = table.FieldByName(fDesc);
    TField& image = table.FieldByName(fImgIndex);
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
