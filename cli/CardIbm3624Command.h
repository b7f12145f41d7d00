// SPDX-License-Identifier: Apache-2.0
#pragma once

// "card ibm3624 offset" and "card ibm3624 pin": the IBM 3624 PIN offset of a
// PIN, and the PIN of an offset (payment/PinVerification).

#include <string>
#include <vector>

#include "cli/CliStreams.h"

namespace keymint {

int RunCardIbm3624(const std::vector<std::string>& args, CliStreams& io);

}  // namespace keymint
