// SPDX-License-Identifier: Apache-2.0
#pragma once

// The commands of keymint-cli, in the order the program's usage lists them.

#include <span>

#include "cli/CliCommand.h"

namespace keymint {

std::span<const CliCommand* const> CliCommands();

}  // namespace keymint
