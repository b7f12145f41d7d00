// SPDX-License-Identifier: Apache-2.0
#include "cli/MacCommand.h"

#include "cipher/SecureWipe.h"
#include "cli/CliCommandFrame.h"
#include "cli/CliInput.h"
#include "cli/KeyInput.h"
#include "payment/Mac.h"

namespace keymint {

namespace {

const char kMacUsage[] =
    "Usage: keymint-cli mac [OPTION]... KEY [MESSAGE]\n"
    "Prints the MAC of MESSAGE by ISO/IEC 9797-1 with DES: algorithm 1 (CBC-MAC,\n"
    "the last block of a CBC run from a zero IV; single DES under an 8-byte KEY,\n"
    "two-key Triple-DES under a 16-byte KEY) or algorithm 3 (the retail MAC of\n"
    "ANSI X9.19 under a 16-byte KEY).\n"
    "  --algorithm N           1 or 3 (default 3)\n"
    "  --padding N             1: zero bytes to a whole block, an empty message\n"
    "                          becomes one zero block (default); 2: 80 then zero\n"
    "                          bytes, always added; 3: a block holding the bit\n"
    "                          length of the message, then the message zero-filled\n"
    "                          to whole blocks: an empty message gives that block\n"
    "                          alone (read the other way, one zero block follows;\n"
    "                          \"diagnose --mac\" tries both)\n"
    "  --length N              the MAC's bytes, 4 to 8 (default 8), the leftmost\n"
    "  --hex                   MESSAGE is hex text; without it, its bytes are\n"
    "                          taken as given\n"
    "  --format FORMAT         spaced (default), hex, base64 or raw\n"
    "  --key-file FILE, --key-env NAME\n"
    "                          read the key from a file or an environment variable\n"
    "  --expect-kcv HEX        run only when KEY's key check value begins with HEX\n"
    "  --lenient               read hex text as the window does\n"
    "Without MESSAGE, or with \"-\", the message is all of standard input (a final\n"
    "line end included), at most 4 MiB.\n";

const CommandShape kMacShape{
    .name = "mac",
    .usage = kMacUsage,
    .options = {{"--algorithm", true}, {"--padding", true}, {"--length", true}, {"--hex", false}},
    .maxPositionals = 1,
    .key = KeyPlace::Positional,
    .readsText = true,
    .printsBytes = true};

// The retail MAC of ANSI X9.19 unless the options say otherwise.
constexpr int kDefaultAlgorithm = 3;
constexpr int kDefaultPadding = 1;
constexpr int kDefaultLength = 8;
// A MAC may cover a whole file's worth of data, unlike a Triple-DES message.
constexpr std::size_t kMaxMacText = 4 * 1024 * 1024;

// The option's one-digit value when it is one of allowed, fallback when
// the option is absent; false for anything else.
bool DigitOption(const ParsedArguments& parsed, const std::string& name, const std::string& allowed,
                 int fallback, int& value) {
    const auto it = parsed.values.find(name);
    if (it == parsed.values.end()) {
        value = fallback;
        return true;
    }
    const std::string& text = it->second;
    if (text.size() != 1 || allowed.find(text[0]) == std::string::npos) return false;
    value = text[0] - '0';
    return true;
}

}  // namespace

int RunMac(const std::vector<std::string>& args, CliStreams& io) {
    ParsedArguments parsed;
    int exitCode = kExitOk;
    if (!PrepareCommand(kMacShape, args, io, parsed, exitCode)) return exitCode;
    int algorithm = 0, padding = 0, length = 0;
    if (!DigitOption(parsed, "--algorithm", "13", kDefaultAlgorithm, algorithm))
        return UsageError(io, kMacShape, "--algorithm takes 1 or 3");
    if (!DigitOption(parsed, "--padding", "123", kDefaultPadding, padding))
        return UsageError(io, kMacShape, "--padding takes 1, 2 or 3");
    if (!DigitOption(parsed, "--length", "45678", kDefaultLength, length))
        return UsageError(io, kMacShape, "--length takes a number from 4 to 8");
    // KEY is still the first positional until ReadKey takes it.
    const std::size_t textIndex = parsed.Has("--key-file") || parsed.Has("--key-env") ? 0 : 1;
    if (KeyReadsStandardInput(kMacShape, parsed) &&
        ReadsStandardInput(parsed.positionals, textIndex))
        return UsageError(io, kMacShape, "standard input cannot give both the key and the message");

    std::string key;
    WipeOnExit wipeKey(key);
    const KeyLengths& lengths = algorithm == 3 ? kDoubleLengthKey : kDesOrDoubleLengthKey;
    if (!ReadKey(kMacShape, parsed, lengths, io, key, exitCode)) return exitCode;

    std::string text;
    if (!TextArgument(parsed.positionals, 0, io, kMaxMacText, text))
        return Failure(
            io, "mac",
            "message: more than " + std::to_string(kMaxMacText) + " bytes on standard input");
    std::string message = text;
    if (parsed.flags.count("--hex")) {
        std::string problem;
        if (!ReadHexText(text, ReadingOf(parsed), message, problem))
            return Failure(io, "mac", "message: " + problem);
    }

    const TMac macs(0);
    std::string mac;
    const std::int32_t error =
        macs.Compute(static_cast<TMacAlgorithm>(algorithm), static_cast<TMacPadding>(padding), key,
                     message, static_cast<std::size_t>(length), mac);
    if (error != 0) return Failure(io, "mac", macs.ErrorText(error));
    ByteWriter writer(io.out, FormatOf(parsed, ByteFormat::Spaced));
    writer.Write(mac);
    writer.Finish();
    return kExitOk;
}

const CliCommand kMacCommand{
    .name = "mac",
    .synopsis = "mac KEY [MESSAGE]",
    .summary = "ISO/IEC 9797-1 MAC: algorithm 1, or 3 (retail MAC)",
    .usage = kMacUsage,
    .run = RunMac,
};

}  // namespace keymint
