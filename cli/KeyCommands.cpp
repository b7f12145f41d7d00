// SPDX-License-Identifier: Apache-2.0
#include "cli/KeyCommands.h"

#include <array>
#include <nlohmann/json.hpp>

#include "cipher/SecureWipe.h"
#include "cli/CliCommandFrame.h"
#include "cli/KeyInput.h"
#include "codecs/UTHHexUtilities.h"
#include "ep2/KeyUse.h"
#include "ep2/SECep2Security.h"
#include "payment/KeyCheckValue.h"

namespace keymint {

namespace {

const char kVariantsUsage[] =
    "Usage: keymint-cli variants [OPTION]... KEY\n"
    "Prints the five ep2 session key variants of a 16-byte KEY, one per line:\n"
    "\"TC: ...\", \"MAC Send: ...\", \"MAC Receive: ...\", \"Encryption: ...\", \"PIN: "
    "...\".\n"
    "  --kcv                   add each variant's key check value: \"(KCV XX XX XX)\"\n"
    "  --json                  print one JSON object: {\"variants\": [{\"name\", \"use\",\n"
    "                          \"key\" and with --kcv \"kcv\"}, ...]}\n"
    "  --format FORMAT         spaced (default), hex, base64, or raw (the 80 bytes of\n"
    "                          the five variants one after another, no labels)\n"
    "  --key-file FILE, --key-env NAME\n"
    "                          read the key from a file or an environment variable\n"
    "  --expect-kcv HEX        run only when KEY's key check value begins with HEX\n"
    "  --lenient               read hex text as the window does\n"
    "  -q, --quiet             print no warnings\n"
    "A key that is not 16 bytes long is an error (exit status 1).\n";

const char kKcvUsage[] =
    "Usage: keymint-cli kcv [OPTION]... KEY\n"
    "Prints the key check value: the first bytes of eight zero bytes encrypted\n"
    "under KEY, with DES for an 8-byte key and two-key Triple-DES for a 16-byte\n"
    "key. Any other length is an error (exit status 1).\n"
    "  --length N              the number of bytes, 1 to 8 (default 3)\n"
    "  --expect HEX            compare with HEX (1 to 8 bytes, its length the\n"
    "                          default for --length); on a difference print\n"
    "                          \"KCV mismatch: expected .., computed ..\", exit 1\n"
    "  --json                  print one JSON object: \"key_bytes\", \"kcv\", \"length\"\n"
    "  --format FORMAT         spaced (default), hex, base64 or raw\n"
    "  --key-file FILE, --key-env NAME\n"
    "                          read the key from a file or an environment variable\n"
    "  --expect-kcv HEX        run only when KEY's key check value begins with HEX\n"
    "  --lenient               read hex text as the window does\n";

const CommandShape kVariantsShape{.name = "variants",
                                  .usage = kVariantsUsage,
                                  .options = {{"--kcv", false}, {"--json", false}},
                                  .key = KeyPlace::Positional,
                                  .readsText = true,
                                  .printsBytes = true};
const CommandShape kKcvShape{.name = "kcv",
                             .usage = kKcvUsage,
                             .options = {{"--length", true}, {"--expect", true}, {"--json", false}},
                             .key = KeyPlace::Positional,
                             .readsText = true,
                             .printsBytes = true};

constexpr std::size_t kDefaultKcvLength = 3;

// JSON holds text: raw bytes have no place in it.
bool CheckJsonFormat(const CommandShape& shape, const ParsedArguments& parsed, CliStreams& io,
                     int& exitCode) {
    if (!parsed.flags.count("--json") || FormatOf(parsed, ByteFormat::Spaced) != ByteFormat::Raw)
        return true;
    exitCode = UsageError(io, shape, "--json needs a text --format: spaced, hex or base64");
    return false;
}

void WriteFormatted(std::ostream& out, const std::string& bytes, ByteFormat format) {
    ByteWriter writer(out, format);
    writer.Write(bytes);
    writer.Finish();
}

// The five variants of a 16-byte key, wiped when the object dies.
struct Variants {
    std::array<std::string, kVariantCount> keys;
    explicit Variants(const std::string& key) {
        TSECep2Security security(0);
        for (std::size_t i = 0; i < keys.size(); ++i)
            security.KeyVariant(static_cast<std::int32_t>(i), key, keys[i]);  // 0: 16 bytes
    }
    ~Variants() {
        for (std::string& variant : keys) SecureWipe(variant);
    }
    Variants(const Variants&) = delete;
    Variants& operator=(const Variants&) = delete;
};

// A KCV length: one digit from 1 to 8.
bool ParseKcvLength(const std::string& text, std::size_t& length) {
    if (text.size() != 1 || text[0] < '1' || text[0] > '8') return false;
    length = static_cast<std::size_t>(text[0] - '0');
    return true;
}

}  // namespace

int RunVariants(const std::vector<std::string>& args, CliStreams& io) {
    ParsedArguments parsed;
    int exitCode = kExitOk;
    if (!PrepareCommand(kVariantsShape, args, io, parsed, exitCode)) return exitCode;
    if (!CheckJsonFormat(kVariantsShape, parsed, io, exitCode)) return exitCode;
    const ByteFormat format = FormatOf(parsed, ByteFormat::Spaced);
    const bool withKcv = parsed.flags.count("--kcv") != 0;
    if (withKcv && format == ByteFormat::Raw)
        return UsageError(io, kVariantsShape, "--kcv needs a text --format: spaced, hex or base64");

    std::string key;
    WipeOnExit wipeKey(key);
    if (!ReadKey(kVariantsShape, parsed, kDoubleLengthKey, io, key, exitCode)) return exitCode;
    const Variants variants(key);

    if (parsed.flags.count("--json")) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (std::size_t i = 0; i < variants.keys.size(); ++i) {
            nlohmann::ordered_json entry = {{"name", VariantRow(i).name},
                                            {"use", VariantRow(i).option},
                                            {"key", FormatBytes(variants.keys[i], format)}};
            if (withKcv) {
                std::string kcv;
                KeyCheckValue(variants.keys[i], kcv);
                entry["kcv"] = FormatBytes(kcv, format);
            }
            list.push_back(entry);
        }
        io.out << nlohmann::ordered_json{{"variants", list}}.dump(2) << "\n";
        return kExitOk;
    }
    if (format == ByteFormat::Raw) {
        for (const std::string& variant : variants.keys) io.out << variant;
        return kExitOk;
    }
    for (std::size_t i = 0; i < variants.keys.size(); ++i) {
        io.out << VariantRow(i).name << ": " << FormatBytes(variants.keys[i], format);
        if (withKcv) {
            std::string kcv;
            KeyCheckValue(variants.keys[i], kcv);
            io.out << " (KCV " << FormatBytes(kcv, format) << ")";
        }
        io.out << "\n";
    }
    return kExitOk;
}

