/*
 * Assembles the rows, labels, buttons and window size that the dialogs have in common. New widgets
 * get a Qt parent that owns them and are handed back through reference parameters or the return
 * value. FixSizeAndCentre belongs at the end of a dialog's construction, since it freezes the size
 * the finished layout asks for.
 */
#include "dialogs/DialogLayout.h"

#include "dialogs/DialogKeys.h"

#include <QDialog>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QScreen>

void FixSizeAndCentre(QDialog& dialog, QSize least) {
    // Width and height are compared separately: a hint of 310 by 280 with a least size of 360 by 0
    // gives 360 by 280. The move below relies on this final size.
    dialog.setFixedSize(dialog.sizeHint().expandedTo(least));
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        dialog.move(screen->availableGeometry().center() - dialog.rect().center());
}

void AddFieldRow(QGridLayout& grid, int row, QLabel*& label, const QString& caption, QWidget* field,
                 QWidget* side) {
    // The grid must already be installed on its widget, or parentWidget() is null and the label
    // has no owner.
    label = new QLabel(caption, grid.parentWidget());
    label->setBuddy(field);
    grid.addWidget(label, row, 0);
    grid.addWidget(field, row, 1);
    if (side)
        grid.addWidget(side, row, 2);
}

QLabel* NewReasonLabel(QWidget* owner, const QString& name, const QColor& colour) {
    auto* label = new QLabel(owner);
    label->setObjectName(name);
    if (colour.isValid()) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, colour);
        label->setPalette(palette);
    }
    label->setMinimumHeight(label->fontMetrics().height());
    return label;
}

bool IsFocusExit(const QEvent& event) {
    if (event.type() != QEvent::FocusOut)
        return false;
    // The cast is valid because the type check above has let through focus-out events alone.
    const Qt::FocusReason reason = static_cast<const QFocusEvent&>(event).reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

QHBoxLayout* NewOkCancelRow(QDialog& dialog, QPushButton*& ok, QPushButton*& cancel,
                            const QString& cancelName,
                            std::initializer_list<QPushButton*> sideButtons) {
    ok = new QPushButton(QStringLiteral("OK"), &dialog);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setEnabled(false);
    cancel = new QPushButton(QStringLiteral("Cancel"), &dialog);
    cancel->setObjectName(cancelName);
    SetDialogKeys(dialog, *ok, sideButtons);
    // The row has no parent yet; the layout the caller adds it to takes ownership.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    return buttons;
}
