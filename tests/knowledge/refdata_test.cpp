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
// Short names for the data types, also used as type codes in the case tables.
constexpr int kSd = R_RefDataLine::kTypeSd;
constexpr int kLogSd = R_RefDataLine::kTypeLogSd;
constexpr int kPerc = R_RefDataLine::kTypePercentiles;
constexpr int kLms = R_RefDataLine::kTypeLms;
// LMS data with WHO's restricted rule (a case-table code, not a data type).
constexpr int kLmsRestricted = 103;

// The restricted code becomes LMS data with the second constructor flag set; every other code is
// passed on with the flag false.
R_RefData makeData(int type) {
    return R_RefData(type == kLmsRestricted ? kLms : type, type == kLmsRestricted);
}

// Three percentiles, so each perc row in the data must hold exactly three values.
const char* const kPercentileList =
    "<percentiles><list><item value=\"3\">P3</item><item value=\"50\">P50</item>"
    "<item value=\"97\">P97</item></list></percentiles>";

// Puts the percentile list first, ahead of any data, as the load requires.
std::string percentileData(const std::string& lines) { return kPercentileList + lines; }

// The SD score of P97, about 1.880794. This is the spacing of the percentile nodes in SD units.
double sd97() {
    R_Number n(97.0);
    R_Probability::percentileToSd(n);
    return n.get();
}

// Loads data of type from xml; the reporter's messages go to messages.
bool load(R_RefData& data, const std::string& xml, std::string* messages = nullptr) {
    return loadReporting([&](R_XMLErrorReporter* r) { return data.loadXML(xml.c_str(), r); }, messages);
}

// Round trips are compared through these bytes.
std::string toBinary(const R_RefData& data) {
    R_BufferOutputStream out;
    data.writeBinary(out);
    return out.data();
}
}  // namespace

