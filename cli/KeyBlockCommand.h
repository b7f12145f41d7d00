// SPDX-License-Identifier: Apache-2.0
#pragma once

// keymint-cli key-block inspect|unwrap|wrap: key blocks of ANSI X9.143
// (TR-31), versions A, B, C and D.

#include <string>
#include <vector>

#include "cli/CliStreams.h"

namespace keymint {

// The command's --help text.
extern const char kKeyBlockUsage[];

// unwrap: the MAC does not verify (a wrong KBPK or an altered block), so
// that a script can tell a wrong key from a typo (status 1).
constexpr int kExitKeyBlockMac = 4;

int RunKeyBlock(const std::vector<std::string>& args, CliStreams& io);

}  // namespace keymint
