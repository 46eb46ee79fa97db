// A knowledge base written by the build before LMS data existed (growth
// references for weight, BMI and weight for length/height in "percentiles"
// with 7 nodes, a few lines each): both forms still load, give the same SD
// scores as that build did, and are written back byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "kb_tool_support.h"
#include "r_a_errorreporter.h"
#include "r_file.h"
#include "r_refdata.h"
#include "r_reference.h"
#include "r_supertextfactory.h"

namespace {

class PreviousKnowledgeBase : public ::testing::Test {
protected:
    const std::string xmlPath = kbtool::dataPath("sevennode_kb.xml");
    const std::string binaryPath = kbtool::dataPath("sevennode_kb.dat");
    R_File xml{&R_SuperTextFactory::instance()}, binary{&R_SuperTextFactory::instance()};

    void SetUp() override {
        R_A_ErrorReporter reporter;
        ASSERT_TRUE(xml.LoadXML(xmlPath, &reporter)) << reporter.getText();
        ASSERT_TRUE(binary.ReadBinary(binaryPath));
    }
    int findReference(const R_File& file, const std::string& name) const {
        for (int i = 0; i < file.getStatistics().getRefCount(); ++i)
            if (file.getReference(i).getName().str() == name) return i;
        ADD_FAILURE() << "no reference " << name;
        return 0;
    }
};

}  // namespace

TEST_F(PreviousKnowledgeBase, BothFormsAreWrittenBackByteForByte) {
    R_TestTempDir dir;
    ASSERT_TRUE(binary.WriteBinary(dir.file("b.dat")));
    EXPECT_TRUE(readWholeFile(dir.file("b.dat")) == readWholeFile(binaryPath));
    ASSERT_TRUE(xml.WriteXML(dir.file("x.xml")));
    EXPECT_TRUE(readWholeFile(dir.file("x.xml")) == readWholeFile(xmlPath));
}

TEST_F(PreviousKnowledgeBase, SdScoresAreThoseOfThePreviousBuild) {
    // Scores that the previous build gave. Its XML form holds 6 digits of
    // each value, its binary form all of them, so the two differ slightly.
    struct Case {
        const char* reference;  // Windows-1250
        double x, value, sdXml, sdBinary;
    } cases[] = {
        {"WHO hmotnost, chlapci", 0.0, 3.3464, 0, 0},
        {"WHO hmotnost, chlapci", 0.5, 7.5, 0.755788700149, 0.755786065102},
        {"WHO hmotnost, chlapci", 2.464, 19.0, 3.06556767088, 3.0656075063},
        {"WHO BMI, chlapci", 3.0, 13.0, -2.38828034918, -2.3882816157},
        {"WHO BMI, chlapci", 12.0, 30.0, 3.55312359914, 3.55316698593},
        {"WHO hmotnost k d\xe9lce, chlapci", 80.05, 9.0, -2.14934390909, -2.14934288348},
        {"WHO d\xe9lka/v\xfd\x9aka, chlapci", 1.0, 80.0, 1.90031769555, 1.90031618106},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference);
        for (const R_File* file : {&xml, &binary}) {
            const R_RefData& data = file->getReference(findReference(*file, c.reference)).getData();
            R_Number sd;
            data.followedSd(sd, R_Number(c.x), R_Number(c.value));
            ASSERT_TRUE(sd.isDefined());
            EXPECT_NEAR(sd.get(), file == &xml ? c.sdXml : c.sdBinary, 1e-9);
        }
    }
}
