// The code editor's behaviour as a Pascal programmer relies on it: find and replace, Tab on a
// selection, indentation, and the marking of a block's begin and end.
#include "wizard/CodeEditor.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The cases below depend on the layout of this text. The word "value" stands, in one spelling or
// another, at 1:2-1:7, 1:11-1:16 and 2:11-2:16, and just the last is in lower case. With two
// characters for each line end, the lines start at offsets 0, 7, 30 and 49. A change here shifts
// the positions the tests expect.
const QString Body = QStringLiteral("begin\r\n"
                                    "  Value := Value + 1;\r\n"
                                    "  Total := value;\r\n"
                                    "end;");

// An editor with its find bar, as the window lays them out.
struct EditorWithBar {
    // Members are built in the order they are declared: Pane must exist before the two widgets
    // that take it as parent, and Editor before the Bar that refers to it. As their parent, Pane
    // also deletes both, so the struct needs no destructor.
    QWidget Pane;
    TCodeEditor* Editor = new TCodeEditor(&Pane);
    TFindBar* Bar = new TFindBar(*Editor, &Pane);
    EditorWithBar() {
        auto* column = new QVBoxLayout(&Pane);
        column->addWidget(Editor);
        column->addWidget(Bar);
        Pane.resize(500, 300);
        Pane.show();
        // Qt gives keyboard focus to a widget of the active window, so without this the hasFocus
        // checks could fail.
        QApplication::setActiveWindow(&Pane);
        Editor->SetCodeText(Body);
        Editor->setFocus();
    }
    // "line:index-line:index" of the selection.
    QString Selection() const {
        // Lines and indexes count from 0, and the second index is the one after the last selected
        // character: the first Value reads as 1:2-1:7.
        int l1 = 0, i1 = 0, l2 = 0, i2 = 0;
        Editor->getSelection(&l1, &i1, &l2, &i2);
        return QStringLiteral("%1:%2-%3:%4").arg(l1).arg(i1).arg(l2).arg(i2);
    }
};

void Key(QWidget* w, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(w, key, modifiers);
}

} // namespace

