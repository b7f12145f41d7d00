// SPDX-License-Identifier: Apache-2.0
// A card-terminal trace read and checked: one DDA transaction (13
// exchanges: the records, offline data authentication with 1024-bit keys
// and the cryptogram's recipe search under the IMK), and a log of many such
// transactions, read whole, the last one checked, whose time should grow
// in proportion to its length. The card is made at the start as the tests
// make it (tests/support/TraceCard.h). No other tool does this work: the
// lines stand alone, without a ratio.

#include <benchmark/benchmark.h>

#include <string>

#include "payment/emv/Trace.h"
#include "tests/support/TraceCard.h"

namespace keymint::bench {
namespace {

struct TraceSetup {
    CaKeySet keys;
    TraceOptions options;
    std::string transaction;

    TraceSetup() {
        std::string problem;
        ReadCaKeyFile(testing::TraceCaKeyLine(), keys, problem);
        options.caKeys = &keys;
        options.imk = testing::TraceImk();
        options.today = OdaToday();
        transaction = testing::TraceText(testing::TraceTransaction(), testing::TraceShape::Arrows);
    }
};

void Run(benchmark::State& state, const TraceSetup& setup, const std::string& text) {
    for (auto _ : state) {
        TraceReport report;
        TraceReadError error;
        if (!RunTrace(text, setup.options, report, error) || !report.passed)
            state.SkipWithError("the trace does not read and pass");
        benchmark::DoNotOptimize(report.checks.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void KeymintTraceDda(benchmark::State& state) {
    static const TraceSetup setup;
    Run(state, setup, setup.transaction);
}

void KeymintTraceLog(benchmark::State& state) {
    static const TraceSetup setup;
    std::string log;
    for (std::int64_t i = 0; i < state.range(0); ++i) log += setup.transaction;
    Run(state, setup, log);
    state.SetComplexityN(state.range(0));
}

BENCHMARK(KeymintTraceDda)->Name("keymint/TraceDdaTransaction")->Unit(benchmark::kMicrosecond);
BENCHMARK(KeymintTraceLog)
    ->Name("keymint/TraceLog")
    ->Arg(50)
    ->Arg(100)
    ->Arg(200)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
}  // namespace keymint::bench
