// SPDX-License-Identifier: Apache-2.0
#include "cli/KeyPartsCommand.h"

#include "cipher/SecureWipe.h"
#include "cli/CliCommandFrame.h"
#include "cli/CliInput.h"
#include "cli/KeyInput.h"
#include "codecs/UTHHexUtilities.h"
#include "payment/KeyCheckValue.h"
#include "payment/KeyParts.h"

namespace keymint {

namespace {

// Combines key components by XOR, and checks or sets the odd parity of DES and Triple-DES keys.
// RunKeyParts picks one of three subcommands by the first argument; each parses the rest against
// its own shape, obtains its key bytes, lets TKeyParts do the arithmetic and writes the result.
// RunParity and RunAdjust read one key through ReadTypedKey, while RunCombine gathers several
// texts through ComponentTexts and makes the type and length tests itself. In combine the check
// values go to standard error, so that standard output carries just the key.
const char kKeyPartsUsage[] =
    "Usage: keymint-cli key-parts combine [OPTION]... PART PART [PART]\n"
    "  or:  keymint-cli key-parts combine [OPTION]... -\n"
    "  or:  keymint-cli key-parts parity|adjust [OPTION]... KEY\n"
    "combine prints the XOR of two or three key components (all of one length)\n"
    "and writes the key check value of each component and of the key on\n"
    "standard error; with \"-\" the components are the non-empty lines of\n"
    "standard input, which keeps them out of the process list. A DES or\n"
    "Triple-DES key with even parity bytes brings a warning.\n"
    "parity exits with status 0 when every byte of KEY has odd parity, else\n"
    "with status 1, naming the bytes with even parity (from 1).\n"
    "adjust prints KEY with odd parity: the lowest bit of each even byte flipped.\n"
    "Parity is for DES and Triple-DES keys: parity and adjust refuse an AES key,\n"
    "whose every bit is key (exit status 1).\n"
    "Keys and components are DES (8 bytes), Triple-DES (16 or 24) or AES (16, 24\n"
    "or 32); the type follows from the length (8 DES, 16 or 24 Triple-DES, 32\n"
    "AES) unless --key-type names it.\n"
    "  --key-type TYPE         des, tdes or aes\n"
    "  --kcv-method METHOD     zeros or cmac: how the check values are computed\n"
    "                          and --expect-kcv compares (default zeros, cmac for\n"
    "                          AES); a CMAC check value is written \"KCV (cmac)\"\n"
    "  --expect-kcv HEX        combine: print the key only when its key check\n"
    "                          value begins with HEX; parity, adjust: run only\n"
    "                          when KEY's key check value begins with HEX\n"
    "  --format FORMAT         combine, adjust: spaced (default), hex, base64 or raw\n"
    "  --key-file FILE, --key-env NAME\n"
    "                          parity, adjust: read the key from a file or an\n"
    "                          environment variable\n"
    "  --lenient               read hex text as the window does\n"
    "  -q, --quiet             print no warnings\n";

const CommandShape kKeyPartsShape{.name = "key-parts", .usage = kKeyPartsUsage};
// Components are ordinary positionals here, not the shape's key, so --key-type and --expect-kcv
// are listed by hand. The minimum is 1 because a lone "-" is valid; CountProblem decides later
// whether there are two or three components.
const CommandShape kCombineShape{
    .name = "key-parts combine",
    .usage = kKeyPartsUsage,
    .options = {{"--expect-kcv", true}, {"--kcv-method", true}, {"--key-type", true}},
    .minPositionals = 1,
    .maxPositionals = 3,
    .readsText = true,
    .printsBytes = true};
const CommandShape kParityShape{.name = "key-parts parity",
                                .usage = kKeyPartsUsage,
                                .key = KeyPlace::Positional,
                                .keyType = true,
                                .readsText = true};
const CommandShape kAdjustShape{.name = "key-parts adjust",
                                .usage = kKeyPartsUsage,
                                .key = KeyPlace::Positional,
                                .keyType = true,
                                .readsText = true,
                                .printsBytes = true};

// "3 components; combine takes 2 or 3", or "" for a count that fits.
std::string CountProblem(std::size_t count) {
    // An empty string means that the count fits, so callers test empty() and choose for themselves
    // between a failure and wrong usage.
    if (count >= 2 && count <= 3) return "";
    return std::to_string(count) + (count == 1 ? " component" : " components") +
           "; combine takes 2 or 3";
}

// The texts of the components: the arguments, or with "-" alone the
// non-empty lines of standard input. kExitOk, or the status after the
// report: wrong arguments are wrong usage, bad data on standard input is a
// failure, as for every other command.
int ComponentTexts(const ParsedArguments& parsed, CliStreams& io, std::vector<std::string>& texts) {
    const auto& positionals = parsed.positionals;
    if (positionals.size() == 1 && positionals[0] == "-") {
        std::string input;
        WipeOnExit wipeInput(input);
        // The limit covers the whole input, line ends and blank lines included, and not each line
        // on its own.
        if (!ReadBounded(io, 3 * kMaxKeyText, input))
            return Failure(io, kCombineShape.name, "standard input: too long for three components");
        std::size_t start = 0;
        // For "AA\n\nBB" the line ends are at 2, 3 and 6: "AA" is kept, the empty line dropped,
        // "BB" kept. A last line without a newline ends at input.size(), and start then passes the
        // size and ends the loop.
        while (start < input.size()) {
            std::size_t end = input.find('\n', start);
            if (end == std::string::npos) end = input.size();
            std::string line = input.substr(start, end - start);
            // "\r" counts as blank, so an empty line with a Windows line end is not taken for a
            // component.
            if (line.find_first_not_of(" \t\r") != std::string::npos) texts.push_back(line);
            SecureWipe(line);
            start = end + 1;
        }
        const std::string problem = CountProblem(texts.size());
        return problem.empty() ? kExitOk : Failure(io, kCombineShape.name, problem);
    }
    for (const auto& p : positionals) {
        if (p == "-")
            return UsageError(io, kCombineShape,
                              "\"-\" stands alone: all components from standard input, one a line");
        texts.push_back(p);
    }
    const std::string problem = CountProblem(texts.size());
    return problem.empty() ? kExitOk : UsageError(io, kCombineShape, problem);
}

// The type of the components: --key-type, or the length of the first.
bool ComponentType(const ParsedArguments& parsed, std::size_t length, KeyType& type) {
    // KeyTypeOf comes first, so a named type wins over the length. False means that no type was
    // named and the length has no default either.
    return KeyTypeOf(parsed, type) || DefaultKeyType(length, type);
}

// "KCV" for the zeros method, "KCV (cmac)" for the other.
std::string KcvLabel(KcvMethod method) {
    return method == KcvMethod::Cmac ? std::string("KCV (") + KcvMethodName(method) + ")" : "KCV";
}

// "even parity in bytes 1, 9 of 16" (counted from 1), or "in every byte of 16".
std::string EvenParityText(const std::vector<std::size_t>& evenBytes, std::size_t keyLength) {
    // evenBytes holds indices from 0 and must not be empty, which both callers test first. {0, 8}
    // of 16 gives "bytes 1, 9 of 16", {0} gives "byte 1 of 16".
    if (evenBytes.size() == keyLength)
        return "even parity in every byte of " + std::to_string(keyLength);
    std::string list;
    for (const std::size_t i : evenBytes)
        list += (list.empty() ? "" : ", ") + std::to_string(i + 1);
    return std::string("even parity in byte") + (evenBytes.size() == 1 ? " " : "s ") + list +
           " of " + std::to_string(keyLength);
}

int RunCombine(const std::vector<std::string>& args, CliStreams& io) {
    ParsedArguments parsed;
    int exitCode = kExitOk;
    if (!PrepareCommand(kCombineShape, args, io, parsed, exitCode)) return exitCode;
    const std::string& name = kCombineShape.name;
    std::string problem;

    std::vector<std::string> texts, parts;
    // Declared before anything is read, so that the components are wiped on each return below,
    // also after an error halfway through the list.
    WipeOnExit wipeTexts(texts);  // components are keys
    WipeOnExit wipeParts(parts);
    exitCode = ComponentTexts(parsed, io, texts);
    if (exitCode != kExitOk) return exitCode;
    KeyType type = KeyType::Des;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::string place = "component " + std::to_string(i + 1) + ": ";
        parts.emplace_back();
        if (!ReadHexText(texts[i], ReadingOf(parsed), parts.back(), problem))
            return Failure(io, name, place + problem);
        // The first component settles type and length; the later ones need only match its length.
        // This test fails when no type is named and the length has no default, as with 17 bytes.
        // The next one fails when the named type does not fit, as with 16 bytes and --key-type
        // des.
        if (i == 0 && !ComponentType(parsed, parts[0].size(), type))
            return Failure(io, name,
                           place + ByteCount(parts[0].size()) +
                               ", a component has 8 (DES), 16 or 24 (Triple-DES) or 32 (AES); "
                               "--key-type aes names a 16- or 24-byte AES key");
        if (i == 0 && !KeyLengthFits(type, parts[0].size()))
            return Failure(io, name,
                           place + ByteCount(parts[0].size()) + ", --key-type " +
                               KeyTypeName(type) + " takes " + KeyLengthsText(type));
        if (parts.back().size() != parts[0].size())
            return Failure(io, name,
                           place + ByteCount(parts.back().size()) + ", component 1 has " +
                               std::to_string(parts[0].size()));
    }
    const KcvMethod method = KcvMethodOf(parsed, type);
    std::string expected;
    // ReadExpectedKcv returns early without --expect-kcv, before it looks at the method, so the
    // method is tested here on its own. Both tests precede Combine, so a bad option value is
    // reported before any check value is printed. The {} gives the default KeyOptions, whose
    // option is --expect-kcv and whose label is "key".
    if (!CheckKcvMethodFits(kCombineShape, method, type, io, exitCode) ||
        !ReadExpectedKcv(kCombineShape, parsed, {}, type, method, io, expected, exitCode))
        return exitCode;

