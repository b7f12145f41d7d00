// SPDX-License-Identifier: Apache-2.0
// Runs every benchmark, then the table of ratios keymint / OpenSSL.
// Exits non-zero when a benchmark reports an error, such as the two sides
// giving different results for the same work.

#include <benchmark/benchmark.h>

#include <iostream>

#include "bench/RatioReporter.h"

#ifdef KEYMINT_BENCH_WINDOW
#include "app/Application.h"
#include "bench/WindowBench.h"
#endif

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
#ifdef KEYMINT_BENCH_WINDOW
    // The window benchmarks need the application object; no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    keymint::TApplication application(qtArgc, qtArgv);
#endif
    keymint::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const bool ok = reporter.PrintRatios(std::cout);
#ifdef KEYMINT_BENCH_WINDOW
    keymint::bench::CloseBenchWindow();
#endif
    benchmark::Shutdown();
    return ok ? 0 : 1;
}
