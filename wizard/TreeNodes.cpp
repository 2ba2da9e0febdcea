#include "wizard/TreeNodes.h"

#include "core/DecType.h"
#include "wizard/NodeImages.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QList>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <cmath>
#include <optional>

// A node that keeps its Key and image index itself, shows the picture of that index without a
// copy of its own, and keeps the width its caption was measured at with the font it was
// measured in: a project of many thousands of nodes makes and measures them once each.
class TExploreNode : public QTreeWidgetItem {
public:
    static constexpr int Type = QTreeWidgetItem::UserType + 1;
    explicit TExploreNode(const QString& caption) : QTreeWidgetItem(QStringList{caption}, Type) {}

    QVariant data(int column, int role) const override {
        if (column == 0) {
            switch (role) {
            case NodeKeyRole:
                return FKey;
            case NodeImageRole:
                return FImage >= 0 ? QVariant(FImage) : QVariant();
            case Qt::DecorationRole: {
                const QList<QIcon>& images = NodeImages();
                return FImage >= 0 && FImage < images.size() ? QVariant(images.at(FImage))
                                                             : QVariant();
            }
            default:
                break;
            }
        }
        return QTreeWidgetItem::data(column, role);
    }

    void setData(int column, int role, const QVariant& value) override {
        if (column == 0) {
            switch (role) {
            case NodeKeyRole:
                FKey = value.toInt();
                emitDataChanged();
                return;
            case NodeImageRole:
                FImage = value.isValid() ? value.toInt() : -1;
                emitDataChanged();
                return;
            case Qt::DecorationRole:
                return; // the picture is the image index's
            case Qt::DisplayRole:
            case Qt::EditRole:
                FWidth = -1;
                break;
            default:
                break;
            }
        }
        QTreeWidgetItem::setData(column, role, value);
    }

    int Width(const TExploreTree& tree) const {
        if (FWidth < 0 || FGeneration != tree.FGeneration) {
            FWidth = tree.CaptionWidth(text(0));
            FGeneration = tree.FGeneration;
        }
        return FWidth;
    }

private:
    int FKey = 0;
    int FImage = -1;
    mutable int FWidth = -1;
    mutable int FGeneration = 0;
};

namespace {

// The widest of node's children and their shown descendants, indented as they stand.
int WidestBelow(const TExploreTree& tree, const QTreeWidgetItem* node, int indent, int step) {
    int widest = 0;
    const int n = node->childCount();
    for (int i = 0; i < n; ++i) {
        const QTreeWidgetItem* child = node->child(i);
        const int width = indent + (child->type() == TExploreNode::Type
                                        ? static_cast<const TExploreNode*>(child)->Width(tree)
                                        : tree.fontMetrics().horizontalAdvance(child->text(0)));
        widest = std::max(widest, width);
        if (child->childCount() > 0 && child->isExpanded())
            widest = std::max(widest, WidestBelow(tree, child, indent + step, step));
    }
    return widest;
}

bool NodeLess(const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
    return CaptionLess(a->text(0), b->text(0));
}

// The first child that sorts before the one above it; the child count when there is none.
template <class Less> int FirstOutOfOrder(const QTreeWidgetItem* parent, Less less) {
    const int n = parent->childCount();
    for (int i = 1; i < n; ++i) {
        if (less(parent->child(i), parent->child(i - 1)))
            return i;
    }
    return n;
}

// Taking nodes out of a view forgets which of them were expanded.
void CollectExpanded(const QTreeWidgetItem* node, QList<QTreeWidgetItem*>& expanded) {
    for (int i = 0; i < node->childCount(); ++i) {
        QTreeWidgetItem* child = node->child(i);
        // A childless node shows no expansion and has nothing below it to collect.
        if (child->childCount() == 0)
            continue;
        if (child->isExpanded())
            expanded.append(child);
        CollectExpanded(child, expanded);
    }
}

bool IsBelow(const QTreeWidgetItem* node, const QTreeWidgetItem* ancestor,
             const QTreeWidget& tree) {
    // The invisible root is tested first because parent() of a top-level item returns null, so the
    // walk below would never meet it.
    if (ancestor == tree.invisibleRootItem())
        return true;
    for (const QTreeWidgetItem* p = node->parent(); p; p = p->parent()) {
        if (p == ancestor)
            return true;
    }
    return false;
}

void SortBelow(QTreeWidgetItem* node) {
    // This level is sorted before the loop; the recursion reorders only deeper levels, so the
    // index i keeps its meaning.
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
    // A node without a stored key also gives 0, as an invalid QVariant converts to 0.
    return node ? node->data(0, NodeKeyRole).toInt() : 0;
}

int NodeImage(const QTreeWidgetItem* node) {
    if (!node)
        return -1;
    // An unset role must be told apart from index 0, which is a real picture.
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
    if (node->type() == TExploreNode::Type)
        return; // its picture follows its image index
    const QList<QIcon>& images = NodeImages();
    node->setIcon(0, imgIndex >= 0 && imgIndex < images.size() ? images.at(imgIndex) : QIcon());
}

TExploreTree::TExploreTree(QWidget* parent) : QTreeWidget(parent) {
}

int TExploreTree::CaptionWidth(const QString& caption) const {
    if (FDecoration == 0) {
        // What the style adds to a caption beside an icon, found from a caption of one letter.
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        option.features |= QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
        option.text = QStringLiteral("x");
        option.icon = NodeImages().value(0);
        option.decorationSize = iconSize();
        const int whole =
            style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).width();
        FDecoration = std::max(1, whole - fontMetrics().horizontalAdvance(option.text));
    }
    // A caption of ASCII letters is measured as the sum of its letters' advances and a pixel,
    // without the shaping and kerning of a text layout, which would cost far more for thousands
    // of captions. Any other caption is shaped.
    qreal width = 0;
    std::optional<QFontMetricsF> metrics; // made only when a letter is not measured yet
    for (const QChar c : caption) {
        const char16_t u = c.unicode();
        if (!metrics && (u >= 128 || FAdvances[u] == 0))
            metrics.emplace(font());
        if (u >= 128)
            return FDecoration + 1 +
                   static_cast<int>(std::ceil(metrics->horizontalAdvance(caption)));
        qreal& advance = FAdvances[u];
        if (advance == 0)
            advance = metrics->horizontalAdvance(c);
        width += advance;
    }
    return FDecoration + 1 + static_cast<int>(std::ceil(width));
}

