#include "platform/Modal.h"
#include "platform/Prompts.h"
#include "support/ScriptedModal.h"
#include "support/ScriptedPrompter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// ---- Driving real dialogs ------------------------------------------------------------------

// Runs an action on the next modal window of class T once it is shown, as a user would. The
// test fails when no such window came up by the end of the scope or within a few seconds, or
// when the window is still open a few seconds after the action; the open dialog is then
// rejected, so that a test never hangs.
template <class T> class WhenModal {
public:
    // Create this before the call that opens the window. That call blocks, and the 10 ms timer
    // fires from inside its event loop, which is how Poll gets to run while the test function is
    // stuck.
    explicit WhenModal(std::function<void(T&)> action) : FAction(std::move(action)) {
        FClock.start();
        QObject::connect(&FTimer, &QTimer::timeout, [this] { Poll(); });
        FTimer.start(10);
    }
    // Failure to find a window is reported here rather than in Poll, so it also covers a call that
    // returned at once without opening anything.
    ~WhenModal() {
        if (!FRan)
            ADD_FAILURE() << "no modal " << T::staticMetaObject.className() << " was shown";
    }
    // The timer's lambda holds this pointer, so a copy would leave the connection pointing at the
    // original object.
    WhenModal(const WhenModal&) = delete;
    WhenModal& operator=(const WhenModal&) = delete;

private:
    // Looks for a T on each tick. Another kind of modal window does not match, so polling goes on
    // until five seconds have passed since construction; then a modal dialog on top is rejected to
    // release the blocked caller, and FRan stays false for the destructor to report.
    void Poll() {
        if (auto* window = qobject_cast<T*>(QApplication::activeModalWidget())) {
            // Stop before acting: the action may open a nested modal loop, in which this timer
            // would fire again and run the action a second time.
            FTimer.stop();
            FRan = true;
            // The rescue timer has to be armed before the action, since the action itself can
            // block, for instance when accepting a dialog brings up a confirmation box.
            Rescue(*window);
            FAction(*window);
        } else if (FClock.elapsed() > 5000) {
            FTimer.stop();
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                dialog->reject();
        }
    }

    // Until the window is gone, keeps closing the topmost modal window (the window itself or
    // a box it opened that nobody answers).
    static void Rescue(T& window) {
        // The window owns the timer and is also the connection's context, so destroying the window
        // ends both and the captured reference is not used afterwards.
        auto* timer = new QTimer(&window);
        QObject::connect(timer, &QTimer::timeout, &window,
                         [&window, timer, reported = false]() mutable {
                             // Once the window is hidden there is nothing to rescue. Stopping here
                             // keeps a window object that outlives its modal run from being
                             // reported later.
                             if (!window.isVisible()) {
                                 timer->stop();
                                 return;
                             }
                             // The flag lives in the mutable lambda, so several ticks on one stuck
                             // window give a single test failure.
                             if (!reported)
                                 ADD_FAILURE() << "the modal " << T::staticMetaObject.className()
                                               << " is still open";
                             reported = true;
                             // The topmost window goes first because a dialog beneath it waits for
                             // the nested loop to return. With a message box open over a file
                             // dialog, the tick at 5 seconds rejects the box and the one at 10
                             // seconds rejects the file dialog, if it is still visible.
                             QWidget* top = QApplication::activeModalWidget();
                             if (!top)
                                 top = &window;
                             if (auto* dialog = qobject_cast<QDialog*>(top))
                                 dialog->reject();
                             else
                                 top->hide();
                         });
        // The timer repeats on purpose, since one tick closes one window and there may be a stack
        // of them.
        timer->start(5000);
    }

    std::function<void(T&)> FAction;
    QTimer FTimer;
    QElapsedTimer FClock;
    // Set when a matching window is found, before the action runs. It tells nothing about whether
    // the action succeeded.
    bool FRan = false;
};

// Clicks a standard button of a message box; a box without it fails the test and is closed.
void Click(QMessageBox& box, QMessageBox::StandardButton which) {
    // The lookup gives null when the box was built without that button. In that case done(0) ends
    // the box's loop at once, so the test goes on without waiting for the rescue timer.
    if (QAbstractButton* button = box.button(which)) {
        button->click();
        return;
    }
    ADD_FAILURE() << "the box \"" << box.text().toStdString() << "\" has no such button";
    box.done(0);
}

