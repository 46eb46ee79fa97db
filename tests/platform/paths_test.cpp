// Folders of this machine: the program's own path, the XDG user folders, the
// redirections used by tests, deletion in place of deletion at reboot.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "r_platformpaths.h"
#include "r_testtemp.h"

TEST(Paths, ModulePathIsThisTestProgram) {
    std::string dir, name;
    // The running program's path is split into a folder that ends in '/' and a file name.
    ASSERT_TRUE(getModulePath(dir, name));
    EXPECT_EQ(name, "test_platform");
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), '/');
    // The updater's fallback file lies beside the program.
    EXPECT_EQ(getUpdaterFallbackFile(), dir + "pelam2002.dat");
}

TEST(Paths, DocumentsFolderComesFromTheXdgUserDirectories) {
    R_TestTempDir home;
    std::filesystem::create_directories(home.path() + "/.config");
    std::filesystem::create_directories(home.path() + "/Dokumenty");
    // Both entries are relative to $HOME, but only Dokumenty is made, so the Desktop entry names a
    // missing folder.
    writeWholeFile(home.path() + "/.config/user-dirs.dirs",
                   "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Plocha\"\n"
                   "XDG_DOCUMENTS_DIR=\"$HOME/Dokumenty\"\n");
    R_TestEnv h("HOME", home.path());
    // With XDG_CONFIG_HOME unset, the lookup falls back to HOME/.config. With the redirection
    // unset, nothing overrides the XDG entry.
    R_TestEnv c("XDG_CONFIG_HOME", nullptr);
    R_TestEnv d("XDG_DATA_HOME", nullptr);
    R_TestEnv redirect("PELAM_DOCUMENTS_DIR", nullptr);
    EXPECT_EQ(getDocumentsDir(), home.path() + "/Dokumenty/");
    EXPECT_EQ(getUserFallbackFile(), home.path() + "/Dokumenty/jov2002_nastaveni.ini");
    // The desktop folder is named but missing: the home folder stands in.
    EXPECT_EQ(getFolderPath(R_Folder::Desktop), home.path() + "/");
    // XDG_DATA_HOME is unset, so the data folder is the default HOME/.local/share.
    EXPECT_EQ(getFolderPath(R_Folder::Applications), home.path() + "/.local/share/applications/");
}

TEST(Paths, DocumentsFolderIsTheHomeFolderWithoutXdgEntry) {
    R_TestTempDir home;
    R_TestEnv h("HOME", home.path());
    R_TestEnv c("XDG_CONFIG_HOME", nullptr);
    R_TestEnv redirect("PELAM_DOCUMENTS_DIR", nullptr);
    // No user-dirs.dirs exists here, so the home folder with a trailing slash stands in.
    EXPECT_EQ(getDocumentsDir(), home.path() + "/");
}

TEST(Paths, EnvironmentRedirectsBothSettingsLocations) {
    R_TestEnv m("PELAM_MACHINE_SETTINGS_DIR", nullptr);
    EXPECT_EQ(getMachineSettingsDir(), "/etc");
    R_TestTempDir etc, docs;
    R_TestEnv m2("PELAM_MACHINE_SETTINGS_DIR", etc.path());
    R_TestEnv d("PELAM_DOCUMENTS_DIR", docs.path());
    // The machine settings folder comes back as given, with no slash added, while the documents
    // folder below gets one.
    EXPECT_EQ(getMachineSettingsDir(), etc.path());
    EXPECT_EQ(getDocumentsDir(), docs.path() + "/");
}

TEST(Paths, DeleteOnRebootDeletesAtOnce) {
    R_TestTempDir dir;
    writeWholeFile(dir.file("old.exe"), "x");
    EXPECT_TRUE(deleteOnReboot(dir.file("old.exe")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("old.exe")));
    // A second call on a file that is already gone returns false.
    EXPECT_FALSE(deleteOnReboot(dir.file("old.exe")));
}

TEST(Paths, PrivateTempFolderIsNewAndOnlyTheOwnersInTheSystemTempFolder) {
    R_TestTempDir dir;
    R_TestEnv tmp("TMPDIR", dir.path());
    std::string a = createPrivateTempDir("pelam2002-");
    std::string b = createPrivateTempDir("pelam2002-");
    ASSERT_FALSE(a.empty());
    // Each call makes a new folder, so two calls never return the same path.
    EXPECT_NE(a, b);
    EXPECT_EQ(a.rfind(dir.path() + "/pelam2002-", 0), 0u) << a;
    EXPECT_EQ(a.back(), '/');
    struct stat st;
    ASSERT_EQ(::stat(a.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(Paths, OnlyFoldersOfEndedRunsAreRemovedFromTheTempFolder) {
    R_TestTempDir dir;
    R_TestEnv tmp("TMPDIR", dir.path());
    pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ASSERT_GT(child, 0);
    ::waitpid(child, nullptr, 0);  // a process id that no longer exists
    const std::string dead = "pelam2002-" + std::to_string(child) + "-";
    const std::string own = createPrivateTempDir("pelam2002-");
    // The own folder's name is prefix, process id, dash, then a suffix. Only names of this shape
    // with an ended id are candidates.
    ASSERT_EQ(own.rfind(dir.path() + "/pelam2002-" + std::to_string(::getpid()) + "-", 0), 0u) << own;
    auto path = [&](const std::string& name) { return dir.file(name); };
    // The ended run's folder holds a nested file, so removing it has to be recursive.
    std::filesystem::create_directories(path(dead + "aB3dE6/inner"));
    writeWholeFile(path(dead + "aB3dE6/inner/g1.bmp"), "BM");
    // These names are kept: id 1 is a live process, one name has no id, one has another prefix,
    // and one has a suffix a character short.
    for (const std::string& name : {std::string("pelam2002-1-aB3dE6"), std::string("pelam2002-aB3dE6"), "other-" + std::to_string(child) + "-aB3dE6",
                                    dead + "aB3dE"})
        std::filesystem::create_directory(path(name));
    writeWholeFile(path(dead + "fileXX"), "x");
    // A plain file and a link to the own folder carry the ended run's prefix; neither may be
    // removed, and the link must not be followed.
    std::filesystem::create_directory_symlink(own, path(dead + "linkXX"));

    // The return value counts removed folders, here only the ended run's one.
    EXPECT_EQ(removeOrphanedTempDirs("pelam2002-"), 1);
    EXPECT_FALSE(std::filesystem::exists(path(dead + "aB3dE6")));
    for (const std::string& kept : {own, path("pelam2002-1-aB3dE6"), path("pelam2002-aB3dE6"),
                                    path("other-" + std::to_string(child) + "-aB3dE6"), path(dead + "aB3dE"),
                                    path(dead + "fileXX"), path(dead + "linkXX")})
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(kept))) << kept;
}
