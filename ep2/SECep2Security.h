// SPDX-License-Identifier: Apache-2.0
#pragma once

// The ep2 operations on keys and messages: session key variants, and
// two-key Triple-DES CBC (zero IV) with "$80" padding.
//
// Every operation returns an error number: 0 for success, otherwise the
// error base plus one of the codes of TEp2Error. Wrong keys, damaged cipher
// texts and bad padding are not detected.

#include <cstddef>
#include <cstdint>
#include <string>

namespace keymint {

enum TEp2Error : std::int32_t {
    BadVariantIndexError = 1,    // KeyVariant: variant index outside 0..4
    EncryptKeyLengthError = 2,   // KeyVariant, Encrypt3DES: key not exactly 16 bytes
    MessageTooLongError = 7,     // Encrypt3DES: padded message longer than kLongestPaddedMessage
    DecryptKeyLengthError = 9,   // Decrypt3DES: key not exactly 16 bytes
    CipherTextLengthError = 10,  // Decrypt3DES: cipher text length not a multiple of 8
};

// The padded message lives in a counted buffer of at most 255 bytes, so the
// longest padded message is 31 blocks of 8.
constexpr std::size_t kLongestPaddedMessage = 248;

// The length Encrypt3DES pads a message of length bytes to: "$80" and zero
// bytes always with mandatory padding, otherwise only to fill a partial
// block. Beyond kLongestPaddedMessage Encrypt3DES refuses the message.
//   length 0: 8 | 0     length 7: 8 | 8     length 8: 16 | 8
constexpr std::size_t PaddedLength(std::size_t length, bool mandatoryPadding) {
    constexpr std::size_t block = 8;
    if (mandatoryPadding) return (length / block + 1) * block;
    return (length + block - 1) / block * block;
}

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
    // The same, telling also whether the padding was found: false when
    // mandatoryPadding is set and the plain text holds no 0x80, so that the
    // whole of it was dropped; true otherwise, and on an error.
    std::int32_t Decrypt3DES(std::string cipherText, std::string key, bool mandatoryPadding,
                             std::string& message, bool& paddingFound);

    // What went wrong, in a few words ("key is not 16 bytes"), for an error
    // number this object returned; empty for 0 and unknown numbers.
    std::string ErrorText(std::int32_t errorNumber) const;

private:
    std::int32_t FErrorBase;
};

}  // namespace keymint
