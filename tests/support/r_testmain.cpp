// The main function of the test programs: installs the machine's file system
// and clock (a test may install fakes over them), then runs the tests.
#include <gtest/gtest.h>

#include "r_platformservices.h"

int main(int argc, char** argv) {
    R_PlatformServices::install();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
