// SPDX-License-Identifier: Apache-2.0
#pragma once

// The card's objects that a cryptogram covers (payment/emv/CryptogramData.h),
// read from BER-TLV: objects in any order, inside templates or not. Each
// tag must be there with its length:
//   9F02 6, 9F03 6, 9F1A 2, 95 5, 5F2A 2, 9A 3, 9C 1, 9F37 4, 82 2, 9F36 2,
//   9F10 1 to 32.
// A tag found twice with the same value is read once; with two values it
// is a fault, as either could be the one the card signed.

#include <cstddef>
#include <cstdint>
#include <string>

#include "payment/emv/CryptogramData.h"
#include "payment/emv/Tlv.h"

namespace keymint {

enum class CardDataFault : std::uint8_t {
    None,
    Tlv,      // the TLV reader's fault: see report.tlv
    Missing,  // a tag is not there
    Length,   // a tag of the wrong length
    Twice,    // a tag with two different values
};

struct CardDataReport {
    CardDataFault fault = CardDataFault::None;
    std::uint32_t tag = 0;
    std::size_t size = 0;  // Length: the length found
    TlvReport tlv;
};

// Reads the objects of tlv into card. On a fault, card is left as it was.
CardDataFault ReadCardData(const std::string& tlv, CardData& card, CardDataReport& report);

// The fault in words: "missing tag 9F02 (Amount, Authorised (Numeric))",
// "tag 9F36 (Application Transaction Counter (ATC)) has 3 bytes, not 2".
// Empty for None.
std::string CardDataFaultText(const CardDataReport& report);

}  // namespace keymint