// Hides a window the loop under test failed to end, so that the test fails instead of hanging.
void HideLater(QWidget& window) {
    // The window is the timer's context, so a window destroyed within the three seconds cancels
    // the call. If the loop ended in time, the window is already hidden and nothing is reported.
    QTimer::singleShot(3000, &window, [&window] {
        if (window.isVisible()) {
            ADD_FAILURE() << "the modal loop did not end";
            window.hide();
        }
    });
}

void PressEscape(QWidget& window) {
    // sendEvent delivers synchronously and does not take ownership, so the event can live on the
    // stack. It goes straight to the window, whichever widget has the focus.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&window, &press);
}

TOpenFileRequest OpenRequest(const QString& title) {
    TOpenFileRequest request;
    request.Title = title;
    return request;
}

// QFileDialog hides accept(); the user's OK button reaches it through QDialog.
void Accept(QDialog& dialog) {
    // The call is virtual, so the dialog's own override runs, with its handling of the typed name.
    dialog.accept();
}

QLineEdit& FileNameEdit(QFileDialog& dialog) {
    // This is the object name inside Qt's own widget-based file dialog, and a native dialog would
    // have no such child. Throwing lets the function return a reference that callers need not
    // check.
    auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!edit)
        throw std::runtime_error("the file dialog has no file name edit");
    return *edit;
}

// The real seams for a test, whatever prompter or modal runner the test run installed.
struct UseRealSeams {
    // Null stands for the built-in implementation: the scope test below gets the Qt prompter back
    // through SetPrompter(nullptr), and SetModalRunner follows the same convention.
    TScopedPrompter Prompter{nullptr};
    TScopedModalRunner Runner{nullptr};
};

// GoogleTest builds a new fixture for each test, so the real seams are in place before the body
// starts and are released after it ends.
class QtPrompterTest : public ::testing::Test {
    UseRealSeams FReal;
};

class ShowModalTest : public ::testing::Test {
    UseRealSeams FReal;
};

// ---- Scripted prompter ---------------------------------------------------------------------

TEST(ScriptedPrompter, AnswersEachKindInScriptedOrderAndRecordsEveryPrompt) {
    ScopedPrompter prompts;
    // Answers are matched by kind, not by overall position. The two confirm answers go to the
    // first and second question, although a message is shown between them.
    prompts->AnswerConfirm(mrYes)
        .AnswerConfirm(mrCancel)
        .AnswerOpenFile(QStringLiteral("/defs/Widget.DB"))
        .AnswerOpenFile(std::nullopt)
        .AnswerDirectory(QStringLiteral("/defs/new"))
        .AnswerFont(QFont(QStringLiteral("Courier New"), 14))
        .AnswerColor(QColor(Qt::red));

    const TOpenFileRequest openTable{QStringLiteral("Open Table"),
                                     QStringLiteral("Tables (*.db)|*.db"), QStringLiteral("DB"),
                                     QStringLiteral("/defs"), QStringLiteral("Old.DB")};
    // Error boxes and messages take no scripted answer, as they return no choice, but they still
    // appear in the record.
    ErrorBox(QStringLiteral("Invalid name"));
    EXPECT_EQ(ConfirmYesNo(QStringLiteral("Replace it?")), mrYes);
    ShowMessage(QStringLiteral("Done"));
    EXPECT_EQ(ConfirmYesNoCancel(QStringLiteral("Save the code?")), mrCancel);
    EXPECT_EQ(Prompter().OpenFile(openTable), QStringLiteral("/defs/Widget.DB"));
    EXPECT_EQ(Prompter().OpenFile(OpenRequest(QStringLiteral("Export"))), std::nullopt);
    EXPECT_EQ(Prompter().SelectDirectory({QStringLiteral("/defs"), false}),
              QStringLiteral("/defs/new"));
    // The request asks for size 9 and the answer says 14. Using different values tells the
    // returned font apart from the recorded one, which is checked further down.
    EXPECT_EQ(
        Prompter().ChooseFont({QFont(QStringLiteral("Serif"), 9), Qt::blue})->Font.pointSize(), 14);
    EXPECT_EQ(Prompter().ChooseColor(QColor(Qt::blue)), QColor(Qt::red));

    // Each kind of prompt is listed by its most telling text: the message or question, the title
    // of a file request, the start directory, the font family, or the colour as a hex name.
    const QStringList texts = {
        QStringLiteral("Invalid name"),   QStringLiteral("Replace it?"), QStringLiteral("Done"),
        QStringLiteral("Save the code?"), QStringLiteral("Open Table"),  QStringLiteral("Export"),
        QStringLiteral("/defs"),          QStringLiteral("Serif"),       QStringLiteral("#0000ff")};
    EXPECT_EQ(prompts->Texts(), texts);
    EXPECT_EQ(prompts->Texts(PromptKind::Confirm),
              (QStringList{QStringLiteral("Replace it?"), QStringLiteral("Save the code?")}));
    EXPECT_EQ(prompts->Count(PromptKind::OpenFile), 2);
    EXPECT_EQ(prompts->Count(PromptKind::Error), 1);

    const auto& asked = prompts->Asked();
    // This must be an ASSERT, because the lines below index the record and would read past its end
    // if prompts were missing.
    ASSERT_EQ(asked.size(), 9u);
    EXPECT_EQ(asked[0].Kind, PromptKind::Error);
    EXPECT_EQ(asked[2].Kind, PromptKind::Message);
    EXPECT_FALSE(asked[1].WithCancel);
    EXPECT_TRUE(asked[3].WithCancel);
    EXPECT_EQ(asked[4].OpenFile.Filter, openTable.Filter);
    EXPECT_EQ(asked[4].OpenFile.FileName, openTable.FileName);
    EXPECT_FALSE(asked[6].Directory.AllowCreate);
    EXPECT_EQ(asked[7].Font.pointSize(), 9);
    EXPECT_EQ(prompts->Last().Color, QColor(Qt::blue));
    EXPECT_TRUE(prompts->Unused().isEmpty());

    prompts->Clear();
    EXPECT_EQ(prompts->Count(), 0);
}

