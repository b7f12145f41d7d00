// SPDX-License-Identifier: Apache-2.0
#pragma once

// How the workbench reads what is typed into its fields: with the command
// line's strict rules, never as the main window's lenient hex reading.
//   Hex     pairs of hex digits in either case; blanks, tabs, line breaks,
//           ":" and "-" may stand between pairs. Any other character, or a
//           digit without its partner, is a fault.
//   Digits  decimal digits (a PIN, a PAN); blanks may stand anywhere and
//           are dropped: "4111 1111 1111 1111" is 16 digits.
//   Text    the field's bytes as they are; never a fault.
// A problem names the place and the character ("character 7 ('G') is not a
// hex digit"), never the digits read, as the text may be a key or a PIN.

#include <cstdint>
#include <string>

namespace keymint {

enum class TFieldReading : std::uint8_t { Hex, Digits, Text };

// True with the value of the whole text. False with a one-line problem;
// value is then empty.
bool ReadFieldText(TFieldReading reading, const std::string& text, std::string& value,
                   std::string& problem);

}  // namespace keymint
