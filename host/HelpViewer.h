#pragma once

#include <QUrl>
#include <QWidget>

class QLineEdit;
class QTextBrowser;

// The wizard's user guide, from the help resource compiled into the host; the application
// object shows it for WizardHelpFile (platform/Application.h).
inline constexpr const char* UserGuideResource = ":/help/help/Kiv2.html";

// A plain window that shows one help page; links within the guide are followed in place.
// It opens on the screen of the window it belongs to, Escape closes it, and Ctrl+F opens a
// find bar below the page (Enter finds the next match, Shift+Enter the previous one).
class THelpViewer : public QWidget {
    Q_OBJECT
public:
    explicit THelpViewer(QWidget* parent = nullptr);

    // Shows the page; false (and nothing shown) when the resource is missing.
    bool ShowPage(const QString& resourcePath);

    // Looks for the text from the selection on, wrapping around the page; false when the page
    // does not hold it.
    bool Find(const QString& text, bool backwards = false);
    void ShowFindBar();

    QTextBrowser* Browser;
    QWidget* FindBar;
    QLineEdit* FindEdit;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void PlaceOnScreen();
    void MarkFound(bool found);
};
