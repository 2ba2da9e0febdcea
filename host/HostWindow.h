#pragma once

#include <QMainWindow>
#include <QString>

class QAction;
class QCloseEvent;
class QDockWidget;
class QListWidget;
class QMenu;
class TIExpert;
class THostExperts;
class TSourceEditor;

// The host's main window: the source editor in the middle, the message view below it, and
// the File and Help menus. File > New opens the Object Repository, whose experts run from
// here.
class THostWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit THostWindow(const THostExperts& experts, QWidget* parent = nullptr);

    TSourceEditor* Editor;
    QDockWidget* MessageDock;
    QListWidget* MessageView;

    QMenu* FileMenu;
    QMenu* HelpMenu;
    QAction* actNew;
    QAction* actOpen;
    QAction* actSave;
    QAction* actSaveAs;
    QAction* actClose;
    QAction* actExit;
    QAction* actHelp;
    QAction* actAbout;

    // Shows the Object Repository and runs the expert chosen there.
    void NewItems();
    // Runs an expert; an error that escapes it is reported as the IDE would.
    void ExecuteExpert(TIExpert* expert);

    void OpenCommand();
    // Opens a file in the editor; on failure reports why in an error box.
    bool OpenPath(const QString& path);
    void SaveCommand();
    void SaveAsCommand();
    void CloseCommand();
    void HelpCommand();
    void AboutCommand();

    // A line in the message view, which is shown if it was hidden.
    void AddMessage(const QString& message);
    // An error: in the message view and in an error box.
    void ReportError(const QString& message);
    // Brings the window (and the editor) to the user's attention.
    void BringToFront();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateMenus();
    void UpdateCommands();

    const THostExperts& FExperts;
};
