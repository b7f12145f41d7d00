// SPDX-License-Identifier: Apache-2.0
#pragma once

// How the readers of hex and Base64 text name what they found wrong.
// Problems name the place ("character 7 ('G') is not a hex digit"), never
// the digits read, so that they may describe a key.

#include <cstdint>
#include <string>

namespace keymint {

// "character 7 ('G')" for a printable character, "character 7 (byte 0x07)"
// for any other; position counts from 1.
std::string DescribeCharacter(std::uint64_t position, char c);

// The one-line description of a TUTBase64::Decode result code other than 0.
std::string Base64FaultText(std::uint8_t code);

}  // namespace keymint
