/*
 * Asks whether an import should go on when parts of the unit would be lost. The constructor does
 * nearly all the work: it turns the left-out parts into list rows, sets the keys and focus, and
 * wires the two buttons. The answer is the dialog's result: mrOk from Import anyway, mrCancel from
 * Cancel or, through TKivDialog::reject, from Escape.
 */
#include "dialogs/ImportUnit.h"

#include "core/UnitImport.h"
#include "dialogs/DialogKeys.h"
#include "dialogs/DialogLayout.h"
#include "platform/Prompts.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TfrmImportUnit* frmImportUnit = nullptr;

QString LeftOutEntry(const TImportLeftOut& LeftOut) {
    // The number goes in first and the text last, so a percent sign with a digit inside What stays
    // as it is.
    return QStringLiteral("Line %1: %2").arg(LeftOut.Line).arg(LeftOut.What);
}

TfrmImportUnit::TfrmImportUnit(const QString& UnitFileName,
                               const std::vector<TImportLeftOut>& LeftOut, QWidget* owner)
    : TKivDialog(owner) {
    setObjectName(QStringLiteral("frmImportUnit"));
    setWindowTitle(QStringLiteral("Kiv2 - Import Unit"));
    auto* column = new QVBoxLayout(this);

    lblLeftOut = new QLabel(QStringLiteral("No record of a project can hold these parts of %1. "
                                           "Import anyway leaves them out of the project and of "
                                           "the unit it writes.")
                                .arg(QFileInfo(UnitFileName).fileName()),
                            this);
    lblLeftOut->setObjectName(QStringLiteral("lblLeftOut"));
    lblLeftOut->setWordWrap(true);
    lbLeftOut = new QListWidget(this);
    lbLeftOut->setObjectName(QStringLiteral("lbLeftOut"));
    for (const TImportLeftOut& part : LeftOut)
        lbLeftOut->addItem(LeftOutEntry(part));
    if (lbLeftOut->count() > 0)
        lbLeftOut->setCurrentRow(0);
    lblLeftOut->setBuddy(lbLeftOut);

    btnImport = new QPushButton(QStringLiteral("Import anyway"), this);
    btnImport->setObjectName(QStringLiteral("btnImport"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Cancel is passed as the ok button, which makes it the default. btnImport is not listed as a
    // side button, so Enter still presses it while it has the focus.
    SetDialogKeys(*this, *btnCancel);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnImport);
    buttons->addWidget(btnCancel);

    column->addWidget(lblLeftOut);
    column->addWidget(lbLeftOut, 1);
    column->addLayout(buttons);
    // The list has the focus, for the arrow keys to walk it; Enter still presses Cancel.
    setTabOrder(lbLeftOut, btnImport);
    setTabOrder(btnImport, btnCancel);
    lbLeftOut->setFocus();

    connect(btnImport, &QPushButton::clicked, this, [this] { btnImportClick(btnImport); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    // Comes last because the size is fixed from the finished layout's size hint.
    FixSizeAndCentre(*this, QSize(480, 300));
}

void TfrmImportUnit::btnImportClick(QObject*) {
    done(mrOk);
}
