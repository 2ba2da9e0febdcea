/*
 * Runs the dialog that collects a message name, a record type and an optional constant offset for
 * a message handler, and answers lookups in the target catalogue's message lists. Construction
 * builds the controls, gives them starting values and only then connects the signals; FormShow()
 * refills them for an edit. The name drives the rest: a change of its text checks it, switches OK
 * and decides through IsKnownMessageName() whether a constant may be given. EnableConstant()
 * carries that decision, and btnOKClick() reads it back from the spin box's enabled state when it
 * writes the wizard state.
 */
#include "dialogs/AddMsg.h"

#include "core/PascalNames.h"
#include "core/WizardState.h"
#include "dialogs/DialogLayout.h"
#include "platform/Prompts.h"
#include "platform/Table.h"
#include "platform/Targets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>

TfrmAddMsg* frmAddMsg = nullptr;

namespace {

// Offsets start at 1 because btnOKClick() stores 0 for a handler without a constant, so the spin
// box must not be able to yield 0.
constexpr int MinMsgConst = 1;
constexpr int MaxMsgConst = MsgConstantLimit;

} // namespace

// The lists are the target catalogue's: adding a library adds its lists with its catalogue.

const QStringList& KnownMessageNames() {
    // Picks the overload that takes a target, so this is no recursion.
    return KnownMessageNames(tgVcl);
}

const QStringList& MessageRecordTypes() {
    return MessageRecordTypes(tgVcl);
}

bool IsKnownMessageName(const QString& name) {
    return IsKnownMessageName(name, tgVcl);
}

const QStringList& LclMessageNames() {
    return KnownMessageNames(tgLcl);
}

const QStringList& LclMessageRecordTypes() {
    return MessageRecordTypes(tgLcl);
}

const QStringList& KnownMessageNames(TTarget target) {
    return Catalogue(target).List(clMessages);
}

const QStringList& MessageRecordTypes(TTarget target) {
    return Catalogue(target).List(clMessageRecords);
}

bool IsKnownMessageName(const QString& name, TTarget target) {
    const QStringList& names = KnownMessageNames(target);
    // Pascal ignores letter case in identifiers, so wm_paint has to match an entry WM_PAINT.
    return std::any_of(names.begin(), names.end(), [&name](const QString& entry) {
        return entry.compare(name, Qt::CaseInsensitive) == 0;
    });
}

QString MessageRecordType(const QString& message, TTarget target) {
    const QStringList& types = MessageRecordTypes(target);
    // The libraries name a message's record after it: WM_KILLFOCUS has TWMKillFocus.
    if (const qsizetype underscore = message.indexOf(u'_'); underscore > 0) {
        // Only the first "_" is dropped: WM_KILLFOCUS has it at 2, giving "T" + "WM" +
        // "KILLFOCUS", which matches TWMKillFocus without regard to case. A name with no "_", or
        // with one at the very start, skips the search.
        const QString named =
            QLatin1Char('T') + message.left(underscore) + message.mid(underscore + 1);
        for (const QString& type : types) {
            if (type.compare(named, Qt::CaseInsensitive) == 0)
                return type;
        }
    }
    // value(0) gives an empty string for an empty list, where an index would be out of bounds.
    return types.value(0);
}

// FormCreate() needs the controls to exist, and runs before ConnectEvents() so that its starting
// values set off no handlers.
TfrmAddMsg::TfrmAddMsg(TWizardState& State, QWidget* owner) : TKivDialog(owner), FState(State) {
    setObjectName(QStringLiteral("frmAddMsg"));
    setWindowTitle(QStringLiteral("Kiv2 - Add Message Handler"));
    CreateLayout();
    FormCreate();
    ConnectEvents();
    FixSizeAndCentre(*this, QSize(440, 420));
}

