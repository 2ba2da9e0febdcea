/*
 * Runs the dialog that describes a new or edited method. Changes to the text boxes and the kind
 * end in ApplyOkRule, which shows what is wrong and switches OK, while the access buttons decide
 * which of Abstract and Override can be ticked. FormShow sets the caption and, in edit mode, has
 * FillForEdit play the stored values through the same handlers, in an order their resets require.
 * btnOKClick completes the brackets, checks the length of the whole declaration and writes the
 * wizard state before the last check and the close.
 */
#include "dialogs/AddMethod.h"

#include "core/DecType.h"
#include "core/PascalNames.h"
#include "core/WizardState.h"
#include "dialogs/DialogLayout.h"
#include "platform/Prompts.h"
#include "platform/Table.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

TfrmAddMethod* frmAddMethod = nullptr;

namespace {

// These are positions in cmbMethodType's list and the values kept in FMethodKind, so they must
// match the order in which CreateLayout adds the two items.
constexpr int FunctionIndex = 0;
constexpr int ProcedureIndex = 1;

} // namespace

TfrmAddMethod::TfrmAddMethod(TWizardState& State, int FolderImage, QWidget* owner)
    : TKivDialog(owner), FState(State), FFolderImage(FolderImage) {
    setObjectName(QStringLiteral("frmAddMethod"));
    setWindowTitle(QStringLiteral("Kiv2 - Add Method"));
    CreateLayout();
    ConnectEvents();
    FixSizeAndCentre(*this, QSize(440, 0));
}

