// SPDX-License-Identifier: Apache-2.0
#pragma once

// How hex and Base64 text is read: strictly, or exactly as the window reads
// it.
//
// Strict hex: pairs of hex digits in either case; blanks, tabs, line breaks,
// ":" and "-" may stand between pairs (and before the first and after the
// last). Any other character, or a digit without its partner, is a fault.
// Strict Base64: the alphabet and "=" padding of RFC 4648 in groups of four;
// blanks, tabs and line breaks may stand anywhere; after the padding only
// they may follow. Bits below the last whole byte need not be zero.
// Lenient hex is HexToBytes; lenient Base64 is TUTBase64::Decode, which
// keeps the bytes decoded before its first fault.

#include <cstdint>

namespace keymint {

enum class TextReading : std::uint8_t { Strict, Lenient };

}  // namespace keymint
