// SPDX-License-Identifier: Apache-2.0
#pragma once

// keymint-cli emv ca-keys: the CA public keys offline data authentication
// starts from, the shipped table and the user's key file (--ca-keys), each
// with its checksum's verdict. The reading of --ca-keys is shared with
// emv oda.

#include <string>
#include <vector>

#include "cli/CliCommandFrame.h"
#include "payment/emv/CaKeys.h"

namespace keymint {

extern const char kEmvCaKeysUsage[];

int RunEmvCaKeys(const std::vector<std::string>& args, CliStreams& io);

// The shipped keys and those of --ca-keys FILE ("-": standard input). False
// after printing the line of the file at fault (exitCode 1). The notes
// (refused and replaced keys) go to standard error as warnings.
bool LoadCaKeysOption(const CommandShape& shape, const ParsedArguments& parsed, CliStreams& io,
                      CaKeySet& set, int& exitCode);

}  // namespace keymint
