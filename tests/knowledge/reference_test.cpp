// Growth references: the XML load with its messages, matching by sex and age,
// granularity variants and the binary form; x/y variables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "knowledge_test_support.h"
#include "r_bufferinputstream.h"
#include "r_bufferoutputstream.h"
#include "r_filestatistics.h"
#include "r_reference.h"
#include "r_xmltextoutputbuffer.h"

namespace {
// Statistics naming the variables AGE (0), HEIGHT (1) and BIRTHWEIGHT (2).
R_FileStatistics makeStatistics() {
    R_BufferOutputStream out;
    out.putByte(R_FileStatistics::kRecordCode);
    R_Integer(3).write(out);
    R_Integer(0).write(out);
    R_Integer(0).write(out);
    R_String("test.xml").write(out);
    R_String("test").write(out);
    for (const char* id : {"AGE", "HEIGHT", "BIRTHWEIGHT"}) R_String(id).write(out);
    R_FileStatistics stats;
    R_BufferInputStream in(out.data().data(), out.data().size());
    bool ok = true;
    stats.ReadBinary(in, ok);
    EXPECT_TRUE(ok);
    return stats;
}

// The variable names here differ in case from the statistics (AGE, HEIGHT), yet the loaded pair
// still equals heightForAge(), so names are matched regardless of case.
const char* const kXYRef = "<xyref><xvar>age</xvar><yvar>Height</yvar></xyref>";
// Two SD lines, at x = 0 and x = 3; a reference built on them gets the kSd flag and followed data.
const char* const kData =
    "<data type=\"sd\"><line x=\"0\"><x>50</x><sd>2</sd></line>"
    "<line x=\"3\"><x>95</x><sd>4</sd></line></data>";

// L, M and S at x = 0 and x = 3, spliced into an lms data element by the tests that need one.
const char* const kLmsLines =
    "<line x=\"0\"><l>-1</l><m>20</m><s>0.1</s></line><line x=\"3\"><l>0.5</l><m>30</m><s>0.12</s></line>";

// Parts go in the order name, sex, xyref, age, data, variants; passing an empty sex or age string
// leaves that element out entirely.
std::string refXml(const std::string& sex, const std::string& age, const std::string& variants = "") {
    return "<name>Height boys</name>" + sex + kXYRef + age + kData + variants;
}

const std::string kBoys = "<sex sex=\"male\"/>";
const std::string kAge0to3 = "<age><interval><min>0</min><max>3</max></interval></age>";

// The statistics are built once and shared by every load; messages, when given, receive whatever
// the load reported.
bool load(R_Reference& ref, const std::string& xml, std::string* messages = nullptr) {
    static const R_FileStatistics stats = makeStatistics();
    return loadReporting([&](R_XMLErrorReporter* r) { return ref.LoadXML(xml.c_str(), &stats, r); },
                         messages);
}

// AGE (0) as x and HEIGHT (1) as y; the -1 leaves the remaining slot unset, as the
// x-and-anamnestic test shows getY() returning -1 when no yvar is given.
R_XYVar heightForAge() {
    R_XYVar xy;
    xy.set(0, 1, -1);
    return xy;
}

// The binary bytes serve as the equality key for whole references in the round-trip checks.
std::string toBinary(const R_Reference& ref) {
    R_BufferOutputStream out;
    ref.WriteBinary(out);
    return out.data();
}
}  // namespace

TEST(Reference, LoadsItsPartsFromXml) {
    R_Reference ref;
    std::string messages;
    ASSERT_TRUE(load(ref, refXml(kBoys, kAge0to3), &messages)) << messages;
    EXPECT_EQ(ref.getName().str(), "Height boys");
    EXPECT_TRUE(ref.getXYVar().equals(heightForAge()));
    EXPECT_TRUE(ref.getData().isFollowed());
    // The flag word joins the sex bit with the data kind read from the data type attribute.
    EXPECT_EQ(ref.getFlags().get(), R_Reference::kBoys | R_Reference::kSd);
    EXPECT_EQ(ref.getVariantCount(), 0);
    // With no variants the default is -1; once variants exist but none is marked default, the
    // default becomes 0 (see ChoosesVariants).
    EXPECT_EQ(ref.getDefaultVariant(), -1);
}

