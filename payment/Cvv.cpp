// SPDX-License-Identifier: Apache-2.0
#include "payment/Cvv.h"

#include "cipher/SecureWipe.h"
#include "payment/DesBlock.h"

namespace keymint {

namespace {

// Computes a card verification value from PAN, expiry and service code. The digits are packed into
// two 8-byte blocks; the first is enciphered under key A, XORed with the second, and enciphered
// again under both keys. The output is decimalised and cut to the length asked for. Intermediate
// blocks are kept as steps for display, and the result is replaced only when all of them are made.
constexpr std::size_t kCvvDataDigits = 32;
constexpr std::size_t kCvvBlockBytes = 8;

}  // namespace

CardValueFault CheckCvvInput(const CvvInput& input) {
    if (!IsDigits(input.pan, kCardPanMinDigits, kCardPanMaxDigits))
        return CardValueFault::PanDigits;
    if (!IsDigits(input.expiry, 4, 4)) return CardValueFault::ExpiryDigits;
    if (!IsDigits(input.serviceCode, 3, 3)) return CardValueFault::ServiceCode;
    // One enciphered 8-byte block has 16 nibbles and each becomes one digit, so no more than 16
    // can be supplied.
    if (input.digits < 1 || input.digits > 16) return CardValueFault::ValueDigits;
    return CardValueFault::None;
}

namespace {

// Runs over target's length, so with must be at least as long; both are 8 bytes here.
void XorBlock(std::string& target, const std::string& with) {
    for (std::size_t i = 0; i < target.size(); ++i) target[i] ^= with[i];
}

}  // namespace

const char* CvvServiceCode(CardValueKind kind) {
    switch (kind) {
        case CardValueKind::Cvv2:
            return "000";
        case CardValueKind::Icvv:
            return "999";
        default:
            return "";
    }
}

CardValueFault ComputeCvv(std::string key, const CvvInput& input, KcvMethod method,
                          CardValueResult& result) {
    WipeOnExit wipeKey(key);
    if (key.size() != kCardKeyBytes) return CardValueFault::KeyLength;
    const CardValueFault fault = CheckCvvInput(input);
    if (fault != CardValueFault::None) return fault;

    std::string data = input.pan + input.expiry + input.serviceCode;
    // The longest input is 19 + 4 + 3 = 26 digits, so this only pads and never cuts. A 16-digit
    // PAN makes 23 digits and gets 9 zeros.
    data.resize(kCvvDataDigits, '0');
    const std::string block = PackNibbles(data);
    const std::string b1 = block.substr(0, kCvvBlockBytes);
    const std::string b2 = block.substr(kCvvBlockBytes);

    // Offset 0 takes key A, the first 8 bytes, while the cipher below uses all 16.
    DesBlock keyA(key, 0);
    TripleDesBlock keyAB(key);
    std::string x = EncipherBlock(keyA, b1);
    // Saved because XorBlock changes x in place, and the "DES A" step shows the value from before
    // the XOR.
    const std::string firstPass = x;
    XorBlock(x, b2);
    const std::string y = EncipherBlock(keyAB, x);
    const std::string digits = DecimaliseDigitsFirst(BlockNibbles(y));

    CardValueResult made;
    made.value = digits.substr(0, input.digits);
    made.steps = {
        KeyStep("CVK", key, method),
        {"data", "", data, "PAN, expiry, service code, zeros to 32 digits"},
        {"block 1", b1, "", "the data's first 16 digits"},
        {"block 2", b2, "", "its last 16 digits"},
        {"DES A", firstPass, "", "block 1 enciphered under key A"},
        {"xor", x, "", "that xor block 2"},
        {"3DES A B", y, "", "that enciphered under key A, deciphered under B, enciphered under A"},
        {"decimalised", "", digits, "the digits 0-9 left to right, then A-F as 0-5"},
        {"CVV", "", made.value, "the leftmost " + std::to_string(input.digits) + " digits"},
    };
    result = std::move(made);
    return CardValueFault::None;
}

}  // namespace keymint
