// Binary object lists with their checksum, and the request counter: the
// checksum's exact bit feed, golden bytes of a tiny list, round trips through
// files, damaged and truncated packages, and the replay guard.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "r_a_requestcounter.h"
#include "r_binaryobjectlist.h"
#include "r_bufferinputstream.h"
#include "r_bufferoutputstream.h"
#include "r_crc16.h"
#include "r_testclock.h"
#include "r_testhex.h"
#include "r_testtemp.h"

namespace {
// Feeds each byte into R_CRC16 as an unsigned char and returns the accumulator, which can exceed
// 16 bits.
uint32_t crcOf(const std::string& bytes) {
    R_CRC16 crc;
    for (unsigned char c : bytes) crc.add(c);
    return crc.get();
}

// Each test gets its own temporary folder, and path() names a file inside it.
class BinaryObjectListFiles : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return dir_.file(name); }

    // A package of three files, the middle one empty, as bytes.
    std::string threeFilePackage() {
        writeWholeFile(path("a.bin"), "abc");
        // c.bin holds a zero byte and 0xFF, so the package must carry arbitrary bytes.
        writeWholeFile(path("c.bin"), std::string("\x00\xff\x10\x20", 4));
        R_BinaryObjectList list;
        list.setName("Update 7");
        EXPECT_TRUE(list.addFile(path("a.bin"), "advisor.dat"));
        EXPECT_TRUE(list.addFile(path("c.bin"), "style.ini"));
        R_BufferOutputStream out;
        list.write(out);
        // Insert an empty object between the two (addFile refuses empty files).
        R_BufferOutputStream empty;
        // Follows the layout of the golden bytes below: object code 153 (0x99) and the name
        // string. Then come the length and the checksum as two integers, both 0 for no data.
        empty.putByte(153);
        R_String("empty.txt").write(empty);
        R_Integer(0).write(empty);
        R_Integer(0).write(empty);
        std::string bytes = out.data();
        // The count integer starts at offset 6 with its type byte. Offset 7 is its low byte, which
        // holds 2 before this change.
        bytes[7] = 3;  // count
        // Finds the second object by its code 0x99 followed by a string of length 9 (style.ini).
        // The empty object goes in just before it.
        size_t second = bytes.find(std::string("\x99\x01\x09\x00style", 9));
        EXPECT_NE(second, std::string::npos);
        bytes.insert(second, empty.data());
        return bytes;
    }

    R_TestTempDir dir_;
};
}  // namespace

// 0x001B7EEE is stored low byte first, as EE 7E 1B 00, in the one-object golden bytes below.
TEST(CRC16, ChecksumOfAbcIsTheStoredValue) { EXPECT_EQ(crcOf("abc"), 0x001B7EEEu); }

// Flipping bit 0 or bit 1 of any byte leaves the checksum as it was, while flipping bit 2 changes
// it. The bytes 0x80 and 0x7f cover a set high bit and a clear one.
TEST(CRC16, IgnoresBitsOneAndZeroButNotBitTwo) {
    const std::string base = "growth\x80\x7f";
    for (size_t i = 0; i < base.size(); ++i) {
        SCOPED_TRACE(i);
        std::string bit0 = base, bit1 = base, bit2 = base;
        bit0[i] ^= 1;
        bit1[i] ^= 2;
        bit2[i] ^= 4;
        EXPECT_EQ(crcOf(bit0), crcOf(base));
        EXPECT_EQ(crcOf(bit1), crcOf(base));
        EXPECT_NE(crcOf(bit2), crcOf(base));
    }
}

TEST(CRC16, AccumulatorKeepsBitsAboveSixteen) {
    // A long input carries the accumulator past 16 bits: it is never masked.
    EXPECT_GT(crcOf(std::string(64, 'z')), 0xFFFFu);
    // reset brings the accumulator back to 0, whatever was added before.
    R_CRC16 crc;
    crc.add('a');
    crc.reset();
    EXPECT_EQ(crc.get(), 0u);
}

// Layout: type byte 0x9A, then the marker integer 0x10203040 (type byte 02 and four bytes, low
// first) and the count integer 0. Next comes the name, as type 01, a two-byte length and its
// bytes, and finally the marker again.
TEST(BinaryObjectList, EmptyListHasTheExactBytes) {
    R_BinaryObjectList list;
    list.setName("P");
    R_BufferOutputStream out;
    list.write(out);
    EXPECT_EQ(out.data(), unhex("9A 02 40 30 20 10 02 00 00 00 00 01 01 00 50 02 40 30 20 10"));
}

