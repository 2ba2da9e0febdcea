/*
 * Runs the dialog that settles an event's name, type, parameter list and handler method. A changed
 * name is looked up in two entry lists; a match supplies and locks the type, the type supplies the
 * parameters where it can, and the handler text is rebuilt from the result. FormShow fills the
 * boxes by the mode in the wizard state, and btnOKClick copies them back and closes. The text of
 * lblInhEvent doubles as the record of which list matched, so steps that read it depend on when it
 * is set. FStdEvent, FEventParams and FParamsFromType reach the state while the user types, before
 * OK.
 */
#include "dialogs/AddEvent.h"

#include "core/DecType.h"
#include "core/EventParams.h"
#include "core/PascalNames.h"
#include "core/WizardState.h"
#include "dialogs/DialogLayout.h"
#include "platform/Prompts.h"
#include "platform/Table.h"
#include "platform/TypInfo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

TfrmAddEvent* frmAddEvent = nullptr;

namespace {

// These captions are also data: editEventNameChange compares the label with StandardEventLabel,
// and an empty label stands for a new event, so the two must differ and neither may be empty.
const QString InheritedEventLabel = QStringLiteral("Inherited Event");
const QString StandardEventLabel = QStringLiteral("Standard Event");
const QString MessageEventParams = QStringLiteral("(var Msg: TMsg; var Handled: Boolean)");
const QString HandlerSuffix = QStringLiteral("Handler");

// The first entry whose name part is name, ignoring case; null when there is none.
const QString* FindEntry(const QStringList& entries, const QString& name) {
    // The result points into the list itself, so it holds while that list lives unchanged. The
    // callers pass the member lists, which the dialog does not alter. With duplicate names the
    // earlier entry wins.
    for (const QString& entry : entries) {
        if (QString::compare(SplitEntry(entry).Name, name, Qt::CaseInsensitive) == 0)
            return &entry;
    }
    return nullptr;
}

} // namespace

TfrmAddEvent::TfrmAddEvent(TWizardState& State, const QStringList& InhEvents,
                           const QStringList& StdEvents, int FolderImage, QWidget* owner)
    : TKivDialog(owner), FState(State), FInhEvents(InhEvents), FStdEvents(StdEvents),
      FFolderImage(FolderImage) {
    setObjectName(QStringLiteral("frmAddEvent"));
    setWindowTitle(QStringLiteral("Kiv v2.00 - Add Event"));
    // The controls must exist before ConnectEvents uses them, and the texts set during the layout
    // run no handler, because nothing is connected yet.
    CreateLayout();
    ConnectEvents();
    FixSizeAndCentre(*this, QSize(400, 0));
}

