#pragma once

#include <initializer_list>

class QDialog;
class QPushButton;

// The keys every dialog answers alike:
// - Enter presses ok wherever the focus is (ok is the default button; while it is disabled,
//   Enter does nothing); a focused Cancel or other plain button takes Enter itself;
// - the side buttons, which open something else ("..." browse buttons, a mail link), never
//   become the default, not even while focused;
// - Escape, and the window's close button, end the dialog with mrCancel, as Cancel does.
// Call it once the buttons exist:
//
//     SetDialogKeys(*this, *btnOK, {btnBrowse, btnDefBrowse});
void SetDialogKeys(QDialog& dialog, QPushButton& ok,
                   std::initializer_list<QPushButton*> sideButtons = {});
