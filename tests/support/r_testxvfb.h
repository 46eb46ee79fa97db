// Test support for tests that need a display: the test executable starts
// itself again under the Xvfb wrapper (a private display of its own).
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// On the first call replaces the process by the wrapper running this same
// executable with the same arguments; returns only when already on the
// wrapper's display (true), or when the wrapper could not start (false).
inline bool restartOnXvfb(int argc, char** argv, const char* wrapper) {
    if (std::getenv("PELAM_ON_XVFB")) return true;
    setenv("PELAM_ON_XVFB", "1", 1);
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::vector<char*> args{const_cast<char*>(wrapper), self.data()};
    for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
    args.push_back(nullptr);
    execv(wrapper, args.data());
    std::perror(wrapper);
    return false;
}
