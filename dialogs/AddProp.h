#pragma once

#include "core/PascalNames.h"
#include "dialogs/KivDialog.h"
#include "platform/TypInfo.h"

#include <QPalette>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
struct TWizardState;

// The Add Property dialog: name, data type, default value and options of a new property.
// FolderImage is the image index of the section folder the property goes to, which names the
// section in the caption and decides which options apply. The two option handlers store their
// box at once; btnOKClick writes the rest of the wizard state, then closes with mrOk.
class TfrmAddProp : public TKivDialog {
    Q_OBJECT
public:
    explicit TfrmAddProp(TWizardState& State, int FolderImage, QWidget* owner = nullptr);

    // The data types offered, in their sorted order; any other type may be typed.
    static const QStringList& DataTypes(TTarget target = tgVcl); // the target catalogue's
    // The longest name accepted. The name goes into every record of the property three times
    // over ("Get" + name, "Set" + name, the field and the declaration), so with the longest type
    // and default each of those texts still fits its record field whole.
    static constexpr int PropNameLength = 40;

    // Controls in tab order, with their labels.
    QLabel* lblPropName = nullptr;
    QLineEdit* editPropName = nullptr;
    QLabel* lblNameProblem = nullptr; // why the name is refused; empty while it is not
    QLabel* lblDataType = nullptr;
    QComboBox* cmbDataType = nullptr;
    QLabel* lblTypeProblem = nullptr; // why the type is refused; empty while it is not
    QLabel* lblDefaultPropVal = nullptr;
    QComboBox* cmbDefaultPropVal = nullptr;
    // Beside the default box: says when the default will only be assigned in the constructor,
    // the type taking no default directive.
    QLabel* lblDefaultNote = nullptr;
    QLabel* lblDefaultProblem = nullptr; // why the default is refused; empty while it is not
    QCheckBox* cbPointer = nullptr;
    QGroupBox* gbPropOptions = nullptr;
    QCheckBox* cbArrayProp = nullptr;
    QCheckBox* cbReadOnly = nullptr;
    QCheckBox* cbReadMethod = nullptr;
    QCheckBox* cbWriteMethod = nullptr;
    QCheckBox* cbStoredProp = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    void FormCreate();
    // In edit mode also fills the dialog from the wizard state (FillForEdit).
    void FormShow() override;
    void editPropNameChange(QObject* Sender);
    // Returns true when it typed the key itself.
    bool editPropNameKeyPress(QObject* Sender, const QString& Key);
    void cbArrayPropClick(QObject* Sender);
    void cbReadOnlyClick(QObject* Sender);
    void cmbDefaultPropValChange(QObject* Sender);
    void btnOKClick(QObject* Sender);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TWizardState& FState;
    int FFolderImage;
    QPalette FDefaultPalette; // cmbDefaultPropVal's own colours, for when it is enabled again
    void CreateLayout();
    void ConnectEvents();
    // The boxes set from the FProp* fields of the state, through their handlers.
    void FillForEdit();
    // OK for a name and, for a Boolean, the default; the name must also be an identifier.
    bool NameAccepted() const;
    bool BooleanDefaultChosen() const;
    void ShowNameProblem();
    // The type and the default must go into the unit as they are: a type identifier, and one
    // constant of the property's kind.
    TValueKind ValueKind() const;
    bool TypeAccepted() const;
    QString DefaultProblem() const;
    // Both problem lines and the default's note, as the boxes stand.
    void ShowTypeAndDefault();
    // OK for a type other than the exact Boolean (or a pointer to one), whose default follows
    // the general rule.
    bool OkForTypedDefault() const;
};

// The dialog while Add Property shows it; null otherwise.
extern TfrmAddProp* frmAddProp;
