#pragma once

#include "platform/Modal.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

// Why the command that opened a dialog would refuse what OK is about to accept (a name already
// declared, a message offset in use), or nothing. It reads the wizard state, which OK has written
// by the time it runs.
using TOkCheck = std::function<std::optional<QString>()>;

// What the Add dialogs share: Escape, like Cancel, ends the dialog with mrCancel, and each
// showing from code (not the window system's re-showing after a minimise) runs FormShow, in
// which a dialog fits its caption and controls to how it was opened.
class TKivDialog : public QDialog {
public:
    using QDialog::QDialog;

    virtual void FormShow() {}
    void reject() override; // Escape is Cancel: mrCancel

    // The command's own check, run by OK before the dialog closes.
    void SetOkCheck(TOkCheck check) { FOkCheck = std::move(check); }

protected:
    void showEvent(QShowEvent* event) override;
    // False, with the refusal shown in an error box, when the command's check refuses: OK then
    // leaves the dialog open with everything typed, for the user to change what was refused.
    bool PassesOkCheck() const;

private:
    TOkCheck FOkCheck;
};

// RunModalDialog for a dialog whose OK runs check first.
template <class TDialog, class... Args>
int RunCheckedDialog(TDialog*& current, TOkCheck check, Args&&... args) {
    auto dialog = std::make_unique<TDialog>(std::forward<Args>(args)...);
    dialog->SetOkCheck(std::move(check));
    current = dialog.get();
    const auto forget = qScopeGuard([&current] { current = nullptr; });
    return ShowModal(*dialog);
}
