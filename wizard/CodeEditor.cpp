/*
 * A Scintilla-based Pascal editor, the scanner that pairs its block keywords, and the find and
 * replace bar that drives it. Font, paper and ink are the only stored style inputs; ApplyStyle
 * derives the other colours from them whenever one changes. Text and caret signals trigger a
 * rescan of the whole code, whose result is drawn as an indicator and kept for callers. The
 * scanner works on UTF-8 bytes, the unit in which Scintilla counts positions. The bar holds only a
 * reference to its editor and asks it for its read-only state again before each replacement.
 */
#include "wizard/CodeEditor.h"

#include "core/SettingsKeys.h"
#include "wizard/Colors.h"

#include <Qsci/qscilexerpascal.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <vector>

namespace {

// The hue of each highlighted style, at the lightness it has on a white paper; the shade
// drawn is derived from the editor's colours.
struct StyleHue {
    int Style;
    QColor Hue;
};

// Default, Identifier and Operator are not listed: ApplyStyle gives those the plain ink. Comment
// and directive styles come in variants by delimiter, so a new hue has to be entered for each
// variant.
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

// A shade between two colours: share 0 is a, 1 is b.
QColor Blend(const QColor& a, const QColor& b, double share) {
    // Adding 0.5 before the cut to int rounds to the nearest step, which works because the mixed
    // value is never negative. White to black at share 0.07 gives 255 - 17.85 + 0.5 = 237.65, so
    // 237.
    const auto mix = [share](int x, int y) { return static_cast<int>(x + (y - x) * share + 0.5); };
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()));
}

enum Margin { LineNumberMargin = 0, SymbolMargin = 1 };
constexpr int PascalIndent = 2;

} // namespace

QFont DefaultEditorFont() {
    // A font specified in pixels reports a point size of -1, hence the test for zero or less
    // rather than for zero alone.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (font.pointSize() <= 0)
        font.setPointSize(kiv2settings::FontDesignPointSize);
    return font;
}

// Font, paper and ink are set in the initialiser list because ApplyStyle, called in the body,
// reads all three.
TCodeEditor::TCodeEditor(QWidget* parent)
    : QsciScintilla(parent), FLexer(new QsciLexerPascal(this)), FFont(DefaultEditorFont()),
      FPaper(QApplication::palette().color(QPalette::Base)),
      FInk(QApplication::palette().color(QPalette::Text)) {
    // Scintilla then stores the text as UTF-8, so its lengths and positions are bytes.
    // SetCodeText, CodeText and the keyword ranges rely on this.
    setUtf8(true);
    // Governs the line ends inserted by typing; text that is loaded keeps the ones it has.
    setEolMode(EolWindows);
    // Attached before ApplyStyle runs, since the editor follows the lexer's later font and colour
    // changes through its signals.
    setLexer(FLexer);
    setMarginType(LineNumberMargin, NumberMargin);
    setMarginLineNumbers(LineNumberMargin, true);
    // Width 0 hides the symbol margin.
    setMarginWidth(SymbolMargin, 0);
    setWrapMode(WrapNone);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setTabWidth(PascalIndent);
    // Pascal code is indented by blanks; Tab and Shift+Tab shift a selection of lines.
    setIndentationsUseTabs(false);
    setIndentationWidth(PascalIndent);
    setTabIndents(true);
    setBackspaceUnindents(true);
    setAutoIndent(true);
    setBraceMatching(SloppyBraceMatch);
    setCaretLineVisible(true);
    // Has to come before ApplyStyle, which colours the box by this indicator number.
    FBlockIndicator = indicatorDefine(StraightBoxIndicator);
    ApplyStyle();
    FitLineNumbers();
    installEventFilter(this);
    viewport()->installEventFilter(this);
    // Margin and marks are refreshed even while SetCodeText is at work; only Change is held back,
    // because clearing and appending would each report a change of their own.
    connect(this, &QsciScintilla::textChanged, this, [this] {
        FitLineNumbers();
        MarkBlockKeywords();
        if (!FSettingText)
            emit Change();
    });
    connect(this, &QsciScintilla::cursorPositionChanged, this, [this] { MarkBlockKeywords(); });
}

