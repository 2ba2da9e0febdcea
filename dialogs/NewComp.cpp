/*
 * Collects the ancestor, class name, palette page, files and target of a new component project and
 * hands them over through the wizard state. Choosing an ancestor proposes a class name, the class
 * name proposes both file paths, and each of these edits sets off the next handler through its
 * change signal. The handlers share the OK button: some switch it off directly, while EnableOK is
 * the one way on. btnOKClick first makes the checks that can still keep the dialog open, then
 * writes the state, moves the current directory and closes with mrOk.
 */
#include "dialogs/NewComp.h"

#include "core/PascalNames.h"
#include "core/UnitNames.h"
#include "core/WizardState.h"
#include "dialogs/DialogLayout.h"
#include "platform/Prompts.h"
#include "platform/Table.h"
#include "platform/Targets.h"
#include "platform/TypInfo.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>

#include <algorithm>

TfrmNewComp* frmNewComp = nullptr;

namespace {

bool DirectoryExists(const QString& dir) {
    // An empty path counts as no directory, so it is not taken for the current one.
    return !dir.isEmpty() && QFileInfo(dir).isDir();
}

// Both browse buttons share one open dialog.
TOpenFileRequest OpenDialog1() {
    // A fresh request each time: what BrowseFor presets for one edit does not carry over to the
    // other.
    TOpenFileRequest request;
    request.Title = QStringLiteral("Unit file name");
    request.Filter = QStringLiteral("Pascal file (*.pas)|*.pas");
    request.DefaultExt = QStringLiteral("pas");
    return request;
}

// The shared open dialog, preset with the edit's path and started in its directory when that
// exists; a confirmed choice becomes the edit's text.
void BrowseFor(QLineEdit& edit, const QString& defaultDir) {
    TOpenFileRequest request = OpenDialog1();
    request.FileName = edit.text();
    const QString dir = DirectoryPart(edit.text());
    request.InitialDir = DirectoryExists(dir) ? dir : defaultDir;
    // Setting the text fires the edit's change handler, so OK is judged again for the chosen file.
    // A cancelled dialog leaves the text alone.
    if (const auto chosen = Prompter().OpenFile(request))
        edit.setText(*chosen);
}

// A chosen directory other than the default may become the default (kind: "definition" or
// "unit").
void OfferAsDefault(QString& defaultDir, const QString& dir, const QString& kind) {
    if (dir == defaultDir)
        return;
    // One arg call fills both places of %1. The directory is appended afterwards, so a percent
    // sign in it is not taken for a placeholder.
    const QString question = QStringLiteral("Component %1 directory is different than the "
                                            "default\r\ndirectory. Change default component %1 "
                                            "directory to\r\n")
                                 .arg(kind) +
                             dir + QStringLiteral(" ?");
    // defaultDir refers to a field of the wizard state, so the assignment changes the default
    // itself. An answer other than Yes keeps the old one.
    if (ConfirmYesNo(question) == mrYes)
        defaultDir = dir;
}

} // namespace

QString MissingFolderMessage(const QString& folder) {
    return QStringLiteral("The folder %1 does not exist.").arg(QDir::toNativeSeparators(folder));
}

// State is kept by reference and must outlive the dialog. The order of the calls matters:
// FormCreate needs the target box that CreateLayout makes, ConnectEvents follows so that
// presetting the controls runs no handler, and the size is fixed once the contents are there.
TfrmNewComp::TfrmNewComp(TWizardState& State, TNewCompOffer Offer, QWidget* owner)
    : QDialog(owner), FState(State), FOffer(std::move(Offer)) {
    setObjectName(QStringLiteral("frmNewComp"));
    setWindowTitle(QStringLiteral("Kiv2 - New Component Project"));
    CreateLayout();
    FormCreate();
    ConnectEvents();
    FixSizeAndCentre(*this, QSize(420, 0));
}

