// Starting a program with an argument vector: arguments reach it unchanged
// (no shell reads them), its exit status comes back, and a program that
// cannot run is reported as not started.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "r_processrunner.h"
#include "r_testtemp.h"

TEST(ProcessRunner, ArgumentsReachTheProgramAsTheyStand) {
    R_TestTempDir dir;
    std::string out = dir.file("out file.txt");
    // The arguments hold blanks, quotes and shell characters; a shell would
    // have split them or run the command after ';'.
    const std::string tricky = "C:\\TARN 2\\T2.EXE; touch '" + dir.file("pwned") + "' $HOME \"x\"";
    auto result = R_ProcessRunner::runAndWait({"/bin/sh", "-c", "printf '%s|' \"$@\" > \"$0\"", out, tricky, "b c"});
    EXPECT_TRUE(result.started);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(result.succeeded());
    EXPECT_EQ(readWholeFile(out), tricky + "|b c|");
    EXPECT_FALSE(std::filesystem::exists(dir.file("pwned")));
}

TEST(ProcessRunner, ExitStatusAndProgramsThatCannotRun) {
    R_TestTempDir dir;
    std::string plain = dir.file("tool.sh");  // a script without execute permission
    std::ofstream(plain) << "#!/bin/sh\nexit 0\n";
    struct Case {
        const char* id;
        std::vector<std::string> argv;
        bool started;
        int exitCode;
    } cases[] = {
        {"exit-status", {"/bin/sh", "-c", "exit 3"}, true, 3},
        {"found-in-path", {"true"}, true, 0},
        {"killed-by-signal", {"/bin/sh", "-c", "kill -9 $$"}, true, -1},
        {"missing-program", {"/nonexistent/J2002T2I.EXE", "x"}, false, -1},
        {"not-executable", {plain}, false, -1},
        {"empty-name", {""}, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        auto result = R_ProcessRunner::runAndWait(c.argv);
        EXPECT_EQ(result.started, c.started);
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_EQ(result.succeeded(), c.started && c.exitCode == 0);
    }
}
