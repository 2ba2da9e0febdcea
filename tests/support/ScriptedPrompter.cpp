/*
 * Stands in for the user's side of every prompt. A prompt method first records what it was asked,
 * then pops the next answer from the queue of its own kind; with the queue empty it reports a test
 * failure and returns a fallback. Error boxes and messages need no answer and are only recorded.
 * Because the queues are separate, the order of answers matters only within one kind.
 * ScopedPrompter installs the prompter and reports leftover answers when it goes out of scope.
 */
#include "support/ScriptedPrompter.h"

#include <gtest/gtest.h>

namespace {

QString ConfirmName(TModalResult answer) {
    switch (answer) {
    case mrYes:
        return QStringLiteral("Yes");
    case mrNo:
        return QStringLiteral("No");
    case mrCancel:
        return QStringLiteral("Cancel");
    default:
        // Other results are shown as their number, so an unexpected answer can still be told apart
        // in the failure text.
        return QString::number(answer);
    }
}

QString PathName(const std::optional<QString>& path) {
    return path ? QStringLiteral("\"%1\"").arg(*path) : QStringLiteral("(cancelled)");
}

// An empty result means that nothing was scripted. For queues whose elements are themselves
// optional, a scripted cancel comes back as a filled outer optional holding an empty inner one, so
// callers must test the outer level first.
template <class T> std::optional<T> Pop(std::deque<T>& queue) {
    if (queue.empty())
        return std::nullopt;
    T value = std::move(queue.front());
    queue.pop_front();
    return value;
}

} // namespace

void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

// Two texts a and b print as {"a", "b"}, and an empty list prints as {}.
void PrintTo(const QStringList& texts, std::ostream* os) {
    *os << '{';
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (i > 0)
            *os << ", ";
        PrintTo(texts[i], os);
    }
    *os << '}';
}

const char* PromptKindName(PromptKind kind) {
    switch (kind) {
    case PromptKind::Error:
        return "ErrorBox";
    case PromptKind::Message:
        return "ShowMessage";
    case PromptKind::Confirm:
        return "Confirm";
    case PromptKind::OpenFile:
        return "OpenFile";
    case PromptKind::Directory:
        return "SelectDirectory";
    case PromptKind::Font:
        return "ChooseFont";
    case PromptKind::Color:
        return "ChooseColor";
    }
    // Reached only for a value outside the enumerators. With no default label in the switch,
    // compilers can warn when a new kind is added without a name.
    return "?";
}

ScriptedPrompter& ScriptedPrompter::AnswerConfirm(TModalResult answer) {
    FConfirms.push_back(answer);
    return *this;
}

ScriptedPrompter& ScriptedPrompter::AnswerOpenFile(std::optional<QString> path) {
    FFiles.push_back(std::move(path));
    return *this;
}

ScriptedPrompter& ScriptedPrompter::AnswerDirectory(std::optional<QString> path) {
    FDirectories.push_back(std::move(path));
    return *this;
}

// Without a font the answer is a cancelled dialog, and a colour passed along with it is dropped.
ScriptedPrompter& ScriptedPrompter::AnswerFont(std::optional<QFont> font,
                                               std::optional<QColor> color) {
    if (font)
        FFonts.push_back(FontAnswer{*font, color});
    else
        FFonts.push_back(std::nullopt);
    return *this;
}

ScriptedPrompter& ScriptedPrompter::AnswerColor(std::optional<QColor> color) {
    FColors.push_back(std::move(color));
    return *this;
}

// What Text holds depends on the kind: for fonts it is the family the dialog started from, for
// colours the starting colour's name.
QStringList ScriptedPrompter::Texts() const {
    QStringList texts;
    for (const AskedPrompt& prompt : FAsked)
        texts << prompt.Text;
    return texts;
}

QStringList ScriptedPrompter::Texts(PromptKind kind) const {
    QStringList texts;
    for (const AskedPrompt& prompt : FAsked)
        if (prompt.Kind == kind)
            texts << prompt.Text;
    return texts;
}

int ScriptedPrompter::Count(PromptKind kind) const {
    int count = 0;
    for (const AskedPrompt& prompt : FAsked)
        if (prompt.Kind == kind)
            ++count;
    return count;
}

// The reference points into FAsked, so it is good only until the next prompt is recorded or
// Clear() is called. Copy the prompt to keep it longer.
const AskedPrompt& ScriptedPrompter::Last() const {
    if (FAsked.empty()) {
        ADD_FAILURE() << "no prompt was asked";
        // Static, so that the reference returned after the failure stays valid and the test can go
        // on reading default values.
        static const AskedPrompt none;
        return none;
    }
    return FAsked.back();
}

// Lists confirmations first, then files, directories, fonts and colours, whatever order they were
// scripted in across kinds. The queues are only read, so calling this consumes nothing.
QStringList ScriptedPrompter::Unused() const {
    QStringList unused;
    for (TModalResult answer : FConfirms)
        unused << QStringLiteral("Confirm: ") + ConfirmName(answer);
    for (const auto& path : FFiles)
        unused << QStringLiteral("OpenFile: ") + PathName(path);
    for (const auto& path : FDirectories)
        unused << QStringLiteral("SelectDirectory: ") + PathName(path);
    for (const auto& font : FFonts)
        unused << QStringLiteral("ChooseFont: ") +
                      (font ? font->Font.toString() : QStringLiteral("(cancelled)"));
    for (const auto& color : FColors)
        unused << QStringLiteral("ChooseColor: ") +
                      (color ? color->name() : QStringLiteral("(cancelled)"));
    return unused;
}

