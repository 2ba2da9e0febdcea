/*
 * Runs the dialog that collects a property's name, type, default value and options, checking the
 * entries as they change. Name and type changes go through editPropNameChange(), default and
 * pointer changes through cmbDefaultPropValChange(); both refresh the problem labels and decide
 * whether OK is enabled. The array and read-only handlers tie the method boxes to their own and
 * store their choice in the wizard state at once. FormShow() first fits the options to the section
 * folder, then, for an edit, FillForEdit() replays the stored property through those same
 * handlers. btnOKClick() finally copies the controls into the state.
 */
#include "dialogs/AddProp.h"

#include "core/DecType.h"
#include "core/PascalNames.h"
#include "core/WizardState.h"
#include "dialogs/DialogLayout.h"
#include "platform/Prompts.h"
#include "platform/Table.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

TfrmAddProp* frmAddProp = nullptr;

namespace {

// Compared with exact letter case: only a type typed as "Boolean" gets the True/False list and
// must have a default. "boolean" follows the general rule for typed defaults.
const QString BooleanType = QStringLiteral("Boolean");
const QString TrueText = QStringLiteral("True");
const QString FalseText = QStringLiteral("False");
const QString ConstructorOnlyNote = QStringLiteral("Assigned in the constructor only");

// An editable combo box that keeps what the user types: no completion to a longer item that
// begins alike, and no typed text added to the items.
QComboBox* FreeTextCombo(QWidget* owner, const QString& name, int maxLength) {
    auto* combo = new QComboBox(owner);
    combo->setObjectName(name);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setCompleter(nullptr);
    combo->lineEdit()->setMaxLength(maxLength);
    return combo;
}

QCheckBox* CheckBox(QWidget* owner, const QString& name, const QString& caption) {
    auto* box = new QCheckBox(caption, owner);
    box->setObjectName(name);
    return box;
}

} // namespace

const QStringList& TfrmAddProp::DataTypes(TTarget target) {
    return Catalogue(target).List(clDataTypes);
}

// FormCreate() resets five option fields of the state, so values put there before construction are
// lost. An edit shows what the state holds when FormShow() runs.
TfrmAddProp::TfrmAddProp(TWizardState& State, int FolderImage, QWidget* owner)
    : TKivDialog(owner), FState(State), FFolderImage(FolderImage) {
    setObjectName(QStringLiteral("frmAddProp"));
    setWindowTitle(QStringLiteral("Kiv2 - Add Property"));
    CreateLayout();
    FormCreate();
    ConnectEvents();
    FixSizeAndCentre(*this, QSize(360, 0));
}

