// The settings that survive between runs, and the option commands that change them.
#include "platform/Registry.h"
#include "support/ScriptedPrompter.h"
#include "wizard/CodeEditor.h"
#include "wizard/WindowPlacement.h"
#include "wizard/frmKiv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

// The group whose values Stored reads. The texts handed to WriteStore spell the same group out in
// full, root and section joined by a backslash, so both must change together.
const QString kSection = QStringLiteral("Kiv2");

// Each test starts with no settings file and in the directory it started in.
class SettingsTest : public ::testing::Test {
protected:
    // The start directory is noted because the directory commands move the process's current
    // directory. A store that does not exist makes the removal return false, which is ignored.
    void SetUp() override {
        FStartDir = QDir::currentPath();
        QFile::remove(registry::StorePath());
    }
    // The store's path may hold a directory instead of a file, since one corrupt-store case puts
    // one there, and QFile::remove does not delete directories. The corrupt-store test also calls
    // this between its cases, so it has to work when run twice in a row.
    void TearDown() override {
        QDir::setCurrent(FStartDir);
        const QFileInfo store(registry::StorePath());
        if (store.isDir())
            QDir(store.filePath()).removeRecursively();
        else
            QFile::remove(store.filePath());
    }

    // Replaces the whole store with the given text. The parent directory is made first because
    // QFile::open does not create it. The file closes on return, so a window created next reads
    // the finished text. A failed ASSERT leaves this function but does not stop the calling test.
    static void WriteStore(const QByteArray& text) {
        QDir().mkpath(QFileInfo(registry::StorePath()).absolutePath());
        QFile file(registry::StorePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    // Reads the value back as text, so numbers are compared in decimal form. The default marks a
    // missing value apart from one stored as an empty text.
    static QString Stored(const char* name) {
        return TRegIniFile(QStringLiteral("Software\\Kivforge"))
            .ReadString(kSection, QString::fromLatin1(name), QStringLiteral("<absent>"));
    }
    // One run: a window that is created, worked and closed as the user would close it.
    template <class Work> static void Run(Work work) {
        // The window is destroyed when this function returns, so a caller looks at the store or
        // creates the next window only after this one is gone.
        TfrmMain frm;
        work(frm);
        // Closing is the step the tests rely on for storing. A window that is merely hidden and
        // destroyed has written nothing, as the first-run test checks.
        frm.close();
    }

    QString FStartDir;
};

// Base is the palette role item views use for their background. This reads the palette, not the
// screen; TheTreeColourIsWhatTheTreesShow checks the painted pixels.
QColor TreeBase(const QTreeWidget* tree) {
    return tree->palette().color(QPalette::Base);
}

// The trees whose colour changes together. The pointers belong to the window and must not be used
// after it.
std::vector<QTreeWidget*> Trees(const TfrmMain& frm) {
    return {frm.tvExplore, frm.tvInhProps, frm.tvInhEvents, frm.tvStdEvents};
}

// One shared pixel with some screen's available area is enough, so a frame that is mostly outside
// still counts.
bool OnAScreen(const QRect& frame) {
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen->availableGeometry().intersects(frame))
            return true;
    return false;
}

} // namespace

