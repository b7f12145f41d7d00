// SPDX-License-Identifier: Apache-2.0
#include "cli/DukptCommand.h"

#include <nlohmann/json.hpp>

#include "cipher/SecureWipe.h"
#include "cli/CliCommandFrame.h"
#include "cli/CliInput.h"
#include "cli/KeyInput.h"
#include "codecs/UTHHexUtilities.h"
#include "payment/Dukpt.h"

namespace keymint {

namespace {

const char kDukptUsage[] =
    "Usage: keymint-cli dukpt ik --bdk HEX --ksn KSN [OPTION]...\n"
    "  or:  keymint-cli dukpt keys (--bdk HEX|--ik HEX) --ksn KSN [OPTION]...\n"
    "  or:  keymint-cli dukpt pin encrypt|decrypt (--bdk HEX|--ik HEX) --ksn KSN\n"
    "                          [--pan PAN] [OPTION]... [PIN|BLOCK]\n"
    "  or:  keymint-cli dukpt mac (--bdk HEX|--ik HEX) --ksn KSN [--response]\n"
    "                          [OPTION]... [MESSAGE]\n"
    "  or:  keymint-cli dukpt data encrypt|decrypt (--bdk HEX|--ik HEX) --ksn KSN\n"
    "                          [--response] [OPTION]... [DATA]\n"
    "  or:  keymint-cli dukpt next-ksn [OPTION]... KSN\n"
    "DUKPT, the derived unique key per transaction, of ANSI X9.24-1:2009 (Triple-DES)\n"
    "and ANSI X9.24-3:2017 (AES), from the host's side (the BDK) or the terminal's\n"
    "(its initial key). ik prints the initial key of a KSN; keys prints every key\n"
    "of a KSN's counter with its check value; pin, mac and data use the counter's\n"
    "working keys; next-ksn prints the KSN of the next counter a device uses.\n"
    "The KSN is hex text: 10 bytes for Triple-DES (key set ID, 19-bit device ID,\n"
    "21-bit counter), 12 for AES (BDK ID, derivation ID, 32-bit counter). A device\n"
    "skips counters with more than 10 (Triple-DES) or 16 (AES) one-bits and stops\n"
    "after 1FF800 or FFFF0000; counter 0 is the initial key's own.\n"
    "  --bdk HEX, --bdk-file FILE, --bdk-env NAME\n"
    "                          the base derivation key: 16 bytes (Triple-DES), 16,\n"
    "                          24 or 32 (AES)\n"
    "  --ik HEX, --ik-file FILE, --ik-env NAME\n"
    "                          the initial key instead of the BDK, of the same\n"
    "                          lengths (not for ik)\n"
    "  --expect-kcv HEX        run only when the BDK's or initial key's check\n"
    "                          value begins with HEX (zeros for Triple-DES keys,\n"
    "                          CMAC for AES keys)\n"
    "  --ksn KSN               the key serial number\n"
    "  --scheme tdes|aes       the scheme, when the KSN's length should not decide\n"
    "  --working-key TYPE      AES DUKPT: the working keys' type, tdes2, tdes3,\n"
    "                          aes128, aes192 or aes256, none stronger than the\n"
    "                          BDK (default: keys AES of the BDK's length; pin,\n"
    "                          mac and data aes128). Triple-DES DUKPT: tdes2 only\n"
    "  --json                  ik, keys: print one JSON object\n"
    "  --pan PAN               pin: the PAN (formats 0 and 3: 13 to 19 digits,\n"
    "                          format 4: 12 to 19)\n"
    "  --pin-format N          pin: the ISO 9564-1 format, 0, 1 or 3 with a\n"
    "                          Triple-DES key (default 0), 4 with an AES key\n"
    "  --response              mac, data: the response key instead of the request\n"
    "                          key (AES: MAC verification, data decryption)\n"
    "  --algorithm retail|cmac mac: the retail MAC (ISO/IEC 9797-1 algorithm 3,\n"
    "                          padding 1; Triple-DES DUKPT's default) or CMAC\n"
    "                          (AES DUKPT's)\n"
    "  --length N              mac: the MAC's leftmost bytes, 4 to the block size\n"
    "                          (default the whole block: 8 Triple-DES, 16 AES)\n"
    "  --hex                   mac: MESSAGE is hex text, not the bytes as given\n"
    "  --text                  data encrypt: DATA is the bytes as given, not hex\n"
    "  --iv HEX                data: CBC's initial vector (default zeros)\n"
    "  --padding none|zeros    data encrypt: zero bytes to whole blocks (default\n"
    "                          none: DATA must be whole blocks)\n"
    "  --format FORMAT         bytes as spaced (default), hex, base64 or raw (ik,\n"
    "                          pin encrypt, mac, data, next-ksn)\n"
    "  --lenient               read hex text as the window does\n"
    "Without PIN, BLOCK, MESSAGE or DATA, or with \"-\", it is read from standard\n"
    "input (a PIN or BLOCK as one line). Exit status: 0 done; 1 a bad KSN, key,\n"
    "counter, PIN, PAN, block or data, or a PIN block that does not open; 2 wrong\n"
    "usage.\n";

constexpr std::size_t kMaxLineText = 256;
constexpr std::size_t kMaxDataText = 4 * 1024 * 1024;

enum class Sub : std::uint8_t { Ik, Keys, PinEncrypt, PinDecrypt, Mac, DataEncrypt, DataDecrypt };

const std::vector<KnownOption> kBaseOptions = {
    {"--bdk", true},     {"--bdk-file", true},   {"--bdk-env", true},    {"--ik", true},
    {"--ik-file", true}, {"--ik-env", true},     {"--expect-kcv", true}, {"--ksn", true},
    {"--scheme", true},  {"--working-key", true}};

CommandShape ShapeOf(Sub sub) {
    CommandShape shape{.name = "",
                       .usage = kDukptUsage,
                       .options = kBaseOptions,
                       .maxPositionals = 1,
                       .readsText = true,
                       .printsBytes = true};
    auto add = [&](std::initializer_list<KnownOption> options) {
        shape.options.insert(shape.options.end(), options);
    };
    switch (sub) {
        case Sub::Ik:
            shape.name = "dukpt ik";
            shape.maxPositionals = 0;
            add({{"--json", false}});
            break;
        case Sub::Keys:
            shape.name = "dukpt keys";
            shape.maxPositionals = 0;
            add({{"--json", false}});
            break;
        case Sub::PinEncrypt:
        case Sub::PinDecrypt:
            shape.name = sub == Sub::PinEncrypt ? "dukpt pin encrypt" : "dukpt pin decrypt";
            add({{"--pan", true}, {"--pin-format", true}});
            break;
        case Sub::Mac:
            shape.name = "dukpt mac";
            add({{"--response", false},
                 {"--algorithm", true},
                 {"--length", true},
                 {"--hex", false}});
            break;
        case Sub::DataEncrypt:
            shape.name = "dukpt data encrypt";
            add({{"--response", false}, {"--iv", true}, {"--text", false}, {"--padding", true}});
            break;
        case Sub::DataDecrypt:
            shape.name = "dukpt data decrypt";
            add({{"--response", false}, {"--iv", true}});
            break;
    }
    return shape;
}

const CommandShape kDukptShape{.name = "dukpt", .usage = kDukptUsage};
const CommandShape kNextKsnShape{.name = "dukpt next-ksn",
                                 .usage = kDukptUsage,
                                 .options = {{"--scheme", true}},
                                 .minPositionals = 1,
                                 .maxPositionals = 1,
                                 .readsText = true,
                                 .printsBytes = true};

std::string SchemeName(DukptScheme scheme) { return scheme == DukptScheme::Tdes ? "tdes" : "aes"; }

// --ksn (or the KSN argument) with --scheme: false with exitCode on a fault.
bool ReadKsn(const CommandShape& shape, const ParsedArguments& parsed, const std::string& label,
             const std::string& text, CliStreams& io, Ksn& ksn, int& exitCode) {
    std::string bytes, problem;
    if (!ReadHexText(text, ReadingOf(parsed), bytes, problem)) {
        exitCode = Failure(io, shape.name, label + ": " + problem);
        return false;
    }
    const auto scheme = parsed.values.find("--scheme");
    if (scheme == parsed.values.end()) {
        if (Ksn::Parse(bytes, ksn) == DukptError::None) return true;
        exitCode = Failure(
            io, shape.name,
            label + ": " + ByteCount(bytes.size()) + ", a KSN has 10 (Triple-DES) or 12 (AES)");
        return false;
    }
    if (scheme->second != "tdes" && scheme->second != "aes") {
        exitCode = UsageError(io, shape, "--scheme takes tdes or aes");
        return false;
    }
    const bool tdes = scheme->second == "tdes";
    if (Ksn::Parse(tdes ? DukptScheme::Tdes : DukptScheme::Aes, bytes, ksn) == DukptError::None)
        return true;
    exitCode = Failure(io, shape.name,
                       label + ": " + ByteCount(bytes.size()) +
                           (tdes ? ", a Triple-DES KSN has 10" : ", an AES KSN has 12"));
    return false;
}

// Which key the arguments give, and where.
struct KeyChoice {
    bool initialKey = false;  // --ik*, else --bdk*
    std::string option;       // "--bdk", "--bdk-file", ...
};

bool ChooseKey(const CommandShape& shape, const ParsedArguments& parsed, bool bdkOnly,
               CliStreams& io, KeyChoice& choice, int& exitCode) {
    int given = 0;
    for (const char* option :
         {"--bdk", "--bdk-file", "--bdk-env", "--ik", "--ik-file", "--ik-env"}) {
        if (parsed.values.count(option) == 0) continue;
        ++given;
        choice.option = option;
        choice.initialKey = choice.option.rfind("--ik", 0) == 0;
    }
    if (bdkOnly && choice.initialKey) {
        exitCode = UsageError(io, shape, "the initial key comes from the BDK: give --bdk");
        return false;
    }
    if (given != 1) {
        const std::string places = bdkOnly ? "--bdk, --bdk-file or --bdk-env"
                                           : "--bdk, --bdk-file, --bdk-env, --ik, --ik-file "
                                             "or --ik-env";
        exitCode = UsageError(
            io, shape, (given == 0 ? "the key is missing: give " : "give one key: ") + places);
        return false;
    }
    return true;
}

bool ReadsStdin(const ParsedArguments& parsed, const KeyChoice& choice) {
    const auto it = parsed.values.find(choice.option);
    return it != parsed.values.end() && it->second == "-" &&
           choice.option.find("-env") == std::string::npos;
}

const KeyLengths kTdesBaseKey{{16}, "a Triple-DES DUKPT key has 16"};
const KeyLengths kAesBaseKey{{16, 24, 32}, "an AES DUKPT key has 16, 24 or 32"};

// The --expect-kcv gate on the BDK or initial key; true when it is not
// given or the key passes it.
bool CheckExpectedKcv(const CommandShape& shape, const ParsedArguments& parsed,
                      const KeyChoice& choice, DukptScheme scheme, const std::string& key,
                      CliStreams& io, int& exitCode) {
    const auto it = parsed.values.find("--expect-kcv");
    if (it == parsed.values.end()) return true;
    std::string expected, problem;
    if (!ReadHexText(it->second, ReadingOf(parsed), expected, problem)) {
        exitCode = Failure(io, shape.name, "--expect-kcv: " + problem);
        return false;
    }
    DukptKeyType type = DukptKeyType::Tdes2;
    if (scheme == DukptScheme::Aes) AesKeyTypeOf(key.size(), type);
    DukptKeyReport report;
    DukptCheckValue(type, key, report.checkValue, report.method);
    if (expected.empty() || expected.size() > report.checkValue.size()) {
        exitCode = Failure(io, shape.name,
                           "--expect-kcv: " + ByteCount(expected.size()) + ", a " +
                               DukptKcvMethodName(report.method) + " check value here has 1 to " +
                               std::to_string(report.checkValue.size()));
        return false;
    }
    const std::string computed = report.checkValue.substr(0, expected.size());
    if (computed == expected) return true;
    exitCode = Failure(io, shape.name,
                       std::string(choice.initialKey ? "initial key" : "BDK") +
                           ": KCV mismatch: expected " + BytesToHex(expected) + ", computed " +
                           BytesToHex(computed) + " (" + DukptKcvMethodName(report.method) + ")");
    return false;
}

// Reads the BDK or initial key through the shared key reading under the
// option names of this command, then applies --expect-kcv by the method of
// the key's scheme: zeros for a Triple-DES key, CMAC for an AES key.
bool ReadBaseKey(const CommandShape& shape, const ParsedArguments& parsed, const KeyChoice& choice,
                 DukptScheme scheme, CliStreams& io, std::string& key, int& exitCode) {
    const std::string stem = choice.initialKey ? "--ik" : "--bdk";
    ParsedArguments keyArguments;
    keyArguments.flags = parsed.flags;
    auto copy = [&](const std::string& from, const char* to) {
        const auto it = parsed.values.find(from);
        if (it != parsed.values.end()) keyArguments.values[to] = it->second;
    };
    copy(stem, "--key");
    copy(stem + "-file", "--key-file");
    copy(stem + "-env", "--key-env");
    const bool read = ReadKey(
        CommandShape{
            .name = shape.name, .usage = kDukptUsage, .key = KeyPlace::Option, .readsText = true},
        keyArguments, scheme == DukptScheme::Tdes ? kTdesBaseKey : kAesBaseKey, io, key, exitCode);
    for (auto& [name, value] : keyArguments.values) SecureWipe(value);
    if (!read) return false;
    return CheckExpectedKcv(shape, parsed, choice, scheme, key, io, exitCode);
}

// What every subcommand but next-ksn starts with: the KSN, the key and the
// DUKPT state for the KSN's counter, the working-key type chosen.
struct Request {
    ParsedArguments parsed;
    Ksn ksn;
    KeyChoice choice;
    std::string key;
    ~Request() {
        SecureWipe(key);
        for (auto& [name, value] : parsed.values) SecureWipe(value);
    }
};

bool WorkingKeyOption(const CommandShape& shape, const ParsedArguments& parsed, bool keysDefault,
                      TDukpt& dukpt, CliStreams& io, int& exitCode) {
    const auto it = parsed.values.find("--working-key");
    DukptKeyType type = DukptKeyType::Aes128;
    if (it == parsed.values.end()) {
        if (dukpt.Scheme() == DukptScheme::Tdes || keysDefault) return true;
    } else if (!DukptKeyTypeFromName(it->second, type)) {
        exitCode =
            UsageError(io, shape, "--working-key takes tdes2, tdes3, aes128, aes192 or aes256");
        return false;
    }
    if (dukpt.SetWorkingKeyType(type) == DukptError::None) return true;
    std::string allowed;
    for (const DukptKeyType t : dukpt.WorkingKeyTypes()) {
        allowed += (allowed.empty() ? "" : ", ") + DukptKeyTypeName(t);
    }
    exitCode = Failure(io, shape.name,
                       "--working-key: " + DukptKeyTypeName(type) + " is not allowed here (" +
                           (dukpt.Scheme() == DukptScheme::Tdes ? "Triple-DES DUKPT" : "this BDK") +
                           " takes " + allowed + ")");
    return false;
}

// Parses, reads the KSN and the key, and loads dukpt. textIndex: whether a
// positional text argument may come from standard input too.
bool Prepare(Sub sub, const std::vector<std::string>& args, CliStreams& io, Request& request,
             TDukpt& dukpt, int& exitCode) {
    const CommandShape shape = ShapeOf(sub);
    if (!PrepareCommand(shape, args, io, request.parsed, exitCode)) return false;
    const auto& parsed = request.parsed;
    if (!ChooseKey(shape, parsed, sub == Sub::Ik, io, request.choice, exitCode)) return false;
    if (ReadsStdin(parsed, request.choice) && shape.maxPositionals > 0 &&
        ReadsStandardInput(parsed.positionals, 0)) {
        exitCode = UsageError(io, shape, "standard input cannot give both the key and the text");
        return false;
    }
    const auto ksnText = parsed.values.find("--ksn");
    if (ksnText == parsed.values.end()) {
        exitCode = UsageError(io, shape, "--ksn is missing");
        return false;
    }
    if (!ReadKsn(shape, parsed, "--ksn", ksnText->second, io, request.ksn, exitCode)) return false;
    if (!ReadBaseKey(shape, request.parsed, request.choice, request.ksn.Scheme(), io, request.key,
                     exitCode))
        return false;
    if (sub == Sub::Ik) return true;
    const DukptError error = request.choice.initialKey
                                 ? dukpt.FromInitialKey(request.key, request.ksn)
                                 : dukpt.FromBdk(request.key, request.ksn);
    if (error != DukptError::None) {
        exitCode = Failure(io, shape.name, "--ksn: " + request.ksn.CounterErrorText(error));
        return false;
    }
    return WorkingKeyOption(shape, parsed, sub == Sub::Keys, dukpt, io, exitCode);
}

void WriteBytes(CliStreams& io, const ParsedArguments& parsed, const std::string& bytes) {
    ByteWriter writer(io.out, FormatOf(parsed, ByteFormat::Spaced));
    writer.Write(bytes);
    writer.Finish();
}

bool RefuseRawWithJson(const CommandShape& shape, const ParsedArguments& parsed, CliStreams& io,
                       int& exitCode) {
    const bool json = parsed.flags.count("--json") != 0;
    if (FormatOf(parsed, ByteFormat::Spaced) != ByteFormat::Raw) return true;
    if (!json && shape.name == "dukpt ik") return true;
    exitCode =
        UsageError(io, shape, "--format raw prints one value: use spaced, hex or base64 here");
    return false;
}

nlohmann::ordered_json KeyJson(const DukptKeyReport& report, ByteFormat format) {
    return {{"name", report.name},
            {"type", DukptKeyTypeName(report.type)},
            {"key", FormatBytes(report.key, format)},
            {"kcv", FormatBytes(report.checkValue, format)},
            {"kcv_method", DukptKcvMethodName(report.method)}};
}

std::string KeyLine(const DukptKeyReport& report, ByteFormat format) {
    return report.name + ": " + FormatBytes(report.key, format) + " (KCV " +
           DukptKcvMethodName(report.method) + " " + FormatBytes(report.checkValue, format) + ")";
}

int RunIk(const std::vector<std::string>& args, CliStreams& io) {
    Request request;
    TDukpt unused;
    int exitCode = kExitOk;
    if (!Prepare(Sub::Ik, args, io, request, unused, exitCode)) return exitCode;
    const CommandShape shape = ShapeOf(Sub::Ik);
    if (!RefuseRawWithJson(shape, request.parsed, io, exitCode)) return exitCode;
    DukptKeyReport report;
    const DukptError error = DukptInitialKey(request.key, request.ksn, report);
    if (error != DukptError::None) return Failure(io, shape.name, DukptErrorText(error));
    const ByteFormat format = FormatOf(request.parsed, ByteFormat::Spaced);
    if (request.parsed.flags.count("--json")) {
        io.out << KeyJson(report, format).dump(2) << "\n";
    } else if (format == ByteFormat::Raw) {
        io.out << report.key;
    } else {
        io.out << KeyLine(report, format) << "\n";
    }
    return kExitOk;
}

int RunKeys(const std::vector<std::string>& args, CliStreams& io) {
    Request request;
    TDukpt dukpt;
    int exitCode = kExitOk;
    if (!Prepare(Sub::Keys, args, io, request, dukpt, exitCode)) return exitCode;
    const CommandShape shape = ShapeOf(Sub::Keys);
    if (!RefuseRawWithJson(shape, request.parsed, io, exitCode)) return exitCode;
    const ByteFormat format = FormatOf(request.parsed, ByteFormat::Spaced);
    const Ksn& ksn = request.ksn;
    const bool tdes = ksn.Scheme() == DukptScheme::Tdes;
    Ksn next;
    const bool hasNext = ksn.Next(next) == DukptError::None;
    const std::string deviceId = ksn.DeviceIdText();
    const std::string counter = ksn.CounterText();
    const auto keys = dukpt.AllKeys();

    if (request.parsed.flags.count("--json")) {
        nlohmann::ordered_json result = {{"scheme", SchemeName(ksn.Scheme())},
                                         {"ksn", FormatBytes(ksn.Bytes(), format)}};
        result[tdes ? "key_set_id" : "bdk_id"] = FormatBytes(ksn.KeySetId(), format);
        result[tdes ? "device_id" : "derivation_id"] = deviceId;
        result["counter"] = counter;
        result["next_ksn"] = hasNext ? nlohmann::ordered_json(FormatBytes(next.Bytes(), format))
                                     : nlohmann::ordered_json(nullptr);
        result["working_key"] = DukptKeyTypeName(dukpt.WorkingKeyType());
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const auto& report : keys) list.push_back(KeyJson(report, format));
        result["keys"] = list;
        io.out << result.dump(2) << "\n";
        return kExitOk;
    }
    io.out << "scheme: " << (tdes ? "Triple-DES" : "AES") << "\n"
           << "KSN: " << FormatBytes(ksn.Bytes(), format) << "\n"
           << (tdes ? "key set ID: " : "BDK ID: ") << FormatBytes(ksn.KeySetId(), format) << "\n"
           << (tdes ? "device ID: " : "derivation ID: ") << deviceId << "\n"
           << "counter: " << counter << " (" << ksn.Counter() << ")\n"
           << "next KSN: " << (hasNext ? FormatBytes(next.Bytes(), format) : "none, the last")
           << "\n"
           << "working keys: " << DukptKeyTypeName(dukpt.WorkingKeyType()) << "\n";
    for (const auto& report : keys) io.out << KeyLine(report, format) << "\n";
    return kExitOk;
}

// The line end that standard input brings is not part of the text.
void DropLineEnd(std::string& text) {
    if (!text.empty() && text.back() == '\n') text.pop_back();
    if (!text.empty() && text.back() == '\r') text.pop_back();
}

int RunPin(Sub sub, const std::vector<std::string>& args, CliStreams& io) {
    Request request;
    TDukpt dukpt;
    int exitCode = kExitOk;
    if (!Prepare(sub, args, io, request, dukpt, exitCode)) return exitCode;
    const CommandShape shape = ShapeOf(sub);
    const auto& parsed = request.parsed;
    int format = dukpt.DefaultPinFormat();
    if (const auto it = parsed.values.find("--pin-format"); it != parsed.values.end()) {
        const std::string& value = it->second;
        if (value.size() != 1 || std::string("0134").find(value[0]) == std::string::npos)
            return UsageError(io, shape, "--pin-format takes 0, 1, 3 or 4");
        format = value[0] - '0';
    }
    const bool panGiven = parsed.values.count("--pan") != 0;
    if (format == 1 && panGiven) return UsageError(io, shape, "--pan: format 1 takes no PAN");
    if (format != 1 && !panGiven)
        return UsageError(io, shape, "--pan: format " + std::to_string(format) + " needs the PAN");
    const std::string pan = panGiven ? parsed.values.at("--pan") : "";
    std::string text;
    WipeOnExit wipeText(text);
    const bool fromStdin = ReadsStandardInput(parsed.positionals, 0);
    if (!TextArgument(parsed.positionals, 0, io, kMaxLineText, text))
        return Failure(io, shape.name, "too long on standard input");
    if (fromStdin) DropLineEnd(text);

    if (sub == Sub::PinEncrypt) {
        std::string block;
        const DukptError error = dukpt.EncryptPin(format, text, pan, block);
        if (error != DukptError::None) return Failure(io, shape.name, DukptErrorText(error));
        WriteBytes(io, parsed, block);
        return kExitOk;
    }
    std::string block, problem;
    if (!ReadHexText(text, ReadingOf(parsed), block, problem))
        return Failure(io, shape.name, "block: " + problem);
    std::string pin, why;
    WipeOnExit wipePin(pin);
    const DukptError error = dukpt.DecryptPin(format, block, pan, pin, &why);
    if (error == DukptError::PinBlockClosed)
        return Failure(io, shape.name, "PIN block does not open: " + why);
    if (error != DukptError::None) return Failure(io, shape.name, DukptErrorText(error));
    io.out << pin << "\n";
    return kExitOk;
}

int RunMac(const std::vector<std::string>& args, CliStreams& io) {
    Request request;
    TDukpt dukpt;
    int exitCode = kExitOk;
    if (!Prepare(Sub::Mac, args, io, request, dukpt, exitCode)) return exitCode;
    const CommandShape shape = ShapeOf(Sub::Mac);
    const auto& parsed = request.parsed;
    DukptMacAlgorithm algorithm =
        dukpt.Scheme() == DukptScheme::Tdes ? DukptMacAlgorithm::Retail : DukptMacAlgorithm::Cmac;
    if (const auto it = parsed.values.find("--algorithm"); it != parsed.values.end()) {
        if (it->second != "retail" && it->second != "cmac")
            return UsageError(io, shape, "--algorithm takes retail or cmac");
        algorithm = it->second == "retail" ? DukptMacAlgorithm::Retail : DukptMacAlgorithm::Cmac;
    }
    std::size_t length = dukpt.WorkingBlockSize();
    if (const auto it = parsed.values.find("--length"); it != parsed.values.end()) {
        const std::string& value = it->second;
        const bool digits = !value.empty() && value.size() <= 2 &&
                            value.find_first_not_of("0123456789") == std::string::npos;
        length = digits ? std::stoul(value) : 0;
        if (length < 4 || length > dukpt.WorkingBlockSize())
            return UsageError(
                io, shape,
                "--length takes a number from 4 to " + std::to_string(dukpt.WorkingBlockSize()));
    }
    std::string text;
    if (!TextArgument(parsed.positionals, 0, io, kMaxDataText, text))
        return Failure(
            io, shape.name,
            "message: more than " + std::to_string(kMaxDataText) + " bytes on standard input");
    std::string message = text;
    if (parsed.flags.count("--hex")) {
        std::string problem;
        if (!ReadHexText(text, ReadingOf(parsed), message, problem))
            return Failure(io, shape.name, "message: " + problem);
    }
    std::string mac;
    const DukptError error =
        dukpt.Mac(parsed.flags.count("--response") != 0, algorithm, message, length, mac);
    if (error != DukptError::None) return Failure(io, shape.name, DukptErrorText(error));
    WriteBytes(io, parsed, mac);
    return kExitOk;
}

int RunData(Sub sub, const std::vector<std::string>& args, CliStreams& io) {
    Request request;
    TDukpt dukpt;
    int exitCode = kExitOk;
    if (!Prepare(sub, args, io, request, dukpt, exitCode)) return exitCode;
    const CommandShape shape = ShapeOf(sub);
    const auto& parsed = request.parsed;
    const std::size_t blockSize = dukpt.WorkingBlockSize();
    std::string iv(blockSize, '\0');
    if (const auto it = parsed.values.find("--iv"); it != parsed.values.end()) {
        std::string problem;
        if (!ReadHexText(it->second, ReadingOf(parsed), iv, problem))
            return Failure(io, shape.name, "--iv: " + problem);
        if (iv.size() != blockSize)
            return Failure(io, shape.name,
                           "--iv: " + ByteCount(iv.size()) + ", the IV is one block of " +
                               std::to_string(blockSize));
    }
    bool zeroPadding = false;
    if (const auto it = parsed.values.find("--padding"); it != parsed.values.end()) {
        if (it->second != "none" && it->second != "zeros")
            return UsageError(io, shape, "--padding takes none or zeros");
        zeroPadding = it->second == "zeros";
    }
    std::string text;
    WipeOnExit wipeText(text);
    if (!TextArgument(parsed.positionals, 0, io, kMaxDataText, text))
        return Failure(
            io, shape.name,
            "data: more than " + std::to_string(kMaxDataText) + " bytes on standard input");
    std::string data;
    WipeOnExit wipeData(data);
    if (parsed.flags.count("--text")) {
        data = text;
    } else {
        std::string problem;
        if (!ReadHexText(text, ReadingOf(parsed), data, problem))
            return Failure(io, shape.name, "data: " + problem);
    }
    if (zeroPadding) data.resize((data.size() + blockSize - 1) / blockSize * blockSize, '\0');
    if (data.size() % blockSize != 0)
        return Failure(io, shape.name,
                       "data: " + ByteCount(data.size()) + ", not whole blocks of " +
                           std::to_string(blockSize) + " bytes");
    std::string result;
    WipeOnExit wipeResult(result);
    const bool response = parsed.flags.count("--response") != 0;
    const DukptError error = sub == Sub::DataEncrypt
                                 ? dukpt.EncryptData(response, iv, data, result)
                                 : dukpt.DecryptData(response, iv, data, result);
    if (error != DukptError::None) return Failure(io, shape.name, DukptErrorText(error));
    WriteBytes(io, parsed, result);
    return kExitOk;
}

int RunNextKsn(const std::vector<std::string>& args, CliStreams& io) {
    const CommandShape& shape = kNextKsnShape;
    ParsedArguments parsed;
    int exitCode = kExitOk;
    if (!PrepareCommand(shape, args, io, parsed, exitCode)) return exitCode;
    Ksn ksn, next;
    if (!ReadKsn(shape, parsed, "KSN", parsed.positionals[0], io, ksn, exitCode)) return exitCode;
    if (const DukptError error = ksn.Next(next); error != DukptError::None)
        return Failure(io, shape.name, "KSN: " + ksn.CounterErrorText(error));
    WriteBytes(io, parsed, next.Bytes());
    return kExitOk;
}

// The subcommand's arguments, copied and wiped after the run: they may hold
// a key.
int RunWith(std::size_t skip, const std::vector<std::string>& args, CliStreams& io,
            int (*run)(const std::vector<std::string>&, CliStreams&)) {
    std::vector<std::string> rest(args.begin() + static_cast<std::ptrdiff_t>(skip), args.end());
    WipeOnExit wipeRest(rest);
    return run(rest, io);
}

int RunPinEncrypt(const std::vector<std::string>& a, CliStreams& io) {
    return RunPin(Sub::PinEncrypt, a, io);
}
int RunPinDecrypt(const std::vector<std::string>& a, CliStreams& io) {
    return RunPin(Sub::PinDecrypt, a, io);
}
int RunDataEncrypt(const std::vector<std::string>& a, CliStreams& io) {
    return RunData(Sub::DataEncrypt, a, io);
}
int RunDataDecrypt(const std::vector<std::string>& a, CliStreams& io) {
    return RunData(Sub::DataDecrypt, a, io);
}

}  // namespace

