#pragma once

#include <utility>

// The one way to put in a process-wide service (the tools-interface services, the application
// object, the prompter, the modal runner, the class catalogue, the expert registrar): install it
// for a scope, and have whatever was installed before come back when the scope ends, however it
// ends. Install is the service's setter, which returns what it replaces; installs nest.
//
//     TScopedApplication app(&hostApplication);
template <class TService, TService (*Install)(TService)> class TScopedInstall {
public:
    explicit TScopedInstall(TService service) : FPrevious(Install(std::move(service))) {}
    ~TScopedInstall() { Install(std::move(FPrevious)); }
    TScopedInstall(const TScopedInstall&) = delete;
    TScopedInstall& operator=(const TScopedInstall&) = delete;

private:
    TService FPrevious;
};
