// SPDX-License-Identifier: Apache-2.0
#pragma once

// keymint-cli dukpt mac: the MAC of a message under the request or
// response MAC key of a KSN's counter.

#include <string>
#include <vector>

#include "cli/CliStreams.h"

namespace keymint {

int RunDukptMac(const std::vector<std::string>& args, CliStreams& io);

}  // namespace keymint
