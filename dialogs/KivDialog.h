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
// The question the command asks once OK passed its check, before OK takes effect: false keeps
// the dialog open.
using TOkQuestion = std::function<bool()>;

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
    void SetOkQuestion(TOkQuestion question) { FOkQuestion = std::move(question); }

    // Edit mode: the dialog opens on the declaration the wizard state holds, to change it,
    // and says so in its caption. Set before the dialog is shown.
    void SetEditMode(bool on) { FEditMode = on; }
    bool EditMode() const { return FEditMode; }

protected:
    void showEvent(QShowEvent* event) override;
    // False, with the refusal shown in an error box, when the command's check refuses: OK then
    // leaves the dialog open with everything typed, for the user to change what was refused.
    // Past the check, false also when the command's question is answered No.
    bool PassesOkCheck() const;

private:
    TOkCheck FOkCheck;
    TOkQuestion FOkQuestion;
    bool FEditMode = false;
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

// RunCheckedDialog in edit mode, with the question OK asks after the check. load fills the
// wizard state with the declaration once the dialog is created (creation presets some of it)
// and before it is shown.
template <class TDialog, class Load, class... Args>
int RunEditDialog(TDialog*& current, TOkCheck check, TOkQuestion question, Load load,
                  Args&&... args) {
    auto dialog = std::make_unique<TDialog>(std::forward<Args>(args)...);
    dialog->SetOkCheck(std::move(check));
    dialog->SetOkQuestion(std::move(question));
    dialog->SetEditMode(true);
    load();
    current = dialog.get();
    const auto forget = qScopeGuard([&current] { current = nullptr; });
    return ShowModal(*dialog);
}
