// The bundled knowledge base, as the build leaves it next to the program:
// both forms load, hold the same variables and references, and convert the
// same ages and values to the same SD scores (and back).
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "kb_tool_support.h"
#include "r_a_errorreporter.h"
#include "r_file.h"
#include "r_refdata.h"
#include "r_reference.h"
#include "r_supertextfactory.h"
#include "r_variable.h"

namespace {

class BundledKnowledgeBase : public ::testing::Test {
protected:
    void SetUp() override {
        R_A_ErrorReporter reporter;
        ASSERT_TRUE(xml.LoadXML(kbtool::bundledXml(), &reporter)) << reporter.getText();
        ASSERT_TRUE(binary.ReadBinary(kbtool::bundledBinary()));
    }
    R_File xml{&R_SuperTextFactory::instance()}, binary{&R_SuperTextFactory::instance()};
};

// Ages in years across 0 to 19, both sides of the joins (24 and 61 months)
// and the ends of the references, and a few beyond them.
const double kAges[] = {-0.01, 0,      0.01,   0.25,    0.5,  1,     1.5,     1.999, 2,    2.001,
                        3.3,   4.9,    5.081,  5.082,   5.08, 5.084, 5.08334, 6.25,  9.99, 10,
                        10.01, 10.083, 10.084, 12.5,    15,   18.5,  19,      19.083, 19.084, 25};
const char* const kVariables[] = {"HEIGHT", "WEIGHT", "BMI", "HEAD_CIRC"};

}  // namespace

TEST_F(BundledKnowledgeBase, BothFormsHoldTheSameVariablesAndReferences) {
    ASSERT_EQ(xml.getStatistics().getVarCount(), binary.getStatistics().getVarCount());
    ASSERT_EQ(xml.getStatistics().getRefCount(), binary.getStatistics().getRefCount());
    EXPECT_EQ(xml.getStatistics().getRefCount(), 12);
    for (int i = 0; i < xml.getStatistics().getVarCount(); ++i) {
        EXPECT_STREQ(xml.getStatistics().getVarId(i), binary.getStatistics().getVarId(i));
        EXPECT_EQ(xml.getVariable(i).getProperties(), binary.getVariable(i).getProperties());
    }
    for (int i = 0; i < xml.getStatistics().getRefCount(); ++i) {
        EXPECT_EQ(xml.getReference(i).getName().str(), binary.getReference(i).getName().str());
        EXPECT_EQ(xml.getReference(i).getFlags().get(), binary.getReference(i).getFlags().get());
    }
    EXPECT_EQ(xml.getAgeVariableIndex(), binary.getAgeVariableIndex());
}

TEST_F(BundledKnowledgeBase, BothFormsGiveTheSameSdScoresAndValues) {
    int compared = 0;
    for (const char* id : kVariables) {
        int var = xml.getStatistics().findVar(id);
        ASSERT_GE(var, 0) << id;
        const R_XYVar& xy = xml.getVariable(var).getXYRef();
        for (int sex = 0; sex < 2; ++sex) {
            for (double age : kAges) {
                SCOPED_TRACE(std::string(id) + " sex " + std::to_string(sex) + " age " + std::to_string(age));
                int fromXml = xml.findReference(sex, R_Number(age), xy);
                ASSERT_EQ(fromXml,
                          binary.findReference(sex, R_Number(age), binary.getVariable(var).getXYRef()));
                if (fromXml < 0) continue;
                const R_RefData& a = xml.getReference(fromXml).getData();
                const R_RefData& b = binary.getReference(fromXml).getData();
                R_Number median;
                a.followedValueAtSd(median, R_Number(0.0), R_Number(age));
                ASSERT_TRUE(median.isDefined());
                for (int k = -6; k <= 6; ++k) {
                    R_Number value(median.get() * (1.0 + 0.06 * k)), sdA, sdB, backA, backB;
                    a.followedSd(sdA, R_Number(age), value);
                    b.followedSd(sdB, R_Number(age), value);
                    ASSERT_EQ(sdA.isDefined(), sdB.isDefined()) << value.get();
                    if (!sdA.isDefined()) continue;
                    EXPECT_EQ(sdA.get(), sdB.get()) << value.get();
                    a.followedValueAtSd(backA, sdA, R_Number(age));
                    b.followedValueAtSd(backB, sdB, R_Number(age));
                    ASSERT_TRUE(backA.isDefined() && backB.isDefined());
                    EXPECT_EQ(backA.get(), backB.get());
                    EXPECT_NEAR(backA.get(), value.get(), 1e-9 * value.get());
                    ++compared;
                }
            }
        }
    }
    EXPECT_GT(compared, 1000);
}

TEST_F(BundledKnowledgeBase, AgesOutsideEveryReferenceFindNone) {
    for (const char* id : {"HEIGHT", "WEIGHT", "BMI", "HEAD_CIRC", "WEIGHT_FOR_HEIGHT"}) {
        SCOPED_TRACE(id);
        const R_XYVar& xy = xml.getVariable(xml.getStatistics().findVar(id)).getXYRef();
        for (int sex = 0; sex < 2; ++sex) {
            EXPECT_LT(xml.findReference(sex, R_Number(-0.01), xy), 0);
            EXPECT_LT(xml.findReference(sex, R_Number(19.084), xy), 0);
            EXPECT_LT(binary.findReference(sex, R_Number(19.084),
                                           binary.getVariable(binary.getStatistics().findVar(id)).getXYRef()),
                      0);
        }
    }
}

