// SD score of a measurement against a growth reference in percentiles: the
// conversion every table row, graph point and auxogram of a page needs.
#include <benchmark/benchmark.h>

#include <string>

#include "r_a_errorreporter.h"
#include "r_refdata.h"

namespace {
// A reference with 60 followed lines (ages 0.25 to 15 years) at the
// percentiles 3, 10, 25, 50, 75, 90 and 97.
std::string sixtyLines() {
    std::string xml =
        "<percentiles><list><item value=\"3\">3</item><item value=\"10\">10</item><item "
        "value=\"25\">25</item>"
        "<item value=\"50\">50</item><item value=\"75\">75</item><item value=\"90\">90</item>"
        "<item value=\"97\">97</item></list></percentiles>";
    for (int i = 1; i <= 60; ++i) {
        double median = 50.0 + 6.0 * i;
        xml += "<line x=\"" + std::to_string(i * 0.25) + "\"><perc>";
        for (double offset : {-9.0, -6.0, -3.0, 0.0, 3.0, 6.0, 9.0})
            xml += " " + std::to_string(median + offset);
        xml += "</perc></line>";
    }
    return xml;
}
}  // namespace

static void BM_FollowedSdPercentiles60Lines(benchmark::State& state) {
    R_RefData data(R_RefDataLine::kTypePercentiles);
    R_A_ErrorReporter reporter;
    if (!data.loadXML(sixtyLines().c_str(), &reporter)) {
        state.SkipWithError(reporter.getText().c_str());
        return;
    }
    const R_Number age(7.6);  // between the lines at 7.5 and 7.75
    const R_Number value(232.0);
    R_Number sd;
    for (auto _ : state) {
        data.followedSd(sd, age, value);
        benchmark::DoNotOptimize(sd);
    }
    if (!sd.isDefined()) state.SkipWithError("no SD score");
}
BENCHMARK(BM_FollowedSdPercentiles60Lines);
