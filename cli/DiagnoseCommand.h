// SPDX-License-Identifier: Apache-2.0
#pragma once

// keymint-cli diagnose: which key use and padding reproduce a peer's cipher
// text or MAC, or give a well-formed "$80" padding.

#include <string>
#include <vector>

#include "cli/CliCommand.h"

namespace keymint {

extern const CliCommand kDiagnoseCommand;

int RunDiagnose(const std::vector<std::string>& args, CliStreams& io);

}  // namespace keymint
