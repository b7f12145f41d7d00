// SPDX-License-Identifier: Apache-2.0
#pragma once

// keymint-cli key-block wrap: a block of KEY under the KBPK, with the header
// fields and optional blocks given as options.

#include <string>
#include <vector>

#include "cli/CliStreams.h"

namespace keymint {

int RunKeyBlockWrap(const std::vector<std::string>& args, CliStreams& io);

}  // namespace keymint
