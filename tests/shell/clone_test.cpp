// The clone for parents: what lands in the target folder, refused item
// names, failures reported instead of success, and the "Klonuj!" steps.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "pelam_clone.h"
#include "r_a_uihost.h"
#include "r_testtemp.h"

namespace fs = std::filesystem;

namespace {

// Records the text of every message box. Yes/No questions get the answer given at construction,
// and any other box returns the caller's default. Log boxes are ignored.
class RecordingHost : public R_A_UiHost {
public:
    explicit RecordingHost(Answer answer = Answer::Yes) : answer_(answer) {}
    Answer messageBox(std::string_view text, std::string_view, Buttons buttons, Icon, Answer def) override {
        boxes.emplace_back(text);
        // Only Yes/No questions are steered by the test, so plain notices behave as the code under
        // test chose.
        return buttons == Buttons::YesNo ? answer_ : def;
    }
    void showLogBox(std::string_view, std::string_view) override {}
    std::vector<std::string> boxes;

private:
    Answer answer_;
};

// A list of the given item names, each holding "content of <name>", and a
// stand-in program file.
class CloneTest : public ::testing::Test {
protected:
    CloneTest() {
        fs::create_directory(temp_.file("src"));
        fs::create_directory(temp_.file("target"));
        // The explicit length of 21 keeps the bytes after the embedded NUL, which construction
        // from a C string would cut off. This lets the copy be compared byte for byte.
        writeWholeFile(programFile(), std::string("\x7F" "ELF program bytes\0\x01", 21));
    }
    // Sources are named by index under src. A refused name with slashes, "..", or a NUL therefore
    // never shapes the source path. addFile must accept every name, because refusal is only
    // checked when writing.
    R_BinaryObjectList listOf(const std::vector<std::string>& names) {
        R_BinaryObjectList list;
        list.setName("Verze pro rodi\xE8" "e");
        for (size_t i = 0; i < names.size(); ++i) {
            std::string source = temp_.file("src/" + std::to_string(i));
            writeWholeFile(source, "content of " + names[i]);
            EXPECT_TRUE(list.addFile(source, names[i]));
        }
        return list;
    }
    std::string programFile() const { return temp_.file("pelam2002"); }
    std::string target() const { return temp_.file("target"); }
    // Sorted, so the comparison does not depend on directory iteration order.
    std::vector<std::string> targetFiles() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(target())) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    R_TestTempDir temp_;
};

}  // namespace

TEST_F(CloneTest, WritesTheProgramUnderTheFirstItemsNameAndEveryItem) {
    R_BinaryObjectList list = listOf({"parents.ini", "advisor.xml", "probands.dat"});
    std::vector<int> positions;
    EXPECT_EQ(Pelam_Clone::write(list, programFile(), target(), [&](int p) { positions.push_back(p); }), "");
    // The program copy takes the first item's name without its extension: "parents.ini" gives
    // "parents", written beside every item.
    EXPECT_EQ(targetFiles(), (std::vector<std::string>{"advisor.xml", "parents", "parents.ini", "probands.dat"}));
    EXPECT_EQ(readWholeFile(target() + "/parents"), readWholeFile(programFile()));
    // rwxr-xr-x, so the copied program can be run by any user.
    EXPECT_TRUE(fs::status(target() + "/parents").permissions() == (fs::perms::owner_all | fs::perms::group_read |
                                                                      fs::perms::group_exec | fs::perms::others_read |
                                                                      fs::perms::others_exec));
    EXPECT_EQ(readWholeFile(target() + "/probands.dat"), "content of probands.dat");
    EXPECT_EQ(positions, (std::vector<int>{4, 5, 6, 7}));
}

