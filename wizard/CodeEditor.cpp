#include "wizard/CodeEditor.h"

#include "core/SettingsKeys.h"
#include "wizard/Colors.h"

#include <Qsci/qscilexerpascal.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPalette>

namespace {

// The hue of each highlighted style, at the lightness it has on a white paper; the shade
// drawn is derived from the editor's colours.
struct StyleHue {
    int Style;
    QColor Hue;
};

const StyleHue StyleHues[] = {
    {QsciLexerPascal::Keyword, QColor(0, 0, 160)},
    {QsciLexerPascal::Comment, QColor(0, 128, 0)},
    {QsciLexerPascal::CommentParenthesis, QColor(0, 128, 0)},
    {QsciLexerPascal::CommentLine, QColor(0, 128, 0)},
    {QsciLexerPascal::PreProcessor, QColor(128, 96, 0)},
    {QsciLexerPascal::PreProcessorParenthesis, QColor(128, 96, 0)},
    {QsciLexerPascal::Number, QColor(0, 120, 120)},
    {QsciLexerPascal::HexNumber, QColor(0, 120, 120)},
    {QsciLexerPascal::SingleQuotedString, QColor(160, 0, 0)},
    {QsciLexerPascal::UnclosedString, QColor(160, 0, 0)},
    {QsciLexerPascal::Character, QColor(160, 0, 0)},
    {QsciLexerPascal::Asm, QColor(110, 0, 140)},
};

} // namespace

TCodeEditor::TCodeEditor(QWidget* parent)
    : QsciScintilla(parent), FLexer(new QsciLexerPascal(this)), FFont(kiv2settings::FontDefault),
      FPaper(QApplication::palette().color(QPalette::Base)),
      FInk(QApplication::palette().color(QPalette::Text)) {
    FFont.setPointSize(kiv2settings::FontDesignPointSize);
    setUtf8(true);
    setEolMode(EolWindows);
    setLexer(FLexer);
    setMarginWidth(0, 0);
    setMarginWidth(1, 0);
    setWrapMode(WrapNone);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setTabWidth(2);
    ApplyStyle();
    installEventFilter(this);
    viewport()->installEventFilter(this);
    connect(this, &QsciScintilla::textChanged, this, [this] {
        if (!FSettingText)
            emit Change();
    });
}

void TCodeEditor::SetCodeText(const QString& text) {
    // Not a QSignalBlocker: QsciScintilla keeps its modified flag up to date through its own
    // signals, and blocking them would leave isModified() stale.
    FSettingText = true;
    // By length, not as a C string: stored code may hold a NUL, and what follows it would be
    // lost on the next save.
    const QByteArray bytes = text.toUtf8();
    const bool readOnly = isReadOnly();
    setReadOnly(false);
    SendScintilla(SCI_CLEARALL);
    SendScintilla(SCI_APPENDTEXT, static_cast<unsigned long>(bytes.size()), bytes.constData());
    setReadOnly(readOnly);
    setModified(false);
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    FSettingText = false;
    emit Change();
}

QString TCodeEditor::CodeText() const {
    const auto length = static_cast<unsigned long>(SendScintilla(SCI_GETLENGTH));
    QByteArray bytes(static_cast<qsizetype>(length) + 1, '\0');
    SendScintilla(SCI_GETTEXT, length + 1, bytes.data());
    bytes.chop(1);
    return QString::fromUtf8(bytes);
}

void TCodeEditor::MarkStored() {
    // Typing right after a save would otherwise join the saved edit's undo step.
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    setModified(false);
}

bool TCodeEditor::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!key->text().isEmpty())
            emit KeyPress(key->text().at(0));
    }
    return QsciScintilla::eventFilter(watched, event);
}

void TCodeEditor::ApplyStyle() {
    FLexer->setDefaultFont(FFont);
    FLexer->setFont(FFont, -1);
    FLexer->setDefaultPaper(FPaper);
    FLexer->setPaper(FPaper, -1);
    FLexer->setDefaultColor(FInk);
    FLexer->setColor(FInk, QsciLexerPascal::Default);
    FLexer->setColor(FInk, QsciLexerPascal::Identifier);
    FLexer->setColor(FInk, QsciLexerPascal::Operator);
    for (const StyleHue& style : StyleHues)
        FLexer->setColor(ReadableColor(style.Hue, FPaper, FInk), style.Style);
    setCaretForegroundColor(FInk);
}

void TCodeEditor::SetEditorFont(const QFont& font) {
    FFont = font;
    ApplyStyle();
}

QFont TCodeEditor::EditorFont() const {
    return FFont;
}

void TCodeEditor::SetEditorColor(const QColor& background) {
    FPaper = background;
    ApplyStyle();
}

QColor TCodeEditor::EditorColor() const {
    return FPaper;
}

void TCodeEditor::SetFontColor(const QColor& color) {
    FInk = color;
    ApplyStyle();
}

QColor TCodeEditor::FontColor() const {
    return FInk;
}
