// Graph blocks: loading from the block's XML with every element error,
// plot flags, the XML and binary round trips (damaged streams included) and
// the knowledge-base check of a block.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graph_test_support.h"
#include "r_a_errorreporter.h"
#include "r_bufferinputstream.h"
#include "r_bufferoutputstream.h"
#include "r_equation.h"
#include "r_graphblockdata.h"
#include "r_integer.h"
#include "r_xmltextoutputbuffer.h"
#include "r_testdata.h"

using graphtest::kb;
using graphtest::var;

namespace {

std::string xmlOf(const R_GraphBlockData& block) {
    // The XML goes into a fixed buffer of 16384 bytes, and only the getLength() bytes written are
    // kept.
    std::vector<char> buffer(16384);
    R_XMLTextOutputBuffer out(buffer.data(), buffer.size());
    block.writeXML(out, kb());
    return std::string(buffer.data(), out.getLength());
}

bool load(R_GraphBlockData& block, const std::string& xml, std::string* messages = nullptr) {
    R_A_ErrorReporter reporter;
    // The reporter's text is handed back whether or not the load succeeds.
    bool ok = block.loadXML(xml.c_str(), kb(), &reporter);
    if (messages) *messages = reporter.getText();
    return ok;
}

std::string binaryOf(const R_GraphBlockData& block) {
    R_BufferOutputStream out;
    block.writeBinary(out);
    return out.data();
}

// Every kind of element in one block: a condition, reference data, two plots (one with an arrow),
// a target point whose name has surrounding spaces, and a target range of two points.
const char* const kFullBlock =
    "<condition if=\"MALE\"/>"
    "<refdata sex=\"male\" show=\"yes\" x_from=\"0\" x_to=\"2\"/>"
    "<plot method=\"HEIGHT\" connect=\"yes\" size=\"small\" arrow=\"WEIGHT\"/>"
    "<plot method=\"WEIGHT\" type=\"secondary\" marks=\"no\"/>"
    "<targetpoint name=\" Target \" method=\"MOTHER_HEIGHT\"/>"
    "<targetrange><targetpoint name=\"low\" method=\"MOTHER_HEIGHT - 10\"/>"
    "<targetpoint name=\"high\" method=\"MOTHER_HEIGHT + 10\"/></targetrange>";

}  // namespace

