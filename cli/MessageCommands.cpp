#include "cli/MessageCommands.h"

#include <array>
#include <utility>

#include "cli/CliCommandFrame.h"
#include "cli/CliInput.h"
#include "codecs/UTHHexUtilities.h"
#include "ep2/SECep2Security.h"

namespace keymint {

namespace {

constexpr int kPlainKey = -1;

// The "Use key" choice of the window: the plain key or one variant index.
constexpr std::array<std::pair<const char*, int>, 6> kKeyChoices = {{
    {"plain", kPlainKey},
    {"tc", 0},
    {"mac-send", 1},
    {"mac-receive", 2},
    {"encryption", 3},
    {"pin", 4},
}};

bool FindKeyChoice(const std::string& name, int& index) {
    for (const auto& [choiceName, choiceIndex] : kKeyChoices) {
        if (name == choiceName) {
            index = choiceIndex;
            return true;
        }
    }
    return false;
}

// As the window does it: a variant that cannot be formed is empty, so the
// cipher operation then reports its own key-length error (2 or 9).
std::string SelectedKey(TSECep2Security& security, const std::string& key, int index) {
    if (index == kPlainKey) return key;
    std::string variant;
    security.KeyVariant(index, key, variant);
    return variant;
}

const std::vector<KnownOption> kCommonOptions = {{"--use", true}, {"--no-padding", false}};

std::vector<KnownOption> WithCommon(std::vector<KnownOption> own) {
    own.insert(own.end(), kCommonOptions.begin(), kCommonOptions.end());
    return own;
}

bool ReadKeyChoice(const ParsedArguments& parsed, int& index) {
    auto it = parsed.values.find("--use");
    if (it == parsed.values.end()) {
        index = kPlainKey;
        return true;
    }
    return FindKeyChoice(it->second, index);
}

const char kBadKeyChoice[] = "--use takes plain, tc, mac-send, mac-receive, encryption or pin";

}  // namespace

int RunEncrypt(const std::vector<std::string>& args, CliStreams& io) {
    ParsedArguments parsed;
    int exitCode = kExitOk;
    if (!PrepareCommand({"encrypt", WithCommon({{"--hex", false}}), 1, 2}, args, io, parsed,
                        exitCode))
        return exitCode;
    int keyIndex = kPlainKey;
    if (!ReadKeyChoice(parsed, keyIndex)) return UsageError(io, "encrypt", kBadKeyChoice);

    const std::string text = TextArgument(parsed.positionals, 1, io.in);
    const std::string message = parsed.flags.count("--hex") ? HexToBytes(text) : text;
    TSECep2Security security(0);
    const std::string key = SelectedKey(security, HexToBytes(parsed.positionals[0]), keyIndex);
    std::string cipherText;
    const std::int32_t error =
        security.Encrypt3DES(message, key, !parsed.flags.count("--no-padding"), cipherText);
    if (error != 0) {
        io.err << "Error " << error << "\n";
        return kExitFailure;
    }
    io.out << BytesToHex(cipherText) << "\n";
    return kExitOk;
}

int RunDecrypt(const std::vector<std::string>& args, CliStreams& io) {
    ParsedArguments parsed;
    int exitCode = kExitOk;
    if (!PrepareCommand({"decrypt", WithCommon({{"--text", false}}), 1, 2}, args, io, parsed,
                        exitCode))
        return exitCode;
    int keyIndex = kPlainKey;
    if (!ReadKeyChoice(parsed, keyIndex)) return UsageError(io, "decrypt", kBadKeyChoice);

    const std::string cipherText = HexToBytes(TextArgument(parsed.positionals, 1, io.in));
    TSECep2Security security(0);
    const std::string key = SelectedKey(security, HexToBytes(parsed.positionals[0]), keyIndex);
    std::string message;
    const std::int32_t error =
        security.Decrypt3DES(cipherText, key, !parsed.flags.count("--no-padding"), message);
    if (error != 0) {
        io.err << "Error " << error << "\n";
        return kExitFailure;
    }
    if (parsed.flags.count("--text"))
        io.out << message;
    else
        io.out << BytesToHex(message) << "\n";
    return kExitOk;
}

}  // namespace keymint
