#pragma once

#include "platform/ScopedInstall.h"

#include <QScopeGuard>

#include <memory>
#include <utility>

class QWidget;

// Shows a window modally and returns its modal result (a TModalResult, or QDialog's code).
// The program runs a QDialog with exec() and any other window in a local event loop until
// it is hidden or destroyed; tests install a runner that fills the window's controls and ends
// it.
class TModalRunner {
public:
    virtual ~TModalRunner() = default;
    virtual int Run(QWidget& window) = 0;
};

// A window that is not a QDialog reports its result in this dynamic property; setting it to a
// non-zero value while the window is shown modally also ends the modal loop.
inline constexpr const char* ModalResultProperty = "modalResult";

int ShowModal(QWidget& window);
// Installs a runner and returns the previous one; nullptr restores the real modal loop.
std::unique_ptr<TModalRunner> SetModalRunner(std::unique_ptr<TModalRunner> runner);
using TScopedModalRunner = TScopedInstall<std::unique_ptr<TModalRunner>, SetModalRunner>;

// Creates a TDialog from args, shows it modally through ShowModal and frees it however the run
// ends, also by an exception; returns the modal result. While it runs, current (the dialog's
// global) points at it; afterwards it is null again.
template <class TDialog, class... Args> int RunModalDialog(TDialog*& current, Args&&... args) {
    auto dialog = std::make_unique<TDialog>(std::forward<Args>(args)...);
    current = dialog.get();
    const auto forget = qScopeGuard([&current] { current = nullptr; });
    return ShowModal(*dialog);
}
