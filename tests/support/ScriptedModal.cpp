/*
 * Runs queued steps in place of modal loops. Each Run takes one step from the front of the queue,
 * shows the window, calls the step and passes its return value on as the modal result. ScopedModal
 * installs such a runner and checks at its end that the queue was used up.
 */
#include "support/ScriptedModal.h"

#include <QDialog>
#include <QPointer>
#include <QVariant>

ScriptedModal& ScriptedModal::Then(Step step) {
    FSteps.push_back(std::move(step));
    return *this;
}

ScriptedModal& ScriptedModal::ThenClose(int result) {
    return Then([result](QWidget& window) {
        // A plain widget has no done(), so its result goes into the property that Result() reads
        // back.
        if (auto* dialog = qobject_cast<QDialog*>(&window))
            dialog->done(result);
        else
            window.setProperty(ModalResultProperty, result);
        return result;
    });
}

int ScriptedModal::Result(const QWidget& window) {
    if (auto* dialog = qobject_cast<const QDialog*>(&window))
        return dialog->result();
    return window.property(ModalResultProperty).toInt();
}

std::string ScriptedModal::ClassName(const QWidget& window) {
    return window.metaObject()->className();
}

int ScriptedModal::Run(QWidget& window) {
    FShown << QString::fromLatin1(window.metaObject()->className());
    if (FSteps.empty()) {
        ADD_FAILURE() << "no scripted step for modal window " << ClassName(window) << " \""
                      << window.windowTitle().toStdString() << "\"";
        return 2;
    }
    // Taken off the queue before it is called, so that a modal window opened from within this step
    // gets the following step.
    Step step = std::move(FSteps.front());
    FSteps.pop_front();
    // The step may delete the window; the guard then turns null and the window is not touched
    // again.
    QPointer<QWidget> guard(&window);
    if (FShowWindows)
        window.show();
    const int result = step(window);
    if (guard && guard->isVisible())
        guard->hide();
    return result;
}

ScopedModal::ScopedModal() : ScopedModal(std::make_unique<ScriptedModal>()) {
}

// FRunner is declared before FInstall and so takes the pointer before ownership moves away.
ScopedModal::ScopedModal(std::unique_ptr<ScriptedModal> runner)
    : FRunner(runner.get()), FInstall(std::move(runner)) {
}

// The body runs before FInstall is destroyed, so the runner can still be queried here.
ScopedModal::~ScopedModal() {
    if (FRunner->Pending() > 0)
        ADD_FAILURE() << FRunner->Pending() << " scripted modal step(s) left unused";
}
