// SPDX-License-Identifier: Apache-2.0
#include "cli/CardCommand.h"

#include "cli/CardIbm3624Command.h"
#include "cli/CardValueCommands.h"
#include "cli/Subcommands.h"

namespace keymint {

namespace {

// A new subcommand: a synopsis line here, one line in kCardSubcommands below.
const char kCardUsage[] =
    "Usage: keymint-cli card cvv (--cvk HEX|--cvk-file F|--cvk-env N) --pan PAN\n"
    "                            --expiry YYMM (--service-code NNN | --kind KIND)\n"
    "                            [--digits N] [--verify DIGITS]\n"
    "  or:  keymint-cli card pvv (--pvk ...) --pan PAN --pvki D [--verify PVV] [PIN]\n"
    "  or:  keymint-cli card ibm3624 offset (--pvk ...) --pan PAN\n"
    "                            [--decimalisation T] [--pan-offset N]\n"
    "                            [--pan-length N] [--pad X]\n"
    "                            [--verify OFFSET] [PIN]\n"
    "  or:  keymint-cli card ibm3624 pin (--pvk ...) --pan PAN --offset OFFSET [...]\n"
    "                            [--verify [PIN]]\n"
    "  or:  keymint-cli card cvc3 (--key HEX|--key-file F|--key-env N) --track HEX\n"
    "                            --atc HEX --un HEX [--verify DIGITS]\n"
    "The card's verification values under a double-length Triple-DES key: the\n"
    "CVV of the magnetic stripe, the CVV2 printed on the card and the chip's\n"
    "iCVV (cvv, --kind cvv2 is service code 000 and --kind icvv 999, as issuers\n"
    "make them), the Visa PVV of a PIN (pvv), the IBM 3624 PIN offset and the PIN\n"
    "of an offset (ibm3624), and the CVC3 of a contactless magnetic-stripe\n"
    "transaction (cvc3). Each takes --verify (exit status 4 when the value does\n"
    "not verify), --explain (the steps, with the key's check value) and --json;\n"
    "\"keymint-cli card SUBCOMMAND --help\" describes each. A PIN is the last\n"
    "argument, or one line of standard input; it is never echoed.\n"
    "Exit status: 0 done; 1 bad input or a KCV that does not match; 2 wrong\n"
    "usage; 4 --verify: the value does not verify.\n";

// clang-format off
constexpr Subcommand kCardSubcommands[] = {
    {"cvv", RunCardCvv},
    {"pvv", RunCardPvv},
    {"ibm3624", RunCardIbm3624},
    {"cvc3", RunCardCvc3},
};
// clang-format on

}  // namespace

// Hands the arguments on with the table of subcommands and reads no option itself. Each handler in
// the table parses its options against a shape of its own, prepares its input and returns an exit
// code, so an option for one subcommand belongs in that handler's shape and not here.
int RunCard(const std::vector<std::string>& args, CliStreams& io) {
    // This shape carries just the name and the usage text. It describes the level above the
    // subcommands, where there is no key, PIN or value to read, so the remaining members keep
    // their defaults.
    const CommandShape shape{.name = "card", .usage = kCardUsage};
    return RunSubcommand(shape, kCardSubcommands, args, io);
}

// A const at namespace scope is local to its source file unless an earlier declaration says
// extern. The declaration in the header gives this record external linkage, so the header has to
// stay included above. The record shares kCardUsage with RunCard, which keeps the help text the
// same by either route, and its run member points to RunCard.
const CliCommand kCardCommand = {
    .name = "card",
    .synopsis = "card SUBCOMMAND ...",
    .summary =
        "the card's and PIN's verification values: CVV, CVV2,\n"
        "iCVV (cvv), Visa PVV (pvv), IBM 3624 offset and PIN\n"
        "(ibm3624), CVC3 (cvc3)",
    .usage = kCardUsage,
    .run = RunCard,
};

}  // namespace keymint
