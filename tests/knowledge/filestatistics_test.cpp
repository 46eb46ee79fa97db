// The knowledge file's table of contents: identifier rules, lookup without
// regard to case and the binary form with its bounds on damaged counts.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "r_bufferinputstream.h"
#include "r_bufferoutputstream.h"
#include "knowledge_test_support.h"
#include "r_filestatistics.h"
#include "r_xmltextoutputbuffer.h"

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

// Reads from an in-memory buffer with the ok flag starting true, and returns the flag as the
// reader leaves it.
bool readStatistics(const std::string& bytes, R_FileStatistics& stats) {
    R_BufferInputStream in(bytes.data(), bytes.size());
    bool ok = true;
    stats.ReadBinary(in, ok);
    return ok;
}
}  // namespace

// Identifiers are stored in upper case, and findVar and hasVar match without regard to case.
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

    // The written record must be a prefix of the expected one, with upper-cased identifiers. The
    // bytes appended after the identifiers are not part of what WriteBinary writes.
    R_BufferOutputStream out;
    stats.WriteBinary(out);
    std::string expected = statisticsRecord(3, 2, 1, {"AGE", "HEIGHT", "W_KG"});
    EXPECT_EQ(out.data(), expected.substr(0, out.data().size()));
}

// A binary identifier must be at least two characters, with no digits and no blanks. Two
// identifiers that differ only in case count as a duplicate. Lower case is accepted and
// upper-cased.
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
        // The vars count equals the number of identifiers, so only the identifiers' content
        // decides the result.
        int n = static_cast<int>(c.ids.size());
        EXPECT_EQ(readStatistics(statisticsRecord(n, 0, 0, c.ids), stats), c.ok);
    }
    // An underscore is allowed, but a non-ASCII byte is rejected.
    EXPECT_TRUE(R_FileStatistics::isValidIdentifier("A_"));
    EXPECT_FALSE(
        R_FileStatistics::isValidIdentifier("\xc8"
                                            "ESKY"));
}

// Overwrites the three count integers after the one-byte record code with huge or negative values.
// Each must fail instead of reserving room for the claimed count.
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
    // A record cut two bytes short, or one whose record code is changed to 6, is refused.
    R_FileStatistics stats;
    std::string bytes = statisticsRecord(2, 0, 0, {"AGE", "HEIGHT"});
    EXPECT_FALSE(readStatistics(bytes.substr(0, bytes.size() - 2), stats));
    std::string wrongCode = bytes;
    wrongCode[0] = 6;
    EXPECT_FALSE(readStatistics(wrongCode, stats));
}

// Index 1 equals the count of 1, so the bounds assertion fires. The parentheses in the expected
// message are escaped for the death-test regex.
TEST(FileStatisticsDeath, IndexOutsideTheIdentifiersIsAPrecondition) {
    R_FileStatistics stats;
    ASSERT_TRUE(readStatistics(statisticsRecord(1, 0, 0, {"AGE"}), stats));
    EXPECT_DEATH(stats.getVarId(1), "index >= 0 && index < var_count.get\\(\\)");
}

namespace {
// Writes text to a fresh file and pre-scans it.
bool prescan(R_FileStatistics& stats, const std::string& text, std::string* messages) {
    // mkdtemp makes a unique directory for each call, so cases do not share a file.
    std::string dir = ::testing::TempDir() + "statsXXXXXX";
    EXPECT_NE(::mkdtemp(dir.data()), nullptr);
    std::string path = dir + "/advisor.xml";
    {
        // The inner scope closes the stream, so the text is flushed before the pre-scan opens the
        // file.
        std::ofstream f(path, std::ios::binary);
        f << text;
    }
    // Collects the reporter's messages into messages, then removes the file and the directory
    // whatever the result.
    bool ok = loadReporting([&](R_XMLErrorReporter* r) { return stats.LoadXML(path.c_str(), r); }, messages);
    std::remove(path.c_str());
    ::rmdir(dir.c_str());
    return ok;
}

// A complete info element that the error cases prepend to their variables.
const char* const kInfo = "<info><filename>advisor.xml</filename><copyright>(c) 2005</copyright></info>";
}  // namespace

// A var without an id is not counted, so the count is 2 of 3 vars. " age " is trimmed and
// upper-cased. WriteXML reproduces the info element exactly.
TEST(FileStatistics, PrescanCountsAndNamesTheFileContents) {
    std::string xml = std::string("<?xml version=\"1.0\"?>\n<j2002>") + kInfo +
                      "<var><id>Height</id></var><var><id> age </id></var><var><name>no id</name></var>"
                      "<ref><name>A</name></ref><ref><name>B</name></ref><text><id>start</id></text></j2002>";
    R_FileStatistics stats;
    std::string messages;
    ASSERT_TRUE(prescan(stats, xml, &messages)) << messages;
    EXPECT_EQ(stats.getVarCount(), 2);
    EXPECT_EQ(stats.getRefCount(), 2);
    EXPECT_EQ(stats.getTextCount(), 1);
    EXPECT_STREQ(stats.getVarId(0), "HEIGHT");
    EXPECT_STREQ(stats.getVarId(1), "AGE");
    EXPECT_EQ(stats.findVar("height"), 0);
    EXPECT_EQ(stats.getFileName().str(), "advisor.xml");

    char buffer[512];
    R_XMLTextOutputBuffer out(buffer, sizeof buffer);
    stats.WriteXML(out);
    EXPECT_STREQ(buffer, "<info><filename>advisor.xml</filename><copyright>(c) 2005</copyright></info>");
}

TEST(FileStatistics, PrescanReportsWrongIdentifiersAndMissingInformation) {
    struct Case {
        const char* id;
        std::string body;
        std::vector<std::string> messages;
    } cases[] = {
        {"case duplicate",
         std::string(kInfo) + "<var><id>Height</id></var><var><id>HEIGHT</id></var>",
         {"variable code is wrong", "Error while making file statistics"}},
        {"one letter", std::string(kInfo) + "<var><id>H</id></var>", {"variable code is wrong"}},
        {"digit", std::string(kInfo) + "<var><id>H2</id></var>", {"variable code is wrong"}},
        {"blank inside", std::string(kInfo) + "<var><id>BODY HEIGHT</id></var>", {"variable code is wrong"}},
        {"no info",
         "<var><id>AGE</id></var>",
         {"No file information defined", "Error while making file statistics"}},
        {"empty copyright",
         "<info><filename>a</filename><copyright> </copyright></info>",
         {"copyright load error", "No file information defined"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        R_FileStatistics stats;
        std::string messages;
        // Wraps each body in the j2002 root element before the pre-scan.
        bool ok = prescan(stats, "<j2002>" + c.body + "</j2002>", &messages);
        expectMessages(ok, messages, c.messages);
    }
}
