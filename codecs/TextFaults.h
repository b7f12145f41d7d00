// SPDX-License-Identifier: Apache-2.0
#pragma once

// How the readers of hex and Base64 text name what they found wrong.
// Problems name the place ("character 7 ('G') is not a hex digit"), never
// the digits read, so that they may describe a key.

#include <cstdint>
#include <string>
#include <string_view>

namespace keymint {

// "character 7 ('G')" for a printable character, "character 7 (byte 0x07)"
// for any other; position counts from 1.
std::string DescribeCharacter(std::uint64_t position, char c);

// Outside text (a file name, a field of a received block) as a message may
// quote it: printable ASCII as it is, every other byte as "\xHH", so that
// no control code reaches the terminal and every byte stays visible:
// "ab\x1B[2J" for "ab", ESC, "[2J".
std::string ShownText(std::string_view text);

// The one-line description of a TUTBase64::Decode result code other than 0.
std::string Base64FaultText(std::uint8_t code);

}  // namespace keymint
