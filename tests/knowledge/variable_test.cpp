// Variable definitions: the property flags from their attributes, the checks
// of a loaded definition and the printing of values.
#include <gtest/gtest.h>

#include <string>

#include "r_a_errorreporter.h"
#include "r_bufferinputstream.h"
#include "r_bufferoutputstream.h"
#include "r_variable.h"
#include "r_xmltextoutputbuffer.h"
#include "test_statistics.h"

namespace {

// Built once and shared by every load in this file. HEIGHT is second in the list, so HEIGHT
// definitions load with index 1, and an id outside the list fails to load.
const TestStatistics& stats() {
    static const TestStatistics s{"AGE", "HEIGHT", "SEX_CODE"};
    return s;
}

// A fresh reporter for each call keeps the errors of one load out of the next. Its text is copied
// out only when the caller passes a string.
bool load(R_Variable& v, const std::string& content, std::string* errors = nullptr) {
    R_A_ErrorReporter reporter;
    bool ok = v.LoadXML(content.c_str(), stats(), &reporter);
    if (errors) *errors = reporter.getText();
    return ok;
}

// A minimal HEIGHT definition: the id, a properties element with the given attributes, and a name.
// Callers append further elements after the name.
std::string withProperties(const std::string& attributes) {
    return "<id>HEIGHT</id><properties " + attributes + "/><name>Vyska</name>";
}

}  // namespace

TEST(Variable, PropertiesAttributesGiveTheFlagWord) {
    const struct {
        const char* id;
        const char* attributes;
        int32_t word;  // 0: the load fails with error
        const char* error;
    } cases[] = {
        {"measured-followed-real-both", "type=\"measured\" scope=\"followed\" data=\"real\"",
         0x80 | 0x20 | 0x40 | 0x18, nullptr},
        {"index-anamnestic-list-male", "type=\"index\" scope=\"anamnestic\" data=\"list\" sex=\"male\"",
         0x100 | 0x01 | 0x02 | 0x10, nullptr},
        {"age-female", "type=\"age\" scope=\"followed\" data=\"real\" sex=\"female\"",
         0x200 | 0x20 | 0x40 | 0x08, nullptr},
        {"other-sex-is-both", "type=\"measured\" scope=\"followed\" data=\"real\" sex=\"x\"",
         0x80 | 0x20 | 0x40 | 0x18, nullptr},
        {"type-case", "type=\"Measured\" scope=\"followed\" data=\"real\"", 0, "wrong variable type"},
        {"no-type", "scope=\"followed\" data=\"real\"", 0, "wrong variable type"},
        {"bad-scope", "type=\"measured\" scope=\"visit\" data=\"real\"", 0, "wrong variable scope"},
        {"bad-data", "type=\"measured\" scope=\"followed\" data=\"int\"", 0, "wrong variable data type"},
    };
    // The expected words combine one bit per attribute: measured 0x80, index 0x100, age 0x200;
    // followed 0x20, anamnestic 0x01; real 0x40, list 0x02; male 0x10, female 0x08. A missing or
    // unknown sex gives both sex bits, 0x18, while the type value is case-sensitive, so Measured
    // fails.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        R_Variable v;
        std::string content = withProperties(c.attributes);
        // A list variable loads only with at least two items, so list cases get two. Failing cases
        // have word 0 and get none.
        if (c.word & R_Variable::kList)
            content += "<values><list><item value=\"1\">a</item><item value=\"2\">b</item></list></values>";
        std::string errors;
        bool ok = load(v, content, &errors);
        if (c.error) {
            EXPECT_FALSE(ok);
            EXPECT_NE(errors.find(c.error), std::string::npos) << errors;
            // Besides the specific text, every failure also reports the general message for the
            // variable.
            EXPECT_NE(errors.find("Error while processing variable."), std::string::npos) << errors;
        } else {
            ASSERT_TRUE(ok) << errors;
            EXPECT_EQ(v.getProperties(), c.word);
            EXPECT_EQ(v.getIndex(), 1);
        }
    }
}

// Sex code 0 passes both definitions. The male-only one refuses code 1 but accepts code 2.
TEST(Variable, SexCodesMatchTheSexFlags) {
    R_Variable both, boys;
    ASSERT_TRUE(load(both, withProperties("type=\"measured\" scope=\"followed\" data=\"real\"")));
    ASSERT_TRUE(
        load(boys, withProperties("type=\"measured\" scope=\"followed\" data=\"real\" sex=\"male\"")));
    EXPECT_TRUE(both.isOfSex(0));
    EXPECT_TRUE(both.isOfSex(1));
    EXPECT_TRUE(boys.isOfSex(0));
    EXPECT_FALSE(boys.isOfSex(1));
    EXPECT_TRUE(boys.isOfSex(2));
}

