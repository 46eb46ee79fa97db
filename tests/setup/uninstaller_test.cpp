// Removal of an installation: everything recorded goes, files before their
// folder and the list last; nothing outside the installation is touched.
#include <gtest/gtest.h>
#include <unistd.h>

#include "pelam_installer.h"
#include "pelam_uninstaller.h"
#include "r_a_setupini.h"
#include "r_setupfilelist.h"
#include "setup_fixture.h"

TEST(Uninstaller, RemovesWhatTheInstallationMadeAndMarksTheStore) {
    SetupFixture f;
    f.mediumFile("a.exe", "program");
    f.mediumFile("data/x1", "one");
    f.mediumFile("data/x2", "two");
    R_A_SetupIni ini;
    ini.add("files", "a.exe data/");
    ini.add("shortcut-target", "a.exe");
    Pelam_InstallChoice choice{f.installDir(), true, false, std::string()};
    ASSERT_TRUE(Pelam_Installer::install(ini, f.places, choice, *f.store, [](int, int, const std::string&) {}).ok());
    writeWholeFile(f.file("docs/j2002probands.dat"), "the children");

    R_SetupFileList list;
    ASSERT_TRUE(list.read(f.installDir() + "setup.ins"));
    Pelam_SetupOutcome outcome =
        Pelam_Uninstaller::uninstall(f.installDir(), list, f.installDir() + "setup", f.places, *f.store);
    EXPECT_TRUE(outcome.ok()) << outcome.report("");
    EXPECT_FALSE(fs::exists(f.installDir()));
    EXPECT_TRUE(fs::is_empty(f.places.userApplications));
    EXPECT_TRUE(fs::is_empty(f.places.desktop));
    EXPECT_EQ(readWholeFile(f.file("docs/j2002probands.dat")), "the children");
    EXPECT_EQ(f.stored("exe"), "");
    EXPECT_EQ(f.stored("is-installed"), "0");
    // The medium is untouched.
    EXPECT_EQ(readWholeFile(f.places.programDir + "a.exe"), "program");
}

TEST(Uninstaller, LeavesRecordedPathsOutsideTheInstallationAndReportsThem) {
    SetupFixture f;
    const std::string i = f.installDir();
    fs::create_directories(i);
    fs::create_directories(f.file("outside"));
    fs::create_directories(f.file("other"));
    for (const char* name : {"outside/victim", "outside/x.desktop", "other/y.desktop", "victim"})
        writeWholeFile(f.file(name), "keep");
    fs::create_directory_symlink(f.file("outside"), i + "link");
    writeWholeFile(i + "own", "installed");
    writeWholeFile(f.places.userApplications + "entry.desktop", "entry");

    R_SetupFileList list;
    struct Case {
        const char* id;
        std::string source;
        std::string target;
    } refused[] = {
        {"absolute outside", "m", f.file("victim")},
        {"dot-dot step", "m", i + "../victim"},
        {"through a link", "m", i + "link/victim"},
        {"desktop entry elsewhere", "m", f.file("other/y.desktop")},
        {"desktop entry through a link", "m", i + "link/x.desktop"},
        {"the folder itself", "/", i},
        {"folder outside", "/", f.file("outside")},
    };
    for (const Case& c : refused) list.add(c.source, c.target);
    list.add("m", i + "own");
    list.add("p", f.places.userApplications + "entry.desktop");
    Pelam_SetupOutcome outcome = Pelam_Uninstaller::uninstall(i, list, f.file("victim"), f.places, *f.store);
    EXPECT_EQ(outcome.failures.size(), std::size(refused));
    for (const Case& c : refused) {
        SCOPED_TRACE(c.id);
        EXPECT_TRUE(fs::exists(c.target));
        EXPECT_FALSE(Pelam_Uninstaller::mayRemove(i, c.target, f.places));
    }
    EXPECT_EQ(readWholeFile(f.file("outside/victim")), "keep");
    EXPECT_FALSE(fs::exists(i + "own"));
    EXPECT_FALSE(fs::exists(f.places.userApplications + "entry.desktop"));
    // The own file given lies outside: it stays too.
    EXPECT_TRUE(fs::exists(f.file("victim")));
}
