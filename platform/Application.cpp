#include "platform/Application.h"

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

void SetApplication(TApplication* application) {
    gCurrent = application;
}
