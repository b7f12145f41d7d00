// SPDX-License-Identifier: Apache-2.0
#pragma once

// keymint-cli dukpt pin encrypt|decrypt: ISO 9564-1 PIN blocks under the
// PIN key of a KSN's counter.

#include <string>
#include <vector>

#include "cli/CliStreams.h"

namespace keymint {

int RunDukptPin(const std::vector<std::string>& args, CliStreams& io);

}  // namespace keymint
