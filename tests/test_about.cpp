// The About box, its mail link and the two help commands.
#include "dialogs/AboutKiv.h"
#include "platform/Application.h"
#include "platform/Prompts.h"
#include "platform/Registry.h"
#include "support/ScriptedModal.h"
#include "support/ScriptedPrompter.h"
#include "wizard/frmKiv.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTextDocument>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Collects the URLs the desktop would open for one scheme, instead of starting a program.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Qt calls the handler's slot by the name "Open" through the meta-object, so the slot must
    // keep that name and the class its Q_OBJECT.
    explicit UrlCatcher(const QString& scheme) : FScheme(scheme) {
        QDesktopServices::setUrlHandler(FScheme, this, "Open");
    }
    // URL handlers are registered for the whole process; without this, a later mailto link would
    // still be sent to a destroyed object.
    ~UrlCatcher() override { QDesktopServices::unsetUrlHandler(FScheme); }
    QList<QUrl> Urls;

public slots:
    void Open(const QUrl& url) { Urls << url; }

private:
    QString FScheme;
};

// The host's application object, recording each help command with the help file it found.
class RecordingApplication : public TApplication {
public:
    struct Call {
        int Command;
        int Data;
        QString File;
    };
    std::vector<Call> Calls;
    // Copies HelpFile at the moment of the call, because the commands may set another file once
    // the help call returns; the copy and the final value are checked separately.
    bool HelpCommand(int command, int data) override {
        Calls.push_back({command, data, HelpFile});
        return true;
    }
};

// The settings file is removed on both sides of each test, so none starts from an address another
// one stored and none leaves its own behind.
class AboutTest : public ::testing::Test {
protected:
    void SetUp() override { QFile::remove(registry::StorePath()); }
    void TearDown() override { QFile::remove(registry::StorePath()); }
};

// A failed ASSERT leaves just this helper, not the calling test. The file is flushed and closed
// when the QFile goes out of scope.
void WriteStore(const QByteArray& text) {
    QFile file(registry::StorePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

} // namespace

void PressKey(QWidget* target, int key, const QString& text = QString()) {
    // sendEvent delivers synchronously, so the widget has handled the key by the time this returns
    // and the result can be checked at once.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
}

// Enter presses OK, also from the mail button, which never takes it; Escape and the close box
// end the box as Cancel would.
TEST_F(AboutTest, ClosingWithOkEnterEscapeOrTheCloseBoxLeavesNoBoxBehind) {
    // The command is a pointer to a member of TfrmMain, which lets the table choose between
    // toolbar button and menu item before a form exists.
    struct Case {
        const char* how;
        QAction* TfrmMain::*command;
        std::function<void(TAboutBox&)> close;
        int result;
    };
    const std::vector<Case> cases{
        {"OK", &TfrmMain::btnAbout, [](TAboutBox& box) { box.OKButton->click(); }, mrOk},
        {"close box", &TfrmMain::mnuAboutKiv1, [](TAboutBox& box) { box.close(); }, mrCancel},
        {"Enter on the mail button", &TfrmMain::btnAbout,
         [](TAboutBox& box) {
             box.btnMail->setFocus();
             PressKey(box.btnMail, Qt::Key_Return, QStringLiteral("\r"));
         },
         mrOk},
        {"Escape", &TfrmMain::btnAbout,
         [](TAboutBox& box) { PressKey(box.OKButton, Qt::Key_Escape); }, mrCancel},
    };
    TfrmMain frm;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // QPointer turns null when the box is destroyed, which is how the check after the block
        // tells a freed box from a hidden one.
        QPointer<TAboutBox> shown;
        // Both start with values no case expects, so a box that never opened fails the checks
        // below instead of passing unnoticed.
        bool wasVisibleAfterClose = true;
        int result = -1;
        {
            ScopedModal modal;
            modal->Then<TAboutBox>([&](TAboutBox& box) {
                shown = &box;
                EXPECT_EQ(AboutBox, &box);
                EXPECT_EQ(box.parent(), &frm);
                // Visibility and result are read inside the script, while the box still exists;
                // after the command returns it has been freed.
                c.close(box);
                wasVisibleAfterClose = box.isVisible();
                result = ScriptedModal::Result(box);
                return result;
            });
            (frm.*c.command)->trigger();
        }
        EXPECT_FALSE(wasVisibleAfterClose);
        EXPECT_EQ(result, c.result);
        EXPECT_TRUE(shown.isNull()); // freed, not just hidden
        EXPECT_EQ(AboutBox, nullptr);
        EXPECT_TRUE(frm.findChildren<TAboutBox*>().isEmpty());
    }
}

