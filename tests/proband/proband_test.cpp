// Proband records: values by variable name, record order and occasions, and
// the binary and XML forms, also under a knowledge base that differs.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kb_fixture.h"
#include "r_a_errorreporter.h"
#include "r_bufferoutputstream.h"
#include "r_bufferinputstream.h"
#include "r_file.h"
#include "r_proband.h"
#include "r_xmltextoutput.h"

namespace {

// A knowledge base that fails to load marks the test as failed with the parser's errors. The file
// is still returned, so the test runs on and fails further at its own checks.
std::unique_ptr<R_File> loadKnowledge(const std::string& text, const std::string& name) {
    auto file = std::make_unique<R_File>();
    std::string errors;
    EXPECT_TRUE(kbtest::loadXmlText(*file, text, &errors, name)) << errors;
    return file;
}

// Each test gets a fresh knowledge base from the minimal XML, so probands of one test never share
// state with another's.
class ProbandTest : public ::testing::Test {
protected:
    void SetUp() override { kb = loadKnowledge(kbtest::minimalXml(), "minimal.xml"); }
    std::unique_ptr<R_File> kb;
};

// The XML is written into a buffer of 8192 chars, and `bytes` receives its length. The string
// takes exactly that many chars, so it does not rely on a terminating zero.
std::string xmlOf(const R_Proband& p) {
    std::vector<char> buffer(8192);
    size_t bytes = 0;
    EXPECT_TRUE(p.writeXMLBuffer(buffer.data(), &bytes, buffer.size()));
    return std::string(buffer.data(), bytes);
}

}  // namespace

// Sex 2 reads as undefined, and setSex(7) falls back to 2. Variable names are found without regard
// to case: "mother_height" is anamnestic and "weight" is followed variable 1. HEIGHT is followed
// variable 0 in the tests below, and HEIGHT_SD is no followed variable.
TEST_F(ProbandTest, NewProbandHasOneValuePerMeasuredVariable) {
    R_Proband p(*kb);
    EXPECT_EQ(p.getSex(), 2);
    EXPECT_FALSE(p.isSexDefined());
    EXPECT_EQ(p.getRecordCount(), 0);
    EXPECT_TRUE(p.isAnamnesticVar("mother_height"));
    EXPECT_FALSE(p.isAnamnesticVar("HEIGHT"));
    EXPECT_EQ(p.findFollowedVar("weight"), 1);
    EXPECT_FALSE(p.isFollowedVar("HEIGHT_SD"));
    p.setSex(1);
    EXPECT_EQ(p.getSex(), 1);
    p.setSex(7);
    EXPECT_EQ(p.getSex(), 2);
}

TEST_F(ProbandTest, ValuesOutsideTheValidIntervalAreStoredUndefined) {
    R_Proband p(*kb);
    R_Number out;
    p.setAnamnesticValue("MOTHER_HEIGHT", R_Number(165.0));
    p.getAnamnesticValue("mother_height", out);
    EXPECT_TRUE(out.equals(165.0));
    p.setAnamnesticValue("MOTHER_HEIGHT", R_Number(250.0));
    p.getAnamnesticValue("MOTHER_HEIGHT", out);
    EXPECT_FALSE(out.isDefined());
    p.setAnamnesticValue("NOSUCH", R_Number(1.0));  // ignored
    p.getAnamnesticValue("NOSUCH", out);
    EXPECT_FALSE(out.isDefined());

    // The first record of a proband always gets index 0.
    int r = p.addRecord(R_Number(3.0), R_Date());
    ASSERT_EQ(r, 0);
    p.setFollowedValue(r, "HEIGHT", R_Number(95.0));
    p.setFollowedValue(r, "WEIGHT", R_Number(14.2));
    EXPECT_TRUE(p.getFollowedValue(r, 0).equals(95.0));
    // A height of 20 lies outside HEIGHT's interval, so it replaces 95 with an undefined value.
    // WEIGHT, at index 1, keeps 14.2.
    p.setFollowedValue(r, "HEIGHT", R_Number(20.0));
    EXPECT_FALSE(p.getFollowedValue(r, 0).isDefined());
    EXPECT_TRUE(p.getFollowedValue(r, 1).equals(14.2));
}

