// SPDX-License-Identifier: Apache-2.0
#pragma once

// Runs keymint-cli's commands in-process on string streams.

#include <sstream>
#include <string>
#include <vector>

#include "cli/CliMain.h"

namespace keymint::testing {

// Wraps the input and two collecting streams in a CliStreams, hands them to RunCli and returns its
// status with the collected text; args begins with the subcommand, not a program name.
struct CliResult {
    int status;
    std::string out;
    std::string err;
};

inline CliResult RunInProcess(const std::vector<std::string>& args, const std::string& input = "") {
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    CliStreams io{in, out, err};
    const int status = RunCli(args, io);
    return {status, out.str(), err.str()};
}

}  // namespace keymint::testing
