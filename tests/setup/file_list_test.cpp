// The installed file list setup.ins: its bytes, and what reading accepts.
#include <gtest/gtest.h>

#include "r_setupfilelist.h"
#include "r_testtemp.h"

TEST(SetupFileList, WritesCodeCountAndTaggedPairsAndReadsThemBack) {
    R_TestTempDir temp;
    R_SetupFileList list;
    list.add("/m/a", "/i/a");
    // An empty source is still written as a tagged string, code 1 with length 0, and reads back as
    // empty.
    list.add("", "/i/setup.ins");
    ASSERT_TRUE(list.write(temp.file("setup.ins")));
    // code 160; integer 2 (code 2, little-endian); strings (code 1, uint16 length, bytes)
    const std::string expected = std::string("\xA0\x02\x02\x00\x00\x00", 6) + std::string("\x01\x04\x00/m/a", 7) +
                                 std::string("\x01\x04\x00/i/a", 7) + std::string("\x01\x00\x00", 3) +
                                 std::string("\x01\x0C\x00/i/setup.ins", 15);
    // Comparing whole bytes pins the layout: count 2 as code 2 plus four little-endian bytes, then
    // each pair as source, target.
    EXPECT_EQ(readWholeFile(temp.file("setup.ins")), expected);

    // A fresh list is read, so the checked pairs come only from the file.
    R_SetupFileList back;
    ASSERT_TRUE(back.read(temp.file("setup.ins")));
    ASSERT_EQ(back.getCount(), 2);
    EXPECT_EQ(back.getSource(0), "/m/a");
    EXPECT_EQ(back.getTarget(0), "/i/a");
    EXPECT_EQ(back.getSource(1), "");
    EXPECT_EQ(back.getTarget(1), "/i/setup.ins");
}

TEST(SetupFileList, RefusesEmptyWrongCodeTruncatedAndMissingLists) {
    R_TestTempDir temp;
    R_SetupFileList one;
    one.add("/m/a", "/i/a");
    ASSERT_TRUE(one.write(temp.file("good")));
    // This valid one-pair file is the base of the wrong-code case, which swaps its first byte, and
    // the truncated one, which drops its last.
    const std::string good = readWholeFile(temp.file("good"));
    struct Case {
        const char* id;
        std::string bytes;
    } cases[] = {
        {"count 0", std::string("\xA0\x02\x00\x00\x00\x00", 6)},
        {"negative count", std::string("\xA0\x02\xFF\xFF\xFF\xFF", 6)},
        {"wrong code", std::string("\x9A") + good.substr(1)},
        {"truncated", good.substr(0, good.size() - 1)},
        {"empty", std::string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        writeWholeFile(temp.file("bad"), c.bytes);
        R_SetupFileList list;
        EXPECT_FALSE(list.read(temp.file("bad")));
        // A refused read must also leave the list with no pairs.
        EXPECT_EQ(list.getCount(), 0);
    }
    R_SetupFileList list;
    // No file of that name is ever written, so reading fails.
    EXPECT_FALSE(list.read(temp.file("missing")));
}
