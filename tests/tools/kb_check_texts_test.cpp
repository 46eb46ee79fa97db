// The knowledge-base check of the blocks of knowledge texts (tables, graphs,
// auxograms) over the block fixture: the fixture's texts are clean, and each
// block that names nothing in the file gives its line, from the XML form or
// from a damaged binary form.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "r_a_errorreporter.h"
#include "r_file.h"
#include "r_knowledgecheck.h"
#include "r_supertextfactory.h"
#include "r_testtemp.h"
#include "r_testdata.h"

namespace {

std::string blocksFixture() {
    return readWholeFile(testDataPath("pages/blocks_kb.xml"));
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// The check's lines about texts for the file in the given form.
std::vector<std::string> textLines(const std::string& bytes, bool binary, R_TestTempDir& dir) {
    std::string path = dir.file(binary ? "kb.dat" : "kb.xml");
    writeWholeFile(path, bytes);
    R_File file(&R_SuperTextFactory::instance());
    R_A_ErrorReporter reporter;
    bool loaded = binary ? file.ReadBinary(path) : file.LoadXML(path, &reporter);
    EXPECT_TRUE(loaded) << reporter.getText();
    if (!loaded) return {"(not loaded)"};
    std::vector<std::string> lines;
    for (const std::string& line : R_KnowledgeCheck::run(file))
        if (line.rfind("text ", 0) == 0) lines.push_back(line);
    return lines;
}

// The binary form of the XML text.
std::string binaryOf(const std::string& xml, R_TestTempDir& dir) {
    writeWholeFile(dir.file("in.xml"), xml);
    R_File file(&R_SuperTextFactory::instance());
    R_A_ErrorReporter reporter;
    EXPECT_TRUE(file.LoadXML(dir.file("in.xml"), &reporter)) << reporter.getText();
    EXPECT_TRUE(file.WriteBinary(dir.file("out.dat")));
    return readWholeFile(dir.file("out.dat"));
}

}  // namespace

TEST(KnowledgeCheckTexts, BlocksThatNameNothingAreReported) {
    R_TestTempDir dir;
    std::string clean = blocksFixture();
    struct Case {
        const char* id;
        std::string xml;
        std::vector<std::string> expected;
    } cases[] = {
        {"clean", clean, {}},
        {"list-column-of-a-real-variable",
         replaced(clean, "method=\"STAGE\" format=\"STAGE\"", "method=\"STAGE\" format=\"HEIGHT\""),
         {"text TABLES, block 2 (table), column 6: its format \"HEIGHT\" names no followed list variable"}},
        {"graph-block-without-reference",
         replaced(clean, "<block var=\"HEIGHT\" priority=\"10\"><refdata show=\"yes\"/><plot method=\"HEIGHT\"",
                  "<block var=\"STAGE\" priority=\"10\"><refdata show=\"yes\"/><plot method=\"STAGE\""),
         {"text EVALUATION, block 3 (graph), graph block 1: it shows reference data, but no growth reference "
          "covers its variable STAGE"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(textLines(c.xml, false, dir), c.expected);
        EXPECT_EQ(textLines(binaryOf(c.xml, dir), true, dir), c.expected);
    }
}

TEST(KnowledgeCheckTexts, StoredIndexesBeyondTheFileAreReported) {
    R_TestTempDir dir;
    std::string bytes = binaryOf(blocksFixture(), dir);
    // The first auxogram line: code 65, then its variable index 1 (HEIGHT) as
    // a tagged integer.
    const std::string line("A\x02\x01\x00\x00\x00", 6);
    size_t at = bytes.find(line);
    ASSERT_NE(at, std::string::npos);
    bytes[at + 2] = 99;
    EXPECT_EQ(textLines(bytes, true, dir),
              std::vector<std::string>{"text AUXOGRAM, block 1 (auxogram), line 1: its variable (index 99) names no "
                                       "variable"});
}
