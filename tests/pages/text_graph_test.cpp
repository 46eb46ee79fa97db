// Graph blocks of knowledge texts: the block attributes and content errors,
// both stored forms and their damage, and the graph drawn (or left out, with
// a debug note) for a fixture child through a recording output device.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "blocks_fixture.h"
#include "drawing_recorder.h"
#include "r_bufferinputstream.h"
#include "r_bufferoutputstream.h"
#include "r_file.h"
#include "r_integer.h"
#include "r_proband.h"
#include "r_string.h"
#include "r_textgraph.h"
#include "r_xmltextoutputbuffer.h"

namespace {

// A complete HEIGHT block with priority 10. With a caption in front it loads; alone, it is the
// content of the "no-caption" case.
const std::string kHeightBlock =
    "<block var=\"HEIGHT\" priority=\"10\"><refdata show=\"yes\"/><plot method=\"HEIGHT\" connect=\"yes\"/></block>";
// A WEIGHT block with analysed="sd" and priority 5. After the round trip it must read back as
// isAnalysedInSD true, while kHeightBlock, which has no analysed attribute, reads back false.
const std::string kWeightSdBlock =
    "<block var=\"WEIGHT\" analysed=\"sd\" priority=\"5\"><refdata/><plot method=\"WEIGHT:SD\"/></block>";

// Puts the priority text into the attribute as it stands, so boundary and non-numeric values reach
// the parser unchanged. Of these, 1 and 1000 load; 0, 1001 and "high" give the same interval
// message.
std::string withPriority(const std::string& priority) {
    return "<caption>G</caption><block var=\"HEIGHT\" priority=\"" + priority +
           "\"><refdata show=\"yes\"/><plot method=\"HEIGHT\"/></block>";
}

}  // namespace

class TextGraph : public ::testing::Test {
protected:
    // A boy measured at 1, 2 and 3 years.
    void SetUp() override { child_ = blocktest::boy({60, 68, 76}, {9, 11, 13}); }

    // Parses with a fresh reporter and copies its text out only when a pointer is passed. The
    // graph is returned even when loading failed, so callers decide by isOk().
    std::unique_ptr<R_TextGraph> graph(const std::string& content, std::string* messages = nullptr) {
        auto g = std::make_unique<R_TextGraph>();
        R_A_ErrorReporter reporter;
        g->parseBody(content, *file_, &reporter);
        if (messages) *messages = reporter.getText();
        return g;
    }

    // Equal bytes from two graphs are how the tests judge that caption and blocks were kept.
    static std::string binaryOf(const R_TextGraph& g) {
        R_BufferOutputStream out;
        g.writeBinary(out);
        return out.data();
    }

    // ok is set true before reading, so a false afterwards can only come from readBinary.
    static std::unique_ptr<R_TextGraph> fromBinary(const std::string& bytes, bool& ok) {
        auto g = std::make_unique<R_TextGraph>();
        R_BufferInputStream in(bytes.data(), bytes.size());
        ok = true;
        g->readBinary(in, ok);
        return g;
    }

    const R_File* file_ = &blocktest::kb();
    std::unique_ptr<R_Proband> child_;
};

