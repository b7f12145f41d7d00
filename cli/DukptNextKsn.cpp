// SPDX-License-Identifier: Apache-2.0
#include "cli/DukptNextKsn.h"

#include "cli/DukptFrame.h"

namespace keymint {

// Steps a KSN to its next counter and writes the result, without needing a key.
int RunDukptNextKsn(const std::vector<std::string>& args, CliStreams& io) {
    // Built here because DukptShape would add the options of a key, which this command does not
    // take.
    const CommandShape shape{.name = "dukpt next-ksn",
                             .usage = kDukptUsage,
                             .options = {{"--scheme", true}},
                             .minPositionals = 1,
                             .maxPositionals = 1,
                             .readsText = true,
                             .printsBytes = true};
    ParsedArguments parsed;
    int exitCode = kExitOk;
    if (!PrepareCommand(shape, args, io, parsed, exitCode)) return exitCode;
    Ksn ksn, next;
    if (!ReadKsn(shape, parsed, "KSN", parsed.positionals[0], io, ksn, exitCode)) return exitCode;
    // The last counter has no successor, so the command fails there instead of starting again from
    // a used one.
    if (const DukptError error = ksn.Next(next); error != DukptError::None)
        return Failure(io, shape.name, "KSN: " + ksn.CounterErrorText(error));
    WriteDukptBytes(io, parsed, next.Bytes());
    return kExitOk;
}

}  // namespace keymint