// With nothing stored the window is in proportion to the screen, centred, and the editor
// writes in the system's fixed-width font.
TEST_F(SettingsTest, FirstRunWithAnEmptyStoreHasTheDesignLook) {
    TfrmMain frm;
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(QRect(frm.pos(), frm.size()), FirstFrame(QSize(652, 440), area));
    // FirstFrame is used as the expected value above, so this shows separately that the first
    // frame is taller than the design height and not merely equal to it.
    EXPECT_GT(frm.height(), 440);
    const QFont font = frm.memoCode->EditorFont();
    EXPECT_EQ(font.family(), QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    EXPECT_EQ(font.pointSize(), DefaultEditorFont().pointSize());
    EXPECT_FALSE(font.bold() || font.italic() || font.underline() || font.strikeOut());
    const QString here = QDir::currentPath() + QLatin1Char('/');
    EXPECT_EQ(frm.State().FCompDefDir, here);
    EXPECT_EQ(frm.State().FCompUnitDir, here);
    EXPECT_TRUE(OnAScreen(QRect(frm.x(), frm.y(), frm.width(), frm.height())));
    frm.show();
    // The pane's width is read while the window is shown, after the splitter has been laid out for
    // the window's real width.
    EXPECT_EQ(frm.PageControlMain->width(), FirstPaneWidth(frm.width()));
    frm.hide();
    EXPECT_FALSE(QFile::exists(registry::StorePath())); // nothing is written before closing
}

TEST_F(SettingsTest, ClosingStoresTheWindowAndEditorAsTheNextRunRestoresThem) {
    Run([](TfrmMain& frm) {
        frm.show();
        frm.resize(800, 520);
        frm.move(40, 30);
        // The two sizes add up to the 800 the window was just given. The left one is the value
        // looked for in the store and in the next window.
        frm.Splitter1->setSizes({260, 540});
        frm.memoCode->SetEditorColor(QColor(0x12, 0x34, 0x56));
        frm.memoCode->SetFontColor(QColor(0xAB, 0xCD, 0xEF));
    });
    // Colours keep the host's meaning in the store: 0x00BBGGRR.
    EXPECT_EQ(Stored("Color"), QString::number(0x563412));
    // The red byte 0xAB ends up lowest and the blue byte 0xEF highest, giving 0xEFCDAB, which is
    // stored as the decimal text 15715755.
    EXPECT_EQ(Stored("Font Color"), QString::number(0xEFCDAB));
    EXPECT_EQ(Stored("Width"), QStringLiteral("800"));
    EXPECT_EQ(Stored("Splitter"), QStringLiteral("260"));

    TfrmMain next;
    EXPECT_EQ(QRect(next.x(), next.y(), next.width(), next.height()), QRect(40, 30, 800, 520));
    EXPECT_EQ(next.memoCode->EditorColor(), QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(next.memoCode->FontColor(), QColor(0xAB, 0xCD, 0xEF));
    next.show();
    EXPECT_EQ(next.PageControlMain->width(), 260);
    next.hide();
}

TEST_F(SettingsTest, StoredColoursAreReadAsBlueGreenRed) {
    // 255 is 0x0000FF, so the lowest byte is red, and 16711680 is 0xFF0000, so the highest is
    // blue. A reader that swapped the two would fail on these. 65280 is 0x00FF00, green in either
    // order, and here checks that the value reaches the trees.
    WriteStore("[Software\\Kivforge\\Kiv2]\nColor=255\nFont Color=16711680\nTree=65280\n");
    TfrmMain frm;
    EXPECT_EQ(frm.memoCode->EditorColor(), QColor(255, 0, 0));
    EXPECT_EQ(frm.memoCode->FontColor(), QColor(0, 0, 255));
    for (QTreeWidget* tree : Trees(frm))
        EXPECT_EQ(TreeBase(tree), QColor(0, 255, 0)) << tree->objectName().toStdString();
}

TEST_F(SettingsTest, FontStylesAreStoredAsABitMaskButTheSizeIsNot) {
    // Bold counts 1, italic 2, underline 4 and strike-out 8. Bold with underline is therefore 1 +
    // 4 = 5, and all four together make 15.
    struct Case {
        bool bold, italic, underline, strikeOut;
        int mask;
    };
    const std::vector<Case> cases{
        {false, false, false, false, 0}, {true, true, false, false, 3},
        {false, false, true, true, 12},  {true, false, true, false, 5},
        {true, true, true, true, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        // Without this the next case would start from the font the previous one stored, and the
        // check that the dialog proposes the default family would fail.
        QFile::remove(registry::StorePath());
        QFont chosen(QStringLiteral("DejaVu Sans Mono"), 14);
        chosen.setBold(c.bold);
        chosen.setItalic(c.italic);
        chosen.setUnderline(c.underline);
        chosen.setStrikeOut(c.strikeOut);
        Run([&](TfrmMain& frm) {
            const QColor ink(0x80, 0, 0);
            frm.memoCode->SetFontColor(ink);
            ScopedPrompter prompts;
            // The answer carries a font but no colour, which is what lets the later check show
            // that the font colour stays at the ink set above.
            prompts->AnswerFont(chosen);
            frm.btnFont->trigger();
            // Last holds what the command passed to the dialog, not the answer: the font in use
            // before the choice and the current font colour.
            EXPECT_EQ(prompts->Last().Font.family(), DefaultEditorFont().family());
            EXPECT_EQ(prompts->Last().Color, ink);
            EXPECT_EQ(frm.memoCode->EditorFont(), chosen); // at once, at its size
            EXPECT_EQ(frm.memoCode->FontColor(), ink);     // no other colour chosen
        });
        EXPECT_EQ(Stored("Style"), QString::number(c.mask));
        EXPECT_EQ(Stored("Font"), QStringLiteral("DejaVu Sans Mono"));

        TfrmMain next;
        const QFont font = next.memoCode->EditorFont();
        EXPECT_EQ(font.family(), QStringLiteral("DejaVu Sans Mono"));
        // The chosen 14 points applied to the window that was closed. The next one has the stored
        // family and styles at the default size.
        EXPECT_EQ(font.pointSize(), DefaultEditorFont().pointSize());
        EXPECT_EQ(font.bold(), c.bold);
        EXPECT_EQ(font.italic(), c.italic);
        EXPECT_EQ(font.underline(), c.underline);
        EXPECT_EQ(font.strikeOut(), c.strikeOut);
    }
}

TEST_F(SettingsTest, TheFontCommandSetsTheFontColourTooAndTheNextRunHasIt) {
    Run([](TfrmMain& frm) {
        ScopedPrompter prompts;
        // An empty font means the dialog was cancelled. The colour given with it must then be
        // ignored too, which the unchanged font colour shows.
        prompts->AnswerFont(std::nullopt, QColor(0x11, 0x22, 0x33));
        const QColor before = frm.memoCode->FontColor();
        frm.btnFont->trigger(); // cancelled: nothing changes
        EXPECT_EQ(frm.memoCode->FontColor(), before);
        prompts->AnswerFont(QFont(QStringLiteral("DejaVu Sans Mono"), 9), QColor(0x80, 0, 0x40));
        // A different action from the one triggered above. One is cancelled and the other
        // accepted, so both are shown to reach the font dialog.
        frm.Font1->trigger();
        EXPECT_EQ(frm.memoCode->FontColor(), QColor(0x80, 0, 0x40));
    });
    // Red 0x80 is the lowest byte and blue 0x40 the highest, hence 0x400080.
    EXPECT_EQ(Stored("Font Color"), QString::number(0x400080));
    TfrmMain next;
    EXPECT_EQ(next.memoCode->FontColor(), QColor(0x80, 0, 0x40));
}

TEST_F(SettingsTest, EditorColourCommandAsksWithTheCurrentColour) {
    TfrmMain frm;
    frm.memoCode->SetEditorColor(QColor(1, 2, 3));
    ScopedPrompter prompts;
    // Answers are used up in the order they are queued: the first trigger is cancelled, the second
    // gets the new colour.
    prompts->AnswerColor(std::nullopt).AnswerColor(QColor(200, 100, 50));
    frm.btnBackColor->trigger();
    // This must come before the second trigger, because Last describes the latest prompt. The
    // proposed colour is the one set on the editor just before, not a stored one.
    EXPECT_EQ(prompts->Last().Color, QColor(1, 2, 3));
    EXPECT_EQ(frm.memoCode->EditorColor(), QColor(1, 2, 3)); // cancelled
    frm.Editor1->trigger();
    EXPECT_EQ(frm.memoCode->EditorColor(), QColor(200, 100, 50));
}

TEST_F(SettingsTest, TreeColourGoesToAllFourTreesAndTheNextRun) {
    const QColor chosen(0xF0, 0xE0, 0x90);
    Run([&](TfrmMain& frm) {
        // Two nested levels, with a child below the class so that it has something to open. They
        // show whether the command expands the tree in depth. The items belong to the tree and are
        // deleted with it.
        auto* folder = new QTreeWidgetItem(frm.tvExplore, {QStringLiteral("Classes")});
        auto* cls = new QTreeWidgetItem(folder, {QStringLiteral("TEdit1: TEdit")});
        new QTreeWidgetItem(cls, {QStringLiteral("Private")});
        const QColor before = TreeBase(frm.tvExplore);

        ScopedPrompter prompts;
        prompts->AnswerColor(std::nullopt).AnswerColor(chosen);
        frm.Tree1->trigger(); // cancelled: nothing happens
        for (QTreeWidget* tree : Trees(frm))
            EXPECT_EQ(TreeBase(tree), before);
        // Cancelling must leave the folders closed as well as the colour unchanged; the accepted
        // choice below does both things at once.
        EXPECT_FALSE(folder->isExpanded());

        frm.Tree1->trigger();
        // The dialog is offered the colour the trees had before the choice, even though the first
        // prompt was cancelled.
        EXPECT_EQ(prompts->Last().Color, before);
        for (QTreeWidget* tree : Trees(frm))
            EXPECT_EQ(TreeBase(tree), chosen) << tree->objectName().toStdString();
        EXPECT_TRUE(folder->isExpanded());
        EXPECT_TRUE(cls->isExpanded());
    });
    TfrmMain next;
    for (QTreeWidget* tree : Trees(next))
        EXPECT_EQ(TreeBase(tree), chosen) << tree->objectName().toStdString();
}

TEST_F(SettingsTest, TheTreeColourIsWhatTheTreesShow) {
    TfrmMain frm;
    const QColor chosen(0x20, 0x80, 0xC0);
    ScopedPrompter prompts;
    prompts->AnswerColor(chosen);
    frm.Tree1->trigger();
    // Grabbing pixels needs a window that has been laid out, so it is shown first.
    frm.show();
    // Each tree's own tab must be current for it to be painted.
    const std::vector<std::pair<QWidget*, QTreeWidget*>> pages{
        {frm.tbshtExplore, frm.tvExplore},
        {frm.tbshtInherited, frm.tvInhProps},
        {frm.tbshtInherited, frm.tvInhEvents},
        {frm.TabSheet1, frm.tvStdEvents}};
    for (const auto& [page, tree] : pages) {
        SCOPED_TRACE(tree->objectName().toStdString());
        frm.PageControlMain->setCurrentWidget(page);
        // tvInhEvents sits on an inner tab control, so its page has to be selected there as well.
        // tvInhProps is listed before it and is read on the page the inner control starts with, so
        // the order of these two entries matters.
        if (tree == frm.tvInhEvents)
            frm.PageControlProps->setCurrentWidget(frm.tbshtInhEvents);
        // The viewport is grabbed and not the whole tree, which leaves the header and the frame
        // out of the picture.
        const QImage shot = tree->viewport()->grab().toImage();
        ASSERT_FALSE(shot.isNull());
        // An empty tree: its whole viewport is background.
        EXPECT_EQ(shot.pixelColor(shot.width() / 2, shot.height() / 2), chosen);
    }
    frm.hide();
}

TEST_F(SettingsTest, SynchronizeGivesTheTreesTheEditorsColour) {
    TfrmMain frm;
    auto* folder = new QTreeWidgetItem(frm.tvExplore, {QStringLiteral("Classes")});
    new QTreeWidgetItem(folder, {QStringLiteral("TEdit1: TEdit")});
    frm.memoCode->SetEditorColor(QColor(10, 20, 30));
    // No prompter is set up here: the colour is taken from the editor, including one set in this
    // run and never stored. The folders are opened as they are after a colour choice.
    frm.Synchronize1->trigger();
    for (QTreeWidget* tree : Trees(frm))
        EXPECT_EQ(TreeBase(tree), QColor(10, 20, 30)) << tree->objectName().toStdString();
    EXPECT_TRUE(folder->isExpanded());
}

TEST_F(SettingsTest, ChosenDirectoriesGetOneSeparatorAndAreProposedNextTime) {
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    // The user's own names: blanks, letters beyond ASCII and quotes.
    const QString existing = base.filePath(QStringLiteral("Comp \"Ä\" ünits"));
    ASSERT_TRUE(QDir().mkpath(existing));

    // Pointers to members let one body test both commands: the action to trigger, the state field
    // it changes and the name that field has in the store.
    struct Case {
        const char* name;
        QAction* TfrmMain::*command;
        QString TWizardState::*field;
        const char* value;
    };
    const std::vector<Case> cases{
        {"definition", &TfrmMain::SetDefinitionDirectory1, &TWizardState::FCompDefDir,
         "CompDefDir"},
        {"unit", &TfrmMain::SetUnitDirectory1, &TWizardState::FCompUnitDir, "CompUnitDir"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both resets are needed between cases. The last run of a case stores its choice and
        // leaves the current directory inside the chosen one, while the checks below expect
        // FStartDir.
        QFile::remove(registry::StorePath());
        QDir::setCurrent(FStartDir);

        // The choice is taken as the dialog returns it, with one separator appended.
        Run([&](TfrmMain& frm) {
            // A reference and not a copy, so reading the field after the trigger gives the changed
            // value.
            TWizardState& probe = frm.State();
            ScopedPrompter prompts;
            prompts->AnswerDirectory(QStringLiteral("/x/Comp"));
            (frm.*c.command)->trigger();
            // The dialog must accept a directory that does not exist yet, and the path answered
            // here is taken without being created or checked.
            EXPECT_TRUE(prompts->Last().Directory.AllowCreate);
            EXPECT_EQ((probe.*c.field), QStringLiteral("/x/Comp/"));
        });
        EXPECT_EQ(Stored(c.value), QStringLiteral("/x/Comp/"));

        // A field naming no directory: the dialog starts in the current directory, which stays.
        Run([&](TfrmMain& frm) {
            TWizardState& probe = frm.State();
            EXPECT_EQ((probe.*c.field), QStringLiteral("/x/Comp/"));
            ScopedPrompter prompts;
            prompts->AnswerDirectory(existing);
            (frm.*c.command)->trigger();
            EXPECT_EQ(prompts->Last().Directory.StartDir, FStartDir);
            EXPECT_EQ(QDir::currentPath(), FStartDir);
            EXPECT_EQ((probe.*c.field), existing + QLatin1Char('/'));
        });
        EXPECT_EQ(Stored(c.value), existing + QLatin1Char('/'));

        Run([&](TfrmMain& frm) {
            TWizardState& probe = frm.State();
            ASSERT_EQ((probe.*c.field), existing + QLatin1Char('/'));
            ScopedPrompter prompts;
            prompts->AnswerDirectory(std::nullopt);
            (frm.*c.command)->trigger();
            // Canonical paths are compared because the proposed start may carry the closing
            // separator or go through a symbolic link in the temporary path.
            EXPECT_EQ(QFileInfo(prompts->Last().Directory.StartDir).canonicalFilePath(),
                      QFileInfo(existing).canonicalFilePath());
            // Cancelled: the field stays, though the current directory has moved there.
            EXPECT_EQ((probe.*c.field), existing + QLatin1Char('/'));
            EXPECT_EQ(QDir::current().canonicalPath(), QFileInfo(existing).canonicalFilePath());
        });
    }
}

TEST_F(SettingsTest, ACorruptOrUnreadableStoreLeavesTheDefaults) {
    struct Case {
        const char* name;
        std::function<void()> spoil;
    };
    const std::vector<Case> cases{
        {"garbage",
         [] {
             // The first bytes are built with explicit lengths because a zero byte inside a plain
             // literal would end the text early. After them comes the right group with values that
             // are not whole numbers, a name without a value, a value without a name and a header
             // cut off in the middle.
             WriteStore(QByteArray("\xFF\xFE", 2) + QByteArray(1, '\0') +
                        "garbage\n[Software\\Kivforge\\Kiv2]\n"
                        "Width=wide\nHeight=\nSplitter=1e3\nStyle=bold\n"
                        "Left\n=\"unterminated\n[Software\\Kiv");
         }},
        {"unreadable", [] { QDir().mkpath(registry::StorePath()); }},
    };
    for (const Case& c : cases) {
        // The directory case needs the path free before mkpath, so it depends on the TearDown call
        // at the end of the garbage case.
        SCOPED_TRACE(c.name);
        c.spoil();
        TfrmMain frm;
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        EXPECT_EQ(frm.size(), FirstFrame(QSize(652, 440), area).size());
        EXPECT_EQ(frm.memoCode->EditorFont().family(), DefaultEditorFont().family());
        EXPECT_FALSE(frm.memoCode->EditorFont().bold());
        EXPECT_EQ(frm.State().FCompDefDir, QDir::currentPath() + QLatin1Char('/'));
        frm.show();
        EXPECT_EQ(frm.PageControlMain->width(), FirstPaneWidth(frm.width()));
        frm.hide();
        // Clears the spoiled store before the next case. The window is still alive here but is
        // never closed, so it does not write the store again.
        TearDown();
    }
}

TEST_F(SettingsTest, ARestoredFrameOffEveryScreenIsCentredInstead) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        int left, top;
        bool restored;
    };
    // The first position lies inside the primary screen and must come back exactly. The others lie
    // far to the right of it and far to the upper left.
    const std::vector<Case> cases{
        {area.left() + 10, area.top() + 20, true},
        {area.right() + 5000, area.top(), false},
        {-20000, -20000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.left << "," << c.top);
        // Width and Height are left out on purpose, so the window has its default size and the
        // position alone decides the outcome.
        WriteStore(QStringLiteral("[Software\\Kivforge\\Kiv2]\nLeft=%1\nTop=%2\n")
                       .arg(c.left)
                       .arg(c.top)
                       .toUtf8());
        TfrmMain frm;
        const QRect frame(frm.x(), frm.y(), frm.width(), frm.height());
        EXPECT_TRUE(OnAScreen(frame));
        if (c.restored)
            EXPECT_EQ(frame.topLeft(), QPoint(c.left, c.top));
        else
            EXPECT_LE((frame.center() - area.center()).manhattanLength(), 2);
    }
}

// Hand-edited sizes: never below the design size, never beyond the screen, and what the window
// was given is what the next run finds.
TEST_F(SettingsTest, TheRestoredSizeIsKeptBetweenTheDesignSizeAndTheScreen) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize screen = area.size();
    struct Case {
        qint64 width, height;
        QSize shown;
    };
    // Width and height are limited independently: 300 by 100000 becomes the design width 652 with
    // the full screen height. Zero and negative values give the design size, and the ends of the
    // int range must not overflow on the way. The 700 by 500 case presumes a screen at least that
    // large.
    const std::vector<Case> cases{{700, 500, {700, 500}},
                                  {652, 440, {652, 440}},
                                  {0, -20, {652, 440}},
                                  {300, 100000, {652, screen.height()}},
                                  {30000, 30000, screen},
                                  {2147483647, 2147483647, screen},
                                  {-2147483648LL, 2147483647, {652, screen.height()}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        // The position is the corner of the screen's area, so that even a window as large as the
        // screen stays on it.
        WriteStore(QStringLiteral("[Software\\Kivforge\\Kiv2]\nLeft=%1\nTop=%2\nWidth=%3\n"
                                  "Height=%4\n")
                       .arg(area.left())
                       .arg(area.top())
                       .arg(c.width)
                       .arg(c.height)
                       .toUtf8());
        // The window is closed without being touched, so what is stored afterwards is the limited
        // size and not the number written by hand.
        Run([&c](TfrmMain& frm) { EXPECT_EQ(frm.size(), c.shown); });
        EXPECT_EQ(Stored("Width"), QString::number(c.shown.width()));
        EXPECT_EQ(Stored("Height"), QString::number(c.shown.height()));
    }
}

// The placement as a function of the stored values and the screens' areas.
TEST(WindowPlacement, RestoredFrameKeepsTheWindowUsableOnSomeScreen) {
    // No window or real screen is involved: the areas are given, so the results do not depend on
    // the machine running the test.
    const QSize minimum(652, 440);
    const QRect primary(0, 0, 1920, 1040);
    const QRect right(1920, 0, 1280, 1000);
    const QList<QRect> two{primary, right};
    const qint64 intMin = -2147483648LL, intMax = 2147483647;
    struct Case {
        const char* what;
        qint64 left, top, width, height;
        QList<QRect> areas;
        QRect expected;
    };
    // Centring 800 by 600 on the primary area gives (1920 - 800) / 2 = 560 and (1040 - 600) / 2 =
    // 220. The size is cut to the screen the frame is on, yet never below the minimum: on a 600 by
    // 400 screen a stored 900 by 900 still becomes 652 by 440. Without any screen the size falls
    // to the minimum and a huge position is limited to 16777216, while 20 passes unchanged.
    const Case cases[] = {
        {"as stored", 100, 50, 800, 600, two, {100, 50, 800, 600}},
        {"partly off the screen stays", 1700, 900, 800, 600, {primary}, {1700, 900, 800, 600}},
        {"on the second screen, cut to it", 2000, 10, 5000, 5000, two, {2000, 10, 1280, 1000}},
        {"smaller than the design size", 10, 10, 1, -5, two, {10, 10, 652, 440}},
        {"larger than the screen", 0, 0, 30000, 30000, two, {0, 0, 1920, 1040}},
        {"off every screen is centred", 9000, 9000, 800, 600, two, {560, 220, 800, 600}},
        {"extreme left does not overflow", intMin, intMin, 800, 600, two, {560, 220, 800, 600}},
        {"extreme size is centred on the screen",
         intMax,
         intMax,
         intMax,
         intMax,
         two,
         {0, 0, 1920, 1040}},
        {"a screen smaller than the design size",
         0,
         0,
         900,
         900,
         {{0, 0, 600, 400}},
         {0, 0, 652, 440}},
        {"no screen", intMax, 20, intMax, intMax, {}, {16777216, 20, 652, 440}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RestoredFrame(c.left, c.top, c.width, c.height, minimum, c.areas), c.expected);
    }
}

TEST_F(SettingsTest, TheLeftPaneIsNeverRestoredNarrowerThanItsDesignWidth) {
    // 300 is wide enough and is kept; 50 is raised to the design width of 201. The store holds
    // nothing else, so the window itself has its default width.
    for (const auto& [stored, shown] : std::vector<std::pair<int, int>>{{300, 300}, {50, 201}}) {
        SCOPED_TRACE(stored);
        WriteStore(
            QStringLiteral("[Software\\Kivforge\\Kiv2]\nSplitter=%1\n").arg(stored).toUtf8());
        TfrmMain frm;
        frm.show();
        EXPECT_EQ(frm.PageControlMain->width(), shown);
        frm.hide();
    }
}
