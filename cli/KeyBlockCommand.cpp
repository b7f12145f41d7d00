// SPDX-License-Identifier: Apache-2.0
#include "cli/KeyBlockCommand.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "cipher/SecureWipe.h"
#include "cli/CliCommandFrame.h"
#include "cli/CliInput.h"
#include "cli/KeyInput.h"
#include "codecs/UTHHexUtilities.h"
#include "payment/KeyBlock.h"
#include "payment/KeyBlockExplain.h"

namespace keymint {

namespace {

const char kKeyBlockUsage[] =
    "Usage: keymint-cli key-block inspect [OPTION]... [BLOCK|-]\n"
    "  or:  keymint-cli key-block unwrap (--kbpk HEX | --kbpk-file FILE | --kbpk-env NAME)\n"
    "                                    [OPTION]... [BLOCK|-]\n"
    "  or:  keymint-cli key-block wrap --version A|B|C|D --usage P0 --algorithm T --mode E\n"
    "                                  [--key-version 00] [--exportability E]\n"
    "                                  [--opt ID=VALUE]... [--kc] [--kp]\n"
    "                                  [--mask-length BYTES] (--kbpk HEX | ...) KEY\n"
    "Key blocks of ANSI X9.143 (TR-31), versions A and C (variant binding,\n"
    "Triple-DES), B (derivation binding, Triple-DES) and D (derivation binding,\n"
    "AES). inspect shows a block's header field by field in words, its optional\n"
    "blocks and lengths, and checks its form; it needs no key. unwrap checks the\n"
    "block's MAC under the key block protection key (KBPK), then prints the same\n"
    "and the key with its check value. wrap makes a block of KEY under the KBPK.\n"
    "  --kbpk HEX              the KBPK as hex (visible in the process list)\n"
    "  --kbpk-file FILE, --kbpk-env NAME\n"
    "                          read the KBPK from a file or an environment variable\n"
    "  --expect-kcv HEX        run only when the KBPK's check value begins with HEX:\n"
    "                          zeros method (3 bytes) for A, B, C; CMAC (5) for D\n"
    "  --json                  print one JSON object: the whole header, the lengths,\n"
    "                          and the key and its check value (unwrap) or the\n"
    "                          block (wrap)\n"
    "  --format FORMAT         unwrap: the key as spaced (default), hex, base64, or\n"
    "                          raw: the key's bytes alone, nothing else\n"
    "  -q, --quiet             print no warnings\n"
    "wrap:\n"
    "  --version V             A, B, C or D\n"
    "  --usage CODE            key usage: P0 PIN, K0 key encryption, B0 BDK, ...\n"
    "  --algorithm CODE        T Triple-DES, A AES, D DES, H HMAC, ...\n"
    "  --mode CODE             mode of use: E encrypt, D decrypt, B both, N none, ...\n"
    "  --key-version VV        two characters (default 00: no version)\n"
    "  --exportability CODE    E trusted key (default), N none, S sensitive\n"
    "  --opt ID=VALUE          an optional block (KS=..., LB=..., TS=...); repeat it\n"
    "                          for more, in the order they are to stand\n"
    "  --kc                    add a KC block: KEY's check value (T, D, A keys)\n"
    "  --kp                    add a KP block: the KBPK's check value\n"
    "  --mask-length BYTES     pad the key data as for a key of BYTES bytes, so that\n"
    "                          the block does not show the key's length; the\n"
    "                          default is the algorithm's longest key (T 24, D 8,\n"
    "                          A 32 bytes), BYTES equal to KEY's length hides none\n"
    "  --key-file FILE, --key-env NAME\n"
    "                          read KEY from a file or an environment variable\n"
    "A PB block is added when the header must reach whole cipher blocks; the\n"
    "padding of the key data comes from the system's random generator.\n"
    "The version fixes the KBPK's algorithm: A and C take a DES or Triple-DES\n"
    "KBPK of 8, 16 or 24 bytes, B a Triple-DES KBPK of 16 or 24, D an AES KBPK of\n"
    "16, 24 or 32. Keys and KBPKs are strict hex text. BLOCK missing or \"-\" is\n"
    "read from standard input (one line). No message ever shows a key byte.\n"
    "Exit status:\n"
    "  0  success\n"
    "  1  bad input: a malformed block (each fault named), key, KBPK or value; a\n"
    "     KBPK that does not fit the version; a KCV that does not match\n"
    "  2  wrong usage\n"
    "  4  unwrap: the MAC does not verify: not the block's KBPK, or an altered\n"
    "     block\n";

const std::vector<KnownOption> kKbpkOptions = {
    {"--kbpk", true}, {"--kbpk-file", true}, {"--kbpk-env", true}};
const KeyOptions kKbpkNames{"--kbpk", "--kbpk-file", "--kbpk-env", nullptr, "KBPK"};
const KeyOptions kWrappedKeyNames{"--key", "--key-file", "--key-env", nullptr, "key"};

std::vector<KnownOption> Joined(std::vector<KnownOption> a, const std::vector<KnownOption>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const CommandShape kKeyBlockShape{.name = "key-block", .usage = kKeyBlockUsage};
const CommandShape kInspectShape{.name = "key-block inspect",
                                 .usage = kKeyBlockUsage,
                                 .options = {{"--json", false}},
                                 .maxPositionals = 1};
const CommandShape kUnwrapShape{
    .name = "key-block unwrap",
    .usage = kKeyBlockUsage,
    .options = Joined({{"--json", false}, {"--expect-kcv", true}}, kKbpkOptions),
    .maxPositionals = 1,
    .printsBytes = true};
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
                                                kKbpkOptions),
                              .key = KeyPlace::Positional};

// A block is one line of at most 9999 characters; room for its line end.
constexpr std::size_t kMaxBlockText = kKeyBlockMaxLength + 2;

const KeyLengths kKbpkLengths{{8, 16, 24, 32}, "a KBPK has 8, 16, 24 or 32 bytes"};

const KeyLengths& WrappedKeyLengths() {
    static const KeyLengths lengths = [] {
        KeyLengths l{{}, "a key block holds a key of 1 to 512 bytes"};
        for (std::size_t n = 1; n <= 512; ++n) l.allowed.push_back(n);
        return l;
    }();
    return lengths;
}

std::string JsonName(std::string name) {
    std::replace(name.begin(), name.end(), ' ', '_');
    return name;
}

// "name            value  meaning", the columns of every report line.
void Row(std::ostream& out, const std::string& indent, const KeyBlockField& field) {
    std::string line = indent + field.name;
    line.resize(std::max<std::size_t>(line.size() + 2, 28), ' ');
    line += field.value;
    if (!field.meaning.empty()) {
        line.resize(std::max<std::size_t>(line.size() + 2, 44), ' ');
        line += field.meaning;
    }
    out << line << "\n";
}

std::vector<KeyBlockField> LengthRows(const KeyBlockParts& parts) {
    KeyBlockVersionShape shape{};
    KeyBlockVersionShapeOf(parts.header.version, shape);
    const std::size_t header = parts.headerText.size();
    const std::size_t count = parts.header.optionalBlocks.size();
    const bool whole = header % shape.cipherBlock == 0;
    return {
        {"header length", std::to_string(header) + " characters",
         "16 fixed, " + std::to_string(header - kKeyBlockFixedHeader) + " in " +
             std::to_string(count) + " optional block" + (count == 1 ? "" : "s") +
             (whole ? ""
                    : "; not whole " + std::to_string(shape.cipherBlock) +
                          "-character blocks as the standard asks")},
        {"key data length", std::to_string(parts.keyData.size()) + " bytes",
         std::to_string(parts.keyData.size() / shape.cipherBlock) + " blocks of " +
             std::to_string(shape.cipherBlock)},
        {"MAC length", std::to_string(parts.mac.size()) + " bytes", ""},
        {"form", "well formed",
         "length field matches; header printable ASCII; key data and MAC hex"},
    };
}

void WriteReport(std::ostream& out, const KeyBlockParts& parts) {
    for (const auto& field : ExplainKeyBlockHeader(parts.header)) Row(out, "", field);
    std::size_t n = 1;
    for (const auto& optional : parts.header.optionalBlocks) {
        const KeyBlockOptionalExplained explained = ExplainKeyBlockOptional(optional);
        Row(out, "", {"optional block " + std::to_string(n++), explained.id, explained.name});
        Row(out, "  ", {"value", explained.value, ""});
        for (const auto& part : explained.parts) Row(out, "  ", part);
    }
    for (const auto& field : LengthRows(parts)) Row(out, "", field);
}

nlohmann::ordered_json FieldJson(const KeyBlockField& field) {
    return {{"value", field.value}, {"meaning", field.meaning}};
}

nlohmann::ordered_json ReportJson(const KeyBlockParts& parts) {
    nlohmann::ordered_json header;
    for (const auto& field : ExplainKeyBlockHeader(parts.header))
        header[JsonName(field.name)] = FieldJson(field);
    nlohmann::ordered_json optional = nlohmann::ordered_json::array();
    for (const auto& block : parts.header.optionalBlocks) {
        const KeyBlockOptionalExplained explained = ExplainKeyBlockOptional(block);
        nlohmann::ordered_json entry = {
            {"id", explained.id}, {"name", explained.name}, {"value", explained.value}};
        nlohmann::ordered_json partList = nlohmann::ordered_json::array();
        for (const auto& part : explained.parts)
            partList.push_back(
                {{"name", part.name}, {"value", part.value}, {"meaning", part.meaning}});
        entry["parts"] = partList;
        optional.push_back(entry);
    }
    header["optional_block_list"] = optional;
    return {{"header", header},
            {"header_length", parts.headerText.size()},
            {"key_data_bytes", parts.keyData.size()},
            {"mac_bytes", parts.mac.size()}};
}

nlohmann::ordered_json CheckValueJson(const KeyBlockCheckValue& kcv) {
    if (kcv.value.empty()) return nullptr;
    return {{"value", FormatBytes(kcv.value, ByteFormat::Hex)}, {"method", kcv.method}};
}

// The line end that standard input brings is not part of the block.
void DropLineEnd(std::string& text) {
    if (!text.empty() && text.back() == '\n') text.pop_back();
    if (!text.empty() && text.back() == '\r') text.pop_back();
}

bool ReadBlockText(const CommandShape& shape, const ParsedArguments& parsed, CliStreams& io,
                   std::string& block, int& exitCode) {
    if (!TextArgument(parsed.positionals, 0, io, kMaxBlockText, block)) {
        exitCode = Failure(io, shape.name,
                           "block: more than " + std::to_string(kKeyBlockMaxLength) +
                               " characters on standard input, longer than any key block");
        return false;
    }
    if (ReadsStandardInput(parsed.positionals, 0)) DropLineEnd(block);
    return true;
}

// --expect-kcv against the KBPK's check value by the version's method.
bool CheckKbpkKcv(const CommandShape& shape, const ParsedArguments& parsed, char version,
                  const std::string& kbpk, CliStreams& io, int& exitCode) {
    const auto it = parsed.values.find("--expect-kcv");
    if (it == parsed.values.end()) return true;
    std::string expected, problem;
    if (!ReadHexText(it->second, TextReading::Strict, expected, problem)) {
        exitCode = Failure(io, shape.name, "--expect-kcv: " + problem);
        return false;
    }
    const KeyBlockCheckValue computed = KeyBlockKbpkCheckValue(version, kbpk);
    if (expected.empty() || expected.size() > computed.value.size()) {
        exitCode = Failure(io, shape.name,
                           "--expect-kcv: " + ByteCount(expected.size()) + ", the KBPK's check " +
                               "value by the " + computed.method + " method has 1 to " +
                               std::to_string(computed.value.size()));
        return false;
    }
    const std::string prefix = computed.value.substr(0, expected.size());
    if (prefix != expected) {
        exitCode = Failure(io, shape.name,
                           "KBPK: KCV mismatch: expected " + BytesToHex(expected) + ", computed " +
                               BytesToHex(prefix) + " (" + computed.method + ")");
        return false;
    }
    return true;
}

bool ReadKbpk(const CommandShape& shape, ParsedArguments& parsed, CliStreams& io, std::string& kbpk,
              int& exitCode) {
    CommandShape kbpkShape = shape;
    kbpkShape.key = KeyPlace::Option;
    return ReadKey(kbpkShape, parsed, kKbpkLengths, io, kbpk, exitCode, kKbpkNames);
}

bool KbpkReadsStandardInput(const CommandShape& shape, const ParsedArguments& parsed) {
    CommandShape kbpkShape = shape;
    kbpkShape.key = KeyPlace::Option;
    return KeyReadsStandardInput(kbpkShape, parsed, kKbpkNames);
}

int RunInspect(const std::vector<std::string>& args, CliStreams& io) {
    const CommandShape& shape = kInspectShape;
    ParsedArguments parsed;
    int exitCode = kExitOk;
    if (!PrepareCommand(shape, args, io, parsed, exitCode)) return exitCode;
    std::string text;
    if (!ReadBlockText(shape, parsed, io, text, exitCode)) return exitCode;
    KeyBlockParts parts;
    std::string problem;
    if (ReadKeyBlock(text, parts, problem) != KeyBlockFault::None)
        return Failure(io, shape.name, problem);
    if (parsed.flags.count("--json"))
        io.out << ReportJson(parts).dump(2) << "\n";
    else
        WriteReport(io.out, parts);
    return kExitOk;
}

int RunUnwrap(const std::vector<std::string>& args, CliStreams& io) {
    const CommandShape& shape = kUnwrapShape;
    ParsedArguments parsed;
    int exitCode = kExitOk;
    if (!PrepareCommand(shape, args, io, parsed, exitCode)) return exitCode;
    if (!CheckJsonFormat(shape, parsed, io, exitCode)) return exitCode;
    if (KbpkReadsStandardInput(shape, parsed) && ReadsStandardInput(parsed.positionals, 0))
        return UsageError(io, shape, "standard input cannot give both the KBPK and the block");
    std::string kbpk;
    WipeOnExit wipeKbpk(kbpk);
    if (!ReadKbpk(shape, parsed, io, kbpk, exitCode)) return exitCode;
    std::string text;
    if (!ReadBlockText(shape, parsed, io, text, exitCode)) return exitCode;

    // The block's form and the KBPK's fit to its version come before any
    // computing, the expected KCV next.
    KeyBlockParts parts;
    std::string problem;
    if (ReadKeyBlock(text, parts, problem) != KeyBlockFault::None ||
        CheckKbpk(parts.header.version, kbpk.size(), problem) != KeyBlockFault::None)
        return Failure(io, shape.name, problem);
    if (!CheckKbpkKcv(shape, parsed, parts.header.version, kbpk, io, exitCode)) return exitCode;

    KeyBlockUnwrapped result;
    const KeyBlockFault fault = UnwrapKeyBlock(text, kbpk, result);
    if (fault == KeyBlockFault::MacMismatch) {
        Failure(io, shape.name, result.problem);
        return kExitCheckFailed;
    }
    if (fault != KeyBlockFault::None) return Failure(io, shape.name, result.problem);

    const ByteFormat format = FormatOf(parsed, ByteFormat::Spaced);
    if (format == ByteFormat::Raw) {
        io.out << result.key;
        return kExitOk;
    }
    std::string keyText = FormatBytes(result.key, format);
    WipeOnExit wipeKeyText(keyText);
    const KeyBlockCheckValue& kcv = result.checkValue;
    if (parsed.flags.count("--json")) {
        nlohmann::ordered_json report = ReportJson(result.parts);
        report["key_bytes"] = result.key.size();
        report["key"] = keyText;
        report["kcv"] = CheckValueJson(kcv);
        report["kbpk_kcv"] =
            CheckValueJson(KeyBlockKbpkCheckValue(result.parts.header.version, kbpk));
        std::string json = report.dump(2);
        WipeOnExit wipeJson(json);
        io.out << json << "\n";
        // nlohmann keeps its own copy of the key text.
        std::string& held = report["key"].get_ref<std::string&>();
        SecureWipe(held);
        return kExitOk;
    }
    WriteReport(io.out, result.parts);
    const KeyBlockCheckValue kbpkKcv = KeyBlockKbpkCheckValue(result.parts.header.version, kbpk);
    Row(io.out, "",
        {"MAC", "verified",
         "under the KBPK of KCV " + BytesToHex(kbpkKcv.value) + " (" + kbpkKcv.method + ")"});
    Row(io.out, "", {"key", keyText, std::to_string(result.key.size()) + " bytes"});
    if (kcv.value.empty())
        Row(io.out, "",
            {"KCV", "none",
             "no check value for algorithm " + std::string(1, result.parts.header.algorithm)});
    else
        Row(io.out, "", {"KCV", BytesToHex(kcv.value), "(" + kcv.method + ")"});
    return kExitOk;
}

// --opt may stand more than once, which the option parser does not allow:
// its values are taken out first, in order. "--" ends the options.
std::vector<std::string> TakeOptionalBlocks(const std::vector<std::string>& args,
                                            std::vector<std::string>& values, bool& incomplete) {
    std::vector<std::string> rest;
    incomplete = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--") {
            rest.insert(rest.end(), args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
            break;
        }
        if (args[i].rfind("--opt=", 0) == 0) {
            values.push_back(args[i].substr(6));
        } else if (args[i] == "--opt") {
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
    for (const char* required : {"--version", "--usage", "--algorithm", "--mode"}) {
        if (!parsed.values.count(required)) {
            exitCode = UsageError(io, kWrapShape, std::string(required) + " is missing");
            return false;
        }
    }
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
    h.usage = parsed.values.at("--usage");
    h.keyVersion = parsed.values.count("--key-version") ? parsed.values.at("--key-version") : "00";
    for (const std::string& optional : optionals) {
        const std::size_t equals = optional.find('=');
        if (equals != 2) {
            exitCode = Failure(io, name, "--opt takes ID=VALUE with a two-character ID");
            return false;
        }
        h.optionalBlocks.push_back({optional.substr(0, 2), optional.substr(3), 0});
    }
    if (parsed.values.count("--mask-length")) {
        const std::string& text = parsed.values.at("--mask-length");
        if (text.empty() || text.size() > 4 ||
            text.find_first_not_of("0123456789") != std::string::npos || std::stoul(text) == 0) {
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

int RunWrap(const std::vector<std::string>& args, CliStreams& io) {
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
    if (KbpkReadsStandardInput(shape, parsed) &&
        KeyReadsStandardInput(shape, parsed, kWrappedKeyNames))
        return UsageError(io, shape, "standard input cannot give both the KBPK and the key");
    std::string kbpk;
    WipeOnExit wipeKbpk(kbpk);
    if (!ReadKbpk(shape, parsed, io, kbpk, exitCode)) return exitCode;
    std::string problem;
    if (CheckKbpk(request.header.version, kbpk.size(), problem) != KeyBlockFault::None)
        return Failure(io, shape.name, problem);
    if (!CheckKbpkKcv(shape, parsed, request.header.version, kbpk, io, exitCode)) return exitCode;
    if (!ReadKey(shape, parsed, WrappedKeyLengths(), io, request.key, exitCode, kWrappedKeyNames))
        return exitCode;
    WarnKeyLength(parsed, io, request);

    KeyBlockWrapped wrapped;
    if (WrapKeyBlock(request, kbpk, wrapped) != KeyBlockFault::None)
        return Failure(io, shape.name, wrapped.problem);
    if (!parsed.flags.count("--json")) {
        io.out << wrapped.block << "\n";
        return kExitOk;
    }
    KeyBlockParts parts;
    ReadKeyBlock(wrapped.block, parts, problem);
    nlohmann::ordered_json report = ReportJson(parts);
    report["key_bytes"] = request.key.size();
    const KeyBlockCheckValue kcv = KeyBlockKeyCheckValue(request.header.algorithm, request.key);
    report["kcv"] = CheckValueJson(kcv);
    report["block"] = wrapped.block;
    io.out << report.dump(2) << "\n";
    return kExitOk;
}

}  // namespace

int RunKeyBlock(const std::vector<std::string>& args, CliStreams& io) {
    const std::vector<std::string> rest(args.empty() ? args.end() : args.begin() + 1, args.end());
    if (!args.empty() && args[0] == "inspect") return RunInspect(rest, io);
    if (!args.empty() && args[0] == "unwrap") return RunUnwrap(rest, io);
    if (!args.empty() && args[0] == "wrap") return RunWrap(rest, io);
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        io.out << kKeyBlockUsage;
        return kExitOk;
    }
    return UsageError(io, kKeyBlockShape, "the first argument is inspect, unwrap or wrap");
}

const CliCommand kKeyBlockCommand{
    .name = "key-block",
    .synopsis = "key-block inspect|unwrap|wrap",
    .summary =
        "key blocks of ANSI X9.143 (TR-31), versions A to D:\nthe header in words, "
        "unwrap with the key's KCV, wrap",
    .usage = kKeyBlockUsage,
    .run = RunKeyBlock,
};

}  // namespace keymint
