#pragma once

// What a list-like widget shows, as a list, for the tests that compare it whole.

#include <QComboBox>
#include <QStringList>
#include <QTreeWidget>

// A combo box's items, in order.
inline QStringList Items(const QComboBox& combo) {
    QStringList items;
    for (int i = 0; i < combo.count(); ++i)
        items << combo.itemText(i);
    return items;
}

// The captions of a tree's top-level nodes, in order.
inline QStringList Texts(const QTreeWidget* tree) {
    QStringList texts;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        texts << tree->topLevelItem(i)->text(0);
    return texts;
}
