// Add Message Handler: the lists, the handler's records and refusals, the dialog's rules and
// the command in a project.
#include "dialogs/AddMsg.h"
#include "support/ProjectFixture.h"
#include "support/ScriptedModal.h"
#include "support/ScriptedPrompter.h"
#include "support/TabOrder.h"

#include "core/Declarations.h"
#include "core/Fields.h"
#include "core/WizardState.h"
#include "platform/Table.h"
#include "wizard/CodeEditor.h"
#include "wizard/TreeNodes.h"
#include "wizard/frmKiv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace {

// Ends each line with CR LF, the last one included, so Code({"begin", "end;"}) gives
// "begin\r\nend;\r\n". An expected text without the final line break would not match a record's
// Code.
QString Code(std::initializer_list<const char*> lines) {
    QString code;
    for (const char* line : lines)
        code += QString::fromLatin1(line) + QStringLiteral("\r\n");
    return code;
}

TEST(MessageLists, HoldTheNamesAndTypesOnceEachInTheirOrder) {
    const QStringList& names = KnownMessageNames();
    // ASSERT stops the test here on a wrong size, because first() and last() below need a list
    // that isn't empty.
    ASSERT_EQ(names.size(), 474);
    EXPECT_EQ(names.first(), QStringLiteral("BM_CLICK"));
    EXPECT_EQ(names.last(), QStringLiteral("WM_WININICHANGE"));
    // Two neighbours pin the sort rule: the last CB_ name sits directly before the first CBN_
    // name. In plain ASCII order "_" comes after "N", which would put the CBN_ names first.
    EXPECT_EQ(names.indexOf(QStringLiteral("CB_SHOWDROPDOWN")) + 1,
              names.indexOf(QStringLiteral("CBN_CLOSEUP")))
        << "\"_\" sorts before the letters";
    // Counts names by the text before their first underscore. A name without an underscore would
    // count under its whole text, since left(-1) returns the full string, and that extra key would
    // fail the comparison.
    std::map<QString, int> byPrefix;
    for (const QString& name : names)
        ++byPrefix[name.left(name.indexOf(u'_'))];
    // These counts add up to the 474 checked above, so adding or dropping a message means changing
    // its prefix here and the total there.
    const std::map<QString, int> expected{
        {"WM", 212}, {"CM", 68}, {"LB", 41}, {"EM", 39}, {"CB", 35}, {"CN", 23}, {"CBN", 11},
        {"BN", 10},  {"BM", 8},  {"EN", 8},  {"SBM", 8}, {"LBN", 6}, {"DM", 3},  {"PSM", 2}};
    EXPECT_EQ(byPrefix, expected);
    // A set drops duplicates, so equal sizes mean that no name occurs twice.
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size());

    const QStringList& types = MessageRecordTypes();
    ASSERT_EQ(types.size(), 170);
    EXPECT_EQ(types.first(), QStringLiteral("TMessage"));
    EXPECT_EQ(types.at(1), QStringLiteral("TMSHMouseWheel"));
    EXPECT_EQ(types.last(), QStringLiteral("TWMWinIniChange"));
    EXPECT_TRUE(types.contains(QStringLiteral("TWMPaint")));
    EXPECT_EQ(QSet<QString>(types.begin(), types.end()).size(), types.size());
    // Strictly less, ignoring case, also rules out two types that differ only in letter case,
    // which the set above would accept. TMessage stands before TMSHMouseWheel because "e" sorts
    // before "s"; a case-sensitive order would swap them.
    for (int i = 1; i < types.size(); ++i)
        EXPECT_LT(types.at(i - 1).compare(types.at(i), Qt::CaseInsensitive), 0) << i;
}

TEST(MessageLists, AMessageIsKnownInAnyLetterCase) {
    // The whole name has to match: one extra letter, a missing underscore or a trailing space
    // makes it unknown, and so does an empty name.
    const std::vector<std::pair<const char*, bool>> cases{
        {"WM_PAINT", true}, {"wm_paint", true}, {"Cm_MouseEnter", true}, {"WM_PAINTX", false},
        {"WMPAINT", false}, {"XX_FOO", false},  {"WM_PAINT ", false},    {"", false}};
    for (const auto& [name, known] : cases)
        EXPECT_EQ(IsKnownMessageName(QString::fromLatin1(name)), known) << name;
}

