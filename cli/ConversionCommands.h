// SPDX-License-Identifier: Apache-2.0
#pragma once

// The window's four conversions: hex-to-base64, base64-to-hex, ascii-to-hex
// and hex-to-ascii. args are the arguments after the command name.
//
// They stream: standard input is read and converted a piece at a time, so
// that memory stays small for any length of input. The output is the same
// as converting the whole text at once. A fault in strict reading stops the
// output at the end of the piece before the one that holds the fault (a
// fault found at the end of the text is in the last piece): what was
// written stays, no line end is added, one line on standard error names the
// fault and its place, and the exit status is 1. A text of one piece, an
// argument included, thus writes nothing on a fault.

#include <cstddef>
#include <string>
#include <vector>

#include "cli/CliCommand.h"

namespace keymint {

extern const CliCommand kHexToBase64Command;
extern const CliCommand kBase64ToHexCommand;
extern const CliCommand kAsciiToHexCommand;
extern const CliCommand kHexToAsciiCommand;

enum class Conversion : std::uint8_t { HexToBase64, Base64ToHex, AsciiToHex, HexToAscii };

constexpr std::size_t kConversionPiece = 64 * 1024;

// The conversion with pieces of pieceSize bytes of standard input.
int RunConversion(Conversion conversion, const std::vector<std::string>& args, CliStreams& io,
                  std::size_t pieceSize);

int RunHexToBase64(const std::vector<std::string>& args, CliStreams& io);
int RunBase64ToHex(const std::vector<std::string>& args, CliStreams& io);
int RunAsciiToHex(const std::vector<std::string>& args, CliStreams& io);
int RunHexToAscii(const std::vector<std::string>& args, CliStreams& io);

}  // namespace keymint
