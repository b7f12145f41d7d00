// SPDX-License-Identifier: Apache-2.0
#pragma once

// The CVC3 of a contactless magnetic-stripe transaction, by the Mastercard
// method, under the card's CVC3 key (KD, double-length, already derived):
//
//   MAC      ISO/IEC 9797-1 algorithm 3 (the retail MAC) under KD over the
//            track 1 or track 2 data template as given, padding method 2
//            (80 00 .., always added)
//   IVCVC3   the MAC's 2 rightmost bytes
//   block    IVCVC3 (2 bytes) || UN (4 bytes) || ATC (2 bytes)
//   CVC3     the 2 rightmost bytes of 3DES_KD(block) as a number, written
//            as 5 decimal digits with leading zeros (00000 to 65535)
//
// Failure contract: a fault returns its CardValueFault and leaves the
// result as it was; every copy of the key is wiped.

#include <cstddef>
#include <string>

#include "payment/CardValue.h"

namespace keymint {

inline constexpr std::size_t kCvc3Digits = 5;
inline constexpr std::size_t kCvc3AtcBytes = 2;
inline constexpr std::size_t kCvc3UnBytes = 4;

struct Cvc3Input {
    std::string track;  // the data template's bytes, not empty
    std::string atc;    // 2 bytes
    std::string un;     // 4 bytes
};

// The faults of the input alone (no key needed), in the order ComputeCvc3
// checks them after the key's length.
CardValueFault CheckCvc3Input(const Cvc3Input& input);

CardValueFault ComputeCvc3(std::string key, const Cvc3Input& input, KcvMethod method,
                           CardValueResult& result);

}  // namespace keymint
