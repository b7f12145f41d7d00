// SPDX-License-Identifier: Apache-2.0
#pragma once

// keymint-cli emv pin-change: the PIN CHANGE/UNBLOCK command of an issuer
// script (payment/emv/IssuerScript.h).

#include <string>
#include <vector>

#include "cli/CliStreams.h"

namespace keymint {

int RunEmvPinChange(const std::vector<std::string>& args, CliStreams& io);

}  // namespace keymint