void TfrmNewComp::CreateLayout() {
    auto* grid = new QGridLayout(this);
    cmbAncestor = new QComboBox(this);
    cmbAncestor->setObjectName(QStringLiteral("cmbAncestor"));
    cmbAncestor->setEditable(false);
    // A list of about twenty, not a menu the height of the screen.
    cmbAncestor->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    cmbAncestor->setMaxVisibleItems(20);
    editClassName = new QLineEdit(this);
    editClassName->setObjectName(QStringLiteral("editClassName"));
    // A text of the class record may be no longer than its field: what the user sees is stored.
    editClassName->setMaxLength(DeclarationFieldSize(QStringLiteral("Name")));
    lblClassNameProblem = NewReasonLabel(this, QStringLiteral("lblClassNameProblem"));
    lblClassNameProblem->setTextFormat(Qt::PlainText);
    // Wide enough for the longest reason (a character not allowed), so that the fixed-size
    // dialog never has to grow or clip it.
    const QFontMetrics reasonMetrics = lblClassNameProblem->fontMetrics();
    // The reason for "T@" is measured as the sample of the longest text, with one average
    // character added as a margin.
    lblClassNameProblem->setMinimumWidth(
        reasonMetrics.horizontalAdvance(IdentifierProblem(QStringLiteral("T@"))) +
        reasonMetrics.averageCharWidth());
    cmbPage = new QComboBox(this);
    cmbPage->setObjectName(QStringLiteral("cmbPage"));
    cmbPage->setEditable(true);
    cmbPage->setInsertPolicy(QComboBox::NoInsert);
    // The page is what the user types: no completion to a longer page that begins alike.
    cmbPage->setCompleter(nullptr);
    cmbPage->lineEdit()->setMaxLength(DeclarationFieldSize(QStringLiteral("DefaultValue")));
    // Both paths as long as the class record keeps the unit file's.
    const int pathSize = DeclarationFieldSize(QStringLiteral("Parameters"));
    editUnitFileName = new QLineEdit(this);
    editUnitFileName->setObjectName(QStringLiteral("editUnitFileName"));
    editUnitFileName->setMaxLength(pathSize);
    btnBrowse = new QPushButton(QStringLiteral("..."), this);
    btnBrowse->setObjectName(QStringLiteral("btnBrowse"));
    editDefFileName = new QLineEdit(this);
    editDefFileName->setObjectName(QStringLiteral("editDefFileName"));
    editDefFileName->setMaxLength(pathSize);
    btnDefBrowse = new QPushButton(QStringLiteral("..."), this);
    btnDefBrowse->setObjectName(QStringLiteral("btnDefBrowse"));
    for (QPushButton* b : {btnBrowse, btnDefBrowse})
        b->setFixedWidth(b->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 16);

    AddFieldRow(*grid, 0, Label1, QStringLiteral("Ancestor type"), cmbAncestor);
    AddFieldRow(*grid, 1, Label2, QStringLiteral("Class Name"), editClassName);
    // The reason sits in row 2, right under the class name, and spans the edit and browse columns;
    // the field rows leave that row free.
    grid->addWidget(lblClassNameProblem, 2, 1, 1, 2);
    AddFieldRow(*grid, 3, Label3, QStringLiteral("Palette Page"), cmbPage);
    AddFieldRow(*grid, 4, Label4, QStringLiteral("Unit file name"), editUnitFileName, btnBrowse);
    AddFieldRow(*grid, 5, Label5, QStringLiteral("Def file name"), editDefFileName, btnDefBrowse);

    // The buttons are made here but placed in row 7, below the target row.
    auto* buttons =
        NewOkCancelRow(*this, btnOK, Button2, QStringLiteral("Button2"), {btnBrowse, btnDefBrowse});
    cmbTarget = new QComboBox(this);
    cmbTarget->setObjectName(QStringLiteral("cmbTarget"));
    cmbTarget->setEditable(false);
    // The position in the list is the TTarget value, and Target() casts it back, so the entries
    // must stay in the order of the enum.
    for (int t = 0; t < TargetCount; ++t)
        cmbTarget->addItem(QString::fromLatin1(TargetPieces(static_cast<TTarget>(t)).Caption));
    // FormCreate reads this choice to pick the palette pages, so it has to be set before. An index
    // outside the list leaves nothing chosen, which Target() reads as tgVcl.
    cmbTarget->setCurrentIndex(FState.FNewTarget);
    AddFieldRow(*grid, 6, Label6, QStringLiteral("Target"), cmbTarget);
    grid->addLayout(buttons, 7, 0, 1, 3);

    setTabOrder(cmbAncestor, editClassName);
    setTabOrder(editClassName, cmbPage);
    setTabOrder(cmbPage, editUnitFileName);
    setTabOrder(editUnitFileName, btnBrowse);
    setTabOrder(btnBrowse, editDefFileName);
    setTabOrder(editDefFileName, btnDefBrowse);
    setTabOrder(btnDefBrowse, btnOK);
    setTabOrder(btnOK, Button2);
    setTabOrder(Button2, cmbTarget);
}

