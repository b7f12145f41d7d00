// SPDX-License-Identifier: Apache-2.0
#pragma once

// The ep2 operations on keys and messages: session key variants, and
// two-key Triple-DES CBC (zero IV) with "$80" padding.
//
// Every operation returns an error number: 0 for success, otherwise the
// error base plus one of these codes:
//    1  KeyVariant: variant index outside 0..4
//    2  KeyVariant, Encrypt3DES: key not exactly 16 bytes
//    7  Encrypt3DES: padded message longer than 248 bytes
//    9  Decrypt3DES: key not exactly 16 bytes
//   10  Decrypt3DES: cipher text length not a multiple of 8
// Wrong keys, damaged cipher texts and bad padding are not detected.

#include <cstdint>
#include <string>

namespace keymint {

class TSECep2Security {
public:
    explicit TSECep2Security(std::int32_t errorBase);

    // variant = key XOR the index's 16-bit mask, high byte first, eight times
    // over. Empties variant before any test; a wrong key length wins over a
    // wrong index.
    std::int32_t KeyVariant(std::int32_t index, std::string key, std::string& variant);

    // Pads with 0x80 and zero bytes (always when mandatoryPadding is set,
    // otherwise only to fill a partial block) and encrypts E_K1 D_K2 E_K1 in
    // CBC mode. cipherText is written only on success.
    std::int32_t Encrypt3DES(std::string message, std::string key, bool mandatoryPadding,
                             std::string& cipherText);

    // Decrypts, then with mandatoryPadding drops the last 0x80 and everything
    // after it (the whole plain text when there is none). Empties message
    // before any test.
    std::int32_t Decrypt3DES(std::string cipherText, std::string key, bool mandatoryPadding,
                             std::string& message);

private:
    std::int32_t FErrorBase;
};

}  // namespace keymint
