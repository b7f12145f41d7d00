// SPDX-License-Identifier: Apache-2.0
// Triple-DES on the project's engine against OpenSSL's.
#include <gtest/gtest.h>

#include <iostream>
#include <random>

#include "codecs/UTHHexUtilities.h"
#include "payment/BlockCipher.h"
#include "payment/BlockModes.h"
#include "tests/support/OpenSslOracle.h"
#include "tests/support/RandomBytes.h"

namespace keymint {
namespace {

// Runs random keys and data through the project's Triple-DES in ECB and CBC mode and expects the
// same bytes as OpenSSL. Each round encrypts with both, then has the project decrypt what OpenSSL
// produced. Results are compared as hex so that a failure prints readably.
std::string Hex(const std::string& bytes) { return BytesToHex(bytes); }

// Prints the start value even when the test passes, so that the run can be repeated.
std::uint32_t PrintedRngStart() {
    const auto start = testing::RngStart();
    std::cout << "rng start value " << start << " (KEYMINT_TEST_RNG replays another)\n";
    return start;
}

// Three-key Triple-DES against OpenSSL's des-ede3 and des-ede3-cbc, and
// two-key against des-ede / des-ede-cbc, over random keys and lengths.
TEST(TripleDes, MatchesOpenSslInEcbAndCbc) {
    const auto start = PrintedRngStart();
    std::mt19937 rng(start);
    // Both ends are included, so a round may have empty data or up to 320 bytes.
    std::uniform_int_distribution<std::size_t> blocks(0, 40);
    for (int round = 0; round < 60; ++round) {
        // Even rounds use three keys and odd rounds two.
        const std::size_t keyLength = round % 2 == 0 ? 24 : 16;
        const std::string key = testing::RandomBytes(rng, keyLength);
        const std::string iv = testing::RandomBytes(rng, 8);
        // Whole blocks, because these modes add no padding.
        const std::string plain = testing::RandomBytes(rng, 8 * blocks(rng));
        const std::string name = keyLength == 24 ? "DES-EDE3" : "DES-EDE";
        SCOPED_TRACE("rng start value " + std::to_string(start) + ", round " +
                     std::to_string(round));
        auto cipher = MakeBlockCipher(KeyType::Tdes, key);
        ASSERT_NE(cipher, nullptr);

        // ECB takes no starting vector, hence the empty string.
        const std::string ecb = testing::OpenSslRun(name + "-ECB", true, key, "", plain);
        ASSERT_EQ(Hex(EncryptEcb(*cipher, plain)), Hex(ecb));
        ASSERT_EQ(Hex(DecryptEcb(*cipher, ecb)), Hex(plain));
        const std::string cbc = testing::OpenSslRun(name + "-CBC", true, key, iv, plain);
        ASSERT_EQ(Hex(EncryptCbc(*cipher, iv, plain)), Hex(cbc));
        ASSERT_EQ(Hex(DecryptCbc(*cipher, iv, cbc)), Hex(plain));
    }
}

}  // namespace
}  // namespace keymint