void TCodeEditor::FitLineNumbers() {
    // Room for one digit more than the last line needs, and never less than three.
    const int digits = static_cast<int>(QString::number(std::max(lines(), 1)).size());
    setMarginWidth(LineNumberMargin, QString(std::max(digits + 1, 3), u'9'));
}

QList<QPair<int, int>> TCodeEditor::MarkedBlockKeywords() const {
    return FMarked;
}

void TCodeEditor::MarkBlockKeywords() {
    // Old marks are cleared over the whole text and FMarked is emptied before the search, so the
    // early return below leaves neither a stale box nor a stale range.
    const auto length = static_cast<int>(SendScintilla(SCI_GETLENGTH));
    SendScintilla(SCI_SETINDICATORCURRENT, FBlockIndicator);
    SendScintilla(SCI_INDICATORCLEARRANGE, 0, length);
    FMarked.clear();
    const QString text = CodeText();
    const auto pos = static_cast<qsizetype>(SendScintilla(SCI_GETCURRENTPOS));
    // The text goes back to UTF-8 because the caret position is a byte offset: an umlaut before
    // the caret counts as two, and QString indexes would drift from it.
    const auto match = MatchingBlockKeyword(text.toUtf8(), pos);
    if (!match)
        return;
    // The keyword at the caret comes first, its partner second, whichever stands earlier in the
    // code. FMarked keeps that order.
    for (const TKeywordRange& r : {match->first, match->second}) {
        SendScintilla(SCI_INDICATORFILLRANGE, static_cast<unsigned long>(r.Start),
                      static_cast<long>(r.Length));
        FMarked.append({static_cast<int>(r.Start), static_cast<int>(r.Length)});
    }
}

void TCodeEditor::SetCodeText(const QString& text) {
    // Not a QSignalBlocker: QsciScintilla keeps its modified flag up to date through its own
    // signals, and blocking them would leave isModified() stale.
    FSettingText = true;
    // By length, not as a C string: stored code may hold a NUL, and what follows it would be
    // lost on the next save.
    const QByteArray bytes = text.toUtf8();
    // Scintilla ignores changes to a read-only document, so the lock is lifted for the exchange
    // and then put back as it was.
    const bool readOnly = isReadOnly();
    setReadOnly(false);
    SendScintilla(SCI_CLEARALL);
    SendScintilla(SCI_APPENDTEXT, static_cast<unsigned long>(bytes.size()), bytes.constData());
    setReadOnly(readOnly);
    // The clear and the append count as edits. Resetting the modified flag and emptying the undo
    // history keeps Undo from bringing back the previous text.
    setModified(false);
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    FSettingText = false;
    // Emitted last, so that a listener already finds the new text complete, unmodified and without
    // undo history.
    emit Change();
}

