// SPDX-License-Identifier: Apache-2.0
#include "cli/DesFileCommand.h"

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <system_error>

#include "cipher/Desunit2.h"
#include "cipher/PosixIo.h"
#include "cipher/SecureWipe.h"
#include "cli/CliCommandFrame.h"
#include "cli/KeyInput.h"
#include "cli/OutputTarget.h"
#include "codecs/TextFaults.h"
#include "codecs/UTHHexUtilities.h"

namespace keymint {

const char kLegacyDesWarning[] =
    "keymint-cli des-file: warning: single DES is for legacy data only; its 56-bit key "
    "no longer protects anything";

namespace {

constexpr const char* kCommand = "des-file";
constexpr std::size_t kDesBytes = 8;

const char kDesFileUsage[] =
    "Usage: keymint-cli des-file encrypt|decrypt --mode ecb|cbc|cfb --key HEX\n"
    "                            [--iv HEX] [OPTION]... INPUT OUTPUT\n"
    "Encrypts or decrypts the file INPUT into OUTPUT with single DES under an\n"
    "8-byte key. Single DES is for legacy data only; a warning says so.\n"
    "  --mode MODE             ecb, cbc or cfb (64-bit feedback)\n"
    "  --key HEX               the 8-byte key as hex (visible in the process list)\n"
    "  --key-file FILE, --key-env NAME\n"
    "                          read the key from a file or an environment variable\n"
    "  --expect-kcv HEX        run only when the key's key check value begins\n"
    "                          with HEX\n"
    "  --iv HEX                the 8-byte initialisation vector as hex (cbc and\n"
    "                          cfb). When encrypting without it, one is generated\n"
    "                          and printed to standard error as \"IV: ...\";\n"
    "                          decrypting in cbc or cfb needs it.\n"
    "  --max-bytes N           stop with status 1 once INPUT is longer than N\n"
    "                          bytes, for an input that may never end; without it\n"
    "                          INPUT is read to its end\n"
    "  --lenient               read the key and IV as the window reads hex\n"
    "  -q, --quiet             no single-DES warning\n"
    "INPUT \"-\" is standard input, OUTPUT \"-\" standard output.\n"
    "The output has no header. In ecb and cbc it is the input zero-filled to a\n"
    "whole number of 8-byte blocks, so decrypting gives those zero bytes back;\n"
    "in cfb it has the input's length. OUTPUT must not be INPUT.\n";

// The usage with how this system's OutputTarget writes OUTPUT.
const char* DesFileUsage() {
    static const std::string usage = std::string(kDesFileUsage) + OutputWritingHelp();
    return usage.c_str();
}

const CommandShape kDesFileShape{
    .name = kCommand,
    .usage = DesFileUsage(),
    .options = {{"--mode", true}, {"--iv", true}, {"--max-bytes", true}},
    .minPositionals = 3,
    .maxPositionals = 3,
    .key = KeyPlace::Option,
    .readsText = true};

struct DesFileRequest {
    bool encrypt = true;
    TCipherMode mode = ECBMode;
    std::string key;
    std::string iv;      // empty: the engine generates one (encryption only)
    std::string input;   // "-": standard input
    std::string output;  // "-": standard output
    std::uint64_t maxBytes = UINT64_MAX;
    bool quiet = false;
    ~DesFileRequest() { SecureWipe(key); }
};

bool ParseMode(const std::string& name, TCipherMode& mode) {
    if (name == "ecb")
        mode = ECBMode;
    else if (name == "cbc")
        mode = CBCMode;
    else if (name == "cfb")
        mode = CFBMode;
    else
        return false;
    return true;
}

std::string SystemReason(int error) { return std::generic_category().message(error); }

// Decimal digits only: "1e6", "-1", "10k" and "" are refused.
bool ParseByteCount(const std::string& text, std::uint64_t& count) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, count);
    return !text.empty() && error == std::errc{} && stop == end;
}

