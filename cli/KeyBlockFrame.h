// SPDX-License-Identifier: Apache-2.0
#pragma once

// What the subcommands of keymint-cli key-block share: the usage, the
// options of the KBPK and its reading, and the block's text. Each
// subcommand is a unit of its own (KeyBlockInspect, KeyBlockUnwrap,
// KeyBlockWrap); KeyBlockReport words a block.

#include <string>
#include <vector>

#include "cli/CliArguments.h"
#include "cli/CliCommandFrame.h"
#include "cli/CliStreams.h"
#include "cli/KeyInput.h"

namespace keymint {

extern const char kKeyBlockUsage[];

// --kbpk, --kbpk-file and --kbpk-env.
const std::vector<KnownOption>& KbpkOptions();

std::vector<KnownOption> Joined(std::vector<KnownOption> a, const std::vector<KnownOption>& b);

// The block's text: BLOCK, or one line of standard input without its line
// end; false with exitCode when standard input holds more than any block.
bool ReadBlockText(const CommandShape& shape, const ParsedArguments& parsed, CliStreams& io,
                   std::string& block, int& exitCode);

// --expect-kcv against the KBPK's check value by the method of the KBPK's
// type as the version uses it (CheckExpectedKcv); the KBPK fits the version.
bool CheckKbpkKcv(const CommandShape& shape, const ParsedArguments& parsed, char version,
                  const std::string& kbpk, CliStreams& io, int& exitCode);

// The KBPK from --kbpk, --kbpk-file or --kbpk-env, as ReadKey reads a key.
bool ReadKbpk(const CommandShape& shape, ParsedArguments& parsed, CliStreams& io, std::string& kbpk,
              int& exitCode);
bool KbpkReadsStandardInput(const CommandShape& shape, const ParsedArguments& parsed);

}  // namespace keymint