// A single object sits between the name and the closing marker: 0x99, the name x, length 3,
// checksum 0x001B7EEE and the data abc. Reading and writing again reproduces every byte.
TEST(BinaryObjectList, OneObjectHasTheExactBytes) {
    const std::string bytes = unhex(
        "9A 02 40 30 20 10 02 01 00 00 00 01 00 00"
        " 99 01 01 00 78 02 03 00 00 00 02 EE 7E 1B 00 61 62 63"
        " 02 40 30 20 10");
    R_BufferInputStream in(bytes.data(), bytes.size());
    R_BinaryObjectList list;
    bool ok = true;
    list.read(in, ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(list.getCount(), 1);
    EXPECT_EQ(list.getItemName(0).str(), "x");
    EXPECT_EQ(list.getItem(0).getData(), std::vector<unsigned char>({'a', 'b', 'c'}));
    R_BufferOutputStream out;
    list.write(out);
    EXPECT_EQ(out.data(), bytes);
}

// writeFile of a package that was read gives the same bytes. saveItem writes the data of each
// object, and an empty object as an empty file.
TEST_F(BinaryObjectListFiles, RoundTripKeepsNamesBytesAndEmptyObjects) {
    writeWholeFile(path("pkg.dat"), threeFilePackage());
    R_BinaryObjectList list;
    ASSERT_TRUE(list.readFile(path("pkg.dat")));
    EXPECT_EQ(list.getName().str(), "Update 7");
    ASSERT_EQ(list.getCount(), 3);
    EXPECT_EQ(list.getItemName(0).str(), "advisor.dat");
    EXPECT_EQ(list.getItemName(1).str(), "empty.txt");
    EXPECT_EQ(list.getItemName(2).str(), "style.ini");
    EXPECT_EQ(list.getItem(1).getLength(), 0);

    ASSERT_TRUE(list.writeFile(path("copy.dat")));
    EXPECT_EQ(readWholeFile(path("copy.dat")), readWholeFile(path("pkg.dat")));

    for (int i = 0; i < 3; ++i) ASSERT_TRUE(list.saveItem(i, path("out" + std::to_string(i))));
    EXPECT_EQ(readWholeFile(path("out0")), "abc");
    EXPECT_EQ(readWholeFile(path("out1")), "");
    EXPECT_TRUE(std::ifstream(path("out1")).good());  // the empty file is created
    EXPECT_EQ(readWholeFile(path("out2")), std::string("\x00\xff\x10\x20", 4));
}

TEST_F(BinaryObjectListFiles, DamagedPackagesAreRejected) {
    const std::string good = threeFilePackage();
    const size_t dataOfFirst = good.find("abc");
    ASSERT_NE(dataOfFirst, std::string::npos);
    struct Damage {
        const char* id;
        size_t at;
        unsigned char xorWith;
        bool reads;
    };
    // Offsets come from the layout. 2 lies inside the opening marker; 10 is the high byte of the
    // count, so 0x80 makes it negative. size-4 is the low byte of the closing marker, and 22 is 1
    // type byte plus 5 marker, 5 count, 3 string header and 8 name bytes. A bit 0 flip in the data
    // goes unseen by the checksum, so that package still reads.
    const Damage cases[] = {
        {"wrong-type-code", 0, 0x01, false},
        {"wrong-opening-marker", 2, 0x01, false},
        {"negative-count", 7 + 3, 0x80, false},
        {"closing-marker-10203041", good.size() - 4, 0x01, false},
        {"object-byte-bit2", dataOfFirst + 1, 0x04, false},
        {"object-byte-bit0-is-not-seen", dataOfFirst + 1, 0x01, true},
        {"wrong-object-code", 1 + 5 + 5 + 3 + 8, 0x01, false},  // the 153 after the name "Update 7"
    };
    for (const Damage& d : cases) {
        SCOPED_TRACE(d.id);
        std::string bytes = good;
        bytes[d.at] = static_cast<char>(static_cast<unsigned char>(bytes[d.at]) ^ d.xorWith);
        writeWholeFile(path("bad.dat"), bytes);
        R_BinaryObjectList list;
        EXPECT_EQ(list.readFile(path("bad.dat")), d.reads);
    }
}

// Reading fails at the closing marker only after the three objects are in the list, so getCount is
// 3.
TEST_F(BinaryObjectListFiles, ClosingMarkerIsCheckedAfterEveryObjectWasRead) {
    std::string bytes = threeFilePackage();
    bytes[bytes.size() - 4] = 0x41;
    writeWholeFile(path("bad.dat"), bytes);
    R_BinaryObjectList list;
    EXPECT_FALSE(list.readFile(path("bad.dat")));
    EXPECT_EQ(list.getCount(), 3);
}

// Every prefix, from no bytes up to all but the last byte, must fail.
TEST_F(BinaryObjectListFiles, TruncatedPackageFailsAtEveryCut) {
    const std::string good = threeFilePackage();
    for (size_t cut = 0; cut < good.size(); ++cut) {
        SCOPED_TRACE(cut);
        writeWholeFile(path("cut.dat"), good.substr(0, cut));
        R_BinaryObjectList list;
        EXPECT_FALSE(list.readFile(path("cut.dat")));
    }
}

TEST_F(BinaryObjectListFiles, HugeStoredLengthFailsWithoutAllocating) {
    // Lengths and counts near the 32-bit limit with nothing behind them.
    const char* cases[][2] = {
        {"huge-length",
         "9A 02 40 30 20 10 02 01 00 00 00 01 00 00 99 01 01 00 78 02 FF FF FF 7F 02 00 00 00 00 61"},
        {"huge-count", "9A 02 40 30 20 10 02 FF FF FF 7F 01 00 00 02 40 30 20 10"},
    };
    // huge-length claims 0x7FFFFFFF data bytes with only one behind them, and huge-count claims
    // 0x7FFFFFFF objects with none. Both must fail and leave at most one item.
    for (auto& c : cases) {
        SCOPED_TRACE(c[0]);
        writeWholeFile(path("huge.dat"), unhex(c[1]));
        R_BinaryObjectList list;
        EXPECT_FALSE(list.readFile(path("huge.dat")));
        EXPECT_LE(list.getCount(), 1);
    }
}

TEST(BinaryObject, HugeLengthFromASourceOfUnknownSizeFailsCleanly) {
    // A source that cannot tell how much is left (as a socket could not).
    struct Unsized : R_InputStream {
        std::string bytes;
        size_t pos = 0;
        // Only getByte is overridden, and it gives -1 once the bytes run out.
        int getByte() override { return pos < bytes.size() ? static_cast<unsigned char>(bytes[pos++]) : -1; }
    } in;
    in.bytes = unhex("99 01 01 00 78 02 FF FF FF 7F 02 00 00 00 00 61 62");
    R_BinaryObject object;
    bool ok = true;
    object.read(in, ok);
    EXPECT_FALSE(ok);
    // The failed read leaves the object with no data.
    EXPECT_EQ(object.getLength(), 0);
}

TEST_F(BinaryObjectListFiles, MissingOrEmptySourceIsNotAdded) {
    writeWholeFile(path("empty"), "");
    R_BinaryObjectList list;
    // Neither a missing source nor an empty one becomes an item.
    EXPECT_FALSE(list.addFile(path("missing"), "a"));
    EXPECT_FALSE(list.addFile(path("empty"), "b"));
    EXPECT_EQ(list.getCount(), 0);
    EXPECT_FALSE(list.readFile(path("missing")));
}

// Three writes fail: into a missing folder, onto a target that is a folder, and into a folder
// without write permission. Afterwards the old file is unchanged, the folder still exists, and no
// file with .tmp- in its name is left over.
TEST_F(BinaryObjectListFiles, FailedWriteReportsFalseAndKeepsThePreviousFile) {
    writeWholeFile(path("pkg.dat"), "old");
    ASSERT_EQ(::mkdir(path("folder.dat").c_str(), 0700), 0);
    R_BinaryObjectList list;
    list.setName("x");
    EXPECT_FALSE(list.writeFile(path("no-such-folder/pkg.dat")));
    EXPECT_FALSE(list.writeFile(path("folder.dat")));  // the rename over a folder fails
    ::chmod(dir_.path().c_str(), 0500);
    const bool modesApply = ::access(dir_.path().c_str(), W_OK) != 0;  // not when run as root
    if (modesApply) {
        EXPECT_FALSE(list.writeFile(path("pkg.dat")));
    }
    ::chmod(dir_.path().c_str(), 0700);
    EXPECT_EQ(readWholeFile(path("pkg.dat")), "old");
    EXPECT_EQ(::access(path("folder.dat").c_str(), F_OK), 0);
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos);
}