TEST(ScriptedPrompter, APromptWithoutAnAnswerFailsTheTestAndGetsTheSafeAnswer) {
    ScopedPrompter prompts;
    // One answer is queued for two questions, so the second finds the queue empty.
    prompts->AnswerConfirm(mrYes);
    EXPECT_EQ(ConfirmYesNo(QStringLiteral("First?")), mrYes);
    // The macro demands exactly one nonfatal failure containing the given text. The inner
    // EXPECT_EQ must therefore hold, or there would be two failures, so one statement checks both
    // the report and the fallback answer.
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(ConfirmYesNo(QStringLiteral("Second?")), mrNo),
                            "Confirm \"Second?\"");
    // The fallback depends on the buttons offered: Cancel where the question has it, No where it
    // offers just Yes and No.
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(ConfirmYesNoCancel(QStringLiteral("Close?")), mrCancel),
                            "Close?");
    EXPECT_NONFATAL_FAILURE(
        EXPECT_EQ(Prompter().OpenFile(OpenRequest(QStringLiteral("Open Table"))), std::nullopt),
        "OpenFile \"Open Table\"");
    EXPECT_NONFATAL_FAILURE(
        EXPECT_EQ(Prompter().SelectDirectory({QStringLiteral("/start")}), std::nullopt), "/start");
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(Prompter().ChooseFont({}), std::nullopt), "ChooseFont");
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(Prompter().ChooseColor(QColor(Qt::green)), std::nullopt),
                            "#00ff00");
    // The unanswered prompts are on the record too.
    EXPECT_EQ(prompts->Count(), 7);
    EXPECT_EQ(prompts->Last().Kind, PromptKind::Color);
}

TEST(ScriptedPrompter, AnswersLeftUnusedFailTheTestAtTheEndOfTheScope) {
    // The scope closes inside the macro's statement, so the failure raised by the destructor is
    // caught there. The expected text lists both leftovers in one message, with the empty file
    // answer written as cancelled.
    EXPECT_NONFATAL_FAILURE(
        {
            ScopedPrompter prompts;
            prompts->AnswerConfirm(mrYes);
            prompts->AnswerOpenFile(std::nullopt);
        },
        "Confirm: Yes, OpenFile: (cancelled)");
    {
        ScopedPrompter prompts;
        prompts->AnswerConfirm(mrYes);
        prompts->ClearAnswers(); // deliberately unused: no failure
    }
}

