// SPDX-License-Identifier: Apache-2.0
#pragma once

// Reads a whole hex or Base64 text at once, strictly or as the window does
// (see TextReadingMode.h for the rules and TextFaults.h for the problems).

#include <string>

#include "codecs/TextReadingMode.h"

namespace keymint {

// True with the bytes of the whole text. False with a one-line problem on a
// fault; bytes is then empty, except in lenient Base64 reading, where it
// keeps what the window shows: the bytes decoded before the fault. What
// bytes held before, and bytes decoded before a fault, are overwritten, as
// the text may be a key.
bool ReadHexText(const std::string& text, TextReading reading, std::string& bytes,
                 std::string& problem);
bool ReadBase64Text(const std::string& text, TextReading reading, std::string& bytes,
                    std::string& problem);

}  // namespace keymint