// Each case names a text expected somewhere in the reporter's output. A null text means the load
// must succeed.
TEST(Variable, LoadChecksTheDefinition) {
    const struct {
        const char* id;
        std::string content;
        const char* error;
    } cases[] = {
        {"no-name", "<id>HEIGHT</id><properties type=\"measured\" scope=\"followed\" data=\"real\"/>",
         "No properties/name defined."},
        {"second-name",
         withProperties("type=\"measured\" scope=\"followed\" data=\"real\"") + "<name>B</name>",
         "double defined name"},
        {"second-precision",
         withProperties("type=\"measured\" scope=\"followed\" data=\"real\"") +
             "<precision>1</precision><precision>1</precision>",
         "double defined precision"},
        {"bad-precision",
         withProperties("type=\"measured\" scope=\"followed\" data=\"real\"") + "<precision>x</precision>",
         "precision load error"},
        {"list-one-item",
         withProperties("type=\"measured\" scope=\"followed\" data=\"list\"") +
             "<values><list><item value=\"1\">a</item></list></values>",
         "No list items."},
        {"items-in-real",
         withProperties("type=\"measured\" scope=\"followed\" data=\"real\"") +
             "<values><list><item value=\"1\">a</item><item value=\"2\">b</item></list></values>",
         "List items in real variable definition."},
        {"unknown-id",
         "<id>WEIGHT</id><properties type=\"measured\" scope=\"followed\" data=\"real\"/><name>W</name>",
         "Variable identification does notch match pre-scan."},
        {"xyref-twice",
         withProperties("type=\"measured\" scope=\"followed\" data=\"real\"") +
             "<xyref><xvar>AGE</xvar><yvar>HEIGHT</yvar></xyref><xyref><avar>AGE</avar></xyref>",
         "double defined xyref"},
        {"unknown-element",
         withProperties("type=\"measured\" scope=\"followed\" data=\"real\"") + "<help>x</help>", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        R_Variable v;
        std::string errors;
        bool ok = load(v, c.content, &errors);
        // An unknown element such as help is skipped without an error.
        if (!c.error) {
            EXPECT_TRUE(ok) << errors;
            continue;
        }
        EXPECT_FALSE(ok);
        EXPECT_NE(errors.find(c.error), std::string::npos) << errors;
    }
}

// An empty unit does not count as a first definition, so the second one is taken rather than
// reported as double defined.
TEST(Variable, SecondUnitAfterAnEmptyOneIsAccepted) {
    R_Variable v;
    std::string errors;
    ASSERT_TRUE(load(
        v,
        withProperties("type=\"measured\" scope=\"followed\" data=\"real\"") + "<unit></unit><unit>cm</unit>",
        &errors))
        << errors;
    EXPECT_EQ(v.getUnit().str(), "cm");
}

TEST(Variable, FormatValuePrintsByPrecisionUnitAndList) {
    R_Variable real, list, plain;
    // real rounds to its precision of 0.1 and accepts [30, 250): the minimum is closed and the
    // maximum open.
    ASSERT_TRUE(load(
        real, withProperties("type=\"measured\" scope=\"followed\" data=\"real\"") +
                  "<unit>cm</unit><precision>0.1</precision>"
                  "<values><interval><min>30</min><max boundary=\"open\">250</max></interval></values>"));
    // list has no unit, so its item text comes out alone even when withUnit is set.
    ASSERT_TRUE(load(list, withProperties("type=\"measured\" scope=\"anamnestic\" data=\"list\"") +
                               "<values><list><item value=\"1\">chlapec</item><item value=\"2\">d\xec"
                               "v\xe8"
                               "e</item></list></values>"));
    // plain has neither a unit nor a precision.
    ASSERT_TRUE(load(plain, withProperties("type=\"index\" scope=\"followed\" data=\"real\"")));
    const struct {
        const char* id;
        const R_Variable& v;
        R_Number value;
        bool withUnit;
        const char* text;
    } cases[] = {
        {"rounded", real, R_Number(102.345), false, "102.3"},
        {"with-unit", real, R_Number(102.345), true, "102.3 cm"},
        {"rounded-up", real, R_Number(99.96), false, "100.0"},
        {"at-closed-minimum", real, R_Number(30.0), true, "30.0 cm"},
        {"below-interval", real, R_Number(29.9), true, ""},
        {"at-open-maximum", real, R_Number(250.0), true, ""},
        {"undefined", real, R_Number(), true, ""},
        {"list-item", list, R_Number(2.0), true,
         "d\xec"
         "v\xe8"
         "e"},
        {"list-outside-interval", list, R_Number(3.0), false, ""},
        {"list-between-items", list, R_Number(1.5), false, ""},
        {"no-precision", plain, R_Number(1.0 / 3.0), true, "0.333333"},
    };
    // Worked cases: 102.345 at precision 0.1 gives 102.3, and 99.96 gives 100.0. Values outside
    // the interval, undefined values and list values that match no item all print as empty text.
    // Without a precision, 1/3 prints as 0.333333.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(c.v.formatValue(c.value, c.withUnit), c.text);
    }
    // A list variable's interval spans its item values, both ends closed.
    EXPECT_TRUE(list.getInterval().contains(R_Number(1.0)));
    EXPECT_TRUE(list.getInterval().contains(R_Number(2.0)));
}