int RunDukpt(const std::vector<std::string>& args, CliStreams& io) {
    const auto is = [&](std::size_t i, const char* word) {
        return args.size() > i && args[i] == word;
    };
    if (is(0, "--help") || is(0, "-h")) {
        io.out << kDukptUsage;
        return kExitOk;
    }
    if (is(0, "ik")) return RunWith(1, args, io, RunIk);
    if (is(0, "keys")) return RunWith(1, args, io, RunKeys);
    if (is(0, "mac")) return RunWith(1, args, io, RunMac);
    if (is(0, "next-ksn")) return RunWith(1, args, io, RunNextKsn);
    if (is(0, "pin") || is(0, "data")) {
        const bool pin = is(0, "pin");
        if (is(1, "encrypt")) return RunWith(2, args, io, pin ? RunPinEncrypt : RunDataEncrypt);
        if (is(1, "decrypt")) return RunWith(2, args, io, pin ? RunPinDecrypt : RunDataDecrypt);
        const CommandShape shape{.name = pin ? "dukpt pin" : "dukpt data", .usage = kDukptUsage};
        return UsageError(io, shape, "the next argument is encrypt or decrypt");
    }
    return UsageError(io, kDukptShape,
                      "the first argument is ik, keys, pin, mac, data or next-ksn");
}

const CliCommand kDukptCommand{
    .name = "dukpt",
    .synopsis = "dukpt ik|keys|pin|mac|data|next-ksn",
    .summary =
        "DUKPT keys of a KSN, Triple-DES or AES, with their\ncheck values; PIN blocks, MACs and "
        "data with them",
    .usage = kDukptUsage,
    .run = RunDukpt,
};

}  // namespace keymint
