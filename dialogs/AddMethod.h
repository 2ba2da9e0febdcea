#pragma once

#include "dialogs/KivDialog.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
struct TWizardState;

// The Add Method dialog: name, kind, parameters, return type, binding and the abstract and
// override attributes of a new method. btnOKClick alone writes the wizard state, then closes
// with mrOk. FolderImage is the image index of the section folder the method goes to, which
// names the section in the caption.
class TfrmAddMethod : public TKivDialog {
    Q_OBJECT
public:
    explicit TfrmAddMethod(TWizardState& State, int FolderImage, QWidget* owner = nullptr);

    // Controls in tab order, with their labels.
    QLabel* lblMethodName = nullptr;
    QLineEdit* editMethodName = nullptr;
    QLabel* lblNameProblem = nullptr; // why the name is refused; empty while it is not
    QLabel* lblMethodType = nullptr;
    QComboBox* cmbMethodType = nullptr;
    QLabel* lblMethodParams = nullptr;
    QLineEdit* editMethodParams = nullptr;
    // Why the parameters are refused, or why OK did not close the dialog; empty while neither.
    QLabel* lblParamsProblem = nullptr;
    QLabel* lblReturnType = nullptr;
    QComboBox* cmbReturnType = nullptr;
    QLabel* lblReturnTypeProblem = nullptr; // why a function's type is refused; empty while not
    QGroupBox* rgMethodAccess = nullptr;
    QButtonGroup* rgMethodAccessItems = nullptr; // ids 0 Static, 1 Dynamic, 2 Virtual
    QGroupBox* gbMethodAttrib = nullptr;
    QCheckBox* cbAbstractMethod = nullptr;
    QCheckBox* cbOverrideMethod = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    // The access group's item index, as the radio group reports it.
    int AccessIndex() const;
    void SetAccessIndex(int index); // as a click on that item

    // In edit mode also fills the dialog from the wizard state (FillForEdit).
    void FormShow() override;
    void editMethodNameChange(QObject* Sender);
    void cmbMethodTypeChange(QObject* Sender);
    void editMethodParamsExit(QObject* Sender);
    void rgMethodAccessClick(QObject* Sender);
    void btnOKClick(QObject* Sender);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TWizardState& FState;
    int FFolderImage;
    void CreateLayout();
    void ConnectEvents();
    // The controls set from the FMethod* fields of the state, through their handlers.
    void FillForEdit();
    void ApplyOkRule();
    // The length of the method's declaration as the dialog's texts stand.
    qsizetype DeclarationLength() const;
};

// The dialog while Add Method shows it; null otherwise.
extern TfrmAddMethod* frmAddMethod;
