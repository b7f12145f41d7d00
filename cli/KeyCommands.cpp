// SPDX-License-Identifier: Apache-2.0
#include "cli/KeyCommands.h"

#include <algorithm>
#include <array>

#include "cipher/SecureWipe.h"
#include "cli/CliCommandFrame.h"
#include "cli/JsonValue.h"
#include "cli/KeyInput.h"
#include "codecs/UTHHexUtilities.h"
#include "ep2/KeyUse.h"
#include "ep2/SECep2Security.h"
#include "payment/KeyCheckValue.h"

namespace keymint {

namespace {

// Runs two commands on a plain key: one derives its five session key variants, the other computes
// its check value and can compare it. Both go the same way: PrepareCommand parses by a
// CommandShape, the options are checked, the key is read into a string that is wiped on exit, and
// the result goes out as JSON, text or raw bytes. Option conflicts that need no key are refused
// before it is read. The CliCommand entries at the end tie each name to its function and to the
// usage text its shape also uses.
const char kVariantsUsage[] =
    "Usage: keymint-cli variants [OPTION]... KEY\n"
    "Prints the five ep2 session key variants of a 16-byte KEY, one per line:\n"
    "\"TC: ...\", \"MAC Send: ...\", \"MAC Receive: ...\", \"Encryption: ...\", \"PIN: "
    "...\".\n"
    "  --kcv                   add each variant's key check value: \"(KCV XX XX XX)\"\n"
    "  --kcv-method METHOD     zeros (default) or cmac: \"(KCV cmac XX XX XX)\"; also\n"
    "                          the method of --expect-kcv\n"
    "  --json                  print one JSON object: {\"variants\": [{\"name\", \"use\",\n"
    "                          \"key\" and with --kcv \"kcv\", \"kcv_method\"}, ...]}\n"
    "  --format FORMAT         spaced (default), hex, base64, or raw (the 80 bytes of\n"
    "                          the five variants one after another, no labels)\n"
    "  --key-file FILE, --key-env NAME\n"
    "                          read the key from a file or an environment variable\n"
    "  --expect-kcv HEX        run only when KEY's key check value begins with HEX\n"
    "  --lenient               read hex text as the window does\n"
    "  -q, --quiet             print no warnings\n"
    "A key that is not 16 bytes long is an error (exit status 1).\n";

// The figures here repeat what the code takes from elsewhere: the default length from
// kDefaultKcvLength, the block sizes from CipherBlockSize and the standard's limits from
// KcvStandardLength. A change to one of them needs this text changed too.
const char kKcvUsage[] =
    "Usage: keymint-cli kcv [OPTION]... KEY\n"
    "Prints the key check value of KEY, by one of two methods:\n"
    "  zeros   the first bytes of one all-zero block enciphered under KEY; the\n"
    "          default for DES and Triple-DES keys; the standard allows 3 bytes.\n"
    "          For an AES key this is the AES-ECB of a zero block, as older\n"
    "          HSMs print it.\n"
    "  cmac    the first bytes of the CMAC of one all-zero block; the default,\n"
    "          and the only method the standard allows, for AES keys; it allows\n"
    "          5 bytes. Not for single DES.\n"
    "The key's type follows from its length (8 bytes DES, 16 or 24 Triple-DES,\n"
    "32 AES) unless --key-type names it; AES-128 and AES-192 keys need it.\n"
    "  --key-type TYPE         des, tdes or aes\n"
    "  --kcv-method METHOD     zeros or cmac (default: the key type's, as above)\n"
    "  --length N              the number of bytes, 1 to the block: 8 for DES and\n"
    "                          Triple-DES, 16 for AES (default 3); longer than the\n"
    "                          standard allows for the method brings a warning\n"
    "  --expect HEX            compare with HEX (its length the default for\n"
    "                          --length); on a difference print\n"
    "                          \"KCV mismatch: expected .., computed ..\", exit 1\n"
    "  --json                  print one JSON object: \"key_bytes\", \"key_type\",\n"
    "                          \"kcv\", \"kcv_method\", \"length\"\n"
    "  --format FORMAT         spaced (default), hex, base64 or raw\n"
    "  --key-file FILE, --key-env NAME\n"
    "                          read the key from a file or an environment variable\n"
    "  --expect-kcv HEX        run only when KEY's key check value begins with HEX\n"
    "  --lenient               read hex text as the window does\n"
    "  -q, --quiet             print no warnings\n"
    "A key whose length fits no variant of its type, a method that does not fit\n"
    "it, or a length beyond its block is an error (exit status 1).\n";

// The bool tells whether an option takes a value: with false it is looked up in parsed.flags, as
// --kcv is, with true in parsed.values, as --length is below.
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
                             .keyType = true,
                             .readsText = true,
                             .printsBytes = true};

// The longest check value: one AES block.
constexpr std::size_t kMaxKcvLength = 16;

void WriteFormatted(std::ostream& out, const std::string& bytes, ByteFormat format) {
    ByteWriter writer(out, format);
    writer.Write(bytes);
    writer.Finish();
}

// The five variants of a 16-byte key, wiped when the object dies.
struct Variants {
    // Indexed like VariantRow: keys[i] belongs to the name and option of row i, which RunVariants
    // relies on.
    std::array<std::string, kVariantCount> keys;
    explicit Variants(const std::string& key) {
        // The result of KeyVariant is not looked at, so the key's length must be settled before;
        // RunVariants does that by reading with kDoubleLengthKey.
        TSECep2Security security(0);
        for (std::size_t i = 0; i < keys.size(); ++i)
            security.KeyVariant(static_cast<std::int32_t>(i), key, keys[i]);  // 0: 16 bytes
    }
    ~Variants() {
        for (std::string& variant : keys) SecureWipe(variant);
    }
    // The keys stay in this one object: copying is ruled out, and with a copy constructor declared
    // the compiler adds no move either.
    Variants(const Variants&) = delete;
    Variants& operator=(const Variants&) = delete;
};

// A KCV length: a number from 1 up, in plain decimal digits; any past the
// longest block reads as one past it.
bool ParseKcvLength(const std::string& text, std::size_t& length) {
    // A leading zero is refused, which rules out "0" itself as well as "08".
    if (text.empty() || text[0] == '0') return false;
    // "12" gives 1, then 12. "300" gives 3, then 30 cut to 17, then 170 cut to 17, so no number of
    // digits can overflow and the result is still too long for every block.
    std::size_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        // Past every block, however many digits: the block's check says so.
        value = std::min(value * 10 + static_cast<std::size_t>(c - '0'), kMaxKcvLength + 1);
    }
    // Set only on success; a refused text leaves the caller's default in place.
    length = value;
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
    // Raw output has no labels or separators, so check values could not be told from the key bytes
    // around them.
    if (withKcv && format == ByteFormat::Raw)
        return UsageError(io, kVariantsShape, "--kcv needs a text --format: spaced, hex or base64");