TEST_F(BinaryObjectListFiles, SaveItemIntoMissingFolderFails) {
    writeWholeFile(path("a.bin"), "abc");
    R_BinaryObjectList list;
    ASSERT_TRUE(list.addFile(path("a.bin"), "a.bin"));
    EXPECT_FALSE(list.saveItem(0, path("no-such-folder/a.bin")));
}

TEST(BinaryObjectListDeathTest, ItemIndexOutsideTheListBreaksThePrecondition) {
    R_BinaryObjectList list;
    // The expected text is the condition of the assertion that fails in getItemName on an empty
    // list.
    EXPECT_DEATH(list.getItemName(0), "i >= 0 && i < count.get\\(\\)");
}

TEST(RequestCounter, StartPartIsTheChecksumOfTheLocalTime) {
    std::tm t{};
    t.tm_hour = 14;
    t.tm_mday = 3;
    t.tm_min = 25;
    t.tm_mon = 4;
    t.tm_sec = 59;
    t.tm_year = 124;
    R_A_RequestCounter counter(t);
    // The start part is the checksum of hour, day, minute, month, second and year, in that order.
    // It is cut to 16 bits and multiplied by 4096, a shift left by 12, so the counter starts at 0
    // in the low bits.
    const uint32_t start = crcOf(std::string({14, 3, 25, 4, 59, 124})) & 0xFFFF;
    EXPECT_EQ(counter.getId(), static_cast<int32_t>(start * 4096));
    // A counter made without a time takes it from the installed clock.
    r_test::FixedClock clock(3, 5, 2024, 14, 25, 59);
    // FixedClock(3, 5, 2024, 14, 25, 59) yields tm_mday 3, tm_mon 4, tm_year 124 and 14:25:59.
    // These are the same fields as t, so the ids agree.
    EXPECT_EQ(R_A_RequestCounter().getId(), static_cast<int32_t>(start * 4096));
}

