// Starting another program (see r_process.h), through posix_spawn.
#include "r_process.h"

#include <signal.h>
#include <spawn.h>

#include <cstring>

#include "r_assert.h"

extern char** environ;

bool startProcess(const std::vector<std::string>& argv, const std::string& workingDir, std::string& error) {
    R_REQUIRE(!argv.empty(), "!argv.empty()");
    // The strings are copied because posix_spawn takes non-const pointers; args is not resized
    // afterwards, so the pointers into it stay valid.
    std::vector<std::string> args = argv;
    std::vector<char*> pointers;
    for (std::string& a : args) pointers.push_back(a.data());
    pointers.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptors from 3 up are closed in the child; standard input, output and error stay.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    if (!workingDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingDir.c_str());
    // The program starts with default signal handling, whatever this one ignores.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The full set of defaults and the empty mask take effect only through the flags set below.
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigdefault(&attributes, &all);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    pid_t pid = 0;
    // posix_spawn, not posix_spawnp: argv[0] is taken as a path and PATH is not searched.
    int result = posix_spawn(&pid, pointers[0], &actions, &attributes, pointers.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0) {
        error = std::strerror(result);
        return false;
    }
    return true;
}
