// Add Event: the dialog in its three modes, the records of a new, an overridden inherited and a
// published standard event, and the commands that write them.

#include "core/CodeTemplates.h"
#include "core/Declarations.h"
#include "core/EventParams.h"
#include "core/Fields.h"
#include "core/WizardState.h"
#include "dialogs/AddEvent.h"
#include "platform/Prompts.h"
#include "platform/TypInfo.h"
#include "support/PascalCompiler.h"
#include "support/ProjectFixture.h"
#include "support/ScriptedModal.h"
#include "support/ScriptedPrompter.h"
#include "wizard/TreeNodes.h"
#include "wizard/frmKiv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace {

std::string Show(const TCompileResult& r) {
    return r.Output.toStdString();
}

// The user leaves a box for the next control.
void Leave(QWidget* box) {
    // The event is sent, not posted, so the box's focus-out handling has finished when this
    // returns, and a test can read the corrected text on its next line. The box needs no real
    // focus for it, which suits dialogs that are opened without being shown on a screen.
    QFocusEvent event(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(box, &event);
}

// The user types a whole text into a box, replacing what it held.
void Type(QLineEdit* box, const QString& text) {
    // Inserting over the selection makes the line edit emit textEdited, as real typing does;
    // setText would change the text without that signal. An empty text therefore clears the box
    // the way a user would clear it.
    box->selectAll();
    box->insert(text);
}
// The combo box must be editable: lineEdit() is null for one that is not.
void Type(QComboBox* box, const QString& text) {
    Type(box->lineEdit(), text);
}

// The wizard state a dialog is given: the event type catalogue of a main window.
struct EventState {
    // Looks up five event types in the current catalogue and resolves the ancestor class, so that
    // a dialog can be tested without building a main window. A different ancestor matters where
    // the dispatch methods differ, as with TTrackBar.
    explicit EventState(const QString& ancestor = QStringLiteral("TEdit")) {
        S.FEventTypes = std::make_unique<TEventTypeList>();
        for (const char* name :
             {"TMessageEvent", "TNotifyEvent", "TKeyEvent", "TDrawItemEvent", "TMouseEvent"}) {
            PTypeInfo info = Catalogue().FindType(QString::fromLatin1(name));
            // A constructor cannot hold a fatal gtest assertion, because those return from the
            // function. A type the catalogue lacks is therefore reported here and left out of the
            // list below, and the remaining names are still tried.
            EXPECT_TRUE(info) << name;
            if (info)
                S.FEventTypes->Items.emplace_back(info->Name, info);
        }
        S.FAncestorClass = GetClass(ancestor);
        S.FAncestorName = ancestor;
        S.FCompClassName = QStringLiteral("TMyEdit");
    }
    TWizardState S;
};

// Entries have the "Name: Type" form of the form's own event lists. The three cover a plain
// notification and an event with parameters, both as inherited events.
const QStringList EditEvents{"OnChange: TNotifyEvent", "OnClick: TNotifyEvent",
                             "OnKeyDown: TKeyEvent"};
// OnEnter is here because its dispatch method, DoEnter, is not simply the event name without "On";
// OnMouseDown brings a parameter list.
const QStringList StdEvents{"OnEnter: TNotifyEvent", "OnMouseDown: TMouseEvent"};

// State is declared before Dlg, so the dialog is destroyed first and the wizard state it works on
// outlives it. The dialog writes its results into State.S, which the tests read afterwards. A test
// that wants the override or publish mode must set the flags and event fields in State.S before it
// calls Open.
struct DialogFixture : ::testing::Test {
    EventState State;
    std::unique_ptr<TfrmAddEvent> Dlg;
    // FormShow is called directly because the dialog is not executed here; the tests look at its
    // boxes as they stand after that call. The two lists decide which typed names are recognised
    // as inherited or standard events, and folder is the one a new event would go to.
    void Open(const QStringList& inh = EditEvents, const QStringList& std = StdEvents,
              int folder = img::Published) {
        Dlg = std::make_unique<TfrmAddEvent>(State.S, inh, std, folder);
        Dlg->FormShow();
    }
};

} // namespace

// A leading "on" in any letter case is replaced by "On" and the rest keeps its spelling:
// "ONCHANGED" becomes "OnCHANGED" and "onchange" becomes "Onchange". An "On" elsewhere does not
// count, so "ClickOn" becomes "OnClickOn". A bare "On" names nothing and leaves the box empty,
// just like an empty text.
TEST_F(DialogFixture, LeavingTheNameBoxGivesItTheOnPrefix) {
    const std::pair<const char*, const char*> cases[] = {
        {"Changed", "OnChanged"},
        {"onChanged", "OnChanged"},
        {"ONCHANGED", "OnCHANGED"},
        {"ClickOn", "OnClickOn"},
        {"onchange", "Onchange"},
        {"On", ""},
        {"", ""},
    };
    // With both lists empty no typed name can match a listed event. With EditEvents, "onchange"
    // would switch the dialog to the inherited OnChange.
    Open({}, {});
    for (const auto& [typed, left] : cases) {
        Type(Dlg->editEventName, QString::fromLatin1(typed));
        Leave(Dlg->editEventName);
        EXPECT_EQ(Dlg->editEventName->text(), QString::fromLatin1(left)) << typed;
    }
}

// Two answers are checked for each pair: whether OK is enabled, and whether the problem line has a
// text. An unfinished entry, such as an empty box or a bare "On", blocks OK silently; a wrong
// character blocks it with a reason. A qualified type such as "Classes.TNotifyEvent" counts as
// wrong too, because of its dot.
TEST_F(DialogFixture, OkNeedsANameBeyondOnAndATypeThatAreIdentifiers) {
    struct Case {
        const char* Name;
        const char* Type;
        bool Ok;
        bool Reason; // the problem line says why
    };
    const Case cases[] = {
        {"OnValue", "TNotifyEvent", true, false},
        {"", "TNotifyEvent", false, false},
        {"OnValue", "", false, false},
        {"On", "TNotifyEvent", false, false},
        {"On Value", "TNotifyEvent", false, true},
        {"On-Value", "TNotifyEvent", false, true},
        {"OnValue", "T Value", false, true},
        {"OnValue", "Classes.TNotifyEvent", false, true},
    };
    Open({}, {});
    for (const Case& c : cases) {
        // The name goes in before the type, since an edit of the name can empty the type box. The
        // other way round, the type under test could be gone before OK is looked at.
        Type(Dlg->editEventName, QString::fromLatin1(c.Name));
        Type(Dlg->cmbEventType, QString::fromLatin1(c.Type));
        EXPECT_EQ(Dlg->btnOK->isEnabled(), c.Ok) << c.Name << " / " << c.Type;
        EXPECT_EQ(!Dlg->lblNameProblem->text().isEmpty(), c.Reason) << c.Name << " / " << c.Type;
    }
    // The name box is the Name of the dispatch method's record, which appends "Handler".
    EXPECT_EQ(Dlg->editEventName->maxLength(), 43);
    EXPECT_EQ(Dlg->cmbEventType->lineEdit()->maxLength(), 30);
    EXPECT_EQ(Dlg->editEventParams->maxLength(), 255);
}

// A notify event has no parameters besides its sender, so the box stays empty and locked and the
// handler is the bare name without "On". The call arguments in the state are "(Self)", which later
// become the FOnChange(Self) of the generated method.
TEST_F(DialogFixture, NotifyEventInAnyCaseLocksAnEmptyParameterList) {
    Open({}, {});
    Type(Dlg->editEventName, QStringLiteral("OnChange"));
    for (const char* type : {"TNotifyEvent", "tnotifyevent", "TNOTIFYEVENT"}) {
        Type(Dlg->cmbEventType, QString::fromLatin1(type));
        EXPECT_EQ(Dlg->editEventParams->text(), QString()) << type;
        EXPECT_FALSE(Dlg->editEventParams->isEnabled()) << type;
        EXPECT_EQ(Dlg->editEventHandler->text(), QStringLiteral("Change")) << type;
        EXPECT_TRUE(State.S.FParamsFromType);
        EXPECT_EQ(State.S.FEventCallArgs, QStringLiteral("(Self)"));
    }
}

