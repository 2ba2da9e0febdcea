/*
 * Collects the experts the package registers while this object lives, in registration order, and
 * releases them last to first when it goes.
 */
#include "host/HostExperts.h"

#include "package/KivReg2.h"
#include "platform/ToolsApi.h"

THostExperts::THostExperts() = default;

THostExperts::~THostExperts() {
    for (auto it = FExperts.rbegin(); it != FExperts.rend(); ++it)
        (*it)->Release();
}

void THostExperts::LoadPackage() {
    if (FLoaded)
        return;
    // Set before Register runs, so a second call returns at once even if registration threw.
    FLoaded = true;
    Register();
}

TIExpert* THostExperts::FindByName(const QString& name) const {
    for (TIExpert* expert : FExperts) {
        if (expert->GetName() == name)
            return expert;
    }
    return nullptr;
}

void THostExperts::Add(TIExpert* expert) {
    if (expert)
        FExperts.push_back(expert);
}
