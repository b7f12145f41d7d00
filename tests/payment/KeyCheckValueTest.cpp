// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include "codecs/UTHHexUtilities.h"
#include "payment/KeyCheckValue.h"
#include "tests/support/OpenSslOracle.h"

namespace keymint {
namespace {

// Tests the key check value in its two forms: one infers the cipher from the key's length, the
// other is told type, method and output length. Results are compared with OpenSSL and with fixed
// answers, then the refusals and the small lookup functions for methods are covered. In both forms
// a refused call returns false and empties the output string, so callers cannot mistake an old
// value for a new one.
TEST(KeyCheckValue, IsTheFirstThreeBytesOfAnEncryptedZeroBlock) {
    const std::string key = HexToBytes("0123456789ABCDEF FEDCBA9876543210");
    std::string kcv;
    ASSERT_TRUE(KeyCheckValue(key, kcv));
    EXPECT_EQ(kcv, testing::OpenSslTripleDesCbc(key, std::string(8, '\0'), true).substr(0, 3));

    // A single-length key behaves as the double-length key with equal halves.
    const std::string single = HexToBytes("0123456789ABCDEF");
    std::string singleKcv;
    ASSERT_TRUE(KeyCheckValue(single, singleKcv));
    // With equal halves, the decryption in the middle undoes the first encryption, and what
    // remains is single DES under that half.
    EXPECT_EQ(
        singleKcv,
        testing::OpenSslTripleDesCbc(single + single, std::string(8, '\0'), true).substr(0, 3));
    // A fixed answer beside the oracle, which also pins BytesToHex's format of upper-case pairs
    // with spaces.
    EXPECT_EQ(BytesToHex(singleKcv), "D5 D4 4F");
}

TEST(KeyCheckValue, RefusesOtherKeyLengths) {
    // 24 bytes is three-key Triple-DES now; 32 bytes would be AES, which
    // needs its type and method named.
    for (const std::size_t length : {0, 7, 9, 15, 17, 32}) {
        // Starts non-empty so that the check below proves the string was cleared and not just left
        // alone.
        std::string kcv = "old";
        EXPECT_FALSE(KeyCheckValue(std::string(length, 'k'), kcv)) << length;
        EXPECT_EQ(kcv, "");
    }
}

// One fixed answer. The length is the number of check value bytes asked for, not the key's length,
// and kcv is written as BytesToHex prints it because the comparison is on text.
struct KcvAnswer {
    const char* source;
    KeyType type;
    KcvMethod method;
    const char* key;
    std::size_t length;
    const char* kcv;
};

// clang-format off
const KcvAnswer kKcvAnswers[] = {
    // zeros: the first bytes of E(0), as OpenSSL's des-ede3 / aes-N-ecb give it
    // (echo zeros | openssl enc -des-ede3 -K KEY -nopad).
    {"three-key, openssl enc -des-ede3", KeyType::Tdes, KcvMethod::Zeros,
     "8AA83BF8CBDA1062 0BC1BF19FBB6CD58 BC313D4A371CA8B5", 3, "C8 CC 74"},
    {"two-key, openssl enc -des-ede", KeyType::Tdes, KcvMethod::Zeros,
     "0123456789ABCDEF FEDCBA9876543210", 8, "08 D7 B4 FB 62 9D 08 85"},
    // RFC 4493 section 4 prints AES-128(K, 0) as the subkey step's L.
    {"RFC 4493 section 4, L", KeyType::Aes, KcvMethod::Zeros,
     "2b7e151628aed2a6abf7158809cf4f3c", 16, "7D F7 6B 0C 1A B8 99 B3 3E 42 F0 47 B9 1B 54 6F"},
    // cmac: the first bytes of CMAC(0 block), from OpenSSL's own CMAC
    // (openssl mac -cipher DES-EDE3-CBC|AES-N-CBC -macopt hexkey:KEY CMAC).
    {"three-key, openssl mac CMAC", KeyType::Tdes, KcvMethod::Cmac,
     "8AA83BF8CBDA1062 0BC1BF19FBB6CD58 BC313D4A371CA8B5", 5, "89 DB DD 55 E0"},
    {"two-key, openssl mac CMAC", KeyType::Tdes, KcvMethod::Cmac,
     "0123456789ABCDEF FEDCBA9876543210", 3, "0A 82 45"},
    {"AES-128, openssl mac CMAC", KeyType::Aes, KcvMethod::Cmac,
     "2b7e151628aed2a6abf7158809cf4f3c", 5, "7A D3 86 C3 76"},
    {"AES-192, openssl mac CMAC", KeyType::Aes, KcvMethod::Cmac,
     "8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b", 3, "3A 07 2A"},
    {"AES-256, openssl mac CMAC", KeyType::Aes, KcvMethod::Cmac,
     "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4", 16,
     "1A 0B 2D F2 67 63 CF D6 AF B9 D3 B1 A2 A8 46 DA"},
    {"AES-256 zeros, openssl enc -aes-256-ecb", KeyType::Aes, KcvMethod::Zeros,
     "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4", 3, "E5 68 F6"},
};
// clang-format on

TEST(KeyCheckValue, ByBothMethodsForEveryType) {
    for (const auto& a : kKcvAnswers) {
        std::string kcv;
        // The rows ask for up to a whole block: 8 bytes for Triple-DES and 16 for AES. The next
        // larger lengths are refused in the test below.
        ASSERT_TRUE(KeyCheckValue(a.type, a.method, HexToBytes(a.key), a.length, kcv)) << a.source;
        EXPECT_EQ(BytesToHex(kcv), a.kcv) << a.source;
    }
}

TEST(KeyCheckValue, MethodsLengthsAndTypesThatDoNotFit) {
    // Each row breaks a single condition and keeps the rest valid. In the first, 8 bytes suit DES
    // and 3 is a fine length, so only the method can be the reason.
    const struct {
        KeyType type;
        KcvMethod method;
        std::size_t keyLength, length;
        const char* fault;
    } cases[] = {
        {KeyType::Des, KcvMethod::Cmac, 8, 3, "no CMAC over single DES"},
        {KeyType::Des, KcvMethod::Zeros, 16, 3, "DES takes 8 bytes"},
        {KeyType::Tdes, KcvMethod::Zeros, 8, 3, "Triple-DES takes 16 or 24"},
        {KeyType::Tdes, KcvMethod::Zeros, 32, 3, "Triple-DES takes 16 or 24"},
        {KeyType::Aes, KcvMethod::Cmac, 8, 3, "AES takes 16, 24 or 32"},
        {KeyType::Tdes, KcvMethod::Zeros, 24, 0, "length 0"},
        {KeyType::Tdes, KcvMethod::Cmac, 24, 9, "longer than the 8-byte block"},
        {KeyType::Aes, KcvMethod::Cmac, 32, 17, "longer than the 16-byte block"},
    };
    for (const auto& c : cases) {
        std::string kcv = "old";
        // The key's content plays no part in these refusals, so a repeated letter is enough.
        EXPECT_FALSE(KeyCheckValue(c.type, c.method, std::string(c.keyLength, 'k'), c.length, kcv))
            << c.fault;
        EXPECT_EQ(kcv, "") << c.fault;
    }
}

TEST(KeyCheckValue, MethodDefaultsAndTheStandardsLimits) {
    EXPECT_EQ(DefaultKcvMethod(KeyType::Des), KcvMethod::Zeros);
    EXPECT_EQ(DefaultKcvMethod(KeyType::Tdes), KcvMethod::Zeros);
    EXPECT_EQ(DefaultKcvMethod(KeyType::Aes), KcvMethod::Cmac);
    // These lengths are not upper bounds for KeyCheckValue, which gives 8 bytes by zeros and 16 by
    // CMAC in the table above.
    EXPECT_EQ(KcvStandardLength(KcvMethod::Zeros), 3u);
    EXPECT_EQ(KcvStandardLength(KcvMethod::Cmac), 5u);
    // Starts with the method that is not asked for, so the first lookup has to change it.
    KcvMethod method = KcvMethod::Zeros;
    EXPECT_TRUE(KcvMethodFromName("cmac", method));
    EXPECT_EQ(method, KcvMethod::Cmac);
    // Names match in lower case and in full only. The last check shows that the two failed lookups
    // left the earlier result in place.
    EXPECT_FALSE(KcvMethodFromName("CMAC", method));
    EXPECT_FALSE(KcvMethodFromName("zero", method));
    EXPECT_EQ(method, KcvMethod::Cmac);
    // The length-typed form takes a three-key key as Triple-DES, zeros.
    const std::string key = HexToBytes("8AA83BF8CBDA1062 0BC1BF19FBB6CD58 BC313D4A371CA8B5");
    std::string kcv;
    ASSERT_TRUE(KeyCheckValue(key, kcv));
    EXPECT_EQ(BytesToHex(kcv), "C8 CC 74");
}

}  // namespace
}  // namespace keymint
