/*
 * Builds an open component project for tests and reads the resulting tree back as text. The
 * fixture's constructor makes a directory inside its temporary folder, has OpenNewTable put a
 * fresh table into the form's state, then lets WriteNewProjectTree fill in that state and run the
 * form's own write and show steps. The table must come first, because the project's directory is
 * taken from it. Lookups and dumps then walk the form's tree recursively.
 */
#include "support/ProjectFixture.h"

#include "core/UnitNames.h"
#include "wizard/TreeNodes.h"
#include "wizard/frmKiv.h"

#include <QDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Leaves node itself out, so the invisible root gets no line: its children are written at depth 0,
// and a node two levels below them gets 2 * 2 = 4 blanks.
void Dump(const QTreeWidgetItem* node, int depth, QStringList& out) {
    for (int i = 0; i < node->childCount(); ++i) {
        const QTreeWidgetItem* child = node->child(i);
        out << QStringLiteral("%1%2 [%3, %4]")
                   .arg(QString(depth * 2, QLatin1Char(' ')), child->text(0))
                   .arg(NodeKey(child))
                   .arg(NodeImage(child));
        Dump(child, depth + 1, out);
    }
}

TTreeNode* Find(QTreeWidgetItem* node, const QString& caption) {
    for (int i = 0; i < node->childCount(); ++i) {
        QTreeWidgetItem* child = node->child(i);
        if (child->text(0) == caption)
            return child;
        if (TTreeNode* found = Find(child, caption))
            return found;
    }
    return nullptr;
}

} // namespace

void OpenNewTable(TfrmMain& form, const QString& path) {
    std::unique_ptr<TTable> table = form.CreateNewDB(path);
    ASSERT_TRUE(table) << "cannot create " << path.toStdString();
    form.State().FTable = std::move(table);
}

void WriteNewProjectTree(TfrmMain& form, const QString& className, const QString& ancestor,
                         TTarget target) {
    TWizardState& probe = form.State();
    // Still needed after OpenNewTable: a failed ASSERT there leaves only that function, so the
    // fixture's constructor carries on to this call with no table.
    ASSERT_TRUE(probe.FTable) << "no open table";
    const QString dir = probe.FTable->DatabaseName();
    probe.FCompClassName = className;
    probe.FAncestorName = ancestor;
    probe.FPaletteName = QStringLiteral("Samples");
    probe.FUnitName = UnitNameOf(className);
    probe.FDefDir = dir;
    probe.FDefFileName = probe.FUnitName + QStringLiteral(".DB");
    // Joined without a separator, so dir has to end in one.
    probe.FUnitFileName = dir + probe.FUnitName + QStringLiteral(".pas");
    form.SetTarget(target);
    probe.FAncestorClass = GetClass(target, ancestor); // as New Project finds it

    // A failed write returns here, so a project that was not written is never shown.
    ASSERT_TRUE(form.WriteNewProject());
    form.ShowNewProject();
}

TTreeNode* ClassesNode(const TfrmMain& form) {
    return ClassesNode(*form.tvExplore);
}
TTreeNode* ConstVarNode(const TfrmMain& form) {
    return ConstVarNode(*form.tvExplore);
}
TTreeNode* ProceduresNode(const TfrmMain& form) {
    return ProceduresNode(*form.tvExplore);
}
TTreeNode* ClassNode(const TfrmMain& form) {
    return ClassNode(*form.tvExplore);
}
TTreeNode* SectionNode(const TfrmMain& form, int index) {
    return SectionNode(*form.tvExplore, static_cast<TSection>(index));
}

TTreeNode* FindNode(const QTreeWidget& tree, const QString& caption) {
    return Find(tree.invisibleRootItem(), caption);
}

QStringList ChildCaptions(const TTreeNode* node) {
    QStringList captions;
    // Testing node in the loop condition makes a null node give an empty list.
    for (int i = 0; node && i < node->childCount(); ++i)
        captions << node->child(i)->text(0);
    return captions;
}

QStringList TreeDump(const QTreeWidget& tree) {
    QStringList out;
    Dump(tree.invisibleRootItem(), 0, out);
    return out;
}

ProjectFixture::ProjectFixture(const QString& className, const QString& ancestor, TTarget target) {
    Dir = Temp.path() + QStringLiteral("/Comp dir \u00fc/");
    QDir().mkpath(Dir);
    DbPath = Dir + UnitNameOf(className) + QStringLiteral(".DB");
    OpenNewTable(Form, DbPath);
    WriteNewProjectTree(Form, className, ancestor, target);
}
