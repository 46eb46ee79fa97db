// The ring of temporary files: a name that falls out deletes its file, unless
// a newer slot names the same file; destruction deletes what is listed; a
// listed file counts as kept only while it is the file that was added.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "r_a_circularfilelist.h"
#include "r_testfaultyfilesystem.h"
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

// Whatever happens to a listed file behind the list's back, the file at its
// name is no longer taken for the one that was added, though still listed.
TEST(CircularFileList, AFileChangedReplacedOrLinkedAfterItWasAddedIsNoLongerKept) {
    namespace fs = std::filesystem;
    const struct {
        const char* id;
        std::function<void(const std::string& picture, const std::string& other)> change;
    } cases[] = {
        {"bytes changed in place", [](auto& p, auto&) { writeWholeFile(p, "PICTURE-B"); }},
        {"cut short", [](auto& p, auto&) { fs::resize_file(p, 4); }},
        {"another file renamed over it", [](auto& p, auto& o) { fs::rename(o, p); }},
        {"a link to a file of the same bytes",
         [](auto& p, auto& o) {
             writeWholeFile(o, "PICTURE-A");
             fs::remove(p);
             fs::create_symlink(o, p);
         }},
        {"removed", [](auto& p, auto&) { fs::remove(p); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        R_TestTempDir dir;
        std::string picture = dir.file("p.bmp"), other = dir.file("o.bmp");
        writeWholeFile(picture, "PICTURE-A");
        writeWholeFile(other, "PICTURE-B");
        R_A_CircularFileList list(3);
        list.add(picture);
        EXPECT_TRUE(list.keeps(picture));
        EXPECT_EQ(list.keptSize(picture), 9);
        c.change(picture, other);
        EXPECT_TRUE(list.contains(picture));
        EXPECT_FALSE(list.keeps(picture));
    }
}

TEST(CircularFileList, NothingIsKeptOfANameAddedForALinkOrAMissingFile) {
    R_TestTempDir dir;
    std::string file = made(dir, "f.bmp"), link = dir.file("l.bmp"), missing = dir.file("m.bmp");
    std::filesystem::create_symlink(file, link);
    R_A_CircularFileList list(3);
    list.add(link);
    list.add(missing);
    for (const std::string& name : {link, missing}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(list.contains(name));
        EXPECT_FALSE(list.keeps(name));
        EXPECT_EQ(list.keptSize(name), -1);
    }
}

// A change within the granularity of the file clock can leave the stamp as
// it was: while the stamp is that recent, the bytes are compared too, and
// adding the name again does not take the changed file for the one added.
TEST(CircularFileList, AChangeThatKeepsTheStampIsToldByTheBytes) {
    R_TestTempDir dir;
    std::string picture = dir.file("p.bmp");
    writeWholeFile(picture, "PICTURE-A");
    r_test::FaultyFileSystem files;
    R_A_FileSystem::Stamp stamp = files.stamp(picture);
    ASSERT_TRUE(stamp.known());
    // Changed later than now: recent however long the test takes.
    using namespace std::chrono;
    long long later = duration_cast<nanoseconds>((system_clock::now() + hours(1)).time_since_epoch()).count();
    stamp.modifiedNs = stamp.changedNs = later;
    files.giveStamp(stamp);

    R_A_CircularFileList list(3);
    list.add(picture);
    EXPECT_TRUE(list.keeps(picture));
    writeWholeFile(picture, "PICTURE-B");
    EXPECT_FALSE(list.keeps(picture));
    list.add(picture);
    EXPECT_FALSE(list.keeps(picture));
    writeWholeFile(picture, "PICTURE-A");
    EXPECT_TRUE(list.keeps(picture));
    EXPECT_TRUE(list.recorded(picture, 9, R_Sha256::of("PICTURE-A")));
    EXPECT_FALSE(list.recorded(picture, 9, R_Sha256::of("PICTURE-B")));
}
