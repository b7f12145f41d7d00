// SPDX-License-Identifier: Apache-2.0
#pragma once

// keymint-cli dukpt: the keys of a DUKPT transaction (Triple-DES or AES)
// and the PIN, MAC and data operations with them, from the BDK or from the
// initial key alone.

#include <string>
#include <vector>

#include "cli/CliCommand.h"

namespace keymint {

extern const CliCommand kDukptCommand;

int RunDukpt(const std::vector<std::string>& args, CliStreams& io);

}  // namespace keymint
