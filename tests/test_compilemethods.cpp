// The methods and message handlers that Add Method and Add Message Handler write make a unit
// that compiles, and the compile tests' class library declares every message and record type
// the handler dialog offers.
#include "core/PascalStubs.h"
#include "dialogs/AddMethod.h"
#include "dialogs/AddMsg.h"
#include "support/MemberScripts.h"
#include "support/PascalCompiler.h"
#include "support/ProjectFixture.h"
#include "support/ScriptedModal.h"
#include "support/ScriptedPrompter.h"

#include "wizard/TreeNodes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Checks the generated Object Pascal from two sides. One test searches the text of the class
// library units for each message name and record type on offer. The other drives the commands on a
// fixture project, reads the whole unit back with GetOutputCode, looks for chosen lines and then
// hands the text to the Pascal compiler. AddHandler answers the handler dialog by script. The
// methods and handlers pile up in one form, so the unit is compiled once with all of them in it.
TEST(CompileStubs, DeclareEveryMessageAndRecordTypeTheHandlerDialogOffers) {
    const TTypeCatalogue& cat = Catalogue(tgVcl);
    QString declared;
    for (const TPascalUnit& u : ClassLibraryUnits(cat, CatalogueMessageNames(cat)))
        declared += u.Text;
    // The line break with two blanks in front and the " = " behind pin the whole name, so
    // WM_PAINTICON cannot stand in for WM_PAINT.
    for (const QString& name : KnownMessageNames())
        EXPECT_TRUE(declared.contains(QStringLiteral("\n  ") + name + QStringLiteral(" = ")))
            << name.toStdString();
    for (const QString& type : MessageRecordTypes())
        EXPECT_TRUE(declared.contains(QStringLiteral("\n  ") + type + QStringLiteral(" = record")))
            << type.toStdString();
}

// A handler added on Protected: typed with a type, or picked from the list by a double-click;
// offset 0 keeps the one the dialog offers.
void AddHandler(TfrmMain& form, const char* name, const char* type, int offset,
                bool doubleClick = false) {
    form.tvExplore->setCurrentItem(SectionNode(form, 1));
    // The script has to be in place before the click at the end of this function, since the dialog
    // is answered while that click is being handled.
    ScopedModal modal;
    modal->Then<TfrmAddMsg>([&](TfrmAddMsg& dlg) {
        if (doubleClick) {
            // value(0) gives null for an empty result, so a name the list lacks is reported by the
            // expectation and not by reading past the end.
            QListWidgetItem* item =
                dlg.lbWMsgs->findItems(QString::fromLatin1(name), Qt::MatchExactly).value(0);
            EXPECT_TRUE(item) << name;
            dlg.lbWMsgs->setCurrentItem(item);
            // Making the item current does not count as a double-click, so the signal is emitted
            // by hand.
            emit dlg.lbWMsgs->itemDoubleClicked(item);
        } else {
            dlg.editMsgName->setText(QString::fromLatin1(name));
            dlg.cmbMsgType->setEditText(QString::fromLatin1(type));
            if (offset > 0)
                dlg.spinMsgConst->setValue(offset);
        }
        dlg.btnOK->click();
        return ScriptedModal::Result(dlg);
    });
    form.btnNewMsgClick(form.btnNewMsg);
}

TEST(CompileTest, MethodsAndMessageHandlersTheCommandsAddCompile) {
    KIV2_SKIP_WITHOUT_FPC();
    ProjectFixture project;
    TfrmMain& form = project.Form;
    ScopedPrompter prompts;
    // The third value picks the kind: Reset with 1 is written as a procedure, Calc with 0 as a
    // function. Parameters come bare (Register), in parentheses (Calc) and with only the opening
    // one (Describe); the lines expected below have a complete pair in all three cases.
    const TMethodInput methods[] = {
        {0, "Reset", 1, "", "", 0, false, false},
        {0, "Twice", 0, "X: Integer", "Integer", 0, false, false},
        {1, "Calc", 0, "(A, B: Integer)", "Integer", 2, true, false},
        {1, "Redraw", 1, "(Full: Boolean)", "", 1, true, false},
        {1, "Change", 1, "", "", 0, false, true}, // the ancestor's dynamic Change
        {2, "Register", 1, "const S: string", "", 2, false, false},
        {2, "Count", 0, "", "Integer", 1, false, false},
        {2, "Describe", 0, "(const Prefix: string; Level: Integer", "string", 2, false, false},
    };
    for (const TMethodInput& m : methods)
        AddMethodAsUser(form, m);
    AddHandler(form, "WM_PAINT", "TWMPaint", 0);
    AddHandler(form, "CM_MOUSEENTER", "", 0, true);
    // The lower case is deliberate input: the message clause keeps wm_size as typed, and the
    // method name is the same text without the underscore, wmsize.
    AddHandler(form, "wm_size", "TWMSize", 0);
    AddHandler(form, "XX_REFRESH", "TMessage", 0);
    // An offset given by hand is written as it is, WM_APP + 5, while XX_REFRESH above takes the
    // offered one and becomes WM_APP + 1.
    AddHandler(form, "XXX_TICK", "TMessage", 5);
    EXPECT_EQ(prompts->Count(), 0) << prompts->Texts().join(u'|').toStdString();

    const QString unit = form.GetOutputCode();
    // The CRLF added to each text pins the end of the line, so the blank after "Reset;" and the
    // two blanks before "override" are part of what is expected.
    for (const char* line :
         {"    XX_REFRESH = WM_APP + 1;", "    XXX_TICK = WM_APP + 5;", "    procedure Reset; ",
          "    function Calc(A, B: Integer): Integer; virtual; abstract;",
          "    procedure Change;  override;", "    procedure Register(const S: string); virtual;",
          "    procedure wmsize(var Message: TWMSize); message wm_size;",
          "    procedure XXREFRESH(var Message: TMessage); message XX_REFRESH;",
          "procedure TMyEdit.CMMOUSEENTER(var Message: TMessage);",
          "function TMyEdit.Describe(const Prefix: string; Level: Integer): string;"})
        EXPECT_TRUE(unit.contains(QString::fromLatin1(line) + QStringLiteral("\r\n"))) << line;
    EXPECT_FALSE(unit.contains(QStringLiteral("TMyEdit.Calc"))) << "abstract: no implementation";
    const TCompileResult r = CompileUnit(unit, QStringLiteral("MyEdit.pas"));
    // The unit is printed along with the compiler's output, so that a position in an error message
    // can be looked up in the text.
    EXPECT_TRUE(r.Ok) << r.Output.toStdString() << "\n" << unit.toStdString();
}

} // namespace
