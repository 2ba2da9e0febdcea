#include "package/KivReg2.h"

void Register() {}
