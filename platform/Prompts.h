#pragma once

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

class TPrompter {
public:
    virtual ~TPrompter() = default;
    virtual void ErrorBox(const QString& text) = 0;    // error icon, one OK
    virtual void ShowMessage(const QString& text) = 0; // plain box, one OK
    // Yes/No, or Yes/No/Cancel; returns mrYes, mrNo or mrCancel.
    virtual TModalResult Confirm(const QString& text, bool withCancel) = 0;
    // Yes/No with No as the default button, for a question whose Yes destroys something, so
    // that an Enter pressed by accident keeps it. A prompter without buttons answers as Confirm.
    virtual TModalResult ConfirmDefaultNo(const QString& text) { return Confirm(text, false); }
    virtual std::optional<QString> OpenFile(const TOpenFileRequest& request) = 0;
    virtual std::optional<QString> SelectDirectory(const TDirectoryRequest& request) = 0;
    virtual std::optional<QFont> ChooseFont(const QFont& initial) = 0;
    virtual std::optional<QColor> ChooseColor(const QColor& initial) = 0;
};

// The installed prompter, else the process-wide one that shows Qt dialogs.
TPrompter& Prompter();
// Installs a prompter and returns the previous one (nullptr when the Qt prompter was active);
// nullptr restores the Qt prompter.
std::unique_ptr<TPrompter> SetPrompter(std::unique_ptr<TPrompter> prompter);

// The host filter "Desc (*.ext)|*.ext|Desc2|*.a;*.b" as Qt name filters
// {"Desc (*.ext)", "Desc2 (*.a *.b)"}: Qt reads the patterns from the parentheses, so the
// host's pattern part replaces any the description shows, and "*.*" becomes "*" (every file).
QStringList QtNameFilters(const QString& hostFilter);

// Shorthands with the wizard's wording of the three kinds of box.
inline void ErrorBox(const QString& text) {
    Prompter().ErrorBox(text);
}
inline void ShowMessage(const QString& text) {
    Prompter().ShowMessage(text);
}
inline TModalResult ConfirmYesNo(const QString& text) {
    return Prompter().Confirm(text, false);
}
inline TModalResult ConfirmYesNoDefaultNo(const QString& text) {
    return Prompter().ConfirmDefaultNo(text);
}
inline TModalResult ConfirmYesNoCancel(const QString& text) {
    return Prompter().Confirm(text, true);
}
