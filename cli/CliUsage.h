// SPDX-License-Identifier: Apache-2.0
#pragma once

// The usage of keymint-cli as a whole and its version line; each command's
// own usage lives with the command (cli/CliCommand.h).

#include <string>

namespace keymint {

// The program's --help: its options and the list of its commands.
std::string ProgramUsage();

// "keymint-cli 1.3"
std::string VersionLine();

}  // namespace keymint
