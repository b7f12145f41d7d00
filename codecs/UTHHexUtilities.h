// SPDX-License-Identifier: Apache-2.0
#pragma once

// Hex text: written strictly ("0A FF 41", upper-case pairs, single blanks),
// read leniently (pairs of adjacent hex digits; everything else is skipped).

#include <string>
#include <string_view>

namespace keymint {

// The written form of the bytes: "00 FF" for the bytes 00 FF, "" for no bytes.
std::string BytesToHex(const std::string& bytes);

// The bytes of every pair of adjacent hex digits, scanned greedily from the
// left; pairing starts afresh after any other character, and a digit that
// does not stand in a pair is dropped ("41 4 243" gives 41 24). Never fails.
std::string HexToBytes(const std::string& text);

// True for 0-9, A-F and a-f only.
bool IsHexDigit(char c);

// True when every character is 0-9; true for the empty text, which callers
// that need a digit check by its length.
bool AllDigits(std::string_view text);

// 0..15 for a hex digit in either case; 0 for every other character.
int HexDigitValue(char c);

}  // namespace keymint
