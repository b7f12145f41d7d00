// SPDX-License-Identifier: Apache-2.0
#pragma once

// keymint-cli key-block unwrap: checks a block's MAC under the KBPK, then
// reports it and the key with its check value. Exits with kExitCheckFailed
// when the MAC does not verify.

#include <string>
#include <vector>

#include "cli/CliStreams.h"

namespace keymint {

int RunKeyBlockUnwrap(const std::vector<std::string>& args, CliStreams& io);

}  // namespace keymint
