// SPDX-License-Identifier: Apache-2.0
#pragma once

// keymint-cli key-parts combine|parity|adjust: key components and parity.

#include <string>
#include <vector>

#include "cli/CliCommand.h"

namespace keymint {

extern const CliCommand kKeyPartsCommand;

int RunKeyParts(const std::vector<std::string>& args, CliStreams& io);

}  // namespace keymint
