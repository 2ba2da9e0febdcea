/*
 * Holds the current application object as a bare pointer, so an installed object must outlive its
 * installation.
 */
#include "platform/Application.h"

#include <utility>

bool TApplication::HelpCommand(int, int) {
    return false;
}

namespace {
TApplication gPlain;
TApplication* gCurrent = nullptr;
} // namespace

TApplication& Application() {
    return gCurrent ? *gCurrent : gPlain;
}

TApplication* SetApplication(TApplication* application) {
    return std::exchange(gCurrent, application);
}
