// The copying of an installation: the list of items, a whole installation
// into a temporary folder, and a failure at any step (a place that cannot
// take a file, each file system call) that leaves the old installation
// byte for byte.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "pelam_installer.h"
#include "pelam_uninstaller.h"
#include "r_a_setupini.h"
#include "r_setupfilelist.h"
#include "r_testfaultyfilesystem.h"
#include "r_testtree.h"
#include "setup_fixture.h"

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Flattens the list into (source, target) pairs in index order, so one EXPECT_EQ compares a whole
// list and shows a wrong order, a missing item or a duplicate in its diff.
Pairs pairsOf(const R_SetupFileList& list) {
    Pairs pairs;
    for (int i = 0; i < list.getCount(); ++i) pairs.emplace_back(list.getSource(i), list.getTarget(i));
    return pairs;
}

// Builds the setup description these tests need: the item list under test, a shortcut to a.exe and
// the uninstall entry. The shortcut name becomes the file name of the menu and desktop entries
// (Velbrana 2005.desktop below), which is why the shortcut-name test passes its own names here.
R_A_SetupIni iniWith(const std::string& files, const std::string& shortcutName = "Velbrana 2005") {
    R_A_SetupIni ini;
    ini.add("files", files);
    ini.add("shortcut-target", "a.exe");
    ini.add("shortcut-name", shortcutName);
    ini.add("shortcut-description", "R\xF9st d\xEDt\xEC");
    ini.add("uninstall-name", "Odinstalovat Velbrana 2005");
    ini.add("shortcut-categories", "Science;MedicalSoftware;");
    return ini;
}

// Progress callback taking (position, range, text) that ignores all three, for tests that only
// look at the outcome.
void noProgress(int, int, const std::string&) {}

// Puts a version of the program on the fixture's medium, with all its kinds
// of file (a program, a folder of data, the entry that opens proband files,
// their file type); each file's bytes name the version.
void mediumOfVersion(SetupFixture& f, const std::string& version) {
    // Each file's bytes are the version and its name, e.g. "new a.exe", so reading the installed
    // a.exe after a run shows which version is in place.
    for (const char* name : {"a.exe", "z.dat", "data/x1"}) f.mediumFile(name, version + " " + name);
    f.mediumFile("open.desktop", "[Desktop Entry]\nType=Application\nName=" + version + "\nExec=a.exe %f\n");
    f.mediumFile("types.xml", "<mime-info/><!-- " + version + " -->\n");
}

// Installs the version on the medium, with a desktop shortcut and a database
// of its own.
Pelam_SetupOutcome installVersion(SetupFixture& f, const std::string& version) {
    // The item list mixes a program, a data file and a folder, and adds the open entry and the
    // file type. A run therefore touches every kind of place the fault tests check.
    R_A_SetupIni ini = iniWith("a.exe z.dat data/");
    ini.add("open-entry", "open.desktop");
    ini.add("mime-types", "types.xml");
    // The database path depends on the version (docs/old.dat, docs/new.dat), so the stored
    // "database" value shows whether the new run's settings were written.
    Pelam_InstallChoice choice{f.installDir(), true, false, f.file("docs/" + version + ".dat")};
    return Pelam_Installer::install(ini, f.places, choice, *f.store, noProgress);
}

}  // namespace

