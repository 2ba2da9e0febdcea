#pragma once

#include "platform/ScopedInstall.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// Every question the wizard asks the user goes through one prompter: message boxes and the
// common file, directory, font and colour dialogs. The program installs real Qt dialogs;
// tests install a scripted prompter that answers in order and records what was asked.

enum TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

struct TOpenFileRequest {
    QString Title;
    QString Filter;     // host filter syntax: "Description (*.ext)|*.ext"
    QString DefaultExt; // without or with the leading dot
    QString InitialDir;
    QString FileName;
    bool ForSaving = false; // a save dialog; the caller asks before replacing a file
};

struct TDirectoryRequest {
    QString StartDir;
    bool AllowCreate = true; // the user may type a new directory and have it created
};
// The chosen directory comes back without a trailing separator (except a root directory).

// The font dialog's choice: the font and the colour it is drawn in.
struct TFontChoice {
    QFont Font;
    QColor Color;
};

class TPrompter {
public:
    virtual ~TPrompter() = default;
    virtual void ErrorBox(const QString& text) = 0; // error icon, one OK
    // Plain box, one OK; a detail (the reason behind the message) shows under the message.
    virtual void ShowMessage(const QString& text, const QString& detail) = 0;
    // Yes/No, or Yes/No/Cancel; defaultButton (mrYes or mrNo) is the one Enter presses.
    // Returns mrYes, mrNo or mrCancel.
    virtual TModalResult Confirm(const QString& text, bool withCancel,
                                 TModalResult defaultButton) = 0;
    virtual std::optional<QString> OpenFile(const TOpenFileRequest& request) = 0;
    virtual std::optional<QString> SelectDirectory(const TDirectoryRequest& request) = 0;
    virtual std::optional<TFontChoice> ChooseFont(const TFontChoice& initial) = 0;
    virtual std::optional<QColor> ChooseColor(const QColor& initial) = 0;
};

// The installed prompter, else the process-wide one that shows Qt dialogs.
TPrompter& Prompter();
// Installs a prompter and returns the previous one (nullptr when the Qt prompter was active);
// nullptr restores the Qt prompter.
std::unique_ptr<TPrompter> SetPrompter(std::unique_ptr<TPrompter> prompter);
using TScopedPrompter = TScopedInstall<std::unique_ptr<TPrompter>, SetPrompter>;

// The host filter "Desc (*.ext)|*.ext|Desc2|*.a;*.b" as Qt name filters
// {"Desc (*.ext)", "Desc2 (*.a *.b)"}: Qt reads the patterns from the parentheses, so the
// host's pattern part replaces any the description shows, and "*.*" becomes "*" (every file).
QStringList QtNameFilters(const QString& hostFilter);

// Shorthands with the wizard's wording of the three kinds of box.
inline void ErrorBox(const QString& text) {
    Prompter().ErrorBox(text);
}
inline void ShowMessage(const QString& text, const QString& detail = QString()) {
    Prompter().ShowMessage(text, detail);
}
// A question whose Yes destroys something (a project, a declaration) passes mrNo, so that an
// accidental Enter keeps it.
inline TModalResult ConfirmYesNo(const QString& text, TModalResult defaultButton = mrYes) {
    return Prompter().Confirm(text, false, defaultButton);
}
inline TModalResult ConfirmYesNoCancel(const QString& text, TModalResult defaultButton = mrYes) {
    return Prompter().Confirm(text, true, defaultButton);
}
