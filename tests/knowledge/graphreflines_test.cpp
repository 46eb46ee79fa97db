// The knowledge file's graph reference lines: SD and percentile sets, their
// validation, the XML messages and the binary form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "knowledge_test_support.h"
#include "r_bufferinputstream.h"
#include "r_bufferoutputstream.h"
#include "r_graphreflines.h"
#include "r_xmltextoutputbuffer.h"

namespace {
const std::string kSdLines =
    "<sdslines><list><item value=\"-2\">-2</item><item value=\"0\">0</item><item value=\"2\">+2</item>"
    "</list></sdslines>";
// Percentile lines at 3, 50 and 97; only the percentiles are written here, and their SD positions
// are derived on load.
const std::string kPercentileLines =
    "<percentilelines><list><item value=\"3\">P3</item><item value=\"50\">P50</item>"
    "<item value=\"97\">P97</item></list></percentilelines>";

// Builds a set with a single SD line at the given value, to probe which positions are accepted.
std::string sdLines(const std::string& value) {
    return "<sdslines><list><item value=\"" + value + "\">x</item></list></sdslines>";
}
// Builds a set with a single percentile line, for the same kind of probing on the percentile side.
std::string percentileLines(const std::string& value) {
    return "<percentilelines><list><item value=\"" + value + "\">x</item></list></percentilelines>";
}

bool load(R_GraphRefLines& lines, const std::string& xml, std::string* messages = nullptr) {
    return loadReporting([&](R_XMLErrorReporter* r) { return lines.LoadXML(xml.c_str(), r); }, messages);
}

// Whole sets are compared through their binary bytes.
std::string toBinary(const R_GraphRefLines& lines) {
    R_BufferOutputStream out;
    lines.WriteBinary(out);
    return out.data();
}
}  // namespace

// Percentile lines get SD positions through the normal quantile: P97 maps to about 1.880794, P3 to
// its negative and P50 to 0. The SD set keeps its written positions and labels unchanged.
TEST(GraphRefLines, PercentileLinesGetTheirSdPositionsAndStyles) {
    R_GraphRefLines lines;
    ASSERT_TRUE(load(lines, kSdLines + kPercentileLines));
    ASSERT_TRUE(lines.IsDefined());
    const R_GraphRefLinesFormat& perc = lines.getFormat(R_GraphRefLines::kKindPercentiles);
    ASSERT_EQ(perc.getLineCount(), 3);
    EXPECT_NEAR(perc.getLineSD(0), -1.880794, 1e-6);
    EXPECT_NEAR(perc.getLineSD(1), 0.0, 1e-12);
    EXPECT_NEAR(perc.getLineSD(2), 1.880794, 1e-6);
    EXPECT_STREQ(perc.getLineLabel(2), "P97");
    const R_GraphRefLinesFormat& sd = lines.getFormat(R_GraphRefLines::kKindSd);
    EXPECT_EQ(sd.getLineSD(2), 2.0);
    EXPECT_STREQ(sd.getLineLabel(0), "-2");
}

// An SD line at +6 is allowed and one at 6.5 is not. Percentiles 0 and 100 are refused, as they
// have no finite SD. A load with only SD lines fails for want of percentile lines. A second set of
// either kind is a duplicate even when the first one failed to load, as the empty-list row shows.
TEST(GraphRefLines, XmlErrorsAreReported) {
    struct Case {
        const char* id;
        std::string xml;
        std::vector<std::string> messages;
    } cases[] = {
        {"SD line at +6", sdLines("6") + kPercentileLines, {}},
        {"SD line at 6.5",
         sdLines("6.5") + kPercentileLines,
         {"Wrong data in SD line definitions.", "Error while processing percentile/SDS line definitions."}},
        {"percentile 0", kSdLines + percentileLines("0"), {"Wrong data in percentile definitions."}},
        {"percentile 100", kSdLines + percentileLines("100"), {"Wrong data in percentile definitions."}},
        {"only SD lines", kSdLines, {"Wrong data in percentile definitions."}},
        {"duplicate percentile lines",
         kSdLines + kPercentileLines + kPercentileLines,
         {"duplicate percentile lines definition"}},
        {"duplicate SD lines", kSdLines + kSdLines + kPercentileLines, {"duplicate SD lines definition"}},
        {"empty SD list",
         "<sdslines><list></list></sdslines>" + kPercentileLines,
         {"error loading SD lines"}},
        {"second list after a failed one",
         "<sdslines><list></list></sdslines>" + kSdLines + kPercentileLines,
         {"duplicate SD lines definition"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        R_GraphRefLines lines;
        std::string messages;
        bool ok = load(lines, c.xml, &messages);
        expectMessages(ok, messages, c.messages);
    }
}

// A loaded set written to binary and read back writes the same bytes. A set rebuilt from its own
// XML output does too, so both forms carry the same content.
TEST(GraphRefLines, BinaryAndXmlFormsRoundTrip) {
    R_GraphRefLines lines;
    ASSERT_TRUE(load(lines, kSdLines + kPercentileLines));
    std::string bytes = toBinary(lines);
    R_GraphRefLines back;
    R_BufferInputStream in(bytes.data(), bytes.size());
    bool ok = true;
    back.ReadBinary(in, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(toBinary(back), bytes);
    EXPECT_NEAR(back.getFormat(0).getLineSD(2), 1.880794, 1e-6);

    char buffer[4096];
    R_XMLTextOutputBuffer out(buffer, sizeof buffer);
    lines.WriteXML(out);
    ASSERT_TRUE(out.isOk());
    R_GraphRefLines fromXml;
    std::string messages;
    ASSERT_TRUE(load(fromXml, buffer, &messages)) << messages;
    EXPECT_EQ(toBinary(fromXml), bytes);

    // An invalid set fails the binary read without a message.
    R_GraphRefLines bad;
    // The load fails, yet the object still writes bytes; reading those bytes fails through ok
    // alone.
    ASSERT_FALSE(load(bad, sdLines("6.5") + kPercentileLines));
    std::string badBytes = toBinary(bad);
    R_GraphRefLines badBack;
    R_BufferInputStream badIn(badBytes.data(), badBytes.size());
    ok = true;
    badBack.ReadBinary(badIn, ok);
    EXPECT_FALSE(ok);
}

// A kind index of 2 stops the process rather than returning a format.
TEST(GraphRefLinesDeath, UnknownKindIsAPrecondition) {
    R_GraphRefLines lines;
    EXPECT_DEATH(lines.getFormat(2), "0");
}
