// The settings store: machine-wide key when usable, the fallback file
// otherwise; the private-profile file form it falls back to.
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "r_a_filesystem.h"
#include "r_a_profilefile.h"
#include "r_a_registry.h"
#include "r_testfaultyfilesystem.h"
#include "r_testtemp.h"
#include "r_textutil.h"

namespace {
// An in-memory key; the test decides whether it opens and whether it exists.
struct FakeKey {
    bool canOpen = true;
    bool exists = false;
    std::map<std::string, std::string> values;  // names in upper case
};

class FakeKeyStore : public R_A_KeyStore {
public:
    explicit FakeKeyStore(FakeKey& key) : key_(key) {}
    bool openOrCreate() override { return key_.exists = key_.canOpen; }
    bool exists() const override { return key_.exists; }
    bool read(std::string_view name, std::string& value) const override {
        auto it = key_.values.find(upper(name));
        if (it == key_.values.end()) return false;
        value = it->second;
        return true;
    }
    bool write(std::string_view name, std::string_view value) override {
        key_.values[upper(name)] = std::string(value);
        return true;
    }
    bool removeValue(std::string_view name) override {
        key_.values.erase(upper(name));
        return true;
    }
    bool valueNames(std::vector<std::string>& names) const override {
        if (!key_.exists) return false;
        for (const auto& v : key_.values) names.push_back(v.first);
        return true;
    }
    bool remove() override {
        key_.values.clear();
        key_.exists = false;
        return true;
    }

private:
    static std::string upper(std::string_view s) {
        std::string u(s);
        r_text::toUpper(u);
        return u;
    }
    FakeKey& key_;
};
}  // namespace

TEST(Registry, UsableStoreNeverConsultsTheFallbackFile) {
    R_TestTempDir dir;
    std::string fallback = dir.file("jov2002_nastaveni.ini");
    writeWholeFile(fallback, "[data]\nexe=/from/file\n");
    FakeKey key;
    R_A_Registry reg(std::make_unique<FakeKeyStore>(key), fallback);
    ASSERT_TRUE(reg.isUsable());
    EXPECT_FALSE(reg.isKeyMissing());

    std::string value = "unchanged";
    EXPECT_FALSE(reg.getString("exe", value));
    EXPECT_EQ(value, "unchanged");
    EXPECT_EQ(reg.getStringDefault("exe", "def"), "def");

    EXPECT_TRUE(reg.setInt("is-installed", 1));
    EXPECT_EQ(key.values["IS-INSTALLED"], "1");
    key.values["DATABASE"] = "12abc";
    EXPECT_EQ(reg.getInt("database", 5), 12);
    // An existing empty value is found (reads as 0), unlike in the file.
    key.values["EMPTY"] = "";
    EXPECT_TRUE(reg.getString("empty", value));
    EXPECT_EQ(reg.getInt("empty", 5), 0);
    EXPECT_EQ(readWholeFile(fallback), "[data]\nexe=/from/file\n");
}

TEST(Registry, StoreThatCannotOpenFallsBackToTheFile) {
    R_TestTempDir dir;
    std::string fallback = dir.file("jov2002_nastaveni.ini");
    FakeKey key;
    key.canOpen = false;
    R_A_Registry reg(std::make_unique<FakeKeyStore>(key), fallback);
    EXPECT_FALSE(reg.isUsable());
    EXPECT_TRUE(reg.isKeyMissing());
    EXPECT_EQ(reg.getFallbackFile(), fallback);

    EXPECT_EQ(reg.getInt("update-allow", 7), 7);
    EXPECT_TRUE(reg.setInt("update-allow", 1));
    EXPECT_TRUE(reg.setString("database", "/home/a/j2002probands.dat"));
    EXPECT_EQ(readWholeFile(fallback), "[data]\nupdate-allow=1\ndatabase=/home/a/j2002probands.dat\n");
    EXPECT_EQ(reg.getInt("UPDATE-ALLOW", 7), 1);
    EXPECT_TRUE(key.values.empty());

    // An empty entry in the file counts as not found.
    EXPECT_TRUE(reg.setString("dir", ""));
    std::string value;
    EXPECT_FALSE(reg.getString("dir", value));
    EXPECT_EQ(reg.getStringDefault("dir", "/opt"), "/opt");

    std::string name;
    EXPECT_FALSE(reg.enumValue(true, name));
    EXPECT_FALSE(reg.deleteKey());
}

