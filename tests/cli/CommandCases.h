// SPDX-License-Identifier: Apache-2.0
#pragma once

// Tables of command-line cases run in-process: the exit status, all of
// standard output, and the first line of standard error (usage errors go on
// with the command's usage). No case may see a secret on standard error.

#include <gtest/gtest.h>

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
    std::string firstErrLine;  // without its line end; "" for no error output
};

inline std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

inline void RunCommandCases(const std::vector<CommandCase>& cases,
                            const std::vector<std::string>& secrets) {
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.what);
        const CliResult r = RunInProcess(c.args, c.input);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(FirstLine(r.err), c.firstErrLine);
        for (const auto& secret : secrets) EXPECT_EQ(r.err.find(secret), std::string::npos);
    }
}

}  // namespace keymint::testing
