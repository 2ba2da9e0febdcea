#pragma once

#include <Qsci/qsciscintilla.h>

#include <QByteArray>
#include <QWidget>

#include <optional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class QsciLexerPascal;

// The code editor: Object Pascal highlighting, CR LF line ends, single-step undo, and what a
// Pascal programmer expects of an editor: line numbers, the current line marked, automatic
// indentation, Tab and Shift+Tab indenting a selection, matching brackets and matching block
// keywords (begin and end) marked.
// Text set by the wizard (SetCodeText) is not a user edit: it clears the modified flag and
// the undo history; so does storing the text (MarkStored). Every key that produces a character is
// reported through KeyPress, also while the editor is read-only, so that the wizard can decide what
// it means.
class TCodeEditor : public QsciScintilla {
    Q_OBJECT
public:
    explicit TCodeEditor(QWidget* parent = nullptr);

    void SetCodeText(const QString& text);
    // The text has just been stored: Undo can no longer go behind it, and it is unmodified.
    void MarkStored();
    QString CodeText() const; // every character, a NUL among them
    void ClearCode() { SetCodeText(QString()); }
    bool CanUndo() const { return isUndoAvailable(); }

    void SetEditorFont(const QFont& font);
    QFont EditorFont() const;
    void SetEditorColor(const QColor& background);
    QColor EditorColor() const;
    void SetFontColor(const QColor& color);
    QColor FontColor() const;

    // The byte ranges the block keyword marking covers now: the keyword at the caret and its
    // partner; empty when the caret is on no block keyword with a partner.
    QList<QPair<int, int>> MarkedBlockKeywords() const;

signals:
    void Change();            // the text changed (by the user or by SetCodeText)
    void KeyPress(QChar key); // a character key was pressed

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ApplyStyle();
    void FitLineNumbers();
    void MarkBlockKeywords();
    QsciLexerPascal* FLexer;
    bool FSettingText = false; // SetCodeText reports its change once, at the end
    QFont FFont;
    QColor FPaper;
    QColor FInk;
    int FBlockIndicator = -1;
    QList<QPair<int, int>> FMarked;
};

// The editor's font when the settings name none: the system's fixed-width font.
QFont DefaultEditorFont();

// A block keyword of Object Pascal code, as a byte range of the code.
struct TKeywordRange {
    qsizetype Start = 0;
    qsizetype Length = 0;
    bool operator==(const TKeywordRange&) const = default;
};

// The keyword that closes or opens the block whose keyword touches byte pos (begin, case, try,
// asm and record with their end; repeat with its until), comments and strings skipped: the
// keyword at pos and its partner. Nothing when pos touches no block keyword or it has no
// partner. A case inside a record opens no block of its own.
std::optional<std::pair<TKeywordRange, TKeywordRange>> MatchingBlockKeyword(const QByteArray& code,
                                                                            qsizetype pos);

// Find and replace in one code editor, as a bar below it: Ctrl+F finds, F3 and Shift+F3 go to
// the next and the previous match, Ctrl+H replaces; Escape hides the bar and returns to the
// code. Replacing is off while the editor is read-only.
class TFindBar : public QWidget {
    Q_OBJECT
public:
    TFindBar(TCodeEditor& editor, QWidget* parent = nullptr);

    QLineEdit* editFind = nullptr;
    QCheckBox* cbMatchCase = nullptr;
    QPushButton* btnPrevious = nullptr;
    QPushButton* btnNext = nullptr;
    QToolButton* btnCloseBar = nullptr;
    QWidget* ReplaceRow = nullptr;
    QLineEdit* editReplace = nullptr;
    QPushButton* btnReplace = nullptr;
    QPushButton* btnReplaceAll = nullptr;

    void ShowFind();
    void ShowReplace();
    void HideBar();
    // Selects the next match (the previous one backwards), going round the code; false when
    // there is none.
    bool FindNext(bool forward = true);
    // Replaces the selected match, then selects the next one.
    void ReplaceCurrent();
    // Every match, as one step of Undo; the number replaced.
    int ReplaceAll();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Open(bool replace);
    void EnableReplace();
    bool SelectionIsMatch() const;
    TCodeEditor& FEditor;
};
