// SPDX-License-Identifier: Apache-2.0
#pragma once

// How the command line reads hex and Base64 text: strictly by default, or,
// with --lenient, exactly as the window reads it.
//
// Strict hex: pairs of hex digits in either case; blanks, tabs, line breaks,
// ":" and "-" may stand between pairs (and before the first and after the
// last). Any other character, or a digit without its partner, is a fault.
// Strict Base64: the alphabet and "=" padding of RFC 4648 in groups of four;
// blanks, tabs and line breaks may stand anywhere; after the padding only
// they may follow. Bits below the last whole byte need not be zero.
// Lenient hex is HexToBytes; lenient Base64 is TUTBase64::Decode, which
// keeps the bytes decoded before its first fault.
//
// Problems name the place ("character 7 ('G') is not a hex digit"), never
// the digits read, so that they may describe a key.

#include <cstdint>
#include <string>

namespace keymint {

enum class TextReading : std::uint8_t { Strict, Lenient };

// True with the bytes of the whole text. False with a one-line problem on a
// fault; bytes is then empty, except in lenient Base64 reading, where it
// keeps what the window shows: the bytes decoded before the fault.
bool ReadHexText(const std::string& text, TextReading reading, std::string& bytes,
                 std::string& problem);
bool ReadBase64Text(const std::string& text, TextReading reading, std::string& bytes,
                    std::string& problem);

// "character 7 ('G')" for a printable character, "character 7 (byte 0x07)"
// for any other; position counts from 1.
std::string DescribeCharacter(std::uint64_t position, char c);

// The one-line description of a TUTBase64::Decode result code other than 0.
std::string Base64FaultText(std::uint8_t code);

}  // namespace keymint