int TExploreTree::sizeHintForColumn(int column) const {
    if (column != 0)
        return QTreeWidget::sizeHintForColumn(column);
    const int step = indentation();
    return WidestBelow(*this, invisibleRootItem(), rootIsDecorated() ? step : 0, step);
}

void TExploreTree::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        ++FGeneration;
        FDecoration = 0;
        FAdvances.fill(0);
    }
    QTreeWidget::changeEvent(event);
}

QTreeWidgetItem* NewNode(const QString& caption, int key, int imgIndex) {
    auto* node = new TExploreNode(caption);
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
        // The characters before i are equal by now, so comparing the remainders decides the whole
        // order.
        if (ca >= 0x80 || cb >= 0x80)
            return QStringView(a).mid(i).compare(QStringView(b).mid(i), Qt::CaseInsensitive) < 0;
        // Folding to lower case also settles where "_" (0x5F) falls: before "a" (0x61), so "A_"
        // sorts ahead of "AB".
        if (ca >= u'A' && ca <= u'Z')
            ca = static_cast<char16_t>(ca + (u'a' - u'A'));
        if (cb >= u'A' && cb <= u'Z')
            cb = static_cast<char16_t>(cb + (u'a' - u'A'));
        if (ca != cb)
            return ca < cb;
    }
    // With one caption a prefix of the other, the shorter comes first; equal captions give false,
    // as a strict order requires.
    return a.size() < b.size();
}

QTreeWidgetItem* AppendNode(QTreeWidget& tree, QTreeWidgetItem* parent, const QString& caption,
                            int key, int imgIndex, bool sorted) {
    QTreeWidgetItem* under = parent ? parent : tree.invisibleRootItem();
    int position = under->childCount();
    if (sorted) {
        // Upper bound: the first sibling whose caption sorts after the new one.
        int low = 0;
        // Inserting "B" among a, b, b, c: mid 2 is not after it, so low becomes 3; mid 3 (c) is,
        // so position becomes 3, behind both equal captions.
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

namespace {

// Sorts parent's children with less, stably; nodes already in order are not touched.
template <class Less> void SortChildren(QTreeWidgetItem* parent, Less less) {
    if (!parent || parent->childCount() < 2)
        return;
    const int n = parent->childCount();
    const int outOfOrder = FirstOutOfOrder(parent, less);
    if (outOfOrder == n)
        return;
    QTreeWidget* tree = parent->treeWidget();
    if (outOfOrder == n - 1 && parent->child(n - 1)->childCount() == 0) {
        // Only the last child, a leaf, is out of place, as after a node was appended: a stable
        // sort puts it after every sibling that does not sort after it. Moving it
        // alone spares re-inserting thousands of siblings into the view.
        QTreeWidgetItem* last = parent->child(n - 1);
        int low = 0;
        int high = n - 1;
        while (low < high) {
            const int mid = (low + high) / 2;
            if (less(last, parent->child(mid)))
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
        std::stable_sort(children.begin(), children.end(), less);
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
    std::stable_sort(children.begin(), children.end(), less);
    parent->addChildren(children);

    for (QTreeWidgetItem* node : expanded)
        node->setExpanded(true);
    if (current) {
        tree->setCurrentItem(current, 0,
                             currentSelected ? QItemSelectionModel::ClearAndSelect
                                             : QItemSelectionModel::Clear);
    }
}

} // namespace

void AlphaSort(QTreeWidgetItem* parent) {
    SortChildren(parent, NodeLess);
}

void KeySort(QTreeWidgetItem* parent) {
    SortChildren(parent, [](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
        return NodeKey(a) < NodeKey(b);
    });
}

void RemoveNodesOfKeys(QTreeWidget& tree, const QSet<int>& keys) {
    QList<QTreeWidgetItem*> gone;
    for (QTreeWidgetItemIterator it(&tree); *it; ++it) {
        if (keys.contains(NodeKey(*it)))
            gone.append(*it);
    }
    const QSignalBlocker blocker(tree);
    // Last found first: a node's own nodes, found after it, are deleted before it.
    for (qsizetype i = gone.size() - 1; i >= 0; --i)
        delete gone.at(i);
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
    // child(0) gives null for an empty folder, so a tree without a class node needs no separate
    // test.
    return classes ? classes->child(0) : nullptr;
}

QTreeWidgetItem* SectionNode(const QTreeWidget& tree, TSection section) {
    return SectionNode(ClassNode(tree), section);
}

QTreeWidgetItem* SectionNode(const QTreeWidgetItem* classNode, TSection section) {
    // The enumerator's value is the child position, so Public is child 2; TSection must keep the
    // order of the folders.
    return classNode ? classNode->child(static_cast<int>(section)) : nullptr;
}
