// SPDX-License-Identifier: Apache-2.0
#pragma once

// keymint-cli dukpt ik: the initial key of a KSN, from the BDK.

#include <string>
#include <vector>

#include "cli/CliStreams.h"

namespace keymint {

int RunDukptIk(const std::vector<std::string>& args, CliStreams& io);

}  // namespace keymint