QString TCodeEditor::CodeText() const {
    const auto length = static_cast<unsigned long>(SendScintilla(SCI_GETLENGTH));
    // SCI_GETTEXT writes a terminating NUL after the text: 5 bytes of code need a buffer of 6, and
    // chop removes the extra one. The size comes from the document's length, not from a search for
    // a NUL.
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

// Reports the key before the editor acts on it and then passes the event on, so KeyPress observes
// typing without consuming it. Keys without text, such as the arrows, are not reported; of a
// longer text only the first character is.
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
    // Style -1 means all styles, so the individual colours further down must be set after calls of
    // this kind to survive them.
    FLexer->setFont(FFont, -1);
    FLexer->setDefaultPaper(FPaper);
    FLexer->setPaper(FPaper, -1);
    FLexer->setDefaultColor(FInk);
    FLexer->setColor(FInk, QsciLexerPascal::Default);
    FLexer->setColor(FInk, QsciLexerPascal::Identifier);
    FLexer->setColor(FInk, QsciLexerPascal::Operator);
    // ReadableColor keeps the hue and moves its lightness until the contrast with the paper
    // suffices. For keywords on black paper with white ink, the lightness 0.314 is mirrored to
    // 0.686 and the search starts at 0.75 * 0.686 + 0.25 = 0.765, going lighter from there.
    for (const StyleHue& style : StyleHues)
        FLexer->setColor(ReadableColor(style.Hue, FPaper, FInk), style.Style);
    setCaretForegroundColor(FInk);
    // Marks that stay quiet beside the code, on any paper.
    setCaretLineBackgroundColor(Blend(FPaper, FInk, 0.07));
    setMarginsFont(FFont);
    setMarginsBackgroundColor(Blend(FPaper, FInk, 0.05));
    // Blended from the ink towards the paper, the reverse of the lines above: black on white gives
    // a grey of 115.
    setMarginsForegroundColor(Blend(FInk, FPaper, 0.45));
    setMatchedBraceBackgroundColor(Blend(FPaper, QColor(0, 150, 255), 0.3));
    setMatchedBraceForegroundColor(FInk);
    setUnmatchedBraceForegroundColor(ReadableColor(QColor(200, 0, 0), FPaper, FInk));
    // A box the code shows through: the colour's alpha is the box's.
    QColor box = ReadableColor(QColor(0, 120, 215), FPaper, FInk);
    box.setAlpha(50);
    setIndicatorForegroundColor(box, FBlockIndicator);
    box.setAlpha(160);
    setIndicatorOutlineColor(box, FBlockIndicator);
    FitLineNumbers();
}

void TCodeEditor::SetEditorFont(const QFont& font) {
    FFont = font;
    ApplyStyle();
}

QFont TCodeEditor::EditorFont() const {
    return FFont;
}

// A new paper changes more than the background: the syntax shades, margins, caret line and boxes
// all depend on it, so the whole style is derived again.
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

// Block keywords ------------------------------------------------------------------------------

namespace {

enum class TBlockWord { None, Begin, Case, Try, Asm, Record, End, Repeat, Until };

// Pascal ignores case, so BEGIN and Begin are found as begin. Only whole words match; a longer
// identifier such as EndOfFile yields None.
TBlockWord BlockWordOf(const QByteArray& word) {
    const QByteArray w = word.toLower();
    static const std::pair<const char*, TBlockWord> words[] = {
        {"begin", TBlockWord::Begin},   {"case", TBlockWord::Case},     {"try", TBlockWord::Try},
        {"asm", TBlockWord::Asm},       {"record", TBlockWord::Record}, {"end", TBlockWord::End},
        {"repeat", TBlockWord::Repeat}, {"until", TBlockWord::Until},
    };
    for (const auto& [text, kind] : words) {
        if (w == text)
            return kind;
    }
    return TBlockWord::None;
}

struct TBlockToken {
    TKeywordRange Range;
    TBlockWord Word;
};

bool IsIdentifierStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool IsIdentifierChar(char c) {
    return IsIdentifierStart(c) || (c >= '0' && c <= '9');
}

// The block keywords of the code, in order; comments, strings, numbers and qualified or
// escaped identifiers (.End, &Begin) are not keywords.
std::vector<TBlockToken> BlockTokens(const QByteArray& code) {
    std::vector<TBlockToken> tokens;
    const qsizetype n = code.size();
    qsizetype i = 0;
    // Moves i just past the next closing mark, or to the end of the code when there is none. An
    // unclosed comment therefore hides the keywords after it.
    const auto skipTo = [&](const char* close) {
        const qsizetype at = code.indexOf(close, i);
        i = at < 0 ? n : at + static_cast<qsizetype>(qstrlen(close));
    };
    while (i < n) {
        const char c = code.at(i);
        if (c == '{') {
            skipTo("}");
        } else if (c == '(' && i + 1 < n && code.at(i + 1) == '*') {
            // Steps over both opening characters first; otherwise the star in (*) would serve as
            // the opening and the closing one at once.
            i += 2;
            skipTo("*)");
        } else if (c == '/' && i + 1 < n && code.at(i + 1) == '/') {
            skipTo("\n");
        } else if (c == '\'') {
            // Without this step the search would find the opening quote itself. A doubled quote
            // needs no special case: 'it''s' is read as two strings side by side, with the same
            // end.
            ++i;
            skipTo("'");
        } else if (IsIdentifierStart(c)) {
            const qsizetype start = i;
            while (i < n && IsIdentifierChar(code.at(i)))
                ++i;
            // Looks only at the character before the word, so the final "end." of a unit still
            // counts. The word has been stepped over already, which lets the loop continue safely.
            const char before = start > 0 ? code.at(start - 1) : ' ';
            if (before == '.' || before == '&')
                continue;
            if (const TBlockWord w = BlockWordOf(code.mid(start, i - start)); w != TBlockWord::None)
                tokens.push_back({{start, i - start}, w});
        } else if (c >= '0' && c <= '9') {
            // Letters attached to a number are taken with it, so that the E of 1E5 does not start
            // an identifier.
            while (i < n && IsIdentifierChar(code.at(i)))
                ++i;
        } else {
            ++i;
        }
    }
    return tokens;
}

} // namespace

