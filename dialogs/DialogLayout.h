#pragma once

#include <QColor>
#include <QSize>
#include <QString>

#include <initializer_list>

class QDialog;
class QEvent;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

// Pieces of layout the dialogs build alike.

// Fixes the dialog at its size hint, at least least, and centres it on the primary screen,
// not over the owner; the explicit move keeps Qt from centring it again when it is shown.
void FixSizeAndCentre(QDialog& dialog, QSize least);

// A grid row: a label with caption in column 0, the buddy of field in column 1, and side (a
// browse button, say) in column 2 when there is one. The label belongs to the grid's widget.
void AddFieldRow(QGridLayout& grid, int row, QLabel*& label, const QString& caption, QWidget* field,
                 QWidget* side = nullptr);

// The one-line label that says why an entry is refused, written in colour when that is valid.
// It keeps its line while empty, so that the fixed-size dialog does not change as the user types.
QLabel* NewReasonLabel(QWidget* owner, const QString& name, const QColor& colour = QColor());

// True for a focus-out event that leaves the box for another control of the dialog: switching
// windows or opening a popup is no exit.
bool IsFocusExit(const QEvent& event);

// The dialog's OK and Cancel buttons, OK disabled until the dialog's rules enable it, with the
// keys of SetDialogKeys; returns their row, right-aligned, for the caller to place.
QHBoxLayout* NewOkCancelRow(QDialog& dialog, QPushButton*& ok, QPushButton*& cancel,
                            const QString& cancelName,
                            std::initializer_list<QPushButton*> sideButtons = {});
