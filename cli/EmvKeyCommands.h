// SPDX-License-Identifier: Apache-2.0
#pragma once

// "emv udk": the card's master key from the issuer master key, PAN and PSN;
// "emv session-key": a session key from the card's master key and the ATC.

#include <string>
#include <vector>

#include "cli/CliStreams.h"

namespace keymint {

int RunEmvUdk(const std::vector<std::string>& args, CliStreams& io);
int RunEmvSessionKey(const std::vector<std::string>& args, CliStreams& io);

}  // namespace keymint