// Sex codes are 0 for boys, 1 for girls and 2 for unknown; a reference without a sex element
// matches none of them.
TEST(Reference, MatchesBySexAgeAndVariables) {
    R_Reference boys0to3, girlsAllAges, noSex;
    ASSERT_TRUE(load(boys0to3, refXml(kBoys, kAge0to3)));
    ASSERT_TRUE(load(girlsAllAges, refXml("<sex sex=\"female\"/>", "")));
    ASSERT_TRUE(load(noSex, refXml("", "")));
    R_XYVar other;
    other.set(0, 2, -1);
    const R_Number none;
    struct Case {
        const char* id;
        const R_Reference& ref;
        int sex;
        R_Number age;
        R_XYVar xy;
        bool expected;
    } cases[] = {
        {"boy inside", boys0to3, 0, 1.5, heightForAge(), true},
        {"boy at closed end", boys0to3, 0, 3.0, heightForAge(), true},
        {"boy beyond", boys0to3, 0, 3.01, heightForAge(), false},
        {"girl", boys0to3, 1, 1.5, heightForAge(), false},
        {"unknown sex", boys0to3, 2, 1.5, heightForAge(), false},
        {"other variables", boys0to3, 0, 1.5, other, false},
        {"undefined age with interval", boys0to3, 0, none, heightForAge(), false},
        {"undefined age without interval", girlsAllAges, 1, none, heightForAge(), true},
        {"any age without interval", girlsAllAges, 1, 250.0, heightForAge(), true},
        {"boy without interval", girlsAllAges, 0, 1.0, heightForAge(), false},
        {"no sex element, boy", noSex, 0, 1.0, heightForAge(), false},
        {"no sex element, girl", noSex, 1, 1.0, heightForAge(), false},
        {"no sex element, unknown sex", noSex, 2, 1.0, heightForAge(), false},
    };
    // The age interval is closed, so 3.0 matches and 3.01 does not; an undefined age matches only
    // a reference that has no age interval.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(c.ref.matches(c.sex, c.age, c.xy), c.expected);
    }
}

// matchesStrict asks that the whole age range lie inside the reference's interval, so both ends
// must be defined even when the reference covers all ages.
TEST(Reference, MatchesStrictlyOnlyWholeAgeRanges) {
    R_Reference boys0to3, girlsAllAges;
    ASSERT_TRUE(load(boys0to3, refXml(kBoys, kAge0to3)));
    ASSERT_TRUE(load(girlsAllAges, refXml("<sex sex=\"female\"/>", "")));
    const R_Number none;
    struct Case {
        const char* id;
        const R_Reference& ref;
        int sex;
        R_Number from, to;
        bool expected;
    } cases[] = {
        {"inside", boys0to3, 0, 0.5, 2.9, true},
        {"whole interval", boys0to3, 0, 0.0, 3.0, true},
        {"beyond the end", boys0to3, 0, 0.5, 3.1, false},
        {"undefined end", boys0to3, 0, 0.5, none, false},
        {"undefined start", boys0to3, 0, none, 2.0, false},
        {"wrong sex", boys0to3, 1, 0.5, 2.9, false},
        {"no interval", girlsAllAges, 1, 0.5, 12.0, true},
        {"no interval, undefined end", girlsAllAges, 1, 0.5, none, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(c.ref.matchesStrict(c.sex, R_Interval(c.from, c.to), heightForAge()), c.expected);
    }
}

// The variant's step of 0 is what draws "Wrong X granularity values."
TEST(Reference, XmlErrorsAreReported) {
    const std::string variant =
        "<granularity><variant><xaxe from=\"0\" to=\"3\" step=\"0\"/></variant></granularity>";
    struct Case {
        const char* id;
        std::string xml;
        std::vector<std::string> messages;
    } cases[] = {
        {"boys and girls",
         refXml(kBoys + "<sex sex=\"female\"/>", kAge0to3),
         {"duplicate sex definition", "Error while processing reference"}},
        {"boys twice", refXml(kBoys + kBoys, kAge0to3), {}},
        {"unknown sex", refXml("<sex sex=\"boy\"/>", kAge0to3), {"unrecognized sex"}},
        {"no sex element", refXml("", kAge0to3), {}},
        {"no data", "<name>x</name>" + kBoys + kXYRef, {"No data defined"}},
        {"no name", kBoys + kXYRef + kData, {"Name not defined"}},
        {"empty name", "<name> </name>" + kBoys + kXYRef + kData, {"reference name not defined"}},
        {"duplicate data", refXml(kBoys, kAge0to3) + kData, {"duplicate data"}},
        {"unknown data type",
         "<name>x</name>" + kBoys + kXYRef + "<data type=\"lmsx\"></data>",
         {"unknown reference data type"}},
        {"restricted sd data",
         "<name>x</name>" + kBoys + kXYRef +
             "<data type=\"sd\" restricted=\"yes\"><anamnestic><x>1</x><sd>1</sd></anamnestic></data>",
         {"restricted rule needs lms data"}},
        {"unknown restricted value",
         "<name>x</name>" + kBoys + kXYRef + "<data type=\"lms\" restricted=\"1\">" + kLmsLines + "</data>",
         {"unknown restricted value"}},
        {"bad data",
         "<name>x</name>" + kBoys + kXYRef + "<data type=\"sd\"><anamnestic><x>1</x></anamnestic></data>",
         {"data load error"}},
        {"bad age",
         refXml(kBoys, "<age><interval><min>5</min><max>1</max></interval></age>"),
         {"Invalid interval definition (min > max).", "age load error"}},
        {"unknown variable",
         "<name>x</name>" + kBoys + "<xyref><xvar>WEIGHT</xvar></xyref>" + kData,
         {"wrong x variable", "x-y definition load error"}},
        {"all three variables",
         "<name>x</name>" + kBoys +
             "<xyref><xvar>AGE</xvar><yvar>HEIGHT</yvar><avar>BIRTHWEIGHT</avar></xyref>" + kData,
         {"Both anamnestic and followed reference index.",
          "Error while processing X-Y variable definition."}},
        {"bad variant",
         refXml(kBoys, kAge0to3, variant),
         {"Wrong X granularity values.", "granularity load error"}},
    };
    // Each case loads into a fresh reference, so no state carries over from an earlier case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        R_Reference ref;
        std::string messages;
        bool ok = load(ref, c.xml, &messages);
        expectMessages(ok, messages, c.messages);
    }
}