// This type's list does not begin with a sender, so it is shown whole. The handler heading is the
// event name without "On" followed by that same list, as the generated method will declare it.
TEST_F(DialogFixture, MessageEventShowsItsFixedListLocked) {
    Open({}, {});
    Type(Dlg->editEventName, QStringLiteral("OnMessage"));
    Type(Dlg->cmbEventType, QStringLiteral("TMessageEvent"));
    EXPECT_EQ(Dlg->editEventParams->text(),
              QStringLiteral("(var Msg: TMsg; var Handled: Boolean)"));
    EXPECT_FALSE(Dlg->editEventParams->isEnabled());
    EXPECT_EQ(Dlg->editEventHandler->text(),
              QStringLiteral("Message(var Msg: TMsg; var Handled: Boolean)"));
}

// A type the catalogue does not know leaves the parameters to the user. The list is put in
// brackets when the box is left, the handler heading follows it, and OK stores the bracketed text
// in the state.
TEST_F(DialogFixture, AnUnknownTypeTakesTheTypedListInBrackets) {
    Open({}, {});
    Type(Dlg->editEventName, QStringLiteral("OnValidate"));
    Type(Dlg->cmbEventType, QStringLiteral("TValidateEvent"));
    // The rest of the test types into this box, so it makes no sense to go on if the box is
    // locked.
    ASSERT_TRUE(Dlg->editEventParams->isEnabled());
    EXPECT_FALSE(State.S.FParamsFromType);
    Type(Dlg->editEventParams, QStringLiteral("Sender: TObject; var Accept: Boolean"));
    Leave(Dlg->editEventParams);
    EXPECT_EQ(Dlg->editEventParams->text(),
              QStringLiteral("(Sender: TObject; var Accept: Boolean)"));
    EXPECT_EQ(Dlg->editEventHandler->text(),
              QStringLiteral("Validate(Sender: TObject; var Accept: Boolean)"));
    // One bracket already there is kept; the missing one is added.
    Type(Dlg->editEventParams, QStringLiteral("(A: Integer"));
    Leave(Dlg->editEventParams);
    EXPECT_EQ(Dlg->editEventParams->text(), QStringLiteral("(A: Integer)"));
    // The real list is typed again because the bracket check above replaced it, and the state is
    // compared with this text after OK.
    Type(Dlg->editEventParams, QStringLiteral("Sender: TObject; var Accept: Boolean"));
    Leave(Dlg->editEventParams);
    ASSERT_TRUE(Dlg->btnOK->isEnabled());
    Dlg->btnOK->click();
    EXPECT_EQ(Dlg->result(), mrOk);
    EXPECT_EQ(State.S.FEventName, QStringLiteral("OnValidate"));
    EXPECT_EQ(State.S.FEventType, QStringLiteral("TValidateEvent"));
    EXPECT_EQ(State.S.FEventParams, QStringLiteral("(Sender: TObject; var Accept: Boolean)"));
    // A new event leaves the three mode flags false; the records are later built from them, so a
    // stray true would turn it into a redeclared property.
    EXPECT_FALSE(State.S.FInheritedEvent);
    EXPECT_FALSE(State.S.FStdEvent);
    EXPECT_FALSE(State.S.FOverrideEvent);
}

// The handlers' own assignment to the type box runs no change handler: editing the name
// empties the type but leaves the parameters box enabled, as the change handler would not.
TEST_F(DialogFixture, OnlyTheUsersTypingRunsTheTypeChange) {
    Open({}, {});
    Type(Dlg->editEventName, QStringLiteral("OnValidate"));
    Type(Dlg->cmbEventType, QStringLiteral("TValidateEvent"));
    ASSERT_TRUE(Dlg->editEventParams->isEnabled());
    // One more letter is enough to empty the type, and with it OK is blocked. The parameters box
    // still being enabled shows that the type change handler did not run for this assignment.
    Type(Dlg->editEventName, QStringLiteral("OnValidated"));
    EXPECT_EQ(Dlg->cmbEventType->currentText(), QString());
    EXPECT_TRUE(Dlg->editEventParams->isEnabled());
    EXPECT_FALSE(Dlg->btnOK->isEnabled());
    // Choosing from the list is the user's doing too.
    Dlg->cmbEventType->setCurrentIndex(Dlg->cmbEventType->findText(QStringLiteral("TNotifyEvent")));
    EXPECT_FALSE(Dlg->editEventParams->isEnabled());
    EXPECT_TRUE(Dlg->btnOK->isEnabled());
}

// The typed name is compared without regard to letter case. On a match the type comes from the
// list entry and the parameters from the catalogue, and both boxes are locked. The override box is
// ticked and locked too, because KeyDown can be overridden.
TEST_F(DialogFixture, TypingAnInheritedEventsNameSwitchesToItAndTypingOnLeavesIt) {
    Open();
    EXPECT_EQ(Dlg->windowTitle(), QStringLiteral("Kiv2 - Add Published Event"));
    Type(Dlg->editEventName, QStringLiteral("onkeydown"));
    EXPECT_EQ(Dlg->cmbEventType->currentText(), QStringLiteral("TKeyEvent"));
    EXPECT_FALSE(Dlg->cmbEventType->isEnabled());
    // TKeyEvent's leading Sender is left out of the shown list, since the method KeyDown does not
    // take it.
    EXPECT_EQ(Dlg->editEventParams->text(), QStringLiteral("(var Key: Word; Shift: TShiftState)"));
    EXPECT_FALSE(Dlg->editEventParams->isEnabled());
    EXPECT_TRUE(Dlg->cbOverrideEvent->isChecked());
    EXPECT_FALSE(Dlg->cbOverrideEvent->isEnabled());
    EXPECT_EQ(Dlg->lblInhEvent->text(), QStringLiteral("Inherited Event"));
    EXPECT_EQ(Dlg->editEventHandler->text(),
              QStringLiteral("KeyDown(var Key: Word; Shift: TShiftState)"));
    EXPECT_TRUE(Dlg->btnOK->isEnabled());

    // One letter more and the name matches no entry, so what the match filled in must go: the type
    // is emptied and unlocked, the override tick and the label are cleared, and OK waits for a new
    // type.
    Type(Dlg->editEventName, QStringLiteral("onkeydownx"));
    EXPECT_EQ(Dlg->cmbEventType->currentText(), QString());
    EXPECT_TRUE(Dlg->cmbEventType->isEnabled());
    EXPECT_FALSE(Dlg->cbOverrideEvent->isChecked());
    EXPECT_FALSE(Dlg->cbOverrideEvent->isEnabled());
    EXPECT_EQ(Dlg->lblInhEvent->text(), QString());
    EXPECT_FALSE(Dlg->btnOK->isEnabled());
}

// For a standard event overriding is the user's choice, so the box starts clear but enabled, in
// contrast to an inherited event. The type is still locked, as the ancestor has already fixed it.
TEST_F(DialogFixture, TypingAStandardEventsNameLeavesTheOverrideBoxFree) {
    Open();
    Type(Dlg->editEventName, QStringLiteral("OnEnter"));
    EXPECT_EQ(Dlg->cmbEventType->currentText(), QStringLiteral("TNotifyEvent"));
    EXPECT_FALSE(Dlg->cmbEventType->isEnabled());
    EXPECT_FALSE(Dlg->cbOverrideEvent->isChecked());
    EXPECT_TRUE(Dlg->cbOverrideEvent->isEnabled());
    EXPECT_EQ(Dlg->lblInhEvent->text(), QStringLiteral("Standard Event"));
    // The method name comes from the class's dispatch method: cutting off "On" would give Enter,
    // which is not the method that fires OnEnter.
    EXPECT_EQ(Dlg->editEventHandler->text(), QStringLiteral("DoEnter"));
    EXPECT_TRUE(State.S.FStdEvent);
    Dlg->cbOverrideEvent->setChecked(true);
    Dlg->btnOK->click();
    // A standard event is also marked as inherited. Both flags set together lead to a bare
    // redeclaration without a storage field, and the third one adds the overriding method.
    EXPECT_TRUE(State.S.FInheritedEvent);
    EXPECT_TRUE(State.S.FStdEvent);
    EXPECT_TRUE(State.S.FOverrideEvent);
}