void TfrmAddMethod::CreateLayout() {
    auto* grid = new QGridLayout(this);

    editMethodName = new QLineEdit(this);
    editMethodName->setObjectName(QStringLiteral("editMethodName"));
    editMethodName->setMaxLength(DeclarationFieldSize(QStringLiteral("Name")));
    lblNameProblem = NewReasonLabel(this, QStringLiteral("lblNameProblem"), Qt::darkRed);
    lblParamsProblem = NewReasonLabel(this, QStringLiteral("lblParamsProblem"), Qt::darkRed);
    cmbMethodType = new QComboBox(this);
    cmbMethodType->setObjectName(QStringLiteral("cmbMethodType"));
    cmbMethodType->addItems({QStringLiteral("Function"), QStringLiteral("Procedure")});
    // No kind is chosen at first, and ApplyOkRule keeps OK off while the index is -1.
    cmbMethodType->setCurrentIndex(-1);
    editMethodParams = new QLineEdit(this);
    editMethodParams->setObjectName(QStringLiteral("editMethodParams"));
    editMethodParams->setMaxLength(DeclarationFieldSize(QStringLiteral("Parameters")));
    cmbReturnType = new QComboBox(this);
    cmbReturnType->setObjectName(QStringLiteral("cmbReturnType"));
    cmbReturnType->setEditable(true);
    cmbReturnType->setInsertPolicy(QComboBox::NoInsert);
    // The type is what the user types: no completion to a longer type that begins alike.
    cmbReturnType->setCompleter(nullptr);
    cmbReturnType->addItems(Catalogue(FState.FTarget).List(clDataTypes));
    // Filling an empty combo box selects an entry, so the selection and the text are cleared to
    // start without a type.
    cmbReturnType->setCurrentIndex(-1);
    cmbReturnType->setEditText(QString());
    // A type name is what a record's DataType holds.
    cmbReturnType->lineEdit()->setMaxLength(DeclarationFieldSize(QStringLiteral("DataType")));
    // Off until cmbMethodTypeChange sees Function chosen.
    cmbReturnType->setEnabled(false);

    AddFieldRow(*grid, 0, lblMethodName, QStringLiteral("Method Name"), editMethodName);
    grid->addWidget(lblNameProblem, 1, 0, 1, 2);
    AddFieldRow(*grid, 2, lblMethodType, QStringLiteral("Method Type"), cmbMethodType);
    AddFieldRow(*grid, 3, lblMethodParams, QStringLiteral("Parameters"), editMethodParams);
    grid->addWidget(lblParamsProblem, 4, 0, 1, 2);
    AddFieldRow(*grid, 5, lblReturnType, QStringLiteral("Return Type"), cmbReturnType);
    lblReturnTypeProblem =
        NewReasonLabel(this, QStringLiteral("lblReturnTypeProblem"), Qt::darkRed);
    grid->addWidget(lblReturnTypeProblem, 6, 0, 1, 2);

    rgMethodAccess = new QGroupBox(QStringLiteral("A&ccess"), this);
    rgMethodAccess->setObjectName(QStringLiteral("rgMethodAccess"));
    rgMethodAccessItems = new QButtonGroup(rgMethodAccess);
    auto* accessLayout = new QVBoxLayout(rgMethodAccess);
    const QStringList accessItems{QStringLiteral("Static"), QStringLiteral("Dynamic"),
                                  QStringLiteral("Virtual")};
    // The button ids are the positions 0, 1 and 2. AccessIndex, rgMethodAccessClick,
    // DeclarationLength and the stored FMethodAccess rely on this order.
    for (int i = 0; i < accessItems.size(); ++i) {
        auto* item = new QRadioButton(accessItems.at(i), rgMethodAccess);
        rgMethodAccessItems->addButton(item, i);
        accessLayout->addWidget(item);
    }
    rgMethodAccessItems->button(0)->setChecked(true);

    gbMethodAttrib = new QGroupBox(QStringLiteral("Met&hod Attributes"), this);
    gbMethodAttrib->setObjectName(QStringLiteral("gbMethodAttrib"));
    auto* attribLayout = new QVBoxLayout(gbMethodAttrib);
    cbAbstractMethod = new QCheckBox(QStringLiteral("Abstract"), gbMethodAttrib);
    cbAbstractMethod->setObjectName(QStringLiteral("cbAbstractMethod"));
    // Agrees with Static, which is checked above. Checking a button from code does not run
    // rgMethodAccessClick, so the matching state is set by hand.
    cbAbstractMethod->setEnabled(false);
    cbOverrideMethod = new QCheckBox(QStringLiteral("Override"), gbMethodAttrib);
    cbOverrideMethod->setObjectName(QStringLiteral("cbOverrideMethod"));
    attribLayout->addWidget(cbAbstractMethod);
    attribLayout->addWidget(cbOverrideMethod);
    attribLayout->addStretch(1);

    auto* groups = new QHBoxLayout;
    groups->addWidget(rgMethodAccess);
    groups->addWidget(gbMethodAttrib);
    grid->addLayout(groups, 7, 0, 1, 2);

    auto* buttons = NewOkCancelRow(*this, btnOK, btnCancel, QStringLiteral("btnCancel"));
    grid->addLayout(buttons, 8, 0, 1, 2);

    setTabOrder(editMethodName, cmbMethodType);
    setTabOrder(cmbMethodType, editMethodParams);
    setTabOrder(editMethodParams, cmbReturnType);
    QWidget* previous = cmbReturnType;
    for (QAbstractButton* item : rgMethodAccessItems->buttons()) {
        setTabOrder(previous, item);
        previous = item;
    }
    setTabOrder(previous, cbAbstractMethod);
    setTabOrder(cbAbstractMethod, cbOverrideMethod);
    setTabOrder(cbOverrideMethod, btnOK);
    setTabOrder(btnOK, btnCancel);
}

