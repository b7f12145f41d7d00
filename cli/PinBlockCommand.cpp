// SPDX-License-Identifier: Apache-2.0
#include "cli/PinBlockCommand.h"

#include "cipher/SecureWipe.h"
#include "cli/CliCommandFrame.h"
#include "cli/CliInput.h"
#include "cli/KeyInput.h"
#include "payment/PinBlock.h"

namespace keymint {

namespace {

// Builds and opens PIN blocks behind one command with two subcommands. RunPinBlock takes the
// subcommand word off the arguments and hands the rest to RunBuild or RunOpen; both fill a
// PinRequest through ReadRequest, pass it to TPinBlock and print the result. ReadRequest settles
// the format, the PAN and the use of standard input before it asks for the key, and the key before
// the PIN or block. The key, the text, the opened PIN and the copied arguments are wiped by
// destructors, so early returns need no cleanup of their own.
const char kPinBlockUsage[] =
    "Usage: keymint-cli pin-block build --pin-format N [--pan PAN] [OPTION]... KEY [PIN]\n"
    "  or:  keymint-cli pin-block open --pin-format N [--pan PAN] [OPTION]... KEY [BLOCK]\n"
    "build prints the ISO 9564-1 PIN block of PIN (4 to 12 digits): formats 0, 1\n"
    "and 3 enciphered with Triple-DES under a 16- or 24-byte KEY, format 4 with\n"
    "AES under a 16-, 24- or 32-byte KEY; open deciphers BLOCK (hex text, 8\n"
    "bytes, 16 for format 4) and prints the PIN after checking the control\n"
    "nibble, the PIN length, the digits and the fill: a block that fails a check\n"
    "is an error that names the check, never a PIN.\n"
    "  --pin-format N          0 (PIN XOR PAN, fill F), 1 (random fill, no PAN),\n"
    "                          3 (PIN XOR PAN, random fill A to F) or 4 (AES, two\n"
    "                          passes: the PIN field enciphered, XOR the PAN\n"
    "                          field, enciphered again); no default\n"
    "  --pan PAN               the PAN, 13 to 19 digits with its check digit (12\n"
    "                          to 19 for format 4); needed by formats 0, 3 and 4,\n"
    "                          refused by format 1\n"
    "  --format FORMAT         build: spaced (default), hex, base64 or raw\n"
    "  --key-file FILE, --key-env NAME\n"
    "                          read the key from a file or an environment variable\n"
    "  --expect-kcv HEX        run only when KEY's key check value begins with HEX\n"
    "  --kcv-method METHOD     zeros or cmac: the method of --expect-kcv (default\n"
    "                          zeros for Triple-DES, cmac for format 4's AES key)\n"
    "  --lenient               read hex text as the window does\n"
    "Without PIN or BLOCK, or with \"-\", it is one line of standard input, which\n"
    "keeps a PIN out of the process list. The random fill of formats 1, 3 and 4\n"
    "comes from the system's random generator.\n";

// Stays above the two shapes that use it: objects in one file are initialised in the order they
// are defined, so a shape placed higher would be built from a vector not yet constructed.
const std::vector<KnownOption> kPinBlockOptions = {{"--pin-format", true}, {"--pan", true}};
// Serves only the usage error given when neither subcommand is named.
const CommandShape kPinBlockShape{.name = "pin-block", .usage = kPinBlockUsage};
const CommandShape kBuildShape{.name = "pin-block build",
                               .usage = kPinBlockUsage,
                               .options = kPinBlockOptions,
                               .maxPositionals = 1,
                               .key = KeyPlace::Positional,
                               .readsText = true,
                               .printsBytes = true};
const CommandShape kOpenShape{.name = "pin-block open",
                              .usage = kPinBlockUsage,
                              .options = kPinBlockOptions,
                              .maxPositionals = 1,
                              .key = KeyPlace::Positional,
                              .readsText = true};

// A PIN or a PIN block on standard input is one short line.
constexpr std::size_t kMaxPinText = 256;

// Leaves format untouched when it returns false. The length test makes the whole value count:
// without it "10" would be taken for format 1 by its first character.
bool ReadFormat(const ParsedArguments& parsed, TPinFormat& format) {
    const auto it = parsed.values.find("--pin-format");
    if (it == parsed.values.end() || it->second.size() != 1) return false;
    switch (it->second[0]) {
        case '0':
            format = Iso0Format;
            return true;
        case '1':
            format = Iso1Format;
            return true;
        case '3':
            format = Iso3Format;
            return true;
        case '4':
            format = Iso4Format;
            return true;
        default:
            return false;
    }
}

// Everything both subcommands need: the format, the PAN, the key and the
// text of their second argument (the PIN, or the block as hex).
struct PinRequest {
    TPinFormat format = Iso0Format;
    std::string pan;
    std::string key;
    std::string text;
    // Runs on each way out of RunBuild and RunOpen, including those where ReadRequest stopped
    // halfway and only the key was filled in.
    ~PinRequest() {
        SecureWipe(key);
        SecureWipe(text);
    }
};

// The steps both subcommands share; what names the second argument in messages. On false, exitCode
// holds the status the caller returns at once.
bool ReadRequest(const CommandShape& shape, const std::string& what,
                 const std::vector<std::string>& args, CliStreams& io, PinRequest& request,
                 ParsedArguments& parsed, int& exitCode) {
    if (!PrepareCommand(shape, args, io, parsed, exitCode)) return false;
    if (!ReadFormat(parsed, request.format)) {
        exitCode = UsageError(io, shape, "--pin-format takes 0, 1, 3 or 4");
        return false;
    }
    const bool panGiven = parsed.values.count("--pan") != 0;
    // A PAN that format 1 would not use is refused rather than dropped silently, so for that
    // format request.pan stays empty.
    if (request.format == Iso1Format && panGiven) {
        exitCode = UsageError(io, shape, "--pan: format 1 takes no PAN");
        return false;
    }
    if (request.format != Iso1Format && !panGiven) {
        exitCode = UsageError(io, shape, "--pan: formats 0, 3 and 4 need the PAN");
        return false;
    }
    if (panGiven) request.pan = parsed.values.at("--pan");
    // Where the PIN or block stands while KEY may still be in the list: "build KEY PIN" has it at
    // index 1, "build --key-file FILE PIN" at index 0.
    const std::size_t textIndex = parsed.Has("--key-file") || parsed.Has("--key-env") ? 0 : 1;
    // Checked before either is read: both would draw on the same input, and the first reader would
    // leave the second without its line.
    if (KeyReadsStandardInput(shape, parsed) && ReadsStandardInput(parsed.positionals, textIndex)) {
        exitCode = UsageError(io, shape, "standard input cannot give both the key and the " + what);
        return false;
    }
    const KeyLengths& lengths = request.format == Iso4Format ? kAesKey : kTripleDesKey;
    if (!ReadKey(shape, parsed, lengths, io, request.key, exitCode)) return false;
    // Index 0 here, even when textIndex was 1: this relies on ReadKey having taken a positional
    // KEY off the list.
    if (!TextArgument(parsed.positionals, 0, io, kMaxPinText, request.text)) {
        exitCode = Failure(io, shape.name, what + ": too long on standard input");
        return false;
    }
    // Only a line from standard input loses its line end; text given as an argument is used
    // exactly as typed.
    if (ReadsStandardInput(parsed.positionals, 0)) DropLineEnd(request.text);
    return true;
}

int RunBuild(const std::vector<std::string>& args, CliStreams& io) {
    ParsedArguments parsed;
    PinRequest request;
    int exitCode = kExitOk;
    if (!ReadRequest(kBuildShape, "PIN", args, io, request, parsed, exitCode)) return exitCode;
    const TPinBlock pinBlock(0);
    std::string block;
    const std::int32_t error =
        pinBlock.Build(request.format, request.key, request.text, request.pan, block);
    if (error != 0) return Failure(io, kBuildShape.name, pinBlock.ErrorText(error));
    // Created only once Build has succeeded, so a refused PIN or key puts nothing on the output.
    // Without --format the bytes are printed spaced.
    ByteWriter writer(io.out, FormatOf(parsed, ByteFormat::Spaced));
    writer.Write(block);
    writer.Finish();
    return kExitOk;
}

int RunOpen(const std::vector<std::string>& args, CliStreams& io) {
    ParsedArguments parsed;
    PinRequest request;
    int exitCode = kExitOk;
    if (!ReadRequest(kOpenShape, "block", args, io, request, parsed, exitCode)) return exitCode;
    std::string block, problem;
    // The block arrives as text and is turned into bytes first, so bad hex is reported with its
    // own message, apart from the errors of Open.
    if (!ReadHexText(request.text, ReadingOf(parsed), block, problem))
        return Failure(io, kOpenShape.name, "block: " + problem);
    const TPinBlock pinBlock(0);
    std::string pin;
    // Set up before Open fills pin, so the PIN is wiped after printing and also when Open fails
    // partway.
    WipeOnExit wipePin(pin);
    const std::int32_t error = pinBlock.Open(request.format, request.key, block, request.pan, pin);
    if (error != 0) return Failure(io, kOpenShape.name, pinBlock.ErrorText(error));
    io.out << pin << "\n";
    return kExitOk;
}

}  // namespace

int RunPinBlock(const std::vector<std::string>& args, CliStreams& io) {
    // With no arguments, begin() + 1 would point past the end, so the range starts at end() and
    // rest is empty.
    std::vector<std::string> rest(args.empty() ? args.end() : args.begin() + 1, args.end());
    WipeOnExit wipeRest(rest);  // the arguments may hold a key or a PIN
    if (!args.empty() && args[0] == "build") return RunBuild(rest, io);
    if (!args.empty() && args[0] == "open") return RunOpen(rest, io);
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        io.out << kPinBlockUsage;
        return kExitOk;
    }
    // Reached with no arguments at all as well as with an unknown first word.
    return UsageError(io, kPinBlockShape, "the first argument is build or open");
}

// The extern declaration in the header gives this const object external linkage; without it, it
// would be private to this file.
const CliCommand kPinBlockCommand{
    .name = "pin-block",
    .synopsis = "pin-block build|open",
    .summary = "ISO 9564-1 PIN blocks, formats 0, 1, 3 and 4 (AES)",
    .usage = kPinBlockUsage,
    .run = RunPinBlock,
};

}  // namespace keymint
