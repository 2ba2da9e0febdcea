#include "wizard/frmKiv.h"

#include "core/SettingsKeys.h"
#include "platform/Modal.h"
#include "platform/ProgramIcon.h"
#include "platform/Prompts.h"
#include "platform/ToolsApi.h"
#include "wizard/CodeEditor.h"
#include "wizard/Colors.h"
#include "wizard/MessagesPane.h"
#include "wizard/StatusBar.h"
#include "wizard/TreeNodes.h"
#include "wizard/WindowPlacement.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFont>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QResizeEvent>
#include <QScopeGuard>
#include <QScreen>
#include <QSplitter>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolTip>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <array>

TfrmMain* frmMain = nullptr;

namespace ks = kiv2settings;

namespace {

constexpr int DeclarationStripHeight = 55;
constexpr int DeclarationBackground = 0x00E4E4E4; // a TColor: 0x00BBGGRR

QTreeWidget* NewTree(QWidget* parent, const QString& name, bool keepSelectionVisible,
                     QTreeWidget* tree = nullptr) {
    if (!tree)
        tree = new QTreeWidget(parent);
    tree->setObjectName(name);
    tree->setHeaderHidden(true);
    tree->setColumnCount(1);
    tree->setIndentation(19);
    tree->setIconSize(QSize(16, 16));
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setUniformRowHeights(true);
    tree->header()->setStretchLastSection(false);
    tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    if (keepSelectionVisible) {
        QPalette p = tree->palette();
        p.setColor(QPalette::Inactive, QPalette::Highlight,
                   p.color(QPalette::Active, QPalette::Highlight));
        p.setColor(QPalette::Inactive, QPalette::HighlightedText,
                   p.color(QPalette::Active, QPalette::HighlightedText));
        tree->setPalette(p);
    }
    return tree;
}

QLabel* NewHeading(QWidget* parent, const QString& text) {
    auto* label = new QLabel(text, parent);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    label->setAlignment(Qt::AlignHCenter);
    // The pane may be as narrow as 201 pixels: a heading that does not fit wraps.
    label->setWordWrap(true);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, QColor(0, 0, 128)); // navy
    label->setPalette(p);
    return label;
}

// A tab page with two centred headings above a tree.
QWidget* NewListPage(QTreeWidget** tree, const QString& treeName, const QString& heading1,
                     const QString& heading2, bool keepSelectionVisible) {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 4, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(NewHeading(page, heading1));
    layout->addWidget(NewHeading(page, heading2));
    *tree = NewTree(page, treeName, keepSelectionVisible);
    layout->addWidget(*tree, 1);
    return page;
}

} // namespace

TfrmMain::TfrmMain(QWidget* owner) : QMainWindow(owner) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Kiv2 - Kivwright"));
    setWindowIcon(ProgramIcon());
    setAttribute(Qt::WA_DeleteOnClose, false);
    CreateLayout();
    CreateCommands();
    ControlBar1->setFixedHeight(ToolBar1->sizeHint().height() + 2);
    CreateMenu();
    ConnectEvents();
    // Centred on the screen, at a size in proportion to it; the design frame stands when there
    // is no screen to centre on. Stored settings then take over (LoadFormSettings).
    const QSize design(ks::WidthDefault, ks::HeightDefault);
    QRect frame(QPoint(ks::LeftDefault, ks::TopDefault), design);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        frame = FirstFrame(design, screen->availableGeometry());
    resize(frame.size());
    move(frame.topLeft());
    FPaneWidth = FirstPaneWidth(frame.width());
    Splitter1->setSizes({FPaneWidth, frame.width() - FPaneWidth - Splitter1->handleWidth()});
    FLastSize = size();
    FormCreate();
}

TfrmMain::~TfrmMain() {
    // Nothing may reach a freed window through the global.
    if (frmMain == this)
        frmMain = nullptr;
    // The list empties as the children go, when this window is no longer a TfrmMain.
    tvStdEvents->model()->disconnect(this);
}

