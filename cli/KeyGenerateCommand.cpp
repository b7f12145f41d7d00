// SPDX-License-Identifier: Apache-2.0
#include "cli/KeyGenerateCommand.h"

#include "cipher/SecureWipe.h"
#include "cipher/SystemRandom.h"
#include "cli/CliCommandFrame.h"
#include "cli/JsonValue.h"
#include "cli/KeyInput.h"
#include "payment/KeyCheckValue.h"
#include "payment/KeyParts.h"

namespace keymint {

namespace {

// Makes a random key and prints it, alone or split into components, with its check values. RunKey
// takes the subcommand off the arguments and hands the rest to RunGenerate, which parses them
// against kGenerateShape, lets ReadRequest turn them into a GenerateRequest and calls
// TKeyParts::Generate once. The result is then written as JSON or as text lines. Parsing and range
// checks come before any random bytes are asked for, so a refused request prints no key material.
const char kKeyUsage[] =
    "Usage: keymint-cli key generate --key-type des|tdes|aes --length BYTES [OPTION]...\n"
    "Generates a random key from the system's random generator (getrandom):\n"
    "DES and Triple-DES keys with odd parity. Without --components it prints\n"
    "the key and its key check value; with --components N it prints N\n"
    "components whose XOR is the key, each with its check value, then the key's\n"
    "check value, and the key itself only with --show-key, so that the holders\n"
    "of the components never see it.\n"
    "  --key-type TYPE         des, tdes or aes\n"
    "  --length BYTES          des 8; tdes 16 or 24; aes 16, 24 or 32\n"
    "  --components N          1 to 9 components; with an even N the last one\n"
    "                          has even parity where the key has odd\n"
    "  --show-key              print the key beside its components\n"
    "  --kcv-method METHOD     zeros or cmac (default zeros, cmac for AES); a\n"
    "                          CMAC check value is written \"KCV (cmac)\"\n"
    "  --json                  print one JSON object: \"key_type\", \"key_bytes\",\n"
    "                          \"kcv_method\", \"components\" ([{\"component\",\n"
    "                          \"kcv\"}]), \"kcv\", and \"key\" when it is shown\n"
    "  --format FORMAT         spaced (default), hex or base64\n"
    "  -q, --quiet             print no warnings\n"
    "Exit status: 0 done; 1 no random bytes from the system, or a --kcv-method\n"
    "that does not fit the key (cmac for DES); 2 wrong usage (a type, length\n"
    "or count out of range).\n";

const CommandShape kKeyShape{.name = "key", .usage = kKeyUsage};
// The bool beside an option says whether it takes a value: --key-type is looked up in
// parsed.values, --show-key in parsed.flags. printsBytes is set on the shapes whose commands ask
// FormatOf for an output format.
const CommandShape kGenerateShape{.name = "key generate",
                                  .usage = kKeyUsage,
                                  .options = {{"--key-type", true},
                                              {"--length", true},
                                              {"--components", true},
                                              {"--show-key", false},
                                              {"--kcv-method", true},
                                              {"--json", false}},
                                  .printsBytes = true};

// A small decimal number (one or two digits, no leading zero).
bool SmallNumber(const std::string& text, std::size_t& value) {
    // Refusing a leading zero also refuses "0" itself, so --components 0 is an error and cannot
    // pass for the 0 that means no components were asked for. With two digits at most, the sum
    // below cannot overflow.
    if (text.empty() || text.size() > 2 || text[0] == '0') return false;
    value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        // "24" gives 2, then 2 * 10 + 4 = 24. After a bad second character value keeps the first
        // digit, so callers must not use it on false.
        value = value * 10 + static_cast<std::size_t>(c - '0');
    }
    return true;
}

struct GenerateRequest {
    KeyType type = KeyType::Des;
    std::size_t length = 0;
    std::size_t components = 0;  // 0: not asked for
    KcvMethod method = KcvMethod::Zeros;
};

// The type is read first because the allowed lengths and the default check value method depend on
// it. Problems passed to fail are wrong usage; a method that does not fit the type goes through
// CheckKcvMethodFits, which sets the exit code of a failure.
bool ReadRequest(const ParsedArguments& parsed, CliStreams& io, GenerateRequest& request,
                 int& exitCode) {
    const auto fail = [&](const std::string& problem) {
        exitCode = UsageError(io, kGenerateShape, problem);
        return false;
    };
    if (!KeyTypeOf(parsed, request.type)) return fail("--key-type takes des, tdes or aes");
    const auto length = parsed.values.find("--length");
    // The length has no default. With --key-type tdes, "16" passes, "8" is a number that does not
    // fit, and "016" is already refused by SmallNumber.
    if (length == parsed.values.end() || !SmallNumber(length->second, request.length) ||
        !KeyLengthFits(request.type, request.length))
        return fail(std::string("--length: --key-type ") + KeyTypeName(request.type) + " takes " +
                    KeyLengthsText(request.type));
    const auto components = parsed.values.find("--components");
    if (components != parsed.values.end() &&
        (!SmallNumber(components->second, request.components) || request.components < 1 ||
         request.components > TKeyParts::kMaxGeneratedParts))
        return fail("--components takes a number from 1 to 9");
    if (parsed.flags.count("--show-key") && request.components == 0)
        return fail("--show-key goes with --components: without them the key is printed anyway");
    // Components and key go out inside labelled lines or JSON strings, where raw bytes could not
    // be told from the text around them.
    if (FormatOf(parsed, ByteFormat::Spaced) == ByteFormat::Raw)
        return fail("--format: a key and its components need a text format: spaced, hex or base64");
    request.method = KcvMethodOf(parsed, request.type);
    return CheckKcvMethodFits(kGenerateShape, request.method, request.type, io, exitCode);
}

int RunGenerate(const std::vector<std::string>& args, CliStreams& io) {
    ParsedArguments parsed;
    int exitCode = kExitOk;
    if (!PrepareCommand(kGenerateShape, args, io, parsed, exitCode)) return exitCode;
    GenerateRequest request;
    if (!ReadRequest(parsed, io, request, exitCode)) return exitCode;

    const TKeyParts keyParts(0);
    TKeyGeneration generation;
    // Without --components the generator still works with one part, but that part is not printed:
    // the loops below test request.components, not just parts.
    const std::size_t parts = request.components == 0 ? 1 : request.components;
    // The parity of an XOR is the sum of the parities, so two odd-parity components would give an
    // even-parity key. For an odd-parity DES key split into an even number of components, not all
    // of them can therefore have odd parity.
    const std::int32_t error =
        keyParts.Generate(request.type, request.length, parts, request.method, kDefaultKcvLength,
                          SystemRandom, generation);
    if (error != 0) return Failure(io, kGenerateShape.name, keyParts.ErrorText(error));

    const ByteFormat format = FormatOf(parsed, ByteFormat::Spaced);
    const bool showKey = request.components == 0 || parsed.flags.count("--show-key") != 0;
    if (parsed.flags.count("--json")) {
        // Stays an empty array when no components were asked for, so "components" is present in
        // the output either way.
        JsonValue components = JsonValue::array();
        for (std::size_t i = 0; request.components != 0 && i < parts; ++i)
            components.push_back({{"component", FormatBytes(generation.parts[i], format)},
                                  {"kcv", FormatBytes(generation.partCheckValues[i], format)}});
        JsonValue result = {{"key_type", KeyTypeName(request.type)},
                            {"key_bytes", request.length},
                            {"kcv_method", KcvMethodName(request.method)},
                            {"components", std::move(components)},
                            {"kcv", FormatBytes(generation.keyCheckValue, format)}};
        if (showKey) result["key"] = FormatBytes(generation.key, format);
        // result now holds the components, and perhaps the key, as text, so it is handed to
        // WriteJsonAndWipe and not streamed like ordinary output.
        WriteJsonAndWipe(io.out, result);
        return kExitOk;
    }
    const std::string label = request.method == KcvMethod::Cmac
                                  ? std::string("KCV (") + KcvMethodName(request.method) + ")"
                                  : "KCV";
    // Components and key are wrapped in SecretBytes, while check values, which are meant to be
    // shown, use FormatBytes.
    for (std::size_t i = 0; request.components != 0 && i < parts; ++i)
        io.out << "component " << i + 1 << ": " << SecretBytes{generation.parts[i], format} << " "
               << label << " " << FormatBytes(generation.partCheckValues[i], format) << "\n";
    if (showKey) io.out << "key: " << SecretBytes{generation.key, format} << "\n";
    io.out << "key " << label << ": " << FormatBytes(generation.keyCheckValue, format) << "\n";
    return kExitOk;
}

}  // namespace

int RunKey(const std::vector<std::string>& args, CliStreams& io) {
    // begin() + 1 would be invalid for an empty vector, hence the test. {"generate", "--length",
    // "16"} leaves {"--length", "16"}.
    std::vector<std::string> rest(args.empty() ? args.end() : args.begin() + 1, args.end());
    WipeOnExit wipeRest(rest);  // the arguments may hold a key or a PIN
    if (!args.empty() && args[0] == "generate") return RunGenerate(rest, io);
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        io.out << kKeyUsage;
        return kExitOk;
    }
    // Reached with an unknown first argument and also with none at all.
    return UsageError(io, kKeyShape, "the first argument is generate");
}

const CliCommand kKeyCommand{
    .name = "key",
    .synopsis = "key generate",
    .summary = "a random DES, Triple-DES or AES key, alone or in components",
    .usage = kKeyUsage,
    .run = RunKey,
};

}  // namespace keymint