// A store made by another user (an installation for all users) can be read
// by one who cannot write it: the installation's facts reach them where they
// have none of their own; their own file keeps everything else.
TEST(Registry, AUserWhoCannotWriteTheStoreReadsTheInstallationFromIt) {
    R_TestTempDir dir;
    std::string fallback = dir.file("jov2002_nastaveni.ini");
    FakeKey key;
    key.canOpen = false;
    R_A_Registry reg(std::make_unique<FakeKeyStore>(key), fallback);
    ASSERT_FALSE(reg.isUsable());
    key.exists = true;
    key.values["EXE"] = "/opt/j2002/pelam2002";
    key.values["IS-INSTALLED"] = "1";
    key.values["EMPTY"] = "";

    std::string value;
    EXPECT_FALSE(reg.getString("exe", value));
    ASSERT_TRUE(reg.getStringOrMachineWide("exe", value));
    EXPECT_EQ(value, "/opt/j2002/pelam2002");
    EXPECT_FALSE(reg.getStringOrMachineWide("empty", value));
    EXPECT_FALSE(reg.getStringOrMachineWide("database", value));
    // The user's own value comes first.
    EXPECT_TRUE(reg.setString("exe", "/home/a/j2002/pelam2002"));
    ASSERT_TRUE(reg.getStringOrMachineWide("exe", value));
    EXPECT_EQ(value, "/home/a/j2002/pelam2002");
    EXPECT_EQ(key.values["EXE"], "/opt/j2002/pelam2002");
    // Without the store there is nothing more to read.
    key.exists = false;
    EXPECT_FALSE(reg.getStringOrMachineWide("is-installed", value));
}

TEST(Registry, KeyThatVanishesAfterConstructionFallsBackToTheFile) {
    R_TestTempDir dir;
    std::string fallback = dir.file("pelam2002.dat");
    FakeKey key;
    R_A_Registry reg(std::make_unique<FakeKeyStore>(key), fallback);
    key.exists = false;
    EXPECT_TRUE(reg.isKeyMissing());
    EXPECT_TRUE(reg.setString("exe", "/x"));
    EXPECT_EQ(readWholeFile(fallback), "[data]\nexe=/x\n");
    EXPECT_TRUE(key.values.empty());
}

TEST(Registry, EnumeratesValueNamesAndDeletesAValueAndTheKey) {
    R_TestTempDir dir;
    FakeKey key;
    R_A_Registry reg(std::make_unique<FakeKeyStore>(key), dir.file("f.ini"));
    std::string name;
    EXPECT_FALSE(reg.enumValue(false, name));  // no enumeration open yet
    reg.setString("a", "1");
    reg.setString("b", "2");
    std::vector<std::string> names;
    for (bool restart = true; reg.enumValue(restart, name); restart = false) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B"}));
    EXPECT_FALSE(reg.enumValue(false, name));
    EXPECT_TRUE(reg.enumValue(true, name));
    EXPECT_EQ(name, "A");

    EXPECT_TRUE(reg.deleteValue("a"));
    EXPECT_FALSE(reg.getString("a", name));
    EXPECT_EQ(reg.getStringDefault("b", ""), "2");

    EXPECT_TRUE(reg.deleteKey());
    EXPECT_FALSE(reg.isUsable());
    EXPECT_TRUE(reg.isKeyMissing());
    EXPECT_FALSE(key.exists);
    EXPECT_FALSE(reg.enumValue(true, name));
}