void TfrmAddProp::CreateLayout() {
    auto* grid = new QGridLayout(this);

    editPropName = new QLineEdit(this);
    editPropName->setObjectName(QStringLiteral("editPropName"));
    editPropName->setMaxLength(PropNameLength);
    // Fields take the even rows 0, 2 and 4; the odd row below each is left for its problem label,
    // placed further down.
    AddFieldRow(*grid, 0, lblPropName, QStringLiteral("Property Name"), editPropName);
    lblNameProblem =
        NewReasonLabel(this, QStringLiteral("lblNameProblem"), QColor(0xA0, 0x00, 0x00));

    cmbDataType = FreeTextCombo(this, QStringLiteral("cmbDataType"),
                                DeclarationFieldSize(QStringLiteral("DataType")));
    cmbDataType->addItems(DataTypes(FState.FTarget));
    // Adding items to an empty combo box selects the first one. Index -1 clears that, so the type
    // starts empty and has to be chosen.
    cmbDataType->setCurrentIndex(-1);
    cmbDataType->setMaxVisibleItems(20);
    AddFieldRow(*grid, 2, lblDataType, QStringLiteral("Data Type"), cmbDataType);
    lblTypeProblem =
        NewReasonLabel(this, QStringLiteral("lblTypeProblem"), QColor(0xA0, 0x00, 0x00));

    cmbDefaultPropVal = FreeTextCombo(this, QStringLiteral("cmbDefaultPropVal"),
                                      DeclarationFieldSize(QStringLiteral("DefaultValue")));
    // Taken before cbArrayPropClick() can grey the box, since that handler restores the colours
    // from this copy.
    FDefaultPalette = cmbDefaultPropVal->palette();
    lblDefaultNote = new QLabel(this);
    lblDefaultNote->setObjectName(QStringLiteral("lblDefaultNote"));
    // Its room is kept while it is empty, so that the fixed-size dialog does not change.
    lblDefaultNote->setMinimumWidth(
        lblDefaultNote->fontMetrics().horizontalAdvance(ConstructorOnlyNote));
    AddFieldRow(*grid, 4, lblDefaultPropVal, QStringLiteral("Default Value"), cmbDefaultPropVal,
                lblDefaultNote);
    lblDefaultProblem =
        NewReasonLabel(this, QStringLiteral("lblDefaultProblem"), QColor(0xA0, 0x00, 0x00));

    cbPointer = CheckBox(this, QStringLiteral("cbPointer"), QStringLiteral("Pointer"));

    gbPropOptions = new QGroupBox(QStringLiteral("&Options"), this);
    gbPropOptions->setObjectName(QStringLiteral("gbPropOptions"));
    auto* options = new QVBoxLayout(gbPropOptions);
    cbArrayProp =
        CheckBox(gbPropOptions, QStringLiteral("cbArrayProp"), QStringLiteral("Array Property"));
    cbReadOnly =
        CheckBox(gbPropOptions, QStringLiteral("cbReadOnly"), QStringLiteral("Read Only Property"));
    cbReadMethod =
        CheckBox(gbPropOptions, QStringLiteral("cbReadMethod"), QStringLiteral("Use Read Method"));
    cbWriteMethod = CheckBox(gbPropOptions, QStringLiteral("cbWriteMethod"),
                             QStringLiteral("Use Write Method"));
    cbStoredProp =
        CheckBox(gbPropOptions, QStringLiteral("cbStoredProp"), QStringLiteral("Stored Property"));
    // Agrees with the FPropStored that FormCreate() sets; FormShow() then chooses again by
    // section.
    cbStoredProp->setChecked(true);
    for (QCheckBox* box : {cbArrayProp, cbReadOnly, cbReadMethod, cbWriteMethod, cbStoredProp})
        options->addWidget(box);

    auto* buttons = NewOkCancelRow(*this, btnOK, btnCancel, QStringLiteral("btnCancel"));

    grid->addWidget(lblNameProblem, 1, 1, 1, 2);
    grid->addWidget(lblTypeProblem, 3, 1, 1, 2);
    grid->addWidget(lblDefaultProblem, 5, 1, 1, 2);
    grid->addWidget(cbPointer, 6, 1);
    grid->addWidget(gbPropOptions, 7, 0, 1, 3);
    grid->addLayout(buttons, 8, 0, 1, 3);
    grid->setColumnStretch(1, 1);

    setTabOrder(editPropName, cmbDataType);
    setTabOrder(cmbDataType, cmbDefaultPropVal);
    setTabOrder(cmbDefaultPropVal, cbPointer);
    setTabOrder(cbPointer, cbArrayProp);
    setTabOrder(cbArrayProp, cbReadOnly);
    setTabOrder(cbReadOnly, cbReadMethod);
    setTabOrder(cbReadMethod, cbWriteMethod);
    setTabOrder(cbWriteMethod, cbStoredProp);
    setTabOrder(cbStoredProp, btnOK);
    setTabOrder(btnOK, btnCancel);
}