void TfrmNewComp::ConnectEvents() {
    // The signal comes only when the index changes: picking the same ancestor again does not
    // overwrite a class name typed by hand.
    connect(cmbAncestor, &QComboBox::currentIndexChanged, this,
            [this] { cmbAncestorChange(cmbAncestor); });
    connect(editClassName, &QLineEdit::textChanged, this,
            [this] { editClassNameChange(editClassName); });
    connect(cmbPage, &QComboBox::editTextChanged, this, [this] { cmbPageChange(cmbPage); });
    connect(editDefFileName, &QLineEdit::textChanged, this,
            [this] { editDefFileNameChange(editDefFileName); });
    connect(editUnitFileName, &QLineEdit::textChanged, this,
            [this] { editUnitFileNameChange(editUnitFileName); });
    // Leaving the edit is an event, not a signal that tells why the focus went, so eventFilter
    // watches for it and calls editUnitFileNameExit.
    editUnitFileName->installEventFilter(this);
    connect(btnBrowse, &QPushButton::clicked, this, [this] { btnBrowseClick(btnBrowse); });
    connect(btnDefBrowse, &QPushButton::clicked, this, [this] { btnDefBrowseClick(btnDefBrowse); });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(btnOK); });
    connect(Button2, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(cmbTarget, &QComboBox::currentIndexChanged, this,
            [this] { cmbTargetChange(cmbTarget); });
}

void TfrmNewComp::FormCreate() {
    const QSignalBlocker blocker(cmbPage);
    cmbPage->addItems(FOffer.PalettePages.at(Target()));
    // Filling an empty box selects its first entry, and clearing the selection empties the edit
    // text. The page text is therefore set last.
    cmbPage->setCurrentIndex(-1);
    cmbPage->setEditText(QStringLiteral("Samples"));
}

void TfrmNewComp::FormShow() {
    // Filling the box would select the first ancestor and, through cmbAncestorChange, propose a
    // class name nobody asked for. With the signals blocked and the index put back to -1, the
    // dialog opens with no ancestor chosen.
    const QSignalBlocker blocker(cmbAncestor);
    cmbAncestor->clear();
    cmbAncestor->addItems(FOffer.Ancestors.at(Target()));
    cmbAncestor->setCurrentIndex(-1);
}

TTarget TfrmNewComp::Target() const {
    const int index = cmbTarget->currentIndex();
    // Index 0, no selection (-1) and an index past the last target all give tgVcl, so callers can
    // use the result to look up the lists in FOffer.
    return index > 0 && index < TargetCount ? static_cast<TTarget>(index) : tgVcl;
}

void TfrmNewComp::cmbTargetChange(QObject*) {
    // The page text is the user's; only the offered pages change.
    {
        // The text is read before clear() empties it. Without the blocker, cmbPageChange would see
        // the empty page for a moment and switch OK off.
        const QSignalBlocker blocker(cmbPage);
        const QString page = cmbPage->currentText();
        cmbPage->clear();
        cmbPage->addItems(FOffer.PalettePages.at(Target()));
        cmbPage->setCurrentIndex(-1);
        cmbPage->setEditText(page);
    }
    // An ancestor the other library has too stays chosen, with everything filled from it.
    const QString ancestor = cmbAncestor->currentText();
    {
        const QSignalBlocker blocker(cmbAncestor);
        cmbAncestor->clear();
        cmbAncestor->addItems(FOffer.Ancestors.at(Target()));
        // The search ignores letter case and gives -1 when the new library lacks the ancestor. The
        // test for an empty name keeps "nothing chosen" as it was.
        cmbAncestor->setCurrentIndex(
            ancestor.isEmpty() ? -1 : cmbAncestor->findText(ancestor, Qt::MatchFixedString));
    }
    // An ancestor found again under the same spelling runs no handler, so the class name and paths
    // stay as the user left them. One that is gone makes the text empty, and the handler then
    // clears the class name and switches OK off.
    if (cmbAncestor->currentText() != ancestor)
        cmbAncestorChange(cmbAncestor);
}