// Each case acts on the editor, then the loop compares the whole text and, where one is given, the
// selection. A failed ASSERT inside act leaves just that lambda, so the loop's own comparisons
// still run afterwards.
TEST(CodeEditor, FindReplaceAndIndentingWorkFromTheKeyboard) {
    struct Case {
        const char* what;
        std::function<void(EditorWithBar&)> act;
        QString text;      // the editor's text afterwards
        QString selection; // afterwards; empty: not checked
    };
    const Case cases[] = {
        {"Ctrl+F, a word and Enter select its first match, in any case",
         [](EditorWithBar& e) {
             Key(e.Editor, Qt::Key_F, Qt::ControlModifier);
             ASSERT_TRUE(e.Bar->isVisible());
             ASSERT_TRUE(e.Bar->editFind->hasFocus());
             QTest::keyClicks(e.Bar->editFind, QStringLiteral("value"));
             Key(e.Bar->editFind, Qt::Key_Return);
         },
         Body, QStringLiteral("1:2-1:7")},
        {"F3 in the code goes on to the next match, round the end to the first",
         [](EditorWithBar& e) {
             Key(e.Editor, Qt::Key_F, Qt::ControlModifier);
             QTest::keyClicks(e.Bar->editFind, QStringLiteral("value"));
             Key(e.Bar->editFind, Qt::Key_Return);
             e.Editor->setFocus();
             // Enter has selected 1:2, so the three presses go to 1:11, to 2:11 and then, past the
             // end, back to 1:2.
             Key(e.Editor, Qt::Key_F3);
             Key(e.Editor, Qt::Key_F3);
             Key(e.Editor, Qt::Key_F3);
         },
         Body, QStringLiteral("1:2-1:7")},
        {"Shift+F3 goes back",
         [](EditorWithBar& e) {
             // This is the last match. Ctrl+F fills the find box from it, so nothing is typed, and
             // the match before it is the one at 1:11.
             e.Editor->setSelection(2, 11, 2, 16);
             Key(e.Editor, Qt::Key_F, Qt::ControlModifier); // takes the selected word
             e.Editor->setFocus();
             Key(e.Editor, Qt::Key_F3, Qt::ShiftModifier);
         },
         Body, QStringLiteral("1:11-1:16")},
        {"Match case skips the other spelling",
         [](EditorWithBar& e) {
             Key(e.Editor, Qt::Key_F, Qt::ControlModifier);
             e.Bar->cbMatchCase->setChecked(true);
             QTest::keyClicks(e.Bar->editFind, QStringLiteral("value"));
             Key(e.Bar->editFind, Qt::Key_Return);
         },
         Body, QStringLiteral("2:11-2:16")},
        {"Ctrl+H replaces every match as one step of Undo",
         [](EditorWithBar& e) {
             Key(e.Editor, Qt::Key_H, Qt::ControlModifier);
             ASSERT_TRUE(e.Bar->editReplace->isVisible());
             QTest::keyClicks(e.Bar->editFind, QStringLiteral("Value"));
             // The replacement contains the search word. The count of 3 below shows that the
             // replaced text is not searched again.
             e.Bar->editReplace->setText(QStringLiteral("AValue"));
             EXPECT_EQ(e.Bar->ReplaceAll(), 3);
             EXPECT_EQ(e.Editor->CodeText(),
                       QString(Body).replace(QStringLiteral("Value"), QStringLiteral("AValue"),
                                             Qt::CaseInsensitive));
             // One undo has to bring back Body, which the loop compares after act returns. If each
             // replacement were a step of its own, two of them would still stand.
             e.Editor->undo();
         },
         Body,
         {}},
        {"Enter in the replace box replaces the match and selects the next",
         [](EditorWithBar& e) {
             Key(e.Editor, Qt::Key_H, Qt::ControlModifier);
             QTest::keyClicks(e.Bar->editFind, QStringLiteral("Value"));
             Key(e.Bar->editFind, Qt::Key_Return);
             e.Bar->editReplace->setFocus();
             QTest::keyClicks(e.Bar->editReplace, QStringLiteral("V"));
             // "V" is four characters shorter than "Value", so the next match moves from 1:11 to
             // 1:7 before it is selected.
             Key(e.Bar->editReplace, Qt::Key_Return);
         },
         QString(Body).replace(QStringLiteral("  Value :="), QStringLiteral("  V :=")),
         QStringLiteral("1:7-1:12")},
        {"nothing is replaced in a read-only editor",
         [](EditorWithBar& e) {
             e.Editor->setReadOnly(true);
             Key(e.Editor, Qt::Key_H, Qt::ControlModifier);
             EXPECT_FALSE(e.Bar->btnReplaceAll->isEnabled());
             e.Bar->editFind->setText(QStringLiteral("Value"));
             e.Bar->editReplace->setText(QStringLiteral("X"));
             // Called directly, past the disabled button, to show that the method itself also
             // refuses and counts nothing.
             EXPECT_EQ(e.Bar->ReplaceAll(), 0);
         },
         Body,
         {}},
        {"Escape in the bar hides it and returns to the code",
         [](EditorWithBar& e) {
             Key(e.Editor, Qt::Key_F, Qt::ControlModifier);
             Key(e.Bar->editFind, Qt::Key_Escape);
             EXPECT_FALSE(e.Bar->isVisible());
             EXPECT_TRUE(e.Editor->hasFocus());
         },
         Body,
         {}},
        {"Tab on a selection of lines indents each by two blanks",
         [](EditorWithBar& e) {
             e.Editor->setSelection(1, 0, 3, 0);
             Key(e.Editor, Qt::Key_Tab);
         },
         QStringLiteral("begin\r\n    Value := Value + 1;\r\n    Total := value;\r\nend;"),
         {}},
        {"Shift+Tab takes them back",
         [](EditorWithBar& e) {
             e.Editor->setSelection(1, 0, 3, 0);
             // Qt reports Shift+Tab as Key_Backtab, not as Key_Tab with Shift, so that is the key
             // to send.
             Key(e.Editor, Qt::Key_Backtab, Qt::ShiftModifier);
         },
         QStringLiteral("begin\r\nValue := Value + 1;\r\nTotal := value;\r\nend;"),
         {}},
        {"Enter keeps the line's indentation",
         [](EditorWithBar& e) {
             e.Editor->setCursorPosition(1, 21);
             Key(e.Editor, Qt::Key_Return);
             QTest::keyClicks(e.Editor, QStringLiteral("Inc(Total);"));
         },
         QStringLiteral(
             "begin\r\n  Value := Value + 1;\r\n  Inc(Total);\r\n  Total := value;\r\nend;"),
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new editor and bar for each case, so that the find text, Match case, read-only mode
        // and undo history do not carry over.
        EditorWithBar e;
        c.act(e);
        EXPECT_EQ(e.Editor->CodeText(), c.text);
        if (!c.selection.isEmpty()) {
            EXPECT_EQ(e.Selection(), c.selection);
        }
    }
}

TEST(CodeEditor, ABlockKeywordIsMatchedWithItsPartner) {
    struct Case {
        const char* code;
        const char* at;      // the keyword the caret is put at: its first occurrence
        int atOccurrence;    // 0 the first, 1 the second, ...
        const char* partner; // nothing when there is no partner
        // Occurrences are counted in the plain text, comments and strings included. In the row
        // with "{ end }", the first three stand in a comment, a string and a line comment, so the
        // real partner is number 3.
        int partnerOccurrence;
    };
    const Case cases[] = {
        {"begin x; end;", "begin", 0, "end", 0},
        {"begin x; end;", "end", 0, "begin", 0},
        {"begin if a then begin b; end; c; end;", "begin", 0, "end", 1},
        {"begin if a then begin b; end; c; end;", "begin", 1, "end", 0},
        {"BEGIN x; End;", "BEGIN", 0, "End", 0},
        {"case x of 1: y; end;", "case", 0, "end", 0},
        {"try f; finally g; end;", "try", 0, "end", 0},
        {"repeat begin x; end; until y;", "repeat", 0, "until", 0},
        {"begin { end } s := 'end'; // end\r\n end;", "begin", 0, "end", 3},
        {"begin (* end *) end;", "begin", 0, "end", 1},
        {"type R = record a: Integer; case b: Boolean of True: (c: Byte); end; begin end;",
         "record", 0, "end", 0},
        {"begin x; end;", "x", 0, nullptr, 0},
        {"begin endless; end;", "endless", 0, nullptr, 0},
        {"begin x;", "begin", 0, nullptr, 0},
        {"begin a.End; end;", "begin", 0, "end", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " at " + c.at);
        const QByteArray code(c.code);
        // Each search starts one past the previous hit, the first one at 0. It respects letter
        // case, so in "begin a.End; end;" the closing "end" is occurrence 0.
        const auto nth = [&code](const char* word, int occurrence) {
            qsizetype at = -1;
            for (int i = 0; i <= occurrence; ++i)
                at = code.indexOf(word, at + 1);
            return at;
        };
        // Any place in or just after the word counts as at the word.
        const qsizetype start = nth(c.at, c.atOccurrence);
        ASSERT_GE(start, 0);
        for (qsizetype pos : {start, start + qsizetype(qstrlen(c.at))}) {
            const auto match = MatchingBlockKeyword(code, pos);
            // Covers a word that is no keyword, one that merely starts like a keyword, and a block
            // left open. The continue also keeps the code below from reading an empty result.
            if (!c.partner) {
                EXPECT_FALSE(match.has_value());
                continue;
            }
            ASSERT_TRUE(match.has_value());
            // The first range is the keyword asked about and the second its partner, whichever
            // stands earlier in the code. For "end" in "begin x; end;" that is {9, 3} and then {0,
            // 5}.
            EXPECT_EQ(match->first, (TKeywordRange{start, qsizetype(qstrlen(c.at))}));
            EXPECT_EQ(match->second, (TKeywordRange{nth(c.partner, c.partnerOccurrence),
                                                    qsizetype(qstrlen(c.partner))}));
        }
    }
}

TEST(CodeEditor, TheCaretOnABlockKeywordMarksBothEnds) {
    TCodeEditor editor;
    // Qt's repaint does nothing on a hidden widget, so moveTo relies on the editor being shown.
    editor.show();
    editor.SetCodeText(Body);
    // The editor reports a moved caret once it has updated its view.
    const auto moveTo = [&editor](int line, int index) {
        editor.setCursorPosition(line, index);
        editor.repaint();
        QApplication::processEvents();
    };
    // Index 4 lies inside the first Value, which is no block keyword.
    moveTo(1, 4);
    EXPECT_TRUE(editor.MarkedBlockKeywords().isEmpty());
    moveTo(3, 1);
    EXPECT_EQ(editor.MarkedBlockKeywords(), (QList<QPair<int, int>>{{49, 3}, {0, 5}}));
}
