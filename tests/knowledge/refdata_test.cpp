// Reference data of the three kinds: conversions of a value at an age into an
// SD score and back, the XML load with its messages, and the binary form.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "knowledge_test_support.h"
#include "r_a_errorreporter.h"
#include "r_bufferinputstream.h"
#include "r_bufferoutputstream.h"
#include "r_graphreflinesinsd.h"
#include "r_probability.h"
#include "r_refdata.h"
#include "r_refdatapercentiles.h"
#include "r_xmltextoutputbuffer.h"

namespace {
constexpr int kSd = R_RefDataLine::kTypeSd;
constexpr int kLogSd = R_RefDataLine::kTypeLogSd;
constexpr int kPerc = R_RefDataLine::kTypePercentiles;

const char* const kPercentileList =
    "<percentiles><list><item value=\"3\">P3</item><item value=\"50\">P50</item>"
    "<item value=\"97\">P97</item></list></percentiles>";

std::string percentileData(const std::string& lines) { return kPercentileList + lines; }

double sd97() {
    R_Number n(97.0);
    R_Probability::percentileToSd(n);
    return n.get();
}

// Loads data of type from xml; the reporter's messages go to messages.
bool load(R_RefData& data, const std::string& xml, std::string* messages = nullptr) {
    return loadReporting([&](R_XMLErrorReporter* r) { return data.loadXML(xml.c_str(), r); }, messages);
}

std::string toBinary(const R_RefData& data) {
    R_BufferOutputStream out;
    data.writeBinary(out);
    return out.data();
}
}  // namespace

