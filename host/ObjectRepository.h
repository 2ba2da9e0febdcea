#pragma once

#include <QDialog>

#include <vector>

class QDialogButtonBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTabWidget;
class TIExpert;

// The Object Repository: the experts that create new items, on the page each one names.
// The host lists the experts of the form and project styles whose page is "New". The dialog
// only chooses; the host runs the chosen expert after the dialog has closed.
class TObjectRepository : public QDialog {
    Q_OBJECT
public:
    explicit TObjectRepository(const std::vector<TIExpert*>& experts, QWidget* parent = nullptr);

    // The expert chosen (the current item), or nullptr.
    TIExpert* SelectedExpert() const;

    QTabWidget* Pages;
    QWidget* tbshtNew;
    QListWidget* lvNew;
    QLabel* lblDescription;
    QDialogButtonBox* Buttons;
    QPushButton* btnOK;

private:
    void CurrentChanged();

    std::vector<TIExpert*> FListed; // by row of lvNew
};

inline constexpr const char* RepositoryNewPage = "New";
