#pragma once

// "des-file encrypt|decrypt --mode ecb|cbc|cfb --key HEX [--iv HEX] INPUT
// OUTPUT": the engine's file encryption with single DES, which the window
// does not offer. args are the arguments after the command name.

#include <string>
#include <vector>

#include "cli/CliStreams.h"

namespace keymint {

// The line that every des-file run prints on standard error first.
extern const char kLegacyDesWarning[];

int RunDesFile(const std::vector<std::string>& args, CliStreams& io);

}  // namespace keymint
