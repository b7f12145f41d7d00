// SPDX-License-Identifier: Apache-2.0
#include "payment/KeyParts.h"

#include <bit>
#include <utility>

#include "cipher/SecureWipe.h"
#include "payment/ErrorNumber.h"
#include "payment/KeyCheckValue.h"

namespace keymint {
namespace {

// Combines key components by XOR, checks and adjusts DES parity, and generates keys split into
// components. The overloads without a type derive it from the length and hand over to the typed
// ones, which validate first and touch the out-argument only once nothing can be refused any more.
// Internal codes become error numbers through the object's base, and ErrorText reverses that step.
// Parameters and locals that hold key material are registered for wiping on scope exit, so early
// returns are covered too.
enum KeyPartsErrorCode : std::int32_t {
    kPartCount = 1,
    kPartKeyLength = 2,
    kDifferentLengths = 3,
    kAesParity = 4,
    kRandomFailed = 5,
};

// The type a key of that length has when none is named; a length that fits
// none gives DES, which then refuses it.
KeyType TypeOfLength(std::size_t length) {
    KeyType type = KeyType::Des;
    if (!DefaultKeyType(length, type)) type = KeyType::Des;
    return type;
}

// Returns a bare code without the error base, which the callers add. Length is tested before type,
// so a 20-byte AES key reports its length and not the parity code.
std::int32_t ParityProblem(KeyType type, const std::string& key) {
    if (!KeyLengthFits(type, key.size())) return kPartKeyLength;
    if (type == KeyType::Aes) return kAesParity;
    return 0;
}

std::string CheckValue(KeyType type, KcvMethod method, std::size_t length, const std::string& key) {
    std::string kcv;
    // The result flag is not needed: on failure kcv stays empty, and that empty string is what the
    // caller stores.
    KeyCheckValue(type, method, key, length, kcv);
    return kcv;
}

// std::popcount accepts unsigned types only, hence the cast. 0x07 has three one bits and is odd;
// 0x03 has two and is even.
bool OddParity(char byte) { return std::popcount(static_cast<unsigned char>(byte)) % 2 == 1; }

}  // namespace

TKeyCombination::~TKeyCombination() { SecureWipe(key); }

TKeyGeneration::~TKeyGeneration() {
    SecureWipe(key);
    for (auto& part : parts) SecureWipe(part);
}

TKeyParts::TKeyParts(std::int32_t errorBase) : FErrorBase(errorBase) {}

std::int32_t TKeyParts::Combine(std::vector<std::string> parts,
                                TKeyCombination& combination) const {
    WipeOnExit wipeParts(parts);
    if (parts.size() != 2 && parts.size() != 3) return ErrorNumber(FErrorBase, kPartCount);
    KeyType type = KeyType::Des;
    for (const auto& part : parts) {
        // Each pass overwrites type, so it ends as the type of the last component. The
        // equal-length loop below makes that the type of them all; 16 and 32 bytes pass here but
        // are refused there.
        if (!DefaultKeyType(part.size(), type)) return ErrorNumber(FErrorBase, kPartKeyLength);
    }
    for (const auto& part : parts) {
        if (part.size() != parts[0].size()) return ErrorNumber(FErrorBase, kDifferentLengths);
    }
    return Combine(type, DefaultKcvMethod(type), kDefaultKcvLength, std::move(parts), combination);
}

std::int32_t TKeyParts::Combine(KeyType type, KcvMethod method, std::size_t kcvLength,
                                std::vector<std::string> parts,
                                TKeyCombination& combination) const {
    WipeOnExit wipeParts(parts);
    if (parts.size() != 2 && parts.size() != 3) return ErrorNumber(FErrorBase, kPartCount);
    for (const auto& part : parts) {
        if (!KeyLengthFits(type, part.size())) return ErrorNumber(FErrorBase, kPartKeyLength);
    }
    for (const auto& part : parts) {
        if (part.size() != parts[0].size()) return ErrorNumber(FErrorBase, kDifferentLengths);
    }

    std::string key = parts[0];
    WipeOnExit wipeKey(key);
    for (std::size_t p = 1; p < parts.size(); ++p) {
        // Equal lengths were established above, so parts[p][i] stays in range. With bytes 0F, 33
        // and 55 the key byte goes 0F, 3C, 69.
        for (std::size_t i = 0; i < key.size(); ++i) key[i] ^= parts[p][i];
    }
    std::vector<std::string> checkValues;
    for (const auto& part : parts) checkValues.push_back(CheckValue(type, method, kcvLength, part));

    // No error return follows from here on, which keeps the old combination intact on failure. The
    // old key is wiped before the assignment, which could otherwise move to a new buffer or leave
    // the tail of a longer key behind.
    SecureWipe(combination.key);
    combination.key.assign(key);
    combination.partCheckValues = std::move(checkValues);
    combination.keyCheckValue = CheckValue(type, method, kcvLength, key);
    combination.kcvMethod = method;
    return 0;
}

std::int32_t TKeyParts::CheckParity(std::string key, std::vector<std::size_t>& evenBytes) const {
    WipeOnExit wipeKey(key);
    return CheckParity(TypeOfLength(key.size()), key, evenBytes);
}

std::int32_t TKeyParts::CheckParity(KeyType type, std::string key,
                                    std::vector<std::size_t>& evenBytes) const {
    WipeOnExit wipeKey(key);
    if (const std::int32_t problem = ParityProblem(type, key))
        return ErrorNumber(FErrorBase, problem);
    // Collected apart and then moved over, so positions from an earlier call are replaced and not
    // added to. The key bytes 01 03 07 give the single position 1.
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i < key.size(); ++i) {
        if (!OddParity(key[i])) found.push_back(i);
    }
    evenBytes = std::move(found);
    return 0;
}

