// SPDX-License-Identifier: Apache-2.0
#pragma once

// "emv diagnose": which recipe made a cryptogram, by trying every one.

#include <string>
#include <vector>

#include "cli/CliStreams.h"

namespace keymint {

int RunEmvDiagnose(const std::vector<std::string>& args, CliStreams& io);

}  // namespace keymint
