#pragma once

// The Messages pane under the editor: Check Unit's messages, errors first, each naming its
// declaration; a busy indicator and Cancel while a check runs.

#include "core/UnitCheck.h"

#include <QWidget>

#include <vector>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTreeWidget;

class TMessagesPane : public QWidget {
    Q_OBJECT
public:
    explicit TMessagesPane(QWidget* parent = nullptr);

    // Each message with the text that names its declaration ("" for none).
    struct TEntry {
        unitcheck::TMessage Message;
        QString Line;
    };
    void SetMessages(const std::vector<TEntry>& entries);
    void SetBusy(bool busy);
    bool Busy() const { return FBusy; }

    QTreeWidget* lvMessages = nullptr;
    QCheckBox* cbShowHints = nullptr; // warnings, notes and hints shown beside the errors
    QPushButton* btnCancel = nullptr;
    QProgressBar* Busy1 = nullptr;
    QLabel* lblSummary = nullptr;

signals:
    void Activated(const unitcheck::TMessage& message); // Enter or a double-click on one
    void CancelClicked();

private:
    void Refill();
    std::vector<TEntry> FEntries;
    bool FBusy = false;
};
