// The help window: on the screen, closed by Escape, searched through its find bar.
#include "host/HelpViewer.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QTextBrowser>
#include <QTextCursor>

#include <gtest/gtest.h>

namespace {

// Drives a real help viewer with key events sent straight to its widgets. sendEvent returns only
// after the event is handled, so each result can be checked on the next line. The tests load the
// user guide with ShowPage, which also makes the window visible, before they press keys, search or
// measure the window.
void Press(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
           const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(target, &release);
}

// Key code 0 names no key; the line edit inserts the text that the event carries, one character
// per press.
void Type(QLineEdit* edit, const QString& text) {
    for (const QChar c : text)
        Press(edit, 0, Qt::NoModifier, QString(c));
}

} // namespace

TEST(HelpViewer, EscapeLeavesTheFindBarFirstAndThenClosesTheWindow) {
    THelpViewer viewer;
    ASSERT_TRUE(viewer.ShowPage(QString::fromLatin1(UserGuideResource)));
    ASSERT_TRUE(viewer.isVisible());
    EXPECT_FALSE(viewer.FindBar->isVisible());

    Press(viewer.Browser, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(viewer.FindBar->isVisible());
    viewer.FindEdit->setFocus();
    Press(viewer.FindEdit, Qt::Key_Escape);
    EXPECT_FALSE(viewer.FindBar->isVisible());
    EXPECT_TRUE(viewer.isVisible());

    Press(viewer.Browser, Qt::Key_Escape);
    EXPECT_FALSE(viewer.isVisible());
}

TEST(HelpViewer, TheFindBarFindsWhatIsTypedAndGoesRoundThePage) {
    THelpViewer viewer;
    ASSERT_TRUE(viewer.ShowPage(QString::fromLatin1(UserGuideResource)));
    Press(viewer.Browser, Qt::Key_F, Qt::ControlModifier);
    Type(viewer.FindEdit, QStringLiteral("Std Events"));
    EXPECT_EQ(viewer.FindEdit->text(), QStringLiteral("Std Events"));
    // Typing alone has to select the match, with no Enter. Both sides are in lower case because
    // the search ignores case.
    EXPECT_EQ(viewer.Browser->textCursor().selectedText().toLower(), QStringLiteral("std events"));

    // Every match, then round to the first again.
    const int first = viewer.Browser->textCursor().selectionStart();
    int matches = 1;
    // Find goes on from the current selection. With three matches the count goes 1, 2, 3, and the
    // next call lands on the first again and ends the loop. The limit of 100 stops a search that
    // never comes back.
    while (viewer.Find(QStringLiteral("Std Events")) &&
           viewer.Browser->textCursor().selectionStart() != first && matches < 100)
        ++matches;
    // Tells a real return to the start from a loop that ended because Find failed or the limit was
    // reached.
    EXPECT_EQ(viewer.Browser->textCursor().selectionStart(), first);
    EXPECT_EQ(matches, viewer.Browser->toPlainText().count(QStringLiteral("Std Events"),
                                                           Qt::CaseInsensitive));

    EXPECT_FALSE(viewer.Find(QStringLiteral("no such words in the guide")));
    EXPECT_FALSE(viewer.Find(QString()));
}

TEST(HelpViewer, OpensWhollyOnTheScreenOfTheWindowItBelongsTo) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect area = screen->availableGeometry();
    // Owners at the screen's corners, where the help window would reach past the edge.
    for (const QPoint corner : {area.topLeft(), area.bottomRight() - QPoint(200, 150),
                                QPoint(area.right() - 200, area.top())}) {
        SCOPED_TRACE(QStringLiteral("%1,%2").arg(corner.x()).arg(corner.y()).toStdString());
        QWidget owner;
        owner.setGeometry(QRect(corner, QSize(200, 150)));
        owner.show();
        // The owner is its parent and deletes it at the end of each round, so there is no delete
        // here.
        auto* viewer = new THelpViewer(&owner);
        ASSERT_TRUE(viewer->ShowPage(QString::fromLatin1(UserGuideResource)));
        // frameGeometry counts the title bar and borders as well, which geometry would leave out.
        EXPECT_TRUE(area.contains(viewer->frameGeometry()))
            << viewer->geometry().x() << "," << viewer->geometry().y() << " " << viewer->width()
            << "x" << viewer->height();
    }
}
