// SPDX-License-Identifier: Apache-2.0
#pragma once

// The usage of keymint-cli emv, which its tlv, explain and dol subcommands
// print for --help too. A new subcommand: a synopsis line and its options
// here, one line in EmvCommand's list of subcommands.

namespace keymint {

extern const char kEmvUsage[];

}  // namespace keymint
