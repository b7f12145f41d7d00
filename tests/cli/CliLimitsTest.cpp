// SPDX-License-Identifier: Apache-2.0
// keymint-cli as a process under limits: its peak memory on large inputs, and
// what it does when the address space runs out. They measure the program as
// it is shipped, so the test command runs them in its normal build (label
// "optimised"); under the address sanitizer, whose own memory hides the
// program's, they skip.

#include <gtest/gtest.h>

#include <random>

#include "tests/cli/ProcessRun.h"
#include "tests/support/RandomBytes.h"
#include "tests/support/TempDirectory.h"

#ifndef KEYMINT_CLI_PATH
#error "KEYMINT_CLI_PATH is set by tests/cli/CMakeLists.txt"
#endif
#ifndef KEYMINT_TIME_PATH
#error "KEYMINT_TIME_PATH is set by tests/cli/CMakeLists.txt"
#endif

namespace keymint {
namespace {

using testing::ProcessResult;
using testing::ReadFile;
using testing::RunProcess;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
constexpr bool kAddressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool kAddressSanitizer = false;
#endif

class CliLimits : public ::testing::Test {
protected:
    testing::TempDirectory dir;
    const std::string timeFile = dir / "time.txt";
};

// The largest resident set of keymint-cli over the run, as /usr/bin/time
// measures it (a child's own figure from wait4 would include the memory of
// this test process, which spawned it).
ProcessResult CliMeasured(std::vector<std::string> args, const std::string& input,
                          const std::string& timeFile, long& peakKiB) {
    args.insert(args.begin(), {KEYMINT_TIME_PATH, "-f", "%M", "-o", timeFile, KEYMINT_CLI_PATH});
    const ProcessResult r = RunProcess(args, input);
    peakKiB = std::stol(ReadFile(timeFile));
    return r;
}

// Inputs larger than the memory limit: the conversions read them in pieces,
// so the process stays small.
TEST_F(CliLimits, ConversionsOfLargeInputsStayUnderSixteenMebibytes) {
    if (kAddressSanitizer) GTEST_SKIP() << "the sanitizer's own memory hides the program's";
    if (std::string(KEYMINT_TIME_PATH).empty()) GTEST_SKIP() << "no /usr/bin/time";
    constexpr long kLimitKiB = 16 * 1024;
    std::mt19937 rng(testing::RngStart());
    const std::string bytes = testing::RandomBytes(rng, 24 << 20);
    long peakKiB = 0;
    const ProcessResult hex =
        CliMeasured({"ascii-to-hex", "--format", "hex"}, bytes, timeFile, peakKiB);
    ASSERT_EQ(hex.status, 0) << hex.err;
    EXPECT_LT(peakKiB, kLimitKiB);
    const ProcessResult base64 = CliMeasured({"hex-to-base64"}, hex.out, timeFile, peakKiB);
    ASSERT_EQ(base64.status, 0) << base64.err;
    EXPECT_LT(peakKiB, kLimitKiB);
    // From a pipe, lenient Base64 keeps its copy in a file, not in memory.
    const ProcessResult back = CliMeasured({"base64-to-hex", "--lenient", "--format", "raw"},
                                           base64.out, timeFile, peakKiB);
    ASSERT_EQ(back.status, 0) << back.err;
    EXPECT_LT(peakKiB, kLimitKiB);
    EXPECT_TRUE(back.out == bytes);
}

// Under a 48 MiB address space limit a conversion of 64 MiB either streams
// through or ends with one line and status 1, never with an abort.
TEST_F(CliLimits, OutOfMemoryIsOneLineAndStatusOne) {
    if (kAddressSanitizer) {
        GTEST_SKIP() << "the address sanitizer reserves more address space than any limit allows";
    }
    const std::string input(64 << 20, 'm');
    const ProcessResult r = RunProcess(
        {"/bin/sh", "-c", "ulimit -v 49152 && exec \"$0\" ascii-to-hex", KEYMINT_CLI_PATH}, input);
    if (r.status == 0) {
        EXPECT_EQ(r.out.size(), input.size() * 3);
    } else {
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "keymint-cli: out of memory\n");
    }
}

// Under any address space limit at which keymint-cli loads at all, it ends
// with success or with "out of memory" and status 1, never with an abort:
// also in the narrow band where even throwing std::bad_alloc fails, and
// where the allocations before main fail. The limits go up from the lowest
// at which the loader starts the program, in steps of 8 KiB.
TEST_F(CliLimits, NoMemoryLimitEndsInAnAbort) {
    if (kAddressSanitizer) {
        GTEST_SKIP() << "the address sanitizer reserves more address space than any limit allows";
    }
    auto runUnder = [](std::size_t kib, const std::vector<std::string>& args,
                       const std::string& input) {
        std::vector<std::string> argv = {"/bin/sh", "-c",
                                         "ulimit -v " + std::to_string(kib) + " && exec \"$@\"",
                                         "sh", KEYMINT_CLI_PATH};
        argv.insert(argv.end(), args.begin(), args.end());
        return RunProcess(argv, input);
    };
    // The loader reports what it cannot map with status 127; keymint-cli never does.
    std::size_t low = 0, high = 256 * 1024;
    ASSERT_NE(runUnder(high, {"--version"}, "").status, 127);
    while (high - low > 1) {
        const std::size_t middle = (low + high) / 2;
        (runUnder(middle, {"--version"}, "").status == 127 ? low : high) = middle;
    }
    const std::string key = "0123456789ABCDEFFEDCBA9876543210";
    const std::vector<std::pair<std::vector<std::string>, std::string>> runs = {
        {{"--version"}, ""},
        {{"kcv", key}, ""},
        {{"encrypt", key, "a message"}, ""},
        // AES comes from libcrypto, whose own failures must read the same.
        {{"cipher", "encrypt", "--key-type", "aes", "--mode", "cbc", "--padding", "pkcs7", "--text",
          key, "a message"},
         ""},
        {{"ascii-to-hex"}, std::string(256 * 1024, 'm')},
    };
    for (std::size_t kib = high; kib < high + 1024; kib += 8) {
        for (const auto& [args, input] : runs) {
            const ProcessResult r = runUnder(kib, args, input);
            SCOPED_TRACE("ulimit -v " + std::to_string(kib) + ": " + args[0]);
            if (r.status != 0) {
                ASSERT_EQ(r.status, 1) << r.err;
                ASSERT_EQ(r.err, "keymint-cli: out of memory\n");
            }
        }
    }
}

}  // namespace
}  // namespace keymint
