// SPDX-License-Identifier: Apache-2.0
#pragma once

// keymint-cli dukpt keys: every key of a KSN's counter with its check value,
// and the KSN taken apart.

#include <string>
#include <vector>

#include "cli/CliStreams.h"

namespace keymint {

int RunDukptKeys(const std::vector<std::string>& args, CliStreams& io);

}  // namespace keymint