void TfrmNewComp::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TfrmNewComp::cmbAncestorChange(QObject*) {
    const QString ancestor = cmbAncestor->currentText();
    if (!ancestor.isEmpty()) {
        // "TButton" proposes "TButton1". Setting the text runs editClassNameChange, which fills
        // both file paths.
        editClassName->setText(ancestor + QStringLiteral("1"));
        EnableOK();
    } else {
        editClassName->clear();
        cmbAncestor->setFocus();
        btnOK->setEnabled(false);
    }
}

void TfrmNewComp::editClassNameChange(QObject*) {
    const QString& defDir = FState.FCompDefDir;
    const QString& unitDir = FState.FCompUnitDir;
    const QString className = editClassName->text();
    if (!className.isEmpty()) {
        // Each change of the class name rewrites both paths, also those typed or browsed by hand.
        // The directories are put straight before the unit name, so the defaults must end in a
        // separator.
        const QString unit = UnitNameOf(className);
        editDefFileName->setText(defDir + unit + QStringLiteral(".DB"));
        editUnitFileName->setText(unitDir + unit + QStringLiteral(".pas"));
        if (!cmbAncestor->currentText().isEmpty() && !editUnitFileName->text().isEmpty() &&
            !cmbPage->currentText().isEmpty())
            EnableOK();
    } else {
        // Without a class name only the default directories remain in the edits. OK goes off last
        // because setting these texts runs the file handlers.
        editDefFileName->setText(defDir);
        editUnitFileName->setText(unitDir);
        btnOK->setEnabled(false);
    }
    // An empty name needs no reason: OK is off and the field says what is missing.
    const QString problem = className.isEmpty() ? QString() : IdentifierProblem(className);
    // This has to come after the paths are set. EnableOK refuses a bad name but does not switch OK
    // off, so going from "TNew" to "TNew@" needs the step below to disable a button that was
    // already on.
    lblClassNameProblem->setText(problem);
    if (!problem.isEmpty())
        btnOK->setEnabled(false);
}

void TfrmNewComp::EnableOK() {
    // Only ever switches on: a caller whose rule fails must disable OK itself.
    if (IsPascalIdentifier(editClassName->text()))
        btnOK->setEnabled(true);
}

void TfrmNewComp::cmbPageChange(QObject*) {
    if (cmbPage->currentText().isEmpty())
        btnOK->setEnabled(false);
    else if (!cmbAncestor->currentText().isEmpty() && !editClassName->text().isEmpty())
        EnableOK();
}

bool TfrmNewComp::FilesReady() const {
    return !cmbAncestor->currentText().isEmpty() && !editClassName->text().isEmpty() &&
           !cmbPage->currentText().isEmpty() &&
           DirectoryExists(DirectoryPart(editDefFileName->text())) &&
           DirectoryExists(DirectoryPart(editUnitFileName->text()));
}

void TfrmNewComp::FileNameChange(const QLineEdit& edit) {
    // Three outcomes: an empty edit switches OK off, a complete set of entries may switch it on,
    // and anything between, such as a directory not yet typed to its end, leaves the button as it
    // was.
    if (edit.text().isEmpty())
        btnOK->setEnabled(false);
    else if (FilesReady())
        EnableOK();
}

void TfrmNewComp::editDefFileNameChange(QObject*) {
    FileNameChange(*editDefFileName);
}

void TfrmNewComp::editUnitFileNameChange(QObject*) {
    FileNameChange(*editUnitFileName);
}

