// SPDX-License-Identifier: Apache-2.0
#include "payment/PinVerification.h"

#include <algorithm>
#include <cctype>

#include "cipher/SecureWipe.h"
#include "payment/DesBlock.h"

namespace keymint {

namespace {

// Computes PIN check values under a PIN verification key: the PVV, the IBM 3624 offset of a PIN,
// and the PIN that belongs to an offset. Each computation checks its input, enciphers a block of
// 16 hex digits with Triple-DES, turns the result into decimal digits and uses the leading ones.
// For the PVV the PIN is part of the enciphered block; for IBM 3624 the block comes from the PAN
// and pad, and the PIN enters afterwards by digit arithmetic. The result, with a list of steps for
// display, is made in a local object and moved out at the end, so a fault leaves the caller's
// result as it was.
constexpr std::size_t kTspPanDigits = 11;
constexpr std::size_t kValidationDigits = 16;
// The largest count: four steps from Ibm3624Natural and three more from Ibm3624Pin. Ibm3624Offset
// adds two. A new step needs this raised, or the vector may grow and leave digits behind in freed
// memory.
constexpr std::size_t kIbm3624Steps = 7;

bool IsHexDigitChar(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// digits a (op) b, digit by digit, modulo 10; op +1 adds, -1 subtracts.
std::string DigitWise(const std::string& a, const std::string& b, int op) {
    std::string out(a.size(), '0');
    // b must be at least as long as a. The added 10 keeps a difference from going negative: 1 less
    // 4 is -3, which becomes 7. PIN 1234 less natural PIN 4821 gives 7413, and adding 7413 to 4821
    // gives 1234 again.
    for (std::size_t i = 0; i < a.size(); ++i)
        out[i] = static_cast<char>('0' + ((a[i] - '0') + op * (b[i] - '0') + 10) % 10);
    return out;
}

// The 3DES of the validation data and its decimalisation through the
// table, as steps after the key's; the 16 decimalised digits.
std::string Ibm3624Natural(const std::string& key, const Ibm3624Input& input,
                           const std::string& data, KcvMethod method,
                           std::vector<CardValueStep>& steps) {
    TripleDesBlock cipher(key);
    const std::string y = EncipherBlock(cipher, PackNibbles(data));
    std::string digits = BlockNibbles(y);
    // Uses each hex digit as an index from 0 to 15, so the table must have its 16 digits, as
    // CheckIbm3624Input ensures, and the letters must be capitals. With the table 0123456789012345
    // a C picks index 12, the digit 2.
    for (char& c : digits)
        c = input.table[static_cast<std::size_t>(c <= '9' ? c - '0' : c - 'A' + 10)];
    // Room for every step, pushed one by one: a vector that grows, or a list
    // that is copied, gives back copies of the digits a PIN follows from.
    steps.clear();
    steps.reserve(kIbm3624Steps);
    steps.push_back(KeyStep("PVK", key, method));
    steps.push_back({"validation data", "", data,
                     std::to_string(Ibm3624PanDigits(input)) + " PAN digits from digit " +
                         std::to_string(input.panOffset) + ", then the pad"});
    steps.push_back({"3DES", y, "", "the validation data enciphered under the PVK"});
    steps.push_back(
        {"decimalised", "", digits, "each hex digit through the table " + input.table, true});
    return digits;
}

// digits is the PIN or the offset, as both obey the same length rule. The validation data is
// worked out twice: once inside the input check for its faults, then here to hand it back.
CardValueFault CheckIbm3624(const std::string& key, const Ibm3624Input& input,
                            const std::string& digits, std::string& data) {
    if (key.size() != kCardKeyBytes) return CardValueFault::KeyLength;
    const CardValueFault fault = CheckIbm3624Input(input, digits);
    return fault != CardValueFault::None ? fault : Ibm3624ValidationData(input, data);
}

}  // namespace

// The PIN must have exactly as many digits as the PVV, so that PAN part, PVKI and PIN together
// fill the 16 digits of the block.
CardValueFault CheckPvvInput(const PvvInput& input, const std::string& pin) {
    if (!IsDigits(input.pan, kCardPanMinDigits, kCardPanMaxDigits))
        return CardValueFault::PanDigits;
    if (!IsDigits(input.pvki, 1, 1)) return CardValueFault::Pvki;
    if (!IsDigits(pin, kPvvDigits, kPvvDigits)) return CardValueFault::PvvPin;
    return CardValueFault::None;
}

// Needs no key. The validation data goes into a scratch string, since just its fault matters here,
// and PAN, range and pad faults are reported before those of the table and the digits.
CardValueFault CheckIbm3624Input(const Ibm3624Input& input, const std::string& digits) {
    std::string data;
    const CardValueFault fault = Ibm3624ValidationData(input, data);
    if (fault != CardValueFault::None) return fault;
    if (!IsDigits(input.table, kValidationDigits, kValidationDigits)) return CardValueFault::Table;
    if (!IsDigits(digits, kPinMinDigits, kPinMaxDigits)) return CardValueFault::Ibm3624Pin;
    return CardValueFault::None;
}

CardValueFault ComputePvv(std::string key, const PvvInput& input, std::string pin, KcvMethod method,
                          CardValueResult& result) {
    WipeOnExit wipeKey(key);
    WipeOnExit wipePin(pin);
    if (key.size() != kCardKeyBytes) return CardValueFault::KeyLength;
    const CardValueFault fault = CheckPvvInput(input, pin);
    if (fault != CardValueFault::None) return fault;

    // For a 16-digit PAN the part starts at 4 and ends at 14, just before the check digit. The
    // earlier length check on the PAN keeps the subtraction from wrapping.
    const std::string panPart =
        input.pan.substr(input.pan.size() - 1 - kTspPanDigits, kTspPanDigits);
    std::string tsp = panPart + input.pvki + pin;
    WipeOnExit wipeTsp(tsp);
    std::string block = PackNibbles(tsp);
    WipeOnExit wipeBlock(block);
    TripleDesBlock cipher(key);
    const std::string y = EncipherBlock(cipher, block);
    // Decimal digits come first, so letters count when fewer than four are present. A result of
    // FEDCBA9AFEDCB7AA gives 9 and 7, then F as 5 and E as 4: PVV 9754.
    const std::string digits = DecimaliseDigitsFirst(BlockNibbles(y));

    CardValueResult made;
    made.value = digits.substr(0, kPvvDigits);
    // The steps are kept for display, so asterisks stand in the TSP where the PIN was.
    made.steps = {KeyStep("PVK", key, method),
                  {"TSP", "", panPart + input.pvki + std::string(kPvvDigits, '*'),
                   "the PAN's 11 digits before its check digit, the PVKI, the PIN, not shown"},
                  {"3DES", y, "", "the TSP enciphered under the PVK"},
                  {"decimalised", "", digits, "the digits 0-9 left to right, then A-F as 0-5"},
                  {"PVV", "", made.value, "the first 4 digits"}};
    result = std::move(made);
    return CardValueFault::None;
}

std::size_t Ibm3624PanDigits(const Ibm3624Input& input) {
    // An offset beyond the PAN gives 0 instead of wrapping to a huge count, as this may be called
    // on unchecked input.
    const std::size_t rest =
        input.pan.size() > input.panOffset ? input.pan.size() - input.panOffset : 0;
    // A length of 0 means as many digits as there are, up to 16: a 16-digit PAN from offset 4
    // gives 12. Any other length is returned unchecked; Ibm3624ValidationData tests it.
    return input.panLength == 0 ? std::min(rest, kValidationDigits) : input.panLength;
}

CardValueFault Ibm3624ValidationData(const Ibm3624Input& input, std::string& data) {
    if (!IsDigits(input.pan, kCardPanMinDigits, kCardPanMaxDigits))
        return CardValueFault::PanDigits;
    // Must come before the subtraction below, and ensures at least one PAN digit is left to use.
    if (input.panOffset >= input.pan.size()) return CardValueFault::PanRange;
    const std::size_t rest = input.pan.size() - input.panOffset;
    const std::size_t length = Ibm3624PanDigits(input);
    // Can fail just for a length given by the caller, since the automatic one is within both
    // limits.
    if (length > rest || length > kValidationDigits) return CardValueFault::PanRange;
    if (!IsHexDigitChar(input.pad)) return CardValueFault::Pad;
    data = input.pan.substr(input.panOffset, length);
    // Extends and cannot cut, as length is at most 16. With 12 PAN digits and pad f the data ends
    // in FFFF; the capital makes f and F give the same text.
    data.resize(kValidationDigits, static_cast<char>(std::toupper(input.pad)));
    return CardValueFault::None;
}

CardValueFault Ibm3624Offset(std::string key, const Ibm3624Input& input, std::string pin,
                             KcvMethod method, CardValueResult& result) {
    WipeOnExit wipeKey(key);
    WipeOnExit wipePin(pin);
    std::string data;
    const CardValueFault fault = CheckIbm3624(key, input, pin, data);
    if (fault != CardValueFault::None) return fault;
    CardValueResult made;
    std::string digits = Ibm3624Natural(key, input, data, method, made.steps);
    WipeOnExit wipeDigits(digits);
    // Cut to the PIN's length, as DigitWise pairs the two digit by digit.
    std::string natural = digits.substr(0, pin.size());
    WipeOnExit wipeNatural(natural);
    made.value = DigitWise(pin, natural, -1);
    made.steps.push_back({"natural PIN", "", natural,
                          "the first " + std::to_string(pin.size()) + " digits, as the PIN has",
                          true});
    made.steps.push_back(
        {"offset", "", made.value, "the PIN less the natural PIN, digit by digit, modulo 10"});
    result = std::move(made);
    return CardValueFault::None;
}

CardValueFault Ibm3624Pin(std::string key, const Ibm3624Input& input, const std::string& offset,
                          KcvMethod method, CardValueResult& result) {
    WipeOnExit wipeKey(key);
    std::string data;
    const CardValueFault fault = CheckIbm3624(key, input, offset, data);
    if (fault != CardValueFault::None) return fault;
    CardValueResult made;
    std::string digits = Ibm3624Natural(key, input, data, method, made.steps);
    WipeOnExit wipeDigits(digits);
    std::string natural = digits.substr(0, offset.size());
    WipeOnExit wipeNatural(natural);
    // The reverse of Ibm3624Offset: with the same key and input, the offset it made gives back the
    // same PIN. Any offset of valid form yields some PIN, so success here does not show that the
    // offset was right.
    made.value = DigitWise(natural, offset, 1);
    made.steps.push_back(
        {"natural PIN", "", natural,
         "the first " + std::to_string(offset.size()) + " digits, as the offset has", true});
    made.steps.push_back({"offset", "", offset, "given"});
    made.steps.push_back({"PIN", "", made.value,
                          "the natural PIN plus the offset, digit by digit, modulo 10", true});
    // The value moved out is the clear PIN, and some steps hold it or digits it follows from, so
    // the caller must look after the whole result.
    result = std::move(made);
    return CardValueFault::None;
}

}  // namespace keymint