// TTrackBar publishes OnChange but fires it through no method a descendant could override.
TEST(AddEventDialog, AnEventWithoutADispatchMethodCannotBeOverridden) {
    EventState state(QStringLiteral("TTrackBar"));
    // The flag and the event fields are set before the dialog is built, as the main form's
    // double-click on an inherited event would leave them.
    state.S.FInheritedEvent = true;
    state.S.FEventName = QStringLiteral("OnChange");
    state.S.FEventType = QStringLiteral("TNotifyEvent");
    TfrmAddEvent dlg(state.S, {QStringLiteral("OnChange: TNotifyEvent")}, {}, img::Published);
    dlg.FormShow();
    EXPECT_EQ(dlg.lblInhEvent->text(), QStringLiteral("Inherited Event"));
    EXPECT_FALSE(dlg.cbOverrideEvent->isChecked());
    EXPECT_FALSE(dlg.cbOverrideEvent->isEnabled());
    // OK stays enabled although nothing can be overridden, because the property itself can still
    // be redeclared.
    EXPECT_TRUE(dlg.btnOK->isEnabled());
}

// A preset FInheritedEvent opens the dialog on an event that is already chosen, so the boxes only
// show it and OK is available at once. The handler box shows the preset name "KeyDown" alone here;
// when the same event is reached by typing its name, the box shows the full heading with
// parameters.
TEST_F(DialogFixture, OverrideModeLocksEverything) {
    State.S.FInheritedEvent = true;
    State.S.FEventName = QStringLiteral("OnKeyDown");
    State.S.FEventType = QStringLiteral("TKeyEvent");
    State.S.FEventHandler = QStringLiteral("KeyDown");
    Open();
    EXPECT_EQ(Dlg->windowTitle(), QStringLiteral("Kiv2 - Override Inherited Event"));
    EXPECT_EQ(Dlg->editEventName->text(), QStringLiteral("OnKeyDown"));
    EXPECT_EQ(Dlg->cmbEventType->currentText(), QStringLiteral("TKeyEvent"));
    EXPECT_EQ(Dlg->editEventParams->text(), QStringLiteral("(var Key: Word; Shift: TShiftState)"));
    // The list type is spelled out because the pointers are of different widget classes, from
    // which a plain braced list could not deduce a common type.
    for (QWidget* w : std::initializer_list<QWidget*>{Dlg->editEventName, Dlg->cmbEventType,
                                                      Dlg->editEventParams, Dlg->cbOverrideEvent})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(Dlg->cbOverrideEvent->isChecked());
    EXPECT_EQ(Dlg->lblInhEvent->text(), QStringLiteral("Inherited Event"));
    EXPECT_EQ(Dlg->editEventHandler->text(), QStringLiteral("KeyDown"));
    EXPECT_TRUE(Dlg->btnOK->isEnabled());
}

// FStdEvent alone selects this mode. The event is fixed, so name, type and parameters are locked,
// and what remains for the user is whether to override the dispatch method as well. That box
// starts clear.
TEST_F(DialogFixture, PublishModeLeavesOnlyTheOverrideBox) {
    State.S.FStdEvent = true;
    State.S.FEventName = QStringLiteral("OnMouseDown");
    State.S.FEventType = QStringLiteral("TMouseEvent");
    State.S.FEventHandler = QStringLiteral("MouseDown");
    Open();
    EXPECT_EQ(Dlg->windowTitle(), QStringLiteral("Kiv2 - Publish Inherited Standard Event"));
    EXPECT_FALSE(Dlg->editEventName->isEnabled());
    EXPECT_FALSE(Dlg->cmbEventType->isEnabled());
    EXPECT_FALSE(Dlg->editEventParams->isEnabled());
    EXPECT_EQ(Dlg->editEventParams->text(),
              QStringLiteral("(Button: TMouseButton; Shift: TShiftState; X, Y: Integer)"));
    EXPECT_TRUE(Dlg->cbOverrideEvent->isEnabled());
    EXPECT_FALSE(Dlg->cbOverrideEvent->isChecked());
    EXPECT_EQ(Dlg->lblInhEvent->text(), QStringLiteral("Standard Event"));
    EXPECT_EQ(Dlg->editEventHandler->text(), QStringLiteral("MouseDown"));
}

// The folder selected in the tree shows in the caption of a new event. The Private folder has no
// caption naming it and gets the general one.
TEST(AddEventDialog, NewEventCaptionNamesTheFolder) {
    const std::pair<int, const char*> cases[] = {
        {img::Protected, "Kiv2 - Add Protected Event"},
        {img::Public, "Kiv2 - Add Public Event"},
        {img::Published, "Kiv2 - Add Published Event"},
        {img::Private, "Kiv v2.00 - Add Event"},
    };
    for (const auto& [folder, caption] : cases) {
        // State and dialog are made anew for each folder, so nothing one dialog wrote can affect
        // the next caption.
        EventState state;
        TfrmAddEvent dlg(state.S, {}, {}, folder);
        dlg.FormShow();
        EXPECT_EQ(dlg.windowTitle(), QString::fromLatin1(caption));
    }
}

// ---- The typed parameter list's arguments --------------------------------------------------

TEST(TypedEventParams, FollowTheRulesOfAMethodType) {
    struct Case {
        const char* Typed;
        const char* Inherited;
        const char* Event;
    };
    const Case cases[] = {
        {"(Sender: TObject; var Accept: Boolean)", "(Accept)", "(Self, Accept)"},
        {"Sender: TObject", "", "(Self)"},
        {"(Sender, Source: TObject; X, Y: Integer)", "(Source, X, Y)", "(Self, Source, X, Y)"},
        {"(var Msg: TMsg; var Handled: Boolean)", "(Msg, Handled)", "(Msg, Handled)"},
        {"(Value: Integer; Sender: TObject)", "(Value, Sender)", "(Value, Sender)"},
        {"(const Values: array of Integer; out Count: Integer = 0)", "(Values, Count)",
         "(Values, Count)"},
        {"(CONST S: string; VAR N: Integer)", "(S, N)", "(S, N)"},
        {"", "", ""},
        {"()", "", ""},
    };
    for (const Case& c : cases) {
        const TEventParams p = TypedEventParams(QString::fromLatin1(c.Typed));
        EXPECT_EQ(p.InheritedCallArgs, QString::fromLatin1(c.Inherited)) << c.Typed;
        EXPECT_EQ(p.EventCallArgs, QString::fromLatin1(c.Event)) << c.Typed;
        EXPECT_EQ(p.ParamText, QString::fromLatin1(c.Typed)) << c.Typed;
        EXPECT_FALSE(p.FromType);
    }
    // A group such as "var A, B: Integer" yields one entry per name and each carries the group's
    // flags, hence three entries here. For an open array the element type is the type name and the
    // array part becomes a flag beside const.
    const std::vector<TParamInfo> params =
        ParseParamList(QStringLiteral("(var A, B: Integer; const V: array of string)"));
    ASSERT_EQ(params.size(), 3u);
    EXPECT_EQ(params[1].ParamName, QStringLiteral("B"));
    EXPECT_EQ(params[1].Flags, TParamFlags{pfVar});
    EXPECT_EQ(params[2].Flags, TParamFlags{pfConst | pfArray});
    EXPECT_EQ(params[2].TypeName, QStringLiteral("string"));
}

// ---- The records ----------------------------------------------------------------------------