// Pairs all the blocks first with a stack of open tokens, then looks up the one at pos. In "begin
// case x of end end" the tokens 0 to 3 pair as 1 with 2 and 0 with 3.
std::optional<std::pair<TKeywordRange, TKeywordRange>> MatchingBlockKeyword(const QByteArray& code,
                                                                            qsizetype pos) {
    const std::vector<TBlockToken> tokens = BlockTokens(code);
    // Indexes into tokens, filled in for both ends of a pair; -1 marks a keyword without partner.
    std::vector<std::ptrdiff_t> partner(tokens.size(), -1);
    std::vector<std::size_t> open;
    for (std::size_t t = 0; t < tokens.size(); ++t) {
        const TBlockWord w = tokens[t].Word;
        if (w == TBlockWord::Case && !open.empty() &&
            tokens[open.back()].Word == TBlockWord::Record)
            continue; // a record's variant part ends with the record
        if (w == TBlockWord::End || w == TBlockWord::Until) {
            const bool closesRepeat = w == TBlockWord::Until;
            // Until may close only a repeat, and end anything but a repeat. A closing word that
            // does not fit is passed over and the stack stays as it is: in "begin until end",
            // until is skipped and end still pairs with begin.
            if (open.empty() || (tokens[open.back()].Word == TBlockWord::Repeat) != closesRepeat)
                continue; // unbalanced: left unpaired
            partner[t] = static_cast<std::ptrdiff_t>(open.back());
            partner[open.back()] = static_cast<std::ptrdiff_t>(t);
            open.pop_back();
        } else {
            open.push_back(t);
        }
    }
    for (std::size_t t = 0; t < tokens.size(); ++t) {
        const TKeywordRange& r = tokens[t].Range;
        // The caret touches a word from its first letter to just past its last.
        if (pos < r.Start || pos > r.Start + r.Length)
            continue;
        // No later token needs checking: two keywords have at least one character between them, so
        // a position touches one at most.
        if (partner[t] < 0)
            return std::nullopt;
        return std::pair{r, tokens[static_cast<std::size_t>(partner[t])].Range};
    }
    return std::nullopt;
}

// Find bar ------------------------------------------------------------------------------------

