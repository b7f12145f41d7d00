// SPDX-License-Identifier: Apache-2.0
#pragma once

// What the card's and the PIN's verification values share (Cvv.h,
// PinVerification.h, Cvc3.h): their names, their faults in words, the
// steps that show how a value was made, the decimalisation of an
// enciphered block, and the line that says a value does not verify.
//
// Every value is made under a double-length Triple-DES key (16 bytes: key
// A, then key B). A step never holds a key or a PIN: keys appear as their
// check values, and the PIN's digits in a data block as '*'.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "payment/BlockCipherInterface.h"
#include "payment/KeyCheckValue.h"

namespace keymint {

inline constexpr std::size_t kCardKeyBytes = 16;
inline constexpr std::size_t kCardPanMinDigits = 12;
inline constexpr std::size_t kCardPanMaxDigits = 19;

enum class CardValueKind : std::uint8_t {
    Cvv,  // any service code
    Cvv2,
    Icvv,
    Pvv,
    Ibm3624Offset,
    Ibm3624Pin,
    Cvc3,
};

// "CVV", "CVV2", "iCVV", "PVV", "IBM 3624 offset", "PIN", "CVC3".
const char* CardValueName(CardValueKind kind);

enum class CardValueFault : std::uint8_t {
    None,
    KeyLength,     // a key that is not 16 bytes
    PanDigits,     // a PAN that is not 12 to 19 decimal digits
    ExpiryDigits,  // an expiry date that is not 4 digits
    ServiceCode,   // a service code that is not 3 digits
    ValueDigits,   // a CVV length outside 1..16
    Pvki,          // a PVKI that is not one digit
    PvvPin,        // a PIN for a PVV that is not 4 digits
    Ibm3624Pin,    // a PIN (or offset) that is not 4 to 12 digits
    Table,         // a decimalisation table that is not 16 digits
    PanRange,      // validation data past the PAN's end, or of 0 or more than 16 digits
    Pad,           // a pad that is not one hex digit
    TrackEmpty,    // no track data
    AtcLength,     // an ATC that is not 2 bytes
    UnLength,      // a UN that is not 4 bytes
    VerifyDigits,  // a value to verify that is not digits of the value's length
};

// The fault in a few words: "a PAN has 12 to 19 digits"; empty for None.
const char* CardValueFaultText(CardValueFault fault);

// One step of a value's making. bytes (shown as hex) when the step is a
// block, else text (digits, words); note says what it is.
struct CardValueStep {
    std::string label;
    std::string bytes;
    std::string text;
    std::string note;
    bool revealsPin = false;  // a PIN, or digits a PIN follows from with the offset
};

struct CardValueResult {
    std::string value;  // the digits (the PIN itself for Ibm3624Pin)
    std::vector<CardValueStep> steps;
    void Wipe();
};

// The one line of a value that does not verify: "the CVV does not verify:
// expected 171, computed 170". A PIN is never quoted: "the PIN does not
// verify".
std::string CardValueMismatchText(CardValueKind kind, const std::string& expected,
                                  const std::string& computed);

// The faults of a value given to verify: VerifyDigits unless it is digits,
// as many as the value has.
CardValueFault CheckVerifyValue(const std::string& given, std::size_t length);

// Whether text is all decimal digits, and its length within min..max.
bool IsDigits(const std::string& text, std::size_t min, std::size_t max);

// The nibbles of a block as its 2n hex digits, upper case; and back (an
// even count of upper-case hex digits).
std::string BlockNibbles(const std::string& block);
std::string PackNibbles(const std::string& hexDigits);

// The block enciphered in place by the cipher, returned.
std::string EncipherBlock(BlockCipher& cipher, std::string block);

// The decimalisation of the CVV and PVV methods: the hex digits' decimal
// digits left to right, then their letters A..F as 0..5, left to right.
std::string DecimaliseDigitsFirst(const std::string& hexDigits);

// The step that names a key by its check value: "CVK KCV: 08 D7 B4 (zeros)".
CardValueStep KeyStep(const std::string& label, const std::string& key, KcvMethod method);

}  // namespace keymint