    std::string key;
    // Comes before ReadKey, so that a failed read also wipes whatever the string holds by then.
    WipeOnExit wipeKey(key);
    if (!ReadKey(kVariantsShape, parsed, kDoubleLengthKey, io, key, exitCode)) return exitCode;
    const Variants variants(key);
    // Each variant's check value is computed as for a Triple-DES key, so the method is settled
    // once for all five.
    const KcvMethod method = KcvMethodOf(parsed, KeyType::Tdes);

    if (parsed.flags.count("--json")) {
        JsonValue list = JsonValue::array();
        for (std::size_t i = 0; i < variants.keys.size(); ++i) {
            JsonValue entry = {{"name", VariantRow(i).name},
                               {"use", VariantRow(i).option},
                               {"key", FormatBytes(variants.keys[i], format)}};
            if (withKcv) {
                std::string kcv;
                KeyCheckValue(KeyType::Tdes, method, variants.keys[i], kDefaultKcvLength, kcv);
                entry["kcv"] = FormatBytes(kcv, format);
                entry["kcv_method"] = KcvMethodName(method);
            }
            // Moved, so that the list takes over the entry with its key text instead of copying
            // it.
            list.push_back(std::move(entry));
        }
        JsonValue report{{"variants", std::move(list)}};
        WriteJsonAndWipe(io.out, report);
        return kExitOk;
    }
    if (format == ByteFormat::Raw) {
        // Five times 16 bytes back to back, 80 in all, with no line end.
        for (const std::string& variant : variants.keys) io.out << variant;
        return kExitOk;
    }
    for (std::size_t i = 0; i < variants.keys.size(); ++i) {
        // The key goes out through SecretBytes rather than as a FormatBytes string, which would be
        // one more copy of it to wipe here.
        io.out << VariantRow(i).name << ": " << SecretBytes{variants.keys[i], format};
        if (withKcv) {
            std::string kcv;
            KeyCheckValue(KeyType::Tdes, method, variants.keys[i], kDefaultKcvLength, kcv);
            io.out << " (KCV "
                   << (method == KcvMethod::Cmac ? std::string(KcvMethodName(method)) + " " : "")
                   << FormatBytes(kcv, format) << ")";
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
    // Kept apart from length, as a default of 3 and a given "--length 3" differ: only the given
    // one can clash with --expect.
    const bool lengthGiven = parsed.values.count("--length") != 0;
    std::size_t length = kDefaultKcvLength;
    if (lengthGiven && !ParseKcvLength(parsed.values.at("--length"), length))
        return UsageError(io, kKcvShape, "--length takes a whole number of bytes from 1");

    std::string key;
    WipeOnExit wipeKey(key);
    KeyType type = KeyType::Des;
    if (!ReadTypedKey(kKcvShape, parsed, io, key, type, exitCode)) return exitCode;
    // Each step needs the one before: reading the key settles its type, and the type gives the
    // default method and the block size that bounds every length below.
    const KcvMethod method = KcvMethodOf(parsed, type);
    if (!CheckKcvMethodFits(kKcvShape, method, type, io, exitCode)) return exitCode;
    const std::size_t block = CipherBlockSize(type);

    const bool expectGiven = parsed.values.count("--expect") != 0;
    std::string expected;
    if (expectGiven) {
        std::string problem;
        if (!ReadHexText(parsed.values.at("--expect"), ReadingOf(parsed), expected, problem))
            return Failure(io, "kcv", "--expect: " + problem);
        // Bounded by the block here, so the later check of length against the block can fail only
        // for --length. For a Triple-DES key, 9 bytes are refused at this point.
        if (expected.empty() || expected.size() > block)
            return Failure(io, "kcv",
                           "--expect: " + ByteCount(expected.size()) +
                               ", a key check value has 1 to " + std::to_string(block));
        // Both options may be given when they agree. With --expect alone, its size becomes the
        // length: five bytes of hex compare against a five-byte check value.
        if (lengthGiven && expected.size() != length)
            return UsageError(io, kKcvShape,
                              "--expect gives " + ByteCount(expected.size()) +
                                  " but --length asks for " + std::to_string(length));
        length = expected.size();
    }
    // Only a given --length can be past the block, since the default and the size of --expect are
    // not, so the at() below finds its entry. "--length 300" was cut to 17, above even the 16 of
    // AES, and the message quotes the text as typed.
    if (length > block)
        return Failure(io, "kcv",
                       "--length " + parsed.values.at("--length") + ": the check value of a " +
                           KeyTypeName(type) + " key has at most " + std::to_string(block) +
                           " bytes");
    std::string checkValue;
    KeyCheckValue(type, method, key, length, checkValue);  // type, method and length fit
    // Both have the same length by now, so this compares whole values. A difference ends the
    // command before the result is printed.
    if (expectGiven && checkValue != expected)
        return Failure(io, "kcv",
                       "KCV mismatch: expected " + BytesToHex(expected) + ", computed " +
                           BytesToHex(checkValue));
    // A warning only: the value is still printed and the exit code stays kExitOk. By the usage's
    // figures, 4 bytes bring it for zeros but not for cmac, which allows 5.
    if (length > KcvStandardLength(method))
        Warning(io, parsed, "kcv",
                ByteCount(length) + " are longer than the " +
                    std::to_string(KcvStandardLength(method)) + " that the standard allows for a " +
                    KcvMethodName(method) + " check value");

    // Written with a plain dump, unlike the variants report, because it holds the check value and
    // facts about the key but not the key. "length" is the number used in the end, whichever
    // option or default set it.
    if (parsed.flags.count("--json")) {
        JsonValue result = {{"key_bytes", key.size()},
                            {"key_type", KeyTypeName(type)},
                            {"kcv", FormatBytes(checkValue, format)},
                            {"kcv_method", KcvMethodName(method)},
                            {"length", length}};
        io.out << result.dump(2) << "\n";
        return kExitOk;
    }
    WriteFormatted(io.out, checkValue, format);
    return kExitOk;
}

// A new option has to go into kVariantsShape to be parsed and into the usage text to be shown;
// this entry carries only the text.
const CliCommand kVariantsCommand{
    .name = "variants",
    .synopsis = "variants KEY",
    .summary = "the five ep2 session key variants of a 16-byte key",
    .usage = kVariantsUsage,
    .run = RunVariants,
};

// RunKcv passes its name to Failure and Warning as the literal "kcv", so a new name here would
// have to be changed there and in kKcvShape too.
const CliCommand kKcvCommand{
    .name = "kcv",
    .synopsis = "kcv KEY",
    .summary = "the key check value of a DES, Triple-DES or AES key (zeros or CMAC)",
    .usage = kKcvUsage,
    .run = RunKcv,
};

}  // namespace keymint
