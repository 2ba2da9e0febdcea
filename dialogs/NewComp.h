#pragma once

#include "platform/TypInfo.h"

#include <QDialog>
#include <QStringList>

#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
struct TWizardState;

// Before a new project's table takes the place of the file at path: true when there is none or
// the user wants it replaced (No is the default); false, with the refusal shown, when the file is
// read-only.
bool MayReplaceProjectFile(const QString& path);

// What the new-project dialog offers for each class library, as its command gathers it from
// the host: the ancestors and the palette pages.
struct TNewCompOffer {
    std::array<QStringList, TargetCount> Ancestors;
    std::array<QStringList, TargetCount> PalettePages;
};

// The new-project dialog: ancestor, class name, palette page, unit file and definition file.
// It reads the default directories of the wizard state it is given; the change handlers only
// fill and enable controls, btnOKClick alone writes that state and then closes with mrOk.
class TfrmNewComp : public QDialog {
    Q_OBJECT
public:
    TfrmNewComp(TWizardState& State, TNewCompOffer Offer, QWidget* owner = nullptr);

    // Controls in tab order, with their labels.
    QLabel* Label1 = nullptr;
    QComboBox* cmbAncestor = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* editClassName = nullptr;
    // Why the class name cannot be used, in one line; empty while it can (or is empty).
    QLabel* lblClassNameProblem = nullptr;
    QLabel* Label3 = nullptr;
    QComboBox* cmbPage = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* editUnitFileName = nullptr;
    QPushButton* btnBrowse = nullptr;
    QLabel* Label5 = nullptr;
    QLineEdit* editDefFileName = nullptr;
    QPushButton* btnDefBrowse = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* Button2 = nullptr;
    // The class library, after the buttons in the tab order: the first entry, Delphi 4's VCL,
    // is chosen at the start. Changing it offers that library's ancestors and pages.
    QLabel* Label6 = nullptr;
    QComboBox* cmbTarget = nullptr;

    void FormCreate();
    void FormShow();
    void cmbAncestorChange(QObject* Sender);
    void editClassNameChange(QObject* Sender);
    void cmbPageChange(QObject* Sender);
    void editDefFileNameChange(QObject* Sender);
    void editUnitFileNameChange(QObject* Sender);
    void editUnitFileNameExit(QObject* Sender);
    void btnBrowseClick(QObject* Sender);
    void btnDefBrowseClick(QObject* Sender);
    void btnOKClick(QObject* Sender);
    void cmbTargetChange(QObject* Sender);
    TTarget Target() const; // the chosen one

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TWizardState& FState;
    TNewCompOffer FOffer;
    void CreateLayout();
    void ConnectEvents();
    // The file rules may enable OK: ancestor, class name and page filled, and the directory
    // parts of both files name existing directories.
    bool FilesReady() const;
    // Either file edit changed: empty disables OK, else the file rules may enable it.
    void FileNameChange(const QLineEdit& edit);
    // What the rules enable: OK, unless the class name is no identifier, which can never compile.
    void EnableOK();
    // The full path of the table OK would create: the unit name in the definition directory,
    // a relative one taken from the unit directory that OK makes current.
    QString TablePath() const;
    // Before OK writes anything: false, with the dialog left as it is, when the table's file
    // exists and is read-only or the user does not want it replaced.
    bool MayReplaceTable() const;
    // Before OK writes anything: false, with the dialog left as it is, when the table's
    // directory does not exist.
    bool TableFolderExists() const;
};

// The dialog while New Project shows it; null otherwise.
extern TfrmNewComp* frmNewComp;

// What New Project says of a definition directory that does not exist.
QString MissingFolderMessage(const QString& folder);