// A calculated variable with every optional part is written and read back. It must give the same
// fields and, when written again, the same bytes.
TEST(Variable, BinaryFormRoundTrips) {
    R_Variable v;
    ASSERT_TRUE(load(v, withProperties("type=\"calculated\" scope=\"followed\" data=\"real\"") +
                            "<method><compute if=\"age gt 2\">height:sd</compute></method><unit>cm</unit>"
                            "<precision>0.5</precision><helpid>h1</helpid>"
                            "<xyref><xvar>AGE</xvar><yvar>HEIGHT</yvar></xyref>"));
    R_BufferOutputStream out;
    v.WriteBinary(out);
    R_BufferInputStream in(out.data().data(), out.data().size());
    bool ok = true;
    R_Variable back;
    back.ReadBinary(1, in, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(back.getProperties(), v.getProperties());
    EXPECT_EQ(back.getName().str(), "Vyska");
    EXPECT_EQ(back.getHelpId().str(), "h1");
    EXPECT_EQ(back.getUnit().str(), "cm");
    // The if condition is kept in the stored form @A>2, not as the XML text age gt 2.
    EXPECT_EQ(back.getMethods().Method(0).str(), "@A>2");
    // HEIGHT is the yvar of the xyref, not its xvar.
    EXPECT_TRUE(back.isYOfXYRef());
    EXPECT_FALSE(back.isXOfXYRef());
    R_BufferOutputStream again;
    back.WriteBinary(again);
    EXPECT_EQ(again.data(), out.data());
}

// A record built by hand: code, flags, name and an empty string, followed by a methods part.
// ReadBinary must report the failure through ok, which starts out true.
TEST(Variable, BinaryReadFailsOnAnInvalidMethodsRecord) {
    R_BufferOutputStream out;
    out.putByte(R_Variable::kRecordCode);
    R_Integer(R_Variable::kCalculated | R_Variable::kFollowed | R_Variable::kIndex).write(out);
    R_String("n").write(out);
    R_String("").write(out);
    out.putByte(6);
    out.putByte(0);  // methods not ok
    R_BufferInputStream in(out.data().data(), out.data().size());
    bool ok = true;
    R_Variable v;
    v.ReadBinary(0, in, ok);
    EXPECT_FALSE(ok);
}

// The output of WriteXML is compared byte for byte and then loaded again.
TEST(Variable, WriteXmlWritesTheDefinitionBack) {
    R_Variable v;
    ASSERT_TRUE(
        load(v, withProperties("type=\"measured\" scope=\"followed\" data=\"real\"") +
                    "<unit>cm</unit><precision>0.1</precision><helpid>h</helpid>"
                    "<values><interval><min>30</min><max boundary=\"open\">250</max></interval></values>"
                    "<xyref><xvar>age</xvar><yvar>height</yvar></xyref>"));
    char buffer[1024];
    R_XMLTextOutputBuffer out(buffer, sizeof buffer);
    // The xyref ids, given in lower case, come back as the upper-case ids of the statistics. The
    // minimum is written with an explicit closed boundary.
    v.WriteXML(out, stats());
    ASSERT_TRUE(out.isOk());
    // No "sex" for both sexes, no help identifier.
    EXPECT_EQ(std::string(buffer),
              "<id>HEIGHT</id><properties type=\"measured\" scope=\"followed\" data=\"real\" />"
              "<name>Vyska</name><values><interval><min boundary=\"closed\">30</min>"
              "<max boundary=\"open\">250</max></interval></values><unit>cm</unit><precision>0.1</precision>"
              "<xyref><xvar>AGE</xvar><yvar>HEIGHT</yvar></xyref>");
    R_Variable back;
    std::string errors;
    ASSERT_TRUE(load(back, buffer, &errors)) << errors;
    EXPECT_EQ(back.getProperties(), v.getProperties());
    EXPECT_TRUE(back.getXYRef().equals(v.getXYRef()));
    // The reloaded interval still ends open at 250: 249.99 rounds to 250.0 and prints, while 250
    // itself prints nothing.
    EXPECT_EQ(back.formatValue(R_Number(249.99), true), "250.0 cm");
    EXPECT_EQ(back.formatValue(R_Number(250.0), true), "");
    // The help id was not written, so the reloaded copy has none.
    EXPECT_EQ(back.getHelpId().str(), "");
}
