/*
 * Walks Qt's focus chain once round from the first expected control, keeps the expected controls
 * it meets in that order, and compares them with the list it was given. When the two differ, both
 * orders are put into the failure message.
 */
#include "support/TabOrder.h"

#include <QStringList>

namespace {

// The widget's object name, or its class and place among controls for one that has none.
QString Described(const QWidget* w, const QList<QWidget*>& controls) {
    if (!w->objectName().isEmpty())
        return w->objectName();
    return QStringLiteral("%1 #%2")
        .arg(QString::fromLatin1(w->metaObject()->className()))
        .arg(controls.indexOf(w));
}

QString Described(const QList<QWidget*>& widgets, const QList<QWidget*>& controls) {
    QStringList names;
    for (const QWidget* w : widgets)
        names << Described(w, controls);
    return names.join(QStringLiteral(", "));
}

} // namespace

::testing::AssertionResult TabOrderIs(const QList<QWidget*>& controls) {
    if (controls.isEmpty())
        return ::testing::AssertionFailure() << "no controls to follow";
    QList<QWidget*> chain;
    QWidget* w = controls.first();
    // The walk starts on the control that also ends it, so the end test has to come after the
    // step; tested first, it would stop at once with an empty chain.
    do {
        if (controls.contains(w))
            chain << w;
        w = w->nextInFocusChain();
    } while (w && w != controls.first());
    if (chain == controls)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "Tab goes " << Described(chain, controls).toStdString() << "\nexpected "
           << Described(controls, controls).toStdString();
}