namespace {

// Builds an expected record from the fields that vary between the cases. Parent, ParentKey,
// DefaultValue and MsgConstant keep their defaults, and since ExpectSame compares those as well,
// the cases also check that AddEventRecords leaves them alone.
TDecRecord Rec(TDecType kind, int image, const char* name, const char* desc, const char* dataType,
               const char* params, const char* declaration, const QString& code = {}) {
    TDecRecord r;
    r.DeclareType = kind;
    r.ImgIndex = image;
    r.Name = QString::fromLatin1(name);
    r.Desc = QString::fromLatin1(desc);
    r.DataType = QString::fromLatin1(dataType);
    r.Parameters = QString::fromLatin1(params);
    r.Declaration = QString::fromLatin1(declaration);
    r.Code = code;
    return r;
}

// Ends every line with CR LF, the last one included, because the generated method text is compared
// character by character.
QString Code(std::initializer_list<const char*> lines) {
    QString text;
    for (const char* line : lines)
        text += QString::fromLatin1(line) + QStringLiteral("\r\n");
    return text;
}

// One case's wizard state, as the dialog would leave it after OK. The fields are plain C strings
// so that the table can be written as literals.
struct EventInput {
    const char* ClassName;
    const char* Ancestor;
    const char* Name;
    const char* Type;
    const char* Params;
    // Inherited covers standard events too; Std is set in addition for those. Override asks for
    // the method as well as the property, and FromType says that Params came from the catalogue
    // and was not typed.
    bool Inherited, Std, Override, FromType;
    const char* EventCallArgs; // what the last catalogue type left
};

struct RecordsCase {
    const char* What;
    EventInput In;
    TAddEventRecords Want;
};

// An absent field, dispatch method or type record is an expectation in itself: nullopt means that
// the event must not produce that record.
TAddEventRecords Want(const char* handler, bool published, TDecRecord prop,
                      std::optional<TDecRecord> field, std::optional<TDecRecord> dispatch,
                      std::optional<TDecRecord> type = std::nullopt) {
    TAddEventRecords r;
    r.EventHandler = QString::fromLatin1(handler);
    r.Published = published;
    r.EventProperty = prop;
    r.StorageField = field;
    r.DispatchMethod = dispatch;
    r.TypeRecord = type;
    return r;
}

// Compares the presence first, then each field, so a failure names the case, the record and the
// value that differs. The fatal check leaves this helper alone; the caller still goes on to the
// other records of the case.
void ExpectSame(const std::optional<TDecRecord>& got, const std::optional<TDecRecord>& want,
                const char* what, const char* part) {
    ASSERT_EQ(got.has_value(), want.has_value()) << what << ": " << part;
    if (!got)
        return;
    EXPECT_EQ(got->DeclareType, want->DeclareType) << what << ": " << part;
    EXPECT_EQ(got->ImgIndex, want->ImgIndex) << what << ": " << part;
    EXPECT_EQ(got->Name, want->Name) << what << ": " << part;
    EXPECT_EQ(got->Desc, want->Desc) << what << ": " << part;
    EXPECT_EQ(got->DataType, want->DataType) << what << ": " << part;
    EXPECT_EQ(got->Parameters, want->Parameters) << what << ": " << part;
    EXPECT_EQ(got->Declaration, want->Declaration) << what << ": " << part;
    EXPECT_EQ(got->Code, want->Code) << what << ": " << part;
    EXPECT_EQ(got->Parent, want->Parent) << what << ": " << part;
    EXPECT_EQ(got->ParentKey, want->ParentKey) << what << ": " << part;
    EXPECT_EQ(got->DefaultValue, want->DefaultValue) << what << ": " << part;
    EXPECT_EQ(got->MsgConstant, want->MsgConstant) << what << ": " << part;
}

// The expected record of an event type the project has to declare itself. Its Parent is the
// special TypeRecordParent instead of a tree folder's key, which goes with its having no node in
// the Explorer tree.
TDecRecord TypeRec(const char* type, const char* params, const char* declaration) {
    TDecRecord r = Rec(dtType, 0, type, "UnKnownEType", type, params, declaration);
    r.Parent = TypeRecordParent;
    return r;
}

} // namespace

// A new event gives a property, a private storage field and a virtual method that fires it, plus a
// type record when the type is not from the catalogue. An inherited or standard event gives a bare
// "property OnX;" and no field, since the ancestor has one, and an overriding method only when
// Override is set.
TEST(AddEventRecords, NewInheritedAndStandardEvents) {
    // Where the class's method differs from the event type, the method wins for the dispatch
    // record: OnDrawItem's property keeps the list with Control, while DrawItem is declared and
    // called without it. CanResize is a function, so its body assigns Result from the inherited
    // call. The OnValidate case starts with the leftover arguments "(Self, Key, Shift)" and must
    // still fire with "(Self, Accept)", worked out from its own typed list.
    const RecordsCase cases[] = {
        {"new OnChange of TNotifyEvent",
         {"TMyEdit", "TEdit", "OnChange", "TNotifyEvent", "", false, false, false, true, "(Self)"},
         Want("Change", false,
              Rec(dtEvent, 11, "OnChange", "OnChange: TNotifyEvent", "TNotifyEvent", "",
                  "property OnChange: TNotifyEvent read FOnChange write FOnChange;"),
              Rec(dtIntVariable, 2, "FOnChange", "FOnChange: TNotifyEvent;", "TNotifyEvent", "",
                  "FOnChange: TNotifyEvent;"),
              Rec(dtEvent, 13, "OnChangeHandler", "Change; virtual;", "TNotifyEvent", "",
                  "procedure Change; virtual;",
                  Code({"procedure TMyEdit.Change;", "begin", "  if Assigned(FOnChange) then",
                        "    FOnChange(Self);", "end;{Change}"})))},
        {"new OnValidate of a type the catalogue lacks: its own arguments, not the last type's",
         {"TMyEdit", "TEdit", "OnValidate", "TValidateEvent",
          "(Sender: TObject; var Accept: Boolean)", false, false, false, false,
          "(Self, Key, Shift)"},
         Want("Validate(Sender: TObject; var Accept: Boolean)", false,
              Rec(dtEvent, 11, "OnValidate", "OnValidate: TValidateEvent", "TValidateEvent",
                  "(Sender: TObject; var Accept: Boolean)",
                  "property OnValidate: TValidateEvent read FOnValidate write FOnValidate;"),
              Rec(dtIntVariable, 2, "FOnValidate", "FOnValidate: TValidateEvent;", "TValidateEvent",
                  "", "FOnValidate: TValidateEvent;"),
              Rec(dtEvent, 13, "OnValidateHandler",
                  "Validate(Sender: TObject; var Accept: Boolean); virtual;", "TValidateEvent",
                  "(Sender: TObject; var Accept: Boolean)",
                  "procedure Validate(Sender: TObject; var Accept: Boolean); virtual;",
                  Code({"procedure TMyEdit.Validate(Sender: TObject; var Accept: Boolean);",
                        "begin", "  if Assigned(FOnValidate) then",
                        "    FOnValidate(Self, Accept);", "end;{Validate}"})),
              TypeRec("TValidateEvent", "(Sender: TObject; var Accept: Boolean)",
                      "TValidateEvent = procedure(Sender: TObject; var Accept: Boolean) of "
                      "object;"))},
        {"overridden OnKeyDown",
         {"TMyEdit", "TEdit", "OnKeyDown", "TKeyEvent", "(var Key: Word; Shift: TShiftState)", true,
          false, true, true, "(Self, Key, Shift)"},
         Want("KeyDown(var Key: Word; Shift: TShiftState)", true,
              Rec(dtInheritedEvent, 11, "OnKeyDown", "OnKeyDown: TKeyEvent", "TKeyEvent",
                  "(var Key: Word; Shift: TShiftState)", "property OnKeyDown;"),
              std::nullopt,
              Rec(dtInheritedEvent, 13, "OnKeyDownHandler",
                  "KeyDown(var Key: Word; Shift: TShiftState); override;", "TKeyEvent",
                  "(var Key: Word; Shift: TShiftState)",
                  "procedure KeyDown(var Key: Word; Shift: TShiftState); override;",
                  Code({"procedure TMyEdit.KeyDown(var Key: Word; Shift: TShiftState);", "begin",
                        "  {code to execute before call to inherited}",
                        "  inherited KeyDown(Key, Shift);",
                        "  {code to execute after call to inherited}", "end;{KeyDown}"})))},
        {"published OnEnter with the override box",
         {"TMyCtl", "TCustomControl", "OnEnter", "TNotifyEvent", "", true, true, true, true,
          "(Self)"},
         Want("DoEnter", true,
              Rec(dtInheritedEvent, 11, "OnEnter", "OnEnter: TNotifyEvent", "TNotifyEvent", "",
                  "property OnEnter;"),
              std::nullopt,
              Rec(dtInheritedEvent, 13, "OnEnterHandler", "DoEnter; override;", "TNotifyEvent", "",
                  "procedure DoEnter; override;",
                  Code({"procedure TMyCtl.DoEnter;", "begin",
                        "  {code to execute before call to inherited}", "  inherited DoEnter;",
                        "  {code to execute after call to inherited}", "end;{DoEnter}"})))},
        {"published OnClick without the override box",
         {"TMyCtl", "TCustomControl", "OnClick", "TNotifyEvent", "", true, true, false, true,
          "(Self)"},
         Want("Click", true,
              Rec(dtInheritedEvent, 11, "OnClick", "OnClick: TNotifyEvent", "TNotifyEvent", "",
                  "property OnClick;"),
              std::nullopt, std::nullopt)},
        {"overridden OnDrawItem of a list box: the list box's own DrawItem",
         {"TMyList", "TListBox", "OnDrawItem", "TDrawItemEvent",
          "(Control: TWinControl; Index: Integer; Rect: TRect; State: TOwnerDrawState)", true,
          false, true, true, "(Self, Control, Index, Rect, State)"},
         Want("DrawItem(Index: Integer; Rect: TRect; State: TOwnerDrawState)", true,
              Rec(dtInheritedEvent, 11, "OnDrawItem", "OnDrawItem: TDrawItemEvent",
                  "TDrawItemEvent",
                  "(Control: TWinControl; Index: Integer; Rect: TRect; State: TOwnerDrawState)",
                  "property OnDrawItem;"),
              std::nullopt,
              Rec(dtInheritedEvent, 13, "OnDrawItemHandler",
                  "DrawItem(Index: Integer; Rect: TRect; State: TOwnerDrawState); override;",
                  "TDrawItemEvent", "(Index: Integer; Rect: TRect; State: TOwnerDrawState)",
                  "procedure DrawItem(Index: Integer; Rect: TRect; State: TOwnerDrawState); "
                  "override;",
                  Code({"procedure TMyList.DrawItem(Index: Integer; Rect: TRect; State: "
                        "TOwnerDrawState);",
                        "begin", "  {code to execute before call to inherited}",
                        "  inherited DrawItem(Index, Rect, State);",
                        "  {code to execute after call to inherited}", "end;{DrawItem}"})))},
        {"overridden OnCanResize of a panel: a function that hands the result on",
         {"TMyPanel", "TPanel", "OnCanResize", "TCanResizeEvent",
          "(var NewWidth, NewHeight: Integer; var Resize: Boolean)", true, false, true, true,
          "(Self, NewWidth, NewHeight, Resize)"},
         Want("CanResize(var NewWidth, NewHeight: Integer)", true,
              Rec(dtInheritedEvent, 11, "OnCanResize", "OnCanResize: TCanResizeEvent",
                  "TCanResizeEvent", "(var NewWidth, NewHeight: Integer; var Resize: Boolean)",
                  "property OnCanResize;"),
              std::nullopt,
              Rec(dtInheritedEvent, 13, "OnCanResizeHandler",
                  "CanResize(var NewWidth, NewHeight: Integer): Boolean; override;",
                  "TCanResizeEvent", "(var NewWidth, NewHeight: Integer)",
                  "function CanResize(var NewWidth, NewHeight: Integer): Boolean; override;",
                  Code({"function TMyPanel.CanResize(var NewWidth, NewHeight: Integer): Boolean;",
                        "begin", "  {code to execute before call to inherited}",
                        "  Result := inherited CanResize(NewWidth, NewHeight);",
                        "  {code to execute after call to inherited}", "end;{CanResize}"})))},
        {"redeclared OnChange of a track bar, which fires it through no method",
         {"TMyTrack", "TTrackBar", "OnChange", "TNotifyEvent", "", true, false, false, true,
          "(Self)"},
         Want("Change", true,
              Rec(dtInheritedEvent, 11, "OnChange", "OnChange: TNotifyEvent", "TNotifyEvent", "",
                  "property OnChange;"),
              std::nullopt, std::nullopt)},
    };
    for (const RecordsCase& c : cases) {
        // A fresh state for each case, so that a flag or argument list can come from the table row
        // alone.
        TWizardState s;
        s.FCompClassName = QString::fromLatin1(c.In.ClassName);
        s.FAncestorName = QString::fromLatin1(c.In.Ancestor);
        s.FEventName = QString::fromLatin1(c.In.Name);
        s.FEventType = QString::fromLatin1(c.In.Type);
        s.FEventParams = QString::fromLatin1(c.In.Params);
        s.FInheritedEvent = c.In.Inherited;
        s.FStdEvent = c.In.Std;
        s.FOverrideEvent = c.In.Override;
        s.FParamsFromType = c.In.FromType;
        s.FEventCallArgs = QString::fromLatin1(c.In.EventCallArgs);
        // The ancestor must be known to the catalogue, or the dispatch lookup below would have no
        // class to search.
        const TClass ancestor = GetClass(s.FAncestorName);
        ASSERT_TRUE(ancestor) << c.In.Ancestor;
        // Only redeclared events look for a method of the ancestor. A new event passes null, and
        // its method is then named after the event and declared virtual.
        const TDispatchMethod* dispatch =
            c.In.Inherited ? Catalogue().FindDispatch(ancestor, s.FEventName) : nullptr;
        const TAddEventRecords got = AddEventRecords(s, dispatch);
        EXPECT_EQ(got.EventHandler, c.Want.EventHandler) << c.What;
        EXPECT_EQ(got.Published, c.Want.Published) << c.What;
        ExpectSame(got.EventProperty, c.Want.EventProperty, c.What, "event property");
        ExpectSame(got.StorageField, c.Want.StorageField, c.What, "storage field");
        ExpectSame(got.DispatchMethod, c.Want.DispatchMethod, c.What, "dispatch method");
        ExpectSame(got.TypeRecord, c.Want.TypeRecord, c.What, "type record");
    }
}

