// SPDX-License-Identifier: Apache-2.0
#pragma once

// "variants KEY" and "kcv KEY". args are the arguments after the command name.

#include <string>
#include <vector>

#include "cli/CliCommand.h"

namespace keymint {

extern const CliCommand kVariantsCommand;
extern const CliCommand kKcvCommand;

int RunVariants(const std::vector<std::string>& args, CliStreams& io);
int RunKcv(const std::vector<std::string>& args, CliStreams& io);

}  // namespace keymint