void TfrmAddMsg::CreateLayout() {
    auto* grid = new QGridLayout(this);

    editMsgName = new QLineEdit(this);
    editMsgName->setObjectName(QStringLiteral("editMsgName"));
    // The handler's name, one character shorter, is the record's Name.
    editMsgName->setMaxLength(DeclarationFieldSize(QStringLiteral("Name")));
    lblMsgName = new QLabel(QStringLiteral("Message Name"), this);
    lblMsgName->setBuddy(editMsgName);
    lblNameProblem = NewReasonLabel(this, QStringLiteral("lblNameProblem"), Qt::darkRed);

    spinMsgConst = new QSpinBox(this);
    spinMsgConst->setObjectName(QStringLiteral("spinMsgConst"));
    spinMsgConst->setRange(MinMsgConst, MaxMsgConst);
    lblMsgConst = new QLabel(QStringLiteral("Message Constant  %1 +")
                                 .arg(QLatin1String(TargetPieces(FState.FTarget).MessageBase)),
                             this);
    lblMsgConst->setObjectName(QStringLiteral("lblMsgConst"));
    lblMsgConst->setBuddy(spinMsgConst);
    cbDisableMsgConst = new QCheckBox(QStringLiteral("Disable"), this);
    cbDisableMsgConst->setObjectName(QStringLiteral("cbDisableMsgConst"));

    cmbMsgType = new QComboBox(this);
    cmbMsgType->setObjectName(QStringLiteral("cmbMsgType"));
    // Must come before the calls below: a combo box has no line edit, and takes no completer,
    // until it is editable.
    cmbMsgType->setEditable(true);
    cmbMsgType->setInsertPolicy(QComboBox::NoInsert);
    // The type is what the user types: no completion to a longer type that begins alike.
    cmbMsgType->setCompleter(nullptr);
    cmbMsgType->addItems(MessageRecordTypes(FState.FTarget));
    cmbMsgType->lineEdit()->setMaxLength(DeclarationFieldSize(QStringLiteral("DataType")));
    lblMsgType = new QLabel(QStringLiteral("Message Type"), this);
    lblMsgType->setBuddy(cmbMsgType);

    lbWMsgs = new QListWidget(this);
    lbWMsgs->setObjectName(QStringLiteral("lbWMsgs"));
    lbWMsgs->addItems(KnownMessageNames(FState.FTarget));
    lbWMsgs->setToolTip(QStringLiteral("DoubleClick on message to override default handling."));

    auto* buttons = NewOkCancelRow(*this, btnOK, btnCancel, QStringLiteral("btnCancel"));
    lblProtected = new QLabel(QStringLiteral("Message handlers go in Protected: the message "
                                             "dispatch calls them, not other code, and a "
                                             "descendant can still override them."),
                              this);
    lblProtected->setObjectName(QStringLiteral("lblProtected"));
    lblProtected->setWordWrap(true);

    grid->addWidget(lblMsgName, 0, 0);
    grid->addWidget(editMsgName, 0, 1, 1, 2);
    grid->addWidget(lblNameProblem, 1, 0, 1, 3);
    grid->addWidget(lblMsgConst, 2, 0);
    grid->addWidget(spinMsgConst, 2, 1);
    grid->addWidget(cbDisableMsgConst, 2, 2);
    grid->addWidget(lblMsgType, 3, 0);
    grid->addWidget(cmbMsgType, 3, 1, 1, 2);
    grid->addWidget(lbWMsgs, 4, 0, 1, 3);
    grid->setRowStretch(4, 1);
    grid->addWidget(lblProtected, 5, 0, 1, 3);
    grid->addLayout(buttons, 6, 0, 1, 3);

    setTabOrder(editMsgName, spinMsgConst);
    setTabOrder(spinMsgConst, cmbMsgType);
    setTabOrder(cmbMsgType, lbWMsgs);
    setTabOrder(lbWMsgs, btnOK);
    setTabOrder(btnOK, btnCancel);
    // The Disable box comes last in the tab order although it stands beside the spin box, so
    // tabbing from the offset goes straight to the type.
    setTabOrder(btnCancel, cbDisableMsgConst);
}

