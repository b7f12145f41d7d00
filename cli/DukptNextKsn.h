// SPDX-License-Identifier: Apache-2.0
#pragma once

// keymint-cli dukpt next-ksn: the KSN of the next counter a device uses.

#include <string>
#include <vector>

#include "cli/CliStreams.h"

namespace keymint {

int RunDukptNextKsn(const std::vector<std::string>& args, CliStreams& io);

}  // namespace keymint
