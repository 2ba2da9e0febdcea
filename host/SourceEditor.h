#pragma once

#include <Qsci/qsciscintilla.h>

#include <QString>
#include <QTabWidget>

class QsciLexerPascal;

// One source file in the host's editor. The text is kept exactly as read or handed over:
// line ends are neither converted nor normalised, and new lines typed by the user take the
// document's own line-end style.
class TSourceDocument : public QsciScintilla {
    Q_OBJECT
public:
    explicit TSourceDocument(QWidget* parent = nullptr);

    // Replaces the text without making it an edit: no undo step, not modified.
    void SetSourceText(const QString& text);
    QString SourceText() const { return text(); }

    QString FilePath() const { return FFilePath; }
    void SetFilePath(const QString& path);
    // True once the text was read from or written to FilePath; a document handed over by an
    // expert is new until it is first saved.
    bool EverSaved() const { return FEverSaved; }
    void SetEverSaved(bool saved) { FEverSaved = saved; }
    // Read as Latin-1 because it was not valid UTF-8; saved the same way while it can be.
    bool Latin1() const { return FLatin1; }
    void SetLatin1(bool latin1) { FLatin1 = latin1; }

    // Modified by the user, or marked modified by whoever created it.
    bool Modified() const { return FMarkedModified || isModified(); }
    void MarkModified();
    void MarkSaved(); // the text on screen is the text on disk

    QString DisplayName() const; // the file name, or "Untitled"
    QString Title() const;       // the display name, with " *" while modified

signals:
    void TitleChanged();

private:
    QsciLexerPascal* FLexer;
    QString FFilePath;
    bool FEverSaved = false;
    bool FLatin1 = false;
    bool FMarkedModified = false;
};

// The host's source editor: one tab per document.
class TSourceEditor : public QTabWidget {
    Q_OBJECT
public:
    explicit TSourceEditor(QWidget* parent = nullptr);

    // A new document holding text, named by path, not yet on disk.
    TSourceDocument* NewDocument(const QString& path, const QString& text, bool modified,
                                 bool makeCurrent);
    // Opens an existing file, or shows it when it is open already. On failure returns
    // nullptr and sets error to the reason.
    TSourceDocument* OpenFile(const QString& path, QString* error);
    TSourceDocument* FindDocument(const QString& path) const;

    int DocumentCount() const { return count(); }
    TSourceDocument* Document(int index) const;
    TSourceDocument* CurrentDocument() const;

    // Writes the document to its path; a document never saved asks before it replaces an
    // existing file. False when nothing was written (declined, cancelled or failed).
    bool Save(TSourceDocument* document);
    // Asks for a new path, then writes there.
    bool SaveAs(TSourceDocument* document);
    // Closes the document; a modified one asks whether to save it first. False when the
    // document stays open.
    bool CloseDocument(TSourceDocument* document);
    // Closes every document, as for leaving the program; false when one stays open.
    bool CloseAll();

signals:
    void DocumentsChanged(); // added, closed, switched or retitled

private:
    TSourceDocument* AddDocument(TSourceDocument* document, bool makeCurrent);
    bool WriteDocument(TSourceDocument* document, const QString& path);
};

// The open and save dialogs' filter for source files.
inline constexpr const char* SourceFilter = "Pascal file (*.pas)|*.pas|All files (*.*)|*.*";

// Reads a source file's bytes into text: UTF-8 when valid, else Latin-1 (sets latin1).
QString DecodeSource(const QByteArray& bytes, bool* latin1);
// The bytes to write: Latin-1 when asked for and every character fits, else UTF-8.
QByteArray EncodeSource(const QString& text, bool latin1);
