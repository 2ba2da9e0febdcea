#pragma once

#include <QDialog>
#include <QObject>

class QFrame;
class QLabel;
class QPushButton;

// The About box: product, version and a mail link to the author. It exists only while shown.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* owner);

    QFrame* panelAbout = nullptr;
    QLabel* ProgramIcon = nullptr;
    QLabel* ProductName = nullptr;
    QLabel* Version = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* btnMail = nullptr;

    // Opens a new message to the author in the user's mail program; the box stays open.
    void btnMailClick(QObject* Sender);
};

// The box being shown, owned by the main window; nullptr when none is.
extern TAboutBox* AboutBox;
