// The windowed program as a process on the test's display: a page ends it
// through window.external.exitJ2002(), and a second start's file reaches the
// first window's view.
#include <gtest/gtest.h>

#include "program_process.h"
#include "r_testdata.h"

namespace {

// An installation whose program opens its window; the fixture pages "stay"
// (the default page) and "exit" (calls window.external.exitJ2002()).
void installWindowFixture(TempInstallation& inst, const std::string& extraSettings) {
    inst.keepDisplay();
    inst.writeSettings({"log-level=0", "port-number=0", "page-directory=pages", "knowledge-file-name=advisor.xml",
                        "registry-key=j2002test", extraSettings});
    inst.copyKnowledgeBase();
    for (const char* page : {"exit.htm", "stay.htm"})
        fs::copy_file(testDataPath(std::string("shell/window/") + page),
                      inst.file(std::string("pages/") + page));
}

}  // namespace

TEST(WindowProgram, PageEndsTheProgramInOrderThroughExitJ2002) {
    TempInstallation inst;
    installWindowFixture(inst, "page-default=exit");
    ProgramRun run(inst, "first");
    ASSERT_TRUE(run.started());
    EXPECT_EQ(run.waitForExit(), 0) << run.errors();
    EXPECT_EQ(run.output(), "") << "the window shows the page; no address is printed";
    // Nothing changed the (new, empty) database: the exit writes no file.
    EXPECT_FALSE(fs::exists(inst.dir("docs") + "/j2002probands.dat")) << "an unchanged database was written";
    for (const auto& entry : fs::directory_iterator(inst.dir("run")))
        EXPECT_NE(entry.path().extension(), ".socket") << "the instance socket is left behind";
}

TEST(WindowProgram, SecondStartShowsItsFileInTheFirstWindow) {
    TempInstallation inst;
    installWindowFixture(inst, "page-default=stay\r\ntemp-proband-page=exit");
    fs::copy_file(testDataPath("shell/window/child.xml"), inst.file("child.xml"));
    ProgramRun first(inst, "first");
    ASSERT_TRUE(first.started());
    // The first instance listens once its window is up; the second hands over.
    std::optional<int> handed;
    for (int attempt = 0; attempt < 50 && first.running(); ++attempt) {
        ProgramRun second(inst, "second", {"child.xml"});
        handed = second.waitForExit();
        if (handed == 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    EXPECT_EQ(handed, 0);
    // The TEMP page of the file is the exit page: the first window ends.
    EXPECT_EQ(first.waitForExit(), 0) << first.errors();
}

TEST(WindowProgram, HeadlessOptionServesWithoutAWindow) {
    TempInstallation inst;
    installWindowFixture(inst, "page-default=stay");
    ProgramRun run(inst, "first", {"--headless"});
    int port = run.waitForPort();
    ASSERT_GT(port, 0) << run.errors();
    EXPECT_EQ(run.terminate(), 0) << run.errors();
}
