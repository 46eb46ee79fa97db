// Removal of an installation: everything recorded goes, files before their
// folder and the list last, and the updater's downloads; nothing else outside
// the installation is touched.
#include <gtest/gtest.h>
#include <unistd.h>

#include "pelam_installer.h"
#include "pelam_uninstaller.h"
#include "r_a_setupini.h"
#include "r_setupfilelist.h"
#include "setup_fixture.h"

// The store's values afterwards are "" and "0", not absent, so a later run can see that an
// installation was removed.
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
    // These files sit beside the settings store's file but are not in the record, so they must
    // survive.
    writeWholeFile(f.file("docs/j2002probands.dat"), "the children");
    writeWholeFile(f.file("docs/jov2002_nastaveni.ini"), "the settings");
    // The updater's downloads of this user.
    fs::create_directories(f.places.downloadCache);
    writeWholeFile(f.places.downloadCache + "0123456789abcdef-u3.dat", "package");
    writeWholeFile(f.places.downloadCache + "fedcba9876543210-u3.txt", "description");

    R_SetupFileList list;
    ASSERT_TRUE(list.read(f.installDir() + "setup.ins"));
    Pelam_SetupOutcome outcome =
        Pelam_Uninstaller::uninstall(f.installDir(), list, f.installDir() + "setup", f.places, *f.store);
    EXPECT_TRUE(outcome.ok()) << outcome.report("");
    EXPECT_FALSE(fs::exists(f.installDir()));
    EXPECT_TRUE(fs::is_empty(f.places.userApplications));
    EXPECT_TRUE(fs::is_empty(f.places.desktop));
    EXPECT_EQ(readWholeFile(f.file("docs/j2002probands.dat")), "the children");
    EXPECT_EQ(readWholeFile(f.file("docs/jov2002_nastaveni.ini")), "the settings");
    EXPECT_FALSE(fs::exists(f.places.downloadCache));
    EXPECT_TRUE(fs::is_directory(f.file("home/.cache")));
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
    // A folder link from inside the installation to outside, so that targets "through a link" look
    // as if they were inside.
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
    // Every refused target is recorded with a plausible source; its failure must leave it in
    // place.
    for (const Case& c : refused) list.add(c.source, c.target);
    // The two allowed entries are a file inside the folder and an entry in the user's menu folder;
    // both must go.
    list.add("m", i + "own");
    list.add("p", f.places.userApplications + "entry.desktop");
    // The setup program passed is an outside file, but the expected failure count equals the
    // refused cases alone, so leaving this file adds no failure.
    Pelam_SetupOutcome outcome = Pelam_Uninstaller::uninstall(i, list, f.file("victim"), f.places, *f.store);
    EXPECT_EQ(outcome.failures.size(), std::size(refused));
    for (const Case& c : refused) {
        SCOPED_TRACE(c.id);
        EXPECT_TRUE(fs::exists(c.target));
        // mayRemove must agree with uninstall on every refused target.
        EXPECT_FALSE(Pelam_Uninstaller::mayRemove(i, c.target, f.places));
    }
    EXPECT_EQ(readWholeFile(f.file("outside/victim")), "keep");
    EXPECT_FALSE(fs::exists(i + "own"));
    EXPECT_FALSE(fs::exists(f.places.userApplications + "entry.desktop"));
    // The own file given lies outside: it stays too.
    EXPECT_TRUE(fs::exists(f.file("victim")));
}

// The download cache loses only its own files: a link goes, not what it
// leads to; a folder that someone put there stays, and the cache with it.
TEST(Uninstaller, TakesOnlyTheFilesOfTheDownloadCache) {
    SetupFixture f;
    const std::string cache = f.places.downloadCache;
    fs::create_directories(cache + "kept/inner");
    fs::create_directories(f.file("outside"));
    writeWholeFile(f.file("outside/victim"), "keep");
    writeWholeFile(cache + "kept/inner/file", "keep");
    writeWholeFile(cache + "0123456789abcdef-u3.dat", "package");
    // A file link and a folder link into outside; removing the links must not reach their targets.
    fs::create_symlink(f.file("outside/victim"), cache + "link");
    fs::create_directory_symlink(f.file("outside"), cache + "folder-link");
    fs::create_directories(f.installDir());
    R_SetupFileList list;
    // The record holds only its own entry, so the run's only other work is the cache.
    list.add("", f.installDir() + "setup.ins");
    Pelam_SetupOutcome outcome = Pelam_Uninstaller::uninstall(f.installDir(), list, f.file("none"), f.places, *f.store);
    EXPECT_TRUE(outcome.ok()) << outcome.report("");
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(cache)) left.push_back(entry.path().filename().string());
    // Only the folder someone put there remains. The package file and both links are gone, and
    // kept/inner/file and outside/victim still read keep.
    EXPECT_EQ(left, std::vector<std::string>{"kept"});
    EXPECT_EQ(readWholeFile(cache + "kept/inner/file"), "keep");
    EXPECT_EQ(readWholeFile(f.file("outside/victim")), "keep");
}
