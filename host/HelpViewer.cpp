/*
 * Shows help pages from the program's resources in a window of their own, with a find bar under
 * the page. ShowPage checks that the page exists, loads it, places the window if it was hidden and
 * brings it to the front. Typing, Enter and the arrow buttons go through Find, which moves the
 * browser's text cursor to the match, and MarkFound, which colours the edit by the result. That
 * cursor is the only search state, so a new search sets out from the last match.
 */
#include "host/HelpViewer.h"

#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QScreen>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

// The host library is linked statically, so its resource must be named before use; this
// stays outside any namespace, as the resource initialiser requires.
static void InitHelpResource() {
    Q_INIT_RESOURCE(help);
}

namespace {

constexpr int PreferredWidth = 640;
constexpr int PreferredHeight = 560;

} // namespace

// Qt::Window makes this a top-level window even with a parent, which still owns it and guides its
// placement.
THelpViewer::THelpViewer(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("HelpViewer"));
    setWindowTitle(QStringLiteral("Kiv2 Help"));
    // Closing only hides the window, so the same object can be shown again by ShowPage.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Browser = new QTextBrowser(this);
    Browser->setObjectName(QStringLiteral("Browser"));
    Browser->setOpenExternalLinks(true);
    layout->addWidget(Browser, 1);

    FindBar = new QWidget(this);
    FindBar->setObjectName(QStringLiteral("FindBar"));
    auto* bar = new QHBoxLayout(FindBar);
    bar->setContentsMargins(6, 4, 6, 4);
    auto* label = new QLabel(QStringLiteral("&Find:"), FindBar);
    FindEdit = new QLineEdit(FindBar);
    FindEdit->setObjectName(QStringLiteral("FindEdit"));
    FindEdit->setClearButtonEnabled(true);
    label->setBuddy(FindEdit);
    auto* previous = new QToolButton(FindBar);
    previous->setArrowType(Qt::UpArrow);
    previous->setToolTip(QStringLiteral("Previous match (Shift+Enter)"));
    auto* next = new QToolButton(FindBar);
    next->setArrowType(Qt::DownArrow);
    next->setToolTip(QStringLiteral("Next match (Enter)"));
    auto* close = new QToolButton(FindBar);
    close->setText(QStringLiteral("\u00D7"));
    close->setAutoRaise(true);
    close->setToolTip(QStringLiteral("Close the find bar (Escape)"));
    bar->addWidget(label);
    bar->addWidget(FindEdit, 1);
    bar->addWidget(previous);
    bar->addWidget(next);
    bar->addWidget(close);
    layout->addWidget(FindBar);
    FindBar->hide();

    // Typing looks for the text from where the last match began, as the user refines it.
    connect(FindEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        // A search starts behind the selected match. With "co" found at 10 to 12, typing "com" has
        // to start at 10 again, or the match under the cursor would be skipped.
        QTextCursor cursor = Browser->textCursor();
        cursor.setPosition(cursor.selectionStart());
        Browser->setTextCursor(cursor);
        // Find returns false for an empty text; an emptied edit must not look like a failed
        // search.
        MarkFound(text.isEmpty() || Find(text));
    });
    connect(FindEdit, &QLineEdit::returnPressed, this, [this] {
        // returnPressed does not carry the modifiers, so the keyboard state is asked for Shift.
        const bool backwards = QGuiApplication::keyboardModifiers() & Qt::ShiftModifier;
        MarkFound(Find(FindEdit->text(), backwards));
    });
    connect(next, &QToolButton::clicked, this, [this] { MarkFound(Find(FindEdit->text())); });
    connect(previous, &QToolButton::clicked, this,
            [this] { MarkFound(Find(FindEdit->text(), true)); });
    connect(close, &QToolButton::clicked, this, [this] {
        FindBar->hide();
        Browser->setFocus();
    });
    resize(PreferredWidth, PreferredHeight);
}

