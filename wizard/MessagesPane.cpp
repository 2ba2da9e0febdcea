/*
 * Turns a list of checked messages into rows the user can filter and activate. SetMessages copies
 * the entries, and Refill rebuilds the rows from that copy, again whenever the hints box is
 * toggled. A row carries its entry's index, through which activation finds the message to emit.
 * End a check with SetBusy(false) before SetMessages, since Refill leaves the summary alone while
 * FBusy is set.
 */
#include "wizard/MessagesPane.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
constexpr int EntryRole = Qt::UserRole;
} // namespace

TMessagesPane::TMessagesPane(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("MessagesPane1"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(2);
    auto* row = new QHBoxLayout;
    lblSummary = new QLabel(QStringLiteral("Messages"), this);
    lblSummary->setObjectName(QStringLiteral("lblSummary"));
    row->addWidget(lblSummary, 1);
    Busy1 = new QProgressBar(this);
    Busy1->setObjectName(QStringLiteral("Busy1"));
    Busy1->setRange(0, 0); // no end known: the compiler says nothing until it is done
    Busy1->setMaximumWidth(120);
    Busy1->setTextVisible(false);
    Busy1->hide();
    row->addWidget(Busy1);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->hide();
    row->addWidget(btnCancel);
    cbShowHints = new QCheckBox(QStringLiteral("Warnings and &hints"), this);
    cbShowHints->setObjectName(QStringLiteral("cbShowHints"));
    cbShowHints->setChecked(true);
    row->addWidget(cbShowHints);
    column->addLayout(row);
    lvMessages = new QTreeWidget(this);
    lvMessages->setObjectName(QStringLiteral("lvMessages"));
    lvMessages->setHeaderHidden(true);
    lvMessages->setRootIsDecorated(false);
    lvMessages->setUniformRowHeights(true);
    lvMessages->setColumnCount(1);
    column->addWidget(lvMessages, 1);
    // Connected after setChecked(true) and after lvMessages exists, so building the pane never
    // runs Refill on a null tree.
    connect(cbShowHints, &QCheckBox::toggled, this, [this] { Refill(); });
    connect(btnCancel, &QPushButton::clicked, this, &TMessagesPane::CancelClicked);
    connect(lvMessages, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
        const int index = item->data(0, EntryRole).toInt();
        // The range is checked while the index is still signed; a negative one cast to size_t
        // would become huge.
        if (index >= 0 && index < static_cast<int>(FEntries.size()))
            emit Activated(FEntries[static_cast<std::size_t>(index)].Message);
    });
}

void TMessagesPane::SetMessages(const std::vector<TEntry>& entries) {
    FEntries = entries;
    Refill();
}

void TMessagesPane::SetBusy(bool busy) {
    // Clearing the flag does not restore the summary: the checking text stays until the next
    // Refill.
    FBusy = busy;
    Busy1->setVisible(busy);
    btnCancel->setVisible(busy);
    if (busy)
        lblSummary->setText(QStringLiteral("Checking the unit..."));
}

void TMessagesPane::Refill() {
    lvMessages->clear();
    int errors = 0, others = 0;
    for (std::size_t i = 0; i < FEntries.size(); ++i) {
        const TEntry& e = FEntries[i];
        const bool error = e.Message.Severity == unitcheck::TSeverity::Error;
        (error ? errors : others) += 1;
        // Counting comes before this filter, so with the box cleared one error and three hints
        // give one row but still "1 error, 3 warnings and hints".
        if (!error && !cbShowHints->isChecked())
            continue;
        auto* item = new QTreeWidgetItem(lvMessages, {e.Line});
        // The position in FEntries, not the row number: if a hidden hint precedes an error, the
        // error's row 0 stores 1.
        item->setData(0, EntryRole, static_cast<int>(i));
    }
    if (!FBusy)
        lblSummary->setText(
            QStringLiteral("Messages: %1 %2, %3 warnings and hints")
                .arg(errors)
                .arg(errors == 1 ? QStringLiteral("error") : QStringLiteral("errors"))
                .arg(others));
    if (lvMessages->topLevelItemCount() > 0)
        lvMessages->setCurrentItem(lvMessages->topLevelItem(0));
}