int RunKcv(const std::vector<std::string>& args, CliStreams& io) {
    ParsedArguments parsed;
    int exitCode = kExitOk;
    if (!PrepareCommand(kKcvShape, args, io, parsed, exitCode)) return exitCode;
    if (!CheckJsonFormat(kKcvShape, parsed, io, exitCode)) return exitCode;
    const ByteFormat format = FormatOf(parsed, ByteFormat::Spaced);
    const bool lengthGiven = parsed.values.count("--length") != 0;
    std::size_t length = kDefaultKcvLength;
    if (lengthGiven && !ParseKcvLength(parsed.values.at("--length"), length))
        return UsageError(io, kKcvShape, "--length takes a number from 1 to 8");

    std::string key;
    WipeOnExit wipeKey(key);
    if (!ReadKey(kKcvShape, parsed, kDesOrDoubleLengthKey, io, key, exitCode)) return exitCode;

    const bool expectGiven = parsed.values.count("--expect") != 0;
    std::string expected;
    if (expectGiven) {
        std::string problem;
        if (!ReadHexText(parsed.values.at("--expect"), ReadingOf(parsed), expected, problem))
            return Failure(io, "kcv", "--expect: " + problem);
        if (expected.empty() || expected.size() > 8)
            return Failure(
                io, "kcv",
                "--expect: " + ByteCount(expected.size()) + ", a key check value has 1 to 8");
        if (lengthGiven && expected.size() != length)
            return UsageError(io, kKcvShape,
                              "--expect gives " + ByteCount(expected.size()) +
                                  " but --length asks for " + std::to_string(length));
        length = expected.size();
    }
    std::string checkValue;
    KeyCheckValue(key, checkValue, length);  // the key has 8 or 16 bytes, length 1 to 8
    if (expectGiven && checkValue != expected)
        return Failure(io, "kcv",
                       "KCV mismatch: expected " + BytesToHex(expected) + ", computed " +
                           BytesToHex(checkValue));

    if (parsed.flags.count("--json")) {
        nlohmann::ordered_json result = {{"key_bytes", key.size()},
                                         {"kcv", FormatBytes(checkValue, format)},
                                         {"length", length}};
        io.out << result.dump(2) << "\n";
        return kExitOk;
    }
    WriteFormatted(io.out, checkValue, format);
    return kExitOk;
}

const CliCommand kVariantsCommand{
    .name = "variants",
    .synopsis = "variants KEY",
    .summary = "the five ep2 session key variants of a 16-byte key",
    .usage = kVariantsUsage,
    .run = RunVariants,
};

const CliCommand kKcvCommand{
    .name = "kcv",
    .synopsis = "kcv KEY",
    .summary = "the key check value of an 8- or 16-byte key",
    .usage = kKcvUsage,
    .run = RunKcv,
};

}  // namespace keymint
