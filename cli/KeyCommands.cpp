#include "cli/KeyCommands.h"

#include <array>

#include "cli/CliCommandFrame.h"
#include "codecs/UTHHexUtilities.h"
#include "payment/KeyCheckValue.h"
#include "ep2/SECep2Security.h"

namespace keymint {

namespace {

// Variant index and label, in the order of the window's variant fields.
constexpr std::array<const char*, 5> kVariantLabels = {"TC", "MAC Send", "MAC Receive",
                                                       "Encryption", "PIN"};

}  // namespace

int RunVariants(const std::vector<std::string>& args, CliStreams& io) {
    ParsedArguments parsed;
    int exitCode = kExitOk;
    if (!PrepareCommand({"variants", {}, 1, 1}, args, io, parsed, exitCode)) return exitCode;

    const std::string key = HexToBytes(parsed.positionals[0]);
    TSECep2Security security(0);
    std::array<std::string, kVariantLabels.size()> variants;
    for (std::size_t i = 0; i < variants.size(); ++i) {
        const std::int32_t error =
            security.KeyVariant(static_cast<std::int32_t>(i), key, variants[i]);
        if (error != 0) {
            io.err << "Error " << error << "\n";
            return kExitFailure;
        }
    }
    for (std::size_t i = 0; i < variants.size(); ++i)
        io.out << kVariantLabels[i] << ": " << BytesToHex(variants[i]) << "\n";
    return kExitOk;
}

int RunKcv(const std::vector<std::string>& args, CliStreams& io) {
    ParsedArguments parsed;
    int exitCode = kExitOk;
    if (!PrepareCommand({"kcv", {}, 1, 1}, args, io, parsed, exitCode)) return exitCode;

    const std::string key = HexToBytes(parsed.positionals[0]);
    std::string checkValue;
    if (!KeyCheckValue(key, checkValue))
        return Failure(io, "kcv",
                       "the key must be 8 or 16 bytes long, not " + std::to_string(key.size()));
    io.out << BytesToHex(checkValue) << "\n";
    return kExitOk;
}

}  // namespace keymint
