// Writes declarations through the main window's own record writers until it is killed, for the
// tests that kill a wizard in the middle of its posts.
//
//     post_burst <table path> <seed>
//
// Opens the project through Open Project (or makes a new one when it cannot be opened), prints
// "ready", then writes without end: declarations added under a folder, code saved from the
// editor, declarations deleted and, now and then, a New Project over the same file. Before each
// write it prints what the file is to hold once the write is done, and after it returns what it
// holds:
//
//     begin insert <digest>   ok <key> <digest>
//     begin edit <key> <digest>   ok <key> <digest>
//     begin delete <key>   gone <key>
//     begin new   new
//
// A digest covers every field but the Key (support/RecordDigest.h). A write the window refuses,
// or a digest that is not what was announced, is printed as "error <text>" and ends the process
// with status 1.
#include "support/HelperProgram.h"
#include "support/RecordDigest.h"
#include "support/ScriptedModal.h"
#include "support/ScriptedPrompter.h"
#include "wizard/frmKiv.h"

#include "core/UnitNames.h"
#include "wizard/CodeEditor.h"
#include "wizard/TreeNodes.h"

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

ScriptedPrompter* Prompts = nullptr;

[[noreturn]] void Die(const QString& text) {
    std::printf("error %s\n", text.toUtf8().constData());
    std::fflush(stdout);
    std::exit(1);
}

