// The machine-wide settings file and the choice between it and the fallback
// file, both in temporary folders.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "r_a_profilefile.h"
#include "r_a_registry.h"
#include "r_filekeystore.h"
#include "r_platformpaths.h"
#include "r_scopedumask.h"
#include "r_testtemp.h"

// The store lives in a folder named after the key below the base folder, holding settings.ini;
// before openOrCreate neither exists, so exists() is false.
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
    // Names match without regard to case: "EXE" replaces the value written as "exe" and its
    // spelling, so the file holds two lines, not three.
    EXPECT_TRUE(store.write("EXE", "/opt/j2003/pelam2002"));
    EXPECT_EQ(readWholeFile(file), "EXE=/opt/j2003/pelam2002\nis-installed=1\n");
    ::stat(file.c_str(), &st);
    // Each write replaces the whole file, and the new file still has mode 0644.
    EXPECT_EQ(st.st_mode & 0777, 0644u);  // kept across the atomic replacement

    std::string value;
    // Reads match names without regard to case too; a name never written gives false.
    EXPECT_TRUE(store.read("Exe", value));
    EXPECT_EQ(value, "/opt/j2003/pelam2002");
    EXPECT_FALSE(store.read("database", value));
    std::vector<std::string> names;
    EXPECT_TRUE(store.valueNames(names));
    // valueNames returns the names as last spelled, "EXE" rather than "exe".
    EXPECT_EQ(names, (std::vector<std::string>{"EXE", "is-installed"}));

    // remove takes away the key folder as well as the file.
    EXPECT_TRUE(store.remove());
    EXPECT_FALSE(store.exists());
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/j2002"));
}

// Every user reads the store, also when the one who made it keeps a private
// file creation mask.
TEST(FileKeyStore, IsReadableByAllWhateverTheCreationMask) {
    R_TestTempDir dir;
    // Under mask 077 a plain create would give 0700 and 0600; the store still ends with 0755 and
    // 0644.
    R_ScopedUmask privateMask(077);
    R_FileKeyStore store(dir.path(), "j2002");
    ASSERT_TRUE(store.openOrCreate());
    ASSERT_TRUE(store.write("exe", "/opt/j2002/pelam2002"));
    struct stat st;
    ASSERT_EQ(::stat((dir.path() + "/j2002").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u);
    ASSERT_EQ(::stat((dir.path() + "/j2002/settings.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

// Each case makes openOrCreate fail: the base is missing or is a file, settings.ini is a folder,
// or the key is empty, holds a separator or is "..".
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
    // No failed case leaves a j2002 folder behind, not even the "../j2002" key.
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/j2002"));
}

TEST(SettingsStore, UsesTheMachineFileWhenItCanBeWritten) {
    R_TestTempDir etc, docs;
    // Both environment variables point the store's folders into temporary folders.
    R_TestEnv machine("PELAM_MACHINE_SETTINGS_DIR", etc.path());
    R_TestEnv documents("PELAM_DOCUMENTS_DIR", docs.path());
    // The registry gets the machine store and the fallback path; isUsable reports whether the
    // machine store opened.
    R_A_Registry reg(newMachineKeyStore("j2002"), getUserFallbackFile());
    EXPECT_TRUE(reg.isUsable());
    EXPECT_TRUE(reg.setInt("update-allow", 1));
    // The machine file holds plain name=value lines with no section header.
    EXPECT_EQ(readWholeFile(etc.path() + "/j2002/settings.ini"), "update-allow=1\n");
    EXPECT_EQ(reg.getInt("update-allow", 0), 1);
    EXPECT_FALSE(std::filesystem::exists(docs.file("jov2002_nastaveni.ini")));
}

TEST(SettingsStore, FallsBackToTheDocumentsFileWhenTheMachineFileCannotBeWritten) {
    R_TestTempDir etc, docs;
    // A missing machine folder makes openOrCreate fail, as in the base-folder-missing case, so the
    // registry writes to the fallback file.
    R_TestEnv machine("PELAM_MACHINE_SETTINGS_DIR", etc.path() + "/missing");
    R_TestEnv documents("PELAM_DOCUMENTS_DIR", docs.path());
    R_A_Registry reg(newMachineKeyStore("j2002"), getUserFallbackFile());
    EXPECT_FALSE(reg.isUsable());
    EXPECT_EQ(reg.getFallbackFile(), docs.path() + "/jov2002_nastaveni.ini");
    EXPECT_TRUE(reg.setString("database", "/home/a/j2002probands.dat"));
    // The fallback file puts values under a [data] section.
    EXPECT_EQ(readWholeFile(docs.file("jov2002_nastaveni.ini")),
              "[data]\ndatabase=/home/a/j2002probands.dat\n");
    EXPECT_EQ(reg.getStringDefault("database", ""), "/home/a/j2002probands.dat");
    // The missing machine folder is not created on the way.
    EXPECT_FALSE(std::filesystem::exists(etc.path() + "/missing"));
}

// Every write rewrites the whole file: writes of threads and of other
// programs at the same time take turns, so no change undoes another.
TEST(SettingsStore, WritesAtTheSameTimeFromThreadsAndProcessesAllStay) {
    // Four forked processes and four threads each set 25 names of their own: 2 * 4 * 25 = 200. Any
    // write that rewrote the file from a stale read would drop names and leave fewer.
    R_TestTempDir dir;
    const std::string path = dir.file("settings.ini");
    constexpr int kWriters = 4, kEach = 25;
    std::vector<pid_t> children;
    for (int c = 0; c < kWriters; ++c) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // The child leaves through _exit, skipping the test framework's teardown in the copied
        // process; its exit status reports whether every set succeeded.
        if (pid == 0) {
            R_A_ProfileFile file(path);
            bool ok = true;
            // ok is combined after the call, so one failure is not hidden by later successes.
            for (int i = 0; i < kEach; ++i)
                ok = file.set("", "p" + std::to_string(c) + "-" + std::to_string(i), "v") && ok;
            ::_exit(ok ? 0 : 1);
        }
        children.push_back(pid);
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < kWriters; ++t)
        threads.emplace_back([&path, t] {
            R_A_ProfileFile file(path);
            for (int i = 0; i < kEach; ++i) EXPECT_TRUE(file.set("", "t" + std::to_string(t) + "-" + std::to_string(i), "v"));
        });
    for (std::thread& t : threads) t.join();
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    R_A_ProfileFile file(path);
    std::vector<std::string> names;
    ASSERT_TRUE(file.names("", names));
    EXPECT_EQ(names.size(), static_cast<size_t>(2 * kWriters * kEach));
    // After all writers finish, no lock file is left beside settings.ini.
    EXPECT_FALSE(std::filesystem::exists(path + ".lock"));
}