TEST(MessageNames, TheFormNeedsATwoOrThreeCharacterPrefix) {
    // What counts is the number of characters before the first underscore: 2 in WM_PAINT and 3 in
    // CBN_DROPDOWN pass, while 1 in X_FOO, 4 in ABCD_FOO and 0 in _FOO fail. Later underscores are
    // allowed, and the message needn't be a known one, as XX_MY_MSG shows.
    const std::vector<std::pair<const char*, bool>> cases{
        {"WM_PAINT", true},  {"CM_MOUSEENTER", true}, {"CBN_DROPDOWN", true},
        {"XX_MY_MSG", true}, {"X_FOO", false},        {"WMPAINT", false},
        {"ABCD_FOO", false}, {"_FOO", false},         {"", false}};
    for (const auto& [name, ok] : cases)
        EXPECT_EQ(IsMessageNameForm(QString::fromLatin1(name)), ok) << name;
    EXPECT_EQ(MessageNameFormMessage(),
              QStringLiteral("Message name must be in the form\r\nXX_MESSAGENAME or\r\n"
                             "XXX_MESSAGENAME."));
}

TEST(MessageNames, TheHandlerIsTheNameWithoutItsFirstUnderscore) {
    // Later underscores stay, so XX_MY_MSG becomes XXMY_MSG. Two messages can therefore share one
    // handler name: by this rule XX_MYMSG and XXM_YMSG both give XXMYMSG.
    const std::vector<std::pair<const char*, const char*>> cases{{"WM_PAINT", "WMPAINT"},
                                                                 {"CM_MOUSEENTER", "CMMOUSEENTER"},
                                                                 {"XX_MY_MSG", "XXMY_MSG"},
                                                                 {"wm_paint", "wmpaint"}};
    for (const auto& [name, handler] : cases)
        EXPECT_EQ(MsgHandlerName(QString::fromLatin1(name)), QString::fromLatin1(handler));
}

// Fills the caller's state with the values the handler functions read and returns the same object,
// so that the call can stand inside another. A constant of 0 stands for the override case and also
// sets FMsgConstDisabled, keeping the two fields in step.
TWizardState& MsgState(TWizardState& state, const char* name, const char* type, int constant) {
    state.FCompClassName = QStringLiteral("TMyEdit");
    state.FMsgName = QString::fromLatin1(name);
    state.FMsgType = QString::fromLatin1(type);
    state.FMsgConst = constant;
    state.FMsgConstDisabled = constant == 0;
    return state;
}

// With constant 0 the result is a single dtOverrideMsg record. The records are compared whole, so
// fields not set here are expected to keep the defaults of a fresh TDecRecord.
TEST(MsgHandlerRecords, AnOverrideCallsTheInheritedHandlerAndHasNoConstant) {
    TWizardState state;
    const TMsgHandlerRecords r = MsgHandlerRecords(MsgState(state, "WM_PAINT", "TWMPaint", 0));
    TDecRecord handler;
    handler.DeclareType = dtOverrideMsg;
    handler.Name = QStringLiteral("WMPAINT");
    // Desc is the declaration without the leading "procedure "; the command tests below find the
    // tree node by this text.
    handler.Desc = QStringLiteral("WMPAINT(var Message: TWMPaint); message WM_PAINT;");
    handler.DataType = QStringLiteral("TWMPaint");
    handler.Declaration =
        QStringLiteral("procedure WMPAINT(var Message: TWMPaint); message WM_PAINT;");
    // The body has a place for custom code before and after "inherited;", and the heading carries
    // the class name, which the declaration leaves out.
    handler.Code = Code({"procedure TMyEdit.WMPAINT(var Message: TWMPaint);", "begin",
                         "  {custom message handling code}", "  inherited;",
                         "  {custom message handling code}", "end;{WMPAINT}"});
    handler.ImgIndex = img::WriteMember;
    EXPECT_EQ(r.Handler, handler);
    EXPECT_FALSE(r.Constant);
}

