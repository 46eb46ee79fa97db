// The launcher on a display: its message is a message box captioned
// "Viv 2002" (looked up among the display's windows), not a line on standard
// error.
#include <fcntl.h>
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

#include "r_platformservices.h"
#include "r_processrunner.h"
#include "r_testtemp.h"
#include "r_testxvfb.h"

extern char** environ;

namespace fs = std::filesystem;

TEST(LauncherBox, NotInstalledIsAMessageBoxCaptionedVivOnTheDisplay) {
    R_TestTempDir temp;
    fs::create_directory(temp.file("etc"));
    fs::create_directory(temp.file("docs"));
    R_TestEnv machine("PELAM_MACHINE_SETTINGS_DIR", temp.file("etc"));
    R_TestEnv docs("PELAM_DOCUMENTS_DIR", temp.file("docs") + "/");

    const std::string errors = temp.file("errors");
    std::vector<std::string> args{RUN_PROGRAM, "index.htm"};
    std::vector<char*> argv{args[0].data(), args[1].data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);

    // The box stays until answered; the test ends the launcher itself.
    bool shown = false;
    const std::string windows = temp.file("windows");
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!shown && std::chrono::steady_clock::now() < until) {
        R_ProcessRunner::runAndWait({"/bin/sh", "-c", "xwininfo -root -tree > \"$0\" 2>/dev/null", windows});
        shown = readWholeFile(windows).find("\"Viv 2002\"") != std::string::npos;
        if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    EXPECT_TRUE(shown) << readWholeFile(windows);
    EXPECT_EQ(readWholeFile(errors).find("Velbrana"), std::string::npos) << readWholeFile(errors);
}

// The test runs on a display of its own: the executable starts itself again
// under the Xvfb wrapper.
int main(int argc, char** argv) {
    if (!restartOnXvfb(argc, argv, PELAM_WITH_XVFB)) return 1;
    R_PlatformServices::install();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
