// SPDX-License-Identifier: Apache-2.0
#include "cli/DukptFrame.h"

#include "cipher/SecureWipe.h"
#include "cli/CliInput.h"
#include "cli/KeyInput.h"
#include "codecs/UTHHexUtilities.h"

namespace keymint {

// Holds what the dukpt subcommands share: the usage text, the common options, the reading of KSN
// and key, and the output of bytes and key reports. PrepareDukptRequest parses the arguments,
// picks the one key option, reads the KSN and then the key, whose allowed lengths follow from the
// KSN's scheme. PrepareDukpt goes on from there to derive from the key and set the working key
// type. A function that returns false has put the status in exitCode and the caller just returns
// it. DukptRequest carries the parsed values and the key between the steps and wipes them at its
// end.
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

namespace {

// DukptShape puts these into every shape it builds, even for a command that takes no initial key;
// ChooseKey refuses --ik there with a message of its own.
const std::vector<KnownOption> kBaseOptions = {
    {"--bdk", true},     {"--bdk-file", true},   {"--bdk-env", true},    {"--ik", true},
    {"--ik-file", true}, {"--ik-env", true},     {"--expect-kcv", true}, {"--ksn", true},
    {"--scheme", true},  {"--working-key", true}};

// Finds which key option was given and notes it in choice without reading the key. Exactly one of
// the six must be there.
bool ChooseKey(const CommandShape& shape, const ParsedArguments& parsed, bool bdkOnly,
               CliStreams& io, KeyChoice& choice, int& exitCode) {
    int given = 0;
    for (const char* option :
         {"--bdk", "--bdk-file", "--bdk-env", "--ik", "--ik-file", "--ik-env"}) {
        if (parsed.values.count(option) == 0) continue;
        ++given;
        choice.option = option;
        // True for the three options that begin with "--ik". They come last in the list, so when a
        // BDK option is given as well, initialKey still ends up true.
        choice.initialKey = choice.option.rfind("--ik", 0) == 0;
    }
    // Tested before the count, so that --bdk together with --ik gets this clearer message where
    // only a BDK will do, and not "give one key".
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

// Tells whether the key will come from standard input. For the -env options the value is the name
// of a variable, so "-" does not mean standard input there.
bool ReadsStdin(const ParsedArguments& parsed, const KeyChoice& choice) {
    const auto it = parsed.values.find(choice.option);
    return it != parsed.values.end() && it->second == "-" &&
           choice.option.find("-env") == std::string::npos;
}

// The KSN's scheme picks one of these two: a key of 24 bytes is refused with a Triple-DES KSN and
// accepted with an AES one.
const KeyLengths kTdesBaseKey{{16}, "a Triple-DES DUKPT key has 16", KeyType::Tdes};
const KeyLengths kAesBaseKey{{16, 24, 32}, "an AES DUKPT key has 16, 24 or 32", KeyType::Aes};

// Reads the BDK or initial key under the option names of this command,
// gated by --expect-kcv by its type's own method: zeros for a Triple-DES
// key, cmac for an AES key.
bool ReadBaseKey(const CommandShape& shape, ParsedArguments& parsed, const KeyChoice& choice,
                 DukptScheme scheme, CliStreams& io, std::string& key, int& exitCode) {
    const KeyOptions options = choice.initialKey
                                   ? KeyOptions{"--ik", "--ik-file", "--ik-env", "--expect-kcv"}
                                   : KeyOptions{"--bdk", "--bdk-file", "--bdk-env", "--expect-kcv"};
    // The shapes from DukptShape do not say where the key stands. This copy tells ReadKey that it
    // comes from an option and leaves the caller's shape as it was.
    CommandShape keyShape = shape;
    keyShape.key = KeyPlace::Option;
    return ReadKey(keyShape, parsed, scheme == DukptScheme::Tdes ? kTdesBaseKey : kAesBaseKey, io,
                   key, exitCode, options);
}

// Applies --working-key or its default to dukpt. It runs after the key is loaded, because the
// types allowed depend on the scheme and the BDK.
bool WorkingKeyOption(const CommandShape& shape, const ParsedArguments& parsed, bool keysDefault,
                      TDukpt& dukpt, CliStreams& io, int& exitCode) {
    const auto it = parsed.values.find("--working-key");
    DukptKeyType type = DukptKeyType::Aes128;
    if (it == parsed.values.end()) {
        // Without the option, Triple-DES DUKPT and callers with keysDefault keep the type that
        // dukpt already has. In the remaining case, AES without keysDefault, the code goes on to
        // set aes128.
        if (dukpt.Scheme() == DukptScheme::Tdes || keysDefault) return true;
    } else if (!DukptKeyTypeFromName(it->second, type)) {
        exitCode =
            UsageError(io, shape, "--working-key takes tdes2, tdes3, aes128, aes192 or aes256");
        return false;
    }
    if (dukpt.SetWorkingKeyType(type) == DukptError::None) return true;
    std::string allowed;
    for (const DukptKeyType t : dukpt.WorkingKeyTypes()) {
        // The comma goes before each name but the first, so two types read "tdes2, tdes3".
        allowed += (allowed.empty() ? "" : ", ") + DukptKeyTypeName(t);
    }
    exitCode = Failure(io, shape.name,
                       "--working-key: " + DukptKeyTypeName(type) + " is not allowed here (" +
                           (dukpt.Scheme() == DukptScheme::Tdes ? "Triple-DES DUKPT" : "this BDK") +
                           " takes " + allowed + ")");
    return false;
}

}  // namespace

// Builds a subcommand's shape from the common options and its own. maxPositionals also matters
// later: PrepareDukptRequest takes 0 to mean that the command reads no text.
CommandShape DukptShape(const char* name, std::initializer_list<KnownOption> options,
                        std::size_t maxPositionals) {
    CommandShape shape{.name = name,
                       .usage = kDukptUsage,
                       .options = kBaseOptions,
                       .maxPositionals = maxPositionals,
                       .readsText = true,
                       .printsBytes = true};
    shape.options.insert(shape.options.end(), options);
    return shape;
}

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
        // Without --scheme the number of bytes decides: 10 make a Triple-DES KSN and 12 an AES
        // one. The message gives the length found, since a digit too few or too many is a likely
        // cause.
        const DukptError error = Ksn::Parse(bytes, ksn);
        if (error == DukptError::None) return true;
        exitCode = Failure(io, shape.name,
                           label + ": " + ByteCount(bytes.size()) + ": " + DukptErrorText(error));
        return false;
    }
    if (scheme->second != "tdes" && scheme->second != "aes") {
        exitCode = UsageError(io, shape, "--scheme takes tdes or aes");
        return false;
    }
    const bool tdes = scheme->second == "tdes";
    // Here the scheme is fixed beforehand, so a KSN that does not fit it is an error even if it
    // would fit the other one.
    const DukptError error = Ksn::Parse(tdes ? DukptScheme::Tdes : DukptScheme::Aes, bytes, ksn);
    if (error == DukptError::None) return true;
    exitCode = Failure(io, shape.name,
                       label + ": " + ByteCount(bytes.size()) + ": " + DukptErrorText(error));
    return false;
}

