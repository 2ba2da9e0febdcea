// Renders the main window with a project open and declarations of every kind added through the
// commands. With KIV2_SCREENSHOT set to a file name the picture is kept there
// (scripts/screenshot.sh uses it for the README).
#include "dialogs/AddEvent.h"
#include "dialogs/AddMethod.h"
#include "dialogs/AddMsg.h"
#include "dialogs/AddProp.h"
#include "support/ProjectFixture.h"
#include "support/ScriptedModal.h"
#include "support/ScriptedPrompter.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSet>
#include <QSplitter>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The first node whose caption starts with text, in pre-order; null when there is none.
QTreeWidgetItem* NodeStarting(QTreeWidget& tree, const QString& text) {
    // The comparison is case-sensitive and the first match wins, so a short text that begins
    // several captions gives the uppermost node.
    for (QTreeWidgetItemIterator it(&tree); *it; ++it) {
        if ((*it)->text(0).startsWith(text))
            return *it;
    }
    return nullptr;
}

// The Add helpers share one order: select the section, script the answers, then call the button's
// handler. The script must be registered before the handler runs, because the dialog is opened and
// answered inside that call.
void AddProperty(TfrmMain& form, int section, const char* name, const char* type, bool write) {
    ScopedModal modal;
    form.tvExplore->setCurrentItem(SectionNode(form, section));
    modal->Then<TfrmAddProp>([=](TfrmAddProp& dlg) {
        dlg.editPropName->setText(QString::fromLatin1(name));
        dlg.cmbDataType->setCurrentText(QString::fromLatin1(type));
        // The box is only ticked on request; otherwise the dialog's initial state stands.
        if (write)
            dlg.cbWriteMethod->setChecked(true);
        // A click on a disabled button has no effect in Qt, so this check names the rejected
        // declaration where the later tree search would only show a missing node.
        EXPECT_TRUE(dlg.btnOK->isEnabled()) << name;
        dlg.btnOK->click();
        return ScriptedModal::Result(dlg);
    });
    form.btnNewPropClick(nullptr);
}

// The return type defaults to an empty text, which suits a procedure.
void AddMethod(TfrmMain& form, int section, const char* name, const char* kind, const char* params,
               const char* returns = "") {
    ScopedModal modal;
    form.tvExplore->setCurrentItem(SectionNode(form, section));
    // The captures are copies, which is enough here: the pointers refer to string literals that
    // outlive the call.
    modal->Then<TfrmAddMethod>([=](TfrmAddMethod& dlg) {
        dlg.editMethodName->setText(QString::fromLatin1(name));
        dlg.cmbMethodType->setCurrentText(QString::fromLatin1(kind));
        dlg.cmbReturnType->setCurrentText(QString::fromLatin1(returns));
        dlg.editMethodParams->setText(QString::fromLatin1(params));
        EXPECT_TRUE(dlg.btnOK->isEnabled()) << name;
        dlg.btnOK->click();
        return ScriptedModal::Result(dlg);
    });
    form.btnNewMethodClick(nullptr);
}

void AddMessageHandler(TfrmMain& form, const char* name) {
    ScopedModal modal;
    // Message handlers are put in section 1 without a choice, and events in section 3 in the next
    // helper.
    form.tvExplore->setCurrentItem(SectionNode(form, 1));
    modal->Then<TfrmAddMsg>([=](TfrmAddMsg& dlg) {
        dlg.editMsgName->setText(QString::fromLatin1(name));
        EXPECT_TRUE(dlg.btnOK->isEnabled()) << name;
        dlg.btnOK->click();
        return ScriptedModal::Result(dlg);
    });
    form.btnNewMsgClick(nullptr);
}

void AddNewEvent(TfrmMain& form, const char* name, const char* type) {
    ScopedModal modal;
    form.tvExplore->setCurrentItem(SectionNode(form, 3));
    modal->Then<TfrmAddEvent>([=](TfrmAddEvent& dlg) {
        dlg.editEventName->setText(QString::fromLatin1(name));
        dlg.cmbEventType->setCurrentText(QString::fromLatin1(type));
        EXPECT_TRUE(dlg.btnOK->isEnabled()) << name;
        dlg.btnOK->click();
        return ScriptedModal::Result(dlg);
    });
    form.btnNewEventClick(nullptr);
}

