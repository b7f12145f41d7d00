// SPDX-License-Identifier: Apache-2.0
#pragma once

// The card verification value of the magnetic stripe (CVV), the one printed
// on the card (CVV2) and the one in the chip's track 2 (iCVV), by the
// method the card schemes share, under the CVK (key A || key B):
//
//   data     PAN || expiry || service code, zeros on the right to 32
//            digits, as two 8-byte blocks B1 B2 of BCD
//   X        DES_A(B1) xor B2
//   Y        DES_A(DES^-1_B(DES_A(X))), the two-key Triple-DES of X
//   digits   Y's 16 hex digits: the decimal ones left to right, then the
//            letters A..F as 0..5 left to right
//   CVV      the leftmost 3 (or --digits N) of them
//
// The expiry is taken in the order the issuer uses (YYMM or MMYY). CVV2 is
// the same over service code 000 and iCVV over 999, as issuers make them.
// Failure contract: a fault returns its CardValueFault and leaves the
// result as it was; every copy of the key is wiped.

#include <cstddef>
#include <string>

#include "payment/CardValue.h"

namespace keymint {

inline constexpr std::size_t kCvvDefaultDigits = 3;

// The service code a kind stands for: "000" for CVV2, "999" for iCVV;
// empty for Cvv (the code is given).
const char* CvvServiceCode(CardValueKind kind);

struct CvvInput {
    std::string pan;          // 12 to 19 digits
    std::string expiry;       // 4 digits
    std::string serviceCode;  // 3 digits
    std::size_t digits = kCvvDefaultDigits;
};

// The faults of the input alone (no key needed), in the order ComputeCvv
// checks them after the key's length.
CardValueFault CheckCvvInput(const CvvInput& input);

// The CVV with its steps (the CVK's check value by method first).
CardValueFault ComputeCvv(std::string key, const CvvInput& input, KcvMethod method,
                          CardValueResult& result);

}  // namespace keymint
