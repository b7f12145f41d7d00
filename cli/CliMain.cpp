// SPDX-License-Identifier: Apache-2.0
#include "cli/CliMain.h"

#include "cipher/SecureWipe.h"
#include "cli/CliCommands.h"
#include "cli/CliUsage.h"

namespace keymint {

int RunCli(const std::vector<std::string>& args, CliStreams& io) {
    if (args.empty()) {
        io.err << ProgramUsage();
        return kExitUsage;
    }
    const std::string& first = args[0];
    if (first == "--help" || first == "-h") {
        io.out << ProgramUsage();
        return kExitOk;
    }
    if (first == "--version" || first == "-V") {
        io.out << VersionLine() << "\n";
        return kExitOk;
    }
    for (const CliCommand* command : CliCommands()) {
        if (first != command->name) continue;
        std::vector<std::string> commandArgs(args.begin() + 1, args.end());
        const int status = command->run(commandArgs, io);
        // The arguments may hold a key.
        for (std::string& arg : commandArgs) SecureWipe(arg);
        return status;
    }
    // Not named back: a key typed in the wrong place must not reach a log.
    io.err << "keymint-cli: unknown command\n" << ProgramUsage();
    return kExitUsage;
}

}  // namespace keymint
