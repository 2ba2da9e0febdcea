// Persisted settings and the option commands.
#include "wizard/frmKiv.h"

#include "core/SettingsKeys.h"
#include "platform/Prompts.h"
#include "platform/Registry.h"
#include "wizard/CodeEditor.h"
#include "wizard/Colors.h"
#include "wizard/TreeNodes.h"
#include "wizard/WindowPlacement.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeWidget>

#include <algorithm>
#include <array>

namespace ks = kiv2settings;

namespace {

QColor TreeColor(const QTreeWidget* tree) {
    return tree->palette().color(QPalette::Base);
}

// The viewport inherits the tree's palette, so Base is the colour behind the nodes.
void SetTreeColor(const std::array<QTreeWidget*, 4>& trees, const QColor& color) {
    for (QTreeWidget* tree : trees) {
        QPalette p = tree->palette();
        p.setColor(QPalette::Base, color);
        tree->setPalette(p);
    }
}

// The primary screen's area first: a frame on no screen is centred on it.
QList<QRect> ScreenAreas() {
    QList<QRect> areas;
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (primary)
        areas << primary->availableGeometry();
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen != primary)
            areas << screen->availableGeometry();
    }
    return areas;
}

int StyleMask(const QFont& font) {
    return (font.bold() ? ks::StyleBold : 0) | (font.italic() ? ks::StyleItalic : 0) |
           (font.underline() ? ks::StyleUnderline : 0) |
           (font.strikeOut() ? ks::StyleStrikeOut : 0);
}

// Styles are only added: a clear bit leaves the font's own style.
void AddStyles(QFont& font, int mask) {
    if (mask & ks::StyleBold)
        font.setBold(true);
    if (mask & ks::StyleItalic)
        font.setItalic(true);
    if (mask & ks::StyleUnderline)
        font.setUnderline(true);
    if (mask & ks::StyleStrikeOut)
        font.setStrikeOut(true);
}

// The directory dialog starts in the field's directory when it exists, and makes it the
// current directory; a confirmed choice replaces the field, with one separator appended.
void ChooseDirectory(QString& field) {
    QString start;
    if (!field.isEmpty() && QFileInfo(field).isDir()) {
        start = field;
        QDir::setCurrent(field);
    } else {
        start = QDir::currentPath();
    }
    TDirectoryRequest request;
    request.StartDir = start;
    request.AllowCreate = true;
    if (const auto chosen = Prompter().SelectDirectory(request))
        field = *chosen + QLatin1Char('/');
}

} // namespace

void TfrmMain::LoadFormSettings() {
    TRegIniFile store(ks::KeyPath); // closed on every way out

    const int left = store.ReadInteger(ks::Section, ks::Left, x());
    const int top = store.ReadInteger(ks::Section, ks::Top, y());
    const int width = store.ReadInteger(ks::Section, ks::Width, this->width());
    const int height = store.ReadInteger(ks::Section, ks::Height, this->height());
    // The user cannot drag the window below its design size, and a window larger than the
    // screen costs memory for nothing: the stored values were edited by hand.
    const QRect frame = RestoredFrame(left, top, width, height,
                                      QSize(ks::WidthDefault, ks::HeightDefault), ScreenAreas());
    resize(frame.size());
    move(frame.topLeft());

    FPaneWidth =
        std::clamp(store.ReadInteger(ks::Section, ks::Splitter, PaneWidth()), ks::SplitterDefault,
                   std::max(ks::SplitterDefault, this->width() - Splitter1->handleWidth()));
    // A hidden splitter keeps the sizes asked for and applies them when it is first shown.
    Splitter1->setSizes(
        {FPaneWidth, std::max(this->width() - FPaneWidth - Splitter1->handleWidth(), 0)});

    memoCode->SetEditorColor(
        FromTColor(store.ReadInteger(ks::Section, ks::Color, ToTColor(memoCode->EditorColor()))));
    memoCode->SetFontColor(
        FromTColor(store.ReadInteger(ks::Section, ks::FontColor, ToTColor(memoCode->FontColor()))));

    SetTreeColor(AllTrees(), FromTColor(store.ReadInteger(ks::Section, ks::Tree,
                                                          ToTColor(TreeColor(tvExplore)))));

    QFont font = memoCode->EditorFont();
    font.setFamily(store.ReadString(ks::Section, ks::Font, font.family()));
    AddStyles(font, store.ReadInteger(ks::Section, ks::Style, ks::StyleDefault));
    memoCode->SetEditorFont(font);

    // The store's reads do not throw (an absent value gives the default); these two are guarded
    // anyway, as the reads whose failure is handed to the IDE while loading goes on.
    try {
        FCompDefDir = store.ReadString(ks::Section, ks::CompDefDir, FCompDefDir);
    } catch (...) {
        HandleException();
    }
    try {
        FCompUnitDir = store.ReadString(ks::Section, ks::CompUnitDir, FCompUnitDir);
    } catch (...) {
        HandleException();
    }
}

int TfrmMain::PaneWidth() const {
    return Splitter1->isVisible() ? PageControlMain->width() : FPaneWidth;
}

void TfrmMain::SaveFormSettings() {
    TRegIniFile store(ks::KeyPath);
    store.WriteInteger(ks::Section, ks::Left, x());
    store.WriteInteger(ks::Section, ks::Top, y());
    store.WriteInteger(ks::Section, ks::Width, width());
    store.WriteInteger(ks::Section, ks::Height, height());
    store.WriteInteger(ks::Section, ks::Splitter, PaneWidth());
    store.WriteInteger(ks::Section, ks::Color, ToTColor(memoCode->EditorColor()));
    store.WriteInteger(ks::Section, ks::FontColor, ToTColor(memoCode->FontColor()));
    store.WriteInteger(ks::Section, ks::Tree, ToTColor(TreeColor(tvExplore)));
    const QFont font = memoCode->EditorFont();
    store.WriteString(ks::Section, ks::Font, font.family());
    store.WriteInteger(ks::Section, ks::Style, StyleMask(font));
    store.WriteString(ks::Section, ks::CompDefDir, FCompDefDir);
    store.WriteString(ks::Section, ks::CompUnitDir, FCompUnitDir);
    // Flushed here so that a failure to write reaches the caller; the destructor would
    // swallow it.
    store.Flush();
}

void TfrmMain::btnFontClick(QObject*) {
    const auto choice = Prompter().ChooseFont({memoCode->EditorFont(), memoCode->FontColor()});
    if (!choice)
        return;
    memoCode->SetEditorFont(choice->Font);
    memoCode->SetFontColor(choice->Color);
}

void TfrmMain::btnBackColorClick(QObject*) {
    if (const auto color = Prompter().ChooseColor(memoCode->EditorColor()))
        memoCode->SetEditorColor(*color);
}

void TfrmMain::Tree1Click(QObject*) {
    const auto color = Prompter().ChooseColor(TreeColor(tvExplore));
    if (!color)
        return;
    SetTreeColor(AllTrees(), *color);
    FullExpand(*tvExplore);
}

void TfrmMain::Synchronize1Click(QObject*) {
    SetTreeColor(AllTrees(), memoCode->EditorColor());
    FullExpand(*tvExplore);
}

void TfrmMain::SetDefinitionDirectory1Click(QObject*) {
    ChooseDirectory(FCompDefDir);
}

void TfrmMain::SetUnitDirectory1Click(QObject*) {
    ChooseDirectory(FCompUnitDir);
}
