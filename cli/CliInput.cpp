// SPDX-License-Identifier: Apache-2.0
#include "cli/CliInput.h"

#include "cli/SecretInput.h"

namespace keymint {

// Fetches a command's text from its argument or from standard input. TextArgument picks the source
// and bounds only the stream, never an argument; ReadPiece instead serves input of any length,
// called until it returns false.
bool ReadBounded(CliStreams& io, std::size_t limit, std::string& text) {
    if (io.inFd >= 0) return ReadSecret(io.inFd, limit, text);
    // The extra byte tells a full text from one too long: with limit 4096, 4096 bytes pass and
    // 4097 fail.
    text.assign(limit + 1, '\0');
    io.in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(io.in.gcount()));
    return text.size() <= limit;
}

bool ReadsStandardInput(const std::vector<std::string>& positionals, std::size_t index) {
    return index >= positionals.size() || positionals[index] == "-";
}

bool TextArgument(const std::vector<std::string>& positionals, std::size_t index, CliStreams& io,
                  std::size_t limit, std::string& text) {
    if (!ReadsStandardInput(positionals, index)) {
        text = positionals[index];
        return true;
    }
    return ReadBounded(io, limit, text);
}

void DropLineEnd(std::string& text) {
    // "\n" goes before "\r", so "AB\r\n" becomes "AB"; a second line end stays.
    if (!text.empty() && text.back() == '\n') text.pop_back();
    if (!text.empty() && text.back() == '\r') text.pop_back();
}

bool ReadPiece(std::istream& in, std::size_t pieceSize, std::string& piece) {
    piece.resize(pieceSize);
    in.read(piece.data(), static_cast<std::streamsize>(pieceSize));
    // A short last read still counts: 10 bytes in pieces of 4 give 4, 4, 2, then false.
    piece.resize(static_cast<std::size_t>(in.gcount()));
    return !piece.empty();
}

}  // namespace keymint