// One table drives all four types in both directions. SD data score (y - x) / sd, so 110 against
// 100 with SD 5 gives 2. Log-SD data take ln(y / x) / sd, so zero and negative values have no
// score. Percentile data interpolate linearly between nodes at -sd97, 0 and +sd97 and extend the
// outer segments, so 105 gives sd97 / 2 and 120 gives 2 × sd97. Scores beyond ±6 are kept in these
// rows.
TEST(RefData, ConvertsValuesAndSdScoresForEveryKind) {
    // Two age lines: x 1 with mean 100 and SD 5, and x 2 with mean 110 and SD 7. At 1.5, mean and
    // SD interpolate to 105 and 6, so 111 scores 1 and the value at -1 is 99. Outside 1..2 there
    // is no result.
    const std::string followedSd =
        "<line x=\"1\"><x>100</x><sd>5</sd></line><line x=\"2\"><x>110</x><sd>7</sd></line>";
    // The same lines in reverse file order give the same results, so lookup does not depend on
    // their order.
    const std::string reversedSd =
        "<line x=\"2\"><x>110</x><sd>7</sd></line><line x=\"1\"><x>100</x><sd>5</sd></line>";
    // At x 1.5 the nodes interpolate to 95, 105 and 115, so 100 scores -sd97 / 2 and the value at
    // 0 is 105.
    const std::string followedPerc = percentileData(
        "<line x=\"1\"><perc>90 100 110</perc></line><line x=\"2\"><perc>100 110 120</perc></line>");
    // With L = 1 the score is (y / M - 1) / S, so 110 scores (1.1 - 1) / 0.05 = 2.
    const std::string lmsNormal = "<anamnestic><l>1</l><m>100</m><s>0.05</s></anamnestic>";
    // With L = 0 the score is ln(y / M) / S, so 10 e^0.2 scores 2.
    const std::string lmsLog = "<anamnestic><l>0</l><m>10</m><s>0.1</s></anamnestic>";
    // L = -1, M = 20, S = 0.1: the value at z is 20 / (1 - 0.1 z).
    const std::string lmsSkewed = "<anamnestic><l>-1</l><m>20</m><s>0.1</s></anamnestic>";
    // at3 and atm3 are the values at +3 and -3; d3 is the step from +2 to +3 and dm3 the step from
    // -3 to -2. Unrestricted LMS data follow the curve above +3. The restricted rule instead
    // continues linearly with these steps outside ±3: at3 + 2 d3 scores 3 + 2 = 5, atm3 - 1.5 dm3
    // scores -4.5, and the value at 10 is at3 + 7 d3.
    const double at3 = 20 / 0.7, d3 = at3 - 20 / 0.8, atm3 = 20 / 1.3, dm3 = 20 / 1.2 - atm3;
    const std::string followedLms =
        "<line x=\"1\"><l>1</l><m>100</m><s>0.05</s></line><line x=\"2\"><l>-1</l><m>120</m><s>0.1</s></line>";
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
        // LMS: L = 1 is the normal distribution, L = 0 the logarithmic one.
        {"lms L=1: score", kLms, lmsNormal, kSdOf, none, 110.0, 2.0},
        {"lms L=1: beyond 6 SD kept", kLms, lmsNormal, kSdOf, none, 140.0, 8.0},
        {"lms L=1: value at -1", kLms, lmsNormal, kValueAt, none, -1.0, 95.0},
        {"lms L=0: score", kLms, lmsLog, kSdOf, none, 10.0 * std::exp(0.2), 2.0},
        {"lms L=0: value at 1", kLms, lmsLog, kValueAt, none, 1.0, 10.0 * std::exp(0.1)},
        {"lms L=-1: score", kLms, lmsSkewed, kSdOf, none, 25.0, 2.0},
        {"lms L=-1: value at -2", kLms, lmsSkewed, kValueAt, none, -2.0, 20.0 / 1.2},
        {"lms: zero value", kLms, lmsSkewed, kSdOf, none, 0.0, none},
        {"lms: negative value", kLms, lmsSkewed, kSdOf, none, -3.0, none},
        {"lms: undefined value", kLms, lmsSkewed, kSdOf, none, none, none},
        // 1 + L*S*z <= 0: the curve has no value there.
        {"lms: no value beyond the curve", kLms, lmsSkewed, kValueAt, none, 10.0, none},
        {"lms: above +3 on the curve", kLms, lmsSkewed, kSdOf, none, at3 + 2 * d3, (20 / (at3 + 2 * d3) - 1) / -0.1},
        {"restricted: above +3", kLmsRestricted, lmsSkewed, kSdOf, none, at3 + 2 * d3, 5.0},
        {"restricted: below -3", kLmsRestricted, lmsSkewed, kSdOf, none, atm3 - 1.5 * dm3, -4.5},
        {"restricted: within 3 on the curve", kLmsRestricted, lmsSkewed, kSdOf, none, 25.0, 2.0},
        {"restricted: exactly 3", kLmsRestricted, lmsSkewed, kSdOf, none, at3, 3.0},
        {"restricted: value at 10", kLmsRestricted, lmsSkewed, kValueAt, none, 10.0, at3 + 7 * d3},
        {"restricted: value at -5", kLmsRestricted, lmsSkewed, kValueAt, none, -5.0, atm3 - 2 * dm3},
        {"restricted: far below kept", kLmsRestricted, lmsSkewed, kSdOf, none, atm3 - 9 * dm3, -12.0},
        // L, M and S interpolated between lines: at 1.5 L = 0, M = 110, S = 0.075.
        {"followed lms: between lines", kLms, followedLms, kSdOf, 1.5, 110.0 * std::exp(0.075), 1.0},
        {"followed lms: value between lines", kLms, followedLms, kValueAt, 1.5, -2.0, 110.0 * std::exp(-0.15)},
        {"followed lms: on a line", kLms, followedLms, kSdOf, 2.0, 120.0, 0.0},
        {"followed lms: outside", kLms, followedLms, kSdOf, 2.5, 120.0, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        R_RefData data = makeData(c.type);
        std::string messages;
        ASSERT_TRUE(load(data, c.xml, &messages)) << messages;
        // out starts defined at 12345, so a case that expects undefined proves the call cleared
        // the result instead of leaving it alone.
        R_Number out(12345.0);
        // The anamnestic calls are used only when the row gives no x and the data are anamnestic.
        // The followed row with an undefined x therefore still goes through followedSd and must
        // yield undefined.
        bool anamnestic = !c.x.isDefined() && data.isAnamnestic();
        // Argument orders differ: followedSd takes x before the value, while followedValueAtSd
        // takes the SD before x.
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
        // Definedness must match before any number is compared.
        ASSERT_EQ(out.isDefined(), c.expected.isDefined());
        if (c.expected.isDefined()) {
            EXPECT_NEAR(out.get(), c.expected.get(), 1e-9);
        }
    }
}

