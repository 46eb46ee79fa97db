// Program start with an argument vector (see r_processrunner.h).
#include "r_processrunner.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

#include "r_assert.h"

extern char** environ;

R_ProcessRunner::Result R_ProcessRunner::runAndWait(const std::vector<std::string>& argv) {
    R_REQUIRE(!argv.empty(), "!argv.empty()");
    Result result;
    if (argv[0].empty()) return result;
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawnp reports a program that cannot be executed as its result.
    if (::posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return result;
    result.started = true;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return result;
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    return result;
}