// A constant other than 0 changes three things against the override: the type is dtMsgHandler, the
// body has no "inherited;", and a second record declares the constant.
TEST(MsgHandlerRecords, ANewMessageGetsItsConstant) {
    TWizardState state;
    const TMsgHandlerRecords r = MsgHandlerRecords(MsgState(state, "XX_REFRESH", "TMessage", 3));
    TDecRecord handler;
    handler.DeclareType = dtMsgHandler;
    handler.Name = QStringLiteral("XXREFRESH");
    handler.Desc = QStringLiteral("XXREFRESH(var Message: TMessage); message XX_REFRESH;");
    handler.DataType = QStringLiteral("TMessage");
    handler.Declaration =
        QStringLiteral("procedure XXREFRESH(var Message: TMessage); message XX_REFRESH;");
    handler.Code = Code({"procedure TMyEdit.XXREFRESH(var Message: TMessage);", "begin",
                         "  {custom message handling code}", "end;{XXREFRESH}"});
    handler.ImgIndex = img::WriteMember;
    // The offset is stored on the handler as well as on the constant.
    handler.MsgConstant = 3;
    EXPECT_EQ(r.Handler, handler);

    // Has to be an ASSERT, because the optional is dereferenced below.
    ASSERT_TRUE(r.Constant);
    TDecRecord constant;
    constant.DeclareType = dtConstant;
    constant.Name = QStringLiteral("XXREFRESH"); // the handler's name, not the message's
    // Here the message keeps its underscore, unlike in Name, and the offset 3 is written relative
    // to WM_APP. Caption and declaration are the same text for a constant.
    constant.Desc = constant.Declaration = QStringLiteral("XX_REFRESH = WM_APP + 3;");
    constant.DataType = QStringLiteral("TMessage");
    constant.ImgIndex = img::Field;
    constant.MsgConstant = 3;
    EXPECT_EQ(*r.Constant, constant); // ParentKey is the writer's, once the handler has a Key
}

// Matching a known message ignores case, but the generated text does not normalise it: wm_paint
// stays lower case in the handler's name and in the message clause.
TEST(MsgHandlerRecords, KeepTheLetterCaseAsTyped) {
    TWizardState state;
    const TMsgHandlerRecords r = MsgHandlerRecords(MsgState(state, "wm_paint", "TWMPaint", 0));
    EXPECT_EQ(r.Handler.Name, QStringLiteral("wmpaint"));
    EXPECT_EQ(r.Handler.Declaration,
              QStringLiteral("procedure wmpaint(var Message: TWMPaint); message wm_paint;"));
}