TEST(ScriptedPrompter, ScopesInstallAndRestoreThePreviousPrompter) {
    // Without this, the starting prompter could be one that the test run installed, and the null
    // returned by SetPrompter below would not be guaranteed.
    UseRealSeams real;
    TPrompter* const qtPrompter = &Prompter();
    {
        ScopedPrompter outer;
        EXPECT_EQ(&Prompter(), &*outer);
        {
            ScopedPrompter inner;
            EXPECT_EQ(&Prompter(), &*inner);
            ShowMessage(QStringLiteral("to the inner one"));
            EXPECT_EQ(inner->Count(), 1);
        }
        EXPECT_EQ(&Prompter(), &*outer);
        EXPECT_EQ(outer->Count(), 0);
    }
    EXPECT_EQ(&Prompter(), qtPrompter);

    // SetPrompter takes ownership and hands the replaced prompter back, with null meaning the
    // built-in one. The raw pointer is used just for comparing addresses, since the object dies
    // with the unique_ptr returned by the second call.
    auto mine = std::make_unique<ScriptedPrompter>();
    TPrompter* const raw = mine.get();
    EXPECT_EQ(SetPrompter(std::move(mine)), nullptr); // the Qt prompter was active
    EXPECT_EQ(&Prompter(), raw);
    EXPECT_EQ(SetPrompter(nullptr).get(), raw);
    EXPECT_EQ(&Prompter(), qtPrompter);
}

// ---- Qt prompter ---------------------------------------------------------------------------

TEST(QtNameFilters, ConvertsHostFiltersToQtFilters) {
    // A host filter is a run of description and pattern pairs split by bars; Qt wants one string
    // per pair with the patterns in brackets. Brackets already in the description are replaced
    // rather than doubled, so "Tables (*.db)|*.DB" gives "Tables (*.DB)". Semicolons become
    // spaces, *.* becomes *, a missing pattern also becomes *, a missing description is filled
    // from the pattern, and a trailing bar adds no entry.
    const struct {
        const char* host;
        QStringList qt;
    } cases[] = {
        {"Paradox tables (*.db)|*.db", {QStringLiteral("Paradox tables (*.db)")}},
        {"Pascal units (*.pas)|*.pas|All files (*.*)|*.*",
         {QStringLiteral("Pascal units (*.pas)"), QStringLiteral("All files (*)")}},
        {"Desc2|*.x", {QStringLiteral("Desc2 (*.x)")}},
        {"Sources (*.pas)|*.pas;*.inc; *.dpr", {QStringLiteral("Sources (*.pas *.inc *.dpr)")}},
        {"Tables (*.db)|*.DB", {QStringLiteral("Tables (*.DB)")}},
        {"Anything|", {QStringLiteral("Anything (*)")}},
        {"|*.db", {QStringLiteral("*.db (*.db)")}},
        {"A|*.a|", {QStringLiteral("A (*.a)")}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QtNameFilters(QString::fromUtf8(c.host)), c.qt) << c.host;
}

TEST_F(QtPrompterTest, ErrorBoxHasTheErrorIconAndOneOk) {
    // Starts at a value other than the expected one, so a box that was never inspected cannot pass
    // the check.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title, text;
    QMessageBox::StandardButtons buttons;
    {
        WhenModal<QMessageBox> user([&](QMessageBox& box) {
            icon = box.icon();
            title = box.windowTitle();
            text = box.text();
            buttons = box.standardButtons();
            Click(box, QMessageBox::Ok);
        });
        ErrorBox(QStringLiteral("Class name is empty"));
    }
    EXPECT_EQ(icon, QMessageBox::Critical);
    EXPECT_EQ(title, QStringLiteral("Error"));
    EXPECT_EQ(text, QStringLiteral("Class name is empty"));
    EXPECT_EQ(buttons, QMessageBox::Ok);
}

TEST_F(QtPrompterTest, ShowMessageIsAPlainBoxTitledWithTheApplicationName) {
    // The display name is global to the application, so it is saved here and put back before the
    // test ends.
    const QString oldName = QApplication::applicationDisplayName();
    QApplication::setApplicationDisplayName(QStringLiteral("Kiv2 Test"));
    QMessageBox::Icon icon = QMessageBox::Critical;
    QString title, text, detail;
    QMessageBox::StandardButtons buttons;
    Qt::TextInteractionFlags interaction;
    // Both boxes share this lambda and its captured variables, so the second run overwrites the
    // first. That is why the checks on the first box stand between the two.
    const auto watch = [&](QMessageBox& box) {
        icon = box.icon();
        title = box.windowTitle();
        text = box.text();
        detail = box.informativeText();
        buttons = box.standardButtons();
        interaction = box.textInteractionFlags();
        // Escape closes a message box that has a single button, as if that button had been
        // pressed.
        PressEscape(box);
    };
    {
        WhenModal<QMessageBox> user(watch);
        ShowMessage(QStringLiteral("Unit written"));
    }
    EXPECT_EQ(icon, QMessageBox::NoIcon);
    EXPECT_EQ(title, QStringLiteral("Kiv2 Test"));
    EXPECT_EQ(buttons, QMessageBox::Ok);
    EXPECT_TRUE(detail.isEmpty());
    // Its text can be copied.
    EXPECT_TRUE(interaction.testFlag(Qt::TextSelectableByMouse));
    EXPECT_TRUE(interaction.testFlag(Qt::TextSelectableByKeyboard));
    {
        // The reason behind a message shows under it.
        WhenModal<QMessageBox> user(watch);
        ShowMessage(QStringLiteral("Unable to open database"), QStringLiteral("it is damaged"));
    }
    QApplication::setApplicationDisplayName(oldName);
    EXPECT_EQ(text, QStringLiteral("Unable to open database"));
    EXPECT_EQ(detail, QStringLiteral("it is damaged"));
}

// Enter presses the default button: No for a question whose Yes destroys something.
TEST_F(QtPrompterTest, ConfirmReturnsTheButtonTheUserChose) {
    enum class Act { Yes, No, Cancel, Escape, Enter };
    // Each row is one question and one user action. Escape means Cancel when that button exists
    // and No otherwise, whereas Enter follows the default: with mrNo as default it gives mrNo,
    // with or without Cancel.
    const struct {
        bool withCancel;
        TModalResult defaultButton;
        Act act;
        TModalResult expected;
    } cases[] = {
        {false, mrYes, Act::Yes, mrYes},      {false, mrYes, Act::No, mrNo},
        {false, mrYes, Act::Escape, mrNo},    {true, mrYes, Act::Yes, mrYes},
        {true, mrYes, Act::No, mrNo},         {true, mrYes, Act::Cancel, mrCancel},
        {true, mrYes, Act::Escape, mrCancel}, {false, mrYes, Act::Enter, mrYes},
        {false, mrNo, Act::Enter, mrNo},      {true, mrNo, Act::Enter, mrNo},
        {false, mrNo, Act::Yes, mrYes},
    };
    for (const auto& c : cases) {
        // The trace adds the row's values to any failure in this iteration, including those raised
        // inside the helpers.
        SCOPED_TRACE(testing::Message() << "withCancel " << c.withCancel << ", default "
                                        << c.defaultButton << ", act " << static_cast<int>(c.act));
        QMessageBox::StandardButtons buttons;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        TModalResult result = mrNone;
        {
            WhenModal<QMessageBox> user([&](QMessageBox& box) {
                buttons = box.standardButtons();
                icon = box.icon();
                switch (c.act) {
                case Act::Yes:
                    Click(box, QMessageBox::Yes);
                    break;
                case Act::No:
                    Click(box, QMessageBox::No);
                    break;
                case Act::Cancel:
                    Click(box, QMessageBox::Cancel);
                    break;
                case Act::Escape:
                    PressEscape(box);
                    break;
                case Act::Enter: {
                    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier,
                                    QStringLiteral("\r"));
                    // The key goes to the box rather than to a button, so it is the dialog's own
                    // handling of Enter that picks the default button.
                    QApplication::sendEvent(&box, &press);
                    break;
                }
                }
            });
            result = Prompter().Confirm(QStringLiteral("Delete the property?"), c.withCancel,
                                        c.defaultButton);
        }
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(icon, QMessageBox::Question);
        EXPECT_EQ(buttons, c.withCancel ? QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel
                                        : QMessageBox::Yes | QMessageBox::No);
    }
}

