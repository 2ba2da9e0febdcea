/*
 * Offers the experts that create forms or projects as icons on one page and lets the user choose
 * one. The constructor fills the list widget and FListed in step, so a row number is also an index
 * into FListed. After that, each change of the current row refreshes the description and the OK
 * button, and SelectedExpert turns the row back into an expert for the caller.
 */
#include "host/ObjectRepository.h"

#include "platform/ToolsApi.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The page name must match exactly: an expert that names "new" is not listed under "New".
bool ListedOnPage(TIExpert& expert, const QString& page) {
    const TExpertStyle style = expert.GetStyle();
    return (style == esForm || style == esProject) && expert.GetPage() == page;
}

} // namespace

TObjectRepository::TObjectRepository(const std::vector<TIExpert*>& experts, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("ObjectRepository"));
    setWindowTitle(QStringLiteral("Object Repository"));
    auto* layout = new QVBoxLayout(this);

    Pages = new QTabWidget(this);
    tbshtNew = new QWidget;
    auto* pageLayout = new QVBoxLayout(tbshtNew);
    lvNew = new QListWidget(tbshtNew);
    lvNew->setObjectName(QStringLiteral("lvNew"));
    lvNew->setViewMode(QListView::IconMode);
    lvNew->setIconSize(QSize(32, 32));
    lvNew->setGridSize(QSize(104, 72));
    // Keeps the user from dragging icons out of their places.
    lvNew->setMovement(QListView::Static);
    lvNew->setResizeMode(QListView::Adjust);
    lvNew->setWordWrap(true);
    lvNew->setSelectionMode(QAbstractItemView::SingleSelection);
    pageLayout->addWidget(lvNew, 1);
    Pages->addTab(tbshtNew, QString::fromLatin1(RepositoryNewPage));
    layout->addWidget(Pages, 1);

    lblDescription = new QLabel(this);
    lblDescription->setObjectName(QStringLiteral("lblDescription"));
    lblDescription->setWordWrap(true);
    // Shows an expert's comment literally, even when it contains something that looks like markup.
    lblDescription->setTextFormat(Qt::PlainText);
    layout->addWidget(lblDescription);

    Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    btnOK = Buttons->button(QDialogButtonBox::Ok);
    btnOK->setDefault(true);
    layout->addWidget(Buttons);

    for (TIExpert* expert : experts) {
        if (!expert || !ListedOnPage(*expert, QString::fromLatin1(RepositoryNewPage)))
            continue;
        // Passing lvNew as parent appends the item, so each item needs the push_back below. A
        // skipped expert adds neither: from A, a skipped one and B, rows 0 and 1 give A and B.
        auto* item = new QListWidgetItem(expert->GetGlyph(), expert->GetName(), lvNew);
        item->setToolTip(expert->GetComment());
        FListed.push_back(expert);
    }

    connect(lvNew, &QListWidget::currentRowChanged, this, [this] { CurrentChanged(); });
    // Enter reaches the default button; a double-click chooses the item under the mouse.
    connect(lvNew, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        lvNew->setCurrentItem(item);
        accept();
    });
    connect(Buttons, &QDialogButtonBox::accepted, this, [this] {
        if (SelectedExpert())
            accept();
    });
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    Pages->setCurrentWidget(tbshtNew);
    if (lvNew->count() > 0)
        lvNew->setCurrentRow(0);
    // An empty list sends no row change, so the description and the OK button are set here once
    // directly.
    CurrentChanged();
    lvNew->setFocus();
    resize(420, 300);
}

TIExpert* TObjectRepository::SelectedExpert() const {
    // The row is -1 when nothing is current, which the check below turns into nullptr.
    const int row = lvNew->currentRow();
    if (row < 0 || row >= static_cast<int>(FListed.size()))
        return nullptr;
    return FListed[static_cast<std::size_t>(row)];
}

void TObjectRepository::CurrentChanged() {
    TIExpert* expert = SelectedExpert();
    lblDescription->setText(expert ? expert->GetComment() : QString());
    btnOK->setEnabled(expert != nullptr);
}
