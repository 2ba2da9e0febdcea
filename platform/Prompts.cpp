/*
 * Puts the program's questions and messages to the user in Qt dialogs, behind a TPrompter that can
 * be replaced. Prompter() returns the installed object, or a built-in Qt one when none is
 * installed; SetPrompter() swaps the installed one and hands the previous one back to the caller.
 * Each dialog is built on the stack, run with exec() and turned into a plain result, where an
 * empty optional means that nothing was chosen. The directory dialog asks its own questions
 * through the prompter that opened it, and file filters in the host's form are converted to Qt's
 * first.
 */
#include "platform/Prompts.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QGroupBox>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>

#include <utility>

namespace {

// Boxes stack over whatever window the user is working in.
QWidget* DialogParent() {
    // The modal window comes first: a box with another parent could open behind the dialog that
    // blocks the rest.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

// Qt's font dialog has no colour: a "Color..." button joins its effects, and the sample
// shows the colour chosen.
void AddColorChoice(QFontDialog& dialog, QColor& color) {
    // The button joins Qt's own widgets, which a native dialog would not show.
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    QGroupBox* effects = nullptr;
    QLineEdit* sample = nullptr;
    // Qt gives no access to these parts, so the effects box is known by its check boxes and the
    // sample by its line edit. Either may stay null: the button then goes to the dialog's own
    // layout, and the sample is not recoloured.
    for (QGroupBox* box : dialog.findChildren<QGroupBox*>()) {
        if (!effects && !box->findChildren<QCheckBox*>().isEmpty())
            effects = box;
        else if (!sample)
            sample = box->findChild<QLineEdit*>();
    }
    auto* button = new QPushButton(QStringLiteral("&Color..."), &dialog);
    button->setObjectName(QStringLiteral("btnFontColor"));
    // Push buttons in a dialog are auto-default, so Enter could otherwise open the colour dialog
    // instead of accepting the font.
    button->setAutoDefault(false);
    const auto show = [button, sample](const QColor& c) {
        QPixmap swatch(16, 12);
        swatch.fill(c);
        button->setIcon(QIcon(swatch));
        if (sample) {
            QPalette p = sample->palette();
            p.setColor(QPalette::Text, c);
            sample->setPalette(p);
        }
    };
    show(color);
    // The colour is captured by reference: the caller's variable must outlive the dialog, and it
    // holds the last pick once exec() returns.
    QObject::connect(button, &QPushButton::clicked, &dialog, [&dialog, &color, show] {
        QColorDialog colors(color, &dialog);
        if (colors.exec() != QDialog::Accepted)
            return;
        color = colors.selectedColor();
        show(color);
    });
    if (effects && effects->layout())
        effects->layout()->addWidget(button);
    else if (dialog.layout())
        dialog.layout()->addWidget(button);
}

QString MessageTitle() {
    const QString name = QApplication::applicationDisplayName();
    return name.isEmpty() ? QStringLiteral("Kiv2") : name;
}

QString WithoutTrailingSeparator(const QString& path) {
    // cleanPath drops a trailing "/" but keeps a root directory whole.
    return QDir::cleanPath(QDir(path).absolutePath());
}

// The directory dialog of the host lets the user type a directory that does not exist yet and
// creates it after a confirmation; Qt's own refuses such a name.
class TDirectoryDialog : public QFileDialog {
public:
    TDirectoryDialog(TPrompter& prompter, const TDirectoryRequest& request, QWidget* parent)
        : QFileDialog(parent, QStringLiteral("Select Directory"), request.StartDir),
          FPrompter(prompter), FAllowCreate(request.AllowCreate) {
        setFileMode(QFileDialog::Directory);
        setOption(QFileDialog::ShowDirsOnly);
        setOption(QFileDialog::DontUseNativeDialog); // accept() must be ours
    }

    // Returning without the base call keeps the dialog open, so after a refused or failed creation
    // the user can choose again. Once mkpath() has succeeded the directory exists and Qt's own
    // check lets it pass. With creation not allowed, a missing directory goes straight to that
    // check.
    void accept() override {
        const QString path = selectedFiles().value(0);
        if (FAllowCreate && !path.isEmpty() && !QFileInfo::exists(path)) {
            const QString dir = QDir::toNativeSeparators(WithoutTrailingSeparator(path));
            if (FPrompter.Confirm(
                    QStringLiteral("The directory \"%1\" does not exist.\nCreate it?").arg(dir),
                    false, mrYes) != mrYes)
                return;
            if (!QDir().mkpath(path)) {
                FPrompter.ErrorBox(QStringLiteral("Cannot create the directory \"%1\".").arg(dir));
                return;
            }
        }
        QFileDialog::accept();
    }

private:
    TPrompter& FPrompter;
    bool FAllowCreate;
};

class TQtPrompter : public TPrompter {
public:
    void ErrorBox(const QString& text) override {
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"), text, QMessageBox::Ok,
                        DialogParent());
        box.exec();
    }

    void ShowMessage(const QString& text, const QString& detail) override {
        QMessageBox box(QMessageBox::NoIcon, MessageTitle(), text, QMessageBox::Ok, DialogParent());
        box.setInformativeText(detail);
        // A message may hold something to copy, an address or a path.
        box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        box.exec();
    }

    TModalResult Confirm(const QString& text, bool withCancel,
                         TModalResult defaultButton) override {
        QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
        if (withCancel)
            buttons |= QMessageBox::Cancel;
        QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), text, buttons,
                        DialogParent());
        // Only mrNo makes No the default; every other value, mrCancel included, gives Yes.
        box.setDefaultButton(defaultButton == mrNo ? QMessageBox::No : QMessageBox::Yes);
        // Escape or closing the box gives Cancel where offered, else No, so dismissing it does not
        // count as a Yes.
        box.setEscapeButton(withCancel ? QMessageBox::Cancel : QMessageBox::No);
        box.exec();
        switch (box.standardButton(box.clickedButton())) {
        case QMessageBox::Yes:
            return mrYes;
        case QMessageBox::No:
            return mrNo;
        // Cancel lands here, and so does a box that ended without a clicked button.
        default:
            return withCancel ? mrCancel : mrNo;
        }
    }

    std::optional<QString> OpenFile(const TOpenFileRequest& request) override {
        QFileDialog dialog(DialogParent(), request.Title, request.InitialDir);
        dialog.setAcceptMode(request.ForSaving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        // No overwrite question is asked here, even for saving; that is left to the caller.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        dialog.setFileMode(QFileDialog::AnyFile); // a new table's name is typed here too
        const QStringList filters = QtNameFilters(request.Filter);
        if (!filters.isEmpty())
            dialog.setNameFilters(filters);
        // The suffix is added only to a name without a dot: with ".pas", "Unit1" becomes
        // "Unit1.pas", while "my.unit" stays as it is. The leading dot is dropped here because one
        // is put in when the path is completed below.
        QString ext = request.DefaultExt;
        if (ext.startsWith(u'.'))
            ext.remove(0, 1);
        dialog.setDefaultSuffix(ext);
        if (!request.FileName.isEmpty())
            dialog.selectFile(request.FileName);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        QString path = dialog.selectedFiles().first();
        // Native dialogs may ignore the default suffix.
        if (!ext.isEmpty() && !QFileInfo(path).fileName().contains(u'.'))
            path += u'.' + ext;
        return path;
    }

    std::optional<QString> SelectDirectory(const TDirectoryRequest& request) override {
        TDirectoryDialog dialog(*this, request, DialogParent());
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return WithoutTrailingSeparator(dialog.selectedFiles().first());
    }

    std::optional<TFontChoice> ChooseFont(const TFontChoice& initial) override {
        QFontDialog dialog(initial.Font, DialogParent());
        // The button changes this local copy, so a cancelled dialog drops the new colour along
        // with the font.
        QColor color = initial.Color;
        AddColorChoice(dialog, color);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return TFontChoice{dialog.selectedFont(), color};
    }

    std::optional<QColor> ChooseColor(const QColor& initial) override {
        QColorDialog dialog(initial, DialogParent());
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.selectedColor();
    }
};