// The key also stands as hex text among the option values when it was given with --bdk or --ik, so
// wiping key alone would leave a copy. The loop wipes all values and need not know which one held
// it; it binds by reference because wiping a copy would leave the original.
DukptRequest::~DukptRequest() {
    SecureWipe(key);
    for (auto& [name, value] : parsed.values) SecureWipe(value);
}

// Fills request in an order that matters: key option, standard input check, KSN, key. With bdkOnly
// an initial key is refused.
bool PrepareDukptRequest(const CommandShape& shape, bool bdkOnly,
                         const std::vector<std::string>& args, CliStreams& io,
                         DukptRequest& request, int& exitCode) {
    if (!PrepareCommand(shape, args, io, request.parsed, exitCode)) return false;
    const auto& parsed = request.parsed;
    if (!ChooseKey(shape, parsed, bdkOnly, io, request.choice, exitCode)) return false;
    // Must come before anything is read, as the key would use up the input meant for the text. A
    // missing text argument also means standard input, so the test on maxPositionals keeps
    // commands without a text from being refused when their key is "-".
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
    // Read before the key, because the scheme it yields selects the key lengths and the check
    // value method for --expect-kcv.
    if (!ReadKsn(shape, parsed, "--ksn", ksnText->second, io, request.ksn, exitCode)) return false;
    return ReadBaseKey(shape, request.parsed, request.choice, request.ksn.Scheme(), io, request.key,
                       exitCode);
}