void Say(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

void CheckNoErrors() {
    if (Prompts->Count(PromptKind::Error) > 0)
        Die(Prompts->Texts(PromptKind::Error).join(u'|'));
}

class Burst {
public:
    Burst(const QString& path, unsigned seed) : FPath(path), FRandom(seed) {}

    void Open() {
        Prompts->AnswerOpenFile(FPath);
        F.btnOpenClick(F.btnOpen);
        Prompts->Clear();
        Prompts->ClearAnswers();
        if (!Probe().FTable)
            NewProject();
    }

    void Run() {
        for (;;) {
            const int dice = Pick(0, 99);
            if (dice < 2)
                NewProject();
            else if (dice < 17)
                SaveCode();
            else if (dice < 30)
                Delete();
            else
                Insert();
        }
    }

private:
    TfrmMain F;
    QString FPath;
    std::mt19937 FRandom;
    int FSerial = 0;

    TWizardState& Probe() { return F.State(); }
    TTable& Table() { return *Probe().FTable; }

    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(FRandom); }

    // Texts of every kind the editor and the dialogs let through: quotes, backslashes, letters
    // beyond ASCII, line breaks, and some long enough to spill over the file's pages.
    QString Text(int maxLength) {
        static const QString pieces[] = {
            QStringLiteral("begin"),      QStringLiteral("'quoted'"),
            QStringLiteral("\"double\""), QStringLiteral("back\\slash"),
            QStringLiteral("äöü ß"),      QStringLiteral("Ωμέγα"),
            QStringLiteral("\r\n"),       QStringLiteral("; DROP TABLE declarations; --"),
            QStringLiteral("end;"),       QStringLiteral("\t")};
        const int length = Pick(0, maxLength);
        QString text;
        while (text.size() < length)
            text += pieces[Pick(0, std::size(pieces) - 1)];
        return text.left(length);
    }

    // The nodes that hold a declaration: the children of the sections and of Const/Var.
    std::vector<TTreeNode*> Declarations() {
        std::vector<TTreeNode*> nodes;
        const auto collect = [&](TTreeNode* folder) {
            if (!folder)
                return;
            for (int i = 0; i < folder->childCount(); ++i)
                nodes.push_back(folder->child(i));
        };
        if (TTreeNode* classNode = ClassNode(*F.tvExplore)) {
            for (const TSection s : AllSections)
                collect(SectionNode(classNode, s));
        }
        collect(ConstVarNode(*F.tvExplore));
        return nodes;
    }

    // After a write: the record it left current, which must be the one announced.
    void Confirm(const QString& announced) {
        CheckNoErrors();
        const QString digest = CurrentRecordDigest(Table());
        if (digest != announced)
            Die(QStringLiteral("the record written is %1, not %2").arg(digest, announced));
        Say(QStringLiteral("ok %1 %2").arg(Table().FieldByName(fld::Key).AsInteger()).arg(digest));
    }

    void Insert() {
        TTreeNode* folder = nullptr;
        if (TTreeNode* classNode = ClassNode(*F.tvExplore))
            folder = SectionNode(classNode, AllSections[Pick(0, 3)]);
        if (Pick(0, 5) == 0 || !folder)
            folder = ConstVarNode(*F.tvExplore);
        if (!folder)
            return NewProject();
        TDecRecord r;
        r.ParentKey = Pick(0, 3) == 0 ? -1 : 0;
        r.ImgIndex = Pick(0, 1) ? img::WriteMember : img::Field;
        r.DeclareType = static_cast<TDecType>(Pick(0, 9));
        r.Name = QStringLiteral("P%1%2").arg(++FSerial).arg(Text(20));
        r.Desc = r.Name + QStringLiteral(": ") + Text(200);
        r.Parameters = Text(30);
        r.DataType = Text(20);
        r.DefaultValue = Text(30);
        r.MsgConstant = Pick(0, 1) ? Pick(1, MsgConstantLimit) : 0;
        r.Declaration = Text(300);
        r.Code = Pick(0, 9) == 0 ? Text(20000) : Text(600);
        TDecRecord stored = r;
        stored.Parent = NodeKey(folder);
        const QString digest = RecordDigest(stored);
        Say(QStringLiteral("begin insert ") + digest);
        if (!F.AddDecNode(folder, r))
            Die(QStringLiteral("AddDecNode wrote nothing"));
        Confirm(digest);
    }

    void SaveCode() {
        std::vector<TTreeNode*> nodes;
        for (TTreeNode* node : Declarations()) {
            if (NodeImage(node) == img::WriteMember || NodeImage(node) == img::ReadMember)
                nodes.push_back(node);
        }
        if (nodes.empty())
            return Insert();
        TTreeNode* node = nodes[static_cast<size_t>(Pick(0, static_cast<int>(nodes.size()) - 1))];
        // Selecting the node the tree already has selected changes nothing; choosing it again
        // does, as a click on it would after the cursor moved.
        if (F.tvExplore->currentItem() == node)
            F.tvExploreChange(F.tvExplore, node);
        else
            F.tvExplore->setCurrentItem(node);
        CheckNoErrors();
        if (Table().FieldByName(fld::Key).AsInteger() != NodeKey(node))
            Die(QStringLiteral("selecting a node did not make its record current"));
        F.memoCode->SetCodeText(Text(Pick(0, 9) == 0 ? 20000 : 800));
        TDecRecord edited = CurrentDecRecord(Table());
        edited.Code = F.memoCode->CodeText();
        const QString digest = RecordDigest(edited);
        Say(QStringLiteral("begin edit %1 %2").arg(NodeKey(node)).arg(digest));
        F.SaveCodeChanges(F.btnSaveChanges);
        Confirm(digest);
    }

    void Delete() {
        const std::vector<TTreeNode*> nodes = Declarations();
        if (nodes.size() < 5)
            return Insert();
        TTreeNode* node = nodes[static_cast<size_t>(Pick(0, static_cast<int>(nodes.size()) - 1))];
        const int key = NodeKey(node);
        if (!Table().Locate(fld::Key, key))
            Die(QStringLiteral("no record for node %1").arg(key));
        Say(QStringLiteral("begin delete %1").arg(key));
        Table().Delete();
        delete node;
        Say(QStringLiteral("gone %1").arg(key));
    }

    // The writes of New Project, in its order, each announced.
    void NewProject() {
        TWizardState& probe = Probe();
        const QFileInfo info(FPath);
        probe.FCompClassName = QStringLiteral("TBurst");
        probe.FAncestorName = QStringLiteral("TEdit");
        probe.FPaletteName = QStringLiteral("Samples");
        probe.FUnitName = UnitNameOf(probe.FCompClassName);
        probe.FDefDir = info.absolutePath() + QLatin1Char('/');
        probe.FDefFileName = info.fileName();
        probe.FUnitFileName = probe.FDefDir + probe.FUnitName + QStringLiteral(".pas");

        Say(QStringLiteral("begin new"));
        F.CloseDB();
        probe.FTable = F.CreateNewDB(FPath);
        CheckNoErrors();
        if (!probe.FTable)
            Die(QStringLiteral("the project could not be created"));
        Say(QStringLiteral("new"));

        const TNewProjectRecords records = NewProjectRecords(F.State());
        const auto announce = [&](TDecRecord r, int parent) {
            r.Parent = parent;
            const QString digest = RecordDigest(r);
            Say(QStringLiteral("begin insert ") + digest);
            return digest;
        };
        for (const TDecRecord& folder : records.RootFolders) {
            const QString digest = announce(folder, 0);
            F.AddFolder(nullptr, 0, folder.ImgIndex, folder.Name);
            Confirm(digest);
        }
        QString digest = announce(records.Register, NodeKey(ProceduresNode(*F.tvExplore)));
        F.AddDecNode(ProceduresNode(*F.tvExplore), records.Register);
        Confirm(digest);
        TDecRecord classRecord = records.ClassRecord;
        digest = announce(classRecord, NodeKey(ClassesNode(*F.tvExplore)));
        TTreeNode* classNode =
            F.AddClassNode(ClassesNode(*F.tvExplore), classRecord.ImgIndex, classRecord.Desc);
        Confirm(digest);
        for (const TDecRecord& section : records.Sections) {
            digest = announce(section, NodeKey(classNode));
            F.AddFolder(classNode, NodeKey(classNode), section.ImgIndex, section.Name);
            Confirm(digest);
        }
        SortTree(*F.tvExplore);
        const std::pair<const TDecRecord*, TSection> members[] = {
            {&records.Create, TSection::Public},
            {&records.Destroy, TSection::Public},
            {&records.Loaded, TSection::Protected}};
        for (const auto& [member, section] : members) {
            TTreeNode* folder = SectionNode(classNode, section);
            digest = announce(*member, NodeKey(folder));
            F.AddDecNode(folder, *member);
            Confirm(digest);
        }
    }
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::puts("error usage: post_burst <table path> <seed>");
        return 1;
    }
    THelperProgram program(argc, argv);
    Prompts = &program.Prompts();

    Burst burst(QString::fromLocal8Bit(argv[1]),
                static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)));
    burst.Open();
    Say(QStringLiteral("ready"));
    burst.Run();
}
