// SPDX-License-Identifier: Apache-2.0
#pragma once

// keymint-cli mac: an ISO/IEC 9797-1 MAC of a message.

#include <string>
#include <vector>

#include "cli/CliCommand.h"

namespace keymint {

extern const CliCommand kMacCommand;

int RunMac(const std::vector<std::string>& args, CliStreams& io);

}  // namespace keymint
