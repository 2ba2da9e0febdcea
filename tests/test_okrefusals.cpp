// What a command refuses in its dialog's input is refused by the dialog's OK: the error box is
// shown while the dialog stays open with everything typed, and OK after the fix goes through.
#include "dialogs/AddEvent.h"
#include "dialogs/AddMethod.h"
#include "dialogs/AddMsg.h"
#include "dialogs/AddProp.h"
#include "dialogs/NewComp.h"
#include "support/ProjectFixture.h"
#include "support/ScriptedModal.h"
#include "support/ScriptedPrompter.h"
#include "wizard/frmKiv.h"

#include "core/Declarations.h"
#include "platform/Table.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

using TCommand = void (TfrmMain::*)(QObject*);

bool HasRecordNamed(TfrmMain& form, const QString& name) {
    TTable& table = *form.State().FTable;
    for (table.First(); !table.Eof(); table.Next()) {
        if (CurrentDecRecord(table).Name == name)
            return true;
    }
    return false;
}

// Every text of the dialog's edit fields (those of combo and spin boxes among them).
QStringList Typed(const QWidget& dialog) {
    QStringList texts;
    for (const QLineEdit* edit : dialog.findChildren<QLineEdit*>())
        texts << edit->text();
    return texts;
}

// The user types a whole text into a box, replacing what it held.
void Type(QLineEdit* box, const QString& text) {
    box->selectAll();
    box->insert(text);
}

// The command on the section folder, its dialog filled by fill and accepted.
template <class TDialog>
void Declare(TfrmMain& form, int section, TCommand command,
             const std::function<void(TDialog&)>& fill) {
    ScopedModal modal;
    modal->Then<TDialog>([&](TDialog& dlg) {
        fill(dlg);
        dlg.btnOK->click();
        return ScriptedModal::Result(dlg);
    });
    form.tvExplore->setCurrentItem(SectionNode(form, section));
    (form.*command)(nullptr);
}

// The command on the section folder: OK on what refused holds is refused with error and the
// dialog stays as it was; OK once fixed has changed it closes the dialog.
template <class TDialog>
void RefuseThenAccept(TfrmMain& form, int section, TCommand command,
                      const std::function<void(TDialog&)>& refused, const QString& error,
                      const std::function<void(TDialog&)>& fixed) {
    ScopedPrompter prompts;
    ScopedModal modal;
    modal->Then<TDialog>([&](TDialog& dlg) {
        refused(dlg);
        const QStringList typed = Typed(dlg);
        dlg.btnOK->click();
        EXPECT_EQ(prompts->Texts(), QStringList{error});
        EXPECT_EQ(prompts->Last().Kind, PromptKind::Error);
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_NE(dlg.result(), mrOk);
        EXPECT_EQ(Typed(dlg), typed);
        fixed(dlg);
        dlg.btnOK->click();
        EXPECT_FALSE(dlg.isVisible());
        return ScriptedModal::Result(dlg);
    });
    form.tvExplore->setCurrentItem(SectionNode(form, section));
    (form.*command)(nullptr);
    EXPECT_EQ(prompts->Count(), 1);
}

std::function<void(TfrmAddProp&)> Property(const char* name) {
    return [name](TfrmAddProp& d) {
        Type(d.editPropName, QString::fromLatin1(name));
        Type(d.cmbDataType->lineEdit(), QStringLiteral("Integer"));
    };
}

std::function<void(TfrmAddMethod&)> Method(const char* name) {
    return [name](TfrmAddMethod& d) {
        Type(d.editMethodName, QString::fromLatin1(name));
        d.cmbMethodType->setCurrentIndex(1);
    };
}

std::function<void(TfrmAddMsg&)> Message(const char* name, int offset) {
    return [name, offset](TfrmAddMsg& d) {
        Type(d.editMsgName, QString::fromLatin1(name));
        d.spinMsgConst->setValue(offset);
    };
}

std::function<void(TfrmAddEvent&)> Event(const char* name) {
    return [name](TfrmAddEvent& d) {
        Type(d.editEventName, QString::fromLatin1(name));
        Type(d.cmbEventType->lineEdit(), QStringLiteral("TNotifyEvent"));
    };
}

} // namespace

