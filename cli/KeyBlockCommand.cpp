// SPDX-License-Identifier: Apache-2.0
#include "cli/KeyBlockCommand.h"

#include "cli/KeyBlockFrame.h"
#include "cli/KeyBlockInspect.h"
#include "cli/KeyBlockUnwrap.h"
#include "cli/KeyBlockWrap.h"
#include "cli/Subcommands.h"

namespace keymint {

namespace {

// RunSubcommand gets this table to find the function for a name. A new subcommand needs a row here
// and its name in the synopsis below and in kKeyBlockUsage.
constexpr Subcommand kKeyBlockSubcommands[] = {
    {"inspect", RunKeyBlockInspect},
    {"unwrap", RunKeyBlockUnwrap},
    {"wrap", RunKeyBlockWrap},
};

}  // namespace

int RunKeyBlock(const std::vector<std::string>& args, CliStreams& io) {
    static const CommandShape shape{.name = "key-block", .usage = kKeyBlockUsage};
    return RunSubcommand(shape, kKeyBlockSubcommands, args, io);
}

// The usage is an array of constant text, so its address can be used here whatever order the
// globals of different files are made in.
const CliCommand kKeyBlockCommand{
    .name = "key-block",
    .synopsis = "key-block inspect|unwrap|wrap",
    .summary =
        "key blocks of ANSI X9.143 (TR-31), versions A to D:\nthe header in words, "
        "unwrap with the key's KCV, wrap",
    .usage = kKeyBlockUsage,
    .run = RunKeyBlock,
};

}  // namespace keymint
