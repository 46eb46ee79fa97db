// The growth references of the bundled knowledge base (generated from the WHO
// tables at build time) load, match one child each and convert consistently.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "knowledge_test_support.h"
#include "r_bufferinputstream.h"
#include "r_bufferoutputstream.h"
#include "r_filestatistics.h"
#include "r_reference.h"
#include "r_xmlparser.h"

namespace {
// Collects the content of every ref element of the knowledge file.
class RefTexts : public R_XMLRecipient {
public:
    std::vector<std::string> texts;
    const char* process(int, const std::string& text, const R_XMLParameters&) override {
        texts.push_back(text);
        return nullptr;
    }
};

class BundledReferences : public ::testing::Test {
protected:
    void SetUp() override {
        // The bundled knowledge file is found through the directory given at build time as
        // PELAM_CONTENT_DIR.
        const std::string file = std::string(PELAM_CONTENT_DIR) + "/advisor.xml";
        std::string messages;
        // loadReporting gathers the loader's messages, so a failed load shows why.
        ASSERT_TRUE(
            loadReporting([&](R_XMLErrorReporter* r) { return stats.LoadXML(file.c_str(), r); }, &messages))
            << messages;
        RefTexts refs;
        R_XMLParser parser;
        // The one code is registered before parsing and freed after it.
        refs.setCodeCount(1);
        refs.setCode(0, "j2002:ref");
        ASSERT_TRUE(parser.parseFile(file, refs));
        refs.freeCodes();
        // Every ref element found in the file is one that the statistics count, so each reference
        // is loaded below.
        ASSERT_EQ(static_cast<int>(refs.texts.size()), stats.getRefCount());
        for (const std::string& text : refs.texts) {
            auto ref = std::make_unique<R_Reference>();
            // Each reference is loaded against the statistics, so its variables resolve to the
            // loaded ones.
            ASSERT_TRUE(loadReporting(
                [&](R_XMLErrorReporter* r) { return ref->LoadXML(text.c_str(), &stats, r); }, &messages))
                << messages;
            references.push_back(std::move(ref));
        }
    }

    R_FileStatistics stats;
    std::vector<std::unique_ptr<R_Reference>> references;
};
}  // namespace

TEST_F(BundledReferences, EachChildMatchesExactlyOneReferencePerVariable) {
    ASSERT_FALSE(references.empty());
    for (const auto& ref : references) {
        SCOPED_TRACE(ref->getName().str());
        // A reference that is not of sex 0 is tried as sex 1.
        int sex = ref->isOfSex(0) ? 0 : 1;
        // Half a year into the reference's own age range.
        R_Number age(ref->getAge().getMin().get() + 0.5);
        int matching = 0;
        for (const auto& other : references)
            if (other->matches(sex, age, ref->getXYVar())) ++matching;
        EXPECT_EQ(matching, 1);
        // Sex 2 matches no reference.
        EXPECT_FALSE(ref->matches(2, age, ref->getXYVar()));
        EXPECT_GE(ref->getDefaultVariant(), 0);
    }
}

TEST_F(BundledReferences, MediansScoreZeroAndBinaryFormRoundTrips) {
    for (const auto& ref : references) {
        SCOPED_TRACE(ref->getName().str());
        const R_RefData& data = ref->getData();
        ASSERT_TRUE(data.isFollowed());
        for (int i = 0; i + 1 < data.getXCount(); ++i) {
            // The midpoint of two neighbouring x values; its value at SD 0, scored back, must give
            // an SD within 1e-7 of zero.
            R_Number mid((data.getX(i).get() + data.getX(i + 1).get()) / 2), median, sd;
            data.followedValueAtSd(median, R_Number(0.0), mid);
            ASSERT_TRUE(median.isDefined());
            data.followedSd(sd, mid, median);
            ASSERT_TRUE(sd.isDefined());
            EXPECT_NEAR(sd.get(), 0.0, 1e-7);
        }
        R_BufferOutputStream out;
        ref->WriteBinary(out);
        R_Reference back;
        R_BufferInputStream in(out.data().data(), out.data().size());
        bool ok = true;
        back.ReadBinary(in, ok);
        ASSERT_TRUE(ok);
        R_BufferOutputStream again;
        back.WriteBinary(again);
        // Writing the read-back copy gives the same bytes, so reading keeps everything that
        // writing emits.
        EXPECT_EQ(again.data(), out.data());
    }
}
