// SPDX-License-Identifier: Apache-2.0
#include "cli/MacCommand.h"

#include "cipher/SecureWipe.h"
#include "cli/CliCommandFrame.h"
#include "cli/CliInput.h"
#include "cli/KeyInput.h"
#include "payment/Mac.h"

namespace keymint {

namespace {

// Computes a message authentication code and prints it in the chosen byte format. RunMac settles
// the algorithm, padding and length options first, then fetches the key, then the message, and
// hands them all to TMac. The helpers turn option text into values and signal refusal by returning
// false; ReadMacKey also sets the exit code that RunMac returns. CMAC takes its own path for
// padding, length and key type, and its final length is fixed only once the key type is known,
// because the block size depends on it.
const char kMacUsage[] =
    "Usage: keymint-cli mac [OPTION]... KEY [MESSAGE]\n"
    "Prints the MAC of MESSAGE by ISO/IEC 9797-1: algorithm 1 (CBC-MAC, the last\n"
    "block of a CBC run from a zero IV; single DES under an 8-byte KEY,\n"
    "Triple-DES under a 16- or 24-byte KEY), algorithm 3 (the retail MAC of ANSI\n"
    "X9.19 under a 16-byte KEY), or CMAC (NIST SP 800-38B, ISO/IEC 9797-1\n"
    "algorithm 5) under a Triple-DES KEY of 16 or 24 bytes or an AES KEY of 16,\n"
    "24 or 32 bytes. The key's type follows from its length (8 bytes DES, 16 or\n"
    "24 Triple-DES, 32 AES) unless --key-type names it.\n"
    "  --algorithm ALG         1, 3 or cmac (default 3)\n"
    "  --key-type TYPE         des, tdes or aes (AES-128 and AES-192 keys need it)\n"
    "  --padding N             algorithms 1 and 3: 1: zero bytes to a whole block,\n"
    "                          an empty message becomes one zero block (default);\n"
    "                          2: 80 then zero bytes, always added; 3: a block\n"
    "                          holding the bit length of the message, then the\n"
    "                          message zero-filled to whole blocks: an empty\n"
    "                          message gives that block alone (read the other\n"
    "                          way, one zero block follows; \"diagnose --mac\"\n"
    "                          tries both). CMAC pads its own way and takes none\n"
    "  --length N              the MAC's bytes, the leftmost: 4 to 8 (default 8);\n"
    "                          CMAC 4 to the block, 8 for Triple-DES and 16 for\n"
    "                          AES (default the whole block)\n"
    "  --hex                   MESSAGE is hex text; without it, its bytes are\n"
    "                          taken as given\n"
    "  --format FORMAT         spaced (default), hex, base64 or raw\n"
    "  --key-file FILE, --key-env NAME\n"
    "                          read the key from a file or an environment variable\n"
    "  --expect-kcv HEX        run only when KEY's key check value begins with HEX\n"
    "  --kcv-method METHOD     zeros or cmac: the method of --expect-kcv (default\n"
    "                          zeros, cmac for AES)\n"
    "  --lenient               read hex text as the window does\n"
    "Without MESSAGE, or with \"-\", the message is all of standard input (a final\n"
    "line end included), at most 4 MiB.\n";

// The usage line allows both KEY and MESSAGE, yet maxPositionals is 1, because KEY is declared
// through .key. The bool beside each option says whether it takes a value: those with true are
// looked up in parsed.values, and --hex in parsed.flags.
const CommandShape kMacShape{
    .name = "mac",
    .usage = kMacUsage,
    .options = {{"--algorithm", true}, {"--padding", true}, {"--length", true}, {"--hex", false}},
    .maxPositionals = 1,
    .key = KeyPlace::Positional,
    .keyType = true,
    .readsText = true,
    .printsBytes = true};

// The retail MAC of ANSI X9.19 unless the options say otherwise.
constexpr int kDefaultPadding = 1;
// Applies to algorithms 1 and 3; CMAC without --length takes the whole block instead.
constexpr int kDefaultLength = 8;
// A MAC may cover a whole file's worth of data, unlike a Triple-DES message.
constexpr std::size_t kMaxMacText = 4 * 1024 * 1024;

// The option's one-digit value when it is one of allowed, fallback when
// the option is absent; false for anything else.
bool DigitOption(const ParsedArguments& parsed, const std::string& name, const std::string& allowed,
                 int fallback, int& value) {
    // The value must be exactly one character, so "12" is refused although both digits are in
    // "123", and so is an empty value. For "2" the result is '2' - '0' = 2. On refusal value is
    // left as it was.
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

// --algorithm: 1, 3 (the default) or cmac; false for anything else.
bool ReadAlgorithm(const ParsedArguments& parsed, TMacAlgorithm& algorithm) {
    // The default goes through the same comparison as a typed value, so leaving the option out and
    // giving "3" cannot differ. The match is exact, which means "CMAC" in capitals is refused.
    const auto it = parsed.values.find("--algorithm");
    const std::string text = it == parsed.values.end() ? "3" : it->second;
    if (text == "1") {
        algorithm = CbcMacAlgorithm;
    } else if (text == "3") {
        algorithm = RetailMacAlgorithm;
    } else if (text == "cmac") {
        algorithm = CmacAlgorithm;
    } else {
        return false;
    }
    return true;
}

// --length for CMAC: 4 to 16 in decimal digits, 0 when not given.
bool CmacLength(const ParsedArguments& parsed, std::size_t& length) {
    // Zero can stand for "not given" because no accepted length is below 4. RunMac later replaces
    // it with the block size.
    length = 0;
    const auto it = parsed.values.find("--length");
    if (it == parsed.values.end()) return true;
    const std::string& text = it->second;
    // At most two digits keeps the sum below 100, so it cannot overflow. A leading zero is
    // refused, which rules out "08" as well as "0". For "12" the loop makes 1, then 1 * 10 + 2 =
    // 12.
    if (text.empty() || text.size() > 2 || text[0] == '0') return false;
    std::size_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<std::size_t>(c - '0');
    }
    // The upper bound here is the AES one, since the key type is not known yet. A 12 passes even
    // for a Triple-DES key and is caught in RunMac after the key is read.
    if (value < TMac::kMinLength || value > TMac::kMaxAesLength) return false;
    length = value;
    return true;
}

// The key of the algorithm: algorithm 3 a double-length Triple-DES key;
// algorithm 1 DES or Triple-DES, CMAC Triple-DES or AES, typed by
// --key-type or the length.
bool ReadMacKey(TMacAlgorithm algorithm, ParsedArguments& parsed, CliStreams& io, std::string& key,
                KeyType& type, int& exitCode) {
    if (algorithm == RetailMacAlgorithm) {
        // An explicit --key-type other than Triple-DES is turned down before the key is read;
        // leaving the option out is fine.
        if (KeyTypeOf(parsed, type) && type != KeyType::Tdes) {
            exitCode = UsageError(io, kMacShape, "--key-type: algorithm 3 takes a Triple-DES key");
            return false;
        }
        // Set on this path because ReadKey, unlike ReadTypedKey, does not report a type, and
        // RunMac passes the type on to Compute.
        type = KeyType::Tdes;
        return ReadKey(kMacShape, parsed, kDoubleLengthKey, io, key, exitCode);
    }
    if (!ReadTypedKey(kMacShape, parsed, io, key, type, exitCode)) return false;
    // These two checks have to follow ReadTypedKey, since without --key-type the type comes from
    // the key's length. They end in Failure and not UsageError because the key itself does not
    // suit the algorithm.
    if (algorithm == CbcMacAlgorithm && type == KeyType::Aes) {
        exitCode = Failure(io, "mac", "key: algorithm 1 takes a DES or Triple-DES key, not AES");
        return false;
    }
    if (algorithm == CmacAlgorithm && type == KeyType::Des) {
        exitCode = Failure(io, "mac", "key: CMAC takes a Triple-DES or AES key, not DES");
        return false;
    }
    return true;
}

}  // namespace

int RunMac(const std::vector<std::string>& args, CliStreams& io) {
    ParsedArguments parsed;
    int exitCode = kExitOk;
    if (!PrepareCommand(kMacShape, args, io, parsed, exitCode)) return exitCode;
    TMacAlgorithm algorithm = RetailMacAlgorithm;
    int padding = kDefaultPadding, length = 0;
    std::size_t cmacLength = 0;
    if (!ReadAlgorithm(parsed, algorithm))
        return UsageError(io, kMacShape, "--algorithm takes 1, 3 or cmac");
    if (algorithm == CmacAlgorithm) {
        // Refused instead of ignored, so nobody believes a padding choice had an effect on a CMAC.
        if (parsed.values.count("--padding"))
            return UsageError(io, kMacShape, "--padding: CMAC pads its own way and takes none");
        if (!CmacLength(parsed, cmacLength))
            return UsageError(io, kMacShape, "--length takes a number from 4 to 16 for CMAC");
    } else {
        if (!DigitOption(parsed, "--padding", "123", kDefaultPadding, padding))
            return UsageError(io, kMacShape, "--padding takes 1, 2 or 3");
        if (!DigitOption(parsed, "--length", "45678", kDefaultLength, length))
            return UsageError(io, kMacShape, "--length takes a number from 4 to 8");
    }
    // KEY is still the first positional until ReadKey takes it.
    const std::size_t textIndex = parsed.Has("--key-file") || parsed.Has("--key-env") ? 0 : 1;
    // Standard input can be read only once. A missing MESSAGE claims it just as "-" does, so the
    // clash has to be found before the key is read from it.
    if (KeyReadsStandardInput(kMacShape, parsed) &&
        ReadsStandardInput(parsed.positionals, textIndex))
        return UsageError(io, kMacShape, "standard input cannot give both the key and the message");

    std::string key;
    // Declared after key, so it is destroyed while key still exists, and before the first read, so
    // every later return passes through it.
    WipeOnExit wipeKey(key);
    KeyType type = KeyType::Tdes;
    if (!ReadMacKey(algorithm, parsed, io, key, type, exitCode)) return exitCode;
    // For CMAC this is still 0 and is replaced below; for the other algorithms it is already 4 to
    // 8.
    std::size_t macLength = static_cast<std::size_t>(length);
    if (algorithm == CmacAlgorithm) {
        // With a Triple-DES key the block is 8, so --length 12 fails here while --length 6 stands;
        // with no length the MAC is the full 8 bytes.
        const std::size_t block = TMac::MaxLength(algorithm, type);
        if (cmacLength > block)
            return Failure(io, "mac",
                           "--length " + std::to_string(cmacLength) + ": a CMAC under a " +
                               KeyTypeName(type) + " key has at most " + std::to_string(block) +
                               " bytes");
        macLength = cmacLength == 0 ? block : cmacLength;
    }

    std::string text;
    // Index 0 is right whether KEY was a positional or not: ReadKey has taken it off the list by
    // now, or it was never there.
    if (!TextArgument(parsed.positionals, 0, io, kMaxMacText, text))
        return Failure(
            io, "mac",
            "message: more than " + std::to_string(kMaxMacText) + " bytes on standard input");
    // Without --hex the text is the message, so "3132" is four bytes; with --hex the same text
    // becomes the two bytes 31 32.
    std::string message = text;
    if (parsed.flags.count("--hex")) {
        std::string problem;
        if (!ReadHexText(text, ReadingOf(parsed), message, problem))
            return Failure(io, "mac", "message: " + problem);
    }

    const TMac macs(0);
    std::string mac;
    // The cast relies on the values of TMacPadding matching the option's digits 1 to 3. For CMAC
    // padding still holds its default, as the option was refused above.
    const std::int32_t error = macs.Compute(algorithm, static_cast<TMacPadding>(padding), type, key,
                                            message, macLength, mac);
    if (error != 0) return Failure(io, "mac", macs.ErrorText(error));
    // RunMac writes the MAC only after Compute has succeeded, so an error leaves no partial result
    // on the output.
    ByteWriter writer(io.out, FormatOf(parsed, ByteFormat::Spaced));
    writer.Write(mac);
    writer.Finish();
    return kExitOk;
}

// The extern declaration in the header gives this const object external linkage; without it, a
// const at namespace scope would be visible in this source file alone.
const CliCommand kMacCommand{
    .name = "mac",
    .synopsis = "mac KEY [MESSAGE]",
    .summary = "ISO/IEC 9797-1 MAC: algorithm 1, 3 (retail MAC) or CMAC",
    .usage = kMacUsage,
    .run = RunMac,
};

}  // namespace keymint
