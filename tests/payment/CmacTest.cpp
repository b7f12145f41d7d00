// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include "codecs/UTHHexUtilities.h"
#include "payment/BlockCipher.h"
#include "payment/Cmac.h"
#include "tests/support/SourceName.h"

namespace keymint {
namespace {

// Checks Cmac against published tags for AES-128 and for two-key and three-key Triple-DES. Each
// table row becomes one test that builds a block cipher from the row's type and key, runs Cmac
// over the message and compares the tag. The rows hold hex text, which is decoded only inside the
// test, and the source string serves both as failure message and as the basis of the test's name.
struct CmacAnswer {
    const char* source;
    KeyType type;
    const char* key;
    const char* message;
    const char* tag;
};

// The AES examples' messages are prefixes of one text, as are the TDEA ones.
#define AES_M16 "6bc1bee22e409f96e93d7e117393172a"
// Adjacent literals join, so this is 16 + 24 = 40 bytes. It ends in half an AES block and
// exercises the padded ending, while 16 and 64 bytes end on a full block.
#define AES_M40 AES_M16 "ae2d8a571e03ac9c9eb76fac45af8e5130c81c46a35ce411"
#define AES_M64 AES_M40 "e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710"
#define TDEA_M8 "6bc1bee22e409f96"
// 20 bytes are two and a half 8-byte blocks, the padded case for Triple-DES; 8 and 32 bytes fill
// their last block.
#define TDEA_M20 TDEA_M8 "e93d7e117393172aae2d8a57"
#define TDEA_M32 TDEA_M8 "e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"

// clang-format off
const CmacAnswer kAnswers[] = {
    // RFC 4493, section 4 (AES-128).
    {"RFC 4493 example 1", KeyType::Aes, "2b7e151628aed2a6abf7158809cf4f3c", "",
     "bb1d6929e95937287fa37d129b756746"},
    {"RFC 4493 example 2", KeyType::Aes, "2b7e151628aed2a6abf7158809cf4f3c", AES_M16,
     "070a16b46b4d4144f79bdd9dd04a287c"},
    {"RFC 4493 example 3", KeyType::Aes, "2b7e151628aed2a6abf7158809cf4f3c", AES_M40,
     "dfa66747de9ae63030ca32611497c827"},
    {"RFC 4493 example 4", KeyType::Aes, "2b7e151628aed2a6abf7158809cf4f3c", AES_M64,
     "51f0bebf7e3b9d92fc49741779363cfe"},
    // NIST SP 800-38B, Appendix D.4 (three-key TDEA).
    {"SP 800-38B D.4 example 13", KeyType::Tdes,
     "8aa83bf8cbda1062 0bc1bf19fbb6cd58 bc313d4a371ca8b5", "", "b7a688e122ffaf95"},
    {"SP 800-38B D.4 example 14", KeyType::Tdes,
     "8aa83bf8cbda1062 0bc1bf19fbb6cd58 bc313d4a371ca8b5", TDEA_M8, "8e8f293136283797"},
    {"SP 800-38B D.4 example 15", KeyType::Tdes,
     "8aa83bf8cbda1062 0bc1bf19fbb6cd58 bc313d4a371ca8b5", TDEA_M20, "743ddbe0ce2dc2ed"},
    {"SP 800-38B D.4 example 16", KeyType::Tdes,
     "8aa83bf8cbda1062 0bc1bf19fbb6cd58 bc313d4a371ca8b5", TDEA_M32, "33e6b1092400eae5"},
    // NIST SP 800-38B, Appendix D.3 (two-key TDEA: K3 = K1).
    {"SP 800-38B D.3 example 9", KeyType::Tdes, "4cf15134a2850dd5 8a3d10ba80570d38", "",
     "bd2ebf9a3ba00361"},
    {"SP 800-38B D.3 example 10", KeyType::Tdes, "4cf15134a2850dd5 8a3d10ba80570d38", TDEA_M8,
     "4ff2ab813c53ce83"},
    {"SP 800-38B D.3 example 11", KeyType::Tdes, "4cf15134a2850dd5 8a3d10ba80570d38", TDEA_M20,
     "62dd1b471902bd4e"},
    {"SP 800-38B D.3 example 12", KeyType::Tdes, "4cf15134a2850dd5 8a3d10ba80570d38", TDEA_M32,
     "31b1e431dabc4eb8"},
};
// clang-format on

class CmacKnownAnswer : public ::testing::TestWithParam<CmacAnswer> {};

TEST_P(CmacKnownAnswer, GivesThePublishedTag) {
    const CmacAnswer& v = GetParam();
    // The key's length tells two-key from three-key Triple-DES, as both use the same type. A null
    // result ends the test before the cipher is dereferenced.
    auto cipher = MakeBlockCipher(v.type, HexToBytes(v.key));
    ASSERT_NE(cipher, nullptr) << v.source;
    // The expected tag takes the same way through bytes and back, so its letter case and spacing
    // do not matter.
    EXPECT_EQ(BytesToHex(Cmac(*cipher, HexToBytes(v.message))), BytesToHex(HexToBytes(v.tag)))
        << v.source;
}

// The generator derives names from the sources, since GoogleTest accepts only unique names made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Published, CmacKnownAnswer, ::testing::ValuesIn(kAnswers),
                         [](const auto& info) { return testing::SourceName(info.param.source); });

}  // namespace
}  // namespace keymint