void TfrmAddEvent::CreateLayout() {
    auto* grid = new QGridLayout(this);
    editEventName = new QLineEdit(this);
    editEventName->setObjectName(QStringLiteral("editEventName"));
    // The dispatch method's record is named after the event with "Handler" appended.
    editEventName->setMaxLength(DeclarationFieldSize(QStringLiteral("Name")) -
                                HandlerSuffix.size());
    cmbEventType = new QComboBox(this);
    cmbEventType->setObjectName(QStringLiteral("cmbEventType"));
    cmbEventType->setEditable(true);
    cmbEventType->setInsertPolicy(QComboBox::NoInsert);
    // The type is what the user types: no completion to a listed type that begins alike.
    cmbEventType->setCompleter(nullptr);
    cmbEventType->addItems({QStringLiteral("TMessageEvent"), QStringLiteral("TNotifyEvent")});
    cmbEventType->model()->sort(0);
    // Adding items to an empty combo box selects one of them; this undoes it, so the dialog opens
    // without a type.
    cmbEventType->setCurrentIndex(-1);
    cmbEventType->lineEdit()->setMaxLength(DeclarationFieldSize(QStringLiteral("DataType")));
    editEventParams = new QLineEdit(this);
    editEventParams->setObjectName(QStringLiteral("editEventParams"));
    editEventParams->setMaxLength(DeclarationFieldSize(QStringLiteral("Parameters")));
    // Off until cmbEventTypeChange meets a type whose parameters it cannot supply.
    editEventParams->setEnabled(false);
    editEventHandler = new QLineEdit(this);
    editEventHandler->setObjectName(QStringLiteral("editEventHandler"));
    // The text is derived, so it can be selected and copied but not typed over; click focus keeps
    // the box out of the Tab sequence.
    editEventHandler->setReadOnly(true);
    editEventHandler->setFocusPolicy(Qt::ClickFocus);

    AddFieldRow(*grid, 0, Label1, QStringLiteral("Event Name"), editEventName);
    AddFieldRow(*grid, 1, Label2, QStringLiteral("Event Type"), cmbEventType);
    AddFieldRow(*grid, 2, Label3, QStringLiteral("Parameters"), editEventParams);
    AddFieldRow(*grid, 3, Label4, QStringLiteral("Handler"), editEventHandler);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    Panel1->setFrameShadow(QFrame::Sunken);
    auto* panel = new QVBoxLayout(Panel1);
    lblInhEvent = new QLabel(Panel1);
    lblInhEvent->setObjectName(QStringLiteral("lblInhEvent"));
    lblInhEvent->setAlignment(Qt::AlignCenter);
    QFont bold = lblInhEvent->font();
    bold.setBold(true);
    lblInhEvent->setFont(bold);
    lblInhEvent->setStyleSheet(QStringLiteral("color: navy;"));
    // Keeps its line while empty, so the panel does not jump when the mode changes.
    lblInhEvent->setMinimumHeight(lblInhEvent->fontMetrics().height());
    cbOverrideEvent = new QCheckBox(QStringLiteral("Override Event Handler"), Panel1);
    cbOverrideEvent->setObjectName(QStringLiteral("cbOverrideEvent"));
    panel->addWidget(lblInhEvent);
    panel->addWidget(cbOverrideEvent);
    grid->addWidget(Panel1, 4, 0, 1, 2);

    lblNameProblem = NewReasonLabel(this, QStringLiteral("lblNameProblem"));
    grid->addWidget(lblNameProblem, 5, 0, 1, 2);

    auto* buttons = NewOkCancelRow(*this, btnOK, btnCancel, QStringLiteral("btnCancel"));
    grid->addLayout(buttons, 6, 0, 1, 2);

    setTabOrder(editEventName, cmbEventType);
    setTabOrder(cmbEventType, editEventParams);
    setTabOrder(editEventParams, cbOverrideEvent);
    setTabOrder(cbOverrideEvent, btnOK);
    setTabOrder(btnOK, btnCancel);
    editEventName->setFocus();
}