void TfrmMain::CreateLayout() {
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    ControlBar1 = new QWidget(central);
    ControlBar1->setObjectName(QStringLiteral("ControlBar1"));
    ToolBar1 = new QToolBar(ControlBar1);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setIconSize(QSize(16, 16));
    ToolBar1->setMovable(false);
    // Twenty-four buttons share the design width: keep them tight.
    ToolBar1->setStyleSheet(QStringLiteral("QToolBar { spacing: 0px; padding: 0px; }"
                                           "QToolButton { padding: 1px; margin: 0px; }"));
    ToolBar1->move(0, 0);
    ControlBar1->installEventFilter(this);
    column->addWidget(ControlBar1);

    Splitter1 = new QSplitter(Qt::Horizontal, central);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setHandleWidth(8);
    Splitter1->setChildrenCollapsible(false);
    column->addWidget(Splitter1, 1);

    PageControlMain = new QTabWidget(Splitter1);
    PageControlMain->setObjectName(QStringLiteral("PageControlMain"));
    PageControlMain->setMinimumWidth(ks::SplitterDefault);
    PageControlMain->installEventFilter(this);
    // The three tabs fit the 201-pixel pane, as the form was designed. The style sheet goes on
    // the tab bar alone: on the page control it would reach the trees, whose colours are set
    // through their palettes, which a style sheet overrides.
    PageControlMain->tabBar()->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 3px 5px; }"));

    tbshtExplore = new QWidget;
    tbshtExplore->setObjectName(QStringLiteral("tbshtExplore"));
    auto* exploreLayout = new QVBoxLayout(tbshtExplore);
    exploreLayout->setContentsMargins(2, 2, 2, 2);
    tvExplore =
        NewTree(tbshtExplore, QStringLiteral("tvExplore"), true, new TExploreTree(tbshtExplore));
    exploreLayout->addWidget(tvExplore);
    PageControlMain->addTab(tbshtExplore, QStringLiteral("Explorer"));

    tbshtInherited = new QWidget;
    tbshtInherited->setObjectName(QStringLiteral("tbshtInherited"));
    auto* inheritedLayout = new QVBoxLayout(tbshtInherited);
    inheritedLayout->setContentsMargins(0, 0, 0, 0);
    PageControlProps = new QTabWidget(tbshtInherited);
    PageControlProps->setObjectName(QStringLiteral("PageControlProps"));
    // Flat buttons: no tab frame, the current page's button pressed in.
    PageControlProps->setDocumentMode(true);
    PageControlProps->tabBar()->setDrawBase(false);
    PageControlProps->tabBar()->setStyleSheet(QStringLiteral(
        "QTabBar::tab { border: 1px solid transparent; border-radius: 2px; padding: 2px 8px;"
        " margin: 2px 1px; background: transparent; }"
        "QTabBar::tab:hover { border-color: palette(mid); }"
        "QTabBar::tab:selected { border-color: palette(dark); background: palette(midlight); }"));
    tbshtInhProps = NewListPage(&tvInhProps, QStringLiteral("tvInhProps"),
                                QStringLiteral("Published Properties."),
                                QStringLiteral("Informational Only."), true);
    tbshtInhProps->setObjectName(QStringLiteral("tbshtInhProps"));
    PageControlProps->addTab(tbshtInhProps, QStringLiteral("Properties"));
    tbshtInhEvents = NewListPage(&tvInhEvents, QStringLiteral("tvInhEvents"),
                                 QStringLiteral("Published Events."),
                                 QStringLiteral("Double-Click to Override."), true);
    tbshtInhEvents->setObjectName(QStringLiteral("tbshtInhEvents"));
    PageControlProps->addTab(tbshtInhEvents, QStringLiteral("Events"));
    inheritedLayout->addWidget(PageControlProps);
    PageControlMain->addTab(tbshtInherited, QStringLiteral("Inherited"));

    TabSheet1 = NewListPage(&tvStdEvents, QStringLiteral("tvStdEvents"),
                            QStringLiteral("Unpublished Standard Events."),
                            QStringLiteral("Double-Click to Publish."), false);
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    lblNoStdEvents = new QLabel(TabSheet1);
    lblNoStdEvents->setObjectName(QStringLiteral("lblNoStdEvents"));
    lblNoStdEvents->setAlignment(Qt::AlignHCenter);
    lblNoStdEvents->setWordWrap(true);
    lblNoStdEvents->setEnabled(false); // the desktop's shade for a remark
    lblNoStdEvents->hide();
    // Under the headings, above the list it explains.
    static_cast<QVBoxLayout*>(TabSheet1->layout())->insertWidget(2, lblNoStdEvents);
    PageControlMain->addTab(TabSheet1, QStringLiteral("Std Events"));

    auto* rightPane = new QWidget(Splitter1);
    auto* rightLayout = new QVBoxLayout(rightPane);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    Panel2 = new QWidget(rightPane);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFixedHeight(DeclarationStripHeight);
    Panel2->installEventFilter(this);
    Label1 = new QLabel(QStringLiteral("Declaration"), Panel2);
    Label1->move(24, 6);
    lblDeclaration = new QLabel(Panel2);
    lblDeclaration->setObjectName(QStringLiteral("lblDeclaration"));
    QFont bold = lblDeclaration->font();
    bold.setBold(true);
    lblDeclaration->setFont(bold);
    lblDeclaration->setAutoFillBackground(true);
    lblDeclaration->setTextFormat(Qt::PlainText);
    lblDeclaration->setGeometry(24, 24, 100, 21);
    rightLayout->addWidget(Panel2);
    memoCode = new TCodeEditor(rightPane);
    memoCode->setObjectName(QStringLiteral("memoCode"));
    memoCode->setReadOnly(true);
    rightLayout->addWidget(memoCode, 1);
    FindBar1 = new TFindBar(*memoCode, rightPane);
    rightLayout->addWidget(FindBar1);
    // Shown by the first check.
    MessagesPane1 = new TMessagesPane(rightPane);
    MessagesPane1->setMaximumHeight(160);
    MessagesPane1->hide();
    rightLayout->addWidget(MessagesPane1);

    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({ks::SplitterDefault, ks::WidthDefault - ks::SplitterDefault - 8});
    setCentralWidget(central);

    StatusBar1 = new TStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    setStatusBar(StatusBar1);
    // Beside the panels rather than in one: they keep their design widths.
    lblCheckResult = new QLabel(StatusBar1);
    lblCheckResult->setObjectName(QStringLiteral("lblCheckResult"));
    StatusBar1->addPermanentWidget(lblCheckResult);
}