// A single line leaves the data neither anamnestic nor followed. With x_from 1, x_to 2 and mul 12,
// the first x is 18, which is 1.5 × 12. div divides, so 40 becomes 20.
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

// A message expected means the load must fail. The rows cover duplicate ages, a zero SD, and a
// perc row with fewer values than percentiles. They also cover values of the wrong type, mixing
// anamnestic and line data in either order, and a percentile list that is late, repeated,
// unexpected, or not strictly increasing inside 0..100. Bad LMS values close the list. A zero div,
// an unknown element and LMS elements in SD data are all accepted.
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
        // Older codings never read the LMS elements.
        {"lms elements in sd data", kSd, "<anamnestic><x>1</x><sd>1</sd><l>x</l></anamnestic>", {}},
        {"sd in lms data", kLms, "<anamnestic><x>1</x><sd>1</sd></anamnestic>", {"data should be in lms"}},
        {"perc in lms data", kLms, "<anamnestic><perc>1 2 3</perc></anamnestic>", {"percentile values error"}},
        {"lms without s",
         kLms,
         "<anamnestic><l>1</l><m>10</m></anamnestic>",
         {"Undefined numeric value in line.", "anamnestic data load error"}},
        {"bad l", kLms, "<anamnestic><l>a</l><m>10</m><s>0.1</s></anamnestic>", {"l value error"}},
        {"m zero",
         kLms,
         "<anamnestic><l>1</l><m>0</m><s>0.1</s></anamnestic>",
         {"Wrong LMS value.", "Error while processing reference data item."}},
        {"s negative", kLms, "<anamnestic><l>1</l><m>10</m><s>-0.1</s></anamnestic>", {"Wrong LMS value."}},
    };
    // Objects are built with the raw type, so no row here uses the restricted code.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        R_RefData data(c.type);
        std::string messages;
        bool ok = load(data, c.xml, &messages);
        expectMessages(ok, messages, c.messages);
    }
}

// Each kind is written and checked to start with byte 17. It is then read back, consuming every
// byte, and rewritten to the same bytes, keeping the same anamnestic and followed states.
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
        {"lms followed", kLmsRestricted,
         "<line x=\"1\"><l>-0.3521</l><m>3.3464</m><s>0.14602</s></line>"
         "<line x=\"2\"><l>0</l><m>4.4709</m><s>0.13395</s></line>"},
        {"lms anamnestic", kLms, "<anamnestic><l>1</l><m>100</m><s>0.05</s></anamnestic>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        R_RefData data = makeData(c.type);
        ASSERT_TRUE(load(data, c.xml));
        std::string bytes = toBinary(data);
        EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 17);

        R_RefData back = makeData(c.type);
        R_BufferInputStream in(bytes.data(), bytes.size());
        bool ok = true;
        back.readBinary(in, ok);
        ASSERT_TRUE(ok);
        // A remaining count of 0 shows the reader took exactly the bytes the writer produced.
        EXPECT_EQ(in.remaining(), 0);
        EXPECT_EQ(toBinary(back), bytes);
        EXPECT_EQ(back.isAnamnestic(), data.isAnamnestic());
        EXPECT_EQ(back.isFollowed(), data.isFollowed());

        // Every truncation fails through the ok flag.
        for (size_t n = 0; n < bytes.size(); ++n) {
            R_RefData cut = makeData(c.type);
            // n runs from 0 to one short of the full length, so every proper prefix is read,
            // including the empty one.
            R_BufferInputStream shortIn(bytes.data(), n);
            bool cutOk = true;
            cut.readBinary(shortIn, cutOk);
            EXPECT_FALSE(cutOk) << "cut at " << n;
        }
    }
}