// ---- The commands ---------------------------------------------------------------------------

namespace {

// Copies the records in table order. The walk moves the table's own cursor and leaves it at the
// end, so a caller cannot count on the current record afterwards.
std::vector<TDecRecord> AllRecords(TfrmMain& form) {
    TTable& table = *form.State().FTable;
    std::vector<TDecRecord> records;
    for (table.First(); !table.Eof(); table.Next())
        records.push_back(CurrentDecRecord(table));
    return records;
}

// Finds the first record whose name matches exactly, letter case included. The result is a copy:
// it does not follow later changes of the table, so look it up again after another command.
std::optional<TDecRecord> RecordNamed(TfrmMain& form, const QString& name) {
    for (const TDecRecord& r : AllRecords(form)) {
        if (r.Name == name)
            return r;
    }
    return std::nullopt;
}

// The Inherited and Std Events lists as a project's creation fills them.
void FillEventLists(TfrmMain& form) {
    TWizardState& probe = form.State();
    // The class is resolved from the name first, because the inherited events are read from it.
    // Note that probe is a reference, so this changes the form's real state.
    probe.FAncestorClass = GetClass(probe.FAncestorName);
    QStringList events;
    form.GetInhProps(probe.FAncestorClass, tkMethods, events);
    // Entries are added to what the inherited list already holds; a test that needs an exact
    // content clears the list beforehand.
    for (const QString& e : events)
        form.tvInhEvents->addTopLevelItem(NewNode(e, 0, img::Property));
    form.GetStdEvents();
}

void SelectEntry(QTreeWidget& list, const QString& entry) {
    TTreeNode* node = FindNode(list, entry);
    // If the entry is not there, the test is marked as failed but only this helper returns,
    // leaving the earlier selection in place.
    ASSERT_TRUE(node) << entry.toStdString();
    list.setCurrentItem(node);
}

// A New Event dialog step: the name and type typed, then OK.
auto TypeEvent(const QString& name, const QString& type, const QString& params = {}) {
    // The texts are captured by value, because this function runs later, when the command opens
    // its dialog and the arguments of TypeEvent are gone.
    return [=](TfrmAddEvent& dlg) {
        Type(dlg.editEventName, name);
        // The name box is left before the type is typed: leaving may rewrite the name with its
        // prefix, and a changed name can empty the type.
        Leave(dlg.editEventName);
        Type(dlg.cmbEventType, type);
        // Without parameters the box is not touched, since a catalogue type has it locked and
        // filled. Leaving it afterwards adds the brackets.
        if (!params.isEmpty()) {
            Type(dlg.editEventParams, params);
            Leave(dlg.editEventParams);
        }
        dlg.btnOK->click();
        return ScriptedModal::Result(dlg);
    };
}

} // namespace

