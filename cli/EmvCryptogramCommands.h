// SPDX-License-Identifier: Apache-2.0
#pragma once

// "emv arqc": an application cryptogram by a version's recipe (or a custom
// one), with its steps and a check against the card's; "emv arpc": the
// issuer's answer to it.

#include <string>
#include <vector>

#include "cli/CliStreams.h"

namespace keymint {

int RunEmvArqc(const std::vector<std::string>& args, CliStreams& io);
int RunEmvArpc(const std::vector<std::string>& args, CliStreams& io);

}  // namespace keymint
