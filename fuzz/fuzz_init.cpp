// Run once by libFuzzer before the first input: installs the machine's file
// system and clock for the readers under test.
#include "r_platformservices.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    R_PlatformServices::install();
    return 0;
}
