#include "dialogs/AboutKiv.h"

#include "platform/Prompts.h"
#include "platform/Registry.h"
#include "wizard/SettingsKeys.h"

#include <QDesktopServices>
#include <QFont>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QUrl>

#include <cmath>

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

} // namespace

QPixmap ProgramIconPixmap(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 32.0, size / 32.0);

    // The form: a grey window with a navy caption.
    p.setPen(QPen(QColor(64, 64, 64), 1));
    p.setBrush(QColor(212, 208, 200));
    p.drawRect(QRectF(1.5, 3.5, 26, 25));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 128));
    p.drawRect(QRectF(2, 4, 25, 5));

    // An edit box.
    p.setPen(QPen(QColor(96, 96, 96), 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4.5, 11.5, 20, 5));

    // A raised button.
    p.setBrush(QColor(236, 233, 216));
    p.drawRect(QRectF(4.5, 19.5, 11, 6));
    p.setPen(QPen(Qt::white, 1));
    p.drawLine(QPointF(5.5, 20.5), QPointF(14.5, 20.5));

    // A ticked check box.
    p.setPen(QPen(QColor(96, 96, 96), 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(18.5, 19.5, 6, 6));
    p.setPen(QPen(QColor(0, 128, 0), 1.5));
    p.drawPolyline(QPolygonF({QPointF(19.5, 22.5), QPointF(21, 24.5), QPointF(24, 20.5)}));

    // The spark: the component that is being made.
    QPainterPath star;
    const QPointF c(26, 8);
    for (int i = 0; i < 8; ++i) {
        const double r = (i % 2 == 0) ? 6.0 : 2.2;
        const double a = 3.14159265358979 / 4 * i;
        const QPointF pt(c.x() + r * std::sin(a), c.y() - r * std::cos(a));
        if (i == 0)
            star.moveTo(pt);
        else
            star.lineTo(pt);
    }
    star.closeSubpath();
    p.setPen(QPen(QColor(128, 0, 128), 0.8));
    p.setBrush(QColor(255, 204, 0));
    p.drawPath(star);
    return pixmap;
}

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
    const TRegIniFile store(QString::fromLatin1(kiv2settings::KeyPath));
    const QString address = store.ReadString(QString::fromLatin1(kiv2settings::Section),
                                             QString::fromLatin1(kiv2settings::AuthorEMail),
                                             QString::fromLatin1(kiv2settings::AuthorEMailDefault));
    // The desktop's own mail handler; nothing passes through a shell.
    QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + address));
}
