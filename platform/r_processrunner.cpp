// Program start with an argument vector (see r_processrunner.h).
#include "r_processrunner.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>

#include "r_assert.h"

extern char** environ;

namespace {

// Spawns the program in workingDir (current when empty) with only the
// standard descriptors and default signal handling; false with the reason in
// error when it could not be executed.
bool spawn(const std::vector<std::string>& argv, const std::string& workingDir, pid_t& pid, std::string& error) {
    R_REQUIRE(!argv.empty(), "!argv.empty()");
    if (argv[0].empty()) {
        error = "no program named";
        return false;
    }
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    if (!workingDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingDir.c_str());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigdefault(&attributes, &all);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    // posix_spawnp reports a program that cannot be executed as its result.
    int result = ::posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0) error = std::strerror(result);
    return result == 0;
}

}  // namespace

bool R_ProcessRunner::start(const std::vector<std::string>& argv) {
    std::string error;
    return start(argv, "", error);
}

bool R_ProcessRunner::start(const std::vector<std::string>& argv, const std::string& workingDir, std::string& error) {
    pid_t pid = 0;
    return spawn(argv, workingDir, pid, error);
}

R_ProcessRunner::Result R_ProcessRunner::runAndWait(const std::vector<std::string>& argv) {
    Result result;
    pid_t pid = 0;
    std::string error;
    if (!spawn(argv, "", pid, error)) return result;
    result.started = true;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return result;
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    return result;
}
