// SPDX-License-Identifier: Apache-2.0
#include "payment/dukpt/DukptAes.h"

#include <array>
#include <utility>

#include "cipher/SecureWipe.h"
#include "payment/BlockCipher.h"

namespace keymint {
namespace {

// Derives AES DUKPT keys in three calls that feed one another: the initial key from the BDK, the
// intermediate derivation key from the initial key, and a working key from that one. Each call
// lays out a 16-byte block with DerivationData or CounterData and hands it to Derive, which does
// the enciphering. The last two calls need the same KSN, because its counter shapes both results.
// Nothing is kept between calls, and an out-argument is replaced only once the new key is ready.
constexpr std::size_t kAesDukptBlock = 16;
constexpr std::uint16_t kInitialKeyUsage = 0x8001;
constexpr std::uint16_t kDerivationKeyUsage = 0x8000;
constexpr std::uint32_t kAesCounterTop = 0x80000000;

using AesDukptBlock = std::array<std::uint8_t, kAesDukptBlock>;

std::uint16_t AlgorithmOf(DukptKeyType type) {
    switch (type) {
        case DukptKeyType::Tdes2:
            return 0x0000;
        case DukptKeyType::Tdes3:
            return 0x0001;
        case DukptKeyType::Aes128:
            return 0x0002;
        case DukptKeyType::Aes192:
            return 0x0003;
        case DukptKeyType::Aes256:
            return 0x0004;
    }
    // Reached only for a value outside the enumerators. DukptKeyLength falls back to 16 bytes for
    // it, so the two fields still agree on AES-128.
    return 0x0002;
}

// Bits of security (NIST SP 800-57: two-key Triple-DES 80, three-key 112),
// for the rule that no key is derived stronger than its derivation key.
unsigned StrengthOf(DukptKeyType type) {
    switch (type) {
        case DukptKeyType::Tdes2:
            return 80;
        case DukptKeyType::Tdes3:
            return 112;
        // The AES types count with their full key length: 128, 192 or 256.
        default:
            return static_cast<unsigned>(DukptKeyLength(type)) * 8;
    }
}

void PutBigEndian(AesDukptBlock& data, std::size_t at, std::uint32_t value, std::size_t bytes) {
    for (std::size_t i = 0; i < bytes; ++i) {
        // The lowest byte goes to the highest index: usage 8001 at offset 2 puts 01 in byte 3 and
        // 80 in byte 2. The caller must keep at + bytes within 16.
        data[at + bytes - 1 - i] = static_cast<std::uint8_t>(value >> (8 * i) & 0xFF);
    }
}

// Bytes 0 to 7 of the derivation data; bytes 8 to 15 are the caller's.
AesDukptBlock DerivationData(std::uint16_t usage, DukptKeyType type) {
    AesDukptBlock data{};
    data[0] = 0x01;
    data[1] = 0x01;
    PutBigEndian(data, 2, usage, 2);
    // Two-key Triple-DES and AES-128 keys are both 128 bits long, so this field alone keeps them
    // different under the same key, usage and counter.
    PutBigEndian(data, 4, AlgorithmOf(type), 2);
    PutBigEndian(data, 6, static_cast<std::uint32_t>(DukptKeyLength(type) * 8), 2);
    return data;
}

// The derivation ID and a counter in bytes 8 to 15.
AesDukptBlock CounterData(std::uint16_t usage, DukptKeyType type, const Ksn& ksn,
                          std::uint32_t counter) {
    AesDukptBlock data = DerivationData(usage, type);
    const std::string initialKeyId = ksn.InitialKeyId();
    // The initial key ID is the 4-byte BDK ID and then the 4-byte derivation ID; starting at index
    // 4 leaves the BDK ID out. This holds for an AES KSN only, which the callers check first.
    for (std::size_t i = 0; i < 4; ++i)
        data[8 + i] = static_cast<std::uint8_t>(initialKeyId[4 + i]);
    PutBigEndian(data, 12, counter, 4);
    return data;
}

// As many blocks of E_key(data) as the type's length needs, byte 1 of
// data counting them.
std::string Derive(const std::string& key, AesDukptBlock data, DukptKeyType type) {
    auto cipher = MakeBlockCipher(KeyType::Aes, key);
    const std::size_t length = DukptKeyLength(type);
    std::string result;
    // AES-128 takes one pass, AES-192 and AES-256 take two. For 24 bytes the two blocks give 32,
    // and the last 8 are cut off below.
    for (std::uint8_t n = 1; result.size() < length; ++n) {
        // Encipher works in place, so each pass needs a fresh copy of data.
        AesDukptBlock block = data;
        block[1] = n;
        cipher->Encipher(block.data());
        result.append(reinterpret_cast<const char*>(block.data()), kAesDukptBlock);
        SecureWipe(block.data(), block.size());
    }
    std::string derived(result, 0, length);
    SecureWipe(result);
    return derived;
}

}  // namespace

std::size_t DukptKeyLength(DukptKeyType type) {
    switch (type) {
        case DukptKeyType::Tdes2:
        case DukptKeyType::Aes128:
            return 16;
        case DukptKeyType::Tdes3:
        case DukptKeyType::Aes192:
            return 24;
        case DukptKeyType::Aes256:
            return 32;
    }
    return 16;
}

bool IsAesKeyType(DukptKeyType type) {
    // Excludes the Triple-DES types instead of listing the AES ones, so a new enumerator would
    // count as AES here.
    return type != DukptKeyType::Tdes2 && type != DukptKeyType::Tdes3;
}

// Goes by length alone and leaves type as it was when no AES key has that length.
bool AesKeyTypeOf(std::size_t length, DukptKeyType& type) {
    switch (length) {
        case 16:
            type = DukptKeyType::Aes128;
            return true;
        case 24:
            type = DukptKeyType::Aes192;
            return true;
        case 32:
            type = DukptKeyType::Aes256;
            return true;
        default:
            return false;
    }
}

DukptError AesDukptInitialKey(const std::string& bdk, const Ksn& ksn, std::string& initialKey) {
    // A Triple-DES KSN lays out its ID differently, and its bytes would go into the derivation
    // data below without any sign of error.
    if (ksn.Scheme() != DukptScheme::Aes) return DukptError::KsnSchemeLength;
    DukptKeyType type{};
    if (!AesKeyTypeOf(bdk.size(), type)) return DukptError::BdkLength;
    AesDukptBlock data = DerivationData(kInitialKeyUsage, type);
    const std::string initialKeyId = ksn.InitialKeyId();
    for (std::size_t i = 0; i < 8; ++i) data[8 + i] = static_cast<std::uint8_t>(initialKeyId[i]);
    std::string key = Derive(bdk, data, type);
    // Wiped only after Derive has finished with bdk, so both arguments may be the same string.
    SecureWipe(initialKey);
    initialKey = std::move(key);
    return DukptError::None;
}

DukptError AesDukptDerivationKey(const std::string& initialKey, const Ksn& ksn,
                                 std::string& derivationKey) {
    if (ksn.Scheme() != DukptScheme::Aes) return DukptError::KsnSchemeLength;
    DukptKeyType type{};
    if (!AesKeyTypeOf(initialKey.size(), type)) return DukptError::InitialKeyLength;
    // With counter 0 the loop would not run and the initial key itself would be handed out. The
    // check also caps the loop at 16 derivations.
    if (const DukptError problem = ksn.CheckCounter(); problem != DukptError::None) return problem;
    const std::uint32_t counter = ksn.Counter();
    std::string key = initialKey;
    std::uint32_t reached = 0;
    for (std::uint32_t bit = kAesCounterTop; bit != 0; bit >>= 1) {
        if ((counter & bit) == 0) continue;
        // Counter 0000000B is reached through 00000008, 0000000A and 0000000B, each value going
        // into the data of its own step.
        reached |= bit;
        std::string next = Derive(key, CounterData(kDerivationKeyUsage, type, ksn, reached), type);
        SecureWipe(key);
        key = std::move(next);
    }
    SecureWipe(derivationKey);
    derivationKey = std::move(key);
    return DukptError::None;
}

DukptError AesDukptWorkingKey(const std::string& derivationKey, const Ksn& ksn, AesDukptUsage usage,
                              DukptKeyType type, std::string& workingKey) {
    if (ksn.Scheme() != DukptScheme::Aes) return DukptError::KsnSchemeLength;
    DukptKeyType derivationType{};
    if (!AesKeyTypeOf(derivationKey.size(), derivationType)) return DukptError::InitialKeyLength;
    // Under an AES-128 derivation key, three-key Triple-DES (112) and AES-128 (128) pass and
    // AES-192 is refused. The Triple-DES types pass under any AES key.
    if (StrengthOf(type) > StrengthOf(derivationType)) return DukptError::KeyTypeNotAllowed;
    const auto data = CounterData(static_cast<std::uint16_t>(usage), type, ksn, ksn.Counter());
    std::string key = Derive(derivationKey, data, type);
    SecureWipe(workingKey);
    workingKey = std::move(key);
    return DukptError::None;
}

}  // namespace keymint
