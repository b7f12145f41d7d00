// SPDX-License-Identifier: Apache-2.0
#pragma once

// Issuer application data (9F10) taken apart by the common formats. The
// card does not say which format it uses, so the first line always says
// how the format was chosen:
//   EMV CCD format A   32 bytes, byte 1 0F, byte 2 (the common core
//                      identifier) A in its high nibble
//   Visa format 2      32 bytes, byte 1 1F
//   Visa format 0/1/3  7 bytes, or 32 with byte 8 0F; byte 1 06
//   M/Chip             18 or 20 bytes
// Anything else is shown as one run of bytes with "no common format".

#include <string>
#include <vector>

#include "payment/emv/EmvBitLine.h"

namespace keymint {

enum class IadFormat : std::uint8_t { None, CcdA, Visa2, Visa013, MChip };

// The format the value is read as; reason says why ("by its length byte
// 0x1F").
IadFormat ChooseIadFormat(const std::string& value, std::string& reason);

// "EMV CCD format A", "Visa format 2", "Visa format 0/1/3", "M/Chip",
// "no common format".
const char* IadFormatText(IadFormat format);

// The choice, then each field. Never WrongLength: an unknown layout is
// shown whole.
EmvExplain ExplainIssuerApplicationData(const std::string& value, std::vector<EmvBitLine>& lines,
                                        std::string& problem);

}  // namespace keymint
