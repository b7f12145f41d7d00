// SPDX-License-Identifier: Apache-2.0
// KeyVariant and the key check value against their definitions.
// KeyVariant: for a 16-byte key and an index 0..4 the variant is the key XOR
// the index's 16-bit mask written high byte first eight times over; applied
// again it gives the key back; key and out-argument may be the same string;
// failures give the error base plus 2 (key length, winning over the index)
// or plus 1 (index) and an empty variant. Key check value: the first 1..8
// bytes of a zero block encrypted by OpenSSL with DES under an 8-byte key or
// two-key Triple-DES under a 16-byte key; any other key or length gives
// false and an empty value; the two-argument form is the three-byte one.
//
// Input: the variant index (a signed byte), the error base (a signed 32-bit
// number, high byte first; base plus code wraps at the ends of the range),
// the key length (byte mod 25), the check value length (byte mod 10), the key.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "ep2/SECep2Security.h"
#include "fuzz/FuzzSupport.h"
#include "payment/ErrorNumber.h"
#include "payment/KeyCheckValue.h"

namespace {

// The ep2 session key variant masks: TC, MAC Send, MAC Receive, Encryption, PIN.
constexpr std::array<std::uint16_t, 5> kMasks = {0x1111, 0x2222, 0x4444, 0x8888, 0xCCCC};

std::string MaskPattern(std::uint16_t mask) {
    std::string pattern;
    for (int i = 0; i < 8; ++i) {
        pattern += static_cast<char>(mask >> 8);
        pattern += static_cast<char>(mask & 0xFF);
    }
    return pattern;
}

std::string Xor(std::string a, const std::string& b) {
    for (std::size_t i = 0; i < a.size(); ++i) a[i] = static_cast<char>(a[i] ^ b[i]);
    return a;
}

void CheckKeyVariant(std::int32_t index, std::int32_t base, const std::string& key) {
    keymint::TSECep2Security security(base);
    std::string variant = "left over";
    const std::int32_t rc = security.KeyVariant(index, key, variant);
    if (key.size() != 16 || index < 0 || index > 4) {
        FUZZ_CHECK(rc == keymint::ErrorNumber(base, key.size() != 16 ? 2 : 1));
        FUZZ_CHECK(variant.empty());
        return;
    }
    FUZZ_CHECK(rc == 0);
    FUZZ_CHECK(variant == Xor(key, MaskPattern(kMasks[static_cast<std::size_t>(index)])));

    std::string back;
    FUZZ_CHECK(security.KeyVariant(index, variant, back) == 0);
    FUZZ_CHECK(back == key);

    std::string same = key;
    FUZZ_CHECK(security.KeyVariant(index, same, same) == 0);
    FUZZ_CHECK(same == variant);
}

void CheckKcv(const std::string& key, std::size_t length) {
    std::string kcv = "left over";
    const bool ok = keymint::KeyCheckValue(key, kcv, length);
    if ((key.size() != 8 && key.size() != 16 && key.size() != 24) || length < 1 || length > 8) {
        FUZZ_CHECK(!ok);
        FUZZ_CHECK(kcv.empty());
        return;
    }
    FUZZ_CHECK(ok);
    const std::string zeros(8, '\0');
    const char* oracle = key.size() == 8    ? "DES-ECB"
                         : key.size() == 16 ? "DES-EDE-ECB"
                                            : "DES-EDE3-ECB";
    const std::string block = keymint::testing::OpenSslRun(oracle, true, key, "", zeros);
    FUZZ_CHECK(kcv == block.substr(0, length));

    std::string threeBytes = "left over";
    FUZZ_CHECK(keymint::KeyCheckValue(key, threeBytes));
    FUZZ_CHECK(threeBytes == block.substr(0, 3));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    keymint::fuzz::ByteReader reader(data, size);
    const auto index = static_cast<std::int8_t>(reader.Byte());
    std::uint32_t baseBits = 0;
    for (int i = 0; i < 4; ++i) baseBits = baseBits << 8 | reader.Byte();
    const auto base = static_cast<std::int32_t>(baseBits);
    const std::size_t keyLength = reader.Byte() % 25;
    const std::size_t kcvLength = reader.Byte() % 10;
    const std::string key = reader.Take(keyLength);
    if (key.size() != keyLength) return -1;
    // A base that turns an error code into 0 is outside the class's contract.
    for (std::int32_t code : {1, 2, 7, 9, 10})
        if (keymint::ErrorNumber(base, code) == 0) return -1;

    CheckKeyVariant(index, base, key);
    CheckKcv(key, kcvLength);
    return 0;
}
