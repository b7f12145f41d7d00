// SPDX-License-Identifier: Apache-2.0
#pragma once

// keymint-cli emv script-mac and script-encrypt: the secure messaging of
// issuer scripts (payment/emv/IssuerScript.h).

#include <string>
#include <vector>

#include "cli/CliStreams.h"

namespace keymint {

int RunEmvScriptMac(const std::vector<std::string>& args, CliStreams& io);
int RunEmvScriptEncrypt(const std::vector<std::string>& args, CliStreams& io);

}  // namespace keymint