// The variant has no step and the load fails, yet the variant still counts as one.
TEST(Reference, FailedVariantIsStillCounted) {
    R_Reference ref;
    EXPECT_FALSE(
        load(ref, refXml(kBoys, kAge0to3,
                         "<granularity><variant><xaxe from=\"0\" to=\"3\"/></variant></granularity>")));
    EXPECT_EQ(ref.getVariantCount(), 1);
}

// An anamnestic variable may stand in for y: x = AGE (0), a = BIRTHWEIGHT (2), and y stays -1.
TEST(Reference, XYVarWithXAndAnamnesticOnlyLoads) {
    R_Reference ref;
    std::string messages;
    EXPECT_TRUE(load(
        ref, "<name>x</name>" + kBoys + "<xyref><xvar>AGE</xvar><avar>BIRTHWEIGHT</avar></xyref>" + kData,
        &messages))
        << messages;
    EXPECT_EQ(ref.getXYVar().getX(), 0);
    EXPECT_EQ(ref.getXYVar().getA(), 2);
    EXPECT_EQ(ref.getXYVar().getY(), -1);
}

// Variant a covers x 0..3 and y 40..110, b covers x 0..18 with no y axis, and c, marked default,
// covers y 40..200.
TEST(Reference, ChoosesVariants) {
    const std::string a =
        "<variant><xaxe from=\"0\" to=\"3\" step=\"1\"/><yaxe from=\"40\" to=\"110\" step=\"10\"/></variant>";
    const std::string b = "<variant><xaxe from=\"0\" to=\"18\" step=\"1\" small=\"0.5\"/></variant>";
    const std::string c = "<variant type=\"default\"><yaxe from=\"40\" to=\"200\" step=\"10\"/></variant>";
    R_Reference none, marked;
    ASSERT_TRUE(load(none, refXml(kBoys, kAge0to3, "<granularity>" + a + b + a + "</granularity>")));
    ASSERT_TRUE(load(marked, refXml(kBoys, kAge0to3, "<granularity>" + a + b + c + "</granularity>")));
    // The repeated a still counts, giving three variants, and with none marked the default falls
    // to the first.
    EXPECT_EQ(none.getVariantCount(), 3);
    EXPECT_EQ(none.getDefaultVariant(), 0);
    EXPECT_EQ(marked.getDefaultVariant(), 2);
    // The first covering variant wins: x 1..2 fits a at index 0, x 1..10 fits only b, and -1 lies
    // below every axis, giving -1.
    EXPECT_EQ(marked.findVariantCoveringX(1, 2), 0);
    EXPECT_EQ(marked.findVariantCoveringX(1, 10), 1);
    EXPECT_EQ(marked.findVariantCoveringX(-1, 10), -1);
    // y 50..150 reaches past a's 110, so only c fits; y 50..100 fits both a and c, and the lower
    // index 0 is returned.
    EXPECT_EQ(marked.findVariantCoveringY(50, 150), 2);
    EXPECT_EQ(marked.findVariantCoveringY(50, 100), 0);
}