TEST(ProfileFile, ValuesRoundTripExactly) {
    const struct {
        const char* id;
        std::string value;
    } cases[] = {
        {"plain", "C:/Program Files/j2002"},
        {"backslashes", "C:\\a\\new"},
        {"line-breaks", "a\nb\r\nc"},
        {"blanks-at-the-ends", "  a b  "},
        {"quotes", "\"quoted\""},
        {"code-page-bytes",
         "\xc8"
         "ern\xfd"},
        {"equals-sign", "a=b"},
        {"empty", ""},
    };
    R_TestTempDir dir;
    R_A_ProfileFile file(dir.file("p.ini"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_TRUE(file.set("data", "v", c.value));
        std::string back = "x";
        EXPECT_TRUE(file.get("data", "V", back));
        EXPECT_EQ(back, c.value);
    }
}

TEST(ProfileFile, WritingKeepsOtherSectionsAndComments) {
    R_TestTempDir dir;
    std::string path = dir.file("p.ini");
    writeWholeFile(path, "; kept\n[other]\na=1\n\n[Data]\nb = 2\n[last]\nc=3\n");
    R_A_ProfileFile file(path);
    ASSERT_TRUE(file.set("data", "B", "20"));
    ASSERT_TRUE(file.set("data", "d", "4"));
    ASSERT_TRUE(file.set("new", "e", "5"));
    EXPECT_EQ(readWholeFile(path), "; kept\n[other]\na=1\n\n[Data]\nB=20\nd=4\n[last]\nc=3\n[new]\ne=5\n");
    std::string value;
    EXPECT_TRUE(file.get("other", "a", value));
    EXPECT_EQ(value, "1");
    EXPECT_FALSE(file.get("data", "a", value));
    std::vector<std::string> names;
    EXPECT_TRUE(file.names("DATA", names));
    EXPECT_EQ(names, (std::vector<std::string>{"B", "d"}));
}

// Removing an entry takes only its line; an entry of another section, or
// none at all, leaves the file as it was (a missing file stays missing).
TEST(ProfileFile, ErasingTakesOnlyTheEntrysLine) {
    const std::string text = "; kept\nexe=/top\n[other]\nexe=1\n[Data]\nEXE = 2\nb=3\n";
    const struct {
        const char* id;
        const char* section;
        const char* name;
        std::string after;
    } cases[] = {
        {"in its section", "data", "exe", "; kept\nexe=/top\n[other]\nexe=1\n[Data]\nb=3\n"},
        {"before the first header", "", "exe", "; kept\n[other]\nexe=1\n[Data]\nEXE = 2\nb=3\n"},
        {"not there", "data", "c", text},
        {"no such section", "none", "exe", text},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        R_TestTempDir dir;
        std::string path = dir.file("p.ini");
        writeWholeFile(path, text);
        R_A_ProfileFile file(path);
        EXPECT_TRUE(file.erase(c.section, c.name));
        EXPECT_EQ(readWholeFile(path), c.after);
        std::string value;
        EXPECT_FALSE(file.get(c.section, c.name, value));
    }
    R_TestTempDir dir;
    EXPECT_TRUE(R_A_ProfileFile(dir.file("missing.ini")).erase("data", "a"));
    EXPECT_FALSE(std::filesystem::exists(dir.file("missing.ini")));
}

TEST(ProfileFile, UnwritableFileReportsFailureAndMissingFileReadsNothing) {
    R_TestTempDir dir;
    R_A_ProfileFile file(dir.file("no/such/folder.ini"));
    EXPECT_FALSE(file.set("data", "a", "1"));
    std::string value;
    EXPECT_FALSE(file.get("data", "a", value));
    std::vector<std::string> names;
    EXPECT_FALSE(file.names("data", names));
}

TEST(ProfileFile, FileThatExistsButCannotBeReadIsNotReplaced) {
    R_TestTempDir dir;
    // A link to itself exists as a name but cannot be opened or read.
    std::filesystem::create_symlink("settings.ini", dir.file("settings.ini"));
    R_A_ProfileFile file(dir.file("settings.ini"));
    EXPECT_FALSE(file.set("data", "a", "1"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("settings.ini")));
}

namespace {
void writeAs(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}
}  // namespace

// The lines read are kept while the stamp stays what it was, and read again
// when any part of it differs, when the file had changed recently, or when
// no stamp can be had.
TEST(ProfileFile, ASettingIsReadAgainWhenTheFileIsAnotherVersion) {
    R_TestTempDir dir;
    std::string path = dir.file("settings.ini");
    r_test::FaultyFileSystem files;
    R_A_FileSystem::Stamp old;
    old.device = 1, old.inode = 2, old.size = 6, old.modifiedNs = 1000000000LL, old.changedNs = 1000000000LL;
    const long long now = static_cast<long long>(std::time(nullptr)) * 1000000000LL;
    const struct {
        const char* what;
        std::function<void(R_A_FileSystem::Stamp&)> change;
        const char* expected;  // after the file changed
    } cases[] = {
        {"the same stamp: the kept value", [](R_A_FileSystem::Stamp&) {}, "1"},
        {"another device", [](R_A_FileSystem::Stamp& s) { s.device = 9; }, "2"},
        {"another inode (renamed over)", [](R_A_FileSystem::Stamp& s) { s.inode = 9; }, "2"},
        {"another size", [](R_A_FileSystem::Stamp& s) { s.size = 7; }, "2"},
        {"another modification time", [](R_A_FileSystem::Stamp& s) { s.modifiedNs += 1; }, "2"},
        {"another change time", [](R_A_FileSystem::Stamp& s) { s.changedNs += 1; }, "2"},
        {"no stamp", [](R_A_FileSystem::Stamp& s) { s = R_A_FileSystem::Stamp(); }, "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        R_A_ProfileFile file(path);
        writeAs(path, "[s]\na=1\n");
        files.giveStamp(old);
        std::string value;
        ASSERT_TRUE(file.get("s", "a", value));
        EXPECT_EQ(value, "1");
        writeAs(path, "[s]\na=2\n");
        R_A_FileSystem::Stamp changed = old;
        c.change(changed);
        files.giveStamp(changed.known() ? std::optional<R_A_FileSystem::Stamp>(changed) : std::nullopt);
        ASSERT_TRUE(file.get("s", "a", value));
        EXPECT_EQ(value, c.expected);
    }
    // A file that had changed within the last seconds is never kept: a second
    // change in the same tick of the file clock would leave the same stamp.
    R_A_ProfileFile file(path);
    writeAs(path, "[s]\na=1\n");
    R_A_FileSystem::Stamp recent = old;
    recent.changedNs = now + 3600LL * 1000000000LL;  // the future counts as recent, however long the test takes
    files.giveStamp(recent);
    std::string value;
    ASSERT_TRUE(file.get("s", "a", value));
    writeAs(path, "[s]\na=3\n");
    ASSERT_TRUE(file.get("s", "a", value));
    EXPECT_EQ(value, "3");
    // A write of this object is read back at once.
    files.giveStamp(std::nullopt);
    ASSERT_TRUE(file.set("s", "a", "4"));
    ASSERT_TRUE(file.get("s", "a", value));
    EXPECT_EQ(value, "4");
}
