// SPDX-License-Identifier: Apache-2.0
#include "cli/DukptData.h"

#include "cipher/SecureWipe.h"
#include "cli/CliInput.h"
#include "cli/DukptFrame.h"
#include "codecs/TextReading.h"

namespace keymint {

namespace {

// Encrypts or decrypts data in CBC mode with a data key of the KSN's counter. RunDukptData lets
// RunDukptGroup take off the word encrypt or decrypt and call RunData, which prepares the keys,
// reads the IV and the data, brings the data to whole blocks and writes the result. The keys come
// first because the working key's type fixes the block size that the IV, the padding and the
// length check depend on.
int RunData(bool encrypt, const std::vector<std::string>& args, CliStreams& io) {
    const CommandShape shape =
        encrypt
            ? DukptShape(
                  "dukpt data encrypt",
                  {{"--response", false}, {"--iv", true}, {"--text", false}, {"--padding", true}},
                  1)
            : DukptShape("dukpt data decrypt", {{"--response", false}, {"--iv", true}}, 1);
    DukptRequest request;
    TDukpt dukpt;
    int exitCode = kExitOk;
    if (!PrepareDukpt(shape, args, io, request, dukpt, exitCode)) return exitCode;
    const auto& parsed = request.parsed;
    const std::size_t blockSize = dukpt.WorkingBlockSize();
    // Zeros are the default IV, as long as one block of the working key's cipher.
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
    // Only the encrypt shape lists --padding and --text, so decryption keeps false here and reads
    // its data as hex.
    bool zeroPadding = false;
    if (const auto it = parsed.values.find("--padding"); it != parsed.values.end()) {
        if (it->second != "none" && it->second != "zeros")
            return UsageError(io, shape, "--padding takes none or zeros");
        zeroPadding = it->second == "zeros";
    }
    std::string text;
    WipeOnExit wipeText(text);
    if (!TextArgument(parsed.positionals, 0, io, kMaxDukptDataText, text))
        return Failure(
            io, shape.name,
            "data: more than " + std::to_string(kMaxDukptDataText) + " bytes on standard input");
    std::string data;
    WipeOnExit wipeData(data);
    if (parsed.flags.count("--text")) {
        data = text;
    } else {
        std::string problem;
        if (!ReadHexText(text, ReadingOf(parsed), data, problem))
            return Failure(io, shape.name, "data: " + problem);
    }
    // Rounds up to whole blocks: with blocks of 16, 13 bytes become (13 + 15) / 16 * 16 = 16,
    // while 16 stay 16 and 0 stay 0. The zeros carry no mark of their number, so decryption prints
    // them with the data.
    if (zeroPadding) data.resize((data.size() + blockSize - 1) / blockSize * blockSize, '\0');
    if (data.size() % blockSize != 0)
        return Failure(io, shape.name,
                       "data: " + ByteCount(data.size()) + ", not whole blocks of " +
                           std::to_string(blockSize) + " bytes");
    std::string result;
    WipeOnExit wipeResult(result);
    const bool response = parsed.flags.count("--response") != 0;
    const DukptError error = encrypt ? dukpt.EncryptData(response, iv, data, result)
                                     : dukpt.DecryptData(response, iv, data, result);
    if (error != DukptError::None) return Failure(io, shape.name, DukptErrorText(error));
    WriteDukptBytes(io, parsed, result);
    return kExitOk;
}

}  // namespace

int RunDukptData(const std::vector<std::string>& args, CliStreams& io) {
    return RunDukptGroup("dukpt data", RunData, args, io);
}
}  // namespace keymint
