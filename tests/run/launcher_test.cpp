// The launcher: its two boxes, how a file name on its command line is
// resolved (a relative one against the folder it was started in), and, as a
// process, that it finds the program in the machine-wide store or in the
// fallback file and hands the file over, to the point where a running main
// program shows it, or names the file it could not read.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "pelam_launcher.h"
#include "program_process.h"
#include "r_a_registry.h"
#include "r_a_uihost.h"
#include "r_platformpaths.h"
#include "r_pathutil.h"
#include "r_processrunner.h"
#include "r_testtemp.h"

namespace fs = std::filesystem;

namespace {

class RecordingHost : public R_A_UiHost {
public:
    Answer messageBox(std::string_view text, std::string_view title, Buttons, Icon, Answer def) override {
        boxes.push_back(std::string(title) + "|" + std::string(text));
        return def;
    }
    void showLogBox(std::string_view, std::string_view) override {}
    std::vector<std::string> boxes;
};

}  // namespace

TEST(Launcher, ResolvesRelativeNamesAgainstTheCurrentFolder) {
    struct Case {
        const char* fileName;
        const char* dir;  // the current folder
        const char* expected;
    } cases[] = {
        {"index.htm", "/home/u/d\xC4\x9Bti/", "/home/u/d\xC4\x9Bti/index.htm"},
        {"index.htm", "/media/disk", "/media/disk/index.htm"},
        {"a b.htm", "/media/disk/", "/media/disk/a b.htm"},
        {"../doc/./x.htm", "/media/disk/", "/media/doc/x.htm"},
        {"../../../x.htm", "/media/", "/x.htm"},
        {"sub//x.htm  ", "/media/", "/media/sub/x.htm"},
        // An absolute name is used as it stands, blanks and all.
        {"/home/u/my file.pel", "/media/disk/", "/home/u/my file.pel"},
        {"/home/u/../x.pel ", "/media/disk/", "/home/u/../x.pel "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Pelam_Launcher::resolveFile(c.fileName, c.dir), c.expected) << c.fileName;
}

TEST(Launcher, ShowsItsBoxesOrStartsTheProgram) {
    struct Case {
        const char* id;
        const char* exe;
        const char* commandLine;
        const char* box;  // null: the program starts
        bool startFails = false;
    } cases[] = {
        {"not-installed", "", "index.htm", Pelam_Launcher::kNotInstalled},
        {"not-installed-first", "", "", Pelam_Launcher::kNotInstalled},
        {"no-file", "/opt/pelam2002/pelam2002", "", Pelam_Launcher::kNoFile},
        {"blanks-only", "/opt/pelam2002/pelam2002", " \t ", Pelam_Launcher::kNoFile},
        {"start-fails", "/opt/pelam2002/pelam2002", "index.htm", Pelam_Launcher::kNotInstalled, true},
        {"starts", "/opt/pelam2002/pelam2002", "index.htm", nullptr},
    };
    for (const Case& c : cases) {
        RecordingHost host;
        std::vector<std::vector<std::string>> started;
        bool ok = Pelam_Launcher::run(c.exe, c.commandLine, "/media/disk/", host,
                                      [&](const std::vector<std::string>& argv) {
                                          started.push_back(argv);
                                          return !c.startFails;
                                      });
        EXPECT_EQ(ok, c.box == nullptr) << c.id;
        if (c.box) {
            EXPECT_EQ(host.boxes, std::vector<std::string>{std::string("Viv 2002|") + c.box}) << c.id;
            EXPECT_EQ(started.size(), c.startFails ? 1u : 0u) << c.id;
        } else {
            EXPECT_TRUE(host.boxes.empty()) << c.id;
            std::vector<std::vector<std::string>> expected{{c.exe, "/media/disk/index.htm"}};
            EXPECT_EQ(started, expected) << c.id;
        }
    }
}

// The launcher as a process, in private settings folders, without a display
// (its boxes go to standard error), with a stand-in program that records its
// arguments.
class LauncherProcess : public ::testing::Test {
protected:
    LauncherProcess()
        : docs_("PELAM_DOCUMENTS_DIR", temp_.file("docs") + "/"),
          machine_("PELAM_MACHINE_SETTINGS_DIR", temp_.file("etc")),
          display_("DISPLAY", nullptr),
          wayland_("WAYLAND_DISPLAY", nullptr) {
        fs::create_directory(temp_.file("docs"));
        fs::create_directory(temp_.file("etc"));
        writeWholeFile(program(), "#!/bin/sh\nprintf '%s|' \"$@\" > \"" + temp_.file("args") + ".part\"\n"
                                  "mv \"" + temp_.file("args") + ".part\" \"" + temp_.file("args") + "\"\n");
        fs::permissions(program(), fs::perms::owner_all);
    }

    std::string program() const { return temp_.file("program"); }

    // Runs the launcher in the folder cwd (empty: the test's own); its
    // standard error text. It exits with 0 only when it started the program.
    std::string runLauncher(const std::vector<std::string>& args, bool starts = true, const std::string& cwd = "") {
        std::string inFolder = cwd.empty() ? std::string() : "cd \"" + cwd + "\" && ";
        std::vector<std::string> argv{"/bin/sh", "-c", inFolder + "\"$0\" \"$@\" 2> \"" + temp_.file("err") + "\"",
                                      RUN_PROGRAM};
        argv.insert(argv.end(), args.begin(), args.end());
        auto result = R_ProcessRunner::runAndWait(argv);
        EXPECT_TRUE(result.started);
        EXPECT_EQ(result.exitCode, starts ? 0 : 1);
        return readWholeFile(temp_.file("err"));
    }

    // The arguments the stand-in program received ("" when it never ran).
    std::string received() const {
        for (int i = 0; i < 500 && !fs::exists(temp_.file("args")); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return readWholeFile(temp_.file("args"));
    }

    R_TestTempDir temp_;
    R_TestEnv docs_;
    R_TestEnv machine_;
    R_TestEnv display_;
    R_TestEnv wayland_;
};

TEST_F(LauncherProcess, SaysNotInstalledWithoutAStoredProgram) {
    EXPECT_NE(runLauncher({"index.htm"}, false).find("Viv 2002: Velbrana 2005 na tomto po\xC4\x8D\xC3\xADta\xC4\x8Di"),
              std::string::npos);
}

TEST_F(LauncherProcess, HandsARelativeNameOverAsAFullPathInTheCurrentFolder) {
    R_A_Registry settings(newMachineKeyStore(Pelam_Launcher::kRegistryKey), getUserFallbackFile());
    ASSERT_TRUE(settings.isUsable());
    ASSERT_TRUE(settings.setString("exe", program()));
    const std::string here = temp_.file("d\xC4\x9Bti");
    fs::create_directory(here);
    EXPECT_EQ(runLauncher({"a", "b.htm"}, true, here), "");
    EXPECT_EQ(received(), here + "/a b.htm|");
}

TEST_F(LauncherProcess, FindsTheProgramInTheFallbackFile) {
    // The machine-wide folder cannot be written: the installer wrote only the
    // fallback file.
    R_TestEnv unwritable("PELAM_MACHINE_SETTINGS_DIR", temp_.file("args-missing/none"));
    R_A_Registry settings(newMachineKeyStore(Pelam_Launcher::kRegistryKey), getUserFallbackFile());
    ASSERT_FALSE(settings.isUsable());
    ASSERT_TRUE(settings.setString("exe", program()));
    EXPECT_EQ(runLauncher({"/tmp/x y.pel"}), "");
    EXPECT_EQ(received(), "/tmp/x y.pel|");
}

TEST_F(LauncherProcess, AsksForAFileWithoutOne) {
    R_A_Registry settings(newMachineKeyStore(Pelam_Launcher::kRegistryKey), getUserFallbackFile());
    ASSERT_TRUE(settings.setString("exe", program()));
    EXPECT_NE(runLauncher({}, false).find("Viv 2002: Pro spu"), std::string::npos);
    EXPECT_NE(runLauncher({" "}, false).find("Viv 2002: Pro spu"), std::string::npos);
}

TEST_F(LauncherProcess, SaysNotInstalledWhenTheStoredProgramIsGone) {
    R_A_Registry settings(newMachineKeyStore(Pelam_Launcher::kRegistryKey), getUserFallbackFile());
    ASSERT_TRUE(settings.setString("exe", temp_.file("removed/pelam2002")));
    EXPECT_NE(runLauncher({"index.htm"}, false).find("Viv 2002: Velbrana 2005 na tomto po\xC4\x8D\xC3\xADta\xC4\x8Di"),
              std::string::npos);
}

// The installed main program runs (headless, in a temporary installation);
// the launcher, copied into a folder of its own as on a distribution medium,
// is started in the folder of a file on its relative name with a blank: the
// name is resolved against that folder, and the running program shows the
// file. A name that leads to no file gets the error page, which names the
// path tried.
TEST(LauncherWithProgram, TheFileReachesTheRunningProgram) {
    TempInstallation inst;
    installFixture(inst);
    fs::create_directory(inst.file("medium"));
    const std::string launcher = inst.file("medium/run");
    fs::copy_file(RUN_PROGRAM, launcher);
    fs::permissions(launcher, fs::perms::owner_all);
    const std::string here = inst.file("sta\xC5\xBE" "en\xC3\xA9");
    fs::create_directory(here);
    writeWholeFile(here + "/cyril z disku.xml",
                   "<p_record><p_name>Cyril</p_name><p_comment>z disku</p_comment>"
                   "<proband><info sex=\"male\" dob=\"1.2.2020\"/><data/></proband></p_record>");
    // The launcher and the program it starts see the installation's folders.
    std::vector<std::unique_ptr<R_TestEnv>> env;
    for (const std::string& entry : inst.environment()) {
        size_t eq = entry.find('=');
        env.push_back(std::make_unique<R_TestEnv>(entry.substr(0, eq).c_str(), entry.substr(eq + 1)));
    }
    env.push_back(std::make_unique<R_TestEnv>("DISPLAY", nullptr));
    env.push_back(std::make_unique<R_TestEnv>("WAYLAND_DISPLAY", nullptr));
    R_A_Registry settings(newMachineKeyStore(Pelam_Launcher::kRegistryKey), getUserFallbackFile());
    ASSERT_TRUE(settings.setString("exe", inst.file("pelam2002")));

    ProgramRun first(inst, "first");
    int port = first.waitForPort();
    ASSERT_GT(port, 0) << first.errors();
    auto launchIn = [&](const std::string& folder, const std::string& names) {
        return R_ProcessRunner::runAndWait({"/bin/sh", "-c", "cd \"$0\" && \"$1\" " + names, folder, launcher});
    };
    EXPECT_TRUE(launchIn(here, "cyril z disku.xml").succeeded());

    std::string url = first.waitForLine(1);
    std::string prefix = first.base() + "/temp?";
    ASSERT_EQ(url.rfind(prefix, 0), 0u) << url << first.errors();
    EXPECT_NE(url.find("Cyril"), std::string::npos) << url;
    EXPECT_NE(get(first, url.substr(prefix.size() - 6)).find("temp-page"), std::string::npos);

    EXPECT_TRUE(launchIn(here, "chyb\xC3\xAD.xml").succeeded());
    url = first.waitForLine(2);
    ASSERT_EQ(url.rfind(prefix, 0), 0u) << url << first.errors();
    std::string page = get(first, url.substr(prefix.size() - 6));
    EXPECT_NE(page.find("temp-error-page " + pathText(here + "/chyb\xC3\xAD.xml")), std::string::npos) << page;
    EXPECT_EQ(first.terminate(), 0) << first.errors();
}
