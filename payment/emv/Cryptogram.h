// SPDX-License-Identifier: Apache-2.0
#pragma once

// Application cryptograms and the issuer's answer to them, under the keys
// of payment/emv/EmvKeys.h:
//   ARQC (and TC, AAC)  ISO/IEC 9797-1 algorithm 3, the retail MAC, over the
//                       data padded by method 1 (zeros, none when the data
//                       fills its blocks) or 2 (80 00 .., always added: a
//                       whole block when the data fills its blocks); 8 bytes
//   ARPC method 1       3DES_K(ARQC xor (ARC || 00 00 00 00 00 00)); 8 bytes
//   ARPC method 2       the retail MAC, padding 2, over ARQC || CSU ||
//                       proprietary authentication data; its leftmost 4 bytes
// Failure contract: a fault returns its CryptogramFault and leaves the
// out-argument as it was.

#include <cstddef>
#include <cstdint>
#include <string>

#include "payment/Mac.h"

namespace keymint {

inline constexpr std::size_t kCryptogramBytes = 8;
inline constexpr std::size_t kArcBytes = 2;
inline constexpr std::size_t kCsuBytes = 4;
inline constexpr std::size_t kProprietaryMaxBytes = 8;
inline constexpr std::size_t kArpcMethod2Bytes = 4;

enum class CryptogramFault : std::uint8_t {
    None,
    KeyLength,          // a key that is not 16 bytes
    CryptogramLength,   // an ARQC that is not 8 bytes
    ArcLength,          // an ARC that is not 2 bytes
    CsuLength,          // a CSU that is not 4 bytes
    ProprietaryLength,  // proprietary data of more than 8 bytes
};

// "an ARQC has 8 bytes"; empty for None.
const char* CryptogramFaultText(CryptogramFault fault);

// The 8-byte cryptogram of data under the session key.
CryptogramFault ApplicationCryptogram(std::string sessionKey, const std::string& data,
                                      TMacPadding padding, std::string& cryptogram);

// The block that ARPC method 1 enciphers: ARQC xor (ARC || 00 ..); and the
// ARPC itself.
std::string ArpcMethod1Block(const std::string& arqc, const std::string& arc);
CryptogramFault ArpcMethod1(std::string key, const std::string& arqc, const std::string& arc,
                            std::string& arpc);

// The 4-byte ARPC of method 2 (proprietary data may be empty).
CryptogramFault ArpcMethod2(std::string key, const std::string& arqc, const std::string& csu,
                            const std::string& proprietary, std::string& arpc);

}  // namespace keymint
