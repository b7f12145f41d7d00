// SPDX-License-Identifier: Apache-2.0
#include "cli/CardValueCommands.h"

#include "cipher/SecureWipe.h"
#include "cli/CardInput.h"
#include "codecs/TextReading.h"
#include "payment/Cvc3.h"
#include "payment/Cvv.h"
#include "payment/PinVerification.h"

namespace keymint {

namespace {

// Runs the card commands for the CVV family, the PVV and the CVC3. The three handlers follow one
// path: parse and gather the options, check the input and any value to verify, read the key,
// compute, then let FinishCardValue report or compare. A failing step has already printed its
// message and set exitCode, so the handler just returns it. The key is read after the other input
// has passed its checks, and a guard wipes it on return.
const char kCvvUsage[] =
    "Usage: keymint-cli card cvv (--cvk HEX|--cvk-file FILE|--cvk-env NAME)\n"
    "                            --pan PAN --expiry YYMM\n"
    "                            (--service-code NNN | --kind KIND)\n"
    "                            [--digits N] [--verify DIGITS] [OPTION]...\n"
    "The card verification value by the Visa/Mastercard CVV method, under the\n"
    "CVK's halves as key A and key B: PAN, expiry and service code, zeros to 32\n"
    "digits; the first 16 enciphered under A, xor the last 16, Triple-DES under\n"
    "A and B; its decimal digits, then its letters A-F as 0-5; the leftmost 3.\n"
    "  --cvk HEX, --cvk-file FILE, --cvk-env NAME\n"
    "                          the CVK, 16 bytes\n"
    "  --expect-kcv HEX        run only when the CVK has this check value\n"
    "  --kcv-method METHOD     check values by zeros (default) or cmac\n"
    "  --pan PAN               12 to 19 digits\n"
    "  --expiry YYMM           4 digits, taken in the order given (YYMM or MMYY, as\n"
    "                          the issuer uses)\n"
    "  --service-code NNN      3 digits (the CVV of the magnetic stripe: 101, 201..)\n"
    "  --kind KIND             cvv (give --service-code), cvv2 (the value printed on\n"
    "                          the card: service code 000) or icvv (the chip's\n"
    "                          track 2: service code 999), as issuers make them\n"
    "  --digits N              the value's length, 1 to 16 (default 3)\n"
    "  --verify DIGITS         check the card's value against the one computed\n"
    "  --explain               print the steps: the data, each encipherment, the\n"
    "                          decimalisation, the CVK's check value\n"
    "  --json                  print one JSON object: the value and the inputs\n"
    "  --format FORMAT         blocks as spaced (default), hex or base64\n"
    "  --lenient               read the key as the window does\n"
    "Exit status: 0 done, or the value verifies; 1 a bad key, PAN, expiry,\n"
    "service code or length, or a KCV that does not match; 2 wrong usage; 4\n"
    "--verify: the value does not verify (nothing on standard output).\n";

const char kPvvUsage[] =
    "Usage: keymint-cli card pvv (--pvk HEX|--pvk-file FILE|--pvk-env NAME)\n"
    "                            --pan PAN --pvki D [--verify PVV] [OPTION]... [PIN]\n"
    "The Visa PIN verification value of a 4-digit PIN: the transformed security\n"
    "parameter (the PAN's 11 rightmost digits without its check digit, the PVKI,\n"
    "the PIN) enciphered with Triple-DES under the PVK; its decimal digits, then\n"
    "its letters A-F as 0-5; the first 4.\n"
    "  --pvk HEX, --pvk-file FILE, --pvk-env NAME\n"
    "                          the PVK, 16 bytes\n"
    "  --expect-kcv HEX        run only when the PVK has this check value\n"
    "  --kcv-method METHOD     check values by zeros (default) or cmac\n"
    "  --pan PAN               12 to 19 digits, the last the check digit\n"
    "  --pvki D                the PIN verification key index, one digit\n"
    "  --verify PVV            check the card's PVV against the one computed\n"
    "  --explain, --json, --format, --lenient\n"
    "                          as \"card cvv\"; neither shows the PIN\n"
    "Without PIN, or with \"-\", the PIN is one line of standard input, which keeps\n"
    "it out of the process list; it is never echoed.\n"
    "Exit status: 0 done, or the PVV verifies; 1 bad input or a KCV that does not\n"
    "match; 2 wrong usage; 4 --verify: the PVV does not verify.\n";

const char kCvc3Usage[] =
    "Usage: keymint-cli card cvc3 (--key HEX|--key-file FILE|--key-env NAME)\n"
    "                             --track HEX --atc HEX --un HEX [--verify DIGITS]\n"
    "                             [OPTION]...\n"
    "The CVC3 of a contactless magnetic-stripe transaction by the Mastercard\n"
    "method: IVCVC3, the 2 rightmost bytes of the ISO/IEC 9797-1 algorithm 3 MAC\n"
    "(padding method 2) of the track data; IVCVC3, UN and ATC enciphered with\n"
    "Triple-DES; the result's 2 rightmost bytes as 5 digits, leading zeros kept.\n"
    "  --key HEX, --key-file FILE, --key-env NAME\n"
    "                          the card's CVC3 key, already derived, 16 bytes\n"
    "  --expect-kcv HEX        run only when the key has this check value\n"
    "  --kcv-method METHOD     check values by zeros (default) or cmac\n"
    "  --track HEX             the track 1 or track 2 data template the card's\n"
    "                          IVCVC3 is made from, bytes as given, not parsed\n"
    "  --atc HEX               the application transaction counter, 2 bytes\n"
    "  --un HEX                the unpredictable number, 4 bytes\n"
    "  --verify DIGITS         check the card's CVC3 (5 digits)\n"
    "  --explain, --json, --format, --lenient\n"
    "                          as \"card cvv\"\n"
    "Exit status: 0 done, or the CVC3 verifies; 1 bad input or a KCV that does not\n"
    "match; 2 wrong usage; 4 --verify: the CVC3 does not verify.\n";

// Three sets of names, so that options and messages speak of the key by the name its command uses.
// Each set is used twice, in the shape's option list and in the call that reads the key; the two
// must agree, or an accepted option would not be looked up.
const KeyOptions kCvkNames{"--cvk", "--cvk-file", "--cvk-env", "--expect-kcv", "CVK"};
const KeyOptions kPvvKeyNames{"--pvk", "--pvk-file", "--pvk-env", "--expect-kcv", "PVK"};
const KeyOptions kCvc3KeyNames{"--key", "--key-file", "--key-env", "--expect-kcv", "CVC3 key"};

// Leaves maxPositionals at its default, unlike kPvvShape, because this command has no PIN
// argument.
const CommandShape kCvvShape{.name = "card cvv",
                             .usage = kCvvUsage,
                             .options = JoinOptions({CardKeyOptionList(kCvkNames),
                                                     CardOutputOptions(),
                                                     {{"--pan", true},
                                                      {"--expiry", true},
                                                      {"--service-code", true},
                                                      {"--kind", true},
                                                      {"--digits", true},
                                                      {"--verify", true}}}),
                             .readsText = true,
                             .printsBytes = true};

// The single positional is the PIN. When it is missing or "-", ReadCardPin takes a line of
// standard input instead.
const CommandShape kPvvShape{
    .name = "card pvv",
    .usage = kPvvUsage,
    .options = JoinOptions({CardKeyOptionList(kPvvKeyNames),
                            CardOutputOptions(),
                            {{"--pan", true}, {"--pvki", true}, {"--verify", true}}}),
    .maxPositionals = 1,
    .readsText = true,
    .printsBytes = true};

// The three hex inputs are listed as options that take a value. The shape does not mark them as
// required; ReadCardHex reports one that is missing.
const CommandShape kCvc3Shape{
    .name = "card cvc3",
    .usage = kCvc3Usage,
    .options =
        JoinOptions({CardKeyOptionList(kCvc3KeyNames),
                     CardOutputOptions(),
                     {{"--track", true}, {"--atc", true}, {"--un", true}, {"--verify", true}}}),
    .readsText = true,
    .printsBytes = true};

// --service-code or --kind: the kind and its service code.
bool ReadServiceCode(const CommandShape& shape, const ParsedArguments& parsed, CliStreams& io,
                     CardValueKind& kind, std::string& code, int& exitCode) {
    // Without --kind the name is "cvv", so a command line with just --service-code takes the same
    // path as --kind cvv.
    const std::string name = parsed.Has("--kind") ? parsed.values.at("--kind") : "cvv";
    // The kind is written for cvv2 and icvv alone. For cvv it keeps the caller's value, so the
    // caller must pass it in as Cvv, as RunCardCvv does.
    if (name == "cvv2" || name == "icvv")
        kind = name == "cvv2" ? CardValueKind::Cvv2 : CardValueKind::Icvv;
    else if (name != "cvv") {
        exitCode = UsageError(io, shape, "--kind takes cvv, cvv2 or icvv");
        return false;
    }
    // Either source of the service code must be present, but not both. With no options at all the
    // kind stays Cvv and given is false, so the first test fails; --kind cvv2 with --service-code
    // 101 fails the second, as the two would contradict each other.
    const bool given = parsed.Has("--service-code");
    if (kind == CardValueKind::Cvv && !given) {
        exitCode = UsageError(io, shape, "give --service-code NNN or --kind cvv2|icvv");
        return false;
    }
    if (kind != CardValueKind::Cvv && given) {
        exitCode = UsageError(
            io, shape, "--kind " + name + " has its own service code: leave out --service-code");
        return false;
    }
    // The option's text is passed on unchecked, and CheckCvvInput judges it in the caller. For
    // cvv2 and icvv the code follows from the kind.
    code = given ? parsed.values.at("--service-code") : CvvServiceCode(kind);
    return true;
}

// The hex of a value option of the CVC3.
bool ReadCardHex(const CommandShape& shape, const ParsedArguments& parsed, CliStreams& io,
                 const std::string& option, std::string& bytes, int& exitCode) {
    std::string text;
    // A missing option is a usage error, set by RequireOption. Text that is there but cannot be
    // read as hex is a bad value and gets the failure status further down.
    if (!RequireOption(shape, parsed, io, option, text, exitCode)) return false;
    std::string problem;
    // The reading mode comes from the parsed options, so these values are read by the same rule
    // for each of the three options. Lengths are not tested here; CheckCvc3Input sees the bytes
    // later.
    if (ReadHexText(text, ReadingOf(parsed), bytes, problem)) return true;
    exitCode = Failure(io, shape.name, option + ": " + problem);
    return false;
}

}  // namespace

// Computes a CVV, CVV2 or iCVV. The three share one calculation and differ in the service code,
// which ReadServiceCode settles before the other options are read.
int RunCardCvv(const std::vector<std::string>& args, CliStreams& io) {
    const CommandShape& shape = kCvvShape;
    ParsedArguments parsed;
    int exitCode = kExitOk;
    CvvInput input;
    // The kind starts as Cvv because ReadServiceCode changes it just for the other two. The method
    // set here is a placeholder until the kind is known.
    CardOutput output{
        .kind = CardValueKind::Cvv, .method = "CVV", .field = "cvv", .keyKcv = "cvk_kcv"};
    // The order decides which error is reported when several options are wrong. --digits comes
    // last and may be missing, in which case the default length in CvvInput stands.
    if (!PrepareCard(shape, args, io, parsed, exitCode) ||
        !ReadServiceCode(shape, parsed, io, output.kind, input.serviceCode, exitCode) ||
        !RequireOption(shape, parsed, io, "--pan", input.pan, exitCode) ||
        !RequireOption(shape, parsed, io, "--expiry", input.expiry, exitCode) ||
        !ReadNumberOption(shape, parsed, io, "--digits", input.digits, exitCode))
        return exitCode;
    if (parsed.Has("--verify")) output.expected = parsed.values.at("--verify");
    CardValueFault fault = CheckCvvInput(input);
    // The expected value is checked against the length asked for: with --digits 5 it is held to 5
    // digits. This runs only if the input itself had no fault, so the first fault is the one
    // reported.
    if (fault == CardValueFault::None && !output.expected.empty())
        fault = CheckVerifyValue(output.expected, input.digits);
    if (fault != CardValueFault::None) return CardFault(io, shape, fault);
    std::string key;
    // Set up before the read, so the key is also wiped when ReadCardKey fails after filling part
    // of it.
    WipeOnExit wipeKey(key);
    if (!ReadCardKey(shape, parsed, io, kCvkNames, key, exitCode)) return exitCode;
    CardValueResult result;
    ComputeCvv(key, input, KcvMethodOf(parsed, KeyType::Tdes), result);
    // Now that the kind is settled, the report names it exactly. The JSON member stays "cvv" for
    // the three kinds, so a reader tells them apart by "method".
    output.method = CardValueName(output.kind);
    // Holds the service code actually used, so with --kind it shows the code that the kind
    // implied.
    output.inputs = JsonValue{{"pan", input.pan},
                              {"expiry", input.expiry},
                              {"service_code", input.serviceCode},
                              {"digits", input.digits}};
    return FinishCardValue(shape, parsed, io, output, result);
}

// Computes the PVV of a PIN or checks the card's PVV against it. It differs from the other two
// handlers in that a PIN has to be read as well, and that has to be settled against a key from
// standard input.
int RunCardPvv(const std::vector<std::string>& args, CliStreams& io) {
    const CommandShape& shape = kPvvShape;
    ParsedArguments parsed;
    int exitCode = kExitOk;
    PvvInput input;
    CardOutput output{
        .kind = CardValueKind::Pvv, .method = "PVV", .field = "pvv", .keyKcv = "pvk_kcv"};
    if (!PrepareCard(shape, args, io, parsed, exitCode) ||
        !RequireOption(shape, parsed, io, "--pan", input.pan, exitCode) ||
        !RequireOption(shape, parsed, io, "--pvki", input.pvki, exitCode))
        return exitCode;
    if (parsed.Has("--verify")) output.expected = parsed.values.at("--verify");
    std::string pin;
    // Both guards stand before the first read, so each return below wipes whatever the PIN and key
    // strings hold by then.
    WipeOnExit wipePin(pin);
    std::string key;
    WipeOnExit wipeKey(key);
    // Read before the key. The call also refuses a command line where the PIN and the key would
    // both come from standard input, before either is taken.
    if (!ReadCardPin(shape, parsed, io, kPvvKeyNames, pin, exitCode)) return exitCode;
    // The PIN is checked together with the PAN and the PVKI, and a fault in it is reported under
    // "PIN", without its digits.
    CardValueFault fault = CheckPvvInput(input, pin);
    // The length is a constant here, unlike the CVV's, so there is no option to take it from.
    if (fault == CardValueFault::None && !output.expected.empty())
        fault = CheckVerifyValue(output.expected, kPvvDigits);
    if (fault != CardValueFault::None) return CardFault(io, shape, fault);
    // From here on the other inputs are known to be well formed, and what can still fail is the
    // key itself.
    if (!ReadCardKey(shape, parsed, io, kPvvKeyNames, key, exitCode)) return exitCode;
    CardValueResult result;
    ComputePvv(key, input, pin, KcvMethodOf(parsed, KeyType::Tdes), result);
    // The PIN is left out on purpose: these members are printed under --json, where nothing masks
    // them.
    output.inputs = JsonValue{{"pan", input.pan}, {"pvki", input.pvki}};
    return FinishCardValue(shape, parsed, io, output, result);
}

// Computes the CVC3 of one transaction or checks a given one. There is no PIN, and the inputs are
// bytes read from hex instead of digit strings.
int RunCardCvc3(const std::vector<std::string>& args, CliStreams& io) {
    const CommandShape& shape = kCvc3Shape;
    ParsedArguments parsed;
    int exitCode = kExitOk;
    Cvc3Input input;
    CardOutput output{
        .kind = CardValueKind::Cvc3, .method = "CVC3", .field = "cvc3", .keyKcv = "key_kcv"};
    // Each call turns one option into bytes, and the chain stops at the first that is missing or
    // unreadable. An empty track or a counter of the wrong length is a matter for CheckCvc3Input.
    if (!PrepareCard(shape, args, io, parsed, exitCode) ||
        !ReadCardHex(shape, parsed, io, "--track", input.track, exitCode) ||
        !ReadCardHex(shape, parsed, io, "--atc", input.atc, exitCode) ||
        !ReadCardHex(shape, parsed, io, "--un", input.un, exitCode))
        return exitCode;
    if (parsed.Has("--verify")) output.expected = parsed.values.at("--verify");
    CardValueFault fault = CheckCvc3Input(input);
    // The expected CVC3 has a fixed length and is compared as text, so it has to be given with its
    // leading zeros: 42 must be written 00042 to match.
    if (fault == CardValueFault::None && !output.expected.empty())
        fault = CheckVerifyValue(output.expected, kCvc3Digits);
    if (fault != CardValueFault::None) return CardFault(io, shape, fault);
    std::string key;
    WipeOnExit wipeKey(key);
    // The shape, names and label of the CVC3 key go in together, so a message about the key uses
    // this command's words.
    if (!ReadCardKey(shape, parsed, io, kCvc3KeyNames, key, exitCode)) return exitCode;
    CardValueResult result;
    ComputeCvc3(key, input, KcvMethodOf(parsed, KeyType::Tdes), result);
    // PrepareCard has refused raw, so this is one of the three text forms. That matters for the
    // JSON strings below, as arbitrary bytes need not be valid text.
    const ByteFormat format = FormatOf(parsed, ByteFormat::Spaced);
    // The inputs are shown as they were read and not as they were typed, in the same format that
    // FinishCardValue uses for the key's check value, so one report does not mix two forms of hex.
    output.inputs = JsonValue{{"track", FormatBytes(input.track, format)},
                              {"atc", FormatBytes(input.atc, format)},
                              {"un", FormatBytes(input.un, format)}};
    // Takes result by reference and wipes it, so nothing may use the computed value after this
    // call.
    return FinishCardValue(shape, parsed, io, output, result);
}

}  // namespace keymint
