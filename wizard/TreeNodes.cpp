#include "wizard/TreeNodes.h"

#include "core/DecType.h"
#include "wizard/NodeImages.h"

#include <QItemSelectionModel>
#include <QList>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <algorithm>
#include <optional>

namespace {

bool NodeLess(const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
    return CaptionLess(a->text(0), b->text(0));
}

// The first child that sorts before the one above it; the child count when there is none.
int FirstOutOfOrder(const QTreeWidgetItem* parent) {
    const int n = parent->childCount();
    if (n < 2)
        return n;
    QString above = parent->child(0)->text(0);
    for (int i = 1; i < n; ++i) {
        QString caption = parent->child(i)->text(0);
        if (CaptionLess(caption, above))
            return i;
        above = std::move(caption);
    }
    return n;
}

// Taking nodes out of a view forgets which of them were expanded.
void CollectExpanded(const QTreeWidgetItem* node, QList<QTreeWidgetItem*>& expanded) {
    for (int i = 0; i < node->childCount(); ++i) {
        QTreeWidgetItem* child = node->child(i);
        if (child->childCount() == 0)
            continue;
        if (child->isExpanded())
            expanded.append(child);
        CollectExpanded(child, expanded);
    }
}

bool IsBelow(const QTreeWidgetItem* node, const QTreeWidgetItem* ancestor,
             const QTreeWidget& tree) {
    if (ancestor == tree.invisibleRootItem())
        return true;
    for (const QTreeWidgetItem* p = node->parent(); p; p = p->parent()) {
        if (p == ancestor)
            return true;
    }
    return false;
}

void SortBelow(QTreeWidgetItem* node) {
    AlphaSort(node);
    for (int i = 0; i < node->childCount(); ++i)
        SortBelow(node->child(i));
}

bool IsDeclarationImage(int image) {
    return image == img::Field || image == img::Property || image == img::ReadMember ||
           image == img::WriteMember;
}

} // namespace

int NodeKey(const QTreeWidgetItem* node) {
    return node ? node->data(0, NodeKeyRole).toInt() : 0;
}

int NodeImage(const QTreeWidgetItem* node) {
    if (!node)
        return -1;
    const QVariant image = node->data(0, NodeImageRole);
    return image.isValid() ? image.toInt() : -1;
}

void SetNodeImage(QTreeWidgetItem* node, int imgIndex) {
    // A declaration never holds nodes. Saying so keeps expandAll() from marking each of
    // thousands expanded, marks the view would otherwise go through whenever a node is added,
    // moved or taken out.
    const Qt::ItemFlags flags = node->flags();
    const Qt::ItemFlags wanted = IsDeclarationImage(imgIndex)
                                     ? flags | Qt::ItemNeverHasChildren
                                     : flags & ~Qt::ItemFlags(Qt::ItemNeverHasChildren);
    if (wanted != flags)
        node->setFlags(wanted);
    node->setData(0, NodeImageRole, imgIndex);
    const QList<QIcon>& images = NodeImages();
    node->setIcon(0, imgIndex >= 0 && imgIndex < images.size() ? images.at(imgIndex) : QIcon());
}

QTreeWidgetItem* NewNode(const QString& caption, int key, int imgIndex) {
    auto* node = new QTreeWidgetItem(QStringList{caption});
    node->setData(0, NodeKeyRole, key);
    SetNodeImage(node, imgIndex);
    return node;
}

bool CaptionLess(const QString& a, const QString& b) {
    // Sorting a folder of thousands compares each caption many times: letters of ASCII are
    // folded here, and the engine's folding takes over from the first one beyond ASCII, with
    // the same result.
    const qsizetype n = std::min(a.size(), b.size());
    const QChar* pa = a.constData();
    const QChar* pb = b.constData();
    for (qsizetype i = 0; i < n; ++i) {
        char16_t ca = pa[i].unicode();
        char16_t cb = pb[i].unicode();
        if (ca >= 0x80 || cb >= 0x80)
            return QStringView(a).mid(i).compare(QStringView(b).mid(i), Qt::CaseInsensitive) < 0;
        if (ca >= u'A' && ca <= u'Z')
            ca = static_cast<char16_t>(ca + (u'a' - u'A'));
        if (cb >= u'A' && cb <= u'Z')
            cb = static_cast<char16_t>(cb + (u'a' - u'A'));
        if (ca != cb)
            return ca < cb;
    }
    return a.size() < b.size();
}

