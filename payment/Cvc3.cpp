// SPDX-License-Identifier: Apache-2.0
#include "payment/Cvc3.h"

#include "cipher/SecureWipe.h"
#include "payment/DesBlock.h"
#include "payment/Mac.h"

namespace keymint {

namespace {

// Computes a CVC3 from track data, an ATC and an unpredictable number. The track data is reduced
// to a MAC, whose last two bytes join the other two inputs in a single block; enciphering that
// block gives the number. Key length and input are checked before any cipher work, and the result
// is replaced only at the end.
constexpr std::size_t kIvcvc3Bytes = 2;

// Two bytes give at most 65535, so the count of padding zeros cannot go below 0. Bytes 01 2C make
// 300, written "00300".
std::string Cvc3Number(const std::string& block) {
    const auto high = static_cast<unsigned char>(block[block.size() - 2]);
    const auto low = static_cast<unsigned char>(block[block.size() - 1]);
    std::string digits = std::to_string((high << 8) | low);
    return std::string(kCvc3Digits - digits.size(), '0') + digits;
}

}  // namespace

CardValueFault CheckCvc3Input(const Cvc3Input& input) {
    if (input.track.empty()) return CardValueFault::TrackEmpty;
    if (input.atc.size() != kCvc3AtcBytes) return CardValueFault::AtcLength;
    if (input.un.size() != kCvc3UnBytes) return CardValueFault::UnLength;
    return CardValueFault::None;
}

CardValueFault ComputeCvc3(std::string key, const Cvc3Input& input, KcvMethod method,
                           CardValueResult& result) {
    // Set up before the first check, so this function's copy of the key is wiped on the early
    // returns too.
    WipeOnExit wipeKey(key);
    if (key.size() != kCardKeyBytes) return CardValueFault::KeyLength;
    const CardValueFault fault = CheckCvc3Input(input);
    if (fault != CardValueFault::None) return fault;

    std::string mac;
    if (TMac(0).Compute(RetailMacAlgorithm, BitPadding, KeyType::Tdes, key, input.track,
                        TMac::kMaxLength, mac) != 0)
        return CardValueFault::KeyLength;
    const std::string ivcvc3 = mac.substr(mac.size() - kIvcvc3Bytes);
    // 2 + 4 + 2 bytes make exactly one 8-byte DES block, which the length checks on UN and ATC
    // guarantee.
    const std::string block = ivcvc3 + input.un + input.atc;
    TripleDesBlock cipher(key);
    const std::string y = EncipherBlock(cipher, block);

    // Built aside and moved into result last, so an exception on the way leaves the caller's
    // result unchanged.
    CardValueResult made;
    made.value = Cvc3Number(y);
    made.steps = {
        KeyStep("CVC3 key", key, method),
        {"track data", input.track, "", "as given"},
        {"MAC", mac, "", "ISO/IEC 9797-1 algorithm 3 over the track data, padding method 2"},
        {"IVCVC3", ivcvc3, "", "the MAC's 2 rightmost bytes"},
        {"block", block, "", "IVCVC3, UN, ATC"},
        {"3DES", y, "", "the block enciphered under the CVC3 key"},
        {"CVC3", "", made.value, "its 2 rightmost bytes as a number of 5 digits"}};
    result = std::move(made);
    return CardValueFault::None;
}

}  // namespace keymint
