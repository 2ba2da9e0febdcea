#include "host/HelpViewer.h"

#include <QFile>
#include <QTextBrowser>
#include <QVBoxLayout>

// The host library is linked statically, so its resource must be named before use; this
// stays outside any namespace, as the resource initialiser requires.
static void InitHelpResource() {
    Q_INIT_RESOURCE(help);
}

THelpViewer::THelpViewer(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("HelpViewer"));
    setWindowTitle(QStringLiteral("Kiv2 Help"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Browser = new QTextBrowser(this);
    Browser->setObjectName(QStringLiteral("Browser"));
    Browser->setOpenExternalLinks(true);
    layout->addWidget(Browser);
    resize(640, 560);
}

bool THelpViewer::ShowPage(const QString& resourcePath) {
    InitHelpResource();
    if (!QFile::exists(resourcePath))
        return false;
    QUrl url;
    url.setScheme(QStringLiteral("qrc"));
    url.setPath(resourcePath.startsWith(u':') ? resourcePath.mid(1) : resourcePath);
    Browser->setSource(url);
    show();
    raise();
    activateWindow();
    return true;
}
