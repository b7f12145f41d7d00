// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>

#include "cipher/Desunit2.h"
#include "tests/cipher/CipherTestSupport.h"
#include "tests/support/RandomBytes.h"
#include "tests/support/SourceName.h"

namespace keymint {
namespace {

using testing::Hex;
using testing::ProbeDES;

struct KnownAnswer {
    const char* source;
    const char* key;
    const char* plain;
    const char* cipher;
};

// FIPS 81 (DES modes of operation), ECB example, "Now is the time for all ";
// NIST SP 800-17, variable plaintext, variable key, permutation operation and
// substitution table known-answer tests.
const KnownAnswer kKnownAnswers[] = {
    {"FIPS 81 ECB block 1", "0123456789ABCDEF", "4E6F772069732074", "3FA40E8A984D4815"},
    {"FIPS 81 ECB block 2", "0123456789ABCDEF", "68652074696D6520", "6A271787AB8883F9"},
    {"FIPS 81 ECB block 3", "0123456789ABCDEF", "666F7220616C6C20", "893D51EC4B563B53"},
    {"SP 800-17 variable plaintext 1", "0101010101010101", "8000000000000000", "95F8A5E5DD31D900"},
    {"SP 800-17 variable plaintext 2", "0101010101010101", "4000000000000000", "DD7F121CA5015619"},
    {"SP 800-17 variable plaintext 3", "0101010101010101", "2000000000000000", "2E8653104F3834EA"},
    {"SP 800-17 variable plaintext 4", "0101010101010101", "1000000000000000", "4BD388FF6CD81D4F"},
    {"SP 800-17 variable plaintext 64", "0101010101010101", "0000000000000001", "166B40B44ABA4BD6"},
    {"SP 800-17 variable key 1", "8001010101010101", "0000000000000000", "95A8D72813DAA94D"},
    {"SP 800-17 variable key 2", "4001010101010101", "0000000000000000", "0EEC1487DD8C26D5"},
    {"SP 800-17 variable key 3", "2001010101010101", "0000000000000000", "7AD16FFB79C45926"},
    {"SP 800-17 variable key 4", "1001010101010101", "0000000000000000", "D3746294CA6A6CF3"},
    {"SP 800-17 variable key 56", "0101010101010180", "0000000000000000", "9CC62DF43B6EED74"},
    {"SP 800-17 permutation 1", "1046913489980131", "0000000000000000", "88D55E54F54C97B4"},
    {"SP 800-17 substitution 1", "7CA110454A1A6E57", "01A1D6D039776742", "690F5B0D9A26939B"},
    {"SP 800-17 substitution 2", "0131D9619DC1376E", "5CD54CA83DEF57DA", "7A389D10354BD271"},
};

class DesKnownAnswer : public ::testing::TestWithParam<KnownAnswer> {};

// Each vector both ways, with the bytes of FBlock after the eighth watched:
// the block operations own only the first 8.
TEST_P(DesKnownAnswer, EnciphersToPublishedAnswerAndDeciphersBack) {
    const KnownAnswer& v = GetParam();
    ProbeDES des;
    des.SetKey(Hex(v.key));
    des.SetupKey();
    std::memset(des.Block() + 8, 0xA5, 57);

    EXPECT_EQ(des.EncipherOne(Hex(v.plain)), Hex(v.cipher));
    EXPECT_EQ(des.DecipherOne(Hex(v.cipher)), Hex(v.plain));
    for (int i = 8; i < 65; ++i) ASSERT_EQ(des.Block()[i], 0xA5) << "FBlock byte " << i;
}

INSTANTIATE_TEST_SUITE_P(Published, DesKnownAnswer, ::testing::ValuesIn(kKnownAnswers),
                         [](const auto& info) { return testing::SourceName(info.param.source); });

// Random keys and blocks: decipher inverts encipher and the other way round,
// a key's parity bits (the last bit of each byte) and any bytes after its
// eighth take no part.
TEST(Des, InversesParityBitsAndLongKeys) {
    const auto start = testing::RngStart();
    SCOPED_TRACE("rng start value " + std::to_string(start));
    std::mt19937 rng(start);
    for (int round = 0; round < 200; ++round) {
        const std::string key = testing::RandomBytes(rng, 8);
        const std::string block = testing::RandomBytes(rng, 8);
        ProbeDES des;
        des.SetKey(key);
        des.SetupKey();
        const std::string cipher = des.EncipherOne(block);
        ASSERT_EQ(des.DecipherOne(cipher), block);
        ASSERT_EQ(des.EncipherOne(des.DecipherOne(block)), block);

        ProbeDES other;
        for (int byte = 0; byte < 8; ++byte) {
            std::string flipped = key;
            flipped[byte] = static_cast<char>(flipped[byte] ^ 1);
            other.SetKey(flipped);
            other.SetupKey();
            ASSERT_EQ(other.EncipherOne(block), cipher) << "parity bit of key byte " << byte;
        }
        other.SetKey(key + testing::RandomBytes(rng, 1 + round % 16));
        other.SetupKey();
        ASSERT_EQ(other.EncipherOne(block), cipher) << "key longer than 8 bytes";
    }
}

TEST(Des, BeforeAnySetupKeyTheScheduleIsThatOfTheZeroKey) {
    const std::string block = Hex("0123456789ABCDEF");
    ProbeDES fresh;
    ProbeDES zero;
    zero.SetKey(std::string(8, '\0'));
    zero.SetupKey();
    EXPECT_EQ(fresh.EncipherOne(block), zero.EncipherOne(block));
}

// One object keyed in turn with two keys, as the Triple-DES steps key it,
// and again with the same key: each schedule must be that of its own key,
// whether SetupKey rebuilt it or found it already built.
TEST(Des, EachSetupKeyGivesTheScheduleOfTheKeyJustSet) {
    const auto start = testing::RngStart();
    SCOPED_TRACE("rng start value " + std::to_string(start));
    std::mt19937 rng(start);
    const std::string block = testing::RandomBytes(rng, 8);
    ProbeDES reused;
    for (int round = 0; round < 50; ++round) {
        const std::string keys[] = {testing::RandomBytes(rng, 8), testing::RandomBytes(rng, 8)};
        for (const std::string& key : {keys[0], keys[1], keys[1], keys[0], keys[1]}) {
            ProbeDES fresh;
            fresh.SetKey(key);
            fresh.SetupKey();
            reused.SetKey(key);
            reused.SetupKey();
            ASSERT_EQ(reused.EncipherOne(block), fresh.EncipherOne(block)) << "round " << round;
        }
    }
}

// SetupKey reads 8 bytes; a shorter key would be read past its end.
TEST(Des, SetupKeyRefusesKeysShorterThanEightBytes) {
    for (std::size_t length : {0u, 1u, 7u}) {
        ProbeDES des;
        des.SetKey(std::string(length, 'k'));
        EXPECT_THROW(des.SetupKey(), std::invalid_argument) << length << " bytes";
    }
}

}  // namespace
}  // namespace keymint
