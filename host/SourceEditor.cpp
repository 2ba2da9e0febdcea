/*
 * Keeps source files open as tabs and moves their text between bytes on disk and Scintilla
 * widgets. OpenFile decodes the bytes, remembers whether they were Latin-1 and fills a document;
 * Save and SaveAs settle the path and the question of replacing a file, then meet in
 * WriteDocument, which encodes the text again. A document announces changes of name or modified
 * state through TitleChanged, from which the editor refreshes the tab and emits DocumentsChanged.
 * Closing a modified document asks about saving first.
 */
#include "host/SourceEditor.h"

#include "platform/Prompts.h"

#include <Qsci/qscilexerpascal.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>

namespace {

// Gives one spelling per path so that paths can be compared as text: /src/x/../a.pas becomes
// /src/a.pas. Symbolic links are not resolved. An empty path stays empty, which marks an untitled
// document.
QString AbsolutePath(const QString& path) {
    return path.isEmpty() ? path : QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// The line-end style of a text: that of its first line break (Windows style when none).
QsciScintilla::EolMode EolModeOf(const QString& text) {
    const auto it =
        std::find_if(text.cbegin(), text.cend(), [](QChar c) { return c == u'\r' || c == u'\n'; });
    if (it == text.cend())
        return QsciScintilla::EolWindows;
    if (*it == u'\n')
        return QsciScintilla::EolUnix;
    // A carriage return counts as Windows style only with a line feed right after it: "a\r\nb"
    // gives EolWindows, while "a\rb" and a text ending in "\r" give EolMac.
    const auto next = it + 1;
    return next != text.cend() && *next == u'\n' ? QsciScintilla::EolWindows
                                                 : QsciScintilla::EolMac;
}

// An existing file is replaced only when the user agrees.
bool ConfirmReplace(const QString& path) {
    return !QFileInfo::exists(path) ||
           ConfirmYesNo(path + QStringLiteral(" already exists. Do you want to replace it?")) ==
               mrYes;
}

} // namespace

QString DecodeSource(const QByteArray& bytes, bool* latin1) {
    // Stateless makes a sequence cut off at the end count as an error instead of being held back
    // for a next call, so hasError is complete after this one decode.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    const bool isLatin1 = utf8.hasError();
    // Each byte is a valid Latin-1 character, so this fallback cannot fail: a lone byte E9 is an
    // error in UTF-8 and becomes é here.
    if (isLatin1)
        text = QString::fromLatin1(bytes);
    if (latin1)
        *latin1 = isLatin1;
    return text;
}

QByteArray EncodeSource(const QString& text, bool latin1) {
    // Decided anew at each save. é (0xE9) fits in one byte, but a single euro sign (0x20AC) turns
    // the whole text to UTF-8, because Latin-1 could not hold it.
    if (latin1 &&
        std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() <= 0xFF; }))
        return text.toLatin1();
    return text.toUtf8();
}

TSourceDocument::TSourceDocument(QWidget* parent)
    : QsciScintilla(parent), FLexer(new QsciLexerPascal(this)) {
    setUtf8(true);
    const QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    FLexer->setDefaultFont(font);
    // Style -1 stands for all styles of the lexer.
    FLexer->setFont(font, -1);
    setLexer(FLexer);
    setMarginsFont(font);
    setMarginLineNumbers(0, true);
    // The width is measured from this string in the margin font, so the font has to be set before
    // it.
    setMarginWidth(0, QStringLiteral("00000"));
    setMarginWidth(1, 0);
    setTabWidth(2);
    setIndentationsUseTabs(false);
    setAutoIndent(true);
    setBraceMatching(SloppyBraceMatch);
    connect(this, &QsciScintilla::modificationChanged, this, &TSourceDocument::TitleChanged);
}

void TSourceDocument::SetSourceText(const QString& text) {
    // Line breaks typed later then match those already in the text.
    setEolMode(EolModeOf(text));
    setText(text);
    // Makes the given text the starting point: Undo cannot go back past it.
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    FMarkedModified = false;
    setModified(false);
    emit TitleChanged();
}

