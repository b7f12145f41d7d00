// SPDX-License-Identifier: Apache-2.0
#include "cli/DukptCommand.h"

#include "cli/DukptData.h"
#include "cli/DukptFrame.h"
#include "cli/DukptIk.h"
#include "cli/DukptKeys.h"
#include "cli/DukptMac.h"
#include "cli/DukptNextKsn.h"
#include "cli/DukptPin.h"
#include "cli/Subcommands.h"

namespace keymint {

namespace {

// Sends the dukpt command on to one of its subcommands: RunDukpt hands this table and the
// arguments to RunSubcommand. A new subcommand needs a row here and its text in kDukptUsage and
// the synopsis.
constexpr Subcommand kDukptSubcommands[] = {
    {"ik", RunDukptIk},   {"keys", RunDukptKeys}, {"pin", RunDukptPin},
    {"mac", RunDukptMac}, {"data", RunDukptData}, {"next-ksn", RunDukptNextKsn},
};

}  // namespace

int RunDukpt(const std::vector<std::string>& args, CliStreams& io) {
    // Lists no options, since it serves the choice of subcommand only.
    static const CommandShape shape{.name = "dukpt", .usage = kDukptUsage};
    return RunSubcommand(shape, kDukptSubcommands, args, io);
}

const CliCommand kDukptCommand{
    .name = "dukpt",
    .synopsis = "dukpt ik|keys|pin|mac|data|next-ksn",
    .summary =
        "DUKPT keys of a KSN, Triple-DES or AES, with their\ncheck values; PIN blocks, MACs and "
        "data with them",
    .usage = kDukptUsage,
    .run = RunDukpt,
};

}  // namespace keymint
