/*
 * Gives dialogs one way to cancel, one hook for showings from code, and the gate that OK must
 * pass.
 */
#include "dialogs/KivDialog.h"

#include "platform/Prompts.h"

#include <QShowEvent>

void TKivDialog::reject() {
    done(mrCancel);
}

void TKivDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

bool TKivDialog::PassesOkCheck() const {
    // An unset check or question counts as passed.
    if (!FOkCheck)
        return !FOkQuestion || FOkQuestion();
    if (const std::optional<QString> refusal = FOkCheck()) {
        ErrorBox(*refusal);
        return false;
    }
    return !FOkQuestion || FOkQuestion();
}