// A question whose Yes destroys something: Enter answers No, Escape too.
TEST_F(QtPrompterTest, ConfirmWithNoAsDefaultAnswersNoToEnter) {
    for (const int key : {int(Qt::Key_Return), int(Qt::Key_Escape)}) {
        SCOPED_TRACE(key);
        bool noIsDefault = false;
        QMessageBox::StandardButtons buttons;
        TModalResult result = mrNone;
        {
            WhenModal<QMessageBox> user([&](QMessageBox& box) {
                // defaultButton gives a button pointer, which standardButton maps back to the enum
                // value for comparison.
                noIsDefault = box.standardButton(box.defaultButton()) == QMessageBox::No;
                buttons = box.standardButtons();
                QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
                QApplication::sendEvent(&box, &press);
            });
            result = ConfirmYesNo(QStringLiteral("Delete Size?"), mrNo);
        }
        EXPECT_TRUE(noIsDefault);
        EXPECT_EQ(buttons, QMessageBox::Yes | QMessageBox::No);
        EXPECT_EQ(result, mrNo);
    }
}

TEST_F(QtPrompterTest, OpenFileAcceptsANewNameAndAddsTheDefaultExtension) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The extension is given with its dot here. Typing "Widget" must give "Widget.DB" with one
    // dot, in the case the request uses.
    const TOpenFileRequest request{QStringLiteral("New Definition File"),
                                   QStringLiteral("Paradox tables (*.db)|*.db|All (*.*)|*.*"),
                                   QStringLiteral(".DB"), dir.path(), QStringLiteral("Old.DB")};
    QString title, preset;
    QStringList filters;
    QString startDir;
    std::optional<QString> chosen;
    {
        WhenModal<QFileDialog> user([&](QFileDialog& dialog) {
            title = dialog.windowTitle();
            filters = dialog.nameFilters();
            startDir = dialog.directory().absolutePath();
            preset = FileNameEdit(dialog).text();
            // No such file exists in the fresh temporary directory, so getting the name back shows
            // that the dialog does not insist on an existing file.
            FileNameEdit(dialog).setText(QStringLiteral("Widget"));
            Accept(dialog);
        });
        chosen = Prompter().OpenFile(request);
    }
    EXPECT_EQ(title, request.Title);
    EXPECT_EQ(filters, QtNameFilters(request.Filter));
    EXPECT_EQ(startDir, QDir(dir.path()).absolutePath());
    EXPECT_EQ(preset, QStringLiteral("Old.DB"));
    EXPECT_EQ(chosen, QDir(dir.path()).absoluteFilePath(QStringLiteral("Widget.DB")));

    {
        WhenModal<QFileDialog> user([](QFileDialog& dialog) { dialog.reject(); });
        chosen = Prompter().OpenFile(request);
    }
    EXPECT_EQ(chosen, std::nullopt);
}