namespace {
// The XML form of ref loads again into the same reference (compared in the
// binary form).
void expectXmlReadsBack(const R_Reference& ref) {
    static const R_FileStatistics stats = makeStatistics();
    // The XML must fit in this fixed buffer; isOk() going false would show that it did not.
    char buffer[8192];
    R_XMLTextOutputBuffer out(buffer, sizeof buffer);
    ref.WriteXML(out, stats);
    ASSERT_TRUE(out.isOk());
    R_Reference back;
    std::string messages;
    // On failure the messages and the XML text are printed together to show what did not load.
    ASSERT_TRUE(load(back, buffer, &messages)) << messages << "\n" << buffer;
    EXPECT_EQ(toBinary(back), toBinary(ref));
}
}  // namespace

TEST(Reference, BinaryAndXmlFormsRoundTrip) {
    R_Reference ref;
    const std::string variants =
        "<granularity><variant><xaxe from=\"0\" to=\"3\" step=\"1\"/></variant>"
        "<variant type=\"default\"><yaxe from=\"40\" to=\"110\" step=\"10\" "
        "small=\"2\"/></variant></granularity>";
    ASSERT_TRUE(load(ref, refXml(kBoys, kAge0to3, variants)));
    std::string bytes = toBinary(ref);
    ASSERT_EQ(static_cast<unsigned char>(bytes[0]), 21);

    R_Reference back;
    R_BufferInputStream in(bytes.data(), bytes.size());
    bool ok = true;
    back.ReadBinary(in, ok);
    ASSERT_TRUE(ok);
    // Reading must consume the stream exactly, leaving no trailing bytes.
    EXPECT_EQ(in.remaining(), 0);
    EXPECT_EQ(toBinary(back), bytes);
    EXPECT_EQ(back.getDefaultVariant(), 1);
    // Age 2.0 lies inside 0..3, so the read-back reference still matches boys' height for age.
    EXPECT_TRUE(back.matches(0, R_Number(2.0), heightForAge()));

    // Every strict prefix, from no bytes up to one byte short, must clear the ok flag rather than
    // leave a partly read reference passing as whole.
    for (size_t n = 0; n < bytes.size(); ++n) {
        R_Reference cut;
        R_BufferInputStream shortIn(bytes.data(), n);
        bool cutOk = true;
        cut.ReadBinary(shortIn, cutOk);
        EXPECT_FALSE(cutOk) << "cut at " << n;
    }

    expectXmlReadsBack(ref);
}