TEST(AddEventCommand, NewEventGoesToTheSelectedFolderAndIsSelectedOnTheExplorerTab) {
    ProjectFixture p;
    ScopedPrompter prompts;
    ScopedModal modal;
    // Sections are numbered in the order of the class declaration: 0 private, 1 protected, 2
    // public, 3 published. Public is chosen so that the property's folder differs from those of
    // its field and method.
    p.Form.tvExplore->setCurrentItem(SectionNode(p.Form, 2));
    // Starting on another page makes the switch to the Explorer page at the end visible.
    p.Form.PageControlMain->setCurrentWidget(p.Form.tbshtInherited);
    QString caption;
    modal->Then<TfrmAddEvent>([&](TfrmAddEvent& dlg) {
        caption = dlg.windowTitle();
        // The name is typed without its prefix, so this also shows that the records are made from
        // the corrected name OnValueChange. The step made by TypeEvent is called directly here to
        // let the caption be noted first.
        return TypeEvent(QStringLiteral("ValueChange"), QStringLiteral("TNotifyEvent"))(dlg);
    });
    p.Form.btnNewEventClick(nullptr);
    EXPECT_EQ(caption, QStringLiteral("Kiv2 - Add Public Event"));

    const auto prop = RecordNamed(p.Form, QStringLiteral("OnValueChange"));
    ASSERT_TRUE(prop);
    // The property goes to the selected folder, while the storage field goes to private and the
    // method to protected whatever was selected. Both carry the property's key as ParentKey, which
    // ties the three records together.
    EXPECT_EQ(prop->Parent, NodeKey(SectionNode(p.Form, 2)));
    EXPECT_EQ(prop->Declaration,
              QStringLiteral("property OnValueChange: TNotifyEvent read FOnValueChange write "
                             "FOnValueChange;"));
    const auto field = RecordNamed(p.Form, QStringLiteral("FOnValueChange"));
    ASSERT_TRUE(field);
    EXPECT_EQ(field->Parent, NodeKey(SectionNode(p.Form, 0)));
    EXPECT_EQ(field->ParentKey, prop->Key);
    const auto dispatch = RecordNamed(p.Form, QStringLiteral("OnValueChangeHandler"));
    ASSERT_TRUE(dispatch);
    EXPECT_EQ(dispatch->Parent, NodeKey(SectionNode(p.Form, 1)));
    EXPECT_EQ(dispatch->ParentKey, prop->Key);
    EXPECT_EQ(dispatch->Declaration, QStringLiteral("procedure ValueChange; virtual;"));
    EXPECT_TRUE(dispatch->Code.contains(QStringLiteral("    FOnValueChange(Self);")));

    EXPECT_EQ(p.Form.PageControlMain->currentWidget(), p.Form.tbshtExplore);
    ASSERT_TRUE(p.Form.tvExplore->currentItem());
    EXPECT_EQ(NodeKey(p.Form.tvExplore->currentItem()), prop->Key);
    // Loaded belongs to the new project already; the new method is placed after it.
    EXPECT_EQ(ChildCaptions(SectionNode(p.Form, 1)),
              (QStringList{"Loaded; override;", "ValueChange; virtual;"}));
    EXPECT_EQ(prompts->Count(), 0);
}

TEST(AddEventCommand, ACustomTypeGetsItsTypeRecordWithoutANode) {
    ProjectFixture p;
    ScopedPrompter prompts;
    ScopedModal modal;
    p.Form.tvExplore->setCurrentItem(SectionNode(p.Form, 3));
    // Both dialogs are scripted in advance and used up in turn, so the first command adds
    // OnValidate0 and the second OnValidate1.
    for (int i = 0; i < 2; ++i)
        modal->Then<TfrmAddEvent>(
            TypeEvent(QStringLiteral("OnValidate%1").arg(i), QStringLiteral("TValidateEvent"),
                      QStringLiteral("Sender: TObject; var Accept: Boolean")));
    p.Form.btnNewEventClick(nullptr);
    // The first command moved the selection to its new property, so the folder has to be selected
    // again.
    p.Form.tvExplore->setCurrentItem(SectionNode(p.Form, 3));
    p.Form.btnNewEventClick(nullptr);
    std::vector<TDecRecord> types;
    for (const TDecRecord& r : AllRecords(p.Form)) {
        if (r.DeclareType == dtType)
            types.push_back(r);
    }
    // Two events of one undeclared type: two type records, one for each.
    ASSERT_EQ(types.size(), 2u);
    // The type records exist for the generated unit and are not shown to the user: none of them
    // may have a node in the tree.
    for (const TDecRecord& t : types) {
        EXPECT_EQ(t.Parent, TypeRecordParent);
        EXPECT_EQ(t.Declaration, QStringLiteral("TValidateEvent = procedure(Sender: TObject; var "
                                                "Accept: Boolean) of object;"));
        EXPECT_FALSE(FindNode(*p.Form.tvExplore, t.Desc));
    }
    // The table keeps the order of the two commands, so the first type record belongs to the first
    // event.
    EXPECT_EQ(types[0].ParentKey, RecordNamed(p.Form, QStringLiteral("OnValidate0"))->Key);
    EXPECT_EQ(types[1].ParentKey, RecordNamed(p.Form, QStringLiteral("OnValidate1"))->Key);
    EXPECT_TRUE(RecordNamed(p.Form, QStringLiteral("OnValidate1Handler"))
                    ->Code.contains(QStringLiteral("    FOnValidate1(Self, Accept);")));
}

TEST(AddEventCommand, ANameInUseIsRefusedInAnyLetterCase) {
    ProjectFixture p;
    ScopedPrompter prompts;
    ScopedModal modal;
    // Adds a published event by name. The dialog accepts the name in each case; the refusal comes
    // from the command after OK, which is why a dialog is scripted for the refused ones too.
    const auto add = [&](const char* name) {
        p.Form.tvExplore->setCurrentItem(SectionNode(p.Form, 3));
        modal->Then<TfrmAddEvent>(
            TypeEvent(QString::fromLatin1(name), QStringLiteral("TNotifyEvent")));
        p.Form.btnNewEventClick(nullptr);
    };
    add("OnValue");
    // Counted after the first event, so an equal count at the end proves that the refused events
    // left no partial set of records, such as a lone storage field.
    const std::size_t written = AllRecords(p.Form).size();
    add("OnValue");
    add("Onvalue"); // Object Pascal names know no letter case
    // The message repeats the name as typed this time, not the spelling of the existing property.
    EXPECT_EQ(prompts->Texts(PromptKind::Error),
              (QStringList{QStringLiteral("Property OnValue\r\n already exists."),
                           QStringLiteral("Property Onvalue\r\n already exists.")}));
    EXPECT_EQ(AllRecords(p.Form).size(), written);
}

TEST(AddEventCommand, OverridingAnInheritedEventAndAgain) {
    ProjectFixture p;
    FillEventLists(p.Form);
    ScopedPrompter prompts;
    ScopedModal modal;
    SelectEntry(*p.Form.tvInhEvents, QStringLiteral("OnKeyDown: TKeyEvent"));
    // The second double-click opens its dialog as usual and is refused only after OK, so two
    // dialogs are needed.
    for (int i = 0; i < 2; ++i)
        modal->Then<TfrmAddEvent>([](TfrmAddEvent& dlg) {
            EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Kiv2 - Override Inherited Event"));
            EXPECT_EQ(dlg.editEventHandler->text(), QStringLiteral("KeyDown"));
            dlg.btnOK->click();
            return ScriptedModal::Result(dlg);
        });
    p.Form.tvInhEventsDblClick(nullptr);
    const auto prop = RecordNamed(p.Form, QStringLiteral("OnKeyDown"));
    ASSERT_TRUE(prop);
    EXPECT_EQ(prop->Declaration, QStringLiteral("property OnKeyDown;"));
    // The selection in the Explorer tree plays no part here: a redeclared event goes to the
    // published folder.
    EXPECT_EQ(prop->Parent, NodeKey(SectionNode(p.Form, 3)));
    const auto dispatch = RecordNamed(p.Form, QStringLiteral("OnKeyDownHandler"));
    ASSERT_TRUE(dispatch);
    EXPECT_EQ(dispatch->Declaration,
              QStringLiteral("procedure KeyDown(var Key: Word; Shift: TShiftState); override;"));
    EXPECT_TRUE(dispatch->Code.contains(QStringLiteral("  inherited KeyDown(Key, Shift);")));
    // The ancestor stores the handler, so an override must not bring a storage field of its own.
    EXPECT_FALSE(RecordNamed(p.Form, QStringLiteral("FOnKeyDown")));
    EXPECT_EQ(p.Form.PageControlMain->currentWidget(), p.Form.tbshtExplore);
    // The mode flag must be down again after the command. Left set, it would open the next New
    // Event in override mode; the same is checked below after a refusal.
    EXPECT_FALSE(p.Form.State().FInheritedEvent);

    const std::size_t written = AllRecords(p.Form).size();
    p.Form.tvInhEventsDblClick(nullptr);
    EXPECT_EQ(prompts->Texts(PromptKind::Error),
              QStringList{QStringLiteral("Property OnKeyDown\r\n already exists.")});
    EXPECT_EQ(AllRecords(p.Form).size(), written);
    EXPECT_FALSE(p.Form.State().FInheritedEvent);
}

