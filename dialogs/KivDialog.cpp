/*
 * Turns a QDialog rejection into mrCancel and non-spontaneous show events into FormShow calls.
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