TEST_F(AboutTest, TheBoxShowsProductVersionAndIconAtItsDesignSize) {
    TAboutBox box(nullptr);
    EXPECT_EQ(box.windowTitle(), QStringLiteral("About Kiv2"));
    EXPECT_EQ(box.size(), QSize(298, 153));
    EXPECT_EQ(box.ProductName->text(), QStringLiteral("Kiv - Kivwright"));
    EXPECT_EQ(box.Version->text(), QStringLiteral("Version 2.00"));
    EXPECT_TRUE(box.OKButton->isDefault());
    EXPECT_TRUE(box.ProductName->font().bold());
    EXPECT_TRUE(box.Version->font().bold());
    EXPECT_EQ(box.ProductName->palette().color(QPalette::WindowText), QColor(0, 0, 128));
    EXPECT_EQ(box.Version->palette().color(QPalette::WindowText), QColor(128, 0, 128));
    EXPECT_EQ(box.ProgramIcon->size(), QSize(33, 33));
    EXPECT_EQ(box.ProgramIcon->parentWidget(), box.panelAbout);
    // The icon is drawn: it is not one flat colour.
    const QImage icon = box.ProgramIcon->pixmap().toImage();
    // Stops here on a null image, since the loop below would then compare nothing.
    ASSERT_FALSE(icon.isNull());
    bool varies = false;
    // Compares with the top left pixel and ends both loops at the first one that differs.
    for (int y = 0; y < icon.height() && !varies; ++y)
        for (int x = 0; x < icon.width() && !varies; ++x)
            varies = icon.pixel(x, y) != icon.pixel(0, 0);
    EXPECT_TRUE(varies);
}

// Laid out, not placed: a larger font makes the box grow so that every text still fits.
TEST_F(AboutTest, TheBoxGrowsToFitALargerFont) {
    const QFont standard = QApplication::font();
    QFont large = standard;
    large.setPointSizeF(standard.pointSizeF() * 2.5);
    QApplication::setFont(large);
    // The application font is shared by every test in the process, so it is put back however this
    // test ends.
    const auto restore = qScopeGuard([&] { QApplication::setFont(standard); });
    TAboutBox box(nullptr);
    box.show();
    // 298 is the design width at the standard font, as the test before this one checks.
    EXPECT_GT(box.width(), 298);
    for (QWidget* w :
         std::initializer_list<QWidget*>{box.ProductName, box.Version, box.OKButton, box.btnMail}) {
        SCOPED_TRACE(w->objectName().toStdString());
        EXPECT_GE(w->width(), w->sizeHint().width());
        // Translates the widget's rectangle into the box's coordinates, so that widgets nested in
        // panels are measured against the box itself.
        const QRect inBox(w->mapTo(&box, QPoint(0, 0)), w->size());
        EXPECT_TRUE(box.rect().contains(inBox));
    }
    EXPECT_EQ(box.ProgramIcon->size(), QSize(33, 33));
}

TEST_F(AboutTest, MailButtonOpensAMailtoLinkAndKeepsTheBoxOpen) {
    struct Case {
        const char* name;
        QByteArray store; // empty: no settings file
        QString url;
    };
    const std::vector<Case> cases{
        {"default address", {}, QStringLiteral("mailto:oskarvel@kivforge.org")},
        {"address from the settings",
         "[Software\\Kivforge\\Kiv2]\nAuthorEMail=me.too@example.org\n",
         QStringLiteral("mailto:me.too@example.org")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the store of the previous case; the default address must come from a run without
        // any settings file.
        QFile::remove(registry::StorePath());
        if (!c.store.isEmpty())
            WriteStore(c.store);
        UrlCatcher mail(QStringLiteral("mailto"));
        TfrmMain frm;
        ScopedModal modal;
        modal->Then<TAboutBox>([&](TAboutBox& box) {
            box.btnMail->click();
            EXPECT_TRUE(box.isVisible());
            // A result of 0 means the mail click has not ended the dialog; the script then closes
            // it through OK.
            EXPECT_EQ(box.result(), 0);
            box.OKButton->click();
            return ScriptedModal::Result(box);
        });
        frm.btnAboutClick(frm.btnAbout);
        // Must hold before front() is read; it also shows that one click opens one link.
        ASSERT_EQ(mail.Urls.size(), 1);
        EXPECT_EQ(mail.Urls.front(), QUrl(c.url));
        // The address is read, never written.
        EXPECT_EQ(QFile::exists(registry::StorePath()), !c.store.isEmpty());
    }
}

TEST_F(AboutTest, WithoutAMailProgramTheMailButtonShowsTheAddress) {
    QFile::remove(registry::StorePath());
    // Nothing to open the link with: no launcher on the path, no browser named.
    const QByteArray path = qgetenv("PATH");
    const QByteArray browser = qgetenv("BROWSER");
    const QByteArray defaultBrowser = qgetenv("DEFAULT_BROWSER");
    qputenv("PATH", "/nonexistent");
    qunsetenv("BROWSER");
    qunsetenv("DEFAULT_BROWSER");
    // Restores the environment for the tests that follow. A variable that was unset or empty
    // before is left unset rather than set to an empty value.
    const auto restore = qScopeGuard([&] {
        qputenv("PATH", path);
        if (!browser.isEmpty())
            qputenv("BROWSER", browser);
        if (!defaultBrowser.isEmpty())
            qputenv("DEFAULT_BROWSER", defaultBrowser);
    });
    TfrmMain frm;
    ScopedPrompter prompts;
    ScopedModal modal;
    modal->Then<TAboutBox>([&](TAboutBox& box) {
        box.btnMail->click();
        EXPECT_TRUE(box.isVisible());
        box.OKButton->click();
        return ScriptedModal::Result(box);
    });
    frm.btnAboutClick(frm.btnAbout);
    const QStringList messages = prompts->Texts(PromptKind::Message);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.front().contains(QStringLiteral("oskarvel@kivforge.org")))
        << messages.front().toStdString();
}

