#pragma once

// Small helpers over the explorer tree's nodes. A node carries its record's Desc as its
// caption, the record's Key in Qt::UserRole and its image index (the node's kind) in
// Qt::UserRole + 1; its icon is the picture of that index.

#include "core/DecType.h"

#include <array>

#include <QSet>
#include <QString>
#include <QTreeWidget>
#include <Qt>

class QTreeWidgetItem;

constexpr int NodeKeyRole = Qt::UserRole;
constexpr int NodeImageRole = Qt::UserRole + 1;

// The node's record Key; 0 for no node.
int NodeKey(const QTreeWidgetItem* node);
// The node's image index; -1 for no node or a node that carries none.
int NodeImage(const QTreeWidgetItem* node);
// Sets the image index and the picture shown for it (none for an index without a picture).
void SetNodeImage(QTreeWidgetItem* node, int imgIndex);

// The explorer tree. Its column is as wide as its widest shown node, as a column sized to its
// contents is, but each caption is measured once, when its node is made or its caption set,
// and not again whenever a node is added, moved or taken out; every shown node counts, not
// only the first thousand rows Qt would measure. Give it nodes made by NewNode.
class TExploreTree : public QTreeWidget {
public:
    explicit TExploreTree(QWidget* parent = nullptr);
    int sizeHintForColumn(int column) const override;

protected:
    void changeEvent(QEvent* event) override;

private:
    friend class TExploreNode;
    int CaptionWidth(const QString& caption) const;
    // What a node's icon and margins add to its caption's width; 0 until measured.
    mutable int FDecoration = 0;
    // Counts font and style changes; a width measured before the last one is measured again.
    int FGeneration = 0;
    // Per-letter advances of the tree's font for the letters of ASCII, 0 where not measured.
    mutable std::array<qreal, 128> FAdvances{};
};

// A node not yet in any tree.
QTreeWidgetItem* NewNode(const QString& caption, int key, int imgIndex);

// The order the tree keeps siblings in: alphabetical, ignoring case.
bool CaptionLess(const QString& a, const QString& b);

// Appends a new node as the last child of parent (at the tree's top level when parent is null).
// With sorted set, the node goes to its place in caption order instead: after every sibling
// whose caption does not sort after its own, as a stable sort of the appended node would put
// it. The siblings must already be in caption order then.
QTreeWidgetItem* AppendNode(QTreeWidget& tree, QTreeWidgetItem* parent, const QString& caption,
                            int key, int imgIndex, bool sorted);

// Stable sort of parent's children by caption, ignoring case; parent may be a tree's invisible
// root item. Nodes that are already in order are not touched, and the tree's current item,
// selection and expanded nodes are kept without any signal of the tree being emitted.
void AlphaSort(QTreeWidgetItem* parent);
// Puts parent's children into the order of their Keys, the order they were written in, as a
// rebuild from the table shows a folder that is not sorted by caption. Like AlphaSort it keeps
// the tree's current item, selection and expanded nodes and emits no signal of the tree.
void KeySort(QTreeWidgetItem* parent);
// Deletes every node whose Key is one of keys, with its nodes, emitting no signal of the tree:
// the caller makes current what is to be current then.
void RemoveNodesOfKeys(QTreeWidget& tree, const QSet<int>& keys);
// AlphaSort on every level of the tree.
void SortTree(QTreeWidget& tree);
// Expands every node.
void FullExpand(QTreeWidget& tree);

// The fixed folders of a project's tree, found by position: the root folders "Classes",
// "Const/Var" and "Procedures", the class node (the only child of "Classes") and its four
// section folders (TSection). Each group is in caption order, so no sort ever moves them. Null
// where the tree has no such node.
QTreeWidgetItem* ClassesNode(const QTreeWidget& tree);
QTreeWidgetItem* ConstVarNode(const QTreeWidget& tree);
QTreeWidgetItem* ProceduresNode(const QTreeWidget& tree);
QTreeWidgetItem* ClassNode(const QTreeWidget& tree);
QTreeWidgetItem* SectionNode(const QTreeWidget& tree, TSection section);
// The section folder under a given class node.
QTreeWidgetItem* SectionNode(const QTreeWidgetItem* classNode, TSection section);