TEST_F(QtPrompterTest, SelectDirectoryCreatesATypedDirectoryAfterConfirmation) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The absolute form is needed because both the returned path and the wording of the question
    // are compared with it.
    const QString base = QDir(dir.path()).absolutePath();
    QString question;
    std::optional<QString> chosen;
    {
        WhenModal<QFileDialog> user([&](QFileDialog& dialog) {
            // The inner helper is built before Accept because accepting blocks in the confirmation
            // box. The outer helper has stopped polling by now, so the two do not compete.
            WhenModal<QMessageBox> confirm([&](QMessageBox& box) {
                question = box.text();
                Click(box, QMessageBox::Yes);
            });
            // Two missing levels and a trailing slash in a single relative name: both levels must
            // be created, and the result must come back without the slash.
            FileNameEdit(dialog).setText(QStringLiteral("new/sub/"));
            Accept(dialog);
        });
        chosen = Prompter().SelectDirectory({base, true});
    }
    EXPECT_EQ(chosen, base + QStringLiteral("/new/sub"));
    EXPECT_TRUE(QFileInfo(base + QStringLiteral("/new/sub")).isDir());
    EXPECT_EQ(question,
              QStringLiteral("The directory \"%1/new/sub\" does not exist.\nCreate it?").arg(base));

    // Declining leaves the dialog open and creates nothing.
    bool stillOpen = false;
    {
        WhenModal<QFileDialog> user([&](QFileDialog& dialog) {
            WhenModal<QMessageBox> confirm([](QMessageBox& box) { Click(box, QMessageBox::No); });
            FileNameEdit(dialog).setText(QStringLiteral("declined"));
            Accept(dialog);
            // Read this between Accept and reject. Accept has returned after the No, so a visible
            // dialog here means the refusal did not close it.
            stillOpen = dialog.isVisible();
            dialog.reject();
        });
        chosen = Prompter().SelectDirectory({base, true});
    }
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(chosen, std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(base + QStringLiteral("/declined")));

    // An existing directory comes back as it is, without a trailing separator.
    {
        WhenModal<QFileDialog> user([&](QFileDialog& dialog) {
            // Relies on the first part of this test, which created this directory. No confirmation
            // is expected, so none is handled; an unexpected box would block Accept until the
            // rescue timer reported it.
            FileNameEdit(dialog).setText(base + QStringLiteral("/new/"));
            Accept(dialog);
        });
        chosen = Prompter().SelectDirectory({base, true});
    }
    EXPECT_EQ(chosen, base + QStringLiteral("/new"));
}