// The test expects three things: plain items come first in listed order, each folder's files
// follow sorted (x1 before x2, though written in the other order), and the folder itself closes
// its group. data/y, data/.hidden and data/sub/deep are all absent from the expected list.
TEST(Installer, ListsFilesThenEachDirectoryFilesFirstWithoutSubfoldersOrDotNames) {
    SetupFixture f;
    f.mediumFile("a.exe", "A");
    f.mediumFile("data/x2", "2");
    f.mediumFile("data/x1", "1");
    f.mediumFile("data/y", "short name");
    f.mediumFile("data/.hidden", "h");
    f.mediumFile("data/sub/deep", "d");
    R_SetupFileList list;
    std::vector<std::string> failures;
    Pelam_Installer::listFiles(iniWith(" a.exe,\tdata\\ "), f.places.programDir, "/i/", list, failures);
    EXPECT_TRUE(failures.empty());
    const std::string m = f.places.programDir;
    // A folder is recorded as a pair with source "/" and the folder path without a trailing
    // separator, placed after its files.
    EXPECT_EQ(pairsOf(list), (Pairs{{m + "a.exe", "/i/a.exe"},
                                    {m + "data/x1", "/i/data/x1"},
                                    {m + "data/x2", "/i/data/x2"},
                                    {"/", "/i/data"}}));
}

TEST(Installer, RefusesItemsThatWouldLeaveTheInstallationFolder) {
    SetupFixture f;
    // Each item is absolute or contains a parent step with either separator. Even sub\..\x, which
    // would resolve back inside, must give exactly one failure and no list entry, so any parent
    // step is refused.
    for (const char* item : {"../evil", "/etc/passwd", "a/../../b", "../", "sub\\..\\x"}) {
        SCOPED_TRACE(item);
        R_SetupFileList list;
        std::vector<std::string> failures;
        Pelam_Installer::listFiles(iniWith(item), f.places.programDir, "/i/", list, failures);
        EXPECT_EQ(list.getCount(), 0);
        EXPECT_EQ(failures.size(), 1u);
    }
}

// A link left in an earlier installation folder would carry the copy out of
// it: such items are failures, and the whole installation writes nothing.
TEST(Installer, RefusesItemsThatALinkInTheFolderWouldCarryOutside) {
    SetupFixture f;
    f.mediumFile("a.exe", "program");
    f.mediumFile("data/x1", "one");
    f.mediumFile("conf/cc", "conf");
    const std::string i = f.installDir();
    fs::create_directories(i + "conf");
    fs::create_directories(f.file("outside"));
    writeWholeFile(f.file("outside/a.exe"), "keep");
    writeWholeFile(f.file("outside/cc"), "keep");
    // The three links cover a listed folder that is a link, a listed file that is a link, and a
    // link inside a listed folder that is itself plain.
    fs::create_directory_symlink(f.file("outside"), i + "data");
    fs::create_symlink(f.file("outside/a.exe"), i + "a.exe");
    fs::create_symlink(f.file("outside/cc"), i + "conf/cc");
    R_SetupFileList list;
    std::vector<std::string> failures;
    Pelam_Installer::listFiles(iniWith("a.exe data/ conf/"), f.places.programDir, i, list, failures);
    // Failures name the target path and come in item order. conf is not refused as a whole: only
    // its file cc led out.
    EXPECT_EQ(failures, (std::vector<std::string>{i + "a.exe: leads outside the installation folder",
                                                  i + "data: leads outside the installation folder",
                                                  i + "conf/cc: leads outside the installation folder"}));
    // conf keeps its folder pair, while conf/cc is dropped and so is never copied through its
    // link.
    EXPECT_EQ(pairsOf(list), (Pairs{{"/", i + "conf"}}));

    Pelam_InstallChoice choice{i, true, false, std::string()};
    // The whole install with the same links must fail before writing. Both outside files still
    // read "keep", nothing was added beside them, and no "exe" setting was stored.
    EXPECT_FALSE(Pelam_Installer::install(iniWith("a.exe data/"), f.places, choice, *f.store, noProgress).ok());
    EXPECT_EQ(readWholeFile(f.file("outside/a.exe")), "keep");
    EXPECT_EQ(readWholeFile(f.file("outside/cc")), "keep");
    EXPECT_EQ(std::distance(fs::directory_iterator(f.file("outside")), fs::directory_iterator()), 2);
    EXPECT_EQ(f.stored("exe"), "<none>");
}

