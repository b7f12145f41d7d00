// SPDX-License-Identifier: Apache-2.0
#pragma once

// keymint-cli emv oda: offline data authentication (SDA, DDA, CDA) of a
// card's data given as objects (--tlv) and records (--record), one line a
// step with its verdict and its fields in words (payment/Oda).

#include <string>
#include <vector>

#include "cli/CliStreams.h"

namespace keymint {

extern const char kEmvOdaUsage[];

int RunEmvOda(const std::vector<std::string>& args, CliStreams& io);

}  // namespace keymint