TFindBar::TFindBar(TCodeEditor& editor, QWidget* parent) : QWidget(parent), FEditor(editor) {
    setObjectName(QStringLiteral("FindBar1"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 2, 4, 2);
    column->setSpacing(2);

    auto* findRow = new QHBoxLayout;
    editFind = new QLineEdit(this);
    editFind->setObjectName(QStringLiteral("editFind"));
    editFind->setPlaceholderText(QStringLiteral("Find"));
    editFind->setClearButtonEnabled(true);
    cbMatchCase = new QCheckBox(QStringLiteral("Match &case"), this);
    btnPrevious = new QPushButton(QStringLiteral("&Previous"), this);
    btnNext = new QPushButton(QStringLiteral("&Next"), this);
    btnCloseBar = new QToolButton(this);
    btnCloseBar->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    btnCloseBar->setAutoRaise(true);
    btnCloseBar->setToolTip(QStringLiteral("Close (Escape)"));
    findRow->addWidget(editFind, 1);
    findRow->addWidget(btnPrevious);
    findRow->addWidget(btnNext);
    findRow->addWidget(cbMatchCase);
    findRow->addWidget(btnCloseBar);
    column->addLayout(findRow);

    ReplaceRow = new QWidget(this);
    auto* replaceRow = new QHBoxLayout(ReplaceRow);
    replaceRow->setContentsMargins(0, 0, 0, 0);
    editReplace = new QLineEdit(ReplaceRow);
    editReplace->setObjectName(QStringLiteral("editReplace"));
    editReplace->setPlaceholderText(QStringLiteral("Replace with"));
    btnReplace = new QPushButton(QStringLiteral("&Replace"), ReplaceRow);
    btnReplaceAll = new QPushButton(QStringLiteral("Replace &All"), ReplaceRow);
    replaceRow->addWidget(editReplace, 1);
    replaceRow->addWidget(btnReplace);
    replaceRow->addWidget(btnReplaceAll);
    column->addWidget(ReplaceRow);

    // Inside a dialog, an auto-default button would also be clicked by Enter, on top of the action
    // the edit boxes attach to returnPressed.
    for (QPushButton* b : {btnPrevious, btnNext, btnReplace, btnReplaceAll})
        b->setAutoDefault(false);
    // returnPressed carries no modifiers, so Shift is read from the application: Enter searches
    // forwards, Shift+Enter backwards.
    connect(editFind, &QLineEdit::returnPressed, this,
            [this] { FindNext(!(QApplication::keyboardModifiers() & Qt::ShiftModifier)); });
    connect(editReplace, &QLineEdit::returnPressed, this, [this] { ReplaceCurrent(); });
    connect(btnNext, &QPushButton::clicked, this, [this] { FindNext(true); });
    connect(btnPrevious, &QPushButton::clicked, this, [this] { FindNext(false); });
    connect(btnReplace, &QPushButton::clicked, this, [this] { ReplaceCurrent(); });
    connect(btnReplaceAll, &QPushButton::clicked, this, [this] { ReplaceAll(); });
    connect(btnCloseBar, &QToolButton::clicked, this, [this] { HideBar(); });
    editFind->installEventFilter(this);
    editReplace->installEventFilter(this);

    // The keys work in the code and in the bar alike, and nowhere else.
    const auto next = [this] { FindNext(true); };
    const auto previous = [this] { FindNext(false); };
    const std::pair<QKeySequence, std::function<void()>> keys[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_F), [this] { ShowFind(); }},
        {QKeySequence(Qt::CTRL | Qt::Key_H), [this] { ShowReplace(); }},
        {QKeySequence(Qt::Key_F3), next},
        {QKeySequence(Qt::SHIFT | Qt::Key_F3), previous},
    };
    for (const auto& [sequence, run] : keys) {
        // Each owner gets its own action, active while the focus is in that widget or its
        // children. The editor's copies are what opens the bar while it is hidden.
        for (QWidget* owner : {static_cast<QWidget*>(&FEditor), static_cast<QWidget*>(this)}) {
            auto* action = new QAction(owner);
            action->setShortcut(sequence);
            action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            connect(action, &QAction::triggered, this, run);
            owner->addAction(action);
        }
    }
    // An explicit hide keeps the bar from appearing together with its parent; Open shows it.
    hide();
}