TEST(RequestCounter, IdsAdvanceAndAReplayedIdIsRefused) {
    std::tm t{};
    t.tm_hour = 9;
    t.tm_year = 124;
    R_A_RequestCounter counter(t);
    int32_t first = counter.getId();
    // matches accepts only the current id. After next adds 1, the earlier id, an id with another
    // start part and -1 are all refused.
    EXPECT_TRUE(counter.matches(first));
    counter.next();
    int32_t second = counter.getId();
    EXPECT_EQ(second, first + 1);
    EXPECT_FALSE(counter.matches(first));
    EXPECT_TRUE(counter.matches(second));
    EXPECT_FALSE(counter.matches(second + 4096));  // another run's start part
    EXPECT_FALSE(counter.matches(-1));
}

TEST(RequestCounter, OnlyTheIdHandedOutMatchesNotItsTwinsInTheUnusedBits) {
    std::tm t{};
    t.tm_hour = 11;
    t.tm_year = 124;
    R_A_RequestCounter counter(t);
    // Five steps put the counter at 5 in the low 10 bits. The twins add 1024, 2048 or 3072, which
    // set only bits 10 and 11.
    for (int i = 0; i < 5; ++i) counter.next();
    int32_t id = counter.getId();
    EXPECT_TRUE(counter.matches(id));
    // Bits 10 and 11 are never set in an id that a page received.
    for (int32_t twin : {id + 1024, id + 2048, id + 3072}) {
        SCOPED_TRACE(twin);
        EXPECT_FALSE(counter.matches(twin));
    }
}

TEST(RequestCounter, CounterWrapsAfter1024) {
    R_A_RequestCounter counter(std::tm{});
    int32_t first = counter.getId();
    // The counter keeps to the low 10 bits, so 1024 steps carry nothing into the start part and
    // return to the first id.
    for (int i = 0; i < 1024; ++i) counter.next();
    EXPECT_EQ(counter.getId(), first);
    EXPECT_TRUE(counter.matches(first));
}

TEST(RequestCounter, DifferentTimesGiveDifferentStartParts) {
    std::tm a{}, b{};
    a.tm_sec = 4;
    b.tm_sec = 8;
    // Times that differ only in their seconds give different checksums, and here different start
    // parts.
    EXPECT_NE(R_A_RequestCounter(a).getId(), R_A_RequestCounter(b).getId());
}