// A case loads only when its message is nullptr; otherwise the reporter text must contain that
// message.
TEST_F(TextGraph, BlockAttributesAndContentAreChecked) {
    struct Case {
        const char* id;
        std::string content;
        const char* message;  // nullptr: loads
    } cases[] = {
        {"priority-1", withPriority("1"), nullptr},
        {"priority-1000", withPriority("1000"), nullptr},
        {"priority-0", withPriority("0"), "priority not in allowed interval (0,1000)"},
        {"priority-1001", withPriority("1001"), "priority not in allowed interval (0,1000)"},
        {"priority-text", withPriority("high"), "priority not in allowed interval (0,1000)"},
        {"no-priority", "<caption>G</caption><block var=\"HEIGHT\"><refdata/></block>", "priority undefined"},
        {"first-variable", "<caption>G</caption><block var=\"AGE\" priority=\"1\"><refdata/></block>",
         "wrong block variable"},
        {"unknown-variable", "<caption>G</caption><block var=\"SHOE\" priority=\"1\"><refdata/></block>",
         "wrong block variable"},
        {"block-content", "<caption>G</caption><block var=\"HEIGHT\" priority=\"1\"><plot/></block>",
         "block load error"},
        {"no-caption", kHeightBlock, "no caption defined"},
        {"blank-caption", "<caption> </caption>" + kHeightBlock, "graph caption undefined"},
        {"no-blocks", "<caption>G</caption>", "no blocks defined"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        std::string messages;
        auto g = graph(c.content, &messages);
        EXPECT_EQ(g->isOk(), c.message == nullptr) << messages;
        if (c.message) {
            EXPECT_NE(messages.find(c.message), std::string::npos) << messages;
        }
    }
}

// The graph travels XML to binary to a copy, then back to XML and reloaded. Every stage must give
// the bytes of the first.
TEST_F(TextGraph, BothFormsKeepEachBlocksVariableAnalysisAndPriority) {
    std::string messages;
    auto original = graph("<caption>Growth</caption>" + kHeightBlock + kWeightSdBlock, &messages);
    ASSERT_TRUE(original->isOk()) << messages;
    bool ok = false;
    auto copy = fromBinary(binaryOf(*original), ok);
    ASSERT_TRUE(ok);
    ASSERT_TRUE(copy->isOk());
    ASSERT_EQ(copy->getBlockCount(), 2);
    EXPECT_EQ(copy->getCaption().str(), "Growth");
    // The fixture file numbers HEIGHT as 1 and WEIGHT as 2. The first variable, AGE, is refused as
    // a block variable by the "first-variable" case.
    EXPECT_EQ(copy->getBlock(0).getVar(), 1);
    EXPECT_FALSE(copy->getBlock(0).isAnalysedInSD());
    EXPECT_EQ(copy->getBlock(0).getPriority(), 10);
    EXPECT_EQ(copy->getBlock(1).getVar(), 2);
    EXPECT_TRUE(copy->getBlock(1).isAnalysedInSD());
    EXPECT_EQ(copy->getBlock(1).getPriority(), 5);
    // Writing the copy again must reproduce the original bytes exactly.
    EXPECT_EQ(binaryOf(*copy), binaryOf(*original));

    char body[4096];
    R_XMLTextOutputBuffer xml(body, sizeof body);
    copy->writeBody(xml, *file_);
    // The written body is read as a C string up to its first NUL.
    std::string written = body;
    // The analysed attribute sits between var and priority and is written only for an SD block, so
    // the HEIGHT block has none.
    EXPECT_NE(written.find("<block var=\"WEIGHT\" analysed=\"sd\" priority=\"5\">"), std::string::npos) << written;
    EXPECT_NE(written.find("<block var=\"HEIGHT\" priority=\"10\">"), std::string::npos) << written;
    auto reloaded = graph(written, &messages);
    ASSERT_TRUE(reloaded->isOk()) << messages;
    EXPECT_EQ(binaryOf(*reloaded), binaryOf(*original));
}

TEST_F(TextGraph, DamagedBinaryFormFailsCleanly) {
    const std::string bytes = binaryOf(*graph("<caption>G</caption>" + kHeightBlock));
    // n runs from 0 to size-1, covering the empty stream and every cut short of the whole, each of
    // which must fail.
    for (size_t n = 0; n < bytes.size(); ++n) {
        SCOPED_TRACE(n);
        bool ok = true;
        auto g = fromBinary(bytes.substr(0, n), ok);
        EXPECT_FALSE(ok);
        EXPECT_FALSE(g->isOk());
    }
    // The caption "G" takes 4 bytes; then the count and the block's variable,
    // analysis and priority, 5 bytes each.
    struct Case {
        const char* id;
        size_t at;
        int value;
    } cases[] = {
        {"count-0", 4, 0},           {"count-negative", 4, -1},   {"count-beyond-stream", 4, 1000},
        {"variable-0", 9, 0},        {"variable-negative", 9, -5}, {"analysis-2", 14, 2},
        {"priority-0", 19, 0},       {"priority-1001", 19, 1001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        std::string damaged = bytes;
        R_BufferOutputStream v;
        R_Integer(c.value).write(v);
        // Overwrites the 5-byte integer at the given offset with the 5-byte form of the new value.
        // For example "analysis-2" puts 2 at offset 14, and 2 is refused as an analysis value.
        damaged.replace(c.at, 5, v.data());
        bool ok = true;
        EXPECT_FALSE(fromBinary(damaged, ok)->isOk());
        EXPECT_FALSE(ok);
    }
}

// Renders at age 4 into the recorder; rfind(..., 0) == 0 is a prefix test on the first call.
TEST_F(TextGraph, DrawsTheShownBlocksAsOnePicture) {
    DrawingRecorder out;
    auto g = graph("<caption>Growth</caption>" + kHeightBlock);
    EXPECT_TRUE(g->render(*file_, *child_, R_Number(4.0), out));
    ASSERT_FALSE(out.calls.empty());
    EXPECT_EQ(out.calls.front().rfind("PictureBegin 0 ", 0), 0u) << out.calls.front();
    EXPECT_EQ(out.calls.back(), "PictureEnd 0 \"Growth\"");
    EXPECT_FALSE(out.callsStartingWith("DataLine").empty());
}

TEST_F(TextGraph, GraphThatCannotBeDrawnWritesNothingAndIsNoted) {
    blocktest::NoteCollector notes;
    struct Case {
        const char* id;
        std::string content;
        bool boyWithVisits;
        const char* note;
    } cases[] = {
        {"every-condition-false",
         "<caption>G</caption><block var=\"HEIGHT\" priority=\"1\"><condition if=\"FEMALE\"/><refdata "
         "show=\"yes\"/><plot method=\"HEIGHT\"/></block>",
         true, "graph \"G\": no block is shown"},
        {"no-values", "<caption>G</caption>" + kHeightBlock, false, "graph \"G\": no scales for the axes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // A boy with no visits, built for each case; only the "no-values" case renders it.
        auto empty = blocktest::boy({});
        DrawingRecorder out;
        std::string messages;
        auto g = graph(c.content, &messages);
        ASSERT_TRUE(g->isOk()) << messages;
        // render still returns true when nothing is drawn. The recorder must then stay empty, and
        // the newest note explains why.
        EXPECT_TRUE(g->render(*file_, c.boyWithVisits ? *child_ : *empty, R_Number(4.0), out));
        // The streamed front() is evaluated only when the expectation fails, that is when calls is
        // not empty.
        EXPECT_TRUE(out.calls.empty()) << out.calls.front();
        ASSERT_FALSE(notes.notes.empty());
        EXPECT_EQ(notes.notes.back(), c.note);
    }
}