void TfrmAddMethod::ConnectEvents() {
    connect(editMethodName, &QLineEdit::textChanged, this,
            [this] { editMethodNameChange(editMethodName); });
    // The return type shares the name's handler, so while the name is empty a text put in this box
    // is cleared again.
    connect(cmbReturnType, &QComboBox::editTextChanged, this,
            [this] { editMethodNameChange(cmbReturnType); });
    connect(cmbMethodType, &QComboBox::currentIndexChanged, this,
            [this] { cmbMethodTypeChange(cmbMethodType); });
    editMethodParams->installEventFilter(this);
    // Must be connected before ApplyOkRule, as slots run in the order of connection: the old
    // message is removed first, then the rule may set a new one. The other way round the new
    // message would be wiped at once.
    connect(editMethodParams, &QLineEdit::textChanged, lblParamsProblem, &QLabel::clear);
    connect(editMethodParams, &QLineEdit::textChanged, this, [this] { ApplyOkRule(); });
    // idClicked comes from a click, by the user or through click(), and not from setChecked.
    connect(rgMethodAccessItems, &QButtonGroup::idClicked, this,
            [this] { rgMethodAccessClick(rgMethodAccess); });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(btnOK); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

int TfrmAddMethod::AccessIndex() const {
    return rgMethodAccessItems->checkedId();
}

// A real click is used so that rgMethodAccessClick also adjusts the attribute boxes; an index
// without a button is ignored.
void TfrmAddMethod::SetAccessIndex(int index) {
    if (QAbstractButton* item = rgMethodAccessItems->button(index))
        item->click();
}

// A folder other than these three keeps the caption set by the constructor.
void TfrmAddMethod::FormShow() {
    switch (FFolderImage) {
    case img::Private:
        setWindowTitle(QStringLiteral("Kiv2 - Add Private Method"));
        break;
    case img::Protected:
        setWindowTitle(QStringLiteral("Kiv2 - Add Protected Method"));
        break;
    case img::Public:
        setWindowTitle(QStringLiteral("Kiv2 - Add Public Method"));
        break;
    default:
        break;
    }
    if (EditMode())
        FillForEdit();
}

void TfrmAddMethod::FillForEdit() {
    setWindowTitle(QStringLiteral("Kiv2 - Edit Method"));
    const TWizardState& m = FState;
    const int kind = m.FMethodKind;
    const QString params = m.FMethodParams;
    const QString returnType = m.FMethodReturnType;
    const int access = m.FMethodAccess;
    const bool abstract = m.FMethodAbstract;
    const bool overriding = m.FMethodOverride;
    // The name first: an empty name resets the rest.
    editMethodName->setText(m.FMethodName);
    // Runs cmbMethodTypeChange, which opens the return type box for a function.
    cmbMethodType->setCurrentIndex(kind);
    editMethodParams->setText(params);
    cmbReturnType->setEditText(returnType);
    SetAccessIndex(access);
    // The attributes come after the access, whose click unticks one of them: Abstract for Static,
    // Override for Dynamic and Virtual. Set earlier, a stored tick could be lost.
    cbAbstractMethod->setChecked(abstract);
    cbOverrideMethod->setChecked(overriding);
}

// Sets the three problem labels and the OK button from the texts as they stand. A function
// "GetCount" without a return type gets no message but keeps OK off; the same name as a procedure
// needs only a sound parameter list. An empty name is likewise refused without a message.
void TfrmAddMethod::ApplyOkRule() {
    const QString name = editMethodName->text();
    const QString problem = name.isEmpty() ? QString() : IdentifierProblem(name);
    lblNameProblem->setText(problem);
    const int kind = cmbMethodType->currentIndex();
    const QString returnType = cmbReturnType->currentText();
    const bool kindReady =
        (kind == FunctionIndex && !returnType.isEmpty()) || kind == ProcedureIndex;
    // A procedure's return type box is off and its text unused.
    const QString typeProblem =
        kind == FunctionIndex && !returnType.isEmpty() ? TypeNameProblem(returnType) : QString();
    lblReturnTypeProblem->setText(typeProblem);
    // The label also tells why OK kept the dialog open, until the parameters change.
    const QString paramsProblem = ParamListProblem(editMethodParams->text());
    if (!paramsProblem.isEmpty())
        lblParamsProblem->setText(paramsProblem);
    btnOK->setEnabled(!name.isEmpty() && problem.isEmpty() && kindReady && typeProblem.isEmpty() &&
                      paramsProblem.isEmpty());
}

// Serves both the name box and the return type box. With a name present it only applies the OK
// rule; with an empty name it also resets the kind, the parameters and the return type.
void TfrmAddMethod::editMethodNameChange(QObject*) {
    ApplyOkRule();
    if (!editMethodName->text().isEmpty())
        return;
    // A new name starts from a procedure; the return type box keeps its state.
    {
        // Blocked so that cmbMethodTypeChange does not run and switch the return type box off.
        const QSignalBlocker blocker(cmbMethodType);
        cmbMethodType->setCurrentIndex(ProcedureIndex);
    }
    editMethodParams->clear();
    // Without this, clearing the text would emit editTextChanged and call this same handler again
    // from within itself.
    const QSignalBlocker blocker(cmbReturnType);
    cmbReturnType->setCurrentIndex(-1);
    cmbReturnType->setEditText(QString());
}

// With no kind chosen (index -1) the return type box stays as it is. The rule is applied in each
// case, because the kind decides whether a return type is needed.
void TfrmAddMethod::cmbMethodTypeChange(QObject*) {
    const int kind = cmbMethodType->currentIndex();
    if (kind == FunctionIndex)
        cmbReturnType->setEnabled(true);
    else if (kind == ProcedureIndex)
        cmbReturnType->setEnabled(false);
    ApplyOkRule();
}

// Adds the missing brackets: "Index: Integer" becomes "(Index: Integer)". An empty box stays
// empty, as a method may have no parameters. Text that is already complete is set unchanged and
// emits no textChanged, so a message below it remains.
void TfrmAddMethod::editMethodParamsExit(QObject*) {
    QString text = editMethodParams->text();
    if (text.isEmpty())
        return;
    if (!text.contains(u'('))
        text.prepend(u'(');
    if (!text.contains(u')'))
        text.append(u')');
    editMethodParams->setText(text);
}

// The brackets are completed before the box itself handles the event, which is then passed on.
bool TfrmAddMethod::eventFilter(QObject* watched, QEvent* event) {
    if (watched == editMethodParams && IsFocusExit(*event))
        editMethodParamsExit(editMethodParams);
    return QDialog::eventFilter(watched, event);
}

// Keeps the attributes to what Pascal accepts: an abstract method must be dynamic or virtual, and
// override takes the place of those two words, so it is offered with Static alone. The box being
// locked is unticked too, because btnOKClick stores ticks without looking at whether a box is
// enabled.
void TfrmAddMethod::rgMethodAccessClick(QObject*) {
    if (AccessIndex() == 0) {
        cbAbstractMethod->setChecked(false);
        cbAbstractMethod->setEnabled(false);
        cbOverrideMethod->setEnabled(true);
    } else {
        cbAbstractMethod->setEnabled(true);
        cbOverrideMethod->setChecked(false);
        cbOverrideMethod->setEnabled(false);
    }
}

// Adds up the parts without building the text. A virtual, abstract function GetItem with "(Index:
// Integer)" and return type "string" counts 9 + 7 + 16 + 2 = 34, then 2 + 6 for the type, 8 for
// "virtual;" and 10 for " abstract;", which makes 60. A procedure leaves out the return type even
// if its box still holds text.
qsizetype TfrmAddMethod::DeclarationLength() const {
    const bool function = cmbMethodType->currentIndex() == FunctionIndex;
    qsizetype length =
        (function ? QStringLiteral("function ") : QStringLiteral("procedure ")).size() +
        editMethodName->text().size() + editMethodParams->text().size() + 2;
    if (function)
        length += 2 + cmbReturnType->currentText().size();
    if (AccessIndex() == 1)
        length += QStringLiteral("dynamic;").size();
    else if (AccessIndex() == 2)
        length += QStringLiteral("virtual;").size();
    if (cbAbstractMethod->isChecked())
        length += QStringLiteral(" abstract;").size();
    if (cbOverrideMethod->isChecked())
        length += QStringLiteral(" override;").size();
    return length;
}

void TfrmAddMethod::btnOKClick(QObject*) {
    // However OK was reached, the brackets are complete; completing twice changes nothing.
    editMethodParamsExit(editMethodParams);
    // A declaration cut to its field's size would not compile.
    if (DeclarationLength() > DeclarationFieldSize(QStringLiteral("Declaration"))) {
        // Set after the brackets are completed, since a change of the parameters clears this
        // label. ApplyOkRule does not clear it, so the message stays until the user edits the
        // parameters.
        lblParamsProblem->setText(QStringLiteral("Too long to declare: shorten the parameters."));
        editMethodParams->setFocus();
        return;
    }
    // The state is written before PassesOkCheck, so if that refuses, the dialog stays open with
    // the new values already stored.
    TWizardState& m = FState;
    m.FMethodName = editMethodName->text();
    m.FMethodKind = cmbMethodType->currentIndex();
    m.FMethodParams = editMethodParams->text();
    // Stored for a procedure too, where it may be leftover text from a switched-off box; it has a
    // meaning only when FMethodKind is the function's.
    m.FMethodReturnType = cmbReturnType->currentText();
    m.FMethodAccess = AccessIndex();
    m.FMethodAbstract = cbAbstractMethod->isChecked();
    m.FMethodOverride = cbOverrideMethod->isChecked();
    if (!PassesOkCheck())
        return;
    done(mrOk);
}
