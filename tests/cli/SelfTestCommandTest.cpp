// SPDX-License-Identifier: Apache-2.0
// "keymint-cli self-test": every case on its line, exit 0 on the standard
// answers, exit 1 and the failed case named when an answer is broken.

#include <gtest/gtest.h>

#include <sstream>

#include "cli/SelfTestCommand.h"
#include "tests/cli/RunInProcess.h"

namespace keymint::testing {
namespace {

TEST(SelfTestCommand, PassesOnTheStandardAnswers) {
    const CliResult r = RunInProcess({"self-test"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "DES: passed\nTriple-DES: passed\nKey variant: passed\n"
              "Key check value: passed\nBase64: passed\n");
    EXPECT_EQ(r.err, "");
}

TEST(SelfTestCommand, BrokenAnswerFailsWithExit1) {
    TKnownAnswers broken = StandardKnownAnswers();
    broken.TdesCipher = "00";
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    CliStreams io{in, out, err};
    EXPECT_EQ(ReportSelfTest(RunSelfTest(broken), io), 1);
    EXPECT_NE(out.str().find("Triple-DES: FAILED\n"), std::string::npos) << out.str();
    EXPECT_EQ(err.str(), "keymint-cli self-test: failed: Triple-DES\n");
}

TEST(SelfTestCommand, TakesNoArguments) {
    const CliResult r = RunInProcess({"self-test", "extra"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("keymint-cli self-test: takes no arguments\n", 0), 0u) << r.err;
}

}  // namespace
}  // namespace keymint::testing
