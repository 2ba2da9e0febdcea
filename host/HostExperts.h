#pragma once

#include "platform/ToolsApi.h"

#include <QString>

#include <vector>

// The experts registered with the host. While it lives, RegisterLibraryExpert hands experts
// to it; it owns them and releases each one when it goes (as the IDE does when it unloads
// the package).
class THostExperts {
public:
    THostExperts();
    ~THostExperts();
    THostExperts(const THostExperts&) = delete;
    THostExperts& operator=(const THostExperts&) = delete;

    // Runs the package's registration procedure; a second call does nothing.
    void LoadPackage();

    const std::vector<TIExpert*>& Items() const { return FExperts; }
    TIExpert* FindByName(const QString& name) const;

private:
    void Add(TIExpert* expert);

    std::vector<TIExpert*> FExperts;
    bool FLoaded = false;
    TScopedExpertRegistrar FRegistrar{[this](TIExpert* expert) { Add(expert); }};
};
