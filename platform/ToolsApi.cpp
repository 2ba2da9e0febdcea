/*
 * Keeps the program's hooks into the IDE: two service globals and one registrar, whose setters
 * hand back the previous value so that a scoped install can restore it. Also does the reference
 * counting of the interface objects.
 */
#include "platform/ToolsApi.h"

#include "platform/Errors.h"

#include <exception>
#include <utility>

TIToolServices* ToolServices = nullptr;
TBorlandIDEServices* BorlandIDEServices = nullptr;

TIToolServices* SetToolServices(TIToolServices* services) {
    return std::exchange(ToolServices, services);
}

TBorlandIDEServices* SetBorlandIDEServices(TBorlandIDEServices* services) {
    return std::exchange(BorlandIDEServices, services);
}

int TInterface::AddRef() {
    return ++FRefCount;
}

int TInterface::Release() {
    // Counted into a local, because FRefCount is gone once the object has deleted itself.
    const int count = --FRefCount;
    if (count == 0)
        delete this;
    return count;
}

int TInterface::GetVersion() {
    return 3;
}

namespace {
// A function-local static is built at first use, so registration works during static
// initialisation too.
TExpertRegistrar& Registrar() {
    static TExpertRegistrar registrar;
    return registrar;
}
} // namespace

void RegisterLibraryExpert(TIExpert* expert) {
    if (Registrar())
        Registrar()(expert);
    else if (expert)
        expert->Release(); // nobody to own it
}

TExpertRegistrar SetLibraryExpertRegistrar(TExpertRegistrar registrar) {
    return std::exchange(Registrar(), std::move(registrar));
}

QString ReleaseException() {
    return CurrentExceptionMessage(QStringLiteral("Unknown exception"));
}
