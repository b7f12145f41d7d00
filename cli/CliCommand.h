// SPDX-License-Identifier: Apache-2.0
#pragma once

// One command of keymint-cli as the program knows it: how the program's
// usage lists it, its own usage (its --help), and the function that runs it.
// Each command's unit defines its CliCommand; cli/CliCommands.cpp lists them.

#include <string>
#include <vector>

#include "cli/CliStreams.h"

namespace keymint {

// Runs a command on the arguments after its name; returns the exit status.
using CommandFunction = int (*)(const std::vector<std::string>& args, CliStreams& io);

struct CliCommand {
    const char* name;      // the first argument that selects it: "variants"
    const char* synopsis;  // its line in the program's usage: "variants KEY"
    // What it does, in the program's usage; "\n" starts a further line.
    const char* summary;
    const char* usage;  // its --help text
    CommandFunction run;
};

}  // namespace keymint
