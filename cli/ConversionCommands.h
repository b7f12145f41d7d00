#pragma once

// The window's four conversions: hex-to-base64, base64-to-hex, ascii-to-hex
// and hex-to-ascii. args are the arguments after the command name.

#include <cstdint>
#include <string>
#include <vector>

#include "cli/CliStreams.h"

namespace keymint {

int RunHexToBase64(const std::vector<std::string>& args, CliStreams& io);
int RunBase64ToHex(const std::vector<std::string>& args, CliStreams& io);
int RunAsciiToHex(const std::vector<std::string>& args, CliStreams& io);
int RunHexToAscii(const std::vector<std::string>& args, CliStreams& io);

// The one-line description of a Decode result code other than 0.
std::string Base64FaultText(std::uint8_t code);

}  // namespace keymint
