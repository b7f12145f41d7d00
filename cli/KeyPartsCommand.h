// SPDX-License-Identifier: Apache-2.0
#pragma once

// keymint-cli key-parts combine|parity|adjust: key components and parity.

#include <string>
#include <vector>

#include "cli/CliStreams.h"

namespace keymint {

// The command's --help text.
extern const char kKeyPartsUsage[];

int RunKeyParts(const std::vector<std::string>& args, CliStreams& io);

}  // namespace keymint