std::array<QTreeWidget*, 4> TfrmMain::AllTrees() const {
    return {tvExplore, tvInhProps, tvInhEvents, tvStdEvents};
}

void TfrmMain::ConnectEvents() {
    connect(tvExplore, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem* previous) {
                if (!current || current == previous)
                    return;
                ReportErrors([&] {
                    bool allow = true;
                    tvExploreChanging(tvExplore, current, allow);
                    tvExploreChange(tvExplore, current);
                });
            });
    // A click on the tree's empty space keeps the current node highlighted, as the node stays
    // the one the editor and the commands work on.
    connect(tvExplore, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (tvExplore->selectedItems().isEmpty() && tvExplore->currentItem())
            tvExplore->currentItem()->setSelected(true);
    });
    connect(tvExplore, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* node) { ReportErrors([&] { tvExploreActivated(node); }); });
    CreateRenameInPlace();
    connect(memoCode, &TCodeEditor::Change, this,
            [this] { ReportErrors([this] { memoCodeChange(memoCode); }); });
    connect(memoCode, &TCodeEditor::KeyPress, this,
            [this](QChar key) { ReportErrors([&] { memoCodeKeyPress(memoCode, key); }); });
    connect(tvInhEvents, &QTreeWidget::itemDoubleClicked, this,
            [this] { ReportErrors([this] { tvInhEventsDblClick(tvInhEvents); }); });
    connect(tvStdEvents, &QTreeWidget::itemDoubleClicked, this,
            [this] { ReportErrors([this] { tvStdEventsDblClick(tvStdEvents); }); });
    tvExplore->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tvExplore, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { ReportErrors([&] { tvExploreContextPopup(pos); }); });
    // Enter in a list is its double-click.
    tvInhEvents->installEventFilter(this);
    tvStdEvents->installEventFilter(this);
    for (QTreeWidget* tree : AllTrees())
        tree->viewport()->installEventFilter(this);
    lblDeclaration->installEventFilter(this);
    connect(MessagesPane1, &TMessagesPane::CancelClicked, this, [this] { CancelCheck(); });
    connect(MessagesPane1, &TMessagesPane::Activated, this, [this](const unitcheck::TMessage& m) {
        ReportErrors([&] { CheckMessageActivated(m); });
    });
    const QAbstractItemModel* stdEvents = tvStdEvents->model();
    connect(stdEvents, &QAbstractItemModel::rowsInserted, this, [this] { UpdateStdEventsNote(); });
    connect(stdEvents, &QAbstractItemModel::rowsRemoved, this, [this] { UpdateStdEventsNote(); });
    // Emptied with the project: what the note said was about that project's ancestor.
    connect(stdEvents, &QAbstractItemModel::modelReset, this, [this] {
        lblNoStdEvents->clear();
        UpdateStdEventsNote();
    });
}