// The bundled knowledge base, texts included, converts between both forms: the
// XML written from the binary form holds every digit of the reference data, so
// it converts back to the very same binary form.
TEST_F(BundledKnowledgeBase, ConvertsBothWaysWithItsTexts) {
    const R_KnowledgeTextFactory* texts = &R_SuperTextFactory::instance();
    R_TestTempDir dir;
    ASSERT_GT(xml.getStatistics().getTextCount(), 0);
    EXPECT_EQ(binary.getStatistics().getTextCount(), xml.getStatistics().getTextCount());
    ASSERT_TRUE(binary.WriteXML(dir.file("first.xml")));
    R_File first(texts), second(texts);
    R_A_ErrorReporter reporter;
    ASSERT_TRUE(first.LoadXML(dir.file("first.xml"), &reporter)) << reporter.getText();
    ASSERT_TRUE(first.WriteXML(dir.file("second.xml")));
    ASSERT_TRUE(second.LoadXML(dir.file("second.xml"), &reporter)) << reporter.getText();
    EXPECT_EQ(readWholeFile(dir.file("second.xml")), readWholeFile(dir.file("first.xml")));
    ASSERT_TRUE(first.WriteBinary(dir.file("first.dat")));
    ASSERT_TRUE(second.WriteBinary(dir.file("second.dat")));
    EXPECT_EQ(readWholeFile(dir.file("second.dat")), readWholeFile(dir.file("first.dat")));
    EXPECT_TRUE(readWholeFile(dir.file("first.dat")) == readWholeFile(kbtool::bundledBinary()));
    EXPECT_EQ(first.findText("GROWTH_EVALUATION"), xml.findText("GROWTH_EVALUATION"));
}

// Every reference, at random x between and on its lines and at values from -7
// to +7 SD (WHO's restricted rule beyond +-3): both forms give the same scores.
TEST_F(BundledKnowledgeBase, EveryReferenceScoresAlikeInBothFormsAcrossItsRange) {
    std::mt19937 random(32);
    std::uniform_real_distribution<double> unit(0, 1), score(-7, 7);
    long compared = 0;
    for (int r = 0; r < xml.getStatistics().getRefCount(); ++r) {
        const R_RefData& a = xml.getReference(r).getData();
        const R_RefData& b = binary.getReference(r).getData();
        SCOPED_TRACE(xml.getReference(r).getName().str());
        ASSERT_EQ(a.getXCount(), b.getXCount());
        double first = a.getX(0).get(), last = a.getX(a.getXCount() - 1).get();
        for (int i = 0; i < 2000; ++i) {
            // Every fourth x on a line, the others anywhere in the range.
            R_Number x(i % 4 ? first + unit(random) * (last - first)
                             : a.getX(static_cast<int>(unit(random) * a.getXCount())).get());
            R_Number z(score(random)), value, valueB, sdA, sdB;
            a.followedValueAtSd(value, z, x);
            b.followedValueAtSd(valueB, z, x);
            ASSERT_TRUE(value.isDefined() && valueB.isDefined()) << x.get() << " " << z.get();
            EXPECT_EQ(value.get(), valueB.get());
            a.followedSd(sdA, x, value);
            b.followedSd(sdB, x, value);
            ASSERT_TRUE(sdA.isDefined() && sdB.isDefined());
            EXPECT_EQ(sdA.get(), sdB.get());
            EXPECT_NEAR(sdA.get(), z.get(), 1e-9);
            ++compared;
        }
    }
    EXPECT_EQ(compared, 2000L * xml.getStatistics().getRefCount());
}

// Every reference holds a line for every row of its WHO tables, up to the last
// one, in both forms: the references' texts (far longer than the reader's
// 8192-byte buffer) are read whole.
TEST_F(BundledKnowledgeBase, EveryTableRowIsALineInBothForms) {
    struct Case {
        const char* var;
        double firstAge;  // of the reference's age range
        int lines;        // table rows of one sex
        double firstX, lastX;
    } cases[] = {
        {"HEIGHT", 0, 1857 + 169, 0, 229 / 12.0},  // days 0..1856, months 61..229
        {"WEIGHT", 0, 1857 + 61, 0, 121 / 12.0},   // days 0..1856, months 61..121
        {"BMI", 0, 1857 + 169, 0, 229 / 12.0},
        {"HEAD_CIRC", 0, 1857, 0, 5.081},  // the age of a visit on day 1856
        {"WEIGHT_FOR_HEIGHT", 0, 651, 45, 110},  // lying length 45..110 cm by 0.1
        {"WEIGHT_FOR_HEIGHT", 2, 551, 65, 120},  // standing height 65..120 cm by 0.1
    };
    for (const R_File* file : {&xml, &binary}) {
        int found = 0;
        for (int r = 0; r < file->getStatistics().getRefCount(); ++r) {
            const R_Reference& ref = file->getReference(r);
            const char* var = file->getStatistics().getVarId(ref.getXYVar().getY());
            for (const Case& c : cases) {
                if (std::string(var) != c.var || ref.getAge().getMin().get() != c.firstAge) continue;
                SCOPED_TRACE(std::string(file == &xml ? "XML " : "binary ") + ref.getName().str());
                ++found;
                const R_RefData& data = ref.getData();
                ASSERT_EQ(data.getXCount(), c.lines);
                EXPECT_EQ(data.getX(0).get(), c.firstX);
                EXPECT_EQ(data.getX(c.lines - 1).get(), c.lastX);
            }
        }
        EXPECT_EQ(found, 12);
    }
}
