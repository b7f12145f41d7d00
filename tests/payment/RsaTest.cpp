// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include "codecs/UTHHexUtilities.h"
#include "payment/Rsa.h"
#include "tests/support/OdaChain.h"
#include "tests/support/RandomBytes.h"

namespace keymint {
namespace {

std::string Big(unsigned value, std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = size; i > 0; --i, value >>= 8)
        bytes[i - 1] = static_cast<char>(value & 0xFF);
    return bytes;
}

TEST(Rsa, KnownAnswers) {
    struct Case {
        const char* source;
        unsigned modulus, exponent, input, output;
    };
    const Case cases[] = {
        // Rivest, Shamir, Adleman, "A Method for Obtaining Digital Signatures and
        // Public-Key Cryptosystems", CACM 21(2), 1978, section VIII: n = 47 * 59,
        // e = 17, d = 157; the first block of "ITS ALL GREEK TO ME".
        {"RSA paper, encryption", 2773, 17, 920, 948},
        {"RSA paper, decryption", 2773, 157, 948, 920},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        std::string out;
        ASSERT_TRUE(RsaPublic(Big(c.modulus, 2), Big(c.exponent, 1), Big(c.input, 2), out));
        EXPECT_EQ(out, Big(c.output, 2));
    }
}

// What OpenSSL's private operation signs, the public operation recovers, for
// the sizes and exponents EMV uses; the output is as long as the modulus.
TEST(Rsa, RecoversWhatThePrivateKeySigned) {
    std::mt19937 rng(testing::RngStart());
    for (const auto& [bits, exponent] : {std::pair{1024, 3ul}, {1984, 65537ul}}) {
        const testing::TestRsaKey& key = testing::TestRsa(bits, exponent);
        for (std::size_t leading : {0u, 1u, 9u}) {
            std::string block = std::string(leading, '\0') +
                                testing::RandomBytes(rng, key.modulus.size() - leading);
            block[leading] &= 0x7F;  // less than the modulus, whose top bit is set
            std::string out;
            ASSERT_TRUE(RsaPublic(key.modulus, key.exponent, testing::RsaSign(key, block), out));
            EXPECT_EQ(out, block) << bits << " bits, " << leading << " leading zero bytes";
        }
    }
}

TEST(Rsa, RefusesWhatIsNoPublicOperation) {
    const std::string n = Big(2773, 2);
    std::string out = "old";
    EXPECT_FALSE(RsaPublic(n, Big(17, 1), n, out)) << "input equal to the modulus";
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(RsaPublic(n, Big(17, 1), Big(2774, 2), out)) << "input above the modulus";
    EXPECT_FALSE(RsaPublic(Big(0, 2), Big(17, 1), Big(1, 2), out)) << "zero modulus";
    EXPECT_FALSE(RsaPublic(n, Big(0, 1), Big(1, 2), out)) << "zero exponent";
}

}  // namespace
}  // namespace keymint