void TSourceDocument::SetFilePath(const QString& path) {
    FFilePath = AbsolutePath(path);
    emit TitleChanged();
}

void TSourceDocument::MarkModified() {
    // Scintilla lets a program clear its modified flag but not set it, so text that nobody has
    // edited yet needs this separate mark.
    FMarkedModified = true;
    emit TitleChanged();
}

void TSourceDocument::MarkSaved() {
    FMarkedModified = false;
    // Also set for files read from disk, since OpenFile calls this; Save then writes back without
    // asking.
    FEverSaved = true;
    setModified(false);
    // Scintilla signals only a change of its own flag, so the title must be announced here for a
    // document that only carried the separate mark.
    emit TitleChanged();
}

QString TSourceDocument::DisplayName() const {
    return FFilePath.isEmpty() ? QStringLiteral("Untitled") : QFileInfo(FFilePath).fileName();
}

QString TSourceDocument::Title() const {
    return Modified() ? DisplayName() + QStringLiteral(" *") : DisplayName();
}

TSourceEditor::TSourceEditor(QWidget* parent) : QTabWidget(parent) {
    setDocumentMode(true);
    setTabsClosable(true);
    setMovable(true);
    connect(this, &QTabWidget::tabCloseRequested, this,
            [this](int index) { CloseDocument(Document(index)); });
    connect(this, &QTabWidget::currentChanged, this, &TSourceEditor::DocumentsChanged);
}

TSourceDocument* TSourceEditor::AddDocument(TSourceDocument* document, bool makeCurrent) {
    const int index = addTab(document, document->Title());
    setTabToolTip(index, document->FilePath());
    connect(document, &TSourceDocument::TitleChanged, this, [this, document] {
        // Looked up at each signal because tabs can be moved or closed, which makes the index from
        // addTab stale; -1 means the tab is gone.
        const int at = indexOf(document);
        if (at < 0)
            return;
        setTabText(at, document->Title());
        setTabToolTip(at, document->FilePath());
        emit DocumentsChanged();
    });
    if (makeCurrent) {
        setCurrentWidget(document);
        document->setFocus();
    }
    // A tab added in the background need not change the current one, so currentChanged cannot be
    // relied on to announce it.
    emit DocumentsChanged();
    return document;
}

TSourceDocument* TSourceEditor::NewDocument(const QString& path, const QString& text, bool modified,
                                            bool makeCurrent) {
    auto* document = new TSourceDocument(this);
    document->SetFilePath(path);
    document->SetSourceText(text);
    // Must follow SetSourceText, which clears the mark. The document does not count as saved, so
    // its first Save asks before replacing an existing file.
    if (modified)
        document->MarkModified();
    return AddDocument(document, makeCurrent);
}

TSourceDocument* TSourceEditor::OpenFile(const QString& path, QString* error) {
    const QString absolute = AbsolutePath(path);
    // A file that is already open is shown as it stands and not read again, so unsaved edits are
    // kept.
    if (TSourceDocument* open = FindDocument(absolute)) {
        setCurrentWidget(open);
        return open;
    }
    auto fail = [error](const QString& reason) -> TSourceDocument* {
        if (error)
            *error = reason;
        return nullptr;
    };
    if (absolute.isEmpty())
        return fail(QStringLiteral("No file name was given."));
    if (QFileInfo(absolute).isDir())
        return fail(QStringLiteral("%1 is a directory.").arg(absolute));
    QFile file(absolute);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Cannot open %1: %2").arg(absolute, file.errorString()));
    const QByteArray bytes = file.readAll();
    // readAll returns what it got before an error, so without this check a partly read file would
    // open as if complete.
    if (file.error() != QFileDevice::NoError)
        return fail(QStringLiteral("Cannot read %1: %2").arg(absolute, file.errorString()));

    bool latin1 = false;
    const QString text = DecodeSource(bytes, &latin1);
    auto* document = new TSourceDocument(this);
    document->SetFilePath(absolute);
    document->SetLatin1(latin1);
    document->SetSourceText(text);
    // Comes last, so that the freshly loaded document counts as unmodified and as known on disk.
    document->MarkSaved();
    return AddDocument(document, true);
}