void TfrmAddMsg::ConnectEvents() {
    connect(editMsgName, &QLineEdit::textChanged, this, [this] { editMsgNameChange(editMsgName); });
    connect(lbWMsgs, &QListWidget::itemDoubleClicked, this, [this] { lbWMsgsDblClick(lbWMsgs); });
    lbWMsgs->installEventFilter(this);
    // clicked, unlike toggled, is not emitted by setChecked(). Code that sets this box must
    // therefore call EnableConstant() itself, as the handlers below do.
    connect(cbDisableMsgConst, &QCheckBox::clicked, this,
            [this] { cbDisableMsgConstClick(cbDisableMsgConst); });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(btnOK); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

void TfrmAddMsg::EnableConstant(bool on) {
    lblMsgConst->setEnabled(on);
    spinMsgConst->setEnabled(on);
}

void TfrmAddMsg::FormCreate() {
    cbDisableMsgConst->setEnabled(true);
    cbDisableMsgConst->setChecked(false);
    EnableConstant(true);
    // Past the range the spin edit offers its highest value, which the command then refuses
    // if it is taken. Clamped before the step, which the largest int would overflow.
    spinMsgConst->setValue(std::clamp(FState.FMaxMsgConst, MinMsgConst - 1, MaxMsgConst - 1) + 1);
    cmbMsgType->setCurrentIndex(0);
}

void TfrmAddMsg::FormShow() {
    if (!EditMode())
        return;
    setWindowTitle(QStringLiteral("Kiv2 - Edit Message Handler"));
    const TWizardState& m = FState;
    const bool disabled = m.FMsgConstDisabled;
    const int offset = m.FMsgConst;
    // The name goes in before the Disable box and the offset: its change runs editMsgNameChange(),
    // which resets that box and would undo a stored setting made earlier.
    editMsgName->setText(m.FMsgName);
    cmbMsgType->setEditText(m.FMsgType);
    // A known message got no constant, and the name handler has said so already.
    if (cbDisableMsgConst->isEnabled()) {
        cbDisableMsgConst->setChecked(disabled);
        EnableConstant(!disabled);
    }
    // Its own offset, which the command's check does not count as taken.
    if (!disabled)
        spinMsgConst->setValue(std::clamp(offset, MinMsgConst, MaxMsgConst));
}

void TfrmAddMsg::editMsgNameChange(QObject*) {
    const QString name = editMsgName->text();
    // An empty name shows no message, as nothing has been typed wrongly yet, but OK stays off for
    // it below.
    QString problem = name.isEmpty() ? QString() : IdentifierProblem(name);
    // The handler is the name without its first "_"; in a name of the message form that can
    // only go wrong by making a reserved word (EN_D gives END).
    const qsizetype underscore = name.indexOf(u'_');
    if (problem.isEmpty() && (underscore == 2 || underscore == 3)) {
        const QString handler = name.left(underscore) + name.mid(underscore + 1);
        if (!IsPascalIdentifier(handler))
            problem = QStringLiteral("Its handler %1 would be a reserved word.").arg(handler);
    }
    lblNameProblem->setText(problem);
    btnOK->setEnabled(!name.isEmpty() && problem.isEmpty());
    // A known message never gets a constant; any other name starts over with one.
    const bool known = !name.isEmpty() && IsKnownMessageName(name, FState.FTarget);
    // Typing a known name settles only the constant; the record type stays as it was, since only a
    // pick from the list changes it.
    cbDisableMsgConst->setChecked(known);
    cbDisableMsgConst->setEnabled(!known);
    EnableConstant(!known);
}

void TfrmAddMsg::lbWMsgsDblClick(QObject*) {
    const QListWidgetItem* item = lbWMsgs->currentItem();
    if (!item || !item->isSelected())
        return;
    editMsgName->setText(item->text());
    // setText() emits nothing when the text is already the same, so the state for a listed message
    // is set here as well.
    cbDisableMsgConst->setChecked(true);
    cbDisableMsgConst->setEnabled(false);
    EnableConstant(false);
    // findText() gives -1 when the type is not among the items, which max() turns into the first,
    // general one.
    cmbMsgType->setCurrentIndex(
        std::max(0, cmbMsgType->findText(MessageRecordType(item->text(), FState.FTarget))));
}

bool TfrmAddMsg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lbWMsgs && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // The same condition as in lbWMsgsDblClick(), so the key is swallowed only when there is a
        // message to pick. Without the true returned below, this press would go on to the list and
        // could reach the dialog's default button.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && lbWMsgs->currentItem() &&
            lbWMsgs->currentItem()->isSelected()) {
            lbWMsgsDblClick(lbWMsgs);
            // The next Enter is OK.
            if (btnOK->isEnabled())
                btnOK->setFocus();
            return true;
        }
    }
    return TKivDialog::eventFilter(watched, event);
}

void TfrmAddMsg::cbDisableMsgConstClick(QObject*) {
    EnableConstant(!cbDisableMsgConst->isChecked());
}

void TfrmAddMsg::btnOKClick(QObject*) {
    TWizardState& m = FState;
    m.FMsgName = editMsgName->text();
    m.FMsgType = cmbMsgType->currentText();
    // The spin box is disabled both for a known message and for a ticked Disable box, so its state
    // covers the two cases. An empty name or type also stores no constant: offset 0 with the
    // disabled flag set.
    if (spinMsgConst->isEnabled() && !m.FMsgName.isEmpty() && !m.FMsgType.isEmpty()) {
        m.FMsgConst = spinMsgConst->value();
        m.FMsgConstDisabled = false;
    } else {
        m.FMsgConst = 0;
        m.FMsgConstDisabled = true;
    }
    // The state is already written here. A refusal leaves the dialog open and the entered values
    // in the state until the next OK replaces them.
    if (!PassesOkCheck())
        return;
    done(mrOk);
}
