// The main function of the benchmark programs: installs the machine's file
// system and clock, then runs the benchmarks.
#include <benchmark/benchmark.h>

#include "r_platformservices.h"

int main(int argc, char** argv) {
    R_PlatformServices::install();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
