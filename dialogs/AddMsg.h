#pragma once

#include "dialogs/KivDialog.h"
#include "platform/TypInfo.h"

#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
struct TWizardState;

// The names of the message list, in the list's order (the VCL catalogue's "messages" list):
// Windows messages and notifications and the class library's control messages.
const QStringList& KnownMessageNames();
// The record types offered for the handler's Message parameter, in the list's order.
const QStringList& MessageRecordTypes();
// True when name is an entry of the message list in any letter case.
bool IsKnownMessageName(const QString& name);

// The same lists for a project's target, from its catalogue: the ones above for the VCL, the
// library's own for the LCL (its LM_, CM_ and CN_ messages and TLM and TCM records, TLMessage
// first).
const QStringList& LclMessageNames();
const QStringList& LclMessageRecordTypes();
const QStringList& KnownMessageNames(TTarget target);
const QStringList& MessageRecordTypes(TTarget target);
bool IsKnownMessageName(const QString& name, TTarget target);
// The record type the target's library declares for message, in the list's spelling; the
// list's first, general type (TMessage, TLMessage) when it declares none.
QString MessageRecordType(const QString& message, TTarget target);

// The Add Message Handler dialog: message name, record type and, for a new message, its offset
// from WM_APP (from the target's own base, LM_USER for the LCL); the lists are the target's.
// Picking a message from the list picks its record type too, where the library declares one. The
// offset starts at the wizard state's FMaxMsgConst + 1, the next free one. btnOKClick alone writes
// the wizard state, then closes with mrOk.
class TfrmAddMsg : public TKivDialog {
    Q_OBJECT
public:
    explicit TfrmAddMsg(TWizardState& State, QWidget* owner = nullptr);

    // Controls in tab order, with their labels.
    QLabel* lblMsgName = nullptr;
    QLineEdit* editMsgName = nullptr;
    QLabel* lblNameProblem = nullptr; // why the name is refused; empty while it is not
    QLabel* lblProtected = nullptr;   // why the handler is declared where it is
    QLabel* lblMsgConst = nullptr;
    QSpinBox* spinMsgConst = nullptr;
    QLabel* lblMsgType = nullptr;
    QComboBox* cmbMsgType = nullptr;
    QListWidget* lbWMsgs = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QCheckBox* cbDisableMsgConst = nullptr;

    void FormCreate();
    // In edit mode: the caption, and the controls set from the FMsg* fields of the state.
    void FormShow() override;
    void editMsgNameChange(QObject* Sender);
    void lbWMsgsDblClick(QObject* Sender);
    void cbDisableMsgConstClick(QObject* Sender);
    void btnOKClick(QObject* Sender);

protected:
    // Enter in the message list picks the message, as a double-click does.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TWizardState& FState;
    void CreateLayout();
    void ConnectEvents();
    // The offset label and spin edit, which are always switched together.
    void EnableConstant(bool on);
};

// The dialog while Add Message Handler shows it; null otherwise.
extern TfrmAddMsg* frmAddMsg;
