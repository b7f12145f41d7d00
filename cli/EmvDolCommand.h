// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <vector>

#include "cli/CliStreams.h"

namespace keymint {

// keymint-cli emv dol (see kEmvUsage): ARGS are those after the subcommand's name.
int RunEmvDol(const std::vector<std::string>& args, CliStreams& io);

}  // namespace keymint
