#pragma once

#include "platform/Modal.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>

// A modal runner for tests: each window shown modally runs the next scripted step, whose
// result is the modal result. A step works the window as a user would, through its real
// controls, and returns the window's result:
//
//     ScopedModal modal;
//     modal->Then<TfrmAddProp>([](TfrmAddProp& dlg) {
//         dlg.editPropName->setText("Count");
//         dlg.btnOK->click();
//         return ScriptedModal::Result(dlg);
//     });
//     frm.btnNewPropClick();
//
// The window is shown while its step runs (so that show handlers run, as under exec()) and
// hidden afterwards. A window with no step left fails the test and gets mrCancel (2).
class ScriptedModal : public TModalRunner {
public:
    using Step = std::function<int(QWidget&)>;

    ScriptedModal& Then(Step step);
    // A step for a window of class W; another class fails the test and gets mrCancel.
    template <class W, class F> ScriptedModal& Then(F step) {
        return Then(Step([step = std::move(step)](QWidget& window) -> int {
            auto* typed = dynamic_cast<W*>(&window);
            if (!typed) {
                ADD_FAILURE() << "modal window is a " << ClassName(window) << ", not a "
                              << W::staticMetaObject.className();
                return 2;
            }
            return step(*typed);
        }));
    }
    // Accepts the window with the given result without touching its controls.
    ScriptedModal& ThenClose(int result);

    // The window's current modal result: QDialog::result(), else its "modalResult" property.
    static int Result(const QWidget& window);
    static std::string ClassName(const QWidget& window);

    // Class names of the windows shown so far, in order.
    const QStringList& Shown() const { return FShown; }
    int Pending() const { return static_cast<int>(FSteps.size()); }
    void ShowWindows(bool show) { FShowWindows = show; }

    int Run(QWidget& window) override;

private:
    std::deque<Step> FSteps;
    QStringList FShown;
    bool FShowWindows = true;
};

// Installs a fresh ScriptedModal for its lifetime and then restores the previous runner; fails
// the test when scripted steps were left unused.
class ScopedModal {
public:
    ScopedModal();
    ~ScopedModal();
    ScopedModal(const ScopedModal&) = delete;
    ScopedModal& operator=(const ScopedModal&) = delete;

    ScriptedModal& Get() const { return *FRunner; }
    ScriptedModal* operator->() const { return FRunner; }
    ScriptedModal& operator*() const { return *FRunner; }

private:
    explicit ScopedModal(std::unique_ptr<ScriptedModal> runner);

    ScriptedModal* FRunner; // owned by the modal seam while installed
    TScopedModalRunner FInstall;
};
