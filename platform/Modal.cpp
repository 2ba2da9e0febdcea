/*
 * Runs a window modally in one of three ways: an installed runner, a dialog's own exec(), or a
 * local event loop for other windows. In the loop a watcher filters the window's events: storing a
 * non-zero result hides the window, and hiding it records the result and ends the loop.
 */
#include "platform/Modal.h"

#include <QDialog>
#include <QDynamicPropertyChangeEvent>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <utility>

namespace {

std::unique_ptr<TModalRunner>& Installed() {
    static std::unique_ptr<TModalRunner> installed;
    return installed;
}

// Ends the loop when the window hides, and hides the window when it stores a modal result.
// A minimized window gets a hide event too but stays visible: its run goes on.
class TModalWatcher : public QObject {
public:
    TModalWatcher(QWidget& window, QEventLoop& loop) : FWindow(window), FLoop(loop) {}
    int Result = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &FWindow) {
            if (event->type() == QEvent::Hide && !FWindow.isVisible()) {
                Result = FWindow.property(ModalResultProperty).toInt();
                FLoop.quit();
            } else if (event->type() == QEvent::DynamicPropertyChange &&
                       static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() ==
                           ModalResultProperty &&
                       FWindow.property(ModalResultProperty).toInt() != 0) {
                FWindow.hide();
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget& FWindow;
    QEventLoop& FLoop;
};

int RunWindow(QWidget& window) {
    const Qt::WindowModality oldModality = window.windowModality();
    const bool wasVisible = window.isVisible();
    if (wasVisible)
        window.hide(); // modality only changes on a hidden window
    // Clears the result of an earlier run, which would otherwise be returned if this one stores
    // none.
    window.setProperty(ModalResultProperty, QVariant());
    window.setWindowModality(Qt::ApplicationModal);

    QEventLoop loop;
    TModalWatcher watcher(window, loop);
    // Turns null if the window is deleted during the loop; it must not be touched after that.
    QPointer<QWidget> guard(&window);
    window.installEventFilter(&watcher);
    QObject::connect(&window, &QObject::destroyed, &loop, &QEventLoop::quit);
    window.show();
    // If the window was hidden again while being shown, quit() came before exec() and had no
    // effect; entering the loop would then wait for a hide that has already happened.
    if (window.isVisible())
        loop.exec(QEventLoop::DialogExec);
    if (!guard)
        return watcher.Result;
    window.removeEventFilter(&watcher);
    // The loop can also end without a hide, as when the application quits. The filter is gone by
    // now, so this hide leaves Result as it was.
    if (window.isVisible())
        window.hide();
    window.setWindowModality(oldModality);
    return watcher.Result;
}

} // namespace

int ShowModal(QWidget& window) {
    if (auto& runner = Installed())
        return runner->Run(window);
    if (auto* dialog = qobject_cast<QDialog*>(&window))
        return dialog->exec();
    return RunWindow(window);
}

std::unique_ptr<TModalRunner> SetModalRunner(std::unique_ptr<TModalRunner> runner) {
    return std::exchange(Installed(), std::move(runner));
}
