// SPDX-License-Identifier: Apache-2.0
#include "cli/DukptMac.h"

#include "cli/CliInput.h"
#include "cli/DukptFrame.h"
#include "codecs/TextReading.h"
#include "codecs/UTHHexUtilities.h"

namespace keymint {

// Computes the MAC of one message under the MAC key of the KSN's counter and writes it in the
// chosen format. PrepareDukpt runs first, because the default algorithm and the longest length
// allowed both come from the loaded state. The options are checked before the message is taken, so
// a wrong --length ends the command without reading the message.
int RunDukptMac(const std::vector<std::string>& args, CliStreams& io) {
    const CommandShape shape = DukptShape(
        "dukpt mac",
        {{"--response", false}, {"--algorithm", true}, {"--length", true}, {"--hex", false}}, 1);
    DukptRequest request;
    TDukpt dukpt;
    int exitCode = kExitOk;
    if (!PrepareDukpt(shape, args, io, request, dukpt, exitCode)) return exitCode;
    const auto& parsed = request.parsed;
    DukptMacAlgorithm algorithm = DefaultDukptMacAlgorithm(dukpt.Scheme());
    if (const auto it = parsed.values.find("--algorithm");
        it != parsed.values.end() && !DukptMacAlgorithmFromName(it->second, algorithm))
        return UsageError(io, shape, "--algorithm takes retail or cmac");
    std::size_t length = dukpt.WorkingBlockSize();
    if (const auto it = parsed.values.find("--length"); it != parsed.values.end()) {
        const std::string& value = it->second;
        const bool digits = !value.empty() && value.size() <= 2 && AllDigits(value);
        // Two digits at most keep std::stoul from throwing. Other text becomes 0 and fails the
        // range check, so "abc", "100" and "3" all get the same message.
        length = digits ? std::stoul(value) : 0;
        if (length < 4 || length > dukpt.WorkingBlockSize())
            return UsageError(
                io, shape,
                "--length takes a number from 4 to " + std::to_string(dukpt.WorkingBlockSize()));
    }
    std::string text;
    if (!TextArgument(parsed.positionals, 0, io, kMaxDukptDataText, text))
        return Failure(
            io, shape.name,
            "message: more than " + std::to_string(kMaxDukptDataText) + " bytes on standard input");
    // Without --hex the text's own bytes are the message. No line end is dropped here, unlike in
    // dukpt pin, so one that came with the text is covered by the MAC.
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
    WriteDukptBytes(io, parsed, mac);
    return kExitOk;
}

}  // namespace keymint
