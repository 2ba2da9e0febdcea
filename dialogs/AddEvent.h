#pragma once

#include "dialogs/KivDialog.h"

#include <QStringList>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
struct TDispatchMethod;
struct TWizardState;

// The Add Event dialog in its three modes: a new event (the state's FInheritedEvent and
// FStdEvent both false), the override of an inherited event (FInheritedEvent) and the
// publishing of a standard event (FStdEvent). It is given the entry texts of the Inherited
// tab's events and of the Std Events tab, which a typed name is looked up in, and the image
// index of the explorer folder the new event goes to, which names it in the caption.
//
// As in the class library, an edit box's change handler runs on every change of its text,
// also from code, while the handlers' own assignments to the type box do not run
// cmbEventTypeChange; the user's typing or choosing there does. btnOKClick writes the state
// and closes with mrOk.
class TfrmAddEvent : public TKivDialog {
    Q_OBJECT
public:
    TfrmAddEvent(TWizardState& State, const QStringList& InhEvents, const QStringList& StdEvents,
                 int FolderImage, QWidget* owner = nullptr);

    // Controls in tab order, with their labels.
    QLabel* Label1 = nullptr;
    QLineEdit* editEventName = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* cmbEventType = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* editEventParams = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* editEventHandler = nullptr;
    QFrame* Panel1 = nullptr;
    QLabel* lblInhEvent = nullptr;
    QCheckBox* cbOverrideEvent = nullptr;
    QLabel* lblNameProblem = nullptr; // why OK is off: a name, type or list that cannot be declared
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    // In edit mode (a new event only) also fills the dialog from the wizard state.
    void FormShow() override;
    void editEventNameChange(QObject* Sender);
    void editEventNameExit(QObject* Sender);
    void cmbEventTypeChange(QObject* Sender);
    void editEventParamsChange(QObject* Sender);
    void editEventParamsExit(QObject* Sender);
    void btnOKClick(QObject* Sender);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TWizardState& FState;
    QStringList FInhEvents;
    QStringList FStdEvents;
    int FFolderImage;

    void CreateLayout();
    void ConnectEvents();
    // The boxes set from FEventName, FEventType and FEventParams, through their handlers.
    void FillForEdit();
    // The handlers' assignment to the type box, which runs no change handler.
    void SetEventType(const QString& text);
    // OK on exactly while name and type are filled in and are identifiers and the name is
    // more than "On"; the problem line says what is wrong with a filled-in one.
    void EnableOK();
    // The ancestor's dispatch method for the event named in the name box; null without one.
    const TDispatchMethod* AncestorDispatch() const;
    // The override box for a redeclared event: only a method the ancestor has is overridden.
    void SetOverride(bool ticked, bool enabled);
    // What the handler box shows: the method a redeclared event overrides, else the name
    // derived from the event name with the parameter list.
    QString HandlerText() const;
};

// The dialog while an event command shows it; null otherwise.
extern TfrmAddEvent* frmAddEvent;