TEST_F(AboutTest, HelpCommandsLeaveTheHostsHelpFileAsTheIdeExpects) {
    struct Case {
        QAction* TfrmMain::*command;
        const char* name;
        QString shown; // the help file while the help command runs
        QString after;
    };
    // The comparison is case-sensitive, so "Delphi4.hlp" after the Kiv commands and "delphi4.hlp"
    // after the Delphi ones are different expectations.
    const std::vector<Case> cases{
        {&TfrmMain::btnKivHelp, "btnKivHelp", "Kiv2.hlp", "Delphi4.hlp"},
        {&TfrmMain::mnuKivHelp1, "mnuKivHelp1", "Kiv2.hlp", "Delphi4.hlp"},
        {&TfrmMain::btnDelphiHelp, "btnDelphiHelp", "delphi4.hlp", "delphi4.hlp"},
        {&TfrmMain::mnuDelphiHelp1, "mnuDelphiHelp1", "delphi4.hlp", "delphi4.hlp"},
    };
    TfrmMain frm;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh application whose help file matches no expected value, so a
        // command that leaves it alone cannot pass.
        RecordingApplication app;
        app.HelpFile = QStringLiteral("other.hlp");
        {
            // Installed just for the trigger; the checks read the recorded calls after the scope
            // has ended.
            const TScopedApplication installed(&app);
            (frm.*c.command)->trigger();
        }
        ASSERT_EQ(app.Calls.size(), 1u);
        EXPECT_EQ(app.Calls[0].Command, HELP_FINDER);
        EXPECT_EQ(app.Calls[0].Data, 0);
        EXPECT_EQ(app.Calls[0].File, c.shown);
        EXPECT_EQ(app.HelpFile, c.after);
    }
}

TEST_F(AboutTest, TheShippedGuideDescribesEveryCommandOfTheMenu) {
    // The guide is compiled into the host library; a static library's resources need naming.
    Q_INIT_RESOURCE(help);
    QFile guide(QStringLiteral(":/help/help/Kiv2.html"));
    ASSERT_TRUE(guide.open(QIODevice::ReadOnly));
    QTextDocument document;
    document.setHtml(QString::fromUtf8(guide.readAll()));
    const QString text = document.toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("--version")));
    EXPECT_TRUE(text.contains(QStringLiteral("--help")));
    TfrmMain frm;
    QStringList captions;
    // A std::function rather than auto, because the lambda calls itself for submenus. Submenu
    // titles and separators are left out; only the commands are collected.
    std::function<void(const QList<QAction*>&)> collect = [&](const QList<QAction*>& items) {
        for (QAction* item : items) {
            if (item->menu())
                collect(item->menu()->actions());
            else if (!item->isSeparator())
                captions << item->text().remove(QLatin1Char('&'));
        }
    };
    collect(frm.MenuKiv->actions());
    // Guards the loop below, which would pass without checking anything if no captions had been
    // collected.
    ASSERT_TRUE(captions.contains(QStringLiteral("Message Handler")));
    for (const QString& caption : captions)
        EXPECT_TRUE(text.contains(caption)) << caption.toStdString();
}

#include "test_about.moc"
