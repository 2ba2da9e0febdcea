#pragma once

#include "dialogs/KivDialog.h"

#include <QString>

#include <vector>

class QLabel;
class QListWidget;
class QPushButton;
struct TImportLeftOut;

// "Line N: what" for a part of a unit that an import leaves out.
QString LeftOutEntry(const TImportLeftOut& LeftOut);

// The question before an import that would lose parts of its unit: the parts, each with its line,
// and Import anyway (mrOk) or Cancel (mrCancel). Cancel is the default button, so that an Enter
// pressed by accident loses nothing.
class TfrmImportUnit : public TKivDialog {
    Q_OBJECT
public:
    TfrmImportUnit(const QString& UnitFileName, const std::vector<TImportLeftOut>& LeftOut,
                   QWidget* owner = nullptr);

    QLabel* lblLeftOut = nullptr;
    QListWidget* lbLeftOut = nullptr;
    QPushButton* btnImport = nullptr;
    QPushButton* btnCancel = nullptr;

    void btnImportClick(QObject* Sender);
};

// The dialog being shown, owned by the main window; nullptr when none is.
extern TfrmImportUnit* frmImportUnit;
