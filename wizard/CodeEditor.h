#pragma once

#include <Qsci/qsciscintilla.h>

class QsciLexerPascal;

// The code editor: Object Pascal highlighting, CR LF line ends, single-step undo.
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

signals:
    void Change();            // the text changed (by the user or by SetCodeText)
    void KeyPress(QChar key); // a character key was pressed

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ApplyStyle();
    QsciLexerPascal* FLexer;
    bool FSettingText = false; // SetCodeText reports its change once, at the end
    QFont FFont;
    QColor FPaper;
    QColor FInk;
};