void TfrmAddProp::ConnectEvents() {
    connect(editPropName, &QLineEdit::textChanged, this,
            [this] { editPropNameChange(editPropName); });
    // Shares the name's handler, which tells the two apart by Sender: a new type clears a default
    // that a mere renaming in edit mode keeps.
    connect(cmbDataType, &QComboBox::editTextChanged, this,
            [this] { editPropNameChange(cmbDataType); });
    connect(cmbDefaultPropVal, &QComboBox::editTextChanged, this,
            [this] { cmbDefaultPropValChange(cmbDefaultPropVal); });
    // A pointer takes another default than its type: the default is checked again.
    connect(cbPointer, &QCheckBox::toggled, this, [this] { cmbDefaultPropValChange(cbPointer); });
    // toggled also fires when code changes the box, unlike clicked. FillForEdit() depends on this
    // to have the dependent boxes follow.
    connect(cbArrayProp, &QCheckBox::toggled, this, [this] { cbArrayPropClick(cbArrayProp); });
    connect(cbReadOnly, &QCheckBox::toggled, this, [this] { cbReadOnlyClick(cbReadOnly); });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(btnOK); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    editPropName->installEventFilter(this);
}

// The values match the boxes as CreateLayout() leaves them. This matters for Array and Read Only,
// whose handlers write the state only when a box changes.
void TfrmAddProp::FormCreate() {
    FState.FPropArray = false;
    FState.FPropReadOnly = false;
    FState.FPropReadMethod = false;
    FState.FPropWriteMethod = false;
    FState.FPropStored = true;
}

void TfrmAddProp::FormShow() {
    switch (FFolderImage) {
    case img::Protected:
    case img::Public:
        setWindowTitle(FFolderImage == img::Protected
                           ? QStringLiteral("Kiv2 - Add Protected Property")
                           : QStringLiteral("Kiv2 - Add Public Property"));
        cbArrayProp->setEnabled(true);
        cbReadOnly->setEnabled(true);
        // Stored governs the streaming of published properties, so it starts cleared in these two
        // sections and ticked for Published.
        cbStoredProp->setChecked(false);
        break;
    case img::Published:
        setWindowTitle(QStringLiteral("Kiv2 - Add Published Property"));
        cbArrayProp->setEnabled(false);
        cbReadOnly->setEnabled(false);
        cbStoredProp->setChecked(true);
        // A pointer type has no type information, which a published property needs.
        cbPointer->setChecked(false);
        cbPointer->setEnabled(false);
        break;
    default:
        break;
    }
    // Comes after the switch because FillForEdit() asks which boxes the section left enabled, and
    // replaces the caption and the Stored tick set above.
    if (EditMode())
        FillForEdit();
}

void TfrmAddProp::FillForEdit() {
    setWindowTitle(QStringLiteral("Kiv2 - Edit Property"));
    // Taken first: the option handlers store their boxes into the state as they are set.
    const TWizardState& m = FState;
    const bool array = m.FPropArray;
    const bool readOnly = m.FPropReadOnly;
    const bool readMethod = m.FPropReadMethod;
    const bool writeMethod = m.FPropWriteMethod;
    const bool stored = m.FPropStored;
    const bool pointer = m.FPropPointer;
    const QString defaultValue = m.FPropDefault;
    // In the order a user fills the boxes, so that each handler finds what it expects.
    editPropName->setText(m.FPropName);
    // The type must precede the default: its change clears the default box, or gives it the
    // True/False list, and would wipe a value set earlier.
    cmbDataType->setEditText(m.FPropDataType);
    if (cbPointer->isEnabled())
        cbPointer->setChecked(pointer);
    // The pointer box is already set, so this change is checked against the right kind of value.
    cmbDefaultPropVal->setEditText(defaultValue);
    if (cbReadOnly->isEnabled())
        cbReadOnly->setChecked(readOnly);
    if (cbArrayProp->isEnabled())
        cbArrayProp->setChecked(array);
    // For an array property the handler has just ticked and locked both method boxes, so the
    // stored values are not applied over them.
    if (!array) {
        cbReadMethod->setChecked(readMethod);
        if (!readOnly)
            cbWriteMethod->setChecked(writeMethod);
    }
    // Read Only keeps the write box off; a write method the records have stays all the same.
    if (readOnly && writeMethod)
        cbWriteMethod->setChecked(true);
    // Overrides the tick FormShow() chose for the section with the property's own setting.
    cbStoredProp->setChecked(stored);
}

bool TfrmAddProp::NameAccepted() const {
    return IsPascalIdentifier(editPropName->text());
}

bool TfrmAddProp::BooleanDefaultChosen() const {
    const QString value = cmbDefaultPropVal->currentText();
    return value == TrueText || value == FalseText;
}

