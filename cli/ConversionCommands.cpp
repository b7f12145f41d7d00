#include "cli/ConversionCommands.h"

#include "cli/CliCommandFrame.h"
#include "cli/CliInput.h"
#include "codecs/UTBase64.h"
#include "codecs/UTHHexUtilities.h"

namespace keymint {

namespace {

// Every conversion takes one optional text argument and no options.
bool PrepareConversion(const std::string& name, const std::vector<std::string>& args,
                       CliStreams& io, std::string& text, int& exitCode) {
    ParsedArguments parsed;
    if (!PrepareCommand({name, {}, 0, 1}, args, io, parsed, exitCode)) return false;
    text = TextArgument(parsed.positionals, 0, io.in);
    return true;
}

}  // namespace

std::string Base64FaultText(std::uint8_t code) {
    switch (code) {
        case 2:
            return "Base64 fault 2: \"=\" where a data character is required";
        case 3:
            return "Base64 fault 3: the length of the Base64 text is not a multiple of four";
        case 4:
            return "Base64 fault 4: \"=\" before the last group of four";
        case 5:
            return "Base64 fault 5: the third character of the last group is \"=\" but the "
                   "fourth is not";
        default:
            return "Base64 fault " + std::to_string(code);
    }
}

int RunHexToBase64(const std::vector<std::string>& args, CliStreams& io) {
    std::string text;
    int exitCode = kExitOk;
    if (!PrepareConversion("hex-to-base64", args, io, text, exitCode)) return exitCode;
    TUTBase64 base64;
    std::string encoded;
    base64.Encode(HexToBytes(text), encoded);  // always 0
    io.out << encoded << "\n";
    return kExitOk;
}

int RunBase64ToHex(const std::vector<std::string>& args, CliStreams& io) {
    std::string text;
    int exitCode = kExitOk;
    if (!PrepareConversion("base64-to-hex", args, io, text, exitCode)) return exitCode;
    TUTBase64 base64;
    std::string bytes;
    const std::uint8_t code = base64.Decode(text, bytes);
    // The bytes decoded before a fault are printed all the same, as the
    // window shows them.
    io.out << BytesToHex(bytes) << "\n";
    if (code != 0) return Failure(io, "base64-to-hex", Base64FaultText(code));
    return kExitOk;
}

int RunAsciiToHex(const std::vector<std::string>& args, CliStreams& io) {
    std::string text;
    int exitCode = kExitOk;
    if (!PrepareConversion("ascii-to-hex", args, io, text, exitCode)) return exitCode;
    io.out << BytesToHex(text) << "\n";
    return kExitOk;
}

int RunHexToAscii(const std::vector<std::string>& args, CliStreams& io) {
    std::string text;
    int exitCode = kExitOk;
    if (!PrepareConversion("hex-to-ascii", args, io, text, exitCode)) return exitCode;
    io.out << HexToBytes(text);
    return kExitOk;
}

}  // namespace keymint
