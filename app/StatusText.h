// SPDX-License-Identifier: Apache-2.0
#pragma once

// The words of the status bar: the chosen key, and what a command did. The
// memos and fields show what they always show; these texts only explain.
// All texts are UTF-8.

#include <cstddef>
#include <cstdint>
#include <string>

namespace keymint {

// "1 byte", "16 bytes".
std::string ByteCount(std::size_t count);

// The key chosen under "Use key" by its item's name and its bytes:
//   "Variant MAC Send · 16 bytes · KCV A0 84 78"
//   "Plain key · 15 bytes: a double-length key has 16"
std::string DescribeKey(const std::string& name, const std::string& key);

// What the hex reading dropped from a text beyond blanks, tabs and line
// breaks (other separators, and digits that stand in no pair), or "" when
// nothing else was dropped:
//   "; 2 characters skipped as no hex pair, the first 'G' at character 7"
std::string HexSkipNote(const std::string& text);

// The meaning of an error number of the cipher operations, given the length
// of the key and of the message or cipher text that was passed:
//   "Error 9: the selected key holds 15 bytes; a double-length key has 16"
std::string DescribeErrorNumber(std::int32_t error, std::size_t keyBytes, std::size_t inputBytes,
                                bool padding);

// A Base64 decoding that stopped at a fault (result code 2 to 5 of the
// codec), with the place of the fault in the text as typed:
//   "decoded only up to a fault, 1 byte kept: \"=\" at character 4 where data must stand"
std::string DescribeBase64Fault(const std::string& text, std::uint8_t code,
                                std::size_t decodedBytes);

}  // namespace keymint
