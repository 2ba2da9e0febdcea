#pragma once

// A new component project in a real declaration table, written and shown by New Project's own
// steps past its dialog, for tests of everything that works on an open project.

#include "wizard/frmKiv.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class QTreeWidget;

// Creates an empty declaration table at path (its directory must exist) and makes it the
// form's open table. Fails the running test when the table cannot be created.
void OpenNewTable(TfrmMain& form, const QString& path);

// Into the form's open table: sets the wizard state the New Project dialog would (class name,
// ancestor, palette page "Samples", unit file beside the table, target), then writes and shows
// the project as New Project does (TfrmMain::WriteNewProject and ShowNewProject): its records,
// the tree, expanded, with the class node selected, the ancestor's lists and the project
// commands. The target's catalogue finds the ancestor and gives the event types.
void WriteNewProjectTree(TfrmMain& form, const QString& className, const QString& ancestor,
                         TTarget target = tgVcl);

// The form's fixed folders (wizard/TreeNodes), for short.
TTreeNode* ClassesNode(const TfrmMain& form);
TTreeNode* ConstVarNode(const TfrmMain& form);
TTreeNode* ProceduresNode(const TfrmMain& form);
TTreeNode* ClassNode(const TfrmMain& form);
// 0 Private, 1 Protected, 2 Public, 3 Published.
TTreeNode* SectionNode(const TfrmMain& form, int index);

// The first node with this caption, in pre-order; null when there is none.
TTreeNode* FindNode(const QTreeWidget& tree, const QString& caption);
// The captions of node's children, in order.
QStringList ChildCaptions(const TTreeNode* node);
// Every node in pre-order as "<indent>caption [key, image]", two blanks of indent per level.
QStringList TreeDump(const QTreeWidget& tree);

// A main window holding a new project "TMyEdit: TEdit" (or the class given) whose table is
// <temp dir>/Comp dir ü/<unit name>.DB: a directory name with a blank and a non-ASCII letter.
struct ProjectFixture {
    explicit ProjectFixture(const QString& className = QStringLiteral("TMyEdit"),
                            const QString& ancestor = QStringLiteral("TEdit"),
                            TTarget target = tgVcl);
    QTemporaryDir Temp;
    QString Dir;    // ends in "/"
    QString DbPath; // the table's full path
    TfrmMain Form;
};