void TfrmAddProp::ShowNameProblem() {
    const QString name = editPropName->text();
    lblNameProblem->setText(name.isEmpty() ? QString() : IdentifierProblem(name));
}

TValueKind TfrmAddProp::ValueKind() const {
    // The pointer box outweighs the type name: a pointer to Integer is judged as a reference, not
    // as a number.
    return cbPointer->isChecked() ? TValueKind::Reference
                                  : ValueKindOf(cmbDataType->currentText(), FState.FTarget);
}

bool TfrmAddProp::TypeAccepted() const {
    return TypeNameProblem(cmbDataType->currentText()).isEmpty();
}

QString TfrmAddProp::DefaultProblem() const {
    const QString type = cmbDataType->currentText().trimmed();
    // The kind is looked up only for an accepted type; a refused one is passed on as Unknown, so
    // the default is not measured against a name that is itself wrong.
    return DefaultValueProblem(cmbDefaultPropVal->currentText(),
                               cbPointer->isChecked() ? QStringLiteral("a pointer") : type,
                               TypeAccepted() ? ValueKind() : TValueKind::Unknown);
}

void TfrmAddProp::ShowTypeAndDefault() {
    const QString type = cmbDataType->currentText();
    // An empty type shows no message, yet OK stays off, because the conditions for OK test for
    // emptiness separately.
    lblTypeProblem->setText(type.isEmpty() ? QString() : TypeNameProblem(type));
    const QString problem = DefaultProblem();
    lblDefaultProblem->setText(problem);
    // The note needs a default that is present and accepted, so it does not appear beside an error
    // or an empty box.
    const bool noted = problem.isEmpty() && TypeAccepted() &&
                       !cmbDefaultPropVal->currentText().isEmpty() &&
                       !TakesDefaultDirective(ValueKind());
    lblDefaultNote->setText(noted ? ConstructorOnlyNote : QString());
}

bool TfrmAddProp::OkForTypedDefault() const {
    return NameAccepted() && !cmbDataType->currentText().isEmpty() && TypeAccepted() &&
           DefaultProblem().isEmpty();
}

void TfrmAddProp::editPropNameChange(QObject* Sender) {
    ShowNameProblem();
    const QString type = cmbDataType->currentText();
    // Enough by itself only in the last branch below, which empties the default and so leaves
    // nothing of it to check. The other two work out their own answer.
    bool ok = NameAccepted() && !type.isEmpty() && TypeAccepted();
    // The handler's own changes to the default box are no edits of it.
    const QSignalBlocker blocker(cmbDefaultPropVal);
    if (type == BooleanType) {
        // clear() drops the typed text with the items, and addItems() would then select True. The
        // text is saved and put back so that the user's own entry, or its absence, survives.
        const QString value = cmbDefaultPropVal->currentText();
        cmbDefaultPropVal->clear();
        cmbDefaultPropVal->addItems({TrueText, FalseText});
        cmbDefaultPropVal->setCurrentIndex(-1);
        cmbDefaultPropVal->setEditText(value);
        // A plain Boolean must have True or False: with the default still empty OK stays off, and
        // choosing True turns it on. A pointer to Boolean follows the general rule instead.
        ok =
            cbPointer->isChecked() ? OkForTypedDefault() : NameAccepted() && BooleanDefaultChosen();
    } else if (EditMode() && Sender == editPropName) {
        // Renaming a property it edits keeps its default; only a new type asks for it again.
        ok = OkForTypedDefault();
    } else {
        // Removes the True/False items left from Boolean along with the text. Outside edit mode a
        // change of the name comes here too, not only a change of type.
        cmbDefaultPropVal->clear();
        cmbDefaultPropVal->setEditText(QString());
    }
    ShowTypeAndDefault();
    btnOK->setEnabled(ok);
}

