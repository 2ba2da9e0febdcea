#pragma once

#include <QUrl>
#include <QWidget>

class QTextBrowser;

// The wizard's user guide, from the help resource compiled into the host; the application
// object shows it for WizardHelpFile (platform/Application.h).
inline constexpr const char* UserGuideResource = ":/help/help/Kiv2.html";

// A plain window that shows one help page; links within the guide are followed in place.
class THelpViewer : public QWidget {
    Q_OBJECT
public:
    explicit THelpViewer(QWidget* parent = nullptr);

    // Shows the page; false (and nothing shown) when the resource is missing.
    bool ShowPage(const QString& resourcePath);

    QTextBrowser* Browser;
};