// An input descriptor, closed on every way out unless it is standard input.
class InputFile {
public:
    explicit InputFile(const std::string& path) : FFromStdin(path == "-") {
        if (FFromStdin) {
            FFd = kStandardInput;
            return;
        }
        FFd = OpenFile(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    }
    ~InputFile() {
        if (!FFromStdin && FFd >= 0) CloseFile(FFd);
    }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    int Fd() const { return FFd; }

private:
    bool FFromStdin;
    int FFd = -1;
};

// True when OUTPUT is the input under any name (links, another spelling of
// the path, "-" for the same descriptor's file). A missing OUTPUT is never
// the input, and a character device may be both: /dev/null to /dev/null, a
// terminal to itself, harm nothing.
bool IsTheInput(const FileFacts& input, const std::string& output) {
    FileFacts info;
    const bool examined =
        output == "-" ? DescribeDescriptor(kStandardOutput, info) : DescribePath(output, info);
    return examined && SameFile(input, info);
}

// A file's name as messages show it, its control bytes as hex.
std::string Shown(const std::string& path, const char* standardName) {
    return path == "-" ? standardName : ShownHead(path);
}

// "-" stands for standard input as INPUT and for standard output as
// OUTPUT; standard input can give only one of the key and INPUT.
bool CheckStandardStreams(const ParsedArguments& parsed, CliStreams& io, int& exitCode) {
    if (parsed.positionals[1] == "-" && KeyReadsStandardInput(kDesFileShape, parsed)) {
        exitCode =
            UsageError(io, kDesFileShape, "standard input cannot give both the key and INPUT");
        return false;
    }
    return true;
}

bool ReadIv(const ParsedArguments& parsed, CliStreams& io, std::string& iv, int& exitCode) {
    std::string problem;
    if (!ReadHexText(parsed.values.at("--iv"), ReadingOf(parsed), iv, problem)) {
        exitCode = Failure(io, kCommand, "--iv: " + problem);
        return false;
    }
    if (iv.size() != kDesBytes) {
        exitCode = Failure(io, kCommand, "--iv: " + ByteCount(iv.size()) + ", an IV has 8");
        return false;
    }
    return true;
}

// Reads the arguments into request; on wrong usage or an unusable key or
// IV reports it and returns false with exitCode set.
bool ReadRequest(const std::vector<std::string>& args, CliStreams& io, DesFileRequest& request,
                 int& exitCode) {
    ParsedArguments parsed;
    if (!PrepareCommand(kDesFileShape, args, io, parsed, exitCode)) return false;
    const std::string& direction = parsed.positionals[0];
    if (direction != "encrypt" && direction != "decrypt") {
        exitCode = UsageError(io, kDesFileShape, "the first argument must be encrypt or decrypt");
        return false;
    }
    request.encrypt = direction == "encrypt";
    if (!parsed.values.count("--mode") || !ParseMode(parsed.values.at("--mode"), request.mode)) {
        exitCode = UsageError(io, kDesFileShape, "--mode must be ecb, cbc or cfb");
        return false;
    }
    const bool hasIv = parsed.values.count("--iv") != 0;
    if (request.mode == ECBMode && hasIv) {
        exitCode = UsageError(io, kDesFileShape, "--iv has no use in ecb mode");
        return false;
    }
    // A generated IV would decrypt the file into garbage without a word.
    if (request.mode != ECBMode && !request.encrypt && !hasIv) {
        exitCode = UsageError(io, kDesFileShape, "decrypting in cbc or cfb mode needs --iv");
        return false;
    }
    if (!CheckStandardStreams(parsed, io, exitCode)) return false;
    if (!ReadKey(kDesFileShape, parsed, kDesKey, io, request.key, exitCode)) return false;
    if (hasIv && !ReadIv(parsed, io, request.iv, exitCode)) return false;
    request.quiet = IsQuiet(parsed);
    if (parsed.values.count("--max-bytes") &&
        !ParseByteCount(parsed.values.at("--max-bytes"), request.maxBytes)) {
        exitCode = UsageError(io, kDesFileShape, "--max-bytes must be a whole number of bytes");
        return false;
    }
    request.input = parsed.positionals[1];
    request.output = parsed.positionals[2];
    return true;
}

// Runs the engine from the open input into OUTPUT; a regular OUTPUT is
// replaced only when the run succeeded. Returns the IV the run used.
std::string RunEngine(const DesFileRequest& request, int inputFd, OutputTarget& output) {
    TDES des(nullptr);
    des.SetInputFilePath(Shown(request.input, "standard input"));
    des.SetInputFileDescriptor(inputFd);
    des.SetOutputFilePath(Shown(request.output, "standard output"));
    des.SetOutputFileDescriptor(output.Descriptor());
    des.SetInputFileLimit(request.maxBytes);
    des.SetKey(request.key);
    des.SetCipherMode(request.mode);
    des.SetIVector(request.iv);
    if (request.encrypt)
        des.Encrypt(false);
    else
        des.Decrypt(false);
    output.Commit();
    return des.IVector();
}

}  // namespace

int RunDesFile(const std::vector<std::string>& args, CliStreams& io) {
    DesFileRequest request;
    int exitCode = kExitOk;
    if (!ReadRequest(args, io, request, exitCode)) return exitCode;

    if (!request.quiet) io.err << kLegacyDesWarning << "\n";
    // One open of the input serves the checks and the run: a FIFO or a pipe
    // can be read only once.
    const std::string inputName = Shown(request.input, "standard input");
    const InputFile input(request.input);
    FileFacts inputInfo;
    if (input.Fd() < 0 || !DescribeDescriptor(input.Fd(), inputInfo))
        return Failure(io, kCommand, inputName + ": " + SystemReason(errno));
    if (inputInfo.directory) return Failure(io, kCommand, inputName + ": " + SystemReason(EISDIR));
    if (IsTheInput(inputInfo, request.output))
        return Failure(io, kCommand,
                       Shown(request.output, "standard output") +
                           ": is the input file; choose another output");

    const std::string route = inputName + " -> " + Shown(request.output, "standard output");
    std::string usedIv;
    bool replaces = true;
    try {
        OutputTarget output(request.output);
        replaces = output.ReplacesOnCommit();
        usedIv = RunEngine(request, input.Fd(), output);
    } catch (const std::length_error&) {
        // The one limit of a file run: --max-bytes.
        return Failure(io, kCommand,
                       route + ": input longer than --max-bytes " +
                           std::to_string(request.maxBytes) +
                           (replaces ? "; stopped, output not written"
                                     : "; stopped, the output holds what was written before"));
    } catch (const std::exception& e) {
        // A std::system_error's text ends in the system's reason.
        return Failure(io, kCommand, route + ": " + e.what());
    }
    if (request.mode != ECBMode && request.iv.empty())
        io.err << "IV: " << BytesToHex(usedIv) << "\n";
    return kExitOk;
}

const CliCommand kDesFileCommand{
    .name = "des-file",
    .synopsis = "des-file encrypt|decrypt --mode ecb|cbc|cfb [OPTION]... INPUT OUTPUT",
    .summary = "single DES over a file, for legacy data only",
    .usage = DesFileUsage(),
    .run = RunDesFile,
};

}  // namespace keymint
