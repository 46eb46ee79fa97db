// The ring of temporary files: a name that falls out deletes its file, unless
// a newer slot names the same file; destruction deletes what is listed.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "r_a_circularfilelist.h"
#include "r_testtemp.h"

namespace {
bool exists(const std::string& path) { return std::filesystem::exists(path); }

std::string made(const R_TestTempDir& dir, const std::string& name) {
    std::string path = dir.file(name);
    writeWholeFile(path, name);
    return path;
}
}  // namespace

TEST(CircularFileList, FourthNameInThreeSlotsDeletesTheFirstFile) {
    R_TestTempDir dir;
    std::string a = made(dir, "a"), b = made(dir, "b"), c = made(dir, "c"), d = made(dir, "d");
    {
        R_A_CircularFileList list(3);
        list.add(a);
        list.add(b);
        list.add(c);
        EXPECT_TRUE(exists(a));
        list.add(d);
        EXPECT_FALSE(exists(a));
        ASSERT_NE(list.get(0), nullptr);
        EXPECT_EQ(*list.get(0), d);
        EXPECT_EQ(*list.get(1), b);
        EXPECT_EQ(*list.get(2), c);
    }
    EXPECT_FALSE(exists(b));
    EXPECT_FALSE(exists(c));
    EXPECT_FALSE(exists(d));
}

TEST(CircularFileList, HundredAndFirstFileDeletesTheFirst) {
    R_TestTempDir dir;
    auto list = std::make_unique<R_A_CircularFileList>(100);
    std::string first = made(dir, "g0.bmp");
    list->add(first);
    for (int i = 1; i < 100; ++i) list->add(made(dir, "g" + std::to_string(i) + ".bmp"));
    EXPECT_TRUE(exists(first));
    std::string last = made(dir, "g100.bmp");
    list->add(last);
    EXPECT_FALSE(exists(first));
    EXPECT_TRUE(exists(dir.file("g1.bmp")));
    EXPECT_TRUE(exists(last));
}

TEST(CircularFileList, FileStaysWhileANewerSlotNamesIt) {
    R_TestTempDir dir;
    std::string same = made(dir, "same.bmp"), other = made(dir, "other.bmp");
    R_A_CircularFileList list(2);
    list.add(same);
    list.add(same);
    list.add(other);  // slot 0 reused: slot 1 still names the file
    EXPECT_TRUE(exists(same));
    list.add(other);  // slot 1 reused: no slot names it any more
    EXPECT_FALSE(exists(same));
    EXPECT_TRUE(exists(other));
}

// A page that shows a kept picture again registers it again; when the slot
// to reuse is the picture's only one, the picture must not be deleted.
TEST(CircularFileList, NameAddedIntoItsOwnSlotKeepsItsFile) {
    R_TestTempDir dir;
    std::string a = made(dir, "a.bmp"), b = made(dir, "b.bmp");
    R_A_CircularFileList list(2);
    list.add(a);
    list.add(b);
    EXPECT_TRUE(list.contains(a));
    list.add(a);  // slot 0, which names a
    EXPECT_TRUE(exists(a));
    EXPECT_TRUE(list.contains(a));
    list.add(made(dir, "c.bmp"));  // slot 1: b falls out
    list.add(made(dir, "d.bmp"));  // slot 0: a falls out
    EXPECT_FALSE(exists(a));
    EXPECT_FALSE(exists(b));
    EXPECT_FALSE(list.contains(a));
    EXPECT_TRUE(list.contains(dir.file("d.bmp")));
}

TEST(CircularFileList, DestructionDeletesExactlyTheListedFiles) {
    R_TestTempDir dir;
    std::string listed = made(dir, "listed"), dropped = made(dir, "dropped"),
                unrelated = made(dir, "unrelated");
    {
        R_A_CircularFileList list(5);
        list.add(listed);
        list.add(dropped);
        list.remove(1);
        EXPECT_FALSE(exists(dropped));
        EXPECT_EQ(list.get(1), nullptr);
        list.remove(1);  // an empty slot: nothing happens
        list.add(dir.file("never-written"));
    }
    EXPECT_FALSE(exists(listed));
    EXPECT_TRUE(exists(unrelated));
}

TEST(CircularFileListDeathTest, SlotOutsideTheRingIsRefused) {
    R_A_CircularFileList list(3);
    EXPECT_DEATH(list.remove(3), "i >= 0 && i < max");
    EXPECT_DEATH(list.remove(-1), "i >= 0 && i < max");
}