TEST(GraphBlock, ElementErrorsAreReported) {
    struct Case {
        const char* id;
        // A nonzero analysed-SD argument lets a plot load without reference data, as in
        // "sd-without-refdata".
        int analysedSD;
        const char* xml;
        const char* message;  // "" when the load succeeds
    } cases[] = {
        {"sound", 0, "<refdata/><plot method=\"HEIGHT\"/>", ""},
        {"sd-without-refdata", 1, "<plot method=\"HEIGHT:SD\"/>", ""},
        {"no-refdata", 0, "<plot method=\"HEIGHT\"/>", "reference data must be defined in plot"},
        {"two-refdata", 0, "<refdata/><refdata/>", "only one instance of reference data allowed"},
        {"two-targetpoints", 0,
         "<refdata/><targetpoint name=\"a\" method=\"HEIGHT\"/><targetpoint name=\"b\" method=\"HEIGHT\"/>",
         "only one target point allowed"},
        {"three-in-range", 0,
         "<refdata/><targetrange><targetpoint name=\"a\" method=\"HEIGHT\"/><targetpoint name=\"b\" "
         "method=\"HEIGHT\"/><targetpoint name=\"c\" method=\"HEIGHT\"/></targetrange>",
         "only two points in target range allowed"},
        {"blank-target-name", 0, "<refdata/><targetpoint name=\"  \" method=\"HEIGHT\"/>", "target point error"},
        {"target-unknown-variable", 0, "<refdata/><targetpoint name=\"a\" method=\"NOSUCH\"/>",
         "target point error"},
        {"range-point-error", 0, "<refdata/><targetrange><targetpoint name=\"a\"/></targetrange>",
         "target range error"},
        {"plot-without-method", 0, "<refdata/><plot connect=\"yes\"/>", "plot definition error"},
        {"plot-unknown-variable", 0, "<refdata/><plot method=\"NOSUCH\"/>", "plot definition error"},
        {"plot-bad-arrow", 0, "<refdata/><plot method=\"HEIGHT\" arrow=\"NOSUCH\"/>", "plot definition error"},
        {"condition-without-if", 0, "<refdata/><condition/>", "no method defined in condition"},
        {"two-conditions", 0, "<refdata/><condition if=\"MALE\"/><condition if=\"MALE\"/>", "duplicate condition"},
        {"bad-condition", 0, "<refdata/><condition if=\"NOSUCH &gt; 1\"/>", "wrong condition format"},
        // An equation loads only once: a second condition after a failed one
        // is loaded into a fresh equation instead of breaking a precondition.
        {"condition-after-failed", 0, "<refdata/><condition if=\"NOSUCH\"/><condition if=\"MALE\"/>",
         "wrong condition format"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        R_GraphBlockData block(c.analysedSD, 10, var("HEIGHT"));
        std::string messages;
        bool ok = load(block, c.xml, &messages);
        // Success is expected exactly when no message is listed. A failure must report both its
        // own message and the general graph-block line.
        EXPECT_EQ(ok, std::string(c.message).empty()) << messages;
        if (!ok) {
            EXPECT_NE(messages.find(c.message), std::string::npos) << messages;
            EXPECT_NE(messages.find("Error while processing graph block."), std::string::npos) << messages;
        }
    }
}

TEST(GraphBlock, PlotFlagsFollowTheAttributes) {
    using P = R_GraphPlotDefinition;
    struct Case {
        const char* id;
        const char* attributes;
        // Attribute values match only exactly: "Secondary", "Yes" and "big" leave the defaults.
        int flags;
    } cases[] = {
        {"defaults", "", P::kPrimary | P::kMarks},
        {"secondary", "type=\"secondary\"", P::kMarks},
        {"Secondary-other-case", "type=\"Secondary\"", P::kPrimary | P::kMarks},
        {"no-marks", "marks=\"no\"", P::kPrimary},
        {"connect-small", "connect=\"yes\" size=\"small\"", P::kConnect | P::kSmall | P::kPrimary | P::kMarks},
        {"connect-other", "connect=\"Yes\" size=\"big\"", P::kPrimary | P::kMarks},
        {"arrow", "arrow=\"WEIGHT\"", P::kPrimary | P::kMarks | P::kArrow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        R_GraphBlockData block(0, 10, var("HEIGHT"));
        ASSERT_TRUE(load(block, std::string("<refdata/><plot method=\"HEIGHT\" ") + c.attributes + "/>"));
        ASSERT_EQ(block.getPlotCount(), 1);
        EXPECT_EQ(block.getPlot(0).getFlags(), c.flags);
    }
}

TEST(GraphBlock, XmlFormRoundTrips) {
    R_GraphBlockData block(0, 10, var("HEIGHT"));
    ASSERT_TRUE(load(block, kFullBlock));
    EXPECT_TRUE(block.isCondition());
    // getTarget(0) is the single target point, with the spaces of its name trimmed; 1 and 2 are
    // the range's points.
    EXPECT_EQ(block.getTarget(0).getName().str(), "Target");
    EXPECT_TRUE(block.getTarget(2).isDefined());
    std::string written = xmlOf(block);
    // Written variables carry a trailing colon, and every attribute is written, defaults included.
    EXPECT_NE(written.find("<plot method=\"WEIGHT:\" connect=\"no\" size=\"normal\" marks=\"no\" type=\"secondary\" />"),
              std::string::npos)
        << written;
    EXPECT_NE(written.find("arrow=\"WEIGHT:\""), std::string::npos) << written;
    R_GraphBlockData copy(0, 10, var("HEIGHT"));
    ASSERT_TRUE(load(copy, written)) << written;
    // Reloading the written XML and writing it again gives the same text.
    EXPECT_EQ(xmlOf(copy), written);
}

TEST(GraphBlock, BinaryFormRoundTripsAndRefusesEveryTruncation) {
    R_GraphBlockData block(0, 10, var("HEIGHT"));
    ASSERT_TRUE(load(block, kFullBlock));
    std::string bytes = binaryOf(block);
    R_BufferInputStream in(bytes.data(), bytes.size());
    R_GraphBlockData copy(0, 10, var("HEIGHT"));
    bool ok = true;
    copy.readBinary(in, ok);
    ASSERT_TRUE(ok);
    // The read consumes exactly the bytes that were written.
    EXPECT_EQ(in.position(), bytes.size());
    EXPECT_EQ(xmlOf(copy), xmlOf(block));
    // Every strict prefix of the stream must be refused.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        R_BufferInputStream part(bytes.data(), cut);
        R_GraphBlockData damaged(0, 10, var("HEIGHT"));
        bool partOk = true;
        damaged.readBinary(part, partOk);
        EXPECT_FALSE(partOk) << cut;
        // Even a refused read never holds more plots than the two of the source.
        EXPECT_LE(damaged.getPlotCount(), 2) << cut;
    }
}

TEST(GraphBlock, PlotCountIsBoundedByTheStream) {
    // The stream holds only a plot count and an empty condition. Negative, huge and plausible
    // counts alike fail there and leave no plots behind.
    for (int32_t count : {-1, 1000000000, 2}) {
        SCOPED_TRACE(count);
        R_BufferOutputStream out;
        R_Integer(count).write(out);
        R_Equation().WriteBinary(out);
        R_BufferInputStream in(out.data().data(), out.data().size());
        R_GraphBlockData block(0, 10, var("HEIGHT"));
        bool ok = true;
        block.readBinary(in, ok);
        EXPECT_FALSE(ok);
        EXPECT_EQ(block.getPlotCount(), 0);
    }
}

TEST(GraphBlock, RangeWithOnlyItsSecondPointWritesOneTargetPoint) {
    R_GraphBlockData source(0, 10, var("HEIGHT"));
    ASSERT_TRUE(load(source, "<refdata/><targetpoint name=\"high\" method=\"MOTHER_HEIGHT\"/>"));
    R_BufferOutputStream out;
    R_Integer(0).write(out);
    R_Equation().WriteBinary(out);
    source.getRefData().WriteBinary(out);
    // These three bytes precede the targets; here only the third is 1, one target follows, and the
    // read takes it as the range's second point.
    out.putByte(0);
    out.putByte(0);
    out.putByte(1);
    source.getTarget(0).writeBinary(out);
    R_BufferInputStream in(out.data().data(), out.data().size());
    R_GraphBlockData block(0, 10, var("HEIGHT"));
    bool ok = true;
    block.readBinary(in, ok);
    ASSERT_TRUE(ok);
    EXPECT_FALSE(block.getTarget(1).isDefined());
    EXPECT_TRUE(block.getTarget(2).isDefined());
    std::string xml = xmlOf(block);
    // The written XML keeps the range element but holds a single targetpoint, the defined one.
    EXPECT_NE(xml.find("<targetrange>"), std::string::npos) << xml;
    size_t first = xml.find("<targetpoint");
    ASSERT_NE(first, std::string::npos) << xml;
    EXPECT_EQ(xml.find("<targetpoint", first + 1), std::string::npos) << xml;
}

TEST(GraphBlock, CheckReportsWhatNamesNothing) {
    std::vector<std::string> lines;
    R_GraphBlockData sound(0, 10, var("HEIGHT"));
    ASSERT_TRUE(load(sound, kFullBlock));
    sound.check(kb(), "graph", lines);
    EXPECT_TRUE(lines.empty()) << lines.front();

    // Built with variable 999, which check reports as naming no variable.
    R_GraphBlockData noVariable(1, 10, 999);
    noVariable.check(kb(), "graph", lines);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("names no variable"), std::string::npos) << lines[0];

    lines.clear();
    // Female reference data shown for BIRTH_WEIGHT: check reports that no growth reference covers
    // that variable.
    R_GraphBlockData noReference(0, 10, var("BIRTH_WEIGHT"));
    ASSERT_TRUE(load(noReference, "<refdata sex=\"female\" show=\"yes\"/>"));
    noReference.check(kb(), "graph", lines);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("no growth reference covers its variable BIRTH_WEIGHT"), std::string::npos) << lines[0];

    // Checked against a knowledge base with fewer variables, the equations
    // of the sound block name variables that are not there.
    R_File small;
    R_A_ErrorReporter reporter;
    ASSERT_TRUE(small.LoadXML(testDataPath("knowledge/minimal.xml"), &reporter)) << reporter.getText();
    lines.clear();
    // The analysed-SD argument of 1 lets the block load without reference data. The target loads
    // against the full knowledge base but names MOTHER_HEIGHT, which the minimal one lacks, giving
    // the one reported line.
    R_GraphBlockData targets(1, 10, 1);
    ASSERT_TRUE(load(targets, "<targetpoint name=\"t\" method=\"MOTHER_HEIGHT\"/>"));
    targets.check(small, "graph", lines);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("target \"t\" names a variable that does not exist"), std::string::npos) << lines[0];
}