TEST_F(QtPrompterTest, ChooseColorAndFontReturnTheChoiceOrNothing) {
    const QColor initial(0x11, 0x22, 0x33);
    QColor preset;
    std::optional<QColor> color;
    {
        WhenModal<QColorDialog> user([&](QColorDialog& dialog) {
            preset = dialog.currentColor();
            dialog.setCurrentColor(QColor(0xC0, 0xFF, 0xEE));
            Accept(dialog);
        });
        color = Prompter().ChooseColor(initial);
    }
    EXPECT_EQ(preset, initial);
    EXPECT_EQ(color, QColor(0xC0, 0xFF, 0xEE));
    {
        WhenModal<QColorDialog> user([](QColorDialog& dialog) { dialog.reject(); });
        color = Prompter().ChooseColor(initial);
    }
    EXPECT_EQ(color, std::nullopt);

    QFont initialFont = QApplication::font();
    initialFont.setPointSize(9);
    int presetSize = 0;
    QColor presetColor;
    std::optional<TFontChoice> font;
    {
        // The font dialog's own colour button, which starts from the font's colour.
        WhenModal<QFontDialog> user([&](QFontDialog& dialog) {
            presetSize = dialog.currentFont().pointSize();
            // Changing a copy of the current font alters the size and keeps its other properties.
            QFont bigger = dialog.currentFont();
            bigger.setPointSize(14);
            dialog.setCurrentFont(bigger);
            auto* colorButton = dialog.findChild<QPushButton*>(QStringLiteral("btnFontColor"));
            // An ASSERT inside a lambda returns from the lambda alone. The font dialog would then
            // stay open until the rescue timer rejects it, and the test would go on after the
            // call.
            ASSERT_NE(colorButton, nullptr);
            {
                // A third blocking loop inside the second: the click does not return until the
                // colour dialog closes, so its helper must be waiting beforehand.
                WhenModal<QColorDialog> colors([&](QColorDialog& colorDialog) {
                    presetColor = colorDialog.currentColor();
                    colorDialog.setCurrentColor(QColor(0x80, 0, 0));
                    Accept(colorDialog);
                });
                colorButton->click();
            }
            Accept(dialog);
        });
        font = Prompter().ChooseFont({initialFont, initial});
    }
    EXPECT_EQ(presetSize, 9);
    EXPECT_EQ(presetColor, initial);
    ASSERT_TRUE(font.has_value());
    EXPECT_EQ(font->Font.pointSize(), 14);
    EXPECT_EQ(font->Color, QColor(0x80, 0, 0));
    {
        // Without a colour chosen, the colour stays.
        WhenModal<QFontDialog> user([](QFontDialog& dialog) { Accept(dialog); });
        font = Prompter().ChooseFont({initialFont, initial});
    }
    ASSERT_TRUE(font.has_value());
    EXPECT_EQ(font->Color, initial);
    {
        WhenModal<QFontDialog> user([](QFontDialog& dialog) { dialog.reject(); });
        font = Prompter().ChooseFont({initialFont, initial});
    }
    EXPECT_FALSE(font.has_value());
}

// ---- Modal seam ----------------------------------------------------------------------------

int ShowFreshDialog(const char* title) {
    // The dialog lives for this one call, so successive calls share no result or visibility from
    // an earlier run.
    QDialog dialog;
    dialog.setWindowTitle(QString::fromUtf8(title));
    return ShowModal(dialog);
}

TEST(ScriptedModal, StepsRunInOrderOnTheShownWindows) {
    ScopedModal modal;
    QDialog first;
    auto* edit = new QLineEdit(&first);
    QWidget second;
    // Steps are used up one per shown window. The value a step returns becomes the result of
    // ShowModal, so the first step closes its dialog with mrOk and reads that back, while
    // ThenClose does both for a window that needs no other action.
    modal
        ->Then<QDialog>([&](QDialog& dialog) {
            EXPECT_EQ(&dialog, &first);
            EXPECT_TRUE(dialog.isVisible());
            edit->setText(QStringLiteral("typed"));
            dialog.done(mrOk);
            return ScriptedModal::Result(dialog);
        })
        .ThenClose(mrYes);
    EXPECT_EQ(ShowModal(first), mrOk);
    EXPECT_EQ(edit->text(), QStringLiteral("typed"));
    EXPECT_FALSE(first.isVisible());
    EXPECT_EQ(ShowModal(second), mrYes);
    // A plain QWidget has no result of its own, yet the scripted close leaves one that Result can
    // read, just as for a dialog.
    EXPECT_EQ(ScriptedModal::Result(second), mrYes);
    EXPECT_FALSE(second.isVisible());
    EXPECT_EQ(modal->Shown(), (QStringList{QStringLiteral("QDialog"), QStringLiteral("QWidget")}));
    EXPECT_EQ(modal->Pending(), 0);
}