TEST(MsgHandlerRefusal, ChecksTheOffsetOfANewMessageBeforeTheName) {
    // Both texts are compared exactly, with the spelling "WM_App" and the space after the line
    // break in the second one.
    const QString offsetUsed =
        QStringLiteral("Message handler using the constant\r\nWM_App + 4 already exists.");
    const QString nameUsed = QStringLiteral("Message handler XX_FOO\r\n already exists.");
    struct Case {
        const char* what;
        int constant; // 0: the override case
        bool nameFound;
        bool constantFound;
        std::optional<QString> refusal;
    };
    // When both flags are set, the offset's text wins. In the last row the offset flag is set but
    // the state has constant 0, so there is no offset to clash with and nothing is refused.
    const std::vector<Case> cases{
        {"new, free", 4, false, false, std::nullopt},
        {"new, offset used", 4, false, true, offsetUsed},
        {"new, name used", 4, true, false, nameUsed},
        {"new, both used", 4, true, true, offsetUsed},
        {"override, free", 0, false, false, std::nullopt},
        {"override, name used", 0, true, false, nameUsed},
        {"override ignores offsets", 0, false, true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TWizardState state;
        // XX_FOO is used in the override rows too: here the constant alone decides which case
        // applies, not whether the message is known.
        MsgState(state, "XX_FOO", "TMessage", c.constant);
        TScanResult scan;
        scan.NameFound = c.nameFound;
        scan.MsgConstantFound = c.constantFound;
        EXPECT_EQ(MsgHandlerRefusal(state, scan), c.refusal);
        // The scan is given an offset to look for only when the state has one. For constant 0 the
        // option stays empty instead of searching for offset 0.
        EXPECT_EQ(MsgHandlerScanOptions(state).MsgConstant,
                  c.constant ? std::optional<int>(c.constant) : std::nullopt);
    }
}

// The dialog over a bare wizard state.
class AddMsgDialogTest : public ::testing::Test {
protected:
    // The dialog takes its starting values from State, so a test has to set State before calling
    // this. show() returns at once, which lets the test drive the controls without a modal loop.
    std::unique_ptr<TfrmAddMsg> Shown() {
        auto dlg = std::make_unique<TfrmAddMsg>(State);
        dlg->show();
        return dlg;
    }
    // Checks that the label and the spin box are switched together, then reports the state of the
    // spin box, so each use also tests the pair.
    static bool ConstantOn(const TfrmAddMsg& dlg) {
        EXPECT_EQ(dlg.lblMsgConst->isEnabled(), dlg.spinMsgConst->isEnabled());
        return dlg.spinMsgConst->isEnabled();
    }
    // Makes the entry current before sending the signal, since the dialog ignores a double click
    // while no entry is current. It returns void because ASSERT_EQ needs that; a failure there
    // leaves this helper, not the calling test.
    static void DoubleClick(TfrmAddMsg& dlg, const QString& entry) {
        const QList<QListWidgetItem*> items = dlg.lbWMsgs->findItems(entry, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        dlg.lbWMsgs->setCurrentItem(items.first());
        emit dlg.lbWMsgs->itemDoubleClicked(items.first());
    }
    // Googletest builds a new fixture for each test, so values written by one test's OK don't
    // reach the next. It outlives the dialogs, which are locals of the test bodies.
    TWizardState State;
};

TEST_F(AddMsgDialogTest, StartsWithTheNextFreeOffsetAndTMessage) {
    // The offer is the highest offset in use plus one, so 5 gives 6.
    State.FMaxMsgConst = 5;
    auto dlg = Shown();
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Kiv2 - Add Message Handler"));
    EXPECT_EQ(dlg->spinMsgConst->value(), 6);
    EXPECT_EQ(dlg->spinMsgConst->minimum(), 1);
    EXPECT_EQ(dlg->spinMsgConst->maximum(), 9999);
    EXPECT_TRUE(ConstantOn(*dlg));
    EXPECT_TRUE(dlg->cbDisableMsgConst->isEnabled());
    EXPECT_FALSE(dlg->cbDisableMsgConst->isChecked());
    EXPECT_EQ(dlg->cmbMsgType->currentText(), QStringLiteral("TMessage"));
    EXPECT_EQ(dlg->cmbMsgType->count(), 170);
    EXPECT_EQ(dlg->lbWMsgs->count(), 474);
    // No entry is current at first, and OK is off because the name is still empty.
    EXPECT_EQ(dlg->lbWMsgs->currentItem(), nullptr);
    EXPECT_FALSE(dlg->btnOK->isEnabled());
    EXPECT_EQ(dlg->lblMsgConst->text(), QStringLiteral("Message Constant  WM_APP +"));
}

TEST_F(AddMsgDialogTest, TabGoesThroughTheControlsInOrder) {
    // Tab reaches the checkbox last, after the two buttons.
    auto dlg = Shown();
    const QList<QWidget*> expected{dlg->editMsgName,      dlg->spinMsgConst, dlg->cmbMsgType,
                                   dlg->lbWMsgs,          dlg->btnOK,        dlg->btnCancel,
                                   dlg->cbDisableMsgConst};
    EXPECT_TRUE(TabOrderIs(expected));
}

TEST_F(AddMsgDialogTest, TheOffsetStaysInItsRange) {
    // One more than 9999 would be 10000, above the spin box's maximum, so the offer stays at 9999.
    State.FMaxMsgConst = 9999;
    EXPECT_EQ(Shown()->spinMsgConst->value(), 9999);
}

TEST_F(AddMsgDialogTest, AKnownMessageInAnyCaseGetsNoConstant) {
    auto dlg = Shown();
    // A known name ticks the box and locks it, so the user can't ask for a constant that the
    // message doesn't need.
    dlg->editMsgName->setText(QStringLiteral("wm_paint"));
    EXPECT_TRUE(dlg->btnOK->isEnabled());
    EXPECT_TRUE(dlg->cbDisableMsgConst->isChecked());
    EXPECT_FALSE(dlg->cbDisableMsgConst->isEnabled());
    EXPECT_FALSE(ConstantOn(*dlg));
    // Two more letters make the name unknown, which must release the box and clear the tick that
    // the known name had set.
    dlg->editMsgName->setText(QStringLiteral("wm_painter"));
    EXPECT_FALSE(dlg->cbDisableMsgConst->isChecked());
    EXPECT_TRUE(dlg->cbDisableMsgConst->isEnabled());
    EXPECT_TRUE(ConstantOn(*dlg));
}

TEST_F(AddMsgDialogTest, DisableSwitchesTheOffsetAndAnyNewNameUndoesIt) {
    auto dlg = Shown();
    dlg->editMsgName->setText(QStringLiteral("XX_FOO"));
    dlg->cbDisableMsgConst->click();
    EXPECT_FALSE(ConstantOn(*dlg));
    dlg->cbDisableMsgConst->click();
    EXPECT_TRUE(ConstantOn(*dlg));
    // Leaves the box ticked on purpose: the next text change has to clear it, or the new name
    // would inherit a choice made for the old one.
    dlg->cbDisableMsgConst->click();
    dlg->editMsgName->setText(QStringLiteral("XX_FOOD"));
    EXPECT_FALSE(dlg->cbDisableMsgConst->isChecked());
    EXPECT_TRUE(ConstantOn(*dlg));
    dlg->cbDisableMsgConst->click();
    // Emptying the field counts as a change too, so the tick goes although OK is disabled.
    dlg->editMsgName->clear();
    EXPECT_FALSE(dlg->cbDisableMsgConst->isChecked());
    EXPECT_TRUE(ConstantOn(*dlg));
    EXPECT_FALSE(dlg->btnOK->isEnabled());
}

TEST_F(AddMsgDialogTest, DoubleClickingAMessageTakesItAsAnOverrideWithTMessage) {
    auto dlg = Shown();
    // A type typed beforehand shows that the double click resets it to TMessage rather than
    // keeping it.
    dlg->cmbMsgType->setEditText(QStringLiteral("TWMPaint"));
    DoubleClick(*dlg, QStringLiteral("CM_MOUSEENTER"));
    EXPECT_EQ(dlg->editMsgName->text(), QStringLiteral("CM_MOUSEENTER"));
    EXPECT_EQ(dlg->cmbMsgType->currentText(), QStringLiteral("TMessage"));
    EXPECT_TRUE(dlg->cbDisableMsgConst->isChecked());
    EXPECT_FALSE(dlg->cbDisableMsgConst->isEnabled());
    EXPECT_FALSE(ConstantOn(*dlg));
    // The state is checked after OK: the chosen message arrives with constant 0 and the disabled
    // flag set.
    dlg->btnOK->click();
    EXPECT_EQ(State.FMsgName, QStringLiteral("CM_MOUSEENTER"));
    EXPECT_EQ(State.FMsgType, QStringLiteral("TMessage"));
    EXPECT_TRUE(State.FMsgConstDisabled);
    EXPECT_EQ(State.FMsgConst, 0);
}

TEST_F(AddMsgDialogTest, ADoubleClickWithoutASelectedEntryDoesNothing) {
    auto dlg = Shown();
    dlg->editMsgName->setText(QStringLiteral("XX_FOO"));
    // The item is passed with the signal but isn't made current, so the dialog must go by the
    // list's current entry and not by the signal's argument.
    QListWidgetItem* item = dlg->lbWMsgs->item(0);
    emit dlg->lbWMsgs->itemDoubleClicked(item);
    EXPECT_EQ(dlg->editMsgName->text(), QStringLiteral("XX_FOO"));
    EXPECT_TRUE(ConstantOn(*dlg));
}

TEST_F(AddMsgDialogTest, OkTakesTheOffsetOnlyWhileItIsInUseAndATypeIsGiven) {
    struct Case {
        const char* what;
        const char* name;
        const char* type;
        bool disable;
        int constant;
        bool disabled;
    };
    // Offset 7 is set in each row but reaches the state in the first alone. An empty type also
    // gives 0 and sets the disabled flag, although the checkbox was not touched.
    const std::vector<Case> cases{
        {"a new message", "XX_FOO", "TMessage", false, 7, false},
        {"disabled by hand", "XX_FOO", "TMessage", true, 0, true},
        {"no type", "XX_FOO", "", false, 0, true},
        {"a known message", "WM_SIZE", "TWMSize", false, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto dlg = Shown();
        dlg->editMsgName->setText(QString::fromLatin1(c.name));
        // Setting the value from code works on a disabled spin box as well, so for WM_SIZE the 0
        // in the state shows that OK left the 7 out.
        dlg->spinMsgConst->setValue(7);
        dlg->cmbMsgType->setEditText(QString::fromLatin1(c.type));
        if (c.disable)
            dlg->cbDisableMsgConst->click();
        // click() does nothing on a disabled button, so the test stops here rather than comparing
        // a state that was not written.
        ASSERT_TRUE(dlg->btnOK->isEnabled());
        dlg->btnOK->click();
        EXPECT_EQ(dlg->result(), mrOk);
        EXPECT_EQ(State.FMsgName, QString::fromLatin1(c.name));
        EXPECT_EQ(State.FMsgType, QString::fromLatin1(c.type));
        EXPECT_EQ(State.FMsgConst, c.constant);
        EXPECT_EQ(State.FMsgConstDisabled, c.disabled);
    }
}

TEST_F(AddMsgDialogTest, ANameThatIsNoIdentifierKeepsOkDisabledAndSaysWhy) {
    // Two checks meet here: the name must be an identifier and no reserved word, and so must its
    // handler name. EN_D passes the first but gives END, while EN_DX gives ENDX and is accepted.
    const std::vector<std::pair<const char*, bool>> cases{
        {"XX_FOO", true},  {"X_FOO", true}, // the command checks the form
        {"XX FOO", false}, {"9X_FOO", false}, {"XX-FOO", false},  {"WM_PAINT", true},
        {"xor", false},    {"EN_D", false},   {"DO_WNTO", false}, // handlers END and DOWNTO
        {"EN_DX", true},   {"_BEGIN", true}, // no handler of the message form to check
    };
    // One dialog serves all the rows, so a good name after a bad one also shows that the problem
    // text is cleared again.
    auto dlg = Shown();
    for (const auto& [name, ok] : cases) {
        SCOPED_TRACE(name);
        dlg->editMsgName->setText(QString::fromLatin1(name));
        EXPECT_EQ(dlg->btnOK->isEnabled(), ok);
        EXPECT_EQ(dlg->lblNameProblem->text().isEmpty(), ok);
    }
}

TEST_F(AddMsgDialogTest, TextsStopAtTheirFieldSizes) {
    auto dlg = Shown();
    // 300 characters are far above both limits, and they are set from code, so the cut to 50 and
    // 30 doesn't depend on typing.
    const QString longText(300, u'A');
    dlg->editMsgName->setText(longText);
    dlg->cmbMsgType->lineEdit()->setText(longText);
    EXPECT_EQ(dlg->editMsgName->text().size(), 50);
    EXPECT_EQ(dlg->cmbMsgType->currentText().size(), 30);
}

// The command in a new project "TMyEdit: TEdit".
class AddMsgCommandTest : public ::testing::Test {
protected:
    TfrmMain& Form() { return Project.Form; }
    TTable& Table() { return *Form().State().FTable; }
    // The node is looked up on each call instead of being kept in the fixture.
    TTreeNode* Protected() { return SectionNode(Form(), 1); }

    // Runs the command on Protected; a positive offset is set, 0 disables the constant and a
    // negative one keeps the offset offered. Returns the offset the dialog offered.
    int AddMsg(const char* name, const char* type, int offset) {
        Form().tvExplore->setCurrentItem(Protected());
        // Stays -1 if the dialog doesn't open, which no comparison with an expected offer accepts.
        int offered = -1;
        ScopedModal modal;
        // Queued before the button handler is called, because the dialog runs inside that call.
        // The captured locals are still alive then.
        modal->Then<TfrmAddMsg>([&](TfrmAddMsg& dlg) {
            // Read before anything is changed, so this is the dialog's own offer.
            offered = dlg.spinMsgConst->value();
            // The name comes first: a later change of it would clear the disable box again.
            dlg.editMsgName->setText(QString::fromLatin1(name));
            dlg.cmbMsgType->setEditText(QString::fromLatin1(type));
            // For a known message with offset 0 the box is already ticked and locked, so the click
            // is skipped.
            if (offset > 0)
                dlg.spinMsgConst->setValue(offset);
            else if (offset == 0 && dlg.cbDisableMsgConst->isEnabled())
                dlg.cbDisableMsgConst->click();
            EXPECT_TRUE(dlg.btnOK->isEnabled());
            dlg.btnOK->click();
            return ScriptedModal::Result(dlg);
        });
        Form().btnNewMsgClick(Form().btnNewMsg);
        return offered;
    }
    // Moves the table to the node's record and returns its fields by value. A test that walks the
    // table itself must not call this inside its loop.
    TDecRecord RecordOf(const TTreeNode* node) {
        EXPECT_TRUE(node);
        EXPECT_TRUE(Table().Locate(fld::Key, NodeKey(node)));
        return CurrentDecRecord(Table());
    }

    ProjectFixture Project;
};

TEST_F(AddMsgCommandTest, ANewMessageWritesItsHandlerAndItsConstant) {
    ScopedPrompter prompts;
    // The offer is 1 even though the call then sets 3, since AddMsg returns what the dialog showed
    // on opening.
    EXPECT_EQ(AddMsg("XX_REFRESH", "TMessage", 3), 1) << "a new project's first offset";
    EXPECT_EQ(prompts->Count(), 0);

    TTreeNode* handler =
        FindNode(*Form().tvExplore, QStringLiteral("XXREFRESH(var Message: TMessage); message "
                                                   "XX_REFRESH;"));
    ASSERT_TRUE(handler);
    EXPECT_EQ(handler->parent(), Protected());
    // The new handler becomes the selected node, and the declaration and code panes show it.
    EXPECT_EQ(Form().tvExplore->currentItem(), handler);
    EXPECT_EQ(Form().lblDeclaration->text(),
              QStringLiteral("procedure XXREFRESH(var Message: TMessage); message XX_REFRESH;"));
    EXPECT_EQ(CodeLines(Form().memoCode->CodeText()).first(),
              QStringLiteral("procedure TMyEdit.XXREFRESH(var Message: TMessage);"));
    // This copy stays valid when the next lookup moves the table, so its Key can be compared with
    // the constant's ParentKey.
    const TDecRecord h = RecordOf(handler);
    EXPECT_EQ(h.DeclareType, dtMsgHandler);
    EXPECT_EQ(h.MsgConstant, 3);
    EXPECT_EQ(h.ParentKey, 0);

    EXPECT_EQ(ChildCaptions(ConstVarNode(Form())),
              QStringList{QStringLiteral("XX_REFRESH = WM_APP + 3;")});
    const TDecRecord c = RecordOf(ConstVarNode(Form())->child(0));
    EXPECT_EQ(c.DeclareType, dtConstant);
    EXPECT_EQ(c.Name, QStringLiteral("XXREFRESH"));
    // ParentKey ties the constant to its handler, while Parent below names the tree node it is
    // shown under. The handler itself has ParentKey 0.
    EXPECT_EQ(c.ParentKey, h.Key);
    EXPECT_EQ(c.MsgConstant, 3);
    EXPECT_EQ(c.Parent, NodeKey(ConstVarNode(Form())));
}

TEST_F(AddMsgCommandTest, AnOverrideWritesOnlyItsHandler) {
    ScopedPrompter prompts;
    // Counted beforehand because a new project already holds records; the override must add
    // exactly one.
    const int records = Table().RecordCount();
    AddMsg("WM_PAINT", "TWMPaint", 0);
    EXPECT_EQ(prompts->Count(), 0);
    EXPECT_EQ(Table().RecordCount(), records + 1);
    EXPECT_EQ(ConstVarNode(Form())->childCount(), 0);
    const TDecRecord h = RecordOf(Form().tvExplore->currentItem());
    EXPECT_EQ(h.DeclareType, dtOverrideMsg);
    EXPECT_EQ(h.Name, QStringLiteral("WMPAINT"));
    EXPECT_EQ(h.MsgConstant, 0);
    EXPECT_TRUE(CodeLines(h.Code).contains(QStringLiteral("  inherited;")));
    EXPECT_EQ(
        ChildCaptions(Protected()),
        (QStringList{"Loaded; override;", "WMPAINT(var Message: TWMPaint); message WM_PAINT;"}));
}

TEST_F(AddMsgCommandTest, OffersTheOffsetAfterTheHighestInUse) {
    ScopedPrompter prompts;
    AddMsg("XX_ONE", "TMessage", 1);
    // The offer follows the highest offset, not the number of messages: after 1 it is 2, and once
    // 5 is taken it is 6, leaving 2 to 4 unused. The -1 in the next call accepts that 6.
    EXPECT_EQ(AddMsg("XX_FIVE", "TMessage", 5), 2);
    EXPECT_EQ(AddMsg("XX_SIX", "TMessage", -1), 6);
    EXPECT_EQ(prompts->Count(), 0);
    // Captions come in alphabetical order, not in order of creation or offset, so XX_FIVE stands
    // before XX_ONE.
    EXPECT_EQ(
        ChildCaptions(ConstVarNode(Form())),
        (QStringList{"XX_FIVE = WM_APP + 5;", "XX_ONE = WM_APP + 1;", "XX_SIX = WM_APP + 6;"}));
}

TEST_F(AddMsgCommandTest, RefusesABadNameAUsedOffsetAndAHandlerTwice) {
    ScopedPrompter prompts;
    // These two calls take offset 1 and the handlers XXONE and WMPAINT, which the rows below
    // collide with.
    AddMsg("XX_ONE", "TMessage", 1);
    AddMsg("WM_PAINT", "TWMPaint", 0);
    struct Case {
        const char* name;
        const char* type;
        int offset;
        const char* message;
    };
    // The form is refused with an offset and without one. XX_ONE with the free offset 2 still
    // fails by its name, and an empty type doesn't get a second WM_PAINT through.
    const std::vector<Case> cases{
        {"X_FOO", "TMessage", 2,
         "Message name must be in the form\r\nXX_MESSAGENAME or\r\nXXX_MESSAGENAME."},
        {"ABCD_FOO", "TMessage", 0,
         "Message name must be in the form\r\nXX_MESSAGENAME or\r\nXXX_MESSAGENAME."},
        {"XX_TWO", "TMessage", 1,
         "Message handler using the constant\r\nWM_App + 1 already exists."},
        {"XX_ONE", "TMessage", 2, "Message handler XX_ONE\r\n already exists."},
        {"XX_ONE", "TMessage", 0, "Message handler XX_ONE\r\n already exists."},
        {"WM_PAINT", "TWMPaint", 0, "Message handler WM_PAINT\r\n already exists."},
        {"WM_PAINT", "", 0, "Message handler WM_PAINT\r\n already exists."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Drops the prompts of the row before, so the comparison below demands exactly one error
        // for this row.
        prompts->Clear();
        // The record count and the whole tree are saved, because a refusal must leave both as they
        // were.
        const QStringList before = TreeDump(*Form().tvExplore);
        const int records = Table().RecordCount();
        AddMsg(c.name, c.type, c.offset);
        EXPECT_EQ(prompts->Texts(PromptKind::Error), QStringList{QString::fromLatin1(c.message)});
        EXPECT_EQ(Table().RecordCount(), records);
        EXPECT_EQ(TreeDump(*Form().tvExplore), before);
    }
}

TEST_F(AddMsgCommandTest, EditsPendingInTheEditorReachNoRecord) {
    ScopedPrompter prompts;
    // Protected is already current when AddMsg selects it again, so the pending edits are still
    // there as the command starts.
    Form().tvExplore->setCurrentItem(Protected());
    // Edits the editor still holds, however they got there.
    Form().memoCode->setText(QStringLiteral("typed before the command"));
    // Sets the flag outright, so the test doesn't depend on whether setText raises it.
    Form().SetModified(true);
    AddMsg("XX_FOO", "TMessage", -1);
    EXPECT_EQ(prompts->Count(), 0) << "no question about saving them";
    EXPECT_FALSE(Form().State().FModified);
    // Goes through the whole table, since the pending text could have landed in the new handler,
    // its constant or a record that was there before.
    for (Table().First(); !Table().Eof(); Table().Next())
        EXPECT_FALSE(CurrentDecRecord(Table()).Code.contains(QStringLiteral("typed before")))
            << CurrentDecRecord(Table()).Name.toStdString();
}

} // namespace