TSourceDocument* TSourceEditor::FindDocument(const QString& path) const {
    const QString absolute = AbsolutePath(path);
    if (absolute.isEmpty())
        return nullptr;
    for (int i = 0; i < count(); ++i) {
        TSourceDocument* document = Document(i);
        if (document && document->FilePath() == absolute)
            return document;
    }
    return nullptr;
}

TSourceDocument* TSourceEditor::Document(int index) const {
    // widget() gives null for an index out of range, and the cast passes that on.
    return qobject_cast<TSourceDocument*>(widget(index));
}

TSourceDocument* TSourceEditor::CurrentDocument() const {
    return qobject_cast<TSourceDocument*>(currentWidget());
}

bool TSourceEditor::Save(TSourceDocument* document) {
    if (!document)
        return false;
    const QString path = document->FilePath();
    if (path.isEmpty())
        return SaveAs(document);
    // A new document can carry a path it was never written to; a file found there is not its own,
    // so the user is asked.
    if (!document->EverSaved() && !ConfirmReplace(path))
        return false;
    return WriteDocument(document, path);
}

bool TSourceEditor::SaveAs(TSourceDocument* document) {
    if (!document)
        return false;
    TOpenFileRequest request;
    request.Title = QStringLiteral("Save As");
    request.ForSaving = true;
    request.Filter = QString::fromLatin1(SourceFilter);
    request.DefaultExt = QStringLiteral("pas");
    if (!document->FilePath().isEmpty()) {
        const QFileInfo info(document->FilePath());
        request.InitialDir = info.absolutePath();
        request.FileName = info.fileName();
    }
    const std::optional<QString> chosen = Prompter().OpenFile(request);
    if (!chosen || chosen->isEmpty())
        return false;
    const QString path = AbsolutePath(*chosen);
    // Choosing the document's own path again is a plain save with no question, but only if it was
    // loaded from or saved to disk before.
    const bool sameFile = document->EverSaved() && path == document->FilePath();
    if (!sameFile && !ConfirmReplace(path))
        return false;
    return WriteDocument(document, path);
}

bool TSourceEditor::WriteDocument(TSourceDocument* document, const QString& path) {
    // QSaveFile writes to a temporary file and replaces the target only in commit, so a failed
    // save leaves the old file as it was.
    QSaveFile file(path);
    const QByteArray bytes = EncodeSource(document->SourceText(), document->Latin1());
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        ErrorBox(QStringLiteral("Cannot save %1: %2").arg(path, file.errorString()));
        return false;
    }
    // Reached only after a successful commit; until then the document keeps its old path and stays
    // modified.
    document->SetFilePath(path);
    document->MarkSaved();
    return true;
}

bool TSourceEditor::CloseDocument(TSourceDocument* document) {
    const int index = indexOf(document);
    if (!document || index < 0)
        return false;
    if (document->Modified()) {
        // Brings up the document that the question is about.
        setCurrentWidget(document);
        switch (
            ConfirmYesNoCancel(QStringLiteral("Save changes to %1?")
                                   .arg(document->FilePath().isEmpty() ? document->DisplayName()
                                                                       : document->FilePath()))) {
        case mrYes:
            if (!Save(document))
                return false;
            break;
        case mrNo:
            break;
        // An answer other than Yes or No keeps the document open, as does a save that fails or is
        // cancelled.
        default:
            return false;
        }
    }
    // The index is looked up again because the prompts above ran since it was taken.
    removeTab(indexOf(document));
    // removeTab does not delete the page, so it is freed here, and later rather than at once, so
    // that callers still handling its signals can finish.
    document->deleteLater();
    emit DocumentsChanged();
    return true;
}

bool TSourceEditor::CloseAll() {
    while (count() > 0) {
        // Each turn removes the last tab or stops, so the loop ends; a refusal leaves that
        // document and those before it open.
        if (!CloseDocument(Document(count() - 1)))
            return false;
    }
    return true;
}
