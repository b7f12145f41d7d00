// SPDX-License-Identifier: Apache-2.0
#pragma once

// keymint-cli key generate: a random key, alone or in components whose XOR
// it is, with the check values, for key ceremonies and test set-ups.

#include <string>
#include <vector>

#include "cli/CliCommand.h"

namespace keymint {

extern const CliCommand kKeyCommand;

int RunKey(const std::vector<std::string>& args, CliStreams& io);

}  // namespace keymint
