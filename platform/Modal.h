#pragma once

#include <memory>

class QWidget;

// Shows a window modally and returns its modal result (a TModalResult, or QDialog's code).
// The program runs a QDialog with exec() and any other window in a local event loop until
// it is hidden; tests install a runner that fills the window's controls and ends it.
class TModalRunner {
public:
    virtual ~TModalRunner() = default;
    virtual int Run(QWidget& window) = 0;
};

int ShowModal(QWidget& window);
std::unique_ptr<TModalRunner> SetModalRunner(std::unique_ptr<TModalRunner> runner);
