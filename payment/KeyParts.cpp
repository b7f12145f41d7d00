// SPDX-License-Identifier: Apache-2.0
#include "payment/KeyParts.h"

#include <bit>
#include <utility>

#include "cipher/SecureWipe.h"
#include "payment/ErrorNumber.h"
#include "payment/KeyCheckValue.h"

namespace keymint {
namespace {

enum ErrorCode : std::int32_t {
    kPartCount = 1,
    kKeyLength = 2,
    kDifferentLengths = 3,
};

bool UsableLength(const std::string& key) { return key.size() == 8 || key.size() == 16; }

bool OddParity(char byte) { return std::popcount(static_cast<unsigned char>(byte)) % 2 == 1; }

}  // namespace

TKeyCombination::~TKeyCombination() { SecureWipe(key); }

TKeyParts::TKeyParts(std::int32_t errorBase) : FErrorBase(errorBase) {}

std::int32_t TKeyParts::Combine(std::vector<std::string> parts,
                                TKeyCombination& combination) const {
    WipeOnExit wipeParts(parts);
    if (parts.size() != 2 && parts.size() != 3) return ErrorNumber(FErrorBase, kPartCount);
    for (const auto& part : parts) {
        if (!UsableLength(part)) return ErrorNumber(FErrorBase, kKeyLength);
    }
    for (const auto& part : parts) {
        if (part.size() != parts[0].size()) return ErrorNumber(FErrorBase, kDifferentLengths);
    }

    std::string key = parts[0];
    WipeOnExit wipeKey(key);
    for (std::size_t p = 1; p < parts.size(); ++p) {
        for (std::size_t i = 0; i < key.size(); ++i) key[i] ^= parts[p][i];
    }
    std::vector<std::string> checkValues(parts.size());
    for (std::size_t p = 0; p < parts.size(); ++p) KeyCheckValue(parts[p], checkValues[p]);
    std::string keyCheckValue;
    KeyCheckValue(key, keyCheckValue);

    SecureWipe(combination.key);
    combination.key.assign(key);
    combination.partCheckValues = std::move(checkValues);
    combination.keyCheckValue = std::move(keyCheckValue);
    return 0;
}

std::int32_t TKeyParts::CheckParity(std::string key, std::vector<std::size_t>& evenBytes) const {
    WipeOnExit wipeKey(key);
    if (!UsableLength(key)) return ErrorNumber(FErrorBase, kKeyLength);
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i < key.size(); ++i) {
        if (!OddParity(key[i])) found.push_back(i);
    }
    evenBytes = std::move(found);
    return 0;
}

std::int32_t TKeyParts::AdjustParity(std::string key, std::string& adjusted) const {
    WipeOnExit wipeKey(key);
    if (!UsableLength(key)) return ErrorNumber(FErrorBase, kKeyLength);
    for (char& byte : key) {
        if (!OddParity(byte)) byte ^= 0x01;
    }
    SecureWipe(adjusted);
    adjusted.assign(key);
    return 0;
}

std::string TKeyParts::ErrorText(std::int32_t errorNumber) const {
    switch (ErrorCodeOf(errorNumber, FErrorBase)) {
        case kPartCount:
            return "not 2 or 3 components";
        case kKeyLength:
            return "a key or component is not 8 or 16 bytes";
        case kDifferentLengths:
            return "components of different lengths";
        default:
            return "";
    }
}

}  // namespace keymint