TEST(Installer, InstallsFilesShortcutsItsOwnCopyTheListAndTheStoreValues) {
    SetupFixture f;
    f.mediumFile("a.exe", "program");
    ::chmod((f.places.programDir + "a.exe").c_str(), 0755);
    f.mediumFile("data/x1", "one");
    fs::create_directories(f.installDir());
    // An older a.exe already sits in the folder, so the test also shows an existing file being
    // replaced.
    writeWholeFile(f.installDir() + "a.exe", "old version");
    Pelam_InstallChoice choice{f.installDir(), true, false, f.file("docs/db.dat")};
    int last = -1, range = 0;
    Pelam_SetupOutcome outcome = Pelam_Installer::install(
        iniWith("a.exe data/"), f.places, choice, *f.store, [&](int position, int r, const std::string&) {
            EXPECT_GE(position, last);
            last = position;
            range = r;
        });
    ASSERT_TRUE(outcome.ok()) << outcome.report("");
    EXPECT_EQ(last, range);

    const std::string i = f.installDir();
    EXPECT_EQ(readWholeFile(i + "a.exe"), "program");
    EXPECT_EQ(fs::status(i + "a.exe").permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
    EXPECT_EQ(readWholeFile(i + "data/x1"), "one");
    // The installer also copies its own program (places.programFile, which the fixture writes as
    // "setup program") into the folder as setup; the uninstall entry runs that copy.
    EXPECT_EQ(readWholeFile(i + "setup"), "setup program");
    const std::string menu = f.places.userApplications + "Velbrana 2005.desktop";
    const std::string desk = f.places.desktop + "Velbrana 2005.desktop";
    const std::string uninstall = f.places.userApplications + "Tarn2002_v_1_1_uninstall.desktop";
    for (const std::string& entry : {menu, desk, uninstall}) {
        SCOPED_TRACE(entry);
        EXPECT_TRUE(desktopFileValid(entry));
    }
    // Exec quotes the installed path, so a folder name containing spaces still starts the right
    // file.
    EXPECT_NE(readWholeFile(menu).find("Exec=\"" + i + "a.exe\"\n"), std::string::npos);
    EXPECT_NE(readWholeFile(uninstall).find("Exec=\"" + i + "setup\"\n"), std::string::npos);
    // The entries stand in the menu's category and gather their program's windows.
    for (const std::string& entry : {menu, desk, uninstall})
        EXPECT_NE(readWholeFile(entry).find("\nCategories=Science;MedicalSoftware;\n"), std::string::npos) << entry;
    EXPECT_NE(readWholeFile(menu).find("\nStartupWMClass=a.exe\n"), std::string::npos);
    EXPECT_NE(readWholeFile(uninstall).find("\nStartupWMClass=setup\n"), std::string::npos);

    R_SetupFileList list;
    ASSERT_TRUE(list.read(i + "setup.ins"));
    const std::string m = f.places.programDir;
    // The expected record order is copied files, the folder pair, the menu and desktop entries
    // with their program as source, the uninstall entry sourced from setup, and the record itself
    // last with an empty source.
    EXPECT_EQ(pairsOf(list), (Pairs{{m + "a.exe", i + "a.exe"},
                                    {m + "data/x1", i + "data/x1"},
                                    {"/", i + "data"},
                                    {i + "a.exe", menu},
                                    {i + "a.exe", desk},
                                    {i + "setup", uninstall},
                                    {"", i + "setup.ins"}}));
    // A successful run stores the program path, an installed flag of "1" and the chosen database
    // path.
    EXPECT_EQ(f.stored("exe"), i + "a.exe");
    EXPECT_EQ(f.stored("is-installed"), "1");
    EXPECT_EQ(f.stored("database"), f.file("docs/db.dat"));
}

// With the flags reversed (false, true), the entries go to the machine-wide folder, neither the
// user's menu folder nor the desktop gets anything, and an empty database path leaves the store
// without a "database" value.
TEST(Installer, ForAllUsersPutsTheMenuEntriesInTheMachineFolderAndNoDesktopShortcutUnlessAsked) {
    SetupFixture f;
    f.mediumFile("a.exe", "program");
    Pelam_InstallChoice choice{f.installDir(), false, true, std::string()};
    ASSERT_TRUE(Pelam_Installer::install(iniWith("a.exe"), f.places, choice, *f.store, noProgress).ok());
    EXPECT_TRUE(fs::exists(f.places.commonApplications + "Velbrana 2005.desktop"));
    EXPECT_TRUE(fs::exists(f.places.commonApplications + "Tarn2002_v_1_1_uninstall.desktop"));
    EXPECT_TRUE(fs::is_empty(f.places.userApplications));
    EXPECT_TRUE(fs::is_empty(f.places.desktop));
    EXPECT_EQ(f.stored("database"), "<none>");
}

TEST(Installer, FailedCopyInTheMiddleReportsItAndLeavesTheOldInstallationUnrecorded) {
    SetupFixture f;
    f.mediumFile("a.exe", "program");
    f.mediumFile("data/x1", "one");
    f.mediumFile("z.dat", "last");
    fs::create_directories(f.installDir());
    writeWholeFile(f.installDir() + "a.exe", "old version");
    Pelam_InstallChoice choice{f.installDir(), true, false, std::string()};
    // missing.dat lies between items that exist, so the run meets the failure partway through its
    // list.
    Pelam_SetupOutcome outcome =
        Pelam_Installer::install(iniWith("a.exe missing.dat data/ z.dat"), f.places, choice, *f.store, noProgress);
    // Exactly one failure is expected, though items after missing.dat exist; the existing items
    // themselves cause none.
    ASSERT_EQ(outcome.failures.size(), 1u);
    EXPECT_NE(outcome.failures[0].find("missing.dat"), std::string::npos);

    // The old file stays, nothing new (no staged file, folder or record)
    // is left, and nothing claims an installation.
    std::vector<std::string> left;
    // Only the old a.exe may remain: no staged copy, no data folder and no setup.ins from the
    // failed run.
    for (const auto& entry : fs::directory_iterator(f.installDir())) left.push_back(entry.path().filename());
    EXPECT_EQ(left, std::vector<std::string>{"a.exe"});
    EXPECT_EQ(readWholeFile(f.installDir() + "a.exe"), "old version");
    EXPECT_TRUE(fs::is_empty(f.places.userApplications));
    EXPECT_TRUE(fs::is_empty(f.places.desktop));
    EXPECT_EQ(f.stored("exe"), "<none>");
    EXPECT_EQ(f.stored("is-installed"), "<none>");
}

TEST(Installer, EveryCopyFailureIsReported) {
    SetupFixture f;
    f.mediumFile("a.exe", "program");
    // The target lies inside a folder, new/, that does not exist yet, so the run has to create it.
    Pelam_InstallChoice choice{f.file("new/inst"), true, false, std::string()};
    Pelam_SetupOutcome outcome =
        Pelam_Installer::install(iniWith("one.dat a.exe two.dat"), f.places, choice, *f.store, noProgress);
    // Copying continues past the first failure, so both missing items are reported, in the order
    // they were listed.
    ASSERT_EQ(outcome.failures.size(), 2u);
    EXPECT_NE(outcome.failures[0].find("one.dat"), std::string::npos);
    EXPECT_NE(outcome.failures[1].find("two.dat"), std::string::npos);
    // The folders made for this run went again.
    EXPECT_FALSE(fs::exists(f.file("new")));
}

TEST(Installer, InstallsTheEntryThatOpensProbandFilesWithTheInstalledLauncherAndTheirFileType) {
    SetupFixture f;
    f.mediumFile("run", "launcher");
    f.mediumFile("open.desktop",
                 "[Desktop Entry]\nType=Application\nName=Velbrana 2005\nExec=run %f\nNoDisplay=true\n"
                 "MimeType=application/x-pelam2002-proband;\n");
    f.mediumFile("types.xml", "<?xml version=\"1.0\"?>\n<mime-info/>\n");
    R_A_SetupIni ini = iniWith("run");
    ini.add("open-entry", "open.desktop");
    ini.add("mime-types", "types.xml");
    // The space in "my inst/" checks that Exec quotes the path the installer puts in.
    const std::string inst = f.file("my inst/");
    Pelam_InstallChoice choice{inst, false, false, std::string()};
    ASSERT_TRUE(Pelam_Installer::install(ini, f.places, choice, *f.store, noProgress).ok());

    const std::string entry = f.places.userApplications + "open.desktop";
    // The entry's "run" is replaced by the quoted installed path, and its %f argument is kept.
    EXPECT_NE(readWholeFile(entry).find("\nExec=\"" + inst + "run\" %f\n"), std::string::npos);
    EXPECT_TRUE(desktopFileValid(entry));
    // The file type description goes under the home's .local/share/mime/packages, byte for byte as
    // on the medium.
    const std::string types = f.places.home + ".local/share/mime/packages/types.xml";
    EXPECT_EQ(readWholeFile(types), "<?xml version=\"1.0\"?>\n<mime-info/>\n");

    R_SetupFileList list;
    ASSERT_TRUE(list.read(inst + "setup.ins"));
    // Removing by the written record must also take away the open entry, the file type and the
    // installation folder.
    Pelam_SetupOutcome removed = Pelam_Uninstaller::uninstall(inst, list, inst + "setup", f.places, *f.store);
    EXPECT_TRUE(removed.ok()) << removed.report("");
    EXPECT_FALSE(fs::exists(entry));
    EXPECT_FALSE(fs::exists(types));
    EXPECT_FALSE(fs::exists(inst));
}

TEST(Installer, AnOpenEntryThatIsMissingOrLeavesTheMediumIsAFailure) {
    // The names are a missing file, a parent step, and a file that exists but sits in a subfolder
    // of the medium. Each needs its own fresh fixture, because a run may create folders.
    for (const char* name : {"missing.desktop", "../open.desktop", "sub/open.desktop"}) {
        SCOPED_TRACE(name);
        SetupFixture f;
        f.mediumFile("run", "launcher");
        f.mediumFile("sub/open.desktop", "[Desktop Entry]\n");
        R_A_SetupIni ini = iniWith("run");
        ini.add("open-entry", name);
        Pelam_InstallChoice choice{f.installDir(), false, false, std::string()};
        Pelam_SetupOutcome outcome = Pelam_Installer::install(ini, f.places, choice, *f.store, noProgress);
        ASSERT_EQ(outcome.failures.size(), 1u);
        EXPECT_EQ(f.stored("is-installed"), "<none>");
    }
}

TEST(Installer, AShortcutNameThatIsNotAPlainFileNameIsRefusedBeforeAnythingIsCopied) {
    // Each name contains a separator or a parent step and would place an entry outside the menu
    // folder. The checks after the run look at the places such names point to, and none of them
    // may exist.
    for (const char* name : {"../x", "../../../.config/autostart/x", "menu/x", "a\\..\\x"}) {
        SCOPED_TRACE(name);
        SetupFixture f;
        f.mediumFile("a.exe", "program");
        Pelam_InstallChoice choice{f.installDir(), true, false, std::string()};
        Pelam_SetupOutcome outcome = Pelam_Installer::install(iniWith("a.exe", name), f.places, choice, *f.store, noProgress);
        ASSERT_EQ(outcome.failures.size(), 1u);
        EXPECT_NE(outcome.failures[0].find(name), std::string::npos);
        // The refusal comes before any copying, so even the installation folder is not created.
        EXPECT_FALSE(fs::exists(f.installDir()));
        EXPECT_TRUE(fs::is_empty(f.places.userApplications));
        EXPECT_TRUE(fs::is_empty(f.places.desktop));
        EXPECT_FALSE(fs::exists(f.places.home + ".config"));
        EXPECT_FALSE(fs::exists(f.file("home/.local/x.desktop")));
        EXPECT_EQ(f.stored("is-installed"), "<none>");
    }
}

// What stands where a file goes is looked at before anything is written: a
// folder or a pipe at a file's place, or a file where its folder goes, ends
// the run with that place named, and the old installation stays byte for byte.
TEST(Installer, APlaceThatCannotTakeAFileIsFoundBeforeAnythingIsWritten) {
    // Each case has an obstacle at a path under the fixture, a kind of obstacle, and the text the
    // single failure must contain.
    const struct {
        const char* id;
        std::string obstacle;  // under the fixture's folder
        char kind;             // 'd' a folder, 'p' a pipe, 'f' a file
        std::string named;
    } cases[] = {
        {"a folder at a program file", "inst/z.dat", 'd', "inst/z.dat: a folder"},
        {"a pipe at the record", "inst/setup.ins", 'p', "inst/setup.ins: not a file"},
        {"a folder at the menu entry", "home/.local/share/applications/Velbrana 2005.desktop", 'd',
         "Velbrana 2005.desktop: a folder"},
        {"a file where a folder goes", "inst/data", 'f', "inst/data/x1: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        SetupFixture f;
        mediumOfVersion(f, "old");
        installVersion(f, "old");
        mediumOfVersion(f, "new");
        // The obstacle's path may already hold an installed file or folder, so it is emptied
        // before the obstacle is put there.
        fs::remove_all(f.file(c.obstacle));
        // The folder gets a child named keep, so it is not empty and cannot simply be replaced.
        if (c.kind == 'd') fs::create_directories(f.file(c.obstacle + "/keep"));
        if (c.kind == 'p') {
            ASSERT_EQ(::mkfifo(f.file(c.obstacle).c_str(), 0600), 0);
        }
        if (c.kind == 'f') writeWholeFile(f.file(c.obstacle), "in the way");
        // The snapshot is taken after the obstacle is placed; the new run must leave exactly this
        // tree.
        const auto before = treeOf(f.root());
        Pelam_SetupOutcome outcome = installVersion(f, "new");
        ASSERT_EQ(outcome.failures.size(), 1u) << outcome.report("");
        EXPECT_NE(outcome.failures[0].find(c.named), std::string::npos) << outcome.failures[0];
        // An empty change text means the tree is the same as before: the old files, entries,
        // record and settings are all unchanged.
        EXPECT_EQ(treeChanges(before, treeOf(f.root())), "");
    }
}

// Whichever step of an installation fails (a file staged, an old file kept
// aside, a rename, a folder's sync, the record, a settings value), the old
// installation with its entries, record and settings is left byte for byte
// (or none, where none was), and the run fails.
TEST(Installer, EveryFailedStepLeavesTheOldInstallationByteForByte) {
    // The test runs once over an installed old version and once where nothing was installed, so
    // both replacing and creating are covered.
    for (bool older : {true, false}) {
        SCOPED_TRACE(older ? "over an older installation" : "where none was");
        SetupFixture f;
        mediumOfVersion(f, "old");
        if (older) {
            ASSERT_TRUE(installVersion(f, "old").ok());
        }
        mediumOfVersion(f, "new");
        const auto before = treeOf(f.root());
        // The n-th file system call is made to fail, for n = 1, 2, and so on. A run with no
        // injected failure means the run made fewer than n calls, so every call has been tried and
        // the loop ends.
        for (long long n = 1;; ++n) {
            SCOPED_TRACE("call " + std::to_string(n) + " fails");
            r_test::FaultyFileSystem faulty;
            faulty.skipDiskWaits();
            faulty.failCall(n);
            Pelam_SetupOutcome outcome = installVersion(f, "new");
            if (faulty.failures() == 0) {
                EXPECT_TRUE(outcome.ok()) << outcome.report("");
                EXPECT_EQ(readWholeFile(f.installDir() + "a.exe"), "new a.exe");
                EXPECT_EQ(f.stored("database"), f.file("docs/new.dat"));
                // Ensures the loop really walked through many calls rather than ending early
                // because calls were not being counted.
                EXPECT_GT(n, 50);
                break;
            }
            EXPECT_FALSE(outcome.ok());
            // Each run starts from the tree left by the previous n. ASSERT stops the loop at the
            // first changed tree, since every later comparison would fail for the same reason.
            ASSERT_EQ(treeChanges(before, treeOf(f.root())), "");
        }
    }
}

// Each step that fails is named where the installation reports it.
TEST(Installer, AFailedStepIsReportedByWhatItFailedOn) {
    using Step = r_test::FaultyFileSystem::Step;
    // Each case has the kind of call to fail, the path it fails on, and the text the report must
    // contain.
    const struct {
        const char* id;
        Step step;
        std::string path;  // under the fixture's folder
        std::string reported;
    } cases[] = {
        {"a program file staged", Step::Write, "inst/a.exe.setup-new-", "medium/a.exe: the new file could not be written"},
        {"the menu entry's rename", Step::Rename, "home/.local/share/applications/Velbrana 2005.desktop.setup-new-",
         "Velbrana 2005.desktop: could not take its place"},
        {"the record staged", Step::Create, "inst/setup.ins", "inst/setup.ins: the new file could not be created"},
        {"the installation folder's sync", Step::SyncFolder, "inst", "its folder could not be synced"},
        {"the settings", Step::Rename, "etc/j2002/settings.ini", "setting \"exe\": could not be written"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        SetupFixture f;
        mediumOfVersion(f, "old");
        ASSERT_TRUE(installVersion(f, "old").ok());
        mediumOfVersion(f, "new");
        const auto before = treeOf(f.root());
        r_test::FaultyFileSystem faulty;
        faulty.fail(c.step, f.file(c.path));
        Pelam_SetupOutcome outcome = installVersion(f, "new");
        ASSERT_EQ(outcome.failures.size(), 1u) << outcome.report("");
        EXPECT_NE(outcome.failures[0].find(c.reported), std::string::npos) << outcome.failures[0];
        // Even a failure at the last steps (the folder's sync, the settings) must leave the tree
        // as it was before the run.
        EXPECT_EQ(treeChanges(before, treeOf(f.root())), "");
    }
}

TEST(Installer, AFileListedTwiceOrTheSetupProgramAsAnItemIsCopiedOnce) {
    // The cases are an item given twice, and the installer's own program listed as an item; setup
    // is copied anyway.
    for (const char* files : {"a.exe a.exe", "a.exe setup"}) {
        SCOPED_TRACE(files);
        SetupFixture f;
        f.mediumFile("a.exe", "program");
        f.mediumFile("data/x1", "one");
        Pelam_InstallChoice choice{f.installDir(), true, false, std::string()};
        Pelam_SetupOutcome outcome = Pelam_Installer::install(iniWith(files), f.places, choice, *f.store, noProgress);
        ASSERT_TRUE(outcome.ok()) << outcome.report("");
        EXPECT_EQ(readWholeFile(f.installDir() + "a.exe"), "program");
        EXPECT_EQ(readWholeFile(f.installDir() + "setup"), "setup program");
        // No staged copy may remain beside a.exe after the duplicate is handled.
        EXPECT_FALSE(fs::exists(f.installDir() + "a.exe.setup-new"));
        EXPECT_EQ(f.stored("is-installed"), "1");

        R_SetupFileList list;
        ASSERT_TRUE(list.read(f.installDir() + "setup.ins"));
        // Removing by the record must succeed and take the whole folder.
        Pelam_SetupOutcome removed =
            Pelam_Uninstaller::uninstall(f.installDir(), list, f.installDir() + "setup", f.places, *f.store);
        EXPECT_TRUE(removed.ok()) << removed.report("");
        EXPECT_FALSE(fs::exists(f.installDir()));
    }
}