bool TfrmAddProp::editPropNameKeyPress(QObject*, const QString& Key) {
    // Handles a single letter from a to z; other input, such as digits, capitals or pasted text,
    // is left to the line edit.
    if (Key.size() != 1 || Key[0] < u'a' || Key[0] > u'z')
        return false;
    // With a selection, its start counts and not the cursor, because the key replaces the selected
    // text. If "width" is selected whole, typing h gives "H".
    const bool atStart = editPropName->hasSelectedText() ? editPropName->selectionStart() == 0
                                                         : editPropName->cursorPosition() == 0;
    if (!atStart)
        return false;
    // insert() replaces the selection, keeps to the maximum length and emits textChanged, so the
    // name is checked as after ordinary typing. Key w before "idth" gives "Width".
    editPropName->insert(Key.toUpper());
    return true;
}

bool TfrmAddProp::eventFilter(QObject* watched, QEvent* event) {
    if (watched == editPropName && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers typing =
            Qt::NoModifier | Qt::ShiftModifier | Qt::KeypadModifier;
        // Shift and the keypad flag may be present; with any other modifier, such as Ctrl or Alt,
        // the key is left alone so that shortcuts keep working.
        if ((key->modifiers() & ~typing) == Qt::NoModifier &&
            editPropNameKeyPress(editPropName, key->text()))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmAddProp::cbArrayPropClick(QObject*) {
    const bool array = cbArrayProp->isChecked();
    FState.FPropArray = array;
    cmbDefaultPropVal->setEnabled(!array);
    if (array) {
        QPalette silver = FDefaultPalette;
        // The Disabled group is the one seen while the box is off for an array property, so
        // setting Active alone would not show.
        for (const QPalette::ColorGroup group :
             {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            silver.setColor(group, QPalette::Base, QColor(0xC0, 0xC0, 0xC0));
        cmbDefaultPropVal->setPalette(silver);
        // An array property in Pascal is reached through methods, not a field, so both boxes are
        // ticked and then locked below. Clearing Array unlocks them but leaves the ticks.
        cbReadMethod->setChecked(true);
        cbWriteMethod->setChecked(true);
    } else {
        cmbDefaultPropVal->setPalette(FDefaultPalette);
    }
    cbReadMethod->setEnabled(!array);
    cbWriteMethod->setEnabled(!array);
}

void TfrmAddProp::cbReadOnlyClick(QObject*) {
    const bool readOnly = cbReadOnly->isChecked();
    FState.FPropReadOnly = readOnly;
    if (readOnly) {
        cbWriteMethod->setChecked(false);
        cbWriteMethod->setEnabled(false);
    } else {
        // Follows the read box in both respects: for an array property that box is ticked and
        // locked, so the write box becomes ticked and stays locked as well.
        cbWriteMethod->setEnabled(cbReadMethod->isEnabled());
        cbWriteMethod->setChecked(cbReadMethod->isChecked());
    }
}

void TfrmAddProp::cmbDefaultPropValChange(QObject*) {
    ShowTypeAndDefault();
    // The same division as in editPropNameChange(): the exact, non-pointer Boolean needs a chosen
    // value, while other types may leave the default to DefaultProblem(). Keep the two in step, or
    // OK would depend on which box was edited last.
    if (cmbDataType->currentText() != BooleanType || cbPointer->isChecked())
        btnOK->setEnabled(OkForTypedDefault());
    else
        btnOK->setEnabled(NameAccepted() && BooleanDefaultChosen());
}

void TfrmAddProp::btnOKClick(QObject*) {
    TWizardState& m = FState;
    m.FPropName = editPropName->text();
    m.FPropDataType = cmbDataType->currentText();
    m.FPropDefault = cmbDefaultPropVal->currentText();
    m.FPropArray = cbArrayProp->isChecked();
    m.FPropReadOnly = cbReadOnly->isChecked();
    m.FPropReadMethod = cbReadMethod->isChecked();
    m.FPropWriteMethod = cbWriteMethod->isChecked();
    m.FPropStored = cbStoredProp->isChecked();
    m.FPropPointer = cbPointer->isChecked();
    // The fields are written before this check, so a refused OK keeps the dialog open with the new
    // values already in the state; the next OK writes them afresh.
    if (!PassesOkCheck())
        return;
    done(mrOk);
}
