// SPDX-License-Identifier: Apache-2.0
#pragma once

// keymint-cli as a function: args are the command-line arguments after the
// program name; the result is the exit status (see CliStreams.h).

#include <string>
#include <vector>

#include "cli/CliStreams.h"

namespace keymint {

int RunCli(const std::vector<std::string>& args, CliStreams& io);

}  // namespace keymint