void TFindBar::Open(bool replace) {
    // A word or phrase selected in the code is what the user wants found.
    const QString selected = FEditor.selectedText();
    // The search box holds one line, so a selection across lines is not taken over and the
    // previous search text stays.
    if (!selected.isEmpty() && !selected.contains(u'\n') && !selected.contains(u'\r'))
        editFind->setText(selected);
    ReplaceRow->setVisible(replace);
    EnableReplace();
    show();
    // With something to search for already there, replacing starts in the replacement box;
    // otherwise the search text has to be entered first.
    QLineEdit* box = replace && !editFind->text().isEmpty() ? editReplace : editFind;
    box->setFocus();
    box->selectAll();
}

void TFindBar::ShowFind() {
    Open(false);
}

void TFindBar::ShowReplace() {
    Open(true);
}

void TFindBar::HideBar() {
    hide();
    FEditor.setFocus();
}

void TFindBar::EnableReplace() {
    const bool on = !FEditor.isReadOnly();
    editReplace->setEnabled(on);
    btnReplace->setEnabled(on);
    btnReplaceAll->setEnabled(on);
}

bool TFindBar::FindNext(bool forward) {
    const QString text = editFind->text();
    // F3 without a search text opens the bar to ask for one instead of searching.
    if (text.isEmpty()) {
        ShowFind();
        return false;
    }
    const bool cs = cbMatchCase->isChecked();
    if (!forward && FEditor.hasSelectedText()) {
        // Backwards from the selection's start, so that the match selected now is skipped.
        int line = 0, index = 0, lineTo = 0, indexTo = 0;
        FEditor.getSelection(&line, &index, &lineTo, &indexTo);
        return FEditor.findFirst(text, false, cs, false, true, false, line, index);
    }
    // Without a position the search starts at the caret, which stands at the end of the match just
    // selected, so going forwards moves on by itself.
    return FEditor.findFirst(text, false, cs, false, true, forward);
}

// Compares under the same case setting as the search, so with "Match case" off a selected Foo
// counts as a match for foo. It keeps ReplaceCurrent from overwriting an unrelated selection.
bool TFindBar::SelectionIsMatch() const {
    return FEditor.hasSelectedText() &&
           FEditor.selectedText().compare(editFind->text(), cbMatchCase->isChecked()
                                                                ? Qt::CaseSensitive
                                                                : Qt::CaseInsensitive) == 0;
}

void TFindBar::ReplaceCurrent() {
    EnableReplace();
    if (FEditor.isReadOnly() || editFind->text().isEmpty())
        return;
    // When no match is selected yet, the first call only selects one; the next call replaces it.
    if (SelectionIsMatch())
        FEditor.replaceSelectedText(editReplace->text());
    FindNext(true);
}

int TFindBar::ReplaceAll() {
    EnableReplace();
    const QString text = editFind->text();
    if (FEditor.isReadOnly() || text.isEmpty())
        return 0;
    int count = 0;
    // Groups the replacements into one undo step; the matching endUndoAction must be reached on
    // every path from here.
    FEditor.beginUndoAction();
    // From the top and without going round, so that a replacement is never searched again.
    bool found = FEditor.findFirst(text, false, cbMatchCase->isChecked(), false, false, true, 0, 0);
    while (found) {
        // Replaces the match found last, and findNext continues behind the inserted text.
        // Replacing a by aa in "aba" gives "aabaa" with a count of 2 and then ends.
        FEditor.replace(editReplace->text());
        ++count;
        found = FEditor.findNext();
    }
    FEditor.endUndoAction();
    return count;
}

// Installed on the two edit boxes. Returning true consumes Escape, so a surrounding dialog does
// not close as well.
bool TFindBar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        HideBar();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