QTreeWidgetItem* AppendNode(QTreeWidget& tree, QTreeWidgetItem* parent, const QString& caption,
                            int key, int imgIndex, bool sorted) {
    QTreeWidgetItem* under = parent ? parent : tree.invisibleRootItem();
    int position = under->childCount();
    if (sorted) {
        // Upper bound: the first sibling whose caption sorts after the new one.
        int low = 0;
        while (low < position) {
            const int mid = (low + position) / 2;
            if (CaptionLess(caption, under->child(mid)->text(0)))
                position = mid;
            else
                low = mid + 1;
        }
    }
    QTreeWidgetItem* node = NewNode(caption, key, imgIndex);
    under->insertChild(position, node);
    return node;
}

void AlphaSort(QTreeWidgetItem* parent) {
    if (!parent || parent->childCount() < 2)
        return;
    const int n = parent->childCount();
    const int outOfOrder = FirstOutOfOrder(parent);
    if (outOfOrder == n)
        return;
    QTreeWidget* tree = parent->treeWidget();
    if (outOfOrder == n - 1 && parent->child(n - 1)->childCount() == 0) {
        // Only the last child, a leaf, is out of place, as after a node was appended: a stable
        // sort puts it after every sibling whose caption does not sort after its own. Moving it
        // alone spares re-inserting thousands of siblings into the view.
        QTreeWidgetItem* last = parent->child(n - 1);
        const QString caption = last->text(0);
        int low = 0;
        int high = n - 1;
        while (low < high) {
            const int mid = (low + high) / 2;
            if (CaptionLess(caption, parent->child(mid)->text(0)))
                high = mid;
            else
                low = mid + 1;
        }
        std::optional<QSignalBlocker> blocker;
        bool wasCurrent = false;
        bool wasSelected = false;
        if (tree) {
            blocker.emplace(tree);
            wasCurrent = tree->currentItem() == last;
            wasSelected = last->isSelected();
        }
        parent->insertChild(low, parent->takeChild(n - 1));
        if (wasCurrent) {
            tree->setCurrentItem(last, 0,
                                 wasSelected ? QItemSelectionModel::ClearAndSelect
                                             : QItemSelectionModel::Clear);
        }
        return;
    }
    if (!tree) {
        QList<QTreeWidgetItem*> children = parent->takeChildren();
        std::stable_sort(children.begin(), children.end(), NodeLess);
        parent->addChildren(children);
        return;
    }
    // Reordering is no change of selection: the tree's handlers must not run.
    const QSignalBlocker blocker(tree);
    QTreeWidgetItem* current = tree->currentItem();
    if (current && !IsBelow(current, parent, *tree))
        current = nullptr;
    const bool currentSelected = current && current->isSelected();
    QList<QTreeWidgetItem*> expanded;
    CollectExpanded(parent, expanded);

    QList<QTreeWidgetItem*> children = parent->takeChildren();
    std::stable_sort(children.begin(), children.end(), NodeLess);
    parent->addChildren(children);

    for (QTreeWidgetItem* node : expanded)
        node->setExpanded(true);
    if (current) {
        tree->setCurrentItem(current, 0,
                             currentSelected ? QItemSelectionModel::ClearAndSelect
                                             : QItemSelectionModel::Clear);
    }
}

void SortTree(QTreeWidget& tree) {
    SortBelow(tree.invisibleRootItem());
}

void FullExpand(QTreeWidget& tree) {
    tree.expandAll();
}

QTreeWidgetItem* ClassesNode(const QTreeWidget& tree) {
    return tree.topLevelItem(0);
}

QTreeWidgetItem* ConstVarNode(const QTreeWidget& tree) {
    return tree.topLevelItem(1);
}

QTreeWidgetItem* ProceduresNode(const QTreeWidget& tree) {
    return tree.topLevelItem(2);
}

QTreeWidgetItem* ClassNode(const QTreeWidget& tree) {
    const QTreeWidgetItem* classes = ClassesNode(tree);
    return classes ? classes->child(0) : nullptr;
}

QTreeWidgetItem* SectionNode(const QTreeWidget& tree, TSection section) {
    return SectionNode(ClassNode(tree), section);
}

QTreeWidgetItem* SectionNode(const QTreeWidgetItem* classNode, TSection section) {
    return classNode ? classNode->child(static_cast<int>(section)) : nullptr;
}
