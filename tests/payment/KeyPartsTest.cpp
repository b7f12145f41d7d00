// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <bit>
#include <memory>

#include "codecs/UTHHexUtilities.h"
#include "payment/KeyCheckValue.h"
#include "payment/KeyParts.h"
#include "tests/support/OpenSslOracle.h"

namespace keymint {
namespace {

// Tests how key components are combined, generated and checked for parity. Components XOR to the
// key, and a result carries the check values of the key and of its parts, which are compared with
// OpenSSL or with KeyCheckValue. The methods return 0 on success; in the error tests they return
// the number given to the TKeyParts constructor plus a small code, and results prefilled with
// markers show that a failed call leaves them alone. Random bytes come in through a TRandomSource,
// so the tests can pass a predictable or a failing one.
std::string OracleKcv(const std::string& key) {
    // The OpenSSL helper is given two halves, so an 8-byte key is doubled, which has the effect of
    // single DES.
    const std::string k = key.size() == 8 ? key + key : key;
    return BytesToHex(testing::OpenSslTripleDesCbc(k, std::string(8, '\0'), true).substr(0, 3));
}

TEST(KeyParts, CombinesTwoOrThreeComponentsWithTheirCheckValues) {
    const struct {
        // In the first row 01 XOR 11 gives 10 and 23 XOR 11 gives 32. The second row's third part
        // is the XOR of the other two, so everything cancels; the resulting zero key is accepted
        // like any other.
        std::vector<const char*> parts;
        const char* key;
    } cases[] = {
        {{"0123456789ABCDEF FEDCBA9876543210", "1111111111111111 1111111111111111"},
         "1032547698BADCFE EFCDAB8967452301"},
        {{"0123456789ABCDEF FEDCBA9876543210", "1111111111111111 1111111111111111",
          "1032547698BADCFE EFCDAB8967452301"},
         "0000000000000000 0000000000000000"},
        {{"0101010101010101", "FEFEFEFEFEFEFEFE"}, "FFFFFFFFFFFFFFFF"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> parts;
        for (const char* p : c.parts) parts.push_back(HexToBytes(p));
        TKeyCombination combination;
        ASSERT_EQ(TKeyParts(0).Combine(parts, combination), 0);
        EXPECT_EQ(combination.key, HexToBytes(c.key));
        EXPECT_EQ(BytesToHex(combination.keyCheckValue), OracleKcv(combination.key));
        // Stops on a wrong count before the loop indexes the check values.
        ASSERT_EQ(combination.partCheckValues.size(), parts.size());
        for (std::size_t i = 0; i < parts.size(); ++i)
            EXPECT_EQ(BytesToHex(combination.partCheckValues[i]), OracleKcv(parts[i])) << i;
    }
}

TEST(KeyParts, ErrorsLeaveTheResultsUntouched) {
    // Code 1 is a number of parts other than two or three, 2 a length that is no key length, and 3
    // parts of unequal length. The rows also fix the order: lengths 1, 2, 3, 4 give 1, so the
    // count comes first, and 16, 16, 20 gives 2, so a bad length comes before a mismatch.
    const struct {
        std::vector<std::size_t> partLengths;
        std::int32_t code;
    } cases[] = {
        {{16}, 1},   {{}, 1},      {{16, 16, 16, 16}, 1}, {{15, 16}, 2},     {{16, 16, 20}, 2},
        {{0, 0}, 2}, {{8, 16}, 3}, {{16, 16, 8}, 3},      {{1, 2, 3, 4}, 1}, {{16, 16, 24}, 3},
    };
    for (const auto& c : cases) {
        std::vector<std::string> parts;
        for (const auto n : c.partLengths) parts.emplace_back(n, 'p');
        TKeyCombination combination;
        combination.key = "old";
        // A base of 10 shows that the constructor's number is added: a single part returns 11.
        EXPECT_EQ(TKeyParts(10).Combine(parts, combination), 10 + c.code) << c.code;
        EXPECT_EQ(combination.key, "old");
        EXPECT_TRUE(combination.partCheckValues.empty());
    }
    for (const std::size_t n : {0, 7, 9, 15, 17, 25}) {
        // 99 cannot be the index of a byte in these keys, so it can only survive if the vector was
        // not written.
        std::vector<std::size_t> even = {99};
        std::string adjusted = "old";
        EXPECT_EQ(TKeyParts(0).CheckParity(std::string(n, '\x01'), even), 2) << n;
        EXPECT_EQ(TKeyParts(0).AdjustParity(std::string(n, '\x01'), adjusted), 2) << n;
        EXPECT_EQ(even, std::vector<std::size_t>{99});
        EXPECT_EQ(adjusted, "old");
    }
}

TEST(KeyParts, ParityNamesTheEvenBytesAndAdjustFlipsTheirLowBit) {
    // even lists zero-based positions of bytes with an even number of one bits. 03 has two and
    // becomes 02; 1E has four and becomes 1F; FF has eight and becomes FE.
    const struct {
        const char* key;
        std::vector<std::size_t> even;
        const char* adjusted;
    } cases[] = {
        {"0123456789ABCDEF", {}, "0123456789ABCDEF"},
        {"0000000000000000", {0, 1, 2, 3, 4, 5, 6, 7}, "0101010101010101"},
        {"FFFFFFFFFFFFFFFF", {0, 1, 2, 3, 4, 5, 6, 7}, "FEFEFEFEFEFEFEFE"},
        {"0123456789ABCDEE", {7}, "0123456789ABCDEF"},
        {"0323456789ABCDEF FEDCBA9876543210", {0}, "0223456789ABCDEF FEDCBA9876543210"},
        {"0123456789ABCDEF FEDCBA9876543211", {15}, "0123456789ABCDEF FEDCBA9876543210"},
        {"1E23456789ABCDEF FEDCBA9876543200", {0, 15}, "1F23456789ABCDEF FEDCBA9876543201"},
    };
    const TKeyParts parts(0);
    for (const auto& c : cases) {
        const std::string key = HexToBytes(c.key);
        std::vector<std::size_t> even;
        std::string adjusted, kcv, adjustedKcv;
        ASSERT_EQ(parts.CheckParity(key, even), 0);
        EXPECT_EQ(even, c.even) << c.key;
        ASSERT_EQ(parts.AdjustParity(key, adjusted), 0);
        EXPECT_EQ(adjusted, HexToBytes(c.adjusted)) << c.key;
        // Reuses the vector that may still hold the positions found above, so the check must
        // replace its content and not append to it.
        ASSERT_EQ(parts.CheckParity(adjusted, even), 0);
        EXPECT_TRUE(even.empty()) << "adjusted keys pass the check";
        ASSERT_TRUE(KeyCheckValue(key, kcv));
        ASSERT_TRUE(KeyCheckValue(adjusted, adjustedKcv));
        // DES drops the lowest bit of each key byte, so adjusting parity must not alter the check
        // value.
        EXPECT_EQ(kcv, adjustedKcv) << "the cipher ignores the parity bits";
    }
}

// Three-key components, and AES components whose check values are CMACs.
TEST(KeyParts, CombinesTripleLengthAndAesComponents) {
    const std::string k1 = HexToBytes("8AA83BF8CBDA1062 0BC1BF19FBB6CD58 BC313D4A371CA8B5");
    const std::string k2(24, '\x11');
    std::string k3 = k1;
    // k3 is k1 XOR 11 in every byte and k2 is all 11, so combining the two gives back k1.
    for (char& b : k3) b ^= 0x11;
    TKeyCombination tdes;
    ASSERT_EQ(TKeyParts(0).Combine({k2, k3}, tdes), 0);
    EXPECT_EQ(tdes.key, k1);
    EXPECT_EQ(BytesToHex(tdes.keyCheckValue), "C8 CC 74");  // as in the KCV tests
    EXPECT_EQ(tdes.kcvMethod, KcvMethod::Zeros);

    const std::string aes = HexToBytes("2b7e151628aed2a6abf7158809cf4f3c");
    const std::string mask(16, '\x5A');
    std::string masked = aes;
    for (char& b : masked) b ^= 0x5A;
    TKeyCombination combination;
    // The form with type and method is needed here: 16 bytes without a type would be taken as
    // two-key Triple-DES.
    ASSERT_EQ(TKeyParts(0).Combine(KeyType::Aes, KcvMethod::Cmac, 5, {mask, masked}, combination),
              0);
    EXPECT_EQ(combination.key, aes);
    EXPECT_EQ(BytesToHex(combination.keyCheckValue), "7A D3 86 C3 76");
    std::string maskKcv;
    // KeyCheckValue takes the key before the length, while Combine above takes the length before
    // the parts.
    ASSERT_TRUE(KeyCheckValue(KeyType::Aes, KcvMethod::Cmac, mask, 5, maskKcv));
    EXPECT_EQ(combination.partCheckValues[0], maskKcv);
    EXPECT_EQ(combination.kcvMethod, KcvMethod::Cmac);
}

TEST(KeyParts, ParityRefusesAnAesKey) {
    const TKeyParts parts(0);
    // 16 and 24 bytes would pass as Triple-DES keys, so code 4 has to come from the type and not
    // from the length.
    for (const std::size_t n : {16, 24, 32}) {
        std::vector<std::size_t> even = {99};
        std::string adjusted = "old";
        EXPECT_EQ(parts.CheckParity(KeyType::Aes, std::string(n, '\x01'), even), 4) << n;
        EXPECT_EQ(parts.AdjustParity(KeyType::Aes, std::string(n, '\x01'), adjusted), 4) << n;
        EXPECT_EQ(even, std::vector<std::size_t>{99});
        EXPECT_EQ(adjusted, "old");
    }
    std::vector<std::size_t> even;
    // Without a type the length decides. 32 bytes mean AES and give 4, whereas 25 bytes are no key
    // at all and gave 2 in the error test.
    EXPECT_EQ(parts.CheckParity(std::string(32, '\x01'), even), 4) << "32 bytes are AES";
    EXPECT_NE(parts.ErrorText(4), "");
    // Every byte is 01 with a single one bit, so parity is odd throughout and no position is
    // listed.
    ASSERT_EQ(parts.CheckParity(std::string(24, '\x01'), even), 0);
    EXPECT_TRUE(even.empty());
}

// Counts 00, 01, 02, ... so that generated keys can be predicted.
TRandomSource CountingSource() {
    // The counter is shared because a std::function may be copied; with a counter of its own, each
    // copy would start again at 00. It wraps to 00 after FF.
    auto next = std::make_shared<std::uint8_t>(0);
    return [next](std::uint8_t* data, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) data[i] = (*next)++;
        return true;
    };
}

std::string XorAll(const std::vector<std::string>& parts) {
    // Needs at least one part, and the others must be no shorter than the first.
    std::string x(parts[0].size(), '\0');
    for (const auto& p : parts) {
        for (std::size_t i = 0; i < x.size(); ++i) x[i] ^= p[i];
    }
    return x;
}

bool AllOddParity(const std::string& bytes) {
    for (const char b : bytes) {
        // std::popcount accepts only unsigned types, hence the cast. Empty input counts as odd
        // throughout.
        if (std::popcount(static_cast<unsigned char>(b)) % 2 == 0) return false;
    }
    return true;
}

TEST(KeyParts, GeneratesKeysWhoseComponentsXorToThem) {
    const TKeyParts parts(0);
    const struct {
        KeyType type;
        std::size_t length;
    } kinds[] = {{KeyType::Des, 8},  {KeyType::Tdes, 16}, {KeyType::Tdes, 24},
                 {KeyType::Aes, 16}, {KeyType::Aes, 24},  {KeyType::Aes, 32}};
    for (const auto& kind : kinds) {
        // One to nine components are allowed; a single component is the key itself.
        for (std::size_t n = 1; n <= 9; ++n) {
            SCOPED_TRACE(std::string(KeyTypeName(kind.type)) + " " + std::to_string(kind.length) +
                         " bytes, " + std::to_string(n) + " components");
            const KcvMethod method = DefaultKcvMethod(kind.type);
            TKeyGeneration g;
            // The result is reused by nothing else in the loop: a fresh g per round keeps the size
            // checks below honest.
            ASSERT_EQ(parts.Generate(kind.type, kind.length, n, method, 3, SystemRandom, g), 0);
            ASSERT_EQ(g.key.size(), kind.length);
            ASSERT_EQ(g.parts.size(), n);
            EXPECT_EQ(XorAll(g.parts), g.key);
            const bool parity = kind.type != KeyType::Aes;
            if (parity) {
                EXPECT_TRUE(AllOddParity(g.key));
            }
            // Parities add up under XOR. The key is odd and so are the first n - 1 components,
            // which leaves the last one odd when n is odd and even when n is even: with two parts,
            // odd XOR odd is even.
            for (std::size_t p = 0; p < n; ++p) {
                std::string kcv;
                ASSERT_TRUE(KeyCheckValue(kind.type, method, g.parts[p], 3, kcv));
                EXPECT_EQ(g.partCheckValues[p], kcv);
                // Every component but an even count's last has odd parity.
                if (parity && (p + 1 < n || n % 2 == 1)) {
                    EXPECT_TRUE(AllOddParity(g.parts[p])) << p;
                }
            }
            std::string kcv;
            ASSERT_TRUE(KeyCheckValue(kind.type, method, g.key, 3, kcv));
            EXPECT_EQ(g.keyCheckValue, kcv);
            EXPECT_EQ(g.kcvMethod, method);
        }
    }
    // The bytes come from the source given: 00 01 .. 07 with odd parity.
    TKeyGeneration des;
    // A single component makes the key the source's bytes after adjustment: 00 becomes 01, 03
    // becomes 02, 05 becomes 04 and 06 becomes 07, while 01, 02, 04 and 07 are odd already.
    ASSERT_EQ(parts.Generate(KeyType::Des, 8, 1, KcvMethod::Zeros, 3, CountingSource(), des), 0);
    EXPECT_EQ(BytesToHex(des.key), "01 01 02 02 04 04 07 07");
    // Two system-random keys differ.
    TKeyGeneration a, b;
    ASSERT_EQ(parts.Generate(KeyType::Aes, 32, 1, KcvMethod::Cmac, 3, SystemRandom, a), 0);
    ASSERT_EQ(parts.Generate(KeyType::Aes, 32, 1, KcvMethod::Cmac, 3, SystemRandom, b), 0);
    EXPECT_NE(a.key, b.key);
}

TEST(KeyParts, GenerationErrorsLeaveTheResultUntouched) {
    // Code 1 is a component count outside 1 to 9, 2 a length that does not suit the type, and 5 a
    // random source that fails. The last row is valid apart from the source, so nothing else can
    // cause its code.
    const struct {
        KeyType type;
        std::size_t length, parts;
        bool randomWorks;
        std::int32_t code;
    } cases[] = {
        {KeyType::Tdes, 16, 0, true, 1}, {KeyType::Tdes, 16, 10, true, 1},
        {KeyType::Des, 16, 2, true, 2},  {KeyType::Aes, 8, 2, true, 2},
        {KeyType::Tdes, 32, 3, true, 2}, {KeyType::Aes, 32, 3, false, 5},
    };
    // Reports failure without writing a byte. Generate must look at the return value, or it would
    // build a key from whatever the buffer held.
    const TRandomSource failing = [](std::uint8_t*, std::size_t) { return false; };
    for (const auto& c : cases) {
        TKeyGeneration g;
        g.key = "old";
        EXPECT_EQ(TKeyParts(20).Generate(c.type, c.length, c.parts, KcvMethod::Zeros, 3,
                                         c.randomWorks ? TRandomSource(SystemRandom) : failing, g),
                  20 + c.code)
            << c.code;
        EXPECT_EQ(g.key, "old");
        // Shows that components are not handed out either when the call fails.
        EXPECT_TRUE(g.parts.empty());
    }
}

}  // namespace
}  // namespace keymint
