#pragma once

// Root reads and writes every file whatever its permissions, through two capabilities. Tests of
// a file the user may not read set them aside for a while, in the calling thread only, so that
// root sees the file as anyone else does.

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

class ScopedPermissionChecks {
public:
    ScopedPermissionChecks() {
        if (::syscall(SYS_capget, &FHeader, FSaved) != 0)
            return;
        __user_cap_data_struct reduced[2] = {FSaved[0], FSaved[1]};
        const unsigned override = 1u << CAP_DAC_OVERRIDE | 1u << CAP_DAC_READ_SEARCH;
        reduced[0].effective &= ~override;
        FActive = ::syscall(SYS_capset, &FHeader, reduced) == 0;
    }
    ~ScopedPermissionChecks() {
        if (FActive)
            ::syscall(SYS_capset, &FHeader, FSaved);
    }
    ScopedPermissionChecks(const ScopedPermissionChecks&) = delete;
    ScopedPermissionChecks& operator=(const ScopedPermissionChecks&) = delete;

    // The permissions hold for this thread now (always so for a user who is not root).
    bool Active() const { return FActive || ::geteuid() != 0; }

private:
    __user_cap_header_struct FHeader{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct FSaved[2]{};
    bool FActive = false;
};
