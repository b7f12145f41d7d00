// SPDX-License-Identifier: Apache-2.0
#pragma once

// keymint-cli emv: EMV card data in words (tlv, explain, dol) and the EMV
// operations on it. Each subcommand lives in a unit of its own; this one
// lists them. Their shared usage is EmvUsage's.

#include <string>
#include <vector>

#include "cli/CliCommand.h"

namespace keymint {

extern const CliCommand kEmvCommand;

int RunEmv(const std::vector<std::string>& args, CliStreams& io);

}  // namespace keymint
