// SPDX-License-Identifier: Apache-2.0
#include "cli/CardIbm3624Command.h"

#include <cctype>

#include "cipher/SecureWipe.h"
#include "cli/CardInput.h"
#include "cli/Subcommands.h"
#include "payment/PinVerification.h"

namespace keymint {

namespace {

// Runs the two directions of the IBM 3624 method: the offset that belongs to a PIN, and the PIN
// that belongs to an offset. Both handlers share one option reader and one input report, and both
// collect a CardOutput that FinishCardValue prints or verifies. They parse options first, then
// read a PIN where one is needed, check the values, and read the key last, just before computing.
// A PIN that was given is hidden in the steps and is wiped when the handler returns.
const char kIbm3624Usage[] =
    "Usage: keymint-cli card ibm3624 offset (--pvk HEX|--pvk-file F|--pvk-env N)\n"
    "                        --pan PAN [--verify OFFSET] [OPTION]... [PIN]\n"
    "  or:  keymint-cli card ibm3624 pin (--pvk ...) --pan PAN --offset OFFSET\n"
    "                        [--verify [PIN]] [OPTION]...\n"
    "The IBM 3624 PIN offset: the validation data (--pan-length digits of the PAN\n"
    "from --pan-offset, the pad digit on the right to 16) enciphered with\n"
    "Triple-DES under the PVK, each of its hex digits through the decimalisation\n"
    "table, the first as many as the PIN has: the natural PIN. offset prints the\n"
    "PIN less the natural PIN, digit by digit modulo 10 (as many digits as the\n"
    "PIN, 4 to 12); pin prints the natural PIN plus the offset.\n"
    "  --pvk HEX, --pvk-file FILE, --pvk-env NAME\n"
    "                          the PVK, 16 bytes\n"
    "  --expect-kcv HEX        run only when the PVK has this check value\n"
    "  --kcv-method METHOD     check values by zeros (default) or cmac\n"
    "  --pan PAN               12 to 19 digits\n"
    "  --decimalisation TABLE  16 digits, digit n for hex digit n (default\n"
    "                          0123456789012345)\n"
    "  --pan-offset N          the first PAN digit of the validation data,\n"
    "                          counted from 0 (default 0)\n"
    "  --pan-length N          how many PAN digits it takes, 1 to 16 (default: the\n"
    "                          rest of the PAN, up to 16)\n"
    "  --pad X                 the hex digit it is padded with (default F)\n"
    "  --offset OFFSET         pin: the offset, 4 to 12 digits\n"
    "  --verify OFFSET         offset: check the card's offset against the one\n"
    "                          computed\n"
    "  --verify                pin: check the PIN given (as for offset) against the\n"
    "                          offset's; nothing is printed when it verifies\n"
    "  --explain, --json, --format, --lenient\n"
    "                          as \"card cvv\"; neither shows a PIN given\n"
    "Without PIN, or with \"-\", the PIN is one line of standard input, which keeps\n"
    "it out of the process list; it is never echoed.\n"
    "Exit status: 0 done, or the value verifies; 1 bad input or a KCV that does\n"
    "not match; 2 wrong usage; 4 --verify: the offset or PIN does not verify.\n";

// One set of names serves the option lists, the key reader and the test for a PIN and a key that
// both want standard input. Keep it above the shapes below, which are built from it at start-up in
// the order of definition.
const KeyOptions kPvkNames{"--pvk", "--pvk-file", "--pvk-env", "--expect-kcv", "PVK"};

// The flag pin changes two entries. For offset, --verify takes a value, the card's offset; for pin
// it is a bare switch, because the PIN to check comes as the positional or on standard input.
// --offset is known to pin alone, so offset does not list it.
std::vector<KnownOption> Ibm3624Options(bool pin) {
    return JoinOptions(
        {CardKeyOptionList(kPvkNames),
         CardOutputOptions(),
         {{"--pan", true},
          {"--decimalisation", true},
          {"--pan-offset", true},
          {"--pan-length", true},
          {"--pad", true},
          {"--verify", !pin}},
         pin ? std::vector<KnownOption>{{"--offset", true}} : std::vector<KnownOption>{}});
}

// The outer level lists no options, since the two shapes below carry them for their own
// subcommand.
const CommandShape kIbm3624Shape{.name = "card ibm3624", .usage = kIbm3624Usage};
const CommandShape kOffsetShape{.name = "card ibm3624 offset",
                                .usage = kIbm3624Usage,
                                .options = Ibm3624Options(false),
                                .maxPositionals = 1,
                                .readsText = true,
                                .printsBytes = true};
// One positional is allowed even though a PIN is accepted only with --verify. The shape cannot
// express that link, so RunIbm3624Pin tests it after parsing.
const CommandShape kPinShape{.name = "card ibm3624 pin",
                             .usage = kIbm3624Usage,
                             .options = Ibm3624Options(true),
                             .maxPositionals = 1,
                             .readsText = true,
                             .printsBytes = true};

// The options both subcommands share.
bool ReadIbm3624Input(const CommandShape& shape, const ParsedArguments& parsed, CliStreams& io,
                      Ibm3624Input& input, int& exitCode) {
    // The chain stops at the first failure, whose exitCode is the one returned. An absent number
    // option counts as success and leaves the default of Ibm3624Input in place.
    if (!RequireOption(shape, parsed, io, "--pan", input.pan, exitCode) ||
        !ReadNumberOption(shape, parsed, io, "--pan-offset", input.panOffset, exitCode) ||
        !ReadNumberOption(shape, parsed, io, "--pan-length", input.panLength, exitCode))
        return false;
    // Tests that the option was given as well as the number, so a length left at its default
    // passes here whatever that default is, while an explicit --pan-length 0 is refused.
    if (parsed.Has("--pan-length") && input.panLength == 0) {
        exitCode = CardFault(io, shape, CardValueFault::PanRange);
        return false;
    }
    // Stored as given. The callers pass the filled input to CheckIbm3624Input before they compute
    // with it.
    if (parsed.Has("--decimalisation")) input.table = parsed.values.at("--decimalisation");
    if (parsed.Has("--pad")) {
        const std::string& pad = parsed.values.at("--pad");
        // Just the first character is kept below, so an empty text or one such as "FF" has to be
        // refused first: it would otherwise be read out of place or cut short without notice.
        if (pad.size() != 1) {
            exitCode = CardFault(io, shape, CardValueFault::Pad);
            return false;
        }
        input.pad = pad[0];
    }
    return true;
}

// Reports the values in effect rather than the options typed, so defaults show up too: the
// validation data is built anew from input and the PAN length is the count actually taken. Both
// callers use it after CheckIbm3624Input has accepted the input.
JsonValue Ibm3624Inputs(const Ibm3624Input& input) {
    std::string data;
    Ibm3624ValidationData(input, data);
    return JsonValue{{"pan", input.pan},
                     {"validation_data", data},
                     {"pan_offset", input.panOffset},
                     {"pan_length", Ibm3624PanDigits(input)},
                     {"pad", std::string(1, static_cast<char>(std::toupper(input.pad)))},
                     {"decimalisation_table", input.table}};
}

// Computes the offset of a PIN, or checks the card's offset against it when --verify is given. The
// PIN is an input here and never part of the report's inputs.
int RunIbm3624Offset(const std::vector<std::string>& args, CliStreams& io) {
    const CommandShape& shape = kOffsetShape;
    ParsedArguments parsed;
    int exitCode = kExitOk;
    Ibm3624Input input;
    // hidePinSteps is set from the start because this subcommand always works from a given PIN,
    // and the steps that reveal it must be masked under --explain.
    CardOutput output{.kind = CardValueKind::Ibm3624Offset,
                      .method = "IBM 3624",
                      .field = "offset",
                      .keyKcv = "pvk_kcv",
                      .hidePinSteps = true};
    if (!PrepareCard(shape, args, io, parsed, exitCode) ||
        !ReadIbm3624Input(shape, parsed, io, input, exitCode))
        return exitCode;
    if (parsed.Has("--verify")) output.expected = parsed.values.at("--verify");
    std::string pin;
    WipeOnExit wipePin(pin);
    std::string key;
    WipeOnExit wipeKey(key);
    // The PIN comes before the key, so a PIN of the wrong form is reported without the key having
    // been read.
    if (!ReadCardPin(shape, parsed, io, kPvkNames, pin, exitCode)) return exitCode;
    CardValueFault fault = CheckIbm3624Input(input, pin);
    // The offset has one digit for each PIN digit, so the expected value is checked against the
    // PIN's length: a 6-digit PIN calls for a 6-digit offset. The first fault found is kept.
    if (fault == CardValueFault::None && !output.expected.empty())
        fault = CheckVerifyValue(output.expected, pin.size());
    if (fault != CardValueFault::None) return CardFault(io, shape, fault);
    if (!ReadCardKey(shape, parsed, io, kPvkNames, key, exitCode)) return exitCode;
    CardValueResult result;
    Ibm3624Offset(key, input, pin, KcvMethodOf(parsed, KeyType::Tdes), result);
    output.inputs = Ibm3624Inputs(input);
    return FinishCardValue(shape, parsed, io, output, result);
}

// Works in two modes. Without --verify it prints the PIN that belongs to the offset; with it, a
// given PIN is compared with the computed one and the PIN is kept out of the output.
int RunIbm3624Pin(const std::vector<std::string>& args, CliStreams& io) {
    const CommandShape& shape = kPinShape;
    ParsedArguments parsed;
    int exitCode = kExitOk;
    Ibm3624Input input;
    CardOutput output{.kind = CardValueKind::Ibm3624Pin,
                      .method = "IBM 3624",
                      .field = "pin",
                      .keyKcv = "pvk_kcv"};
    std::string offset;
    if (!PrepareCard(shape, args, io, parsed, exitCode) ||
        !ReadIbm3624Input(shape, parsed, io, input, exitCode) ||
        !RequireOption(shape, parsed, io, "--offset", offset, exitCode))
        return exitCode;
    // Without --verify a PIN on the command line would go unused, so it is refused instead of
    // being ignored.
    if (!parsed.positionals.empty() && !parsed.Has("--verify"))
        return UsageError(io, shape, "a PIN goes with --verify");
    std::string key;
    WipeOnExit wipeKey(key);
    // In this handler the expected value is a PIN, so it needs wiping; in the offset handler it is
    // the card's offset.
    WipeOnExit wipeExpected(output.expected);
    output.verifyPin = parsed.Has("--verify");
    output.hidePinSteps = output.verifyPin;
    if (output.verifyPin && !ReadCardPin(shape, parsed, io, kPvkNames, output.expected, exitCode))
        return exitCode;
    // The offset takes the PIN's place in the shared check, as both have the same form. A fault in
    // it would then be reported under "PIN", so the place is changed to --offset; other faults
    // keep their own option name.
    CardValueFault fault = CheckIbm3624Input(input, offset);
    if (fault != CardValueFault::None)
        return CardFault(io, shape, fault,
                         fault == CardValueFault::Ibm3624Pin ? "--offset" : nullptr);
    // The given PIN must be as long as the offset. The fault would normally name --verify, which
    // has no value here, so "PIN" is named instead.
    if (output.verifyPin &&
        CheckVerifyValue(output.expected, offset.size()) != CardValueFault::None)
        return CardFault(io, shape, CardValueFault::VerifyDigits, "PIN");
    if (!ReadCardKey(shape, parsed, io, kPvkNames, key, exitCode)) return exitCode;
    CardValueResult result;
    Ibm3624Pin(key, input, offset, KcvMethodOf(parsed, KeyType::Tdes), result);
    output.inputs = Ibm3624Inputs(input);
    // Added after the shared members, because the offset is an input in this direction alone.
    output.inputs["offset"] = offset;
    return FinishCardValue(shape, parsed, io, output, result);
}

// clang-format off
constexpr Subcommand kIbm3624Subcommands[] = {
    {"offset", RunIbm3624Offset},
    {"pin", RunIbm3624Pin},
};
// clang-format on

}  // namespace

// Picks offset or pin from the table and passes on the exit code. Options are parsed in the
// handler chosen.
int RunCardIbm3624(const std::vector<std::string>& args, CliStreams& io) {
    return RunSubcommand(kIbm3624Shape, kIbm3624Subcommands, args, io);
}

}  // namespace keymint
