// SPDX-License-Identifier: Apache-2.0
#include "cli/CliMain.h"

#include <array>

#include "cipher/SecureWipe.h"
#include "cli/CliUsage.h"
#include "cli/ConversionCommands.h"
#include "cli/DesFileCommand.h"
#include "cli/DiagnoseCommand.h"
#include "cli/KeyBlockCommand.h"
#include "cli/KeyCommands.h"
#include "cli/KeyPartsCommand.h"
#include "cli/MacCommand.h"
#include "cli/MessageCommands.h"
#include "cli/PinBlockCommand.h"
#include "cli/SelfTestCommand.h"

namespace keymint {

namespace {

using CommandFunction = int (*)(const std::vector<std::string>&, CliStreams&);

constexpr std::array<std::pair<const char*, CommandFunction>, 15> kCommands = {{
    {"variants", RunVariants},
    {"kcv", RunKcv},
    {"encrypt", RunEncrypt},
    {"decrypt", RunDecrypt},
    {"hex-to-base64", RunHexToBase64},
    {"base64-to-hex", RunBase64ToHex},
    {"ascii-to-hex", RunAsciiToHex},
    {"hex-to-ascii", RunHexToAscii},
    {"des-file", RunDesFile},
    {"mac", RunMac},
    {"pin-block", RunPinBlock},
    {"key-parts", RunKeyParts},
    {"key-block", RunKeyBlock},
    {"diagnose", RunDiagnose},
    {"self-test", RunSelfTestCommand},
}};

}  // namespace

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
    for (const auto& [name, run] : kCommands) {
        if (first != name) continue;
        std::vector<std::string> commandArgs(args.begin() + 1, args.end());
        const int status = run(commandArgs, io);
        // The arguments may hold a key.
        for (std::string& arg : commandArgs) SecureWipe(arg);
        return status;
    }
    // Not named back: a key typed in the wrong place must not reach a log.
    io.err << "keymint-cli: unknown command\n" << ProgramUsage();
    return kExitUsage;
}

}  // namespace keymint
