// SPDX-License-Identifier: Apache-2.0
#pragma once

// The console report of Google Benchmark, followed by one line per pair
// "keymint/<work>" and "openssl/<work>": both CPU times and the ratio
// keymint / OpenSSL (above 1: Keymint is slower).

#include <benchmark/benchmark.h>

#include <map>
#include <ostream>
#include <string>

namespace keymint::bench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal, so that a saved report stays plain text.
    RatioReporter();

    void ReportRuns(const std::vector<Run>& reports) override;

    // Prints the pairs; returns false when any benchmark reported an error.
    bool PrintRatios(std::ostream& out) const;

private:
    struct Pair {
        double oursNs = -1;
        double opensslNs = -1;
    };
    std::map<std::string, Pair> FPairs;  // keyed by the work's name
    bool FFailed = false;
};

}  // namespace keymint::bench
