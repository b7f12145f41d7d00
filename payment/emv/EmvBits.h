// SPDX-License-Identifier: Apache-2.0
#pragma once

// The bit-coded and coded EMV elements in words, as EMV Books 3 and 4 word
// them: terminal verification results (95, and the issuer action codes
// 9F0D, 9F0E, 9F0F coded as it), transaction status information (9B),
// application interchange profile (82), application usage control (9F07),
// the CVM list (8E) and CVM results (9F34), terminal capabilities (9F33),
// additional terminal capabilities (9F40), cryptogram information data
// (9F27), terminal type (9F35), transaction type (9C), and the issuer
// application data (9F10, see EmvIad.h).

#include <cstdint>
#include <string>
#include <vector>

#include "payment/emv/EmvBitLine.h"

namespace keymint {

// Each set bit of a bit-coded element (a bit set to 0 says nothing), each
// field of a coded one. A value of a fixed-length element must have that
// length: "95 has 5 bytes, not 4".
EmvExplain ExplainEmvValue(std::uint32_t tag, const std::string& value,
                           std::vector<EmvBitLine>& lines, std::string& problem);

// True for the tags that ExplainEmvValue explains.
bool IsExplainedTag(std::uint32_t tag);

// The count of set bits in words, "no bit set", "1 bit set", "3 bits set":
// the short meaning of a bit-coded element.
std::string SetBitsText(const std::vector<EmvBitLine>& lines);

// "ARQC", "TC", "AAC": the cryptogram type of a cryptogram information data
// byte (9F27); "RFU" for the fourth.
std::string CryptogramTypeText(unsigned char cid);

// 9F35 and 9C in a few words: "attended, operated by the merchant, offline
// with online capability"; "goods and services".
std::string TerminalTypeText(unsigned char type);
std::string TransactionTypeText(unsigned char type);

}  // namespace keymint