void TfrmMain::UpdateStdEventsNote() {
    lblNoStdEvents->setVisible(tvStdEvents->topLevelItemCount() == 0 &&
                               !lblNoStdEvents->text().isEmpty());
}

bool TfrmMain::ShowCutCaption(QWidget* watched, QEvent* event) {
    auto* help = static_cast<QHelpEvent*>(event);
    QString text;
    QRect area;
    if (watched == lblDeclaration) {
        if (lblDeclaration->fontMetrics().horizontalAdvance(lblDeclaration->text()) >
            lblDeclaration->contentsRect().width()) {
            text = lblDeclaration->text();
            area = lblDeclaration->rect();
        }
    } else {
        auto* tree = qobject_cast<QTreeWidget*>(watched->parentWidget());
        const QTreeWidgetItem* item = tree ? tree->itemAt(help->pos()) : nullptr;
        if (item) {
            // The column is as wide as its widest caption: a caption is cut where the view ends.
            const QModelIndex index = tree->indexFromItem(item);
            QStyleOptionViewItem option;
            option.initFrom(tree);
            option.decorationSize = tree->iconSize();
            const QRect cell = tree->visualRect(index);
            const int right = cell.left() + tree->itemDelegate()->sizeHint(option, index).width();
            if (cell.left() < 0 || right > watched->width()) {
                text = item->text(0);
                area = cell;
            }
        }
    }
    if (text.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
    } else {
        QToolTip::showText(help->globalPos(), text, watched, area);
    }
    return true;
}

void TfrmMain::FormCreate() {
    FEventTypes = std::make_unique<TEventTypeList>();
    LoadFormSettings();
    const QString current = QDir::currentPath();
    const QString withSeparator = current.endsWith(u'/') ? current : current + u'/';
    if (FCompDefDir.isEmpty())
        FCompDefDir = withSeparator;
    if (FCompUnitDir.isEmpty())
        FCompUnitDir = withSeparator;
    FillEventTypes();
    QPalette p = lblDeclaration->palette();
    p.setColor(QPalette::Window, FromTColor(DeclarationBackground));
    lblDeclaration->setPalette(p);
    // 0 already from the state's initializer; set again so that creation states every starting
    // value it owns (no message constant in use). The message handler dialog recomputes it
    // from the project each time it is created.
    FMaxMsgConst = 0;
}

