// SPDX-License-Identifier: Apache-2.0
#pragma once

// keymint-cli key-block inspect|unwrap|wrap: key blocks of ANSI X9.143
// (TR-31), versions A, B, C and D. unwrap exits with kExitCheckFailed when
// the MAC does not verify, so that a script can tell a wrong KBPK from a
// typo (kExitFailure).

#include <string>
#include <vector>

#include "cli/CliCommand.h"

namespace keymint {

extern const CliCommand kKeyBlockCommand;

int RunKeyBlock(const std::vector<std::string>& args, CliStreams& io);

}  // namespace keymint
