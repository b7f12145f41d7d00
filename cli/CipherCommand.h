// SPDX-License-Identifier: Apache-2.0
#pragma once

// keymint-cli cipher: DES, Triple-DES or AES in ECB or CBC over test data,
// with a choice of padding.

#include <string>
#include <vector>

#include "cli/CliCommand.h"

namespace keymint {

extern const CliCommand kCipherCommand;

int RunCipher(const std::vector<std::string>& args, CliStreams& io);

}  // namespace keymint
