// SPDX-License-Identifier: Apache-2.0
#include "cli/KeyBlockWrap.h"

#include "cipher/SecureWipe.h"
#include "cli/KeyBlockFrame.h"
#include "cli/KeyBlockReport.h"
#include "codecs/UTHHexUtilities.h"

namespace keymint {

namespace {

// Builds a key block from the command line and prints it, alone or inside a JSON report. The
// arguments pass two parsers: TakeOptionalBlocks lifts out the repeatable --opt, then
// PrepareCommand reads the rest by this shape. ReadWrapFields turns both results into a
// KeyBlockWrapRequest, which gathers header, key and settings until WrapKeyBlock uses it. The KBPK
// is read and checked before the key to be wrapped, so a wrong KBPK ends the command early.
const CommandShape kWrapShape{.name = "key-block wrap",
                              .usage = kKeyBlockUsage,
                              .options = Joined({{"--version", true},
                                                 {"--usage", true},
                                                 {"--algorithm", true},
                                                 {"--mode", true},
                                                 {"--key-version", true},
                                                 {"--exportability", true},
                                                 {"--kc", false},
                                                 {"--kp", false},
                                                 {"--mask-length", true},
                                                 {"--json", false}},
                                                KbpkOptions()),
                              .key = KeyPlace::Positional};

const KeyOptions kWrappedKeyNames{"--key", "--key-file", "--key-env", nullptr, "key"};

const KeyLengths& WrappedKeyLengths() {
    // Built on the first call and shared after that. The allowed lengths are listed one by one, so
    // the range 1 to 512 becomes 512 entries.
    static const KeyLengths lengths = [] {
        KeyLengths l{{}, "a key block holds a key of 1 to 512 bytes"};
        for (std::size_t n = 1; n <= 512; ++n) l.allowed.push_back(n);
        return l;
    }();
    return lengths;
}

// --opt may stand more than once, which the option parser does not allow:
// its values are taken out first, in order. "--" ends the options.
std::vector<std::string> TakeOptionalBlocks(const std::vector<std::string>& args,
                                            std::vector<std::string>& values, bool& incomplete) {
    // "--opt AB=1 --mode E --opt=CD=2 KEY" gives the values AB=1 and CD=2, and leaves "--mode E
    // KEY" in rest.
    std::vector<std::string> rest;
    incomplete = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--") {
            // The "--" is copied too, so that the option parser also sees where the options end.
            rest.insert(rest.end(), args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
            break;
        }
        // Only the six characters of "--opt=" are cut, so the "=" between ID and value stays for
        // ReadWrapFields.
        if (args[i].rfind("--opt=", 0) == 0) {
            values.push_back(args[i].substr(6));
        } else if (args[i] == "--opt") {
            // As the last argument, --opt has no value to take. Elsewhere the next argument is its
            // value whatever it looks like, even "--".
            if (i + 1 == args.size())
                incomplete = true;
            else
                values.push_back(args[++i]);
        } else {
            rest.push_back(args[i]);
        }
    }
    return rest;
}

// One character of a header field given as an option.
bool OneCharacter(const ParsedArguments& parsed, const char* option, const char* fallback,
                  char& value) {
    // The fallback stands in only for an option that is absent; one given as empty text is
    // refused. value is left alone on failure.
    const auto it = parsed.values.find(option);
    const std::string text = it == parsed.values.end() ? fallback : it->second;
    if (text.size() != 1) return false;
    value = text[0];
    return true;
}

// The request's fields from the options; false with exitCode and a message.
bool ReadWrapFields(const ParsedArguments& parsed, const std::vector<std::string>& optionals,
                    CliStreams& io, KeyBlockWrapRequest& request, int& exitCode) {
    const std::string& name = kWrapShape.name;
    // These come first so that the empty fallbacks below are never reached and the at("--usage")
    // further down cannot throw.
    for (const char* required : {"--version", "--usage", "--algorithm", "--mode"}) {
        if (!parsed.values.count(required)) {
            exitCode = UsageError(io, kWrapShape, std::string(required) + " is missing");
            return false;
        }
    }
    // h refers into the request, and the table below points at its fields, so the loop writes
    // straight into the request.
    KeyBlockHeader& h = request.header;
    const struct {
        const char* option;
        const char* fallback;
        char* field;
        const char* what;
    } singles[] = {
        {"--version", "", &h.version, "A, B, C or D"},
        {"--algorithm", "", &h.algorithm, "one character: T, A, D, H, ..."},
        {"--mode", "", &h.mode, "one character: E, D, B, N, ..."},
        {"--exportability", "E", &h.exportability, "one character: E, N or S"},
    };
    for (const auto& single : singles) {
        if (!OneCharacter(parsed, single.option, single.fallback, *single.field)) {
            exitCode = Failure(io, name, std::string(single.option) + " takes " + single.what);
            return false;
        }
    }
    // These two are strings, passed on as given; no length is checked here.
    h.usage = parsed.values.at("--usage");
    h.keyVersion = parsed.values.count("--key-version") ? parsed.values.at("--key-version") : "00";
    for (const std::string& optional : optionals) {
        // The "=" must stand at index 2: "AB=1" passes, while "A=1" (1), "ABC=1" (3) and text
        // without "=" (npos) do not. That also keeps substr(3) in range, and "AB=" gives an empty
        // value.
        const std::size_t equals = optional.find('=');
        if (equals != 2) {
            exitCode = Failure(io, name, "--opt takes ID=VALUE with a two-character ID");
            return false;
        }
        h.optionalBlocks.push_back({optional.substr(0, 2), optional.substr(3), 0});
    }
    if (parsed.values.count("--mask-length")) {
        const std::string& text = parsed.values.at("--mask-length");
        // The order matters: at most four digits reach std::stoul, so it can neither throw nor
        // overflow. "0016" reads as 16; "0000" passes the digit test and is refused as zero.
        if (text.empty() || text.size() > 4 || !AllDigits(text) || std::stoul(text) == 0) {
            exitCode = Failure(io, name, "--mask-length takes a number of bytes, 1 to 9999");
            return false;
        }
        request.maskLength = std::stoul(text);
    }
    request.addKeyCheckValue = parsed.flags.count("--kc") != 0;
    request.addKbpkCheckValue = parsed.flags.count("--kp") != 0;
    return true;
}

// A key that no key of its algorithm has is wrapped all the same: the
// standard does not forbid it, but it is most likely a slip.
void WarnKeyLength(const ParsedArguments& parsed, CliStreams& io,
                   const KeyBlockWrapRequest& request) {
    // Needs request.key already read. Algorithms other than T, D and A leave lengths null and
    // bring no warning; an A key of 20 bytes brings one, and the exit code stays as it is.
    const std::size_t n = request.key.size();
    const char algorithm = request.header.algorithm;
    const char* lengths = nullptr;
    if (algorithm == 'T' && n != 16 && n != 24) lengths = "a Triple-DES key has 16 or 24";
    if (algorithm == 'D' && n != 8) lengths = "a DES key has 8";
    if (algorithm == 'A' && n != 16 && n != 24 && n != 32) lengths = "an AES key has 16, 24 or 32";
    if (lengths != nullptr)
        Warning(io, parsed, kWrapShape.name,
                "key: " + ByteCount(n) + ", but " + lengths + " (wrapped all the same)");
}

}  // namespace

