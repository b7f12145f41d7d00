// SPDX-License-Identifier: Apache-2.0
#include "cli/CliCommandFrame.h"

namespace keymint {

namespace {

// Gives commands a common start and common messages. AllOptions extends a command's own options
// with those its CommandShape switches on, and PrepareCommand parses against that list, answers
// --help and checks shared option values and the number of positionals. The small getters then
// read the same ParsedArguments and rely on those checks, so they must run after PrepareCommand
// has returned true. UsageError and Failure both print and return the exit status for the caller
// to pass on.
std::vector<KnownOption> AllOptions(const CommandShape& shape) {
    std::vector<KnownOption> options = shape.options;
    options.push_back({"--help", false, "-h"});
    options.push_back({"--quiet", false, "-q"});
    if (shape.readsText) options.push_back({"--lenient", false});
    if (shape.printsBytes) options.push_back({"--format", true});
    if (shape.key != KeyPlace::None) {
        options.push_back({"--key-file", true});
        options.push_back({"--key-env", true});
        options.push_back({"--expect-kcv", true});
        options.push_back({"--kcv-method", true});
    }
    if (shape.keyType) options.push_back({"--key-type", true});
    if (shape.key == KeyPlace::Option) options.push_back({"--key", true});
    return options;
}

}  // namespace

bool PrepareCommand(const CommandShape& shape, const std::vector<std::string>& args, CliStreams& io,
                    ParsedArguments& parsed, int& exitCode) {
    std::string problem;
    if (!ParseArguments(args, AllOptions(shape), parsed, problem)) {
        exitCode = UsageError(io, shape, problem);
        return false;
    }
    // Help comes before the value and count checks, so it works without KEY or other required
    // arguments. An unknown option still wins, as parsing has already failed.
    if (parsed.flags.count("--help")) {
        io.out << shape.usage;
        exitCode = kExitOk;
        return false;
    }
    // Format, type and method below are scratch variables: the names are parsed only to refuse bad
    // ones early, and the getters parse them again later.
    ByteFormat format = ByteFormat::Spaced;
    if (parsed.values.count("--format") && !ParseByteFormat(parsed.values.at("--format"), format)) {
        exitCode = UsageError(io, shape, "--format takes spaced, hex, base64 or raw");
        return false;
    }
    KeyType type = KeyType::Des;
    if (parsed.values.count("--key-type") &&
        !KeyTypeFromName(parsed.values.at("--key-type"), type)) {
        exitCode = UsageError(io, shape, "--key-type takes des, tdes or aes");
        return false;
    }
    KcvMethod method = KcvMethod::Zeros;
    if (parsed.values.count("--kcv-method") &&
        !KcvMethodFromName(parsed.values.at("--kcv-method"), method)) {
        exitCode = UsageError(io, shape, "--kcv-method takes zeros or cmac");
        return false;
    }
    // KEY is a positional only while no option gives the key.
    const bool keyPositional =
        shape.key == KeyPlace::Positional && !parsed.Has("--key-file") && !parsed.Has("--key-env");
    const std::size_t count = parsed.positionals.size();
    // With limits of 0 and 1 and a positional KEY, one or two arguments are accepted; with
    // --key-env, none or one.
    const std::size_t least = shape.minPositionals + (keyPositional ? 1 : 0);
    const std::size_t most = shape.maxPositionals + (keyPositional ? 1 : 0);
    if (count < least || count > most) {
        exitCode = UsageError(io, shape, count < least ? "missing argument" : "too many arguments");
        return false;
    }
    return true;
}

TextReading ReadingOf(const ParsedArguments& parsed) {
    return parsed.flags.count("--lenient") ? TextReading::Lenient : TextReading::Strict;
}

bool KeyTypeOf(const ParsedArguments& parsed, KeyType& type) {
    auto it = parsed.values.find("--key-type");
    // Without the option, type is left as the caller set it.
    return it != parsed.values.end() && KeyTypeFromName(it->second, type);
}

KcvMethod KcvMethodOf(const ParsedArguments& parsed, KeyType type) {
    // The type's default goes in first and is replaced only when the option is given, so the key's
    // type must be known before this is called.
    KcvMethod method = DefaultKcvMethod(type);
    auto it = parsed.values.find("--kcv-method");
    if (it != parsed.values.end()) KcvMethodFromName(it->second, method);
    return method;
}

bool IsQuiet(const ParsedArguments& parsed) { return parsed.flags.count("--quiet") != 0; }

ByteFormat FormatOf(const ParsedArguments& parsed, ByteFormat fallback) {
    auto it = parsed.values.find("--format");
    // fallback is the function's own copy, so it doubles as the result and the caller's value is
    // untouched.
    if (it != parsed.values.end()) ParseByteFormat(it->second, fallback);
    return fallback;
}

bool CheckJsonFormat(const CommandShape& shape, const ParsedArguments& parsed, CliStreams& io,
                     int& exitCode) {
    // AllOptions does not add --json; a command that offers it lists it among its own options.
    // Without --format the fallback is Spaced, which is text and passes.
    if (!parsed.flags.count("--json") || FormatOf(parsed, ByteFormat::Spaced) != ByteFormat::Raw)
        return true;
    exitCode = UsageError(io, shape, "--json needs a text --format: spaced, hex or base64");
    return false;
}

int UsageError(CliStreams& io, const CommandShape& shape, const std::string& problem) {
    // The full usage follows the problem, on standard error, so output piped elsewhere stays free
    // of it.
    io.err << "keymint-cli " << shape.name << ": " << problem << "\n" << shape.usage;
    return kExitUsage;
}

int Failure(CliStreams& io, const std::string& command, const std::string& problem) {
    // No usage text here: the command was well formed, and its input or its work failed.
    io.err << "keymint-cli " << command << ": " << problem << "\n";
    return kExitFailure;
}

void Warning(CliStreams& io, const ParsedArguments& parsed, const std::string& command,
             const std::string& text) {
    // --quiet silences warnings alone; UsageError and Failure print regardless.
    if (!IsQuiet(parsed)) io.err << "keymint-cli " << command << ": warning: " << text << "\n";
}

}  // namespace keymint