std::int32_t TKeyParts::AdjustParity(std::string key, std::string& adjusted) const {
    WipeOnExit wipeKey(key);
    return AdjustParity(TypeOfLength(key.size()), key, adjusted);
}

std::int32_t TKeyParts::AdjustParity(KeyType type, std::string key, std::string& adjusted) const {
    WipeOnExit wipeKey(key);
    if (const std::int32_t problem = ParityProblem(type, key))
        return ErrorNumber(FErrorBase, problem);
    for (char& byte : key) {
        // Flipping one bit changes the count of ones by one, so even becomes odd: 03 turns into
        // 02. The lowest bit is the one DES ignores, so the key enciphers as before.
        if (!OddParity(byte)) byte ^= 0x01;
    }
    // key is a copy, so the caller may pass the same string as key and adjusted.
    SecureWipe(adjusted);
    adjusted.assign(key);
    return 0;
}

std::int32_t TKeyParts::Generate(KeyType type, std::size_t length, std::size_t parts,
                                 KcvMethod method, std::size_t kcvLength,
                                 const TRandomSource& random, TKeyGeneration& generation) const {
    // Both argument checks come before the first draw, so a refused call takes nothing from the
    // random source. At least one part is also what makes components.back() valid below.
    if (parts < 1 || parts > kMaxGeneratedParts) return ErrorNumber(FErrorBase, kPartCount);
    if (!KeyLengthFits(type, length)) return ErrorNumber(FErrorBase, kPartKeyLength);
    const bool parity = type != KeyType::Aes;

    // Random bytes, with odd parity where the type has it; false when the
    // source fails.
    const auto draw = [&](std::string& bytes) {
        bytes.assign(length, '\0');
        if (!random(reinterpret_cast<std::uint8_t*>(bytes.data()), length)) return false;
        if (parity) {
            for (char& byte : bytes) {
                if (!OddParity(byte)) byte ^= 0x01;
            }
        }
        return true;
    };
    std::string key;
    // Registered before the first draw, so bytes already written are wiped even when the source
    // fails halfway.
    WipeOnExit wipeKey(key);
    std::vector<std::string> components(parts);
    WipeOnExit wipeComponents(components);
    if (!draw(key)) return ErrorNumber(FErrorBase, kRandomFailed);
    // The last component is the key XOR all the others.
    std::string& last = components.back();
    last = key;
    // With one part the loop does not run and the only component is the key. With three, key byte
    // 07 and random bytes 0B and 0D leave 07, 0C, 01 in last, and 0B XOR 0D XOR 01 gives 07 again.
    for (std::size_t p = 0; p + 1 < parts; ++p) {
        if (!draw(components[p])) return ErrorNumber(FErrorBase, kRandomFailed);
        for (std::size_t i = 0; i < length; ++i) last[i] ^= components[p][i];
    }

    std::vector<std::string> checkValues;
    for (const auto& part : components)
        checkValues.push_back(CheckValue(type, method, kcvLength, part));
    SecureWipe(generation.key);
    // The old components must be wiped before clear() destroys the strings and releases their
    // memory.
    for (auto& part : generation.parts) SecureWipe(part);
    generation.key.assign(key);
    generation.parts.clear();
    generation.parts.reserve(components.size());  // no reallocation leaves a copy behind
    for (const auto& part : components) generation.parts.push_back(part);
    generation.partCheckValues = std::move(checkValues);
    generation.keyCheckValue = CheckValue(type, method, kcvLength, key);
    generation.kcvMethod = method;
    return 0;
}

std::string TKeyParts::ErrorText(std::int32_t errorNumber) const {
    // Subtracting the base gives back the code: with base 1000, error number 1004 selects code 4.
    switch (ErrorCodeOf(errorNumber, FErrorBase)) {
        case kPartCount:
            return "not 2 or 3 components (1 to 9 when generating)";
        case kPartKeyLength:
            return "a key or component whose length fits no variant of its type (DES 8 bytes, "
                   "Triple-DES 16 or 24, AES 16, 24 or 32)";
        case kDifferentLengths:
            return "components of different lengths";
        case kAesParity:
            return "parity does not apply to an AES key: every one of its bits is key";
        case kRandomFailed:
            return "no random bytes for the key";
        default:
            return "";
    }
}

}  // namespace keymint
