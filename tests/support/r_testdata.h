// Where the tests' fixture files lie: the folder PELAM_TEST_DATA names (CTest
// sets it for every test), else the one the build was configured with, so a
// test program started by hand finds them too.
#pragma once

#include <cstdlib>
#include <string>

inline std::string testDataPath(const std::string& relative) {
    const char* root = std::getenv("PELAM_TEST_DATA");
    return std::string(root && *root ? root : PELAM_TEST_DATA_DIR) + "/" + relative;
}
