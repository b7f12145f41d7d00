// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <vector>

#include "cli/CliStreams.h"

namespace keymint {

// keymint-cli emv explain (see kEmvUsage): ARGS are those after the subcommand's name.
int RunEmvExplain(const std::vector<std::string>& args, CliStreams& io);

}  // namespace keymint