TEST(ScriptedModal, AWindowWithoutItsStepFailsTheTestAndIsCancelled) {
    ScopedModal modal;
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(ShowFreshDialog("About Kiv2"), mrCancel), "About Kiv2");
    // This step expects a message box but a plain dialog is shown. The result is mrCancel and not
    // the step's mrOk, so the action was not used for the wrong window.
    modal->Then<QMessageBox>([](QMessageBox&) { return int(mrOk); });
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(ShowFreshDialog("Add Property"), mrCancel),
                            "not a QMessageBox");
    EXPECT_NONFATAL_FAILURE(
        {
            ScopedModal unused;
            unused->ThenClose(mrOk);
        },
        "1 scripted modal step(s) left unused");
}

TEST(ScriptedModal, ScopesInstallAndRestoreThePreviousRunner) {
    UseRealSeams real;
    {
        ScopedModal outer;
        // The outer step is queued before the inner scope opens and must still be there
        // afterwards. Getting mrYes inside and mrNo outside shows that each scope uses its own
        // queue.
        outer->ThenClose(mrNo);
        {
            ScopedModal inner;
            inner->ThenClose(mrYes);
            EXPECT_EQ(ShowFreshDialog("inner"), mrYes);
        }
        EXPECT_EQ(ShowFreshDialog("outer"), mrNo);
    }
    EXPECT_EQ(SetModalRunner(nullptr), nullptr); // the real modal loop is back
}

TEST_F(ShowModalTest, RunsADialogWithExec) {
    QDialog dialog;
    bool modal = false;
    // Queued before the blocking call, the zero timer fires once the modal loop starts handling
    // events. Whatever ends the loop has to be arranged this way, since nothing after ShowModal
    // runs until it returns.
    QTimer::singleShot(0, &dialog, [&] {
        modal = QApplication::activeModalWidget() == &dialog;
        dialog.done(mrYes);
    });
    EXPECT_EQ(ShowModal(dialog), mrYes);
    EXPECT_TRUE(modal);
}

TEST_F(ShowModalTest, RunsAnyOtherWindowUntilItIsHidden) {
    QWidget window;
    bool modal = false;
    QTimer::singleShot(0, &window, [&] {
        modal = QApplication::activeModalWidget() == &window && window.isVisible();
        window.setProperty(ModalResultProperty, mrOk); // storing a result ends the loop
        // A fallback for a loop that ignores the stored result. Hiding the window also ends the
        // loop, and the reported failure tells this apart from a normal finish.
        HideLater(window);
    });
    EXPECT_EQ(ShowModal(window), mrOk);
    EXPECT_TRUE(modal);
    EXPECT_FALSE(window.isVisible());
    // The window outlives the call, so the modality set for the run has to be undone, or a later
    // ordinary show would block other windows.
    EXPECT_EQ(window.windowModality(), Qt::NonModal);

    // A window closed without a result gives 0, not the result of the last run.
    QTimer::singleShot(0, &window, [&] { window.close(); });
    EXPECT_EQ(ShowModal(window), 0);

    auto* doomed = new QWidget;
    // QPointer turns null when the widget is destroyed, so the deletion can be checked without
    // touching the dangling raw pointer.
    QPointer<QWidget> guard(doomed);
    // The application object is the context because the window is deleted within its own modal
    // run. ShowModal has to notice that and return 0 without using the window again.
    QTimer::singleShot(0, qApp, [doomed] { delete doomed; });
    EXPECT_EQ(ShowModal(*doomed), 0);
    EXPECT_TRUE(guard.isNull());
}

TEST_F(ShowModalTest, AMinimizedWindowStaysInItsModalRun) {
    QWidget window;
    bool stillModal = false;
    QTimer::singleShot(0, &window, [&] {
        // The window system's hide event when the user minimizes the window: it stays visible.
        QHideEvent minimized;
        // Sending the event by hand leaves the widget's visible state unchanged. A loop that ended
        // on the hide event alone, without checking visibility, would stop here.
        QCoreApplication::sendEvent(&window, &minimized);
        // The second zero timer gives the loop a chance to react to the hide event first. Had the
        // loop ended, this would not run within the call, stillModal would stay false and no mrOk
        // would be returned.
        QTimer::singleShot(0, &window, [&] {
            stillModal = QApplication::activeModalWidget() == &window;
            window.setProperty(ModalResultProperty, mrOk);
            HideLater(window);
        });
    });
    EXPECT_EQ(ShowModal(window), mrOk);
    EXPECT_TRUE(stillModal);
    EXPECT_FALSE(window.isVisible());
}

} // namespace