TEST(RefData, ConvertsValuesAndSdScoresForEveryKind) {
    const std::string followedSd =
        "<line x=\"1\"><x>100</x><sd>5</sd></line><line x=\"2\"><x>110</x><sd>7</sd></line>";
    const std::string reversedSd =
        "<line x=\"2\"><x>110</x><sd>7</sd></line><line x=\"1\"><x>100</x><sd>5</sd></line>";
    const std::string followedPerc = percentileData(
        "<line x=\"1\"><perc>90 100 110</perc></line><line x=\"2\"><perc>100 110 120</perc></line>");
    enum Op { kSdOf, kValueAt };
    const R_Number none;
    struct Case {
        const char* id;
        int type;
        std::string xml;
        Op op;
        R_Number x;  // undefined: anamnestic
        R_Number in;
        R_Number expected;
    } cases[] = {
        {"sd: above mean", kSd, "<anamnestic><x>100</x><sd>5</sd></anamnestic>", kSdOf, none, 110.0, 2.0},
        // Scores beyond +-6 stay scores: they belong to the children most at risk.
        {"sd: beyond 6 SD kept", kSd, "<anamnestic><x>100</x><sd>5</sd></anamnestic>", kSdOf, none, 140.0,
         8.0},
        {"sd: far below -6 SD kept", kSd, "<anamnestic><x>100</x><sd>5</sd></anamnestic>", kSdOf, none, 40.0,
         -12.0},
        {"sd: exactly -6 SD kept", kSd, "<anamnestic><x>100</x><sd>5</sd></anamnestic>", kSdOf, none, 70.0,
         -6.0},
        {"sd: value at -1", kSd, "<anamnestic><x>100</x><sd>5</sd></anamnestic>", kValueAt, none, -1.0, 95.0},
        {"sd: value at 8 not cut", kSd, "<anamnestic><x>100</x><sd>5</sd></anamnestic>", kValueAt, none, 8.0,
         140.0},
        {"sd: undefined value", kSd, "<anamnestic><x>100</x><sd>5</sd></anamnestic>", kSdOf, none, none,
         none},
        {"logsd: at mean", kLogSd, "<anamnestic><x>10</x><sd>0.1</sd></anamnestic>", kSdOf, none, 10.0, 0.0},
        {"logsd: value at 1", kLogSd, "<anamnestic><x>10</x><sd>0.1</sd></anamnestic>", kValueAt, none, 1.0,
         10.0 * std::exp(0.1)},
        {"logsd: zero value", kLogSd, "<anamnestic><x>10</x><sd>0.1</sd></anamnestic>", kSdOf, none, 0.0,
         none},
        {"logsd: negative value", kLogSd, "<anamnestic><x>10</x><sd>0.1</sd></anamnestic>", kSdOf, none, -5.0,
         none},
        {"perc: node gives its SD", kPerc, percentileData("<anamnestic><perc>90 100 110</perc></anamnestic>"),
         kSdOf, none, 100.0, 0.0},
        {"perc: between nodes", kPerc, percentileData("<anamnestic><perc>90 100 110</perc></anamnestic>"),
         kSdOf, none, 105.0, sd97() / 2},
        {"perc: extrapolated above", kPerc,
         percentileData("<anamnestic><perc>90 100 110</perc></anamnestic>"), kSdOf, none, 120.0, 2 * sd97()},
        {"perc: extrapolated below", kPerc,
         percentileData("<anamnestic><perc>90 100 110</perc></anamnestic>"), kSdOf, none, 85.0,
         -1.5 * sd97()},
        {"perc: extrapolation beyond 6 SD kept", kPerc,
         percentileData("<anamnestic><perc>90 100 110</perc></anamnestic>"), kSdOf, none, 140.0, 4 * sd97()},
        {"perc: value at 0", kPerc, percentileData("<anamnestic><perc>90 100 110</perc></anamnestic>"),
         kValueAt, none, 0.0, 100.0},
        {"perc: value at node SD", kPerc, percentileData("<anamnestic><perc>90 100 110</perc></anamnestic>"),
         kValueAt, none, sd97(), 110.0},
        {"followed sd: on a line", kSd, followedSd, kSdOf, 2.0, 117.0, 1.0},
        {"followed sd: between lines", kSd, followedSd, kSdOf, 1.5, 111.0, 1.0},
        {"followed sd: value between lines", kSd, followedSd, kValueAt, 1.5, -1.0, 99.0},
        {"followed sd: beyond the last line", kSd, followedSd, kSdOf, 2.5, 110.0, none},
        {"followed sd: before the first line", kSd, followedSd, kValueAt, 0.5, 0.0, none},
        {"followed sd: undefined x", kSd, followedSd, kSdOf, none, 110.0, none},
        {"followed sd: on the first line", kSd, followedSd, kSdOf, 1.0, 105.0, 1.0},
        {"unordered lines: between", kSd, reversedSd, kSdOf, 1.5, 111.0, 1.0},
        {"unordered lines: on a line", kSd, reversedSd, kSdOf, 2.0, 117.0, 1.0},
        {"unordered lines: beyond", kSd, reversedSd, kSdOf, 2.5, 110.0, none},
        {"unordered lines: before", kSd, reversedSd, kSdOf, 0.5, 110.0, none},
        {"followed perc: between lines", kPerc, followedPerc, kSdOf, 1.5, 100.0, -sd97() / 2},
        {"followed perc: value between lines", kPerc, followedPerc, kValueAt, 1.5, 0.0, 105.0},
        {"followed perc: outside", kPerc, followedPerc, kSdOf, 2.5, 110.0, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        R_RefData data(c.type);
        std::string messages;
        ASSERT_TRUE(load(data, c.xml, &messages)) << messages;
        R_Number out(12345.0);
        bool anamnestic = !c.x.isDefined() && data.isAnamnestic();
        if (c.op == kSdOf) {
            if (anamnestic)
                data.anamnesticSd(out, c.in);
            else
                data.followedSd(out, c.x, c.in);
        } else {
            if (anamnestic)
                data.anamnesticValueAtSd(out, c.in);
            else
                data.followedValueAtSd(out, c.in, c.x);
        }
        ASSERT_EQ(out.isDefined(), c.expected.isDefined());
        if (c.expected.isDefined()) {
            EXPECT_NEAR(out.get(), c.expected.get(), 1e-9);
        }
    }
}

TEST(RefData, StatesFollowTheLinesLoaded) {
    R_RefData one(kSd);
    ASSERT_TRUE(load(one, "<line x=\"1\"><x>100</x><sd>5</sd></line>"));
    EXPECT_FALSE(one.isAnamnestic());
    EXPECT_FALSE(one.isFollowed());  // one line: no SD can be computed

    R_RefData two(kSd);
    ASSERT_TRUE(load(two,
                     "<line x_from=\"1\" x_to=\"2\" mul=\"12\"><x>100</x><sd>5</sd></line>"
                     "<line x=\"40\" div=\"2\"><x>110</x><sd>5</sd></line>"));
    ASSERT_TRUE(two.isFollowed());
    EXPECT_EQ(two.getXCount(), 2);
    EXPECT_EQ(two.getX(0).get(), 18.0);
    EXPECT_EQ(two.getX(1).get(), 20.0);
    EXPECT_FALSE(two.hasPercentiles());
}

TEST(RefData, XmlErrorsAreReported) {
    struct Case {
        const char* id;
        int type;
        std::string xml;
        std::vector<std::string> messages;
    } cases[] = {
        {"duplicate x",
         kSd,
         "<line x=\"1\"><x>1</x><sd>1</sd></line><line x=\"1\"><x>2</x><sd>1</sd></line>",
         {"data line load error", "Error while processing reference data"}},
        {"sd zero",
         kSd,
         "<anamnestic><x>100</x><sd>0</sd></anamnestic>",
         {"Wrong SD value.", "Error while processing reference data item.", "anamnestic data load error"}},
        {"perc one too few",
         kPerc,
         percentileData("<anamnestic><perc>90 100</perc></anamnestic>"),
         {"percentile values error", "anamnestic data load error"}},
        {"perc in sd data", kSd, "<anamnestic><perc>90 100</perc></anamnestic>", {"percentile values error"}},
        {"sd in perc data",
         kPerc,
         percentileData("<anamnestic><x>1</x></anamnestic>"),
         {"data should be in percentiles"}},
        {"undefined value",
         kSd,
         "<anamnestic><x>?</x><sd>1</sd></anamnestic>",
         {"Undefined numeric value in line."}},
        {"bad x value", kSd, "<anamnestic><x>abc</x><sd>1</sd></anamnestic>", {"x value error"}},
        {"double anamnestic",
         kSd,
         "<anamnestic><x>1</x><sd>1</sd></anamnestic><anamnestic><x>1</x><sd>1</sd></anamnestic>",
         {"double anamnestic data"}},
        {"line after anamnestic",
         kSd,
         "<anamnestic><x>1</x><sd>1</sd></anamnestic><line x=\"1\"><x>1</x><sd>1</sd></line>",
         {"data and anamnestic data defined"}},
        {"anamnestic after line",
         kSd,
         "<line x=\"1\"><x>1</x><sd>1</sd></line><anamnestic><x>1</x><sd>1</sd></anamnestic>",
         {"anamnestic and followed data defined"}},
        {"line before percentiles",
         kPerc,
         "<line x=\"1\"><perc>1 2 3</perc></line>" + std::string(kPercentileList),
         {"Percentile definition must precede data"}},
        {"anamnestic before percentiles",
         kPerc,
         "<anamnestic><perc>1 2 3</perc></anamnestic>",
         {"percentile definition must precede anamnestic values"}},
        {"percentiles in sd data",
         kSd,
         std::string(kPercentileList) + "<anamnestic><x>1</x><sd>1</sd></anamnestic>",
         {"percentile list unexpected"}},
        {"duplicate percentile list",
         kPerc,
         std::string(kPercentileList) + kPercentileList + "<anamnestic><perc>1 2 3</perc></anamnestic>",
         {"duplicate percentile list"}},
        {"percentiles not increasing",
         kPerc,
         "<percentiles><list><item value=\"50\">a</item><item value=\"3\">b</item></list></percentiles>",
         {"Percentiles must increase strictly between 0 and 100.", "percentile list load error"}},
        {"percentile 0",
         kPerc,
         "<percentiles><list><item value=\"0\">a</item><item value=\"50\">b</item></list></percentiles>",
         {"percentile list load error"}},
        {"percentile 100",
         kPerc,
         "<percentiles><list><item value=\"50\">a</item><item value=\"100\">b</item></list></percentiles>",
         {"percentile list load error"}},
        {"no x", kSd, "<line><x>1</x><sd>1</sd></line>", {"data line load error"}},
        {"div by zero is ignored", kSd, "<line x=\"1\" div=\"0\"><x>1</x><sd>1</sd></line>", {}},
        {"no lines", kSd, " ", {"No reference values defined.", "Error while processing reference data"}},
        {"unknown element", kSd, "<anamnestic><x>1</x><sd>1</sd><foo>1</foo></anamnestic>", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        R_RefData data(c.type);
        std::string messages;
        bool ok = load(data, c.xml, &messages);
        expectMessages(ok, messages, c.messages);
    }
}

TEST(RefData, BinaryFormRoundTripsEveryKind) {
    struct Case {
        const char* id;
        int type;
        std::string xml;
    } cases[] = {
        {"sd followed", kSd,
         "<line x=\"1\"><x>100.123456789</x><sd>5</sd></line><line x=\"2\"><x>110</x><sd>7</sd></line>"},
        {"logsd anamnestic", kLogSd, "<anamnestic><x>10</x><sd>0.1</sd></anamnestic>"},
        {"perc anamnestic", kPerc, percentileData("<anamnestic><perc>90 100 110</perc></anamnestic>")},
        {"perc followed", kPerc,
         percentileData(
             "<line x=\"1\"><perc>90 100 110</perc></line><line x=\"2\"><perc>100 110 120</perc></line>")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        R_RefData data(c.type);
        ASSERT_TRUE(load(data, c.xml));
        std::string bytes = toBinary(data);
        EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 17);

        R_RefData back(c.type);
        R_BufferInputStream in(bytes.data(), bytes.size());
        bool ok = true;
        back.readBinary(in, ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(in.remaining(), 0);
        EXPECT_EQ(toBinary(back), bytes);
        EXPECT_EQ(back.isAnamnestic(), data.isAnamnestic());
        EXPECT_EQ(back.isFollowed(), data.isFollowed());

        // Every truncation fails through the ok flag.
        for (size_t n = 0; n < bytes.size(); ++n) {
            R_RefData cut(c.type);
            R_BufferInputStream shortIn(bytes.data(), n);
            bool cutOk = true;
            cut.readBinary(shortIn, cutOk);
            EXPECT_FALSE(cutOk) << "cut at " << n;
        }
    }
}

TEST(RefData, DamagedBinaryCountsFailWithoutHugeAllocation) {
    R_RefData data(kSd);
    ASSERT_TRUE(
        load(data, "<line x=\"1\"><x>100</x><sd>5</sd></line><line x=\"2\"><x>110</x><sd>7</sd></line>"));
    std::string bytes = toBinary(data);
    R_BufferOutputStream huge;
    R_Integer(0x7fffffff).write(huge);
    std::string damaged = bytes;
    damaged.replace(1, huge.data().size(), huge.data());
    R_RefData back(kSd);
    R_BufferInputStream in(damaged.data(), damaged.size());
    bool ok = true;
    back.readBinary(in, ok);
    EXPECT_FALSE(ok);

    // Percentile lists that a load would reject fail the read as well.
    struct ListCase {
        const char* id;
        std::vector<double> percentiles;
    } lists[] = {
        {"one item cannot carry lines", {50}},
        {"decreasing", {50, 3}},
        {"100 has no SD", {50, 100}},
    };
    for (const ListCase& c : lists) {
        SCOPED_TRACE(c.id);
        R_BufferOutputStream listBytes;
        listBytes.putByte(17);
        R_Integer(0).write(listBytes);
        listBytes.putByte(7);
        R_Integer(static_cast<int>(c.percentiles.size())).write(listBytes);
        for (double p : c.percentiles) {
            R_String("P").write(listBytes);
            R_Number(p).write(listBytes);
        }
        listBytes.putByte(16);
        for (size_t i = 0; i < c.percentiles.size(); ++i)
            R_Number(1.0 + static_cast<double>(i)).write(listBytes);
        R_RefData perc(kPerc);
        R_BufferInputStream percIn(listBytes.data().data(), listBytes.data().size());
        ok = true;
        perc.readBinary(percIn, ok);
        EXPECT_FALSE(ok);
    }
}

TEST(RefData, XmlFormLoadsBackTheSameData) {
    R_RefData data(kPerc);
    ASSERT_TRUE(load(data, percentileData("<line x=\"1\"><perc>90 100 110</perc></line>"
                                          "<line x=\"2\"><perc>100 110 120</perc></line>")));
    char buffer[4096];
    R_XMLTextOutputBuffer out(buffer, sizeof buffer);
    data.writeXML(out);
    ASSERT_TRUE(out.isOk());
    R_RefData back(kPerc);
    std::string messages;
    ASSERT_TRUE(load(back, buffer, &messages)) << messages << "\n" << buffer;
    EXPECT_EQ(toBinary(back), toBinary(data));
}

TEST(RefData, DrawingLinesComeFromThePercentilesOrTheFormat) {
    R_RefData perc(kPerc);
    ASSERT_TRUE(load(perc, percentileData("<anamnestic><perc>90 100 110</perc></anamnestic>")));
    R_GraphRefLinesInSD sdLines;
    R_A_ErrorReporter reporter;
    ASSERT_TRUE(sdLines.getList().parseXML(
        "<item value=\"-2\">-2 SD</item><item value=\"0\">0</item><item value=\"2\">+2 SD</item>"
        "<item value=\"3\">+3 SD</item>",
        &reporter));
    EXPECT_EQ(perc.getLineCount(sdLines), 3);
    EXPECT_STREQ(perc.getLineLabel(2, sdLines), "P97");
    EXPECT_EQ(perc.getLineStyle(1, sdLines), 0);
    R_Number v;
    perc.getAnamnesticValue(2, sdLines, v);
    EXPECT_EQ(v.get(), 110.0);

    R_RefData sd(kSd);
    ASSERT_TRUE(
        load(sd, "<line x=\"1\"><x>100</x><sd>5</sd></line><line x=\"2\"><x>110</x><sd>7</sd></line>"));
    EXPECT_EQ(sd.getLineCount(sdLines), 4);
    EXPECT_STREQ(sd.getLineLabel(3, sdLines), "+3 SD");
    sd.getFollowedValue(1, 2, sdLines, v);
    EXPECT_EQ(v.get(), 124.0);
    EXPECT_DEATH(sd.getFollowedValue(1, 4, sdLines, v), "index_line >= 0");
}
