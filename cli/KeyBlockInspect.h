// SPDX-License-Identifier: Apache-2.0
#pragma once

// keymint-cli key-block inspect: a block's header in words, its optional
// blocks and lengths, and its form; no key needed.

#include <string>
#include <vector>

#include "cli/CliStreams.h"

namespace keymint {

int RunKeyBlockInspect(const std::vector<std::string>& args, CliStreams& io);

}  // namespace keymint