TEST(OkRefusals, TheAddDialogsStayOpenWithTheRefusalAndAcceptTheFix) {
    const struct {
        const char* What;
        std::function<void(TfrmMain&)> Run;
        const char* Written; // the Name of the record the fixed input gives
    } cases[] = {
        {"a property named as one declared, in other letters",
         [](TfrmMain& f) {
             Declare(f, 3, &TfrmMain::btnNewPropClick, Property("Size"));
             RefuseThenAccept(f, 3, &TfrmMain::btnNewPropClick, Property("size"),
                              QStringLiteral("Property size\r\n already exists."),
                              Property("Width"));
         },
         "Width"},
        {"a method named as a default member",
         [](TfrmMain& f) {
             RefuseThenAccept(f, 2, &TfrmMain::btnNewMethodClick, Method("Create"),
                              QStringLiteral("Method Create\r\n already exists."), Method("Start"));
         },
         "Start"},
        {"a message that has a handler",
         [](TfrmMain& f) {
             Declare(f, 1, &TfrmMain::btnNewMsgClick, Message("XX_PING", 1));
             RefuseThenAccept(f, 1, &TfrmMain::btnNewMsgClick, Message("XX_PING", 2),
                              QStringLiteral("Message handler XX_PING\r\n already exists."),
                              Message("XX_PONG", 2));
         },
         "XXPONG"},
        {"a message offset in use",
         [](TfrmMain& f) {
             Declare(f, 1, &TfrmMain::btnNewMsgClick, Message("XX_PING", 1));
             RefuseThenAccept(
                 f, 1, &TfrmMain::btnNewMsgClick, Message("XX_PONG", 1),
                 QStringLiteral("Message handler using the constant\r\nWM_App + 1 already exists."),
                 Message("XX_PONG", 2));
         },
         "XXPONG"},
        {"a message name of another form",
         [](TfrmMain& f) {
             RefuseThenAccept(f, 1, &TfrmMain::btnNewMsgClick, Message("XPING", 1),
                              MessageNameFormMessage(), Message("XX_PING", 1));
         },
         "XXPING"},
        {"an event named as one declared",
         [](TfrmMain& f) {
             Declare(f, 3, &TfrmMain::btnNewEventClick, Event("OnValue"));
             RefuseThenAccept(f, 3, &TfrmMain::btnNewEventClick, Event("OnValue"),
                              QStringLiteral("Property OnValue\r\n already exists."),
                              Event("OnOther"));
         },
         "OnOther"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        ProjectFixture p;
        c.Run(p.Form);
        EXPECT_TRUE(HasRecordNamed(p.Form, QString::fromLatin1(c.Written)));
    }
}

// A definition directory removed after the dialog's OK found it: New Project says so once, in
// the dialog's words, and asks the engine for nothing.
TEST(OkRefusals, NewProjectSaysOnceThatTheFolderIsGone) {
    const QString oldDir = QDir::currentPath();
    QTemporaryDir temp;
    const QString gone = temp.path() + QStringLiteral("/gone");
    ASSERT_TRUE(QDir().mkpath(gone));
    TfrmMain form;
    TWizardState& probe = form.State();
    probe.FCompDefDir = gone + u'/';
    probe.FCompUnitDir = temp.path() + u'/';
    ScopedPrompter prompts;
    ScopedModal modal;
    modal->Then<TfrmNewComp>([&](TfrmNewComp& dlg) {
        dlg.cmbAncestor->setCurrentIndex(dlg.cmbAncestor->findText(QStringLiteral("TComponent")));
        dlg.btnOK->click();
        EXPECT_TRUE(QDir(gone).removeRecursively());
        return ScriptedModal::Result(dlg);
    });
    form.btnNewClick(form.btnNew);
    QDir::setCurrent(oldDir);
    EXPECT_EQ(prompts->Texts(), QStringList{QStringLiteral("The folder ") + gone +
                                            QStringLiteral(" does not exist.")});
    EXPECT_FALSE(probe.FTable);
    EXPECT_FALSE(QFileInfo::exists(gone));
}
