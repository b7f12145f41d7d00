// Runs every benchmark, then the table of ratios keymint / OpenSSL.
// Exits non-zero when a benchmark reports an error, such as the two sides
// giving different results for the same work.

#include <benchmark/benchmark.h>

#include <iostream>

#include "bench/RatioReporter.h"

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    keymint::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const bool ok = reporter.PrintRatios(std::cout);
    benchmark::Shutdown();
    return ok ? 0 : 1;
}
