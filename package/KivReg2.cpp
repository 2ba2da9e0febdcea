#include "package/KivReg2.h"

#include "package/KivExpert.h"
#include "platform/ToolsApi.h"

// The IDE owns the expert from here on; the package keeps no reference to it.
void Register() {
    RegisterLibraryExpert(new TKivExpt);
}
