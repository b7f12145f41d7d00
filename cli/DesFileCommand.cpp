#include "cli/DesFileCommand.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include "cipher/Desunit2.h"
#include "cipher/SecureWipe.h"
#include "cli/CliCommandFrame.h"
#include "cli/KeyInput.h"
#include "cli/TempOutputFile.h"
#include "codecs/UTHHexUtilities.h"

namespace keymint {

const char kLegacyDesWarning[] =
    "keymint-cli des-file: warning: single DES is for legacy data only; its 56-bit key "
    "no longer protects anything";

namespace {

constexpr const char* kCommand = "des-file";
constexpr std::size_t kDesBytes = 8;

struct DesFileRequest {
    bool encrypt = true;
    TCipherMode mode = ECBMode;
    std::string key;
    std::string iv;  // empty: the engine generates one (encryption only)
    std::string input;
    std::string output;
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

// The input must be a file that can be read. Checked before anything is
// created, so that the reason names the file.
bool CheckInput(CliStreams& io, const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) {
        Failure(io, kCommand, path + ": " + SystemReason(errno));
        return false;
    }
    struct stat info {};
    const bool isDirectory = ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
    ::close(fd);
    if (isDirectory) {
        Failure(io, kCommand, path + ": " + SystemReason(EISDIR));
        return false;
    }
    return true;
}

const CommandShape kShape{
    kCommand, {{"--mode", true}, {"--iv", true}}, 3, 3, KeyPlace::Option, true, false};

// "-" stands for standard input as INPUT and for standard output as
// OUTPUT; standard input can give only one of the key and INPUT.
bool CheckStandardStreams(const ParsedArguments& parsed, CliStreams& io, int& exitCode) {
    if (parsed.positionals[1] == "-" && KeyReadsStandardInput(kShape, parsed)) {
        exitCode = UsageError(io, kCommand, "standard input cannot give both the key and INPUT");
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

// True when both names reach the same file, through links or other
// spellings of the path alike. A missing output is never the input.
bool SameFile(const std::string& a, const std::string& b) {
    struct stat infoA {};
    struct stat infoB {};
    if (::stat(a.c_str(), &infoA) != 0 || ::stat(b.c_str(), &infoB) != 0) return false;
    return infoA.st_dev == infoB.st_dev && infoA.st_ino == infoB.st_ino;
}

// Reads the arguments into request; on wrong usage or an unusable key or
// IV reports it and returns false with exitCode set.
bool ReadRequest(const std::vector<std::string>& args, CliStreams& io, DesFileRequest& request,
                 int& exitCode) {
    ParsedArguments parsed;
    if (!PrepareCommand(kShape, args, io, parsed, exitCode)) return false;
    const std::string& direction = parsed.positionals[0];
    if (direction != "encrypt" && direction != "decrypt") {
        exitCode = UsageError(io, kCommand, "the first argument must be encrypt or decrypt");
        return false;
    }
    request.encrypt = direction == "encrypt";
    if (!parsed.values.count("--mode") || !ParseMode(parsed.values.at("--mode"), request.mode)) {
        exitCode = UsageError(io, kCommand, "--mode must be ecb, cbc or cfb");
        return false;
    }
    const bool hasIv = parsed.values.count("--iv") != 0;
    if (request.mode == ECBMode && hasIv) {
        exitCode = UsageError(io, kCommand, "--iv has no use in ecb mode");
        return false;
    }
    // A generated IV would decrypt the file into garbage without a word.
    if (request.mode != ECBMode && !request.encrypt && !hasIv) {
        exitCode = UsageError(io, kCommand, "decrypting in cbc or cfb mode needs --iv");
        return false;
    }
    if (!CheckStandardStreams(parsed, io, exitCode)) return false;
    if (!ReadKey(kShape, parsed, kDesKey, io, request.key, exitCode)) return false;
    if (hasIv && !ReadIv(parsed, io, request.iv, exitCode)) return false;
    request.quiet = IsQuiet(parsed);
    request.input = parsed.positionals[1];
    request.output = parsed.positionals[2];
    return true;
}

// Runs the engine into a temporary file and moves it onto the output only
// when the run succeeded. Returns the IV the run used.
std::string RunEngine(const DesFileRequest& request) {
    TempOutputFile temporary(request.output);
    TDES des(nullptr);
    des.SetInputFilePath(request.input);
    des.SetOutputFilePath(temporary.Path());
    des.SetKey(request.key);
    des.SetCipherMode(request.mode);
    des.SetIVector(request.iv);
    if (request.encrypt)
        des.Encrypt(false);
    else
        des.Decrypt(false);
    temporary.Commit();
    return des.IVector();
}

}  // namespace

int RunDesFile(const std::vector<std::string>& args, CliStreams& io) {
    DesFileRequest request;
    int exitCode = kExitOk;
    if (!ReadRequest(args, io, request, exitCode)) return exitCode;

    if (!request.quiet) io.err << kLegacyDesWarning << "\n";
    if (SameFile(request.input, request.output))
        return Failure(io, kCommand, request.output + ": is the input file; choose another output");
    if (!CheckInput(io, request.input)) return kExitFailure;

    std::string usedIv;
    try {
        usedIv = RunEngine(request);
    } catch (const std::exception& e) {
        // A std::system_error's text ends in the system's reason.
        return Failure(io, kCommand, request.input + " -> " + request.output + ": " + e.what());
    }
    if (request.mode != ECBMode && request.iv.empty())
        io.err << "IV: " << BytesToHex(usedIv) << "\n";
    return kExitOk;
}

}  // namespace keymint
