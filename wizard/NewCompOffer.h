#pragma once

// What New Project offers, as its command asks the host for it: the installed components with
// their ancestry and the palette's pages, for each class library.

#include "dialogs/NewComp.h"

TNewCompOffer HostNewCompOffer();
