// The bundled knowledge base (WHO growth references, as the build leaves it
// next to the program): loading it from its XML form and from its binary form,
// the form the program loads at start-up.
#include <benchmark/benchmark.h>

#include <string>

#include "r_a_errorreporter.h"
#include "r_file.h"

namespace {

const std::string kXml = std::string(PELAM_CONTENT_DIR) + "/advisor.xml";
const std::string kBinary = std::string(PELAM_CONTENT_DIR) + "/advisor.dat";

void BM_BundledKnowledgeLoadXml(benchmark::State& state) {
    for (auto _ : state) {
        R_File file;
        R_A_ErrorReporter reporter;
        if (!file.LoadXML(kXml, &reporter)) state.SkipWithError("XML load failed");
        benchmark::DoNotOptimize(file.isOk());
    }
}
BENCHMARK(BM_BundledKnowledgeLoadXml)->Unit(benchmark::kMicrosecond);

void BM_BundledKnowledgeLoadBinary(benchmark::State& state) {
    for (auto _ : state) {
        R_File file;
        if (!file.ReadBinary(kBinary)) state.SkipWithError("binary load failed");
        benchmark::DoNotOptimize(file.isOk());
    }
}
BENCHMARK(BM_BundledKnowledgeLoadBinary)->Unit(benchmark::kMicrosecond);

}  // namespace