// A double-click on an entry of the Inherited page, then OK.
void Override(TfrmMain& form, const QString& prefix) {
    QTreeWidget& list = *form.tvInhEvents;
    QTreeWidgetItem* entry = NodeStarting(list, prefix);
    // A failed ASSERT leaves this helper but not the calling test, which goes on and reports the
    // missing node in its own check.
    ASSERT_TRUE(entry) << prefix.toStdString();
    // The handler is called without a sender, so the entry to override is conveyed by the list's
    // current item.
    list.setCurrentItem(entry);
    ScopedModal modal;
    // Nothing is filled in before OK, so the dialog must already be complete for an inherited
    // event.
    modal->Then<TfrmAddEvent>([](TfrmAddEvent& dlg) {
        dlg.btnOK->click();
        return ScriptedModal::Result(dlg);
    });
    form.tvInhEventsDblClick(nullptr);
}

TEST(Screenshot, MainWindowWithAProjectRendersItsTree) {
    ProjectFixture project(QStringLiteral("TMyEdit"), QStringLiteral("TEdit"));
    ScopedPrompter prompts;
    TfrmMain& form = project.Form;
    form.resize(900, 640);
    form.show();
    // The helpers work on sections of this class, so the test stops here if the project did not
    // produce one.
    ASSERT_NE(ClassNode(form), nullptr);

    AddProperty(form, 3, "Step", "Integer", true);
    AddProperty(form, 3, "Prefix", "string", false);
    AddMethod(form, 2, "Recount", "Procedure", "Step: Integer");
    AddMethod(form, 1, "Total", "Function", "", "Integer");
    AddMessageHandler(form, "WM_RECOUNT");
    AddMessageHandler(form, "WM_SIZE");
    AddNewEvent(form, "OnOverflow", "TNotifyEvent");
    Override(form, QStringLiteral("OnChange"));
    // The message handlers appear under their method names, without the underscore: WM_SIZE is
    // looked up as WMSIZE. EXPECT lets one run list all the missing names.
    for (const char* name :
         {"Step", "Prefix", "Recount", "Total", "WMRECOUNT", "WMSIZE", "OnOverflow", "OnChange"}) {
        EXPECT_TRUE(NodeStarting(*form.tvExplore, QString::fromLatin1(name))) << name;
    }
    EXPECT_TRUE(form.btnExpandTree->isEnabled());
    EXPECT_TRUE(form.btnCollapseTree->isEnabled());

    form.btnExpandTreeClick(nullptr);
    QTreeWidgetItem* shown = NodeStarting(*form.tvExplore, QStringLiteral("Recount"));
    ASSERT_TRUE(shown);
    form.tvExplore->setCurrentItem(shown); // its code in the editor
    form.tvExplore->scrollToTop();
    // With a form 900 wide the panes get 300 and 600.
    form.Splitter1->setSizes({300, form.width() - 300}); // room for the captions

    const QImage image = form.grab().toImage();
    // Holds for a device pixel ratio of 1. On a scaled display the grabbed image has more pixels
    // than the form has units.
    ASSERT_EQ(image.size(), form.size());
    QSet<QRgb> colours;
    // Every fourth pixel in both directions is enough to tell a drawn window from a blank one: 225
    // by 160 samples for 900 by 640. The limit of 20 colours is far below what a full rendering
    // needs to match exactly, so theme changes matter little.
    for (int y = 0; y < image.height(); y += 4) {
        for (int x = 0; x < image.width(); x += 4)
            colours.insert(image.pixel(x, y));
    }
    EXPECT_GT(colours.size(), 20) << "the window rendered nearly blank";

    // The variable being unset gives null, and the picture is then only checked and dropped.
    if (const char* path = std::getenv("KIV2_SCREENSHOT")) {
        EXPECT_TRUE(image.save(QString::fromLocal8Bit(path), "PNG"));
    }
}

} // namespace
