// SPDX-License-Identifier: Apache-2.0
#pragma once

// keymint-cli emv trace: a card-terminal trace read and its whole
// transaction checked (payment/emv/Trace), or given back redacted.

#include <string>
#include <vector>

#include "cli/CliStreams.h"

namespace keymint {

extern const char kEmvTraceUsage[];

int RunEmvTrace(const std::vector<std::string>& args, CliStreams& io);

}  // namespace keymint
