#pragma once

#include "platform/Prompts.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

#include <deque>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

// Readable failure messages for Qt texts: "C:\Comp\" rather than a dump of 2-byte objects.
void PrintTo(const QString& text, std::ostream* os);
void PrintTo(const QStringList& texts, std::ostream* os);

// A prompter for tests: it answers from scripted answers, one queue per kind of prompt, in the
// order they were scripted, and records every prompt it was asked. A prompt without a scripted
// answer is recorded, fails the running test (naming the prompt's text) and gets a safe answer:
// No (Cancel on a Yes/No/Cancel box) or no file, directory, font or colour. Nothing ever waits
// for a user.
//
//     ScopedPrompter prompts;
//     prompts->AnswerConfirm(mrYes).AnswerOpenFile(dir + "/Widget.DB");
//     frm.btnNewClick();
//     EXPECT_EQ(prompts->Texts(PromptKind::Confirm), QStringList{"Replace it?"});

enum class PromptKind { Error, Message, Confirm, OpenFile, Directory, Font, Color };

const char* PromptKindName(PromptKind kind);

struct AskedPrompt {
    PromptKind Kind = PromptKind::Message;
    QString Text;            // the message; the title of an OpenFile; the start of a Directory
    QString Detail;          // ShowMessage: the text under the message
    bool WithCancel = false; // Confirm: Yes/No/Cancel rather than Yes/No
    TModalResult DefaultButton = mrNone; // Confirm: the button Enter presses
    TOpenFileRequest OpenFile;
    TDirectoryRequest Directory;
    QFont Font;   // the font a font dialog started from
    QColor Color; // the colour a colour or font dialog started from
};

class ScriptedPrompter : public TPrompter {
public:
    ScriptedPrompter& AnswerConfirm(TModalResult answer);
    ScriptedPrompter& AnswerOpenFile(std::optional<QString> path);
    ScriptedPrompter& AnswerDirectory(std::optional<QString> path);
    // A font answered without a colour keeps the colour the dialog started from.
    ScriptedPrompter& AnswerFont(std::optional<QFont> font,
                                 std::optional<QColor> color = std::nullopt);
    ScriptedPrompter& AnswerColor(std::optional<QColor> color);

    const std::vector<AskedPrompt>& Asked() const { return FAsked; }
    QStringList Texts() const; // of every prompt, in the order asked
    QStringList Texts(PromptKind kind) const;
    int Count(PromptKind kind) const;
    int Count() const { return static_cast<int>(FAsked.size()); }
    // The last prompt asked; fails the test when nothing was asked.
    const AskedPrompt& Last() const;
    // Scripted answers not used yet, e.g. "Confirm: Yes", in scripted order per kind.
    QStringList Unused() const;
    void Clear();        // forgets what was asked
    void ClearAnswers(); // drops the answers not used yet

    void ErrorBox(const QString& text) override;
    void ShowMessage(const QString& text, const QString& detail) override;
    TModalResult Confirm(const QString& text, bool withCancel, TModalResult defaultButton) override;
    std::optional<QString> OpenFile(const TOpenFileRequest& request) override;
    std::optional<QString> SelectDirectory(const TDirectoryRequest& request) override;
    std::optional<TFontChoice> ChooseFont(const TFontChoice& initial) override;
    std::optional<QColor> ChooseColor(const QColor& initial) override;

private:
    AskedPrompt& Record(PromptKind kind, const QString& text);
    void ReportUnanswered(const AskedPrompt& prompt) const;

    std::vector<AskedPrompt> FAsked;
    std::deque<TModalResult> FConfirms;
    std::deque<std::optional<QString>> FFiles;
    std::deque<std::optional<QString>> FDirectories;
    struct FontAnswer {
        QFont Font;
        std::optional<QColor> Color;
    };
    std::deque<std::optional<FontAnswer>> FFonts;
    std::deque<std::optional<QColor>> FColors;
};

// Installs a fresh ScriptedPrompter for its lifetime and then restores the previous prompter.
// On destruction it fails the test when scripted answers were left unused (a prompt the test
// expected never came); call ClearAnswers() first where that is intended.
class ScopedPrompter {
public:
    ScopedPrompter();
    ~ScopedPrompter();
    ScopedPrompter(const ScopedPrompter&) = delete;
    ScopedPrompter& operator=(const ScopedPrompter&) = delete;

    ScriptedPrompter& Get() const { return *FPrompter; }
    ScriptedPrompter* operator->() const { return FPrompter; }
    ScriptedPrompter& operator*() const { return *FPrompter; }

private:
    explicit ScopedPrompter(std::unique_ptr<ScriptedPrompter> prompter);

    ScriptedPrompter* FPrompter; // owned by the prompt seam while installed
    TScopedPrompter FInstall;
};
