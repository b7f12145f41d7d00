// SPDX-License-Identifier: Apache-2.0
#pragma once

// "des-file encrypt|decrypt --mode ecb|cbc|cfb --key HEX [--iv HEX]
// [--max-bytes N] INPUT OUTPUT": the engine's file encryption with single
// DES, which the window does not offer. args are the arguments after the
// command name.
//
// INPUT is opened once, and that descriptor serves the checks and the run.
// OUTPUT is written as cli/OutputTarget.h says for its kind. INPUT or OUTPUT
// "-" is the process's standard input or output, descriptor 0 or 1, not
// io.in or io.out: the engine reads and writes descriptors. Status 1 for a
// file error and for an input longer than --max-bytes; a signal that ends a
// run removes the temporary file first.

#include <string>
#include <vector>

#include "cli/CliCommand.h"

namespace keymint {

extern const CliCommand kDesFileCommand;

// The line that every des-file run prints on standard error first.
extern const char kLegacyDesWarning[];

int RunDesFile(const std::vector<std::string>& args, CliStreams& io);

}  // namespace keymint