int RunKeyBlockWrap(const std::vector<std::string>& args, CliStreams& io) {
    const CommandShape& shape = kWrapShape;
    std::vector<std::string> optionals;
    bool incomplete = false;
    const std::vector<std::string> rest = TakeOptionalBlocks(args, optionals, incomplete);
    if (incomplete) return UsageError(io, shape, "--opt needs a value");
    ParsedArguments parsed;
    int exitCode = kExitOk;
    if (!PrepareCommand(shape, rest, io, parsed, exitCode)) return exitCode;
    KeyBlockWrapRequest request;
    if (!ReadWrapFields(parsed, optionals, io, request, exitCode)) return exitCode;
    // Asked before either is read, since standard input can be read through only once.
    if (KbpkReadsStandardInput(shape, parsed) &&
        KeyReadsStandardInput(shape, parsed, kWrappedKeyNames))
        return UsageError(io, shape, "standard input cannot give both the KBPK and the key");
    std::string kbpk;
    WipeOnExit wipeKbpk(kbpk);
    if (!ReadKbpk(shape, parsed, io, kbpk, exitCode)) return exitCode;
    std::string problem;
    // CheckKbpkKcv relies on a KBPK that fits the version, so the length is checked ahead of it.
    if (CheckKbpk(request.header.version, kbpk.size(), problem) != KeyBlockFault::None)
        return Failure(io, shape.name, problem);
    if (!CheckKbpkKcv(shape, parsed, request.header.version, kbpk, io, exitCode)) return exitCode;
    if (!ReadKey(shape, parsed, WrappedKeyLengths(), io, request.key, exitCode, kWrappedKeyNames))
        return exitCode;
    WarnKeyLength(parsed, io, request);

    KeyBlockWrapped wrapped;
    if (WrapKeyBlock(request, kbpk, wrapped) != KeyBlockFault::None)
        return Failure(io, shape.name, wrapped.problem);
    // The block stands alone on its line, ready to be piped into another command.
    if (!parsed.flags.count("--json")) {
        io.out << wrapped.block << "\n";
        return kExitOk;
    }
    KeyBlockParts parts;
    // The new block is read back because ReportJson works on parts; the report thus describes the
    // block as written, not as requested.
    ReadKeyBlock(wrapped.block, parts, problem);
    JsonValue report = ReportJson(parts);
    report["key_bytes"] = request.key.size();
    // Taken from the key itself, so it is reported whether or not --kc put a check value into the
    // block.
    const KeyBlockCheckValue kcv = KeyBlockKeyCheckValue(request.header.algorithm, request.key);
    report["kcv"] = CheckValueJson(kcv);
    report["block"] = wrapped.block;
    io.out << report.dump(2) << "\n";
    return kExitOk;
}

}  // namespace keymint
