// SPDX-License-Identifier: Apache-2.0
#pragma once

// Text from standard input: whole but bounded for the commands that take a
// small text (keys, messages, cipher texts), in pieces for the conversions.

#include <istream>
#include <string>
#include <vector>

#include "cli/CliStreams.h"

namespace keymint {

// The most that a key, message or cipher text may take on standard input or
// in a key file: far more than any of them needs in any spelling, and small
// enough that a wrong input cannot fill the memory.
constexpr std::size_t kMaxKeyText = 4096;
constexpr std::size_t kMaxMessageText = 16384;

// Reads all of standard input into text, but never more than limit + 1
// bytes: false when it holds more than limit bytes (text is then cut). From
// io.inFd when there is one, through a wiped buffer (SecretInput.h); else
// from io.in.
bool ReadBounded(CliStreams& io, std::size_t limit, std::string& text);

// True when the text argument at index comes from standard input: it is
// missing or "-".
bool ReadsStandardInput(const std::vector<std::string>& positionals, std::size_t index);

// positionals[index] if present and not "-", else ReadBounded(io, limit).
bool TextArgument(const std::vector<std::string>& positionals, std::size_t index, CliStreams& io,
                  std::size_t limit, std::string& text);

// Drops the line end ("\n" or "\r\n") that standard input brings with a
// text read as one line: it is not part of the text.
void DropLineEnd(std::string& text);

// The next piece of at most pieceSize bytes; false at the end of in.
bool ReadPiece(std::istream& in, std::size_t pieceSize, std::string& piece);

}  // namespace keymint
