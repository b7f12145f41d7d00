// SPDX-License-Identifier: Apache-2.0
#pragma once

// Key components and parity. A key is entered as two or three components
// held by different people; the key is their XOR. DES keys carry odd parity:
// the least significant bit of each byte makes the number of one bits in
// the byte odd (the cipher itself ignores that bit). AES keys have no parity
// bits: every bit is key.
//
// Keys and components are DES (8 bytes), Triple-DES (16 or 24) or AES (16,
// 24 or 32). Where no type is named it follows from the length: 8 DES, 16
// and 24 Triple-DES, 32 AES. Every operation returns an error number: 0 for
// success, otherwise the error base plus one of these codes; on an error the
// out-argument is left as it was:
//    1  Combine: not 2 or 3 components;  Generate: not 1 to 9 components
//    2  a key or component whose length fits no variant of its type
//    3  Combine: components of different lengths
//    4  parity asked of an AES key
//    5  Generate: the random source failed
// Checked in that order, the components from the first on.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cipher/SystemRandom.h"
#include "payment/BlockCipher.h"
#include "payment/KeyCheckValue.h"

namespace keymint {

struct TKeyCombination {
    std::string key;                           // the XOR of the components
    std::vector<std::string> partCheckValues;  // KCV of each component, in order
    std::string keyCheckValue;                 // KCV of the key
    KcvMethod kcvMethod = KcvMethod::Zeros;    // how the KCVs were computed

    TKeyCombination() = default;
    TKeyCombination(const TKeyCombination&) = delete;
    TKeyCombination& operator=(const TKeyCombination&) = delete;
    // Wipes the key.
    ~TKeyCombination();
};

// A generated key and the components whose XOR it is (one component: the
// key itself), with the check values of both.
struct TKeyGeneration {
    std::string key;
    std::vector<std::string> parts;
    std::vector<std::string> partCheckValues;
    std::string keyCheckValue;
    KcvMethod kcvMethod = KcvMethod::Zeros;

    TKeyGeneration() = default;
    TKeyGeneration(const TKeyGeneration&) = delete;
    TKeyGeneration& operator=(const TKeyGeneration&) = delete;
    // Wipes the key and the components.
    ~TKeyGeneration();
};

class TKeyParts {
public:
    explicit TKeyParts(std::int32_t errorBase);

    static constexpr std::size_t kMaxGeneratedParts = 9;

    // The combination's key is replaced (the old one wiped) only on success.
    // The type follows from the length; check values of 3 bytes by the
    // type's default method (zeros, or cmac for a 32-byte AES key).
    std::int32_t Combine(std::vector<std::string> parts, TKeyCombination& combination) const;

    // The same for keys of the type, with check values of kcvLength bytes
    // by the method (the length is the caller's to check: 1 up to the
    // block, see KeyCheckValue.h; a method that does not fit the type is
    // the caller's to refuse, such a check value comes out empty).
    std::int32_t Combine(KeyType type, KcvMethod method, std::size_t kcvLength,
                         std::vector<std::string> parts, TKeyCombination& combination) const;

    // evenBytes: the 0-based positions of the bytes with even parity, in
    // order; empty when every byte has odd parity.
    std::int32_t CheckParity(std::string key, std::vector<std::size_t>& evenBytes) const;
    std::int32_t CheckParity(KeyType type, std::string key,
                             std::vector<std::size_t>& evenBytes) const;

    // adjusted: the key with the least significant bit of every byte with
    // even parity flipped.
    std::int32_t AdjustParity(std::string key, std::string& adjusted) const;
    std::int32_t AdjustParity(KeyType type, std::string key, std::string& adjusted) const;

    // A random key of the type and length from random, with odd parity for
    // DES and Triple-DES, split into `parts` components (1 to 9): parts - 1
    // random ones (odd parity for DES and Triple-DES) and the last the XOR
    // of the key and the others. With an even number of components the last
    // one has even parity where the key has odd: the XOR of an even number
    // of odd-parity bytes is even. Check values of kcvLength bytes by the
    // method, as for Combine. The generation is replaced (the old one wiped)
    // only on success.
    std::int32_t Generate(KeyType type, std::size_t length, std::size_t parts, KcvMethod method,
                          std::size_t kcvLength, const TRandomSource& random,
                          TKeyGeneration& generation) const;

    // What went wrong, in a few words, for an error number this object
    // returned; empty for 0 and unknown numbers.
    std::string ErrorText(std::int32_t errorNumber) const;

private:
    std::int32_t FErrorBase;
};

}  // namespace keymint
