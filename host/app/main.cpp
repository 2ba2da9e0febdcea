// kiv2: the host program in which the Kiv2 package's expert runs.
#include "host/RunHost.h"

int main(int argc, char** argv) {
    return RunHost(argc, argv);
}
