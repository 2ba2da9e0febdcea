/*
 * Builds the About dialog and handles its mail button. The constructor makes a sunken panel with
 * the icon and two coloured texts, puts the buttons below it and fixes the size last, once the
 * layouts hold their contents. A click on the mail button reads the author's address from the
 * settings, checks for a mail program and hands a mailto link to the desktop; if either step
 * fails, the address is shown in a message instead.
 */
#include "dialogs/AboutKiv.h"

#include "core/SettingsKeys.h"
#include "dialogs/DialogKeys.h"
#include "dialogs/DialogLayout.h"
#include "platform/ProgramIcon.h"
#include "platform/Prompts.h"
#include "platform/Registry.h"

#include <QDesktopServices>
#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>

// Starts as null; the constructor does not set it, so creating a dialog leaves it unchanged.
TAboutBox* AboutBox = nullptr;

namespace {

constexpr int ClientWidth = 298;
constexpr int ClientHeight = 153;
constexpr int IconSize = 33;

// Font and palette are changed as copies and set back, so bold and colour affect this label alone.
// The parent owns the label and deletes it.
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
    // Also false when the program could not be started. The wait blocks the user interface, for at
    // most three seconds here.
    if (!query.waitForFinished(3000)) {
        query.kill();
        // The killed process must have ended before query goes out of scope, since a QProcess must
        // not be destroyed while running.
        query.waitForFinished();
        return true;
    }
    // An empty answer means that no default handler is set; trimming keeps a lone newline from
    // counting as a name.
    return !query.readAllStandardOutput().trimmed().isEmpty();
}

} // namespace

TAboutBox::TAboutBox(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About Kiv2"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    panelAbout = new QFrame(this);
    panelAbout->setObjectName(QStringLiteral("panelAbout"));
    panelAbout->setFrameShape(QFrame::Panel);
    panelAbout->setFrameShadow(QFrame::Sunken);

    ProgramIcon = new QLabel(panelAbout);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    // The 64-pixel pixmap is scaled down to the label's fixed 33 by 33.
    ProgramIcon->setScaledContents(true);
    ProgramIcon->setPixmap(ProgramIconPixmap(64));
    ProgramIcon->setFixedSize(IconSize, IconSize);

    ProductName = NewBoldLabel(panelAbout, QStringLiteral("Kiv - Kivwright"), QColor(0, 0, 128));
    ProductName->setObjectName(QStringLiteral("ProductName"));

    Version = NewBoldLabel(panelAbout, QStringLiteral("Version 2.00"), QColor(128, 0, 128));
    Version->setObjectName(QStringLiteral("Version"));

    // The icon in the panel's top left corner, the two texts beside it, one above the other.
    auto* panelLayout = new QGridLayout(panelAbout);
    panelLayout->setContentsMargins(8, 8, 8, 8);
    panelLayout->setHorizontalSpacing(40);
    panelLayout->addWidget(ProgramIcon, 0, 0, 2, 1, Qt::AlignLeft | Qt::AlignTop);
    panelLayout->addWidget(ProductName, 0, 1);
    panelLayout->addWidget(Version, 1, 1);
    panelLayout->setColumnStretch(1, 1);
    // Row 2 holds no widget and takes the spare height, which keeps both texts together at the
    // top.
    panelLayout->setRowStretch(2, 1);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    connect(OKButton, &QPushButton::clicked, this, [this] { done(mrOk); });

    btnMail = new QPushButton(QStringLiteral("Send Author E-Mail"), this);
    btnMail->setObjectName(QStringLiteral("btnMail"));
    connect(btnMail, &QPushButton::clicked, this, [this] { btnMailClick(btnMail); });
    SetDialogKeys(*this, *OKButton, {btnMail});

    auto* buttons = new QHBoxLayout;
    buttons->addSpacing(8);
    buttons->addWidget(OKButton);
    buttons->addStretch(1);
    buttons->addWidget(btnMail);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 12);
    column->addWidget(panelAbout, 1);
    column->addLayout(buttons);

    // The design size, or what the fonts need when they need more.
    FixSizeAndCentre(*this, QSize(ClientWidth, ClientHeight));
}

void TAboutBox::btnMailClick(QObject*) {
    // Read at each click, so a changed address is used without reopening the dialog.
    const TRegIniFile store(kiv2settings::KeyPath);
    const QString address = store.ReadString(kiv2settings::Section, kiv2settings::AuthorEMail,
                                             kiv2settings::AuthorEMailDefault);
    // The desktop's own mail handler; nothing passes through a shell. Without one, the
    // address is shown so that the user can copy it.
    const bool opened = DesktopHasMailProgram() &&
                        QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + address));
    // Reached with false when no handler is named, in which case openUrl is not called, or when
    // openUrl itself reports failure.
    if (!opened)
        ShowMessage(QStringLiteral("No mail program is set up on this computer. "
                                   "The author's address is:\n\n%1")
                        .arg(address));
}
