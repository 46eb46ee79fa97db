// Computing and drawing a growth graph for a child of the bundled knowledge
// base: height for age (the reference's 7 percentile lines behind the child's
// heights) over the same heights in SD units, 30 visits, drawn on the raster
// canvas and saved as BMP into memory (goal: under 2 ms).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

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

struct Fixture {
    R_File file{&kbtest::IgnoredTexts::instance()};
    std::unique_ptr<R_Proband> child;
    std::vector<std::unique_ptr<R_GraphBlockData>> blocks;

    Fixture() {
        R_A_ErrorReporter reporter;
        if (!file.LoadXML(PELAM_CONTENT_DIR "/advisor.xml", &reporter)) std::abort();
        child = std::make_unique<R_Proband>(file);
        child->setSex(0);
        // 30 visits over the first five years, around the median.
        for (int i = 0; i < 30; ++i) {
            double age = 0.1 + i * 4.8 / 29;
            double height = 50 + 25 * age - 2.2 * age * age + (i % 3 - 1) * 1.5;
            child->setFollowedValue(child->addRecord(R_Number(age), R_Date()), "HEIGHT", R_Number(height));
        }
        int height = file.getStatistics().findVar("HEIGHT");
        add(0, 20, height, "<refdata show=\"yes\"/><plot method=\"HEIGHT\" connect=\"yes\"/>", reporter);
        add(1, 10, height, "<plot method=\"HEIGHT:SD\" connect=\"yes\"/>", reporter);
    }

    void add(int sd, int priority, int var, const char* xml, R_A_ErrorReporter& reporter) {
        blocks.push_back(std::make_unique<R_GraphBlockData>(sd, priority, var));
        if (!blocks.back()->loadXML(xml, file, &reporter)) std::abort();
    }
};

void BM_HeightGraphToBmp(benchmark::State& state) {
    static Fixture fixture;
    size_t bytes = 0;
    for (auto _ : state) {
        R_GraphContainer container(static_cast<int>(fixture.blocks.size()));
        for (const auto& block : fixture.blocks) container.add(block.get());
        container.finish();
        graphtest::CanvasOutput output;
        output.record = false;
        if (!R_GraphPainter::drawGraph(container, fixture.file, *fixture.child, R_Number(),
                                       fixture.file.getGraphLines().getFormat(0), output, "Height"))
            state.SkipWithError("graph not drawn");
        R_BufferOutputStream bmp;
        if (!output.saveBmp(bmp)) state.SkipWithError("picture not saved");
        bytes = bmp.getLength();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bmp_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_HeightGraphToBmp)->Unit(benchmark::kMicrosecond);

}  // namespace