std::unique_ptr<TPrompter>& Installed() {
    static std::unique_ptr<TPrompter> installed;
    return installed;
}

} // namespace

TPrompter& Prompter() {
    if (auto& installed = Installed())
        return *installed;
    static TQtPrompter qtPrompter;
    return qtPrompter;
}

// Passing nullptr brings back the Qt prompter. A reference obtained earlier from Prompter() stays
// valid only as long as the caller keeps the returned object alive.
std::unique_ptr<TPrompter> SetPrompter(std::unique_ptr<TPrompter> prompter) {
    return std::exchange(Installed(), std::move(prompter));
}

// Takes description and pattern in pairs: "Pascal file (*.pas)|*.pas|All files (*.*)|*.*" gives
// "Pascal file (*.pas)" and "All files (*)". The bracketed patterns at the end of a description
// are removed first, or they would appear twice.
QStringList QtNameFilters(const QString& hostFilter) {
    static const QRegularExpression trailingPatterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    QStringList result;
    const QStringList parts = hostFilter.split(u'|');
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        // value() yields an empty string when the last description has no pattern after it; that
        // entry then gets "*".
        const QString patternPart = parts.value(i + 1).trimmed();
        if (description.isEmpty() && patternPart.isEmpty())
            continue;
        description.remove(trailingPatterns);
        QStringList patterns;
        for (const QString& pattern : patternPart.split(u';', Qt::SkipEmptyParts)) {
            // As a Qt wildcard "*.*" would match only names with a dot, so it becomes "*" to keep
            // files without an extension visible.
            const QString p = pattern.trimmed();
            if (!p.isEmpty())
                patterns << (p == QLatin1String("*.*") ? QStringLiteral("*") : p);
        }
        if (patterns.isEmpty())
            patterns << QStringLiteral("*");
        // A pair without a description is named by its patterns: "|*.pas;*.inc" gives "*.pas *.inc
        // (*.pas *.inc)".
        if (description.isEmpty())
            description = patterns.join(u' ');
        result << description + QStringLiteral(" (") + patterns.join(u' ') + u')';
    }
    return result;
}