TEST(AddEventCommand, PublishingAStandardEventWithAndWithoutOverride) {
    ProjectFixture p(QStringLiteral("TMyCtl"), QStringLiteral("TCustomControl"));
    FillEventLists(p.Form);
    ScopedPrompter prompts;
    ScopedModal modal;
    // Double-clicks a standard event, sets the override box as asked and accepts. The mode flags
    // are checked after every call, with and without an override.
    const auto publish = [&](const char* entry, bool tick) {
        SelectEntry(*p.Form.tvStdEvents, QString::fromLatin1(entry));
        modal->Then<TfrmAddEvent>([tick](TfrmAddEvent& dlg) {
            EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Kiv2 - Publish Inherited Standard Event"));
            dlg.cbOverrideEvent->setChecked(tick);
            dlg.btnOK->click();
            return ScriptedModal::Result(dlg);
        });
        p.Form.tvStdEventsDblClick(nullptr);
        EXPECT_FALSE(p.Form.State().FStdEvent);
        EXPECT_FALSE(p.Form.State().FInheritedEvent);
    };
    // Without the tick the event is only made visible: one property record and no method.
    publish("OnClick: TNotifyEvent", false);
    ASSERT_TRUE(RecordNamed(p.Form, QStringLiteral("OnClick")));
    EXPECT_EQ(RecordNamed(p.Form, QStringLiteral("OnClick"))->Declaration,
              QStringLiteral("property OnClick;"));
    EXPECT_FALSE(RecordNamed(p.Form, QStringLiteral("OnClickHandler")));

    // The record is named after the event, OnEnterHandler, although the method it declares is
    // DoEnter. Look for the record by the first name and for the code by the second.
    publish("OnEnter: TNotifyEvent", true);
    ASSERT_TRUE(RecordNamed(p.Form, QStringLiteral("OnEnterHandler")));
    EXPECT_EQ(RecordNamed(p.Form, QStringLiteral("OnEnterHandler"))->Declaration,
              QStringLiteral("procedure DoEnter; override;"));
    EXPECT_EQ(prompts->Count(), 0);
}

// However either double-click dialog ends, a following New Event is a new event again.
TEST(AddEventCommand, NewEventAfterEitherDoubleClickStartsInNewEventMode) {
    ProjectFixture p(QStringLiteral("TMyCtl"), QStringLiteral("TCustomControl"));
    FillEventLists(p.Form);
    // Gives the inherited list an entry of a known name to double-click, next to the standard
    // list's OnKeyUp.
    p.Form.tvInhEvents->addTopLevelItem(
        NewNode(QStringLiteral("OnResize: TNotifyEvent"), 0, img::Property));
    ScopedPrompter prompts;
    ScopedModal modal;
    // Opens New Event, checks that nothing of the preceding double-click is left in it, and
    // cancels, so it adds no record itself.
    const auto newEventIsNew = [&] {
        p.Form.tvExplore->setCurrentItem(SectionNode(p.Form, 3));
        modal->Then<TfrmAddEvent>([](TfrmAddEvent& dlg) {
            EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Kiv2 - Add Published Event"));
            EXPECT_TRUE(dlg.editEventName->isEnabled());
            EXPECT_EQ(dlg.editEventName->text(), QString());
            EXPECT_EQ(dlg.lblInhEvent->text(), QString());
            // The cast makes the step return an int, the dialog result, instead of the constant's
            // own type.
            return int(mrCancel);
        });
        p.Form.btnNewEventClick(nullptr);
    };
    // The cancelled round comes first and uses the same two events as the accepted one. Had
    // cancelling written a record, the second round would be refused as a duplicate and the prompt
    // count at the end would not be zero.
    for (int result : {int(mrCancel), int(mrOk)}) {
        SelectEntry(*p.Form.tvInhEvents, QStringLiteral("OnResize: TNotifyEvent"));
        modal->Then<TfrmAddEvent>([result](TfrmAddEvent& dlg) {
            if (result == mrOk)
                dlg.btnOK->click();
            // The result is returned directly, so a cancelled dialog needs no button press.
            return result;
        });
        p.Form.tvInhEventsDblClick(nullptr);
        newEventIsNew();
        SelectEntry(*p.Form.tvStdEvents, QStringLiteral("OnKeyUp: TKeyEvent"));
        modal->Then<TfrmAddEvent>([result](TfrmAddEvent& dlg) {
            if (result == mrOk)
                dlg.btnOK->click();
            return result;
        });
        p.Form.tvStdEventsDblClick(nullptr);
        newEventIsNew();
    }
    EXPECT_TRUE(RecordNamed(p.Form, QStringLiteral("OnResize")));
    EXPECT_TRUE(RecordNamed(p.Form, QStringLiteral("OnKeyUp")));
    EXPECT_EQ(prompts->Count(), 0);
}

TEST(AddEventCommand, ADoubleClickWithoutAnEntryDoesNothing) {
    ProjectFixture p;
    FillEventLists(p.Form);
    ScopedModal modal; // no dialog may open
    // The lists are filled but nothing is selected, as when a double-click lands on empty space.
    // The commands must return before they open a dialog or touch the table.
    p.Form.tvInhEvents->setCurrentItem(nullptr);
    p.Form.tvStdEvents->setCurrentItem(nullptr);
    const std::size_t records = AllRecords(p.Form).size();
    p.Form.tvInhEventsDblClick(nullptr);
    p.Form.tvStdEventsDblClick(nullptr);
    EXPECT_EQ(AllRecords(p.Form).size(), records);
    EXPECT_TRUE(modal->Shown().isEmpty());
}

// ---- The generated unit ---------------------------------------------------------------------

namespace {

// New Event in a folder of the Explorer tree, through the dialog.
void NewEvent(TfrmMain& form, int section, const QString& name, const QString& type,
              const QString& params = {}) {
    // The scripted dialog belongs to this one call, so a caller needs no modal script of its own.
    // The section numbers are those of the Explorer tree, 0 private to 3 published.
    ScopedModal modal;
    form.tvExplore->setCurrentItem(SectionNode(form, section));
    modal->Then<TfrmAddEvent>(TypeEvent(name, type, params));
    form.btnNewEventClick(nullptr);
}

// A double-click on an entry of the Inherited page or the Std Events tab, then OK.
void Redeclare(TfrmMain& form, QTreeWidget& list, const QString& entry, bool tick = false) {
    ScopedModal modal;
    SelectEntry(list, entry);
    modal->Then<TfrmAddEvent>([tick](TfrmAddEvent& dlg) {
        // The box is ticked on request but not cleared otherwise, so an inherited event keeps the
        // tick the dialog gave it. Passing true is meant for standard events, whose box starts
        // clear.
        if (tick)
            dlg.cbOverrideEvent->setChecked(true);
        dlg.btnOK->click();
        return ScriptedModal::Result(dlg);
    });
    // The list itself decides which double-click is simulated; a tree other than tvStdEvents is
    // treated as the Inherited page.
    if (&list == form.tvStdEvents)
        form.tvStdEventsDblClick(nullptr);
    else
        form.tvInhEventsDblClick(nullptr);
}

} // namespace

