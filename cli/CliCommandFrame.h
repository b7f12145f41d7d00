#pragma once

// The frame every subcommand shares: --help, option parsing, the count of
// positionals, and the reporting of wrong usage.

#include <string>
#include <vector>

#include "cli/CliArguments.h"
#include "cli/CliStreams.h"

namespace keymint {

struct CommandShape {
    std::string name;
    std::vector<KnownOption> options;  // --help is added by the frame
    std::size_t minPositionals;
    std::size_t maxPositionals;
};

// True when the command should run with parsed. False when it must stop
// with exitCode: kExitOk after printing its usage for --help, kExitUsage
// after reporting wrong usage.
bool PrepareCommand(const CommandShape& shape, const std::vector<std::string>& args, CliStreams& io,
                    ParsedArguments& parsed, int& exitCode);

// Prints "keymint-cli COMMAND: problem" and the command's usage on standard
// error; returns kExitUsage. The problem must not quote argument values.
int UsageError(CliStreams& io, const std::string& command, const std::string& problem);

// Prints "keymint-cli COMMAND: problem" on standard error; returns kExitFailure.
int Failure(CliStreams& io, const std::string& command, const std::string& problem);

}  // namespace keymint
