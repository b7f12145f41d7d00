// SPDX-License-Identifier: Apache-2.0
#include "cli/DukptPin.h"

#include "cipher/SecureWipe.h"
#include "cli/CliInput.h"
#include "cli/DukptFrame.h"
#include "codecs/TextReading.h"

namespace keymint {

namespace {

// Encrypts a PIN into a PIN block, or opens a block to its PIN, under the PIN key of the KSN's
// counter. RunDukptGroup picks the direction from the first argument and hands RunPin the rest.
// RunPin loads the key, settles the format and PAN, then takes the PIN or the block's hex from the
// argument or standard input; this bound limits that text in both directions.
constexpr std::size_t kMaxLineText = 256;

int RunPin(bool encrypt, const std::vector<std::string>& args, CliStreams& io) {
    const CommandShape shape = DukptShape(encrypt ? "dukpt pin encrypt" : "dukpt pin decrypt",
                                          {{"--pan", true}, {"--pin-format", true}}, 1);
    DukptRequest request;
    TDukpt dukpt;
    int exitCode = kExitOk;
    if (!PrepareDukpt(shape, args, io, request, dukpt, exitCode)) return exitCode;
    const auto& parsed = request.parsed;
    int format = dukpt.DefaultPinFormat();
    if (const auto it = parsed.values.find("--pin-format"); it != parsed.values.end()) {
        const std::string& value = it->second;
        // The size test comes first, as it rules out an empty value before value[0] is read: "04"
        // fails it, "2" fails the search, and "4" becomes '4' - '0' = 4.
        if (value.size() != 1 || std::string("0134").find(value[0]) == std::string::npos)
            return UsageError(io, shape, "--pin-format takes 0, 1, 3 or 4");
        format = value[0] - '0';
    }
    const bool panGiven = parsed.values.count("--pan") != 0;
    if (format == 1 && panGiven) return UsageError(io, shape, "--pan: format 1 takes no PAN");
    // Formats 0, 3 and 4 mix the PAN into the block, so neither direction can work without it.
    if (format != 1 && !panGiven)
        return UsageError(io, shape, "--pan: format " + std::to_string(format) + " needs the PAN");
    const std::string pan = panGiven ? parsed.values.at("--pan") : "";
    std::string text;
    // Set up before text is filled, so that each later return wipes the PIN it may hold.
    WipeOnExit wipeText(text);
    const bool fromStdin = ReadsStandardInput(parsed.positionals, 0);
    if (!TextArgument(parsed.positionals, 0, io, kMaxLineText, text))
        return Failure(io, shape.name, "too long on standard input");
    // A line end typed or piped after the PIN would otherwise count as one of its characters.
    if (fromStdin) DropLineEnd(text);

    if (encrypt) {
        std::string block;
        const DukptError error = dukpt.EncryptPin(format, text, pan, block);
        if (error != DukptError::None) return Failure(io, shape.name, DukptErrorText(error));
        WriteDukptBytes(io, parsed, block);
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

}  // namespace

int RunDukptPin(const std::vector<std::string>& args, CliStreams& io) {
    return RunDukptGroup("dukpt pin", RunPin, args, io);
}
}  // namespace keymint
