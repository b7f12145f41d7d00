// SPDX-License-Identifier: Apache-2.0
#include "cli/KeyBlockInspect.h"

#include "cli/KeyBlockFrame.h"
#include "cli/KeyBlockReport.h"

namespace keymint {

// Turns one block's text into a report without a key: each step either succeeds or hands back its
// own exit code, so the report is written only after the whole block was read.
int RunKeyBlockInspect(const std::vector<std::string>& args, CliStreams& io) {
    const CommandShape shape{.name = "key-block inspect",
                             .usage = kKeyBlockUsage,
                             .options = {{"--json", false}},
                             .maxPositionals = 1};
    ParsedArguments parsed;
    int exitCode = kExitOk;
    if (!PrepareCommand(shape, args, io, parsed, exitCode)) return exitCode;
    std::string text;
    if (!ReadBlockText(shape, parsed, io, text, exitCode)) return exitCode;
    KeyBlockParts parts;
    std::string problem;
    // Any fault stops here with the reader's message, so parts is used only when filled.
    if (ReadKeyBlock(text, parts, problem) != KeyBlockFault::None)
        return Failure(io, shape.name, problem);
    if (parsed.flags.count("--json"))
        io.out << ReportJson(parts).dump(2) << "\n";
    else
        WriteReport(io.out, parts);
    return kExitOk;
}

}  // namespace keymint
