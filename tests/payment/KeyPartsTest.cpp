// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include "codecs/UTHHexUtilities.h"
#include "payment/KeyCheckValue.h"
#include "payment/KeyParts.h"
#include "tests/support/OpenSslOracle.h"

namespace keymint {
namespace {

std::string OracleKcv(const std::string& key) {
    const std::string k = key.size() == 8 ? key + key : key;
    return BytesToHex(testing::OpenSslTripleDesCbc(k, std::string(8, '\0'), true).substr(0, 3));
}

TEST(KeyParts, CombinesTwoOrThreeComponentsWithTheirCheckValues) {
    const struct {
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
        ASSERT_EQ(combination.partCheckValues.size(), parts.size());
        for (std::size_t i = 0; i < parts.size(); ++i)
            EXPECT_EQ(BytesToHex(combination.partCheckValues[i]), OracleKcv(parts[i])) << i;
    }
}

TEST(KeyParts, ErrorsLeaveTheResultsUntouched) {
    const struct {
        std::vector<std::size_t> partLengths;
        std::int32_t code;
    } cases[] = {
        {{16}, 1},   {{}, 1},      {{16, 16, 16, 16}, 1}, {{15, 16}, 2},     {{16, 16, 24}, 2},
        {{0, 0}, 2}, {{8, 16}, 3}, {{16, 16, 8}, 3},      {{1, 2, 3, 4}, 1},
    };
    for (const auto& c : cases) {
        std::vector<std::string> parts;
        for (const auto n : c.partLengths) parts.emplace_back(n, 'p');
        TKeyCombination combination;
        combination.key = "old";
        EXPECT_EQ(TKeyParts(10).Combine(parts, combination), 10 + c.code) << c.code;
        EXPECT_EQ(combination.key, "old");
        EXPECT_TRUE(combination.partCheckValues.empty());
    }
    for (const std::size_t n : {0, 7, 9, 15, 17, 24}) {
        std::vector<std::size_t> even = {99};
        std::string adjusted = "old";
        EXPECT_EQ(TKeyParts(0).CheckParity(std::string(n, '\x01'), even), 2) << n;
        EXPECT_EQ(TKeyParts(0).AdjustParity(std::string(n, '\x01'), adjusted), 2) << n;
        EXPECT_EQ(even, std::vector<std::size_t>{99});
        EXPECT_EQ(adjusted, "old");
    }
}

TEST(KeyParts, ParityNamesTheEvenBytesAndAdjustFlipsTheirLowBit) {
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
        ASSERT_EQ(parts.CheckParity(adjusted, even), 0);
        EXPECT_TRUE(even.empty()) << "adjusted keys pass the check";
        ASSERT_TRUE(KeyCheckValue(key, kcv));
        ASSERT_TRUE(KeyCheckValue(adjusted, adjustedKcv));
        EXPECT_EQ(kcv, adjustedKcv) << "the cipher ignores the parity bits";
    }
}

}  // namespace
}  // namespace keymint
