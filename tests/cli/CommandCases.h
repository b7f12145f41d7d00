// SPDX-License-Identifier: Apache-2.0
#pragma once

// Tables of command-line cases run in-process: the exit status, all of
// standard output, and the first line of standard error (usage errors go on
// with the command's usage), or all of it. No case may see a secret on
// standard error.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/cli/RunInProcess.h"

namespace keymint::testing {

struct CommandCase {
    const char* what;
    std::vector<std::string> args;
    std::string input;  // standard input
    int status;
    std::string out;
    // Standard error as the table's ErrorCheck reads it; "" for none.
    std::string err;
};

// What a table's err gives: the first line of standard error without its
// line end; or all of it, of which a usage error (status 2) gives the
// beginning, the usage following.
enum class ErrorCheck : std::uint8_t { FirstLine, Whole };

inline std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

inline void RunCommandCases(const std::vector<CommandCase>& cases,
                            const std::vector<std::string>& secrets,
                            ErrorCheck check = ErrorCheck::FirstLine) {
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " " + ::testing::PrintToString(c.args));
        const CliResult r = RunInProcess(c.args, c.input);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        if (check == ErrorCheck::FirstLine)
            EXPECT_EQ(FirstLine(r.err), c.err);
        else if (c.status == 2)
            EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
        else
            EXPECT_EQ(r.err, c.err);
        for (const auto& secret : secrets) EXPECT_EQ(r.err.find(secret), std::string::npos);
    }
}

}  // namespace keymint::testing
