#include "dialogs/DialogKeys.h"

#include "platform/Prompts.h"

#include <QDialog>
#include <QPushButton>

void SetDialogKeys(QDialog& dialog, QPushButton& ok,
                   std::initializer_list<QPushButton*> sideButtons) {
    ok.setAutoDefault(true);
    ok.setDefault(true);
    for (QPushButton* button : sideButtons)
        button->setAutoDefault(false);
    // Escape and the close button reject the dialog with result 0; the commands read Cancel.
    // exec() returns the result as it stands once the dialog has finished, so this holds.
    QObject::connect(&dialog, &QDialog::rejected, &dialog,
                     [&dialog] { dialog.setResult(mrCancel); });
}
