#include "dialogs/AboutKiv.h"

#include "platform/Prompts.h"
#include "platform/Registry.h"
#include "wizard/ProgramIcon.h"
#include "wizard/SettingsKeys.h"

#include <QDesktopServices>
#include <QFont>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QUrl>

TAboutBox* AboutBox = nullptr;

namespace {

constexpr int ClientWidth = 298;
constexpr int ClientHeight = 153;
constexpr int IconSize = 33;

QLabel* NewBoldLabel(QWidget* parent, const QString& text, const QColor& color) {
    auto* label = new QLabel(text, parent);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
    return label;
}

// Whether the desktop names a program for mailto links. Where it cannot be asked, the
// desktop's own handling of the link decides.
bool DesktopHasMailProgram() {
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty())
        return true;
    QProcess query;
    query.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"),
                          QStringLiteral("x-scheme-handler/mailto")});
    if (!query.waitForFinished(3000)) {
        query.kill();
        query.waitForFinished();
        return true;
    }
    return !query.readAllStandardOutput().trimmed().isEmpty();
}

} // namespace

TAboutBox::TAboutBox(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About Kiv2"));
    setFixedSize(ClientWidth, ClientHeight);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    panelAbout = new QFrame(this);
    panelAbout->setObjectName(QStringLiteral("panelAbout"));
    panelAbout->setFrameShape(QFrame::Panel);
    panelAbout->setFrameShadow(QFrame::Sunken);
    panelAbout->setGeometry(8, 8, 282, 97);

    ProgramIcon = new QLabel(panelAbout);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    ProgramIcon->setScaledContents(true);
    ProgramIcon->setPixmap(ProgramIconPixmap(64));
    ProgramIcon->setGeometry(8, 8, IconSize, IconSize);

    ProductName = NewBoldLabel(panelAbout, QStringLiteral("Kiv - Kivwright"), QColor(0, 0, 128));
    ProductName->setObjectName(QStringLiteral("ProductName"));
    ProductName->setGeometry(88, 16, 180, 20);

    Version = NewBoldLabel(panelAbout, QStringLiteral("Version 2.00"), QColor(128, 0, 128));
    Version->setObjectName(QStringLiteral("Version"));
    Version->setGeometry(88, 48, 180, 20);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    OKButton->setGeometry(16, 116, 75, 25);
    connect(OKButton, &QPushButton::clicked, this, [this] { done(mrOk); });

    btnMail = new QPushButton(QStringLiteral("Send Author E-Mail"), this);
    btnMail->setObjectName(QStringLiteral("btnMail"));
    btnMail->setAutoDefault(false);
    btnMail->setGeometry(136, 116, 145, 25);
    connect(btnMail, &QPushButton::clicked, this, [this] { btnMailClick(btnMail); });

    // Centred on the screen, not over the owner; an explicit move keeps Qt from re-centring.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(ClientWidth / 2, ClientHeight / 2));
}

void TAboutBox::btnMailClick(QObject*) {
    const TRegIniFile store(kiv2settings::KeyPath);
    const QString address = store.ReadString(kiv2settings::Section, kiv2settings::AuthorEMail,
                                             kiv2settings::AuthorEMailDefault);
    // The desktop's own mail handler; nothing passes through a shell. Without one, the
    // address is shown so that the user can copy it.
    const bool opened = DesktopHasMailProgram() &&
                        QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + address));
    if (!opened)
        ShowMessage(QStringLiteral("No mail program is set up on this computer. "
                                   "The author's address is:\n\n%1")
                        .arg(address));
}
