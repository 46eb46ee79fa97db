// The bundled knowledge base (WHO growth references, as the build leaves it
// next to the program): loading it from its XML form and from its binary form
// (the form the program loads at start-up), and the SD scores of height,
// weight and BMI through the evaluation for 10,000 visits.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "r_a_errorreporter.h"
#include "r_calcresults.h"
#include "r_date.h"
#include "r_equation.h"
#include "r_file.h"
#include "r_supertextfactory.h"
#include "r_proband.h"

namespace {

const std::string kXml = std::string(PELAM_CONTENT_DIR) + "/advisor.xml";
const std::string kBinary = std::string(PELAM_CONTENT_DIR) + "/advisor.dat";

void BM_BundledKnowledgeLoadXml(benchmark::State& state) {
    for (auto _ : state) {
        R_File file(&R_SuperTextFactory::instance());
        R_A_ErrorReporter reporter;
        if (!file.LoadXML(kXml, &reporter)) state.SkipWithError("XML load failed");
        benchmark::DoNotOptimize(file.isOk());
    }
}
BENCHMARK(BM_BundledKnowledgeLoadXml)->Unit(benchmark::kMicrosecond);

void BM_BundledKnowledgeLoadBinary(benchmark::State& state) {
    for (auto _ : state) {
        R_File file(&R_SuperTextFactory::instance());
        if (!file.ReadBinary(kBinary)) state.SkipWithError("binary load failed");
        benchmark::DoNotOptimize(file.isOk());
    }
}
BENCHMARK(BM_BundledKnowledgeLoadBinary)->Unit(benchmark::kMicrosecond);

// 500 children of both sexes, 20 visits each from birth to 19 years, with
// height and weight near the median (BMI is calculated from them).
struct Visits {
    static constexpr int kChildren = 500;
    static constexpr int kVisitsPerChild = 20;
    R_File file{&R_SuperTextFactory::instance()};
    std::vector<std::unique_ptr<R_Proband>> children;
    bool ok = false;

    Visits() {
        if (!file.ReadBinary(kBinary)) return;
        for (int c = 0; c < kChildren; ++c) {
            auto child = std::make_unique<R_Proband>(file);
            child->setSex(c % 2);
            for (int v = 0; v < kVisitsPerChild; ++v) {
                double age = (v + 0.37 * (c % 7) / 7) * 0.95;
                int r = child->addRecord(R_Number(age), R_Date());
                double wobble = 1 + 0.05 * std::sin(c + 3.0 * v);
                child->setFollowedValue(r, "HEIGHT",
                                        R_Number((52 + 6.1 * age) * wobble + (age > 1 ? 10 : 0)));
                child->setFollowedValue(r, "WEIGHT", R_Number((3.4 + 2.6 * age) * wobble));
            }
            children.push_back(std::move(child));
        }
        ok = true;
    }
};

void BM_BundledSdScoresOf10000Visits(benchmark::State& state) {
    static const Visits visits;
    if (!visits.ok) {
        state.SkipWithError("binary form not loaded");
        return;
    }
    const char* formulas[] = {"HEIGHT:SD", "WEIGHT:SD", "BMI:SD"};
    std::vector<std::unique_ptr<R_Equation>> equations;
    std::vector<std::unique_ptr<R_CalcResults>> results;
    for (const char* f : formulas) {
        equations.push_back(std::make_unique<R_Equation>());
        if (!equations.back()->LoadText(f, visits.file.getStatistics())) state.SkipWithError(f);
        results.push_back(std::make_unique<R_CalcResults>(*equations.back()));
    }
    for (auto _ : state) {
        for (const auto& child : visits.children)
            for (const auto& r : results) {
                bool ok = r->evaluate(visits.file, *child, R_Number(), -1, 0);
                benchmark::DoNotOptimize(ok);
            }
    }
    // The scores defined (weight ends at 10 years), counted once untimed.
    long defined = 0;
    for (const auto& child : visits.children)
        for (const auto& r : results) {
            r->evaluate(visits.file, *child, R_Number(), -1, 0);
            for (int i = 0; i < r->values().getN(); ++i) defined += r->values().getItem(i).isComplete();
        }
    state.counters["visits"] = Visits::kChildren * Visits::kVisitsPerChild;
    state.counters["scores"] = static_cast<double>(defined);
}
BENCHMARK(BM_BundledSdScoresOf10000Visits)->Unit(benchmark::kMillisecond);

}  // namespace
