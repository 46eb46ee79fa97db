// The knowledge file's table of contents: identifier rules, lookup without
// regard to case and the binary form with its bounds on damaged counts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "r_bufferinputstream.h"
#include "r_bufferoutputstream.h"
#include "r_filestatistics.h"

namespace {
// The bytes of a statistics record with the given counts and identifiers.
std::string statisticsRecord(int vars, int refs, int texts, const std::vector<std::string>& ids) {
    R_BufferOutputStream out;
    out.putByte(R_FileStatistics::kRecordCode);
    R_Integer(vars).write(out);
    R_Integer(refs).write(out);
    R_Integer(texts).write(out);
    R_String("advisor.xml").write(out);
    R_String("(c) 2005").write(out);
    for (const std::string& id : ids) R_String(id).write(out);
    return out.data() + std::string(static_cast<size_t>(refs + texts), '\x15');
}

bool readStatistics(const std::string& bytes, R_FileStatistics& stats) {
    R_BufferInputStream in(bytes.data(), bytes.size());
    bool ok = true;
    stats.ReadBinary(in, ok);
    return ok;
}
}  // namespace

TEST(FileStatistics, BinaryFormRoundTripsAndFindsWithoutCase) {
    R_FileStatistics stats;
    ASSERT_TRUE(readStatistics(statisticsRecord(3, 2, 1, {"AGE", "Height", "W_KG"}), stats));
    EXPECT_EQ(stats.getVarCount(), 3);
    EXPECT_EQ(stats.getRefCount(), 2);
    EXPECT_EQ(stats.getTextCount(), 1);
    EXPECT_STREQ(stats.getVarId(1), "HEIGHT");
    EXPECT_EQ(stats.findVar("height"), 1);
    EXPECT_EQ(stats.findVar("w_kg"), 2);
    EXPECT_EQ(stats.findVar("weight"), -1);
    EXPECT_TRUE(stats.hasVar("Age"));
    EXPECT_EQ(stats.getFileName().str(), "advisor.xml");
    EXPECT_EQ(stats.getCopyright().str(), "(c) 2005");

    R_BufferOutputStream out;
    stats.WriteBinary(out);
    std::string expected = statisticsRecord(3, 2, 1, {"AGE", "HEIGHT", "W_KG"});
    EXPECT_EQ(out.data(), expected.substr(0, out.data().size()));
}

TEST(FileStatistics, BinaryIdentifiersFollowThePrescanRules) {
    struct Case {
        const char* id;
        std::vector<std::string> ids;
        bool ok;
    } cases[] = {
        {"valid", {"AGE", "HEIGHT"}, true},
        {"lower case is upper-cased", {"age", "Height"}, true},
        {"duplicate without case", {"HEIGHT", "height"}, false},
        {"one letter", {"AGE", "H"}, false},
        {"digit", {"AGE", "H2"}, false},
        {"blank inside", {"AGE", "BODY HEIGHT"}, false},
        {"empty", {"AGE", ""}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        R_FileStatistics stats;
        int n = static_cast<int>(c.ids.size());
        EXPECT_EQ(readStatistics(statisticsRecord(n, 0, 0, c.ids), stats), c.ok);
    }
    EXPECT_TRUE(R_FileStatistics::isValidIdentifier("A_"));
    EXPECT_FALSE(
        R_FileStatistics::isValidIdentifier("\xc8"
                                            "ESKY"));
}

TEST(FileStatistics, DamagedCountsFailWithoutHugeAllocation) {
    struct Case {
        const char* id;
        int vars, refs, texts;
    } cases[] = {
        {"identifier count beyond the data", 2000000000, 0, 0},
        {"negative identifier count", -1, 0, 0},
        {"negative reference count", 1, -5, 0},
        {"reference count beyond the data", 1, 0, 0x7fffffff},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        std::string bytes = statisticsRecord(1, 0, 0, {"AGE"});
        R_BufferOutputStream patch;
        R_Integer(c.vars).write(patch);
        R_Integer(c.refs).write(patch);
        R_Integer(c.texts).write(patch);
        bytes.replace(1, patch.data().size(), patch.data());
        R_FileStatistics stats;
        EXPECT_FALSE(readStatistics(bytes, stats));
    }
    R_FileStatistics stats;
    std::string bytes = statisticsRecord(2, 0, 0, {"AGE", "HEIGHT"});
    EXPECT_FALSE(readStatistics(bytes.substr(0, bytes.size() - 2), stats));
    std::string wrongCode = bytes;
    wrongCode[0] = 6;
    EXPECT_FALSE(readStatistics(wrongCode, stats));
}

TEST(FileStatisticsDeath, IndexOutsideTheIdentifiersIsAPrecondition) {
    R_FileStatistics stats;
    ASSERT_TRUE(readStatistics(statisticsRecord(1, 0, 0, {"AGE"}), stats));
    EXPECT_DEATH(stats.getVarId(1), "index >= 0 && index < var_count.get\\(\\)");
}
