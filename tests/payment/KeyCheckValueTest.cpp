// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include "codecs/UTHHexUtilities.h"
#include "payment/KeyCheckValue.h"
#include "tests/support/OpenSslOracle.h"

namespace keymint {
namespace {

TEST(KeyCheckValue, IsTheFirstThreeBytesOfAnEncryptedZeroBlock) {
    const std::string key = HexToBytes("0123456789ABCDEF FEDCBA9876543210");
    std::string kcv;
    ASSERT_TRUE(KeyCheckValue(key, kcv));
    EXPECT_EQ(kcv, testing::OpenSslTripleDesCbc(key, std::string(8, '\0'), true).substr(0, 3));

    // A single-length key behaves as the double-length key with equal halves.
    const std::string single = HexToBytes("0123456789ABCDEF");
    std::string singleKcv;
    ASSERT_TRUE(KeyCheckValue(single, singleKcv));
    EXPECT_EQ(
        singleKcv,
        testing::OpenSslTripleDesCbc(single + single, std::string(8, '\0'), true).substr(0, 3));
    EXPECT_EQ(BytesToHex(singleKcv), "D5 D4 4F");
}

TEST(KeyCheckValue, RefusesOtherKeyLengths) {
    for (const std::size_t length : {0, 7, 9, 15, 17, 24}) {
        std::string kcv = "old";
        EXPECT_FALSE(KeyCheckValue(std::string(length, 'k'), kcv)) << length;
        EXPECT_EQ(kcv, "");
    }
}

}  // namespace
}  // namespace keymint