TEST_F(ProbandTest, AddRecordFindsTheSameOccasionOrInsertsInOrder) {
    // Two consecutive days whose ages, rounded to three decimals, lie closer
    // than the occasion tolerance.
    R_Date dob(1, 1, 2000);
    R_Date day1, day2;
    // The search stops once day2 is set. Days run only to 27, so day + 1 is always a valid date in
    // any month.
    for (int month = 1; month <= 12 && !day2.isDefined(); ++month) {
        for (int day = 1; day < 28 && !day2.isDefined(); ++day) {
            R_Date a(day, month, 2003), b(day + 1, month, 2003);
            R_Number ageA, ageB;
            a.decimalYearsSince(dob, ageA);
            b.decimalYearsSince(dob, ageB);
            if (ageB.get() - ageA.get() < 0.0027) day1 = a, day2 = b;
        }
    }
    ASSERT_TRUE(day2.isDefined());

    // One call of addRecord, and the record index it must return.
    struct Add {
        double age;  // negative: undefined
        R_Date date;
        int expected;
    };
    // For ages within tolerance, 3.502 returns the existing record 0, while 3.503 makes a second
    // record. Among ages, younger goes first: 2.0 is inserted before 5.0, and 3.0 lands between
    // them at 1. Equal dates give one record. Consecutive days stay two records although their
    // ages lie within tolerance, so the dates decide. Reversed, the earlier day is inserted at 0.
    const struct {
        const char* id;
        R_Date dob;
        std::vector<Add> adds;
        int count;
    } cases[] = {
        {"ages-within-tolerance",
         R_Date(),
         {{3.5, R_Date(), 0}, {3.502, R_Date(), 0}, {3.503, R_Date(), 1}},
         2},
        {"younger-goes-first", R_Date(), {{5.0, R_Date(), 0}, {2.0, R_Date(), 0}, {3.0, R_Date(), 1}}, 3},
        {"same-date", dob, {{-1, R_Date(3, 4, 2004), 0}, {-1, R_Date(3, 4, 2004), 0}}, 1},
        {"consecutive-days", dob, {{-1, day1, 0}, {-1, day2, 1}}, 2},
        {"consecutive-days-reversed", dob, {{-1, day2, 0}, {-1, day1, 0}}, 2},
        // Before birth: no age even when one is given; ordered by date alone.
        {"date-before-birth", dob, {{-1, R_Date(1, 6, 2001), 0}, {0.5, R_Date(1, 6, 1999), 0}}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        R_Proband p(*kb);
        p.setDOB(c.dob);
        for (size_t i = 0; i < c.adds.size(); ++i) {
            SCOPED_TRACE(i);
            R_Number age;
            // A negative age in the table leaves the R_Number undefined.
            if (c.adds[i].age >= 0) age.set(c.adds[i].age);
            EXPECT_EQ(p.addRecord(age, c.adds[i].date), c.adds[i].expected);
        }
        EXPECT_EQ(p.getRecordCount(), c.count);
    }
    // An age given together with a date before birth is dropped, while the date is kept.
    R_Proband p(*kb);
    p.setDOB(dob);
    p.addRecord(R_Number(0.5), R_Date(1, 6, 1999));
    EXPECT_FALSE(p.getRecordAge(0).isDefined());
    EXPECT_EQ(p.getRecordDate(0), R_Date(1, 6, 1999));
}

TEST_F(ProbandTest, SetDobRecomputesAgesAndSetRecordTimeReorders) {
    R_Proband p(*kb);
    int a = p.addRecord(R_Number(1.0), R_Date(1, 1, 2002));
    int b = p.addRecord(R_Number(2.0), R_Date(1, 1, 2003));
    ASSERT_EQ(a, 0);
    ASSERT_EQ(b, 1);
    // setDOB recomputes the age of every record that has a date. The ages 1.0 and 2.0 given at
    // addRecord are replaced.
    p.setDOB("1.1.2000");
    // 731 and 1096 days at 365.25 days a year, rounded to three decimals.
    EXPECT_TRUE(p.getRecordAge(0).equals(2.001));
    EXPECT_TRUE(p.getRecordAge(1).equals(3.001));
    p.setRecordComment(1, "later");
    // Moving record 1 to 1.1.2001 puts it before record 0's 2002, so it returns index 0. Its
    // comment moves with it. Its age becomes 366 / 365.25 = 1.00205, which rounds to 1.002.
    EXPECT_EQ(p.setRecordTime(1, R_Number(), R_Date(1, 1, 2001)), 0);
    EXPECT_EQ(p.getRecordComment(0).str(), "later");
    EXPECT_TRUE(p.getRecordAge(0).equals(1.002));
    p.removeRecord(0);
    EXPECT_EQ(p.getRecordCount(), 1);
    // A record index out of range is ignored.
    p.setRecordComment(5, "ignored");
}

namespace {

// The id and the comment hold bytes above 0x7F, and the comment also holds `"`, `<` and `&`, which
// XML must escape. The first record has only a date, so its age comes from the birth date: 1096
// days, or 3.001. The second record has only an age.
void fillSample(R_Proband& p) {
    p.setId("Nov\xe1k \x8akoda");
    p.setDOB("12.3.2001");
    p.setSex(1);
    p.setAnamnesticValue("MOTHER_HEIGHT", R_Number(168.0));
    int r = p.addRecord(R_Number(), R_Date(12, 3, 2004));
    p.setFollowedValue(r, "HEIGHT", R_Number(96.5));
    p.setFollowedValue(r, "WEIGHT", R_Number(14.25));
    p.setRecordComment(r, "a\"b<c&d \xe8\xf8\x9e\xfd\xe1\xed\xe9");
    r = p.addRecord(R_Number(5.25), R_Date());
    p.setFollowedValue(r, "WEIGHT", R_Number(18.0));
}

// Mirrors fillSample. Record 1 has no date and no HEIGHT, so only its WEIGHT is defined.
void expectSample(const R_Proband& p) {
    EXPECT_EQ(p.getId().str(), "Nov\xe1k \x8akoda");
    EXPECT_EQ(p.getDOB(), R_Date(12, 3, 2001));
    EXPECT_EQ(p.getSex(), 1);
    R_Number v;
    p.getAnamnesticValue("MOTHER_HEIGHT", v);
    EXPECT_TRUE(v.equals(168.0));
    ASSERT_EQ(p.getRecordCount(), 2);
    EXPECT_TRUE(p.getRecordAge(0).equals(3.001));  // 1096 days
    EXPECT_EQ(p.getRecordComment(0).str(), "a\"b<c&d \xe8\xf8\x9e\xfd\xe1\xed\xe9");
    EXPECT_TRUE(p.getFollowedValue(0, 0).equals(96.5));
    EXPECT_TRUE(p.getFollowedValue(0, 1).equals(14.25));
    EXPECT_TRUE(p.getRecordAge(1).equals(5.25));
    EXPECT_FALSE(p.getRecordDate(1).isDefined());
    EXPECT_FALSE(p.getFollowedValue(1, 0).isDefined());
    EXPECT_TRUE(p.getFollowedValue(1, 1).equals(18.0));
}

}  // namespace

TEST_F(ProbandTest, XmlFormRoundTripsEveryCharacterOfTheComment) {
    R_Proband p(*kb);
    fillSample(p);
    std::string xml = xmlOf(p);
    R_Proband back(*kb);
    ASSERT_TRUE(back.readXML(xml.c_str())) << xml;
    expectSample(back);
    // The same content wrapped in its "proband" element reads too.
    R_Proband wrapped(*kb);
    // Writing the wrapped read gives the same text, so writeXMLBuffer emits the content without
    // the enclosing "proband" element.
    ASSERT_TRUE(wrapped.readXML(("<proband>" + xml + "</proband>").c_str()));
    expectSample(wrapped);
    EXPECT_EQ(xmlOf(wrapped), xml);
}

TEST_F(ProbandTest, StoredRecordsReadBackInTheirOrderWhenAgesAndDatesDisagree) {
    // Found by fuzzing: without a birth date, records ordered by age and by
    // date can form a cycle, and each save and load turned the visits around.
    const char* xml =
        "<info sex=\"male\"/><data><record date=\"1.6.2003\" age=\"0\"></record>"
        "<record date=\"1.1.2003\" age=\"2\"></record><record date=\"1.2.2003\"></record></data>";
    R_Proband p(*kb);
    ASSERT_TRUE(p.readXML(xml));
    ASSERT_EQ(p.getRecordCount(), 3);
    const R_Date dates[] = {R_Date(1, 6, 2003), R_Date(1, 1, 2003), R_Date(1, 2, 2003)};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(p.getRecordDate(i), dates[i]) << i;
    std::string written = xmlOf(p);
    R_Proband back(*kb);
    ASSERT_TRUE(back.readXML(written.c_str()));
    EXPECT_EQ(xmlOf(back), written);
    std::vector<char> bytes(4096);
    size_t n = 0;
    ASSERT_TRUE(p.writeBinaryBuffer(bytes.data(), n, bytes.size()));
    R_Proband fromBinary(*kb);
    ASSERT_TRUE(fromBinary.readBinaryBuffer(bytes.data(), n));
    // The binary form must yield the same records in the same order as the XML form.
    EXPECT_EQ(xmlOf(fromBinary), written);
}

TEST_F(ProbandTest, XmlReadFailuresLeaveTheProbandCleared) {
    const struct {
        const char* id;
        const char* text;
    } cases[] = {
        {"no-sex", "<info id=\"x\" dob=\"1.1.2000\"/><data/>"},
        {"record-without-time", "<info sex=\"male\"/><data><record comment=\"c\"></record></data>"},
        {"record-not-closed", "<info sex=\"male\"/><data><record age=\"1\"></data>"},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        R_Proband p(*kb);
        // The sample is filled first, so each failing read must also remove what was there before.
        fillSample(p);
        EXPECT_FALSE(p.readXML(c.text));
        EXPECT_EQ(p.getRecordCount(), 0);
        EXPECT_EQ(p.getId().str(), "");
        EXPECT_FALSE(p.isSexDefined());
    }
    R_Proband p(*kb);
    // A null text is refused.
    EXPECT_FALSE(p.readXML(nullptr));
}

// A value element without its variable names nothing: it is skipped and
// counted (its reader says so), and the rest of the child loads (a failed
// load would block every save of the whole database).
TEST_F(ProbandTest, AValueWithoutItsVariableIsSkippedAndTheRestLoads) {
    R_Proband p(*kb);
    // One value without its variable sits at data level and one inside the record. Both are
    // counted, and the named values beside them still load.
    ASSERT_TRUE(p.readXML("<info sex=\"male\"/><data><val>12</val><val var=\"MOTHER_HEIGHT\">165</val>"
                          "<record age=\"1\"><val>3</val><val var=\"HEIGHT\">75</val></record></data>"));
    EXPECT_EQ(p.getUnnamedCount(), 2);
    R_Number mother, height;
    p.getAnamnesticValue("MOTHER_HEIGHT", mother);
    EXPECT_EQ(mother.get(), 165);
    ASSERT_EQ(p.getRecordCount(), 1);
    p.getFollowedValue(0, "HEIGHT", height);
    EXPECT_EQ(height.get(), 75);
    // The next read counts afresh.
    ASSERT_TRUE(p.readXML("<info sex=\"male\"/><data><val var=\"MOTHER_HEIGHT\">165</val></data>"));
    EXPECT_EQ(p.getUnnamedCount(), 0);
}

TEST_F(ProbandTest, BinaryFormRoundTrips) {
    R_Proband p(*kb);
    fillSample(p);
    std::vector<unsigned char> buffer(4096);
    size_t written = 0;
    ASSERT_TRUE(p.writeBinaryBuffer(buffer.data(), written, buffer.size()));
    // The binary form begins with the proband's type code.
    EXPECT_EQ(buffer[0], R_Proband::kTypeCode);
    R_Proband back(*kb);
    ASSERT_TRUE(back.readBinaryBuffer(buffer.data(), written));
    expectSample(back);
    // A buffer one byte short fails the read, and the proband is cleared.
    EXPECT_FALSE(back.readBinaryBuffer(buffer.data(), written - 1));
    EXPECT_EQ(back.getRecordCount(), 0);
    // A buffer too small, and a proband without sex, are refused.
    EXPECT_FALSE(p.writeBinaryBuffer(buffer.data(), written, 10));
    EXPECT_EQ(written, 0u);
    R_Proband noSex(*kb);
    EXPECT_FALSE(noSex.writeBinaryBuffer(buffer.data(), written, buffer.size()));
    char text[64] = "x";
    size_t bytes = 1;
    // A proband without sex writes no XML. The buffer is left as an empty string with 0 bytes.
    EXPECT_FALSE(noSex.writeXMLBuffer(text, &bytes, sizeof text));
    EXPECT_EQ(bytes, 0u);
    EXPECT_EQ(text[0], 0);
}

TEST_F(ProbandTest, BinaryReadUnderAKnowledgeBaseLackingAVariableKeepsItsValuesAside) {
    R_Proband p(*kb);
    fillSample(p);
    R_BufferOutputStream out;
    // Written once, the same bytes are read under each knowledge base that lacks one variable.
    p.writeBinary(out);
    for (const char* missing : {"WEIGHT", "MOTHER_HEIGHT"}) {
        SCOPED_TRACE(missing);
        auto other =
            loadKnowledge(kbtest::withoutVariable(missing), std::string("without_") + missing + ".xml");
        R_Proband q(*other);
        R_BufferInputStream in(out.data().data(), out.data().size());
        bool ok = true;
        q.readBinary(in, ok);
        ASSERT_TRUE(ok);
        // Every byte is consumed, so the values of the unknown variable are read past rather than
        // left in the stream.
        EXPECT_EQ(in.remaining(), 0);
        ASSERT_EQ(q.getRecordCount(), 2);
        R_Number v;
        q.getFollowedValue(0, "HEIGHT", v);
        EXPECT_TRUE(v.equals(96.5));
        q.getFollowedValue(1, "WEIGHT", v);
        EXPECT_EQ(v.isDefined(), std::string(missing) != "WEIGHT");
        q.getAnamnesticValue("MOTHER_HEIGHT", v);
        EXPECT_EQ(v.isDefined(), std::string(missing) != "MOTHER_HEIGHT");
        EXPECT_EQ(q.getRecordComment(0).str(), "a\"b<c&d \xe8\xf8\x9e\xfd\xe1\xed\xe9");
        // The missing variable's values are kept aside and written back: read
        // under the first knowledge base again, nothing was lost.
        EXPECT_EQ(q.getKeptCount(), std::string(missing) == "WEIGHT" ? 2 : 1);
        for (bool xml : {false, true}) {
            SCOPED_TRACE(xml ? "XML" : "binary");
            R_Proband back(*kb);
            if (xml) {
                std::vector<char> buffer(8192);
                size_t bytes = 0;
                ASSERT_TRUE(q.writeXMLBuffer(buffer.data(), &bytes, buffer.size()));
                ASSERT_TRUE(back.readXML(std::string(buffer.data(), bytes).c_str()));
            } else {
                R_BufferOutputStream again;
                q.writeBinary(again);
                ASSERT_TRUE(back.readBinaryBuffer(again.data().data(), again.data().size()));
            }
            expectSample(back);
            // Read under the original knowledge base, every kept value finds its variable again,
            // so none stays aside.
            EXPECT_EQ(back.getKeptCount(), 0);
        }
    }
}

TEST_F(ProbandTest, StoredValuesOutsideTheRangeAreKeptAsideUntilAValidValueReplacesThem) {
    R_Proband p(*kb);
    ASSERT_TRUE(p.readXML("<info sex=\"female\"/><data><val var=\"MOTHER_HEIGHT\">250</val>"
                          "<val var=\"BIRTH_WEIGHT\">9.5</val><record age=\"3\"><val var=\"HEIGHT\">300</val>"
                          "<val var=\"WEIGHT\">14.5</val></record></data>"));
    // Out of evaluation: the values read as undefined.
    R_Number v;
    p.getAnamnesticValue("MOTHER_HEIGHT", v);
    EXPECT_FALSE(v.isDefined());
    EXPECT_FALSE(p.getFollowedValue(0, 0).isDefined());
    EXPECT_TRUE(p.getFollowedValue(0, 1).equals(14.5));
    // Three values are kept: MOTHER_HEIGHT 250 and HEIGHT 300 lie out of range, and BIRTH_WEIGHT
    // is unknown. The valid WEIGHT 14.5 is held normally.
    EXPECT_EQ(p.getKeptCount(), 3);
    const std::string stored = xmlOf(p);
    EXPECT_EQ(stored,
              "<info sex=\"female\" /><data><val var=\"MOTHER_HEIGHT\">250</val><val var=\"BIRTH_WEIGHT\">9.5</val>"
              "<record age=\"3\"><val var=\"HEIGHT\">300</val><val var=\"WEIGHT\">14.5</val></record></data>")
        << stored;
    // Clearing a value (a form that did not show it) keeps it; an invalid
    // entry keeps it too; a valid value takes its place.
    p.setFollowedValue(0, "HEIGHT", R_Number());
    // 400 is out of range, so the kept value 250 stays.
    p.setAnamnesticValue("MOTHER_HEIGHT", R_Number(400.0));
    EXPECT_EQ(xmlOf(p), stored);
    p.setFollowedValue(0, "HEIGHT", R_Number(95.0));
    p.setAnamnesticValue("MOTHER_HEIGHT", R_Number(160.0));
    // Only the unknown BIRTH_WEIGHT stays kept once MOTHER_HEIGHT and HEIGHT have valid values.
    EXPECT_EQ(p.getKeptCount(), 1);
    // The new value is written where the kept one stood, before BIRTH_WEIGHT.
    EXPECT_NE(xmlOf(p).find("<val var=\"MOTHER_HEIGHT\">160</val><val var=\"BIRTH_WEIGHT\">9.5</val>"),
              std::string::npos);
    EXPECT_NE(xmlOf(p).find("<val var=\"HEIGHT\">95</val>"), std::string::npos);
    // clear also discards the kept values.
    p.clear();
    EXPECT_EQ(p.getKeptCount(), 0);
}

TEST_F(ProbandTest, BinaryReadBoundsDamagedNameTableCounts) {
    // A proband whose anamnestic name table claims 0x7fffffff names but holds one. The read must
    // fail at the end of the data rather than try to take that many names.
    R_BufferOutputStream out;
    out.putByte(R_Proband::kTypeCode);
    R_String("id").write(out);
    R_Date().write(out);
    R_Integer(1).write(out);
    R_Integer(0x7fffffff).write(out);  // anamnestic name count
    R_String("MOTHER_HEIGHT").write(out);
    R_BufferInputStream in(out.data().data(), out.data().size());
    bool ok = true;
    R_Proband p(*kb);
    p.readBinary(in, ok);
    EXPECT_FALSE(ok);
}

TEST_F(ProbandTest, AssignCopiesAcrossKnowledgeBasesByName) {
    // WEIGHT is unknown to the copy's knowledge base, while HEIGHT and the comments are copied by
    // variable name.
    auto other = loadKnowledge(kbtest::withoutVariable("WEIGHT"), "without_weight.xml");
    R_Proband source(*kb);
    fillSample(source);
    R_Proband copy(*other);
    EXPECT_TRUE(copy.assign(source));
    EXPECT_EQ(copy.getRecordCount(), 2);
    R_Number v;
    copy.getFollowedValue(0, "HEIGHT", v);
    EXPECT_TRUE(v.equals(96.5));
    EXPECT_EQ(copy.getRecordComment(0).str(), source.getRecordComment(0).str());
    // WEIGHT, unknown to the copy's knowledge base, travels aside.
    EXPECT_EQ(copy.getKeptCount(), 2);
    R_Proband back(*kb);
    // Assigning back restores the whole sample, and the two WEIGHT values find their variable
    // again.
    EXPECT_TRUE(back.assign(copy));
    expectSample(back);
    EXPECT_EQ(back.getKeptCount(), 0);
}

TEST_F(ProbandTest, StoredFormsKeepTwoMeasurementsThatAMoveBroughtToOneDate) {
    // A measurement whose date is corrected onto the date of another one
    // stays a measurement of its own; reading the stored forms back must not
    // merge the two and lose the values of one of them.
    R_Proband p(*kb);
    p.setDOB("1.1.2020");
    p.setSex(0);
    int a = p.addRecord(R_Number(), R_Date(1, 3, 2021));
    p.setFollowedValue(a, "HEIGHT", R_Number(80.0));
    p.setRecordComment(a, "first");
    int b = p.addRecord(R_Number(), R_Date(1, 6, 2021));
    p.setFollowedValue(b, "WEIGHT", R_Number(11.0));
    p.setRecordComment(b, "second");
    // Record b is moved onto a's date. The proband still holds two records, each with its own
    // values and comment.
    p.setRecordTime(b, R_Number(), R_Date(1, 3, 2021));
    ASSERT_EQ(p.getRecordCount(), 2);

    std::vector<unsigned char> buffer(4096);
    size_t written = 0;
    ASSERT_TRUE(p.writeBinaryBuffer(buffer.data(), written, buffer.size()));
    R_Proband fromBinary(*kb);
    ASSERT_TRUE(fromBinary.readBinaryBuffer(buffer.data(), written));
    R_Proband fromXml(*kb);
    std::string xml = xmlOf(p);
    ASSERT_TRUE(fromXml.readXML(xml.c_str())) << xml;

    // Both stored forms are compared, record by record at the same index, with the proband they
    // were written from.
    for (const R_Proband* back : {&fromBinary, &fromXml}) {
        SCOPED_TRACE(back == &fromBinary ? "binary" : "xml");
        ASSERT_EQ(back->getRecordCount(), 2);
        for (int r = 0; r < 2; ++r) {
            R_Number height, weight;
            back->getFollowedValue(r, "HEIGHT", height);
            back->getFollowedValue(r, "WEIGHT", weight);
            R_Number wantHeight, wantWeight;
            p.getFollowedValue(r, "HEIGHT", wantHeight);
            p.getFollowedValue(r, "WEIGHT", wantWeight);
            EXPECT_EQ(back->getRecordComment(r).str(), p.getRecordComment(r).str());
            EXPECT_EQ(height.isDefined(), wantHeight.isDefined());
            EXPECT_EQ(weight.isDefined(), wantWeight.isDefined());
        }
    }
}
