// SPDX-License-Identifier: Apache-2.0
#include "bench/RatioReporter.h"

#include <unistd.h>

#include <cstdio>

namespace keymint::bench {
namespace {

constexpr const char* kOurs = "keymint/";
constexpr const char* kOpenssl = "openssl/";

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

}  // namespace

RatioReporter::RatioReporter()
    : ConsoleReporter(isatty(STDOUT_FILENO) != 0 ? OO_ColorTabular : OO_Tabular) {}

void RatioReporter::ReportRuns(const std::vector<Run>& reports) {
    ConsoleReporter::ReportRuns(reports);
    for (const Run& run : reports) {
        if (run.error_occurred) {
            FFailed = true;
            continue;
        }
        // With repetitions, the median stands for the pair; without, the one run.
        if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
        if (run.run_type == Run::RT_Iteration && run.repetitions > 1) continue;
        std::string name = run.run_name.function_name;
        if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
        // CPU time: the benchmarks are single-threaded, and it is steadier than
        // wall time on a machine that is doing other work.
        const double ns =
            run.GetAdjustedCPUTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
        if (StartsWith(name, kOurs))
            FPairs[name.substr(std::string(kOurs).size())].oursNs = ns;
        else if (StartsWith(name, kOpenssl))
            FPairs[name.substr(std::string(kOpenssl).size())].opensslNs = ns;
    }
}

bool RatioReporter::PrintRatios(std::ostream& out) const {
    bool complete = !FFailed;
    char line[160];
    std::snprintf(line, sizeof line, "\n%-34s %14s %14s %12s\n", "work (CPU time per run)",
                  "keymint ns", "openssl ns", "ratio");
    out << line << std::string(77, '-') << '\n';
    for (const auto& [work, pair] : FPairs) {
        if (pair.oursNs < 0 || pair.opensslNs <= 0) {
            // Left out by a --benchmark_filter; not a failure.
            std::snprintf(line, sizeof line, "%-34s %s\n", work.c_str(), "(one side not run)");
        } else {
            std::snprintf(line, sizeof line, "%-34s %14.0f %14.0f %12.2f\n", work.c_str(),
                          pair.oursNs, pair.opensslNs, pair.oursNs / pair.opensslNs);
        }
        out << line;
    }
    return complete;
}

}  // namespace keymint::bench
