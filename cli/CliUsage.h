// SPDX-License-Identifier: Apache-2.0
#pragma once

// The usage texts of keymint-cli and of each of its subcommands.

#include <string>

namespace keymint {

std::string ProgramUsage();

// The usage of one subcommand; the program's usage for an unknown name.
std::string CommandUsage(const std::string& command);

// "keymint-cli 1.3"
std::string VersionLine();

}  // namespace keymint
