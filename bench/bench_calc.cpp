// Speed of evaluating variable references for one child with 30 visits: an
// SD score list of a measured variable, and the latest SD score of a variable
// calculated from two others (BMI from weight and height).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "r_calcresults.h"
#include "r_date.h"
#include "r_equation.h"
#include "r_file.h"
#include "r_proband.h"
#include "r_xmlerrorreporter.h"

namespace {

class SilentReporter : public R_XMLErrorReporter {
public:
    void report(std::string_view) override {}
};

struct Fixture {
    R_File file;
    std::unique_ptr<R_Proband> child;  // made after the load, which lays out its records
    bool ok = false;

    Fixture() {
        SilentReporter reporter;
        std::string path = std::string(PELAM_TEST_DATA_DIR) + "/knowledge/calc_kb.xml";
        ok = file.LoadXML(path.c_str(), &reporter);
        if (!ok) return;
        child = std::make_unique<R_Proband>(file);
        child->setSex(0);
        for (int i = 0; i < 30; ++i) {
            double age = 0.1 * (i + 1);
            int r = child->addRecord(R_Number(age), R_Date());
            child->setFollowedValue(r, "HEIGHT", R_Number(50 + 18 * age + 0.5 * std::sin(i)));
            child->setFollowedValue(r, "WEIGHT", R_Number(3.5 + 3 * age + 0.2 * std::cos(i)));
        }
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void evaluateFormula(benchmark::State& state, const char* formula) {
    Fixture& f = fixture();
    R_Equation eq;
    if (!f.ok || !eq.LoadText(formula, f.file.getStatistics())) {
        state.SkipWithError("fixture did not load");
        return;
    }
    R_CalcResults results(eq);
    for (auto _ : state) {
        bool ok = results.evaluate(f.file, *f.child, R_Number(3.1), -1, 0);
        benchmark::DoNotOptimize(ok);
    }
    if (!results.values().isDefined()) state.SkipWithError("result undefined");
}

void BM_HeightSd(benchmark::State& state) { evaluateFormula(state, "HEIGHT:SD"); }
void BM_BmiSdLastDefined(benchmark::State& state) { evaluateFormula(state, "BMI:SD:LAST_DEFINED"); }

}  // namespace

BENCHMARK(BM_HeightSd)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BmiSdLastDefined)->Unit(benchmark::kMicrosecond);