void TfrmMain::FormShow() {
    PageControlMain->setCurrentWidget(tbshtExplore);
    PageControlProps->setCurrentWidget(tbshtInhProps);
}

void TfrmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

bool TfrmMain::FormClose() {
    if (FModified && !SaveCodeChanges(this))
        return false;
    FTable.reset();
    QApplication::clipboard()->clear();
    SaveFormSettings();
    return true;
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    // Closing ends the run unless an edit would be lost; any other error on the way (say, an
    // unwritable settings file) is reported, never carried through the event loop.
    bool close = true;
    try {
        close = FormClose();
    } catch (...) {
        ErrorBox(CurrentExceptionMessage());
    }
    if (close)
        event->accept();
    else
        event->ignore();
}

void TfrmMain::btnCloseClick(QObject*) {
    close();
}

QSize TfrmMain::WMGetMinMaxInfo() {
    return {ks::WidthDefault + 5, ks::HeightDefault};
}

void TfrmMain::FormResize() {
    Panel2Resize();
    FitToolBar();
}

void TfrmMain::FitToolBar() {
    // The tool bar stops short of the control bar's right end, as designed.
    ToolBar1->resize(ControlBar1->width() - 17, ToolBar1->height());
}

void TfrmMain::Panel2Resize() {
    lblDeclaration->setGeometry(24, lblDeclaration->y(), Panel2->width() - 48,
                                lblDeclaration->height());
}

void TfrmMain::PageControlMainResize() {
    if (PageControlMain->width() < ks::SplitterDefault) {
        QList<int> sizes = Splitter1->sizes();
        const int total = sizes.value(0) + sizes.value(1);
        Splitter1->setSizes({ks::SplitterDefault, total - ks::SplitterDefault});
    }
}

void TfrmMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // The design size is below the minimum tracking size, so the minimum is enforced only
    // when the user drags the window smaller, as the window system's tracking would.
    const QSize min = WMGetMinMaxInfo();
    const QSize now = event->size();
    if (event->spontaneous() && isVisible()) {
        const bool narrower = now.width() < FLastSize.width() && now.width() < min.width();
        const bool lower = now.height() < FLastSize.height() && now.height() < min.height();
        if (narrower || lower) {
            resize(narrower ? min.width() : now.width(), lower ? min.height() : now.height());
            return;
        }
    }
    FLastSize = now;
    FormResize();
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ToolTip && watched->isWidgetType() &&
        (watched == lblDeclaration || qobject_cast<QTreeWidget*>(watched->parent())))
        return ShowCutCaption(static_cast<QWidget*>(watched), event);
    if (event->type() == QEvent::KeyPress && (watched == tvInhEvents || watched == tvStdEvents)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            ReportErrors([&] {
                if (watched == tvInhEvents)
                    tvInhEventsDblClick(tvInhEvents);
                else
                    tvStdEventsDblClick(tvStdEvents);
            });
            return true;
        }
    }
    if (event->type() == QEvent::Resize) {
        if (watched == Panel2)
            Panel2Resize();
        else if (watched == PageControlMain)
            PageControlMainResize();
        else if (watched == ControlBar1)
            FitToolBar();
    }
    return QMainWindow::eventFilter(watched, event);
}

void TfrmMain::ReportErrors(const std::function<void()>& handler) {
    // What escapes a handler gets the host's default report and the window stays open;
    // an exception must never unwind through Qt's event loop.
    try {
        handler();
    } catch (...) {
        ErrorBox(CurrentExceptionMessage());
    }
}

void RunExpert() {
    frmMain = new TfrmMain(nullptr);
    // However the run ends, also when showing the window throws.
    const auto freeWindow = qScopeGuard([window = frmMain] {
        window->FreeEventTypes();
        delete window;
    });
    ShowModal(*frmMain);
}

void HandleException() {
    if (!ToolServices)
        return;
    ToolServices->RaiseException(ReleaseException());
}