// Takes a command from its arguments to a dukpt that is ready for use. request must outlive this
// call, since the caller still reads its options and positionals from it.
bool PrepareDukpt(const CommandShape& shape, const std::vector<std::string>& args, CliStreams& io,
                  DukptRequest& request, TDukpt& dukpt, int& exitCode, bool keysDefault) {
    if (!PrepareDukptRequest(shape, false, args, io, request, exitCode)) return false;
    // An initial key enters the derivation one step later than a BDK, so the two need different
    // calls. Taking one for the other would give wrong keys without an error, as both can have the
    // same length.
    const DukptError error = request.choice.initialKey
                                 ? dukpt.FromInitialKey(request.key, request.ksn)
                                 : dukpt.FromBdk(request.key, request.ksn);
    if (error != DukptError::None) {
        // ReadKey has already held the key to the scheme's lengths, so a failure here is laid to
        // --ksn, in the KSN's own words.
        exitCode = Failure(io, shape.name, "--ksn: " + request.ksn.CounterErrorText(error));
        return false;
    }
    return WorkingKeyOption(shape, request.parsed, keysDefault, dukpt, io, exitCode);
}

// Writes one value in the format of --format, or spaced without that option. Finish comes after
// the last Write and ends the output.
void WriteDukptBytes(CliStreams& io, const ParsedArguments& parsed, const std::string& bytes) {
    ByteWriter writer(io.out, FormatOf(parsed, ByteFormat::Spaced));
    writer.Write(bytes);
    writer.Finish();
}

// Returns true when the command may go on. Raw passes only where the command prints a single value
// and --json is absent; several raw values in a row could not be told apart.
bool RefuseRawWithJson(const CommandShape& shape, const ParsedArguments& parsed, bool rawAllowed,
                       CliStreams& io, int& exitCode) {
    const bool json = parsed.flags.count("--json") != 0;
    if (FormatOf(parsed, ByteFormat::Spaced) != ByteFormat::Raw) return true;
    if (!json && rawAllowed) return true;
    exitCode =
        UsageError(io, shape, "--format raw prints one value: use spaced, hex or base64 here");
    return false;
}

// format applies to the key and the check value alike. Raw must have been turned away before, with
// RefuseRawWithJson, since arbitrary bytes need not be valid text in JSON.
JsonValue DukptKeyJson(const DukptKeyReport& report, ByteFormat format) {
    return {{"name", report.name},
            {"type", DukptKeyTypeName(report.type)},
            {"key", FormatBytes(report.key, format)},
            {"kcv", FormatBytes(report.checkValue, format)},
            {"kcv_method", KcvMethodName(report.method)}};
}

// Prints one line as "name: key (KCV method value)". The method is named because Triple-DES and
// AES keys have their check values made in different ways, and the value alone does not show
// which.
void WriteDukptKeyLine(std::ostream& out, const DukptKeyReport& report, ByteFormat format) {
    out << report.name << ": " << SecretBytes{report.key, format} << " (KCV "
        << KcvMethodName(report.method) << " " << FormatBytes(report.checkValue, format) << ")\n";
}

// "encrypt" or "decrypt" chooses; the rest of the arguments go to it, in a
// copy wiped afterwards.
int RunDukptGroup(const char* name, int (*run)(bool, const std::vector<std::string>&, CliStreams&),
                  const std::vector<std::string>& args, CliStreams& io) {
    const bool encrypt = !args.empty() && args[0] == "encrypt";
    // args.empty() is tested before args[0], so a call without arguments ends in the usage error
    // and reads nothing past the end.
    if (!encrypt && (args.empty() || args[0] != "decrypt")) {
        const CommandShape shape{.name = name, .usage = kDukptUsage};
        return UsageError(io, shape, "the next argument is encrypt or decrypt");
    }
    // args holds at least one element here, so begin() + 1 is valid. Without the leading word, the
    // first positional that run sees is the text.
    std::vector<std::string> rest(args.begin() + 1, args.end());
    WipeOnExit wipeRest(rest);
    return run(encrypt, rest, io);
}

}  // namespace keymint
