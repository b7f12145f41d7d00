// SPDX-License-Identifier: Apache-2.0
// Our Triple-DES message chain against OpenSSL's des-ede-cbc and against
// one long single-DES CBC run of the engine.

#include <gtest/gtest.h>

#include <array>
#include <random>

#include "cipher/Desunit2.h"
#include "codecs/UTHHexUtilities.h"
#include "ep2/SECep2Security.h"
#include "tests/support/OpenSslOracle.h"
#include "tests/support/RandomBytes.h"

namespace keymint {
namespace {

using testing::PadMessage;

// Compares Encrypt3DES and Decrypt3DES with OpenSSL on random keys and data, then with the
// project's own single-DES engine. Messages are padded separately before they reach OpenSSL, so
// the padding rule is checked along with the cipher chain. Random cipher text is also decrypted
// directly, without having been encrypted first. The random tests put the generator's start value
// in their failure output, so that a failing run can be repeated. The last test relies on the
// fixed starting vector rather than on a second implementation.
TEST(TripleDesOracle, EveryLengthBothFlagsMatchesOpenSsl) {
    const auto start = testing::RngStart();
    std::mt19937 rng(start);
    TSECep2Security sec(0);
    for (int round = 0; round < 3; ++round) {
        for (std::size_t length = 0; length <= 248; ++length) {
            for (const bool mandatory : {true, false}) {
                // Mandatory padding would take 248 bytes to 256, over the limit, and Encrypt3DES
                // would return an error.
                if (mandatory && length == 248) continue;
                // Key and message come from one generator, so changing the order or number of
                // draws changes the data that a given start value replays.
                const std::string key = testing::RandomBytes(rng, 16);
                const std::string message = testing::RandomBytes(rng, length);
                const std::string padded = PadMessage(message, mandatory);
                SCOPED_TRACE("rng " + std::to_string(start) + ", length " + std::to_string(length) +
                             (mandatory ? ", padding" : ", no padding"));

                std::string cipherText, back;
                ASSERT_EQ(sec.Encrypt3DES(message, key, mandatory, cipherText), 0);
                ASSERT_EQ(BytesToHex(cipherText),
                          BytesToHex(testing::OpenSslTripleDesCbc(key, padded, true)));

                ASSERT_EQ(sec.Decrypt3DES(cipherText, key, false, back), 0);
                ASSERT_EQ(back, padded) << "without the flag nothing is removed";
                // Without mandatory padding a whole-block message may hold no 0x80, or one of its
                // own, and removal would then cut real data. The result is therefore compared just
                // in the mandatory case.
                ASSERT_EQ(sec.Decrypt3DES(cipherText, key, true, back), 0);
                if (mandatory) {
                    ASSERT_EQ(back, message);
                }
            }
        }
    }
}

TEST(TripleDesOracle, DecryptsAnyCipherTextLikeOpenSsl) {
    const auto start = testing::RngStart();
    std::mt19937 rng(start);
    TSECep2Security sec(0);
    // Forty blocks are 320 bytes, more than Encrypt3DES accepts, since decryption has no such
    // limit.
    for (std::size_t blocks = 1; blocks <= 40; ++blocks) {
        const std::string key = testing::RandomBytes(rng, 16);
        const std::string cipherText = testing::RandomBytes(rng, blocks * 8);
        std::string plain;
        ASSERT_EQ(sec.Decrypt3DES(cipherText, key, false, plain), 0);
        ASSERT_EQ(plain, testing::OpenSslTripleDesCbc(key, cipherText, false)) << "rng " << start;
    }
}

// With K1 equal to K2, E_K1 D_K1 E_K1 collapses to single DES under K1.
TEST(TripleDesOracle, EqualKeyHalvesGiveSingleDesCbc) {
    const std::string k1 = HexToBytes("13 34 57 79 9B BC DF F1");
    const std::string message = "Keys with equal halves are single DES.";
    const std::string padded = PadMessage(message, true);

    std::string expected(padded.size(), '\0');
    TDES des(nullptr);
    des.SetInputType(SourceByteArray);
    des.SetCipherMode(CBCMode);
    // The zero vector must match the one Encrypt3DES starts from, or the first block and those
    // chained after it would differ.
    des.SetIVector(std::string(8, '\0'));
    des.SetKey(k1);
    des.SetInputLength(static_cast<std::uint16_t>(padded.size()));
    // The engine gets bare pointers into the two strings, so neither may be resized before Encrypt
    // has run. The output string already has its full size: 38 message bytes padded to 40.
    des.InputData = reinterpret_cast<const std::uint8_t*>(padded.data());
    des.OutputData = reinterpret_cast<std::uint8_t*>(expected.data());
    des.Encrypt(false);

    std::string cipherText;
    ASSERT_EQ(TSECep2Security(0).Encrypt3DES(message, k1 + k1, true, cipherText), 0);
    EXPECT_EQ(BytesToHex(cipherText), BytesToHex(expected));
}

// Encryption starts from a fixed vector, so 16 equal leading bytes under one key give two equal
// cipher blocks. The third blocks, " tail on" and " other t", differ and so must their cipher
// text.
TEST(TripleDesOracle, EqualLeadingBlocksGiveEqualLeadingCipherBlocks) {
    const std::string key = HexToBytes("0123456789ABCDEF FEDCBA9876543210");
    TSECep2Security sec(0);
    std::string a, b;
    ASSERT_EQ(sec.Encrypt3DES("SAMEHEADSAMEHEAD tail one", key, true, a), 0);
    ASSERT_EQ(sec.Encrypt3DES("SAMEHEADSAMEHEAD other tail", key, true, b), 0);
    EXPECT_EQ(a.substr(0, 16), b.substr(0, 16));
    EXPECT_NE(a.substr(16, 8), b.substr(16, 8));
}

}  // namespace
}  // namespace keymint
