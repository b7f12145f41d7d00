// SPDX-License-Identifier: Apache-2.0
#pragma once

// keymint-cli pin-block build|open: ISO 9564-1 PIN blocks, formats 0, 1, 3.

#include <string>
#include <vector>

#include "cli/CliCommand.h"

namespace keymint {

extern const CliCommand kPinBlockCommand;

int RunPinBlock(const std::vector<std::string>& args, CliStreams& io);

}  // namespace keymint
