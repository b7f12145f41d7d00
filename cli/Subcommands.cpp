// SPDX-License-Identifier: Apache-2.0
#include "cli/Subcommands.h"

#include "cipher/SecureWipe.h"

namespace keymint {
namespace {

// "a, b or c"
std::string NameList(std::span<const Subcommand> subcommands) {
    std::string list;
    for (std::size_t i = 0; i < subcommands.size(); ++i) {
        // Of three names, the second (i = 1) gets ", " before it and the last (i = 2, where i + 1
        // == 3) gets " or ".
        if (i > 0) list += i + 1 == subcommands.size() ? " or " : ", ";
        list += subcommands[i].name;
    }
    return list;
}

}  // namespace

int RunSubcommand(const CommandShape& shape, std::span<const Subcommand> subcommands,
                  const std::vector<std::string>& args, CliStreams& io) {
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        io.out << shape.usage;
        return kExitOk;
    }
    for (const Subcommand& subcommand : subcommands) {
        // Without arguments no entry matches, and the loop falls through to the usage error.
        if (args.empty() || args[0] != subcommand.name) continue;
        std::vector<std::string> rest(args.begin() + 1, args.end());
        // Declared after rest, so it is destroyed first and still finds the strings there, even
        // when run throws.
        WipeOnExit wipeRest(rest);
        return subcommand.run(rest, io);
    }
    return UsageError(io, shape, "the first argument is " + NameList(subcommands));
}

}  // namespace keymint