    TKeyCombination combination;
    const TKeyParts keyParts(0);
    const std::int32_t error =
        keyParts.Combine(type, method, kDefaultKcvLength, parts, combination);
    if (error != 0) return Failure(io, name, keyParts.ErrorText(error));
    // The components' check values first: on a mismatch they show which
    // component was mistyped.
    const std::string label = KcvLabel(method);
    for (std::size_t i = 0; i < combination.partCheckValues.size(); ++i)
        io.err << "component " << i + 1 << " " << label << ": "
               << BytesToHex(combination.partCheckValues[i]) << "\n";
    io.err << "key " << label << ": " << BytesToHex(combination.keyCheckValue) << "\n";
    // On a mismatch the command ends here: the check values have been shown, the key has not been
    // written.
    if (!MatchExpectedKcv(kCombineShape, {}, expected, combination.key, type, method, io, exitCode))
        return exitCode;
    // AES keys carry no parity bits, so they leave before the parity check; below this point the
    // type is DES or Triple-DES.
    if (type == KeyType::Aes) {
        ByteWriter writer(io.out, FormatOf(parsed, ByteFormat::Spaced));
        writer.Write(combination.key);
        writer.Finish();
        return kExitOk;
    }
    std::vector<std::size_t> evenBytes;
    keyParts.CheckParity(type, combination.key, evenBytes);
    // Only a warning: the key is still written as the XOR gave it, and the status is 0. Even
    // parity need not mean a mistyped component. The XOR of two odd-parity bytes is always even,
    // as in 01 XOR 02 = 03 with two bits set, while three odd-parity components give odd parity
    // again.
    if (!evenBytes.empty())
        Warning(io, parsed, name,
                "the key has " + EvenParityText(evenBytes, combination.key.size()) +
                    "; \"key-parts adjust\" sets odd parity");
    ByteWriter writer(io.out, FormatOf(parsed, ByteFormat::Spaced));
    writer.Write(combination.key);
    writer.Finish();
    return kExitOk;
}

int RunParity(const std::vector<std::string>& args, CliStreams& io) {
    ParsedArguments parsed;
    int exitCode = kExitOk;
    if (!PrepareCommand(kParityShape, args, io, parsed, exitCode)) return exitCode;
    std::string key;
    WipeOnExit wipeKey(key);
    KeyType type = KeyType::Des;
    // An expected check value is compared in here, so a key that fails the comparison does not
    // reach the parity test.
    if (!ReadTypedKey(kParityShape, parsed, io, key, type, exitCode)) return exitCode;
    std::vector<std::size_t> evenBytes;
    const TKeyParts keyParts(0);
    const std::int32_t error = keyParts.CheckParity(type, key, evenBytes);
    if (error != 0) return Failure(io, kParityShape.name, keyParts.ErrorText(error));
    if (!evenBytes.empty())
        return Failure(io, kParityShape.name, EvenParityText(evenBytes, key.size()));
    io.out << "odd parity in all " << key.size() << " bytes\n";
    return kExitOk;
}

int RunAdjust(const std::vector<std::string>& args, CliStreams& io) {
    ParsedArguments parsed;
    int exitCode = kExitOk;
    if (!PrepareCommand(kAdjustShape, args, io, parsed, exitCode)) return exitCode;
    std::string key, adjusted;
    WipeOnExit wipeKey(key);
    WipeOnExit wipeAdjusted(adjusted);
    KeyType type = KeyType::Des;
    // Any expected check value is compared with KEY as given, before the change. DES ignores the
    // lowest bit of each key byte, so setting the parity leaves the check value as it was.
    if (!ReadTypedKey(kAdjustShape, parsed, io, key, type, exitCode)) return exitCode;
    const TKeyParts keyParts(0);
    // The result goes into its own string, which is a key too and so has its own WipeOnExit. A
    // byte 03, with two bits set, becomes 02; a byte 02 already has odd parity and stays.
    const std::int32_t error = keyParts.AdjustParity(type, key, adjusted);
    if (error != 0) return Failure(io, kAdjustShape.name, keyParts.ErrorText(error));
    ByteWriter writer(io.out, FormatOf(parsed, ByteFormat::Spaced));
    writer.Write(adjusted);
    writer.Finish();
    return kExitOk;
}

}  // namespace

int RunKeyParts(const std::vector<std::string>& args, CliStreams& io) {
    std::vector<std::string> rest(args.empty() ? args.end() : args.begin() + 1, args.end());
    WipeOnExit wipeRest(rest);  // the arguments may hold a key or a PIN
    // Empty when there are no arguments, which matches none of the names below and so ends in the
    // usage error.
    const std::string first = args.empty() ? "" : args[0];
    if (first == "combine") return RunCombine(rest, io);
    if (first == "parity") return RunParity(rest, io);
    if (first == "adjust") return RunAdjust(rest, io);
    if (first == "--help" || first == "-h") {
        io.out << kKeyPartsUsage;
        return kExitOk;
    }
    return UsageError(io, kKeyPartsShape, "the first argument is combine, parity or adjust");
}

const CliCommand kKeyPartsCommand{
    .name = "key-parts",
    .synopsis = "key-parts combine|parity|adjust",
    .summary = "XOR of key components (DES, Triple-DES, AES); odd parity checked or set",
    .usage = kKeyPartsUsage,
    .run = RunKeyParts,
};

}  // namespace keymint
