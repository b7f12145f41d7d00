// SPDX-License-Identifier: Apache-2.0
#pragma once

// keymint-cli card cvv|pvv|ibm3624|cvc3: the card's and the PIN's
// verification values.

#include <string>
#include <vector>

#include "cli/CliCommand.h"

namespace keymint {

extern const CliCommand kCardCommand;

int RunCard(const std::vector<std::string>& args, CliStreams& io);

}  // namespace keymint
