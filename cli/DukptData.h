// SPDX-License-Identifier: Apache-2.0
#pragma once

// keymint-cli dukpt data encrypt|decrypt: CBC under the request or response
// data key of a KSN's counter.

#include <string>
#include <vector>

#include "cli/CliStreams.h"

namespace keymint {

int RunDukptData(const std::vector<std::string>& args, CliStreams& io);

}  // namespace keymint
