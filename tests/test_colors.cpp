// The editor's colours: stored colour values, and highlighting that stays readable.
#include "platform/Registry.h"
#include "wizard/CodeEditor.h"
#include "wizard/Colors.h"
#include "wizard/frmKiv.h"

#include <Qsci/qscilexerpascal.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPalette>

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

// The styles drawn in the user's own font colour; every other one is derived.
const std::set<int> InkStyles{QsciLexerPascal::Default, QsciLexerPascal::Identifier,
                              QsciLexerPascal::Operator};
// Asm has the highest style number in the Pascal lexer, so a loop from 0 up to it visits every
// style.
constexpr int LastStyle = QsciLexerPascal::Asm;

} // namespace

TEST(EditorColours, EveryHighlightedStyleReadsOnLightAndDarkPapers) {
    struct Case {
        const char* name;
        QColor paper, ink;
    };
    const std::vector<Case> cases{
        {"white, black ink", Qt::white, Qt::black},
        {"cream, maroon ink", QColor(0xFF, 0xFF, 0xE0), QColor(0x80, 0, 0)},
        {"light grey, dark grey ink", QColor(0xE4, 0xE4, 0xE4), QColor(0x40, 0x40, 0x40)},
        {"near black, light grey ink", QColor(0x1E, 0x1E, 0x1E), QColor(0xD4, 0xD4, 0xD4)},
        {"navy, white ink", QColor(0, 0, 0x80), Qt::white},
        {"black, yellow ink", Qt::black, Qt::yellow},
        {"mid grey, black ink", QColor(0x77, 0x77, 0x77), Qt::black},
        // An ink the user chose badly must not drag the derived styles with it.
        {"dark green, dark ink", QColor(0, 0x40, 0), QColor(0, 0x30, 0)},
        {"white, white ink", Qt::white, Qt::white},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCodeEditor editor;
        // Both colours are set on a finished editor, so the checks below see styles derived again
        // for this pair, not the ones it started with.
        editor.SetEditorColor(c.paper);
        editor.SetFontColor(c.ink);
        const auto* lexer = editor.lexer();
        ASSERT_NE(lexer, nullptr);
        for (int style = 0; style <= LastStyle; ++style) {
            SCOPED_TRACE(lexer->description(style).toStdString());
            EXPECT_EQ(lexer->paper(style), c.paper);
            // Ink styles are taken over as they are, even when unreadable: with white on white the
            // identifiers stay white, and only the derived styles must reach the contrast limit.
            if (InkStyles.count(style)) {
                EXPECT_EQ(lexer->color(style), c.ink);
                continue;
            }
            EXPECT_GE(ContrastRatio(lexer->color(style), c.paper), ReadableContrast)
                << lexer->color(style).name().toStdString() << " on "
                << c.paper.name().toStdString();
        }
        // Still told apart from each other.
        const QColor keyword = lexer->color(QsciLexerPascal::Keyword);
        // Shifting colours until they are readable could make them collapse into one, so the three
        // main styles are compared pairwise.
        EXPECT_NE(keyword, lexer->color(QsciLexerPascal::Comment));
        EXPECT_NE(keyword, lexer->color(QsciLexerPascal::SingleQuotedString));
        EXPECT_NE(lexer->color(QsciLexerPascal::Comment),
                  lexer->color(QsciLexerPascal::SingleQuotedString));
    }
}

TEST(EditorColours, ContrastRatioMatchesTheKnownValues) {
    // The ratio is (lighter + 0.05) / (darker + 0.05) of the relative luminances: 1.05 / 0.05 = 21
    // here. Swapping the arguments must not change it.
    EXPECT_NEAR(ContrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
    EXPECT_NEAR(ContrastRatio(Qt::white, Qt::black), 21.0, 1e-9);
    // The grey has a luminance of about 0.184, giving 1.05 / 0.234; the tolerance is wider because
    // 4.48 is a rounded figure.
    EXPECT_NEAR(ContrastRatio(QColor(0x77, 0x77, 0x77), Qt::white), 4.48, 0.01);
    EXPECT_NEAR(ContrastRatio(Qt::red, Qt::red), 1.0, 1e-9);
}

TEST(EditorColours, SystemColourValuesAreThePalettesColours) {
    // Expected colours are read from the running palette, so the test holds under whatever theme
    // is active.
    const QPalette palette = QGuiApplication::palette();
    struct Case {
        unsigned value;
        QColor expected;
    };
    const std::vector<Case> cases{
        {0x80000005u, palette.color(QPalette::Active, QPalette::Base)},        // window
        {0x80000008u, palette.color(QPalette::Active, QPalette::Text)},        // window text
        {0x8000000Du, palette.color(QPalette::Active, QPalette::Highlight)},   // highlight
        {0x8000000Fu, palette.color(QPalette::Active, QPalette::Button)},      // button face
        {0x80000011u, palette.color(QPalette::Disabled, QPalette::Text)},      // grey text
        {0x80000018u, palette.color(QPalette::Active, QPalette::ToolTipBase)}, // info background
        // An index the window system has no colour for, and plain colours, keep the low bytes.
        {0x8000007Fu, QColor(0x7F, 0, 0)},
        {0x00563412u, QColor(0x12, 0x34, 0x56)},
        {0x02FF0000u, QColor(0, 0, 0xFF)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::number(c.value, 16).toStdString());
        // With the top bit set, the low byte is an index into the system colours. Otherwise the
        // bytes are blue, green, red from high to low: 0x00563412 gives red 0x12, green 0x34, blue
        // 0x56, and the top byte of 0x02FF0000 is ignored.
        EXPECT_EQ(FromTColor(static_cast<TColor>(c.value)), c.expected);
    }
}

TEST(EditorColours, AStoredSystemColourLoadsAsThePalettesColour) {
    // Clears what an earlier test may have stored. The directory is made next, because opening a
    // QFile does not create missing folders.
    QFile::remove(registry::StorePath());
    QDir().mkpath(QFileInfo(registry::StorePath()).absolutePath());
    {
        // The inner block closes the file, and so flushes it, before the form reads the store.
        QFile file(registry::StorePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The window colour and the window text colour, as signed integers.
        file.write("[Software\\Kivforge\\Kiv2]\nColor=-2147483643\nFont Color=-2147483640\n");
    }
    {
        // The store is read during construction, so the file must be complete by now. The block
        // also destroys the form before the store is removed.
        TfrmMain frm;
        const QPalette palette = QGuiApplication::palette();
        EXPECT_EQ(frm.memoCode->EditorColor(), palette.color(QPalette::Active, QPalette::Base));
        EXPECT_EQ(frm.memoCode->FontColor(), palette.color(QPalette::Active, QPalette::Text));
    }
    QFile::remove(registry::StorePath());
}
