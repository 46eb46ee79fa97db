// Program start with an argument vector (see r_processrunner.h).
#include "r_processrunner.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

#include "r_assert.h"

extern char** environ;

namespace {

// Spawns the program; false when it could not be executed.
bool spawn(const std::vector<std::string>& argv, pid_t& pid) {
    R_REQUIRE(!argv.empty(), "!argv.empty()");
    if (argv[0].empty()) return false;
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // posix_spawnp reports a program that cannot be executed as its result.
    return ::posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) == 0;
}

}  // namespace

bool R_ProcessRunner::start(const std::vector<std::string>& argv) {
    pid_t pid = 0;
    return spawn(argv, pid);
}

R_ProcessRunner::Result R_ProcessRunner::runAndWait(const std::vector<std::string>& argv) {
    Result result;
    pid_t pid = 0;
    if (!spawn(argv, pid)) return result;
    result.started = true;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return result;
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    return result;
}
