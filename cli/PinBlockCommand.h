// SPDX-License-Identifier: Apache-2.0
#pragma once

// keymint-cli pin-block build|open: ISO 9564-1 PIN blocks, formats 0, 1, 3.

#include <string>
#include <vector>

#include "cli/CliStreams.h"

namespace keymint {

// The command's --help text.
extern const char kPinBlockUsage[];

int RunPinBlock(const std::vector<std::string>& args, CliStreams& io);

}  // namespace keymint
