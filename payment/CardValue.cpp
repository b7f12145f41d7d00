// SPDX-License-Identifier: Apache-2.0
#include "payment/CardValue.h"

#include <algorithm>

#include "cipher/SecureWipe.h"

namespace keymint {

// Gives the card and PIN value calculations their common parts: wording for kinds and faults,
// digit checks, conversion between bytes and hex digits, and the wiping of results. A calculation
// typically packs its digits into a block, enciphers it, spells the output as nibbles and
// decimalises those. The conversion helpers do not check their input, so callers validate lengths
// and digits first. Nothing here keeps state between calls.
const char* CardValueName(CardValueKind kind) {
    switch (kind) {
        case CardValueKind::Cvv:
            return "CVV";
        case CardValueKind::Cvv2:
            return "CVV2";
        case CardValueKind::Icvv:
            return "iCVV";
        case CardValueKind::Pvv:
            return "PVV";
        case CardValueKind::Ibm3624Offset:
            return "IBM 3624 offset";
        case CardValueKind::Ibm3624Pin:
            return "PIN";
        case CardValueKind::Cvc3:
            return "CVC3";
    }
    // Reached only by a value outside the enumerators, since the switch returns for each of them.
    return "";
}

const char* CardValueFaultText(CardValueFault fault) {
    switch (fault) {
        case CardValueFault::None:
            return "";
        case CardValueFault::KeyLength:
            return "a double-length key has 16";
        case CardValueFault::PanDigits:
            return "a PAN has 12 to 19 digits";
        case CardValueFault::ExpiryDigits:
            return "an expiry date has 4 digits";
        case CardValueFault::ServiceCode:
            return "a service code has 3 digits";
        case CardValueFault::ValueDigits:
            return "a CVV has 1 to 16 digits";
        case CardValueFault::Pvki:
            return "a PVKI is one digit";
        case CardValueFault::PvvPin:
            return "a PVV is made from a PIN of 4 digits";
        case CardValueFault::Ibm3624Pin:
            return "a PIN and its offset have 4 to 12 digits";
        case CardValueFault::Table:
            return "a decimalisation table has 16 digits";
        case CardValueFault::PanRange:
            return "the validation data is 1 to 16 digits within the PAN";
        case CardValueFault::Pad:
            return "the pad is one hex digit";
        case CardValueFault::TrackEmpty:
            return "the track data is empty";
        case CardValueFault::AtcLength:
            return "an ATC has 2 bytes";
        case CardValueFault::UnLength:
            return "an unpredictable number has 4 bytes";
        case CardValueFault::VerifyDigits:
            return "the value to verify has as many digits as the value computed";
    }
    return "";
}

// The strings are wiped before the vector is cleared, because clear() frees them without
// overwriting their contents. Labels and notes are not wiped, so a secret must not be put in
// either.
void CardValueResult::Wipe() {
    SecureWipe(value);
    for (CardValueStep& step : steps) {
        SecureWipe(step.bytes);
        SecureWipe(step.text);
    }
    steps.clear();
}

std::string CardValueMismatchText(CardValueKind kind, const std::string& expected,
                                  const std::string& computed) {
    const std::string head = std::string("the ") + CardValueName(kind) + " does not verify";
    if (kind == CardValueKind::Ibm3624Pin) return head;
    return head + ": expected " + expected + ", computed " + computed;
}

// Both bounds are inclusive, and equal bounds demand an exact length. Empty text passes only when
// min is 0. The range test accepts ASCII digits only, whatever the locale.
bool IsDigits(const std::string& text, std::size_t min, std::size_t max) {
    return text.size() >= min && text.size() <= max &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A wrong length is a fault in the input, not a failed verification: "0171" against a 3-digit
// value gives VerifyDigits and is never compared.
CardValueFault CheckVerifyValue(const std::string& given, std::size_t length) {
    return IsDigits(given, length, length) ? CardValueFault::None : CardValueFault::VerifyDigits;
}

std::string BlockNibbles(const std::string& block) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string nibbles;
    for (const char c : block) {
        // Where char is signed, a byte such as 0xD7 would be negative and index outside kHex. As
        // unsigned it splits into 13 and 7, giving "D7".
        const auto byte = static_cast<unsigned char>(c);
        nibbles += kHex[byte >> 4];
        nibbles += kHex[byte & 0x0F];
    }
    return nibbles;
}

std::string PackNibbles(const std::string& hexDigits) {
    // Right for 0-9 and A-F only. A lower-case 'a' would come out as 42 instead of 10 and spill
    // into the neighbouring nibble.
    const auto value = [](char c) { return c <= '9' ? c - '0' : c - 'A' + 10; };
    // Two digits make one byte, so the last digit of an odd count is dropped.
    std::string block(hexDigits.size() / 2, '\0');
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<char>((value(hexDigits[2 * i]) << 4) | value(hexDigits[2 * i + 1]));
    return block;
}

// The block is taken by value, so the caller's string survives and can still be shown as a step.
// It must hold at least one cipher block, as the length is not checked here.
std::string EncipherBlock(BlockCipher& cipher, std::string block) {
    cipher.Encipher(reinterpret_cast<std::uint8_t*>(block.data()));
    return block;
}

// Two passes keep the decimal digits ahead of the converted letters: "A1F3" gives "13" and then
// "05", so "1305". For upper-case hex the result is as long as the input, 16 digits for an 8-byte
// block.
std::string DecimaliseDigitsFirst(const std::string& hexDigits) {
    std::string digits;
    for (const char c : hexDigits)
        if (c >= '0' && c <= '9') digits += c;
    for (const char c : hexDigits)
        if (c >= 'A' && c <= 'F') digits += static_cast<char>('0' + (c - 'A'));
    return digits;
}

CardValueStep KeyStep(const std::string& label, const std::string& key, KcvMethod method) {
    std::string kcv;
    KeyCheckValue(KeyType::Tdes, method, key, kDefaultKcvLength, kcv);
    // The check value goes in bytes, so it is shown as hex, and text stays empty. revealsPin keeps
    // its default of false.
    return {label + " KCV", kcv, "", KcvMethodName(method)};
}

}  // namespace keymint
