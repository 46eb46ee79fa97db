// The machine-wide settings file and the choice between it and the fallback
// file, both in temporary folders.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "r_a_registry.h"
#include "r_filekeystore.h"
#include "r_platformpaths.h"
#include "r_testtemp.h"

TEST(FileKeyStore, CreatesAReadableFileInAFolderNamedAfterTheKey) {
    R_TestTempDir dir;
    R_FileKeyStore store(dir.path(), "j2002");
    EXPECT_FALSE(store.exists());
    ASSERT_TRUE(store.openOrCreate());
    std::string file = dir.path() + "/j2002/settings.ini";
    ASSERT_TRUE(store.exists());
    struct stat st;
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);

    EXPECT_TRUE(store.write("exe", "/opt/j2002/pelam2002"));
    EXPECT_TRUE(store.write("is-installed", "1"));
    EXPECT_TRUE(store.write("EXE", "/opt/j2003/pelam2002"));
    EXPECT_EQ(readWholeFile(file), "EXE=/opt/j2003/pelam2002\nis-installed=1\n");
    ::stat(file.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0644u);  // kept across the atomic replacement

    std::string value;
    EXPECT_TRUE(store.read("Exe", value));
    EXPECT_EQ(value, "/opt/j2003/pelam2002");
    EXPECT_FALSE(store.read("database", value));
    std::vector<std::string> names;
    EXPECT_TRUE(store.valueNames(names));
    EXPECT_EQ(names, (std::vector<std::string>{"EXE", "is-installed"}));

    EXPECT_TRUE(store.remove());
    EXPECT_FALSE(store.exists());
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/j2002"));
}

TEST(FileKeyStore, IsNotUsableWhereTheFileCannotBeCreated) {
    R_TestTempDir dir;
    writeWholeFile(dir.file("plain-file"), "x");
    std::filesystem::create_directories(dir.path() + "/k/settings.ini");
    const struct {
        const char* id;
        std::string base;
        std::string key;
    } cases[] = {
        {"base-folder-missing", dir.path() + "/missing/etc", "j2002"},
        {"base-is-a-file", dir.file("plain-file"), "j2002"},
        {"settings-file-is-a-folder", dir.path(), "k"},
        {"key-with-separator", dir.path(), "../j2002"},
        {"key-dot-dot", dir.path(), ".."},
        {"empty-key", dir.path(), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        R_FileKeyStore store(c.base, c.key);
        EXPECT_FALSE(store.openOrCreate());
        EXPECT_FALSE(store.exists());
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/j2002"));
}

TEST(SettingsStore, UsesTheMachineFileWhenItCanBeWritten) {
    R_TestTempDir etc, docs;
    R_TestEnv machine("PELAM_MACHINE_SETTINGS_DIR", etc.path());
    R_TestEnv documents("PELAM_DOCUMENTS_DIR", docs.path());
    R_A_Registry reg(newMachineKeyStore("j2002"), getUserFallbackFile());
    EXPECT_TRUE(reg.isUsable());
    EXPECT_TRUE(reg.setInt("update-allow", 1));
    EXPECT_EQ(readWholeFile(etc.path() + "/j2002/settings.ini"), "update-allow=1\n");
    EXPECT_EQ(reg.getInt("update-allow", 0), 1);
    EXPECT_FALSE(std::filesystem::exists(docs.file("jov2002_nastaveni.ini")));
}

TEST(SettingsStore, FallsBackToTheDocumentsFileWhenTheMachineFileCannotBeWritten) {
    R_TestTempDir etc, docs;
    R_TestEnv machine("PELAM_MACHINE_SETTINGS_DIR", etc.path() + "/missing");
    R_TestEnv documents("PELAM_DOCUMENTS_DIR", docs.path());
    R_A_Registry reg(newMachineKeyStore("j2002"), getUserFallbackFile());
    EXPECT_FALSE(reg.isUsable());
    EXPECT_EQ(reg.getFallbackFile(), docs.path() + "/jov2002_nastaveni.ini");
    EXPECT_TRUE(reg.setString("database", "/home/a/j2002probands.dat"));
    EXPECT_EQ(readWholeFile(docs.file("jov2002_nastaveni.ini")),
              "[data]\ndatabase=/home/a/j2002probands.dat\n");
    EXPECT_EQ(reg.getStringDefault("database", ""), "/home/a/j2002probands.dat");
    EXPECT_FALSE(std::filesystem::exists(etc.path() + "/missing"));
}
