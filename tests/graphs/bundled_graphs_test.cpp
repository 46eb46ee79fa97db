// Growth graphs of the bundled knowledge base: each followed variable with its
// growth references, for a boy and a girl measured in their first two years,
// is computed and drawn with its reference lines behind the child's values.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "graph_output.h"
#include "ignored_texts.h"
#include "r_a_errorreporter.h"
#include "r_date.h"
#include "r_file.h"
#include "r_graphblockdata.h"
#include "r_graphcontainer.h"
#include "r_graphpainter.h"
#include "r_proband.h"

namespace {

const R_File& bundled() {
    static R_File* file = [] {
        // Its texts belong to page generation; the graphs need only its
        // variables and references.
        auto* f = new R_File(&kbtest::IgnoredTexts::instance());
        R_A_ErrorReporter reporter;
        EXPECT_TRUE(f->LoadXML(PELAM_CONTENT_DIR "/advisor.xml", &reporter)) << reporter.getText();
        return f;
    }();
    return *file;
}

}  // namespace

TEST(BundledGraphs, EveryFollowedVariableIsDrawnForBothSexes) {
    const R_File& kb = bundled();
    const char* variables[] = {"HEIGHT", "WEIGHT", "HEAD_CIRC", "BMI", "WEIGHT_FOR_HEIGHT"};
    for (int sex = 0; sex < 2; ++sex) {
        R_Proband child(kb);
        child.setSex(sex);
        // Under two years, where the weight for length applies.
        for (int i = 0; i < 6; ++i) {
            double age = 0.3 + 0.3 * i;
            int r = child.addRecord(R_Number(age), R_Date());
            child.setFollowedValue(r, "HEIGHT", R_Number(60 + 5 * i));
            child.setFollowedValue(r, "WEIGHT", R_Number(6.5 + 1.1 * i));
            child.setFollowedValue(r, "HEAD_CIRC", R_Number(41 + 1.5 * i));
        }
        for (const char* id : variables) {
            SCOPED_TRACE(std::string(id) + (sex ? " girl" : " boy"));
            R_GraphBlockData values(0, 20, kb.getStatistics().findVar(id));
            R_GraphBlockData scores(1, 10, kb.getStatistics().findVar(id));
            R_A_ErrorReporter reporter;
            std::string plot = std::string("<plot method=\"") + id + "\" connect=\"yes\"/>";
            ASSERT_TRUE(values.loadXML(("<refdata show=\"yes\"/>" + plot).c_str(), kb, &reporter)) << reporter.getText();
            ASSERT_TRUE(scores.loadXML((std::string("<plot method=\"") + id + ":SD\"/>").c_str(), kb, &reporter))
                << reporter.getText();
            R_GraphContainer container(2);
            container.add(&values);
            container.add(&scores);
            ASSERT_TRUE(container.finish());
            graphtest::RecordingOutput out;
            out.horizontal[0] = 880;  // the bundled settings' graph width
            ASSERT_TRUE(R_GraphPainter::drawGraph(container, kb, child, R_Number(), kb.getGraphLines().getFormat(0),
                                                  out, id));
            // Reference lines with their labels, and the child's six marks twice.
            size_t labels = 0;
            for (const std::string& op : out.named("DrawText"))
                if (op.find(" 4 |") != std::string::npos || op.find(" 5 |") != std::string::npos) ++labels;
            // The seven percentile lines of the format; a label that finds no
            // free place is left out (weight for length: P3's at the lower edge).
            EXPECT_LE(labels, 7u);
            EXPECT_GE(labels, std::string(id) == "WEIGHT_FOR_HEIGHT" ? 6u : 7u);
            EXPECT_EQ(out.named("Marker").size(), 12u);
        }
    }
}