// Type changes are heard from the combo box itself, not from its inner line edit, so blocking the
// combo box's signals is enough to silence them. The name and parameter boxes also get an event
// filter, through which eventFilter runs their exit handlers.
void TfrmAddEvent::ConnectEvents() {
    connect(editEventName, &QLineEdit::textChanged, this,
            [this] { editEventNameChange(editEventName); });
    connect(cmbEventType, &QComboBox::editTextChanged, this,
            [this] { cmbEventTypeChange(cmbEventType); });
    connect(editEventParams, &QLineEdit::textChanged, this,
            [this] { editEventParamsChange(editEventParams); });
    editEventName->installEventFilter(this);
    editEventParams->installEventFilter(this);
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(btnOK); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

// The parameters do not follow by themselves: a caller that needs them to match the new type must
// call cmbEventTypeChange afterwards, as editEventNameChange does for a listed name.
void TfrmAddEvent::SetEventType(const QString& text) {
    const QSignalBlocker blocker(cmbEventType);
    cmbEventType->setEditText(text);
}

// Reports the first problem found, in the order name, type, parameters. An empty name or type, or
// a bare "On", switches OK off without a message, as it is unfinished rather than wrong.
void TfrmAddEvent::EnableOK() {
    const QString name = editEventName->text();
    const QString type = cmbEventType->currentText();
    QString problem;
    if (!name.isEmpty() && name != QLatin1String("On"))
        problem = IdentifierProblem(name);
    if (problem.isEmpty() && !type.trimmed().isEmpty() && !IsPascalIdentifier(type.trimmed()))
        problem = QStringLiteral("Event type: ") + IdentifierProblem(type.trimmed());
    // A list the user types declares the event's type and its dispatch method; one that the
    // catalogue gives is sound.
    if (problem.isEmpty() && editEventParams->isEnabled())
        problem = ParamListProblem(editEventParams->text());
    lblNameProblem->setText(problem);
    btnOK->setEnabled(!name.isEmpty() && !type.isEmpty() && name != QLatin1String("On") &&
                      problem.isEmpty());
}

// Looked up from the name box on every call, so the answer follows the text as it stands; with no
// ancestor class in the state there is nothing to override.
const TDispatchMethod* TfrmAddEvent::AncestorDispatch() const {
    if (!FState.FAncestorClass)
        return nullptr;
    return Catalogue(FState.FTarget)
        .FindDispatch(FState.FAncestorClass, editEventName->text().trimmed());
}

// Both arguments are requests that count only if the ancestor has the method. For an inherited
// event (true, false) gives a ticked, locked box, or an unticked, locked one without a method; for
// a standard event (false, true) gives an unticked box the user may tick, or a locked one without
// a method.
void TfrmAddEvent::SetOverride(bool ticked, bool enabled) {
    const bool overridable = AncestorDispatch() != nullptr;
    cbOverrideEvent->setChecked(ticked && overridable);
    cbOverrideEvent->setEnabled(enabled && overridable);
}

// The ancestor's method is considered only while lblInhEvent has text, so the label must be set
// before this is called for a redeclared event.
QString TfrmAddEvent::HandlerText() const {
    return EventHandlerText(lblInhEvent->text().isEmpty() ? nullptr : AncestorDispatch(),
                            editEventName->text(), editEventParams->text());
}

void TfrmAddEvent::FormShow() {
    TWizardState& m = FState;
    if (m.FInheritedEvent) {
        setWindowTitle(QStringLiteral("Kiv2 - Override Inherited Event"));
        // This runs editEventNameChange, which can replace the type, the parameters and the
        // override box, and sets the label. The name therefore goes in first and the other boxes
        // after it.
        editEventName->setText(m.FEventName);
        editEventName->setEnabled(false);
        SetEventType(m.FEventType);
        cmbEventType->setEnabled(false);
        editEventParams->setText(m.FEventParams);
        editEventParams->setEnabled(false);
        SetOverride(true, false);
        // Set after the parameters, because their change handler writes its own text into this
        // box.
        editEventHandler->setText(m.FEventHandler);
        // The last step on purpose: the handlers run above call EnableOK, which could have
        // switched the button off, while in this mode the name and type are locked and cannot be
        // corrected.
        btnOK->setEnabled(true);
        return;
    }
    cbOverrideEvent->setEnabled(false);
    cbOverrideEvent->setChecked(false);
    editEventHandler->clear();
    if (m.FStdEvent) {
        setWindowTitle(QStringLiteral("Kiv2 - Publish Inherited Standard Event"));
        editEventName->setText(m.FEventName);
        editEventName->setEnabled(false);
        SetEventType(m.FEventType);
        cmbEventType->setEnabled(false);
        // SetEventType is silent, so the handler is called by hand. For a type it does not know it
        // opens the parameter box, which is why that box is filled and locked only afterwards.
        cmbEventTypeChange(cmbEventType);
        editEventParams->setText(m.FEventParams);
        editEventParams->setEnabled(false);
        SetOverride(false, true);
        lblInhEvent->setText(StandardEventLabel);
        editEventHandler->setText(m.FEventHandler);
        btnOK->setEnabled(true);
        return;
    }
    // The folder affects nothing but the caption; another image index leaves the one set by the
    // constructor.
    switch (FFolderImage) {
    case img::Protected:
        setWindowTitle(QStringLiteral("Kiv2 - Add Protected Event"));
        break;
    case img::Public:
        setWindowTitle(QStringLiteral("Kiv2 - Add Public Event"));
        break;
    case img::Published:
        setWindowTitle(QStringLiteral("Kiv2 - Add Published Event"));
        break;
    default:
        break;
    }
    if (EditMode())
        FillForEdit();
}

void TfrmAddEvent::FillForEdit() {
    setWindowTitle(QStringLiteral("Kiv2 - Edit Event"));
    // Taken first: the type handler stores the parameters it derives.
    const QString name = FState.FEventName;
    const QString type = FState.FEventType;
    const QString params = FState.FEventParams;
    // The name goes in first, since for a name in neither list its handler empties the type and
    // the parameters.
    editEventName->setText(name);
    SetEventType(type);
    cmbEventTypeChange(cmbEventType);
    // A type the catalogue lacks takes the parameters the user typed for it.
    if (editEventParams->isEnabled())
        editEventParams->setText(params);
}

// Runs on each change of the name. If a list holds OnClick, typing "OnClic" leaves the type empty
// and free, and the final "k" fills it in and locks it. Any further change that breaks the match
// empties the type again, including one the user typed.
void TfrmAddEvent::editEventNameChange(QObject*) {
    EnableOK();
    const QString name = editEventName->text().trimmed();
    if (const QString* entry = FindEntry(FInhEvents, name)) {
        SetEventType(SplitEntry(*entry).Type);
        cmbEventType->setEnabled(false);
        cmbEventTypeChange(cmbEventType);
        SetOverride(true, false);
        editEventParams->setEnabled(false);
        lblInhEvent->setText(InheritedEventLabel);
    } else {
        SetEventType(QString());
        cmbEventType->setEnabled(true);
        editEventParams->clear();
        cbOverrideEvent->setEnabled(true);
        cbOverrideEvent->setChecked(false);
        lblInhEvent->clear();
    }
    // Looked up second, so a name in both lists ends as a standard event, with Override unticked.
    if (const QString* entry = FindEntry(FStdEvents, name)) {
        SetEventType(SplitEntry(*entry).Type);
        cmbEventType->setEnabled(false);
        cmbEventTypeChange(cmbEventType);
        SetOverride(false, true);
        lblInhEvent->setText(StandardEventLabel);
    }
    // cmbEventTypeChange built this text before the label was updated. HandlerText reads the
    // label, so the text must be built again now.
    if (!editEventName->text().isEmpty())
        editEventHandler->setText(HandlerText());
    else
        editEventHandler->clear();
    // A name in neither list has no ancestor method to override, whatever was enabled above.
    if (lblInhEvent->text().isEmpty())
        cbOverrideEvent->setEnabled(false);
    // Written on each change of the name, so the state follows the box even if the dialog is then
    // cancelled.
    FState.FStdEvent = lblInhEvent->text() == StandardEventLabel;
    EnableOK();
}

// Gives the name its prefix: "ONClick" and "onClick" become "OnClick", "Click" becomes "OnClick",
// and a bare "on" or an empty box ends up empty.
void TfrmAddEvent::editEventNameExit(QObject*) {
    // A locked name is the ancestor's own, which need not begin with "On" (AfterPost).
    if (!editEventName->isEnabled())
        return;
    QString name = editEventName->text();
    if (name.startsWith(QLatin1String("ON")))
        name.replace(0, 2, QStringLiteral("On"));
    if (name.startsWith(QLatin1String("on")))
        name.replace(0, 2, QStringLiteral("On"));
    if (!name.startsWith(QLatin1String("On")))
        name.prepend(QStringLiteral("On"));
    if (name == QLatin1String("On"))
        name.clear();
    // Setting the same text emits no textChanged, so a complete name keeps its type. A completed
    // one goes through editEventNameChange, so "Click" is now looked up as "OnClick", and if
    // neither list has it the type is emptied.
    editEventName->setText(name);
}

// Decides where the parameters come from: a blank type has none, a type in FEventTypes supplies
// them and locks the box, and another type leaves them to the user. TMessageEvent and TNotifyEvent
// then override that outcome.
void TfrmAddEvent::cmbEventTypeChange(QObject*) {
    TWizardState& m = FState;
    const QString type = cmbEventType->currentText().trimmed();
    if (type.isEmpty()) {
        editEventParams->clear();
        editEventParams->setEnabled(false);
    } else {
        PTypeInfo found = nullptr;
        // Without a type list every type counts as unknown, and the user may type the parameters.
        if (m.FEventTypes) {
            for (const auto& [name, info] : m.FEventTypes->Items) {
                if (QString::compare(name, type, Qt::CaseInsensitive) == 0) {
                    found = info;
                    break;
                }
            }
        }
        if (found) {
            m.FEventParams = ApplyEventParams(m, found);
            editEventParams->setText(m.FEventParams);
            editEventParams->setEnabled(false);
        } else {
            editEventParams->clear();
            editEventParams->setEnabled(true);
            m.FParamsFromType = false;
        }
    }
    // This fixed list applies whether or not the type was found above.
    if (QString::compare(type, QLatin1String("TMessageEvent"), Qt::CaseInsensitive) == 0) {
        editEventParams->setText(MessageEventParams);
        editEventParams->setEnabled(false);
    }
    // Comes after the branches because EnableOK checks the parameter list only while its box is
    // enabled.
    EnableOK();
    if (!editEventName->text().isEmpty() && !cmbEventType->currentText().isEmpty())
        editEventHandler->setText(HandlerText());
    else
        editEventHandler->clear();
    // A TNotifyEvent shows no parameters even if some were derived above. Clearing a filled box
    // runs editEventParamsChange, which rebuilds the handler text without them.
    if (QString::compare(type, QLatin1String("TNotifyEvent"), Qt::CaseInsensitive) == 0) {
        editEventParams->clear();
        editEventParams->setEnabled(false);
    }
}

void TfrmAddEvent::editEventParamsChange(QObject*) {
    editEventHandler->setText(HandlerText());
    // Only while the box is the user's: the modes that fill it in enable OK themselves.
    if (editEventParams->isEnabled())
        EnableOK();
}

// Adds the missing brackets: "Value: Integer" becomes "(Value: Integer)" and "(Value: Integer"
// gets its closing one. An empty box stays empty, since an event may have no parameters.
void TfrmAddEvent::editEventParamsExit(QObject*) {
    QString params = editEventParams->text();
    if (!params.isEmpty()) {
        if (!params.contains(QLatin1Char('(')))
            params.prepend(QLatin1Char('('));
        if (!params.contains(QLatin1Char(')')))
            params.append(QLatin1Char(')'));
        editEventParams->setText(params);
    }
    if (!editEventName->text().isEmpty() && !cmbEventType->currentText().isEmpty())
        editEventHandler->setText(HandlerText());
}

// The exit handlers run before the box itself handles the event, which is then passed on.
bool TfrmAddEvent::eventFilter(QObject* watched, QEvent* event) {
    if (IsFocusExit(*event)) {
        if (watched == editEventName)
            editEventNameExit(editEventName);
        else if (watched == editEventParams)
            editEventParamsExit(editEventParams);
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmAddEvent::btnOKClick(QObject*) {
    // Enter reaches OK without leaving the box: complete the name and the brackets here too
    // (completing twice changes nothing). A name that completes to nothing leaves OK off.
    editEventNameExit(editEventName);
    editEventParamsExit(editEventParams);
    // Completing the name can empty it or, through its change handler, the type; the button's
    // state then tells that the texts are no longer fit to store.
    if (!btnOK->isEnabled())
        return;
    TWizardState& m = FState;
    m.FEventName = editEventName->text();
    m.FEventType = cmbEventType->currentText();
    m.FEventParams = editEventParams->text();
    m.FOverrideEvent = cbOverrideEvent->isChecked();
    // True for an inherited and for a standard event alike; FStdEvent, kept by
    // editEventNameChange, tells them apart.
    m.FInheritedEvent = !lblInhEvent->text().isEmpty();
    m.FEventHandler = editEventHandler->text();
    // A refusal keeps the dialog open, but the state already holds the new values.
    if (!PassesOkCheck())
        return;
    done(mrOk);
}
