#pragma once

#include <QDialog>

// What the Add dialogs share: Escape, like Cancel, ends the dialog with mrCancel, and each
// showing from code (not the window system's re-showing after a minimise) runs FormShow, in
// which a dialog fits its caption and controls to how it was opened.
class TKivDialog : public QDialog {
public:
    using QDialog::QDialog;

    virtual void FormShow() {}
    void reject() override; // Escape is Cancel: mrCancel

protected:
    void showEvent(QShowEvent* event) override;
};
