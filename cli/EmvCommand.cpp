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
#include "cli/Subcommands.h"

namespace keymint {

// A new subcommand: a synopsis line and its options here, one line in
// kSubcommands below.
const char kEmvUsage[] =
    "Usage: keymint-cli emv tlv [--explain] [--json] [OPTION]... [HEX|-]\n"
    "  or:  keymint-cli emv explain [OPTION]... TAG VALUE\n"
    "  or:  keymint-cli emv dol [--data HEX|--tlv HEX] [OPTION]... DOL\n"
    "  or:  keymint-cli emv udk (--imk HEX|--imk-file F|--imk-env N) --pan PAN\n"
    "                           [--psn NN] [--option a|b]\n"
    "  or:  keymint-cli emv session-key (--mk HEX|--mk-file F|--mk-env N) --atc HEX\n"
    "                           [--method common|mastercard|emv2000] [--un HEX]\n"
    "                           [--branch 2|4 --height N --iv HEX]\n"
    "  or:  keymint-cli emv arqc (--imk ... --pan PAN [--psn NN] | --mk ...)\n"
    "                           --cvn VERSION (--data HEX --atc HEX [--un HEX] |\n"
    "                           --tlv HEX) [--verify HEX] [--explain]\n"
    "  or:  keymint-cli emv arpc (--imk ... --pan PAN [--psn NN] | --mk ...)\n"
    "                           --cvn VERSION --atc HEX [--un HEX] --arqc HEX\n"
    "                           (--arc HEX | --csu HEX [--proprietary HEX])\n"
    "  or:  keymint-cli emv diagnose (--imk ... --pan PAN [--psn NN] | --mk ...)\n"
    "                           --arqc HEX (--data HEX --atc HEX [--un HEX] |\n"
    "                           --tlv HEX)\n"
    "  or:  keymint-cli emv script-mac (--imk-smi ...) --cvn VERSION --pan PAN\n"
    "                           [--psn NN] --atc HEX --arqc HEX --command HEX\n"
    "                           [--command-number N] [--mac-length N] [--verify HEX]\n"
    "  or:  keymint-cli emv script-encrypt (--imk-smc ...) --cvn VERSION --pan PAN\n"
    "                           [--psn NN] --atc HEX --arqc HEX --data HEX\n"
    "  or:  keymint-cli emv pin-change [--imk ...] (--imk-smi ...) (--imk-smc ...)\n"
    "                           --cvn VERSION --pan PAN [--psn NN] --atc HEX\n"
    "                           --arqc HEX [--current-pin] [PIN]\n"
    "  or:  keymint-cli emv ca-keys [--ca-keys FILE] [--json]\n"
    "  or:  keymint-cli emv oda [--method sda|dda|cda] [--ca-keys FILE] [--date YYMMDD]\n"
    "                           [--static-data HEX] [--ddol-data HEX] [--json]\n"
    "                           [--tlv HEX]... [--record SFI:NUMBER:HEX]...\n"
    "EMV card data in words. tlv reads BER-TLV objects into a tree, one line an\n"
    "object: tag, name, length, value and meaning, children indented by two\n"
    "spaces. explain words one element, bit-coded ones bit by bit (95, 9B, 82,\n"
    "9F07, 8E, 9F34, 9F33, 9F40, 9F27, 9F0D-9F0F, 9F35, 9C, 9F10). dol lists\n"
    "the entries of a data object list, splits data by it (--data), or builds\n"
    "its data from objects (--tlv) by the rules of EMV Book 3, 5.4, printing\n"
    "the data and naming on standard error the rule applied to each entry.\n"
    "udk, session-key, arqc, arpc and diagnose make the card's keys, application\n"
    "cryptograms and ARPCs by the schemes' recipes (VERSION: visa-10, visa-18,\n"
    "visa-22, mc-16, mc-17, mc-20, mc-21 or custom), and find the recipe that\n"
    "made a cryptogram; script-mac, script-encrypt and pin-change make and check\n"
    "the secure messaging of issuer scripts and the PIN CHANGE command; \"keymint-cli\n"
    "emv SUBCOMMAND --help\" describes each.\n"
    "  --explain               tlv: each bit-coded value bit by bit under its line\n"
    "  --json                  tlv: one JSON object: \"objects\" (tag, name, offset,\n"
    "                          length, value, meaning, children; bits with\n"
    "                          --explain) and \"notes\" (the filler skipped)\n"
    "  --data HEX              dol: the data to split, one line an entry\n"
    "  --tlv HEX               dol: the objects to build the data from\n"
    "  --base64                HEX, VALUE, DOL, --data and --tlv are Base64 text\n"
    "  --format FORMAT         values as spaced (default), hex or base64; dol\n"
    "                          --tlv also raw\n"
    "  --lenient               read hex text as the window does, and take a length\n"
    "                          byte above 84 as the length itself (91 for 145)\n"
    "  -q, --quiet             nothing on standard error but faults\n"
    "00 and FF bytes between objects are skipped with a warning. Without HEX, or\n"
    "with \"-\", tlv reads standard input. Exit status: 0 read; 1 malformed\n"
    "text, TLV or DOL (one line on standard error, with the offset); 2 wrong\n"
    "usage. The cryptogram subcommands: 1 also a bad key, PAN, ATC or UN, a\n"
    "missing tag, a KCV that does not match, or (diagnose) no recipe made it;\n"
    "4 arqc --verify: the ARQC does not verify, script-mac --verify: the MAC.\n"
    "ca-keys lists the CA public keys of offline data authentication with their\n"
    "checksums' verdicts; oda checks a card's certificates and signatures (SDA,\n"
    "DDA, CDA) step by step and exits with status 4 when a step fails. \"emv\n"
    "ca-keys --help\" and \"emv oda --help\" describe their options.\n";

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
};
// clang-format on

}  // namespace

int RunEmv(const std::vector<std::string>& args, CliStreams& io) {
    const CommandShape shape{.name = "emv", .usage = kEmvUsage};
    return RunSubcommand(shape, kSubcommands, args, io);
}

const CliCommand kEmvCommand = {
    .name = "emv",
    .synopsis = "emv SUBCOMMAND ...",
    .summary =
        "EMV card data in words: BER-TLV objects (tlv), one\n"
        "element bit by bit (explain), data object lists (dol);\n"
        "the card's keys, ARQC, ARPC and which recipe made one\n"
        "(udk, session-key, arqc, arpc, diagnose); issuer scripts\n"
        "(script-mac, script-encrypt, pin-change); offline data\n"
        "authentication (oda, ca-keys)",
    .usage = kEmvUsage,
    .run = RunEmv,
};

}  // namespace keymint