// The integer right after the first byte of two-line SD data is overwritten with 0x7fffffff, and
// the read must report failure through ok.
TEST(RefData, DamagedBinaryCountsFailWithoutHugeAllocation) {
    R_RefData data(kSd);
    ASSERT_TRUE(
        load(data, "<line x=\"1\"><x>100</x><sd>5</sd></line><line x=\"2\"><x>110</x><sd>7</sd></line>"));
    std::string bytes = toBinary(data);
    R_BufferOutputStream huge;
    R_Integer(0x7fffffff).write(huge);
    std::string damaged = bytes;
    // The replaced length equals the encoded integer's size, so the string keeps its length.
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
    // Each list here is one the XML load refuses: a single item, a decreasing pair, or one that
    // reaches 100.
    for (const ListCase& c : lists) {
        SCOPED_TRACE(c.id);
        // A hand-built record: byte 17, integer 0, byte 7, the item count, and each item as a
        // label and a value. After these come byte 16 and one number per percentile.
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

// Each data set is written as XML into a 4096-byte buffer, loaded back, and compared by its binary
// form, so any digit lost in writing shows up.
TEST(RefData, XmlFormLoadsBackTheSameData) {
    struct Case {
        int type;
        std::string xml;
    } cases[] = {
        {kPerc, percentileData("<line x=\"1\"><perc>90 100 110</perc></line>"
                               "<line x=\"2\"><perc>100 110 120</perc></line>")},
        {kLms, "<line x=\"1\"><l>-0.3521</l><m>3.3464</m><s>0.14602</s></line>"
               "<line x=\"2\"><l>0</l><m>4.4709</m><s>0.13395</s></line>"},
        // Every digit survives: ages in months, values of more than 6 digits.
        {kSd, "<line x=\"229\" div=\"12\"><x>109.9638123</x><sd>4.123456789</sd></line>"
              "<line x=\"230\" div=\"12\"><x>110.0001</x><sd>4.5</sd></line>"},
    };
    for (const Case& c : cases) {
        R_RefData data(c.type);
        ASSERT_TRUE(load(data, c.xml));
        char buffer[4096];
        R_XMLTextOutputBuffer out(buffer, sizeof buffer);
        data.writeXML(out);
        ASSERT_TRUE(out.isOk());
        // The LMS L value must appear in the text exactly as written in the input.
        if (c.type == kLms) {
            EXPECT_NE(std::string(buffer).find("<l>-0.3521</l>"), std::string::npos) << buffer;
        }
        R_RefData back(c.type);
        std::string messages;
        ASSERT_TRUE(load(back, buffer, &messages)) << messages << "\n" << buffer;
        EXPECT_EQ(toBinary(back), toBinary(data));
    }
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
    // Line index 4 is past the four lines and stops the process.
    EXPECT_DEATH(sd.getFollowedValue(1, 4, sdLines, v), "index_line >= 0");

    // LMS data draw the format's lines, as "sd" data do.
    R_RefData lms(kLms, true);
    ASSERT_TRUE(load(lms, "<line x=\"1\"><l>1</l><m>100</m><s>0.05</s></line>"
                          "<line x=\"2\"><l>-1</l><m>20</m><s>0.1</s></line>"));
    EXPECT_EQ(lms.getLineCount(sdLines), 4);
    EXPECT_STREQ(lms.getLineLabel(0, sdLines), "-2 SD");
    std::vector<R_Number> line;
    lms.getFollowedLine(3, sdLines, line);
    ASSERT_EQ(line.size(), 2u);
    EXPECT_NEAR(line[0].get(), 115.0, 1e-12);
    EXPECT_NEAR(line[1].get(), 20 / 0.7, 1e-12);
    lms.getFollowedValue(1, 1, sdLines, v);
    EXPECT_NEAR(v.get(), 20.0, 1e-12);
}

// The LMS line record: code 16 and L, M and S as three tagged numbers.
TEST(RefData, LmsLineRecordHoldsThreeTaggedNumbers) {
    // The expected bytes are built by hand, so any change to the order or encoding of the record
    // breaks the comparison.
    R_RefData data(kLms);
    ASSERT_TRUE(load(data, "<anamnestic><l>-1</l><m>20</m><s>0.1</s></anamnestic>"));
    R_BufferOutputStream expected;
    expected.putByte(17);
    R_Integer(0).write(expected);
    expected.putByte(16);
    for (double v : {-1.0, 20.0, 0.1}) R_Number(v).write(expected);
    EXPECT_EQ(toBinary(data), expected.data());
}