// Leaves the scripted answers queued; ClearAnswers() does the reverse and keeps the record.
void ScriptedPrompter::Clear() {
    FAsked.clear();
}

void ScriptedPrompter::ClearAnswers() {
    FConfirms.clear();
    FFiles.clear();
    FDirectories.clear();
    FFonts.clear();
    FColors.clear();
}

// Returns the stored entry so that the caller can fill in the fields specific to its kind. The
// reference must not be kept past the next Record call, since growing the vector can move its
// elements.
AskedPrompt& ScriptedPrompter::Record(PromptKind kind, const QString& text) {
    AskedPrompt prompt;
    prompt.Kind = kind;
    prompt.Text = text;
    FAsked.push_back(std::move(prompt));
    return FAsked.back();
}

void ScriptedPrompter::ReportUnanswered(const AskedPrompt& prompt) const {
    ADD_FAILURE() << "no scripted answer for " << PromptKindName(prompt.Kind) << " \""
                  << prompt.Text.toStdString() << "\"";
}

void ScriptedPrompter::ErrorBox(const QString& text) {
    Record(PromptKind::Error, text);
}

void ScriptedPrompter::ShowMessage(const QString& text, const QString& detail) {
    Record(PromptKind::Message, text).Detail = detail;
}

// The details are stored before an answer is looked up, so the test can inspect them even when the
// prompt fails for want of one.
TModalResult ScriptedPrompter::Confirm(const QString& text, bool withCancel,
                                       TModalResult defaultButton) {
    AskedPrompt& prompt = Record(PromptKind::Confirm, text);
    prompt.WithCancel = withCancel;
    prompt.DefaultButton = defaultButton;
    if (auto answer = Pop(FConfirms))
        return *answer;
    ReportUnanswered(prompt);
    // Cancel is used as the fallback only where the box offers it.
    return withCancel ? mrCancel : mrNo;
}

std::optional<QString> ScriptedPrompter::OpenFile(const TOpenFileRequest& request) {
    AskedPrompt& prompt = Record(PromptKind::OpenFile, request.Title);
    prompt.OpenFile = request;
    // The condition tests whether an answer was scripted, not whether a file was chosen:
    // AnswerOpenFile(std::nullopt) enters this branch and returns no file without failing the
    // test.
    if (auto answer = Pop(FFiles))
        return *answer;
    ReportUnanswered(prompt);
    return std::nullopt;
}

std::optional<QString> ScriptedPrompter::SelectDirectory(const TDirectoryRequest& request) {
    AskedPrompt& prompt = Record(PromptKind::Directory, request.StartDir);
    prompt.Directory = request;
    if (auto answer = Pop(FDirectories))
        return *answer;
    ReportUnanswered(prompt);
    return std::nullopt;
}

// Three outcomes: a scripted choice, a scripted cancel, which returns nothing quietly, and a
// missing answer, which returns nothing but also fails the test.
std::optional<TFontChoice> ScriptedPrompter::ChooseFont(const TFontChoice& initial) {
    AskedPrompt& prompt = Record(PromptKind::Font, initial.Font.family());
    prompt.Font = initial.Font;
    prompt.Color = initial.Color;
    if (auto answer = Pop(FFonts)) {
        if (!*answer)
            return std::nullopt;
        // With red as the initial colour, AnswerFont(font) yields that font in red, while
        // AnswerFont(font, blue) yields it in blue.
        return TFontChoice{(*answer)->Font, (*answer)->Color.value_or(initial.Color)};
    }
    ReportUnanswered(prompt);
    return std::nullopt;
}

std::optional<QColor> ScriptedPrompter::ChooseColor(const QColor& initial) {
    AskedPrompt& prompt = Record(PromptKind::Color, initial.name());
    prompt.Color = initial;
    // As with files, a scripted cancel counts as an answer and is returned as an empty colour.
    if (auto answer = Pop(FColors))
        return *answer;
    ReportUnanswered(prompt);
    return std::nullopt;
}

ScopedPrompter::ScopedPrompter() : ScopedPrompter(std::make_unique<ScriptedPrompter>()) {
}

// The raw pointer is taken before the move. This relies on FPrompter being declared ahead of
// FInstall, as members are initialised in declaration order.
ScopedPrompter::ScopedPrompter(std::unique_ptr<ScriptedPrompter> prompter)
    : FPrompter(prompter.get()), FInstall(std::move(prompter)) {
}

// Runs while the prompter is still installed, since members are destroyed only after this body.
// One unused Yes and one unused file cancel are reported together as "Confirm: Yes, OpenFile:
// (cancelled)".
ScopedPrompter::~ScopedPrompter() {
    const QStringList unused = FPrompter->Unused();
    if (!unused.isEmpty())
        ADD_FAILURE() << "scripted answers left unused: " << unused.join(", ").toStdString();
}
