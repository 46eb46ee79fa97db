// The installer started as a program from another folder: it reads
// "setup.ini" from its own folder (the medium), never the one of the current
// folder, so its window carries the medium's title.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "r_processrunner.h"
#include "r_testtemp.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {
// The names of the display's windows, as xwininfo lists them.
std::string windowList(const std::string& scratch) {
    R_ProcessRunner::runAndWait({"/bin/sh", "-c", "xwininfo -root -tree > \"$0\" 2>/dev/null", scratch});
    return readWholeFile(scratch);
}
}  // namespace

TEST(SetupProgram, ReadsSetupIniFromItsOwnFolderNotTheCurrentOne) {
    R_TestTempDir temp;
    for (const char* d : {"home", "etc", "docs", "cwd"}) fs::create_directory(temp.file(d));
    R_TestEnv home("HOME", temp.file("home"));
    R_TestEnv data("XDG_DATA_HOME", temp.file("home") + "/.local/share");
    R_TestEnv machine("PELAM_MACHINE_SETTINGS_DIR", temp.file("etc"));
    R_TestEnv docs("PELAM_DOCUMENTS_DIR", temp.file("docs") + "/");
    // A setup.ini of another title in the folder the program is started from.
    writeWholeFile(temp.file("cwd") + "/setup.ini", "window-title=Cizi instalace\r\n");

    std::string program = std::string(PELAM_MEDIUM) + "/setup";
    std::vector<char*> argv{program.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, temp.file("cwd").c_str());
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);

    // The installer waits for the user; the test ends it once its window shows.
    const std::string scratch = temp.file("windows");
    std::string windows;
    bool shown = false;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!shown && std::chrono::steady_clock::now() < until) {
        windows = windowList(scratch);
        shown = windows.find("\"Instalace programu Velbrana 2005\"") != std::string::npos;
        if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    EXPECT_TRUE(shown) << windows;
    EXPECT_EQ(windows.find("Cizi instalace"), std::string::npos) << windows;
    // Nothing was installed before the user chose to.
    EXPECT_FALSE(fs::exists(temp.file("home") + "/.local/opt"));
}