void TfrmNewComp::editUnitFileNameExit(QObject*) {
    const QString text = editUnitFileName->text();
    // "Foo" becomes "Foo.pas" on leaving the edit. The new text runs editUnitFileNameChange.
    if (!text.contains(QLatin1String(".pas"), Qt::CaseSensitive))
        editUnitFileName->setText(text + QStringLiteral(".pas"));
}

bool TfrmNewComp::eventFilter(QObject* watched, QEvent* event) {
    if (watched == editUnitFileName && IsFocusExit(*event))
        editUnitFileNameExit(editUnitFileName);
    // The event is passed on, not swallowed, so the edit still handles its own loss of focus.
    return QDialog::eventFilter(watched, event);
}

void TfrmNewComp::btnBrowseClick(QObject*) {
    BrowseFor(*editUnitFileName, FState.FCompUnitDir);
}

void TfrmNewComp::btnDefBrowseClick(QObject*) {
    BrowseFor(*editDefFileName, FState.FCompDefDir);
}

QString TfrmNewComp::TablePath() const {
    const QString unitDir = DirectoryPart(editUnitFileName->text());
    // btnOKClick makes the unit directory current before the project is created, so a relative
    // definition directory is resolved against it here, ahead of that step. With the unit in
    // C:/Src/ and the definition directory Defs/, the table lies in C:/Src/Defs/. An absolute
    // definition directory is taken as it is.
    const QDir current = DirectoryExists(unitDir) ? QDir(unitDir) : QDir::current();
    return QDir::cleanPath(current.absoluteFilePath(DirectoryPart(editDefFileName->text()) +
                                                    UnitNameOf(editClassName->text()) +
                                                    QStringLiteral(".DB")));
}

bool TfrmNewComp::MayReplaceTable() const {
    return MayReplaceProjectFile(TablePath());
}

bool MayReplaceProjectFile(const QString& path) {
    if (!QFileInfo::exists(path))
        return true;
    // Tested before the question, so that the user is not asked about a replacement that would
    // then be refused.
    if (IsReadOnlyFile(path)) {
        ErrorBox(path + QStringLiteral(" is read-only and cannot be replaced."));
        return false;
    }
    return ConfirmYesNo(path + QStringLiteral(" already exists. Do you want to replace it?"),
                        mrNo) == mrYes;
}

bool TfrmNewComp::TableFolderExists() const {
    const QString folder = QFileInfo(TablePath()).absolutePath();
    if (DirectoryExists(folder))
        return true;
    ErrorBox(MissingFolderMessage(folder));
    // The dialog stays open with the focus on the entry to correct.
    editDefFileName->setFocus();
    return false;
}

void TfrmNewComp::btnOKClick(QObject*) {
    // Nothing can be created there: said before any question about it.
    if (!TableFolderExists())
        return;
    // The project in that file, with every edit in it, goes only when the user says so.
    if (!MayReplaceTable())
        return;
    // From here on nothing turns back. Until this point the wizard state is untouched, so a
    // refusal above leaves it as it was.
    TWizardState& m = FState;
    m.FTarget = Target();
    m.FAncestorName = cmbAncestor->currentText();
    m.FCompClassName = editClassName->text();
    m.FPaletteName = cmbPage->currentText();
    m.FUnitFileName = editUnitFileName->text();
    const QString defDir = DirectoryPart(editDefFileName->text());
    const QString unitDir = DirectoryPart(editUnitFileName->text());
    m.FDefDir = defDir;
    // A unit directory that does not exist leaves the current directory as it was.
    if (!unitDir.isEmpty())
        QDir::setCurrent(WithoutTrailingSeparator(unitDir));
    // The table always takes the unit name, whatever file the definition text names.
    m.FUnitName = UnitNameOf(m.FCompClassName);
    // Only the file name is kept here; its directory is in FDefDir.
    m.FDefFileName = m.FUnitName + QStringLiteral(".DB");
    // Asked after the project's own values are stored: the answers change only the defaults
    // offered later, not this project.
    OfferAsDefault(m.FCompDefDir, defDir, QStringLiteral("definition"));
    OfferAsDefault(m.FCompUnitDir, unitDir, QStringLiteral("unit"));
    done(mrOk);
}
