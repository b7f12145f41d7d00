// SPDX-License-Identifier: Apache-2.0
#pragma once

// A command made of subcommands ("dukpt keys", "emv tlv"): its first
// argument chooses one, and the arguments after that go to it. Each
// subcommand is a CommandFunction of its own, in a unit of its own, and the
// command's unit lists them in a table.

#include <span>
#include <string>
#include <vector>

#include "cli/CliCommand.h"
#include "cli/CliCommandFrame.h"
#include "cli/CliStreams.h"

namespace keymint {

struct Subcommand {
    const char* name;     // the argument that chooses it: "tlv"
    CommandFunction run;  // runs on the arguments after the name
};

// --help or -h prints shape.usage. Otherwise runs the subcommand that
// args[0] names on a copy of the rest of the arguments (wiped afterwards:
// they may hold a key), or reports wrong usage that lists the names:
// "the first argument is tlv, explain or dol".
int RunSubcommand(const CommandShape& shape, std::span<const Subcommand> subcommands,
                  const std::vector<std::string>& args, CliStreams& io);

}  // namespace keymint