TEST(AddEventUnit, TheExamplesInTheGeneratedUnit) {
    ProjectFixture p;
    ScopedPrompter prompts;
    // The example declares OnChange as a new event, which it is only while the ancestor's
    // published events are not listed: with TEdit's OnChange listed the dialog redeclares it.
    p.Form.tvInhEvents->clear();
    p.Form.tvStdEvents->clear();
    NewEvent(p.Form, 3, QStringLiteral("OnChange"), QStringLiteral("TNotifyEvent"));
    // The lists are filled after OnChange has been added, because the two events below are picked
    // from them. Filling them earlier would turn OnChange into a redeclaration.
    FillEventLists(p.Form);
    Redeclare(p.Form, *p.Form.tvInhEvents, QStringLiteral("OnKeyDown: TKeyEvent"));
    Redeclare(p.Form, *p.Form.tvInhEvents, QStringLiteral("OnEnter: TNotifyEvent"));
    const QStringList lines = CodeLines(p.Form.GetOutputCode());
    // Returns the lines from the first marker up to, but not including, the second, which is
    // searched for after the first. Markers must equal whole lines, spaces included; that is why "
    // end;" finds the end of the class and the expected methods below stop before their
    // "end;{...}" line.
    const auto section = [&](const char* from, const char* to) {
        const qsizetype begin = lines.indexOf(QString::fromLatin1(from));
        const qsizetype end = lines.indexOf(QString::fromLatin1(to), begin);
        EXPECT_GE(begin, 0) << from;
        return lines.mid(begin, end - begin);
    };
    EXPECT_EQ(
        section("  private", "  protected"),
        (QStringList{"  private", "    { Private Declarations }", "    FOnChange: TNotifyEvent;"}));
    // Methods appear in the order in which their events were added, after the project's own
    // Loaded. DoEnter is overridden without a tick, since OnEnter came from the inherited list
    // here.
    EXPECT_EQ(section("  protected", "  public"),
              (QStringList{"  protected", "    { Protected Declarations }",
                           "    procedure Loaded; override;", "    procedure Change; virtual;",
                           "    procedure KeyDown(var Key: Word; Shift: TShiftState); override;",
                           "    procedure DoEnter; override;"}));
    EXPECT_EQ(section("  published", "  end;"),
              (QStringList{"  published", "    { Published Declarations }",
                           "    property OnChange: TNotifyEvent read FOnChange write FOnChange;",
                           "    property OnKeyDown;", "    property OnEnter;"}));
    EXPECT_EQ(section("procedure TMyEdit.Change;", "end;{Change}"),
              (QStringList{"procedure TMyEdit.Change;", "begin", "  if Assigned(FOnChange) then",
                           "    FOnChange(Self);"}));
    EXPECT_EQ(
        section("procedure TMyEdit.KeyDown(var Key: Word; Shift: TShiftState);", "end;{KeyDown}"),
        (QStringList{"procedure TMyEdit.KeyDown(var Key: Word; Shift: TShiftState);", "begin",
                     "  {code to execute before call to inherited}",
                     "  inherited KeyDown(Key, Shift);",
                     "  {code to execute after call to inherited}"}));
    EXPECT_EQ(section("procedure TMyEdit.DoEnter;", "end;{DoEnter}"),
              (QStringList{"procedure TMyEdit.DoEnter;", "begin",
                           "  {code to execute before call to inherited}", "  inherited DoEnter;",
                           "  {code to execute after call to inherited}"}));
    EXPECT_EQ(prompts->Count(), 0);
}

// New events of a catalogue type and of the project's own type, overrides whose method the
// event's type gives and ones where the class library's method differs (other parameters, a
// function), published standard events with and without their override.
TEST(AddEventUnit, ProjectsWithEveryKindOfEventCompile) {
    // Checked before anything is built, because without the compiler this test has nothing to
    // show.
    KIV2_SKIP_WITHOUT_FPC();
    ScopedPrompter prompts;
    // The projects are held by pointer, so the fixtures stay where they are while the vector
    // grows, and they live until the test ends.
    std::vector<std::unique_ptr<ProjectFixture>> projects;
    std::vector<TPascalSource> sources;
    // Builds one project, runs its events through the dialogs and keeps the finished unit. The
    // texts are collected first and compiled together at the end.
    const auto add = [&](const char* cls, const char* ancestor, auto fill) {
        projects.push_back(std::make_unique<ProjectFixture>(QString::fromLatin1(cls),
                                                            QString::fromLatin1(ancestor)));
        TfrmMain& form = projects.back()->Form;
        FillEventLists(form);
        fill(form);
        // The file is named after the unit, as Pascal requires for a unit to be found by its name.
        sources.push_back({form.GetOutputCode(), form.State().FUnitName + QStringLiteral(".pas")});
    };
    // The list box mixes new events in three folders with overrides. OnRank declares two names in
    // one var group, so its event call must pass both, and OnDrawItem's method has fewer
    // parameters than its event type.
    add("TMyList", "TListBox", [](TfrmMain& f) {
        NewEvent(f, 3, QStringLiteral("OnSelectionChange"), QStringLiteral("TNotifyEvent"));
        NewEvent(f, 2, QStringLiteral("OnKeyCheck"), QStringLiteral("TKeyEvent"));
        NewEvent(f, 3, QStringLiteral("OnValidate"), QStringLiteral("TValidateEvent"),
                 QStringLiteral("Sender: TObject; var Accept: Boolean"));
        NewEvent(f, 1, QStringLiteral("OnRank"), QStringLiteral("TRankEvent"),
                 QStringLiteral("Index: Integer; var Rank, Weight: Integer"));
        Redeclare(f, *f.tvInhEvents, QStringLiteral("OnKeyDown: TKeyEvent"));
        Redeclare(f, *f.tvInhEvents, QStringLiteral("OnDrawItem: TDrawItemEvent"));
        Redeclare(f, *f.tvInhEvents, QStringLiteral("OnMeasureItem: TMeasureItemEvent"));
        Redeclare(f, *f.tvInhEvents, QStringLiteral("OnStartDock: TStartDockEvent"));
    });
    // The panel brings the methods that do not follow from the event type alone, such as the
    // function CanResize, next to the ordinary MouseDown.
    add("TMyPanel", "TPanel", [](TfrmMain& f) {
        Redeclare(f, *f.tvInhEvents, QStringLiteral("OnCanResize: TCanResizeEvent"));
        Redeclare(f, *f.tvInhEvents, QStringLiteral("OnGetSiteInfo: TGetSiteInfoEvent"));
        Redeclare(f, *f.tvInhEvents, QStringLiteral("OnUnDock: TUnDockEvent"));
        Redeclare(f, *f.tvInhEvents, QStringLiteral("OnMouseDown: TMouseEvent"));
    });
    // OnClick is published without its method and the other three with it, so both outcomes of the
    // override box are compiled in one unit.
    add("TMyCtl", "TCustomControl", [](TfrmMain& f) {
        Redeclare(f, *f.tvStdEvents, QStringLiteral("OnClick: TNotifyEvent"));
        Redeclare(f, *f.tvStdEvents, QStringLiteral("OnEnter: TNotifyEvent"), true);
        Redeclare(f, *f.tvStdEvents, QStringLiteral("OnMouseMove: TMouseMoveEvent"), true);
        Redeclare(f, *f.tvStdEvents, QStringLiteral("OnStartDrag: TStartDragEvent"), true);
    });
    // OnChange has no method to override here, so the unit must compile with the bare
    // redeclaration.
    add("TMyTrack", "TTrackBar", [](TfrmMain& f) {
        Redeclare(f, *f.tvInhEvents, QStringLiteral("OnChange: TNotifyEvent"));
    });
    // Checked before compiling: an event refused with a message would be absent from its unit,
    // which could then compile and hide the failure.
    EXPECT_EQ(prompts->Count(), 0) << prompts->Texts().join(QLatin1Char('\n')).toStdString();
    const std::vector<TCompileResult> results = CompileUnits(sources);
    // Results are matched to sources by index below, so the counts have to agree first.
    ASSERT_EQ(results.size(), sources.size());
    for (std::size_t i = 0; i < results.size(); ++i)
        EXPECT_TRUE(results[i].Ok) << sources[i].Text.toStdString() << Show(results[i]);
}

// A data set's events are named Before... and After..., without "On": overriding TTable's
// AfterPost keeps that name, overrides its dispatch method DoAfterPost, and compiles.
TEST(AddEventUnit, AnInheritedEventWithoutTheOnPrefixIsOverridden) {
    ProjectFixture p(QStringLiteral("TMyTable"), QStringLiteral("TTable"));
    ScopedPrompter prompts;
    Redeclare(p.Form, *p.Form.tvInhEvents, QStringLiteral("AfterPost: TDataSetNotifyEvent"));
    EXPECT_EQ(prompts->Count(), 0) << prompts->Texts().join(u'|').toStdString();
    const auto prop = RecordNamed(p.Form, QStringLiteral("AfterPost"));
    ASSERT_TRUE(prop);
    EXPECT_EQ(prop->Declaration, QStringLiteral("property AfterPost;"));
    // "Handler" is added to the event name as it stands, giving AfterPostHandler, while the
    // declared method is the ancestor's DoAfterPost.
    const auto dispatch = RecordNamed(p.Form, QStringLiteral("AfterPostHandler"));
    ASSERT_TRUE(dispatch);
    EXPECT_EQ(dispatch->Declaration, QStringLiteral("procedure DoAfterPost; override;"));
    EXPECT_FALSE(RecordNamed(p.Form, QStringLiteral("OnAfterPost")));

    // The compiler is asked for only now, so the record checks above run on a machine without it
    // as well.
    KIV2_SKIP_WITHOUT_FPC();
    const std::vector<TCompileResult> results =
        CompileUnits({{p.Form.GetOutputCode(), p.Form.State().FUnitName + QStringLiteral(".pas")}});
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].Ok) << p.Form.GetOutputCode().toStdString() << Show(results[0]);
}