// badItemName and write must agree on the first refused name, and write must stop before writing
// anything, not even the program. A first item without an extension is refused, as is an item
// equal to the program name derived from the first item. A name with an embedded NUL is reported
// up to the NUL, and an empty one as a pair of quotes.
TEST_F(CloneTest, RefusesItemNamesThatLeaveTheFolderOrReplaceTheProgram) {
    struct Case {
        std::vector<std::string> names;
        std::string refused;
    } cases[] = {
        {{"parents.ini", "../escape.txt"}, "../escape.txt"},
        {{"parents.ini", "sub/file.txt"}, "sub/file.txt"},
        {{"parents.ini", "sub\\file.txt"}, "sub\\file.txt"},
        {{"parents.ini", ".."}, ".."},
        {{"parents.ini", "parents"}, "parents"},
        {{"noextension", "a.txt"}, "noextension"},
        {{"/etc/x.ini"}, "/etc/x.ini"},
        // Written through the C string, this would overwrite the program copy.
        {{"parents.ini", std::string("parents\0x", 9)}, "parents"},
        {{"parents.ini", std::string("\0x", 2)}, "\"\""},
    };
    for (const Case& c : cases) {
        R_BinaryObjectList list = listOf(c.names);
        EXPECT_EQ(Pelam_Clone::badItemName(list), c.refused);
        EXPECT_EQ(Pelam_Clone::write(list, programFile(), target(), [](int) {}), c.refused);
        EXPECT_TRUE(targetFiles().empty()) << c.refused;
    }
    // Written from target, "../escape.txt" would land in the temporary folder itself, one level
    // up.
    EXPECT_FALSE(fs::exists(temp_.file("escape.txt")));
}

TEST_F(CloneTest, KlonujReportsAFailedItemInsteadOfSuccess) {
    R_BinaryObjectList list = listOf({"parents.ini", "probands.dat"});
    // A directory in the item's place makes its write fail. cloneInto still returns true, but the
    // only box names the failed path instead of kDone.
    fs::create_directory(target() + "/probands.dat");  // the item cannot be written
    RecordingHost host;
    EXPECT_TRUE(Pelam_Clone::cloneInto(host, list, programFile(), target(), [](int) {}));
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0], std::string(Pelam_Clone::kFailed) + target() + "/probands.dat");
}

// A missing folder is first offered for creation. No returns false and creates nothing. Yes
// creates it, writes the program and item, then reports kDone. A folder text as short as "/a"
// returns false without showing any box.
TEST_F(CloneTest, KlonujAsksBeforeCreatingTheFolder) {
    R_BinaryObjectList list = listOf({"parents.ini"});
    std::string missing = target() + "/program";
    RecordingHost no(R_A_UiHost::Answer::No);
    EXPECT_FALSE(Pelam_Clone::cloneInto(no, list, programFile(), missing, [](int) {}));
    EXPECT_EQ(no.boxes, std::vector<std::string>{Pelam_Clone::kCreateFolder});
    EXPECT_FALSE(fs::exists(missing));

    RecordingHost yes(R_A_UiHost::Answer::Yes);
    EXPECT_TRUE(Pelam_Clone::cloneInto(yes, list, programFile(), missing, [](int) {}));
    EXPECT_EQ(yes.boxes, (std::vector<std::string>{Pelam_Clone::kCreateFolder, Pelam_Clone::kDone}));
    EXPECT_TRUE(fs::exists(missing + "/parents"));
    EXPECT_TRUE(fs::exists(missing + "/parents.ini"));

    RecordingHost shortText;
    EXPECT_FALSE(Pelam_Clone::cloneInto(shortText, list, programFile(), "/a", [](int) {}));
    EXPECT_TRUE(shortText.boxes.empty());
}

// load fails both for a missing list file and for a list with a name but no items. A list with
// items loads and keeps its name. targetIn appends "program" after exactly one slash, whether or
// not the folder ends in one.
TEST_F(CloneTest, LoadsOnlyAListWithItems) {
    std::string dir = temp_.file("src") + "/";
    R_BinaryObjectList list;
    EXPECT_FALSE(Pelam_Clone::load(dir, list));  // missing
    R_BinaryObjectList empty;
    empty.setName("x");
    ASSERT_TRUE(empty.writeFile(dir + Pelam_Clone::kListFile));
    EXPECT_FALSE(Pelam_Clone::load(dir, list));
    ASSERT_TRUE(listOf({"parents.ini"}).writeFile(dir + Pelam_Clone::kListFile));
    R_BinaryObjectList full;
    EXPECT_TRUE(Pelam_Clone::load(dir, full));
    EXPECT_EQ(full.getName().str(), "Verze pro rodi\xE8" "e");
    EXPECT_EQ(Pelam_Clone::targetIn("/media/usb"), "/media/usb/program");
    EXPECT_EQ(Pelam_Clone::targetIn("/media/usb/"), "/media/usb/program");
}
