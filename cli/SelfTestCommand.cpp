// SPDX-License-Identifier: Apache-2.0
#include "cli/SelfTestCommand.h"

namespace keymint {
namespace {

// Runs the self-test and reports it: RunSelfTestCommand deals with the arguments, then hands the
// results of RunSelfTest to ReportSelfTest, which prints a line for each and derives the exit
// status.
constexpr const char* kUsage =
    "Usage: keymint-cli self-test\n"
    "Checks DES, Triple-DES, a key variant, a key check value and a Base64\n"
    "round trip against known answers, one line each. Exit status: 0 all\n"
    "passed, 1 a case failed, 2 wrong usage.\n";

}  // namespace

int ReportSelfTest(const std::vector<TSelfTestResult>& results, CliStreams& io) {
    std::string failed;
    for (const TSelfTestResult& r : results) {
        io.out << r.Name << ": " << (r.Passed ? "passed" : "FAILED") << "\n";
        // Names are joined as "A, B", with no comma before the first. A failed string that stays
        // empty means success below, so an empty list of results also passes.
        if (!r.Passed) failed += (failed.empty() ? "" : ", ") + r.Name;
    }
    if (failed.empty()) return kExitOk;
    io.err << "keymint-cli self-test: failed: " << failed << "\n";
    return kExitFailure;
}

int RunSelfTestCommand(const std::vector<std::string>& args, CliStreams& io) {
    // Help is given only when it is the sole argument; "--help x" is wrong usage.
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        io.out << kUsage;
        return kExitOk;
    }
    if (!args.empty()) {
        io.err << "keymint-cli self-test: takes no arguments\n" << kUsage;
        return kExitUsage;
    }
    return ReportSelfTest(RunSelfTest(), io);
}

const CliCommand kSelfTestCommand{
    .name = "self-test",
    .synopsis = "self-test",
    .summary = "DES, Triple-DES, a variant, a KCV and Base64 known answers",
    .usage = kUsage,
    .run = RunSelfTestCommand,
};

}  // namespace keymint
