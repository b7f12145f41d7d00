// SPDX-License-Identifier: Apache-2.0
#include "cli/EmvCommand.h"

#include "cli/EmvCaKeysCommand.h"
#include "cli/EmvCryptogramCommands.h"
#include "cli/EmvDiagnoseCommand.h"
#include "cli/EmvDolCommand.h"
#include "cli/EmvExplainCommand.h"
#include "cli/EmvKeyCommands.h"
#include "cli/EmvOdaCommand.h"
#include "cli/EmvPinChangeCommand.h"
#include "cli/EmvScriptCommands.h"
#include "cli/EmvTlvCommand.h"
#include "cli/EmvTraceCommand.h"
#include "cli/EmvUsage.h"
#include "cli/Subcommands.h"

namespace keymint {

namespace {

// clang-format off
constexpr Subcommand kSubcommands[] = {
    {"tlv", RunEmvTlv},
    {"explain", RunEmvExplain},
    {"dol", RunEmvDol},
    {"udk", RunEmvUdk},
    {"session-key", RunEmvSessionKey},
    {"arqc", RunEmvArqc},
    {"arpc", RunEmvArpc},
    {"diagnose", RunEmvDiagnose},
    {"script-mac", RunEmvScriptMac},
    {"script-encrypt", RunEmvScriptEncrypt},
    {"pin-change", RunEmvPinChange},
    {"ca-keys", RunEmvCaKeys},
    {"oda", RunEmvOda},
    {"trace", RunEmvTrace},
};
// clang-format on

}  // namespace

// The shape here carries only the name and usage of "emv" itself and lists no options, since a
// handler such as RunEmvArqc prepares its arguments with a shape of its own. A new subcommand
// needs a row in kSubcommands, and the summary below and kEmvUsage are separate texts that do not
// follow the table.
int RunEmv(const std::vector<std::string>& args, CliStreams& io) {
    const CommandShape shape{.name = "emv", .usage = kEmvUsage};
    return RunSubcommand(shape, kSubcommands, args, io);
}

// A const object at namespace scope has internal linkage by default. The extern declaration in
// cli/EmvCommand.h is what lets other units link to this one, so that include has to stay.
const CliCommand kEmvCommand = {
    .name = "emv",
    .synopsis = "emv SUBCOMMAND ...",
    .summary =
        "EMV card data in words: BER-TLV objects (tlv), one\n"
        "element bit by bit (explain), data object lists (dol);\n"
        "the card's keys, ARQC, ARPC and which recipe made one\n"
        "(udk, session-key, arqc, arpc, diagnose); issuer scripts\n"
        "(script-mac, script-encrypt, pin-change); offline data\n"
        "authentication (oda, ca-keys); a card-terminal trace\n"
        "checked whole (trace)",
    .usage = kEmvUsage,
    .run = RunEmv,
};

}  // namespace keymint