// LMS data, with and without WHO's restricted rule: the flags, the rule in
// the scores, and both stored forms.
TEST(Reference, LmsDataCarryTheRestrictedRuleThroughBothForms) {
    const std::string head = "<name>Weight boys</name>" + kBoys + kXYRef + kAge0to3;
    // Only the "yes" value turns the rule on; an absent attribute and "no" both leave it off.
    for (const char* rule : {"", " restricted=\"no\"", " restricted=\"yes\""}) {
        SCOPED_TRACE(rule);
        bool restricted = std::string(rule).find("yes") != std::string::npos;
        R_Reference ref;
        std::string messages;
        ASSERT_TRUE(load(ref, head + "<data type=\"lms\"" + rule + ">" + kLmsLines + "</data>", &messages))
            << messages;
        EXPECT_EQ(ref.getFlags().get(),
                  R_Reference::kBoys | R_Reference::kLms | (restricted ? R_Reference::kRestricted : 0));
        // At x = 0 (L = -1, M = 20, S = 0.1) the value 2 SD beyond the 3 SD
        // value lies at 5 SD by the rule, at 4.51 SD on the curve.
        double at3 = 20 / 0.7, at2 = 20 / 0.8, y = at3 + 2 * (at3 - at2);
        R_Number sd;
        ref.getData().followedSd(sd, R_Number(0.0), R_Number(y));
        ASSERT_TRUE(sd.isDefined());
        EXPECT_NEAR(sd.get(), restricted ? 5.0 : (20 / y - 1) / -0.1, 1e-12);

        std::string bytes = toBinary(ref);
        R_Reference back;
        R_BufferInputStream in(bytes.data(), bytes.size());
        bool ok = true;
        back.ReadBinary(in, ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(toBinary(back), bytes);
        EXPECT_EQ(back.getFlags().get(), ref.getFlags().get());
        R_Number backSd;
        back.getData().followedSd(backSd, R_Number(0.0), R_Number(y));
        // Exact equality, since the binary form must carry L, M, S and the flags unchanged.
        EXPECT_EQ(backSd.get(), sd.get());
        expectXmlReadsBack(ref);
    }
}

// Both a reference with no age element and one with 0..3 must write XML that loads back to the
// same binary form.
TEST(Reference, XmlFormOfAReferenceForAllAgesLoadsAgain) {
    // Found by fuzzing: an empty age interval was written, which fails to load.
    for (const std::string& age : {std::string(), kAge0to3}) {
        SCOPED_TRACE(age);
        R_Reference ref;
        ASSERT_TRUE(load(ref, refXml(kBoys, age)));
        expectXmlReadsBack(ref);
    }
}

TEST(Reference, DamagedBinaryFailsThroughTheOkFlag) {
    R_Reference ref;
    ASSERT_TRUE(load(
        ref, refXml(kBoys, kAge0to3,
                    "<granularity><variant><xaxe from=\"0\" to=\"3\" step=\"1\"/></variant></granularity>")));
    std::string bytes = toBinary(ref);
    // The variant count sits right before the last variant's mark and record.
    const size_t variantBytes = 5 + 1 + 3 * 10 + 5 * 2;  // mark, code, 3 defined and 5 undefined cells
    size_t countAt = bytes.size() - variantBytes - 5;
    // The low value byte follows the type code, which is why a count of 1 reads as 1 at countAt +
    // 1.
    ASSERT_EQ(static_cast<unsigned char>(bytes[countAt]), 2);      // integer type code
    ASSERT_EQ(static_cast<unsigned char>(bytes[countAt + 1]), 1);  // one variant
    struct Case {
        const char* id;
        int32_t count;
    } cases[] = {{"huge", 0x7fffffff}, {"negative", -1}, {"one too many", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        std::string damaged = bytes;
        R_BufferOutputStream patch;
        R_Integer(c.count).write(patch);
        // The five bytes of the count are overwritten in place, so the length of the damaged
        // stream matches the original.
        damaged.replace(countAt, 5, patch.data());
        R_Reference back;
        R_BufferInputStream in(damaged.data(), damaged.size());
        bool ok = true;
        back.ReadBinary(in, ok);
        EXPECT_FALSE(ok);
    }
    // A flag word that names no data kind.
    std::string noKind = bytes;
    // The flags follow one code byte and the name string, 3 + 11 bytes for "Height boys", so they
    // start at 15.
    size_t flagsAt = 1 + 3 + ref.getName().length();
    ASSERT_EQ(static_cast<unsigned char>(noKind[flagsAt]), 2);
    noKind[flagsAt + 1] = 1;  // boys only
    R_Reference back;
    R_BufferInputStream in(noKind.data(), noKind.size());
    bool ok = true;
    back.ReadBinary(in, ok);
    EXPECT_FALSE(ok);
    // WHO's restricted rule on data that are not LMS.
    std::string restrictedSd = bytes;
    // The binary read rejects the restricted bit on SD data, just as the XML load reports
    // "restricted rule needs lms data".
    restrictedSd[flagsAt + 1] = static_cast<char>(R_Reference::kBoys | R_Reference::kSd | R_Reference::kRestricted);
    R_Reference restricted;
    R_BufferInputStream restrictedIn(restrictedSd.data(), restrictedSd.size());
    ok = true;
    restricted.ReadBinary(restrictedIn, ok);
    EXPECT_FALSE(ok);
}
