// SPDX-License-Identifier: Apache-2.0
#pragma once

// "encrypt KEY [MESSAGE]" and "decrypt KEY [CIPHERHEX]": the window's four
// Triple-DES commands. args are the arguments after the command name.

#include <string>
#include <vector>

#include "cli/CliCommand.h"

namespace keymint {

extern const CliCommand kEncryptCommand;
extern const CliCommand kDecryptCommand;

int RunEncrypt(const std::vector<std::string>& args, CliStreams& io);
int RunDecrypt(const std::vector<std::string>& args, CliStreams& io);

}  // namespace keymint
