// SPDX-License-Identifier: Apache-2.0
#pragma once

// Key components and parity. A key is entered as two or three components
// held by different people; the key is their XOR. DES keys carry odd parity:
// the least significant bit of each byte makes the number of one bits in
// the byte odd (the cipher itself ignores that bit).
//
// Keys and components are 8 or 16 bytes. Every operation returns an error
// number: 0 for success, otherwise the error base plus one of these codes;
// on an error the out-argument is left as it was:
//    1  Combine: not 2 or 3 components
//    2  a key or component that is not 8 or 16 bytes
//    3  Combine: components of different lengths
// Checked in that order, the components from the first on.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace keymint {

struct TKeyCombination {
    std::string key;                           // the XOR of the components
    std::vector<std::string> partCheckValues;  // 3-byte KCV of each component, in order
    std::string keyCheckValue;                 // 3-byte KCV of the key

    TKeyCombination() = default;
    TKeyCombination(const TKeyCombination&) = delete;
    TKeyCombination& operator=(const TKeyCombination&) = delete;
    // Wipes the key.
    ~TKeyCombination();
};

class TKeyParts {
public:
    explicit TKeyParts(std::int32_t errorBase);

    // The combination's key is replaced (the old one wiped) only on success.
    std::int32_t Combine(std::vector<std::string> parts, TKeyCombination& combination) const;

    // evenBytes: the 0-based positions of the bytes with even parity, in
    // order; empty when every byte has odd parity.
    std::int32_t CheckParity(std::string key, std::vector<std::size_t>& evenBytes) const;

    // adjusted: the key with the least significant bit of every byte with
    // even parity flipped.
    std::int32_t AdjustParity(std::string key, std::string& adjusted) const;

    // What went wrong, in a few words, for an error number this object
    // returned; empty for 0 and unknown numbers.
    std::string ErrorText(std::int32_t errorNumber) const;

private:
    std::int32_t FErrorBase;
};

}  // namespace keymint
