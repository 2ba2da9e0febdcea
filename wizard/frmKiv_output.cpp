// Unit assembly, View Output, Export and the module hand-off.
#include "wizard/frmKiv.h"

#include "core/Fields.h"
#include "core/TextStream.h"
#include "core/UnitAssembly.h"
#include "platform/Errors.h"
#include "platform/Prompts.h"
#include "platform/ToolsApi.h"
#include "wizard/CodeEditor.h"
#include "wizard/ModCreator.h"
#include "wizard/TreeNodes.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QTreeWidget>

namespace {

// The first steps of both output commands: pending code saved or dropped, then the unit in
// the editor, read-only, with the class node selected.
void ShowUnit(TfrmMain& form, QObject* Sender) {
    form.SaveCodeChanges(Sender);
    form.SetModified(false);
    if (TTreeNode* classes = ClassesNode(*form.tvExplore))
        form.tvExplore->setCurrentItem(classes);
    const QString unit = form.GetOutputCode();
    form.memoCode->SetCodeText(unit);
    form.memoCode->setReadOnly(true);
}

} // namespace

QString TfrmMain::GetOutputCode() {
    if (!FTable)
        return {};
    QStringList items;
    QStringList codeList;
    items << Format(QStringLiteral("unit %s;"), {FUnitName}) << QString();
    if (const QString mode = QString::fromLatin1(TargetPieces(FTarget).ModeLine); !mode.isEmpty())
        items << mode << QString();
    items << QStringLiteral("interface") << QString() << GetUsesClause();

    TTreeNode* constVar = ConstVarNode(*tvExplore);
    if (constVar && constVar->childCount() > 0) {
        items << QStringLiteral("const");
        GetData(constVar, items, codeList);
        items << QString();
    }

    items << QStringLiteral("type");
    QStringList typeDeclarations;
    TField& declareType = FTable->FieldByName(fld::DeclareType);
    for (FTable->First(); !FTable->Eof(); FTable->Next()) {
        if (declareType.AsInteger() == dtType)
            typeDeclarations << FTable->FieldByName(fld::Declaration).AsString();
    }
    AppendTypeDeclarations(typeDeclarations, items);

    items << Format(QStringLiteral("  %s = class(%s)"), {FCompClassName, FAncestorName});
    struct SectionHeading {
        TSection Section;
        const char* Line;
        const char* Comment;
    };
    static constexpr SectionHeading headings[] = {
        {TSection::Private, "  private", "    { Private Declarations }"},
        {TSection::Protected, "  protected", "    { Protected Declarations }"},
        {TSection::Public, "  public", "    { Public Declarations }"},
        {TSection::Published, "  published", "    { Published Declarations }"},
    };
    for (const SectionHeading& h : headings) {
        items << QString::fromLatin1(h.Line) << QString::fromLatin1(h.Comment);
        GetData(SectionNode(*tvExplore, h.Section), items, codeList);
    }
    items << QStringLiteral("  end;") << QString() << QStringLiteral("procedure Register;")
          << QString() << QStringLiteral("implementation") << QString();

    // Each procedure is selected as a click would, which moves the cursor to its record.
    if (TTreeNode* procedures = ProceduresNode(*tvExplore)) {
        for (int i = 0; i < procedures->childCount(); ++i) {
            TTreeNode* node = procedures->child(i);
            tvExplore->setCurrentItem(node);
            if (!LocateKey(NodeKey(node)))
                continue;
            const QString code = FTable->FieldByName(fld::Code).AsString();
            if (!code.isEmpty())
                codeList << code;
        }
    }
    // The implementation block joined into the unit in one go: each code followed by a line
    // break, and the block by one more, as the block's own item would be.
    items.reserve(items.size() + codeList.size() + 2);
    items << codeList << QString() << QStringLiteral("end.");

    if (TTreeNode* classNode = ClassNode(*tvExplore))
        tvExplore->setCurrentItem(classNode);
    return JoinLines(items);
}

QString TfrmMain::GetUsesClause() {
    return UsesClause(FAncestorClass, FTarget);
}

void TfrmMain::GetData(TTreeNode* Node, QStringList& DeclList, QStringList& CodeList) {
    if (!Node || Node->childCount() == 0 || !FTable)
        return;
    const int parent = NodeKey(Node);
    std::vector<TDecRecord> records;
    records.reserve(static_cast<size_t>(Node->childCount())); // one node per record, as a rule
    TField& parentField = FTable->FieldByName(fld::Parent);
    // In the order by Parent a folder's records stand together, in table order: they run from
    // the first of them to the first record of another folder. A pass over the whole table for
    // each folder made the unit of a large project cost more than opening it.
    const bool byParent = FTable->IndexName() == fld::ParentIndex;
    const bool found = byParent ? FTable->Locate(fld::Parent, parent) : (FTable->First(), true);
    for (; found && !FTable->Eof(); FTable->Next()) {
        if (parentField.AsInteger() == parent)
            records.push_back(CurrentDecRecord(*FTable));
        else if (byParent)
            break;
    }
    AppendFolderData(records, DeclList, CodeList);
}

void TfrmMain::BuildUnit() {
    // Without an IDE the unit would be lost once the window closes; the error keeps it open.
    if (!ToolServices)
        throw Exception(QStringLiteral("There is no IDE to take the unit."));
    auto* creator = new TModCreator;
    const auto freeCreator = qScopeGuard([creator] { creator->Release(); });
    if (TIModuleInterface* module = ToolServices->ModuleCreate(creator, ExportModuleFlags))
        module->Release();
}

void TfrmMain::btnViewOutputClick(QObject* Sender) {
    ShowUnit(*this, Sender);
}

void TfrmMain::btnOutToDelphiClick(QObject* Sender) {
    IOTAActionServices* actions =
        BorlandIDEServices ? BorlandIDEServices->ActionServices() : nullptr;
    ShowUnit(*this, Sender);
    if (QFileInfo::exists(FUnitFileName)) {
        switch (ConfirmYesNoCancel(
            FUnitFileName + QStringLiteral(" already exists. Do you want to replace it?"), mrNo)) {
        case mrYes:
            BuildUnit();
            break;
        case mrNo:
            if (actions)
                actions->OpenFile(FUnitFileName);
            break;
        default:
            return;
        }
    } else {
        BuildUnit();
    }
    close();
}