bool THelpViewer::ShowPage(const QString& resourcePath) {
    // Has to come before the existence test, which cannot see the page until the resource is
    // registered.
    InitHelpResource();
    if (!QFile::exists(resourcePath))
        return false;
    QUrl url;
    url.setScheme(QStringLiteral("qrc"));
    // The file form ":/page.html" becomes the URL "qrc:/page.html": the scheme stands in for the
    // colon.
    url.setPath(resourcePath.startsWith(u':') ? resourcePath.mid(1) : resourcePath);
    Browser->setSource(url);
    // A window that is already open stays where the user put it.
    if (!isVisible())
        PlaceOnScreen();
    show();
    raise();
    activateWindow();
    return true;
}

void THelpViewer::PlaceOnScreen() {
    // Beside the window it belongs to when there is room, else over it; always wholly within
    // that window's screen.
    const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The frame the window system adds is not known before the window is shown: room is
    // kept for it.
    constexpr int FrameWidth = 16;
    constexpr int FrameHeight = 48;
    // On a screen of 1920 by 1080 at 0,0 this leaves 1904 by 1032, so right() is 1903 and bottom()
    // 1031.
    const QRect area = screen->availableGeometry().adjusted(0, 0, -FrameWidth, -FrameHeight);
    const int width = std::min(PreferredWidth, area.width());
    const int height = std::min(PreferredHeight, area.height());
    resize(width, height);
    QPoint at = area.center() - QPoint(width / 2, height / 2);
    if (owner && owner->isVisible()) {
        const QRect frame = owner->frameGeometry();
        // With those numbers an owner ending at x 1000 has room, as 1000 + 16 + 640 is below 1903,
        // and the window goes to x 1001. One ending at 1300 comes to 1956 and is covered instead.
        if (frame.right() + FrameWidth + width < area.right())
            at = QPoint(frame.right() + 1, frame.top());
        else
            at = frame.center() - QPoint(width / 2, height / 2);
    }
    // Without std::max the upper bound could fall below the lower one, which std::clamp does not
    // allow: when the width fills the area, right() - width is left() - 1.
    at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - width)));
    at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - height)));
    move(at);
}

bool THelpViewer::Find(const QString& text, bool backwards) {
    if (text.isEmpty())
        return false;
    const QTextDocument::FindFlags flags =
        backwards ? QTextDocument::FindBackward : QTextDocument::FindFlags();
    // A hit selects the match and scrolls to it; a miss leaves the cursor in place.
    if (Browser->find(text, flags))
        return true;
    // Round the end of the page, once.
    QTextCursor cursor = Browser->textCursor();
    // The second search covers the whole page from its far end, so a sole match is found again. If
    // it fails too, the cursor stays at that end.
    cursor.movePosition(backwards ? QTextCursor::End : QTextCursor::Start);
    Browser->setTextCursor(cursor);
    return Browser->find(text, flags);
}

void THelpViewer::ShowFindBar() {
    FindBar->show();
    FindEdit->setFocus();
    // Typing then replaces the previous search text.
    FindEdit->selectAll();
}

void THelpViewer::MarkFound(bool found) {
    QPalette p = FindEdit->palette();
    // The normal colours come from the viewer's palette, since the edit's own may still hold the
    // pink of a miss. Black text keeps the pink readable under a dark theme.
    p.setColor(QPalette::Base, found ? palette().color(QPalette::Base) : QColor(255, 200, 200));
    p.setColor(QPalette::Text, found ? palette().color(QPalette::Text) : QColor(Qt::black));
    FindEdit->setPalette(p);
}

void THelpViewer::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Find)) {
        ShowFindBar();
        return;
    }
    // Only focus inside the bar makes Escape hide it; with the focus in the page, the window
    // closes even while the bar is open.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Escape first leaves the find bar, then closes the window.
        if (FindBar->isVisible() && FindBar->isAncestorOf(focusWidget())) {
            FindBar->hide();
            Browser->setFocus();
        } else {
            close();
        }
        return;
    }
    QWidget::keyPressEvent(event);
}
