// SPDX-License-Identifier: Apache-2.0
// The core called while a program sets up its own globals. A test binary's
// objects come before the libraries' in the link, and so do their
// initialisers: what is computed here runs before any global of the core's
// own files would be set up, and must still give the usual answers.

#include <gtest/gtest.h>

#include "codecs/UTHHexUtilities.h"
#include "ep2/SECep2Security.h"
#include "ep2/SelfTest.h"

namespace keymint {
namespace {

struct AtStartup {
    std::int32_t encryptResult;
    std::string cipherText;
    bool selfTestPassed;
};

AtStartup RunAtStartup() {
    AtStartup seen{};
    const std::string key = HexToBytes("01 23 45 67 89 AB CD EF FE DC BA 98 76 54 32 10");
    seen.encryptResult =
        TSECep2Security(0).Encrypt3DES("Now is the time ", key, false, seen.cipherText);
    seen.selfTestPassed = SelfTestPassed(RunSelfTest());
    return seen;
}

const AtStartup kAtStartup = RunAtStartup();

TEST(StartupUse, TripleDesAndTheSelfTestGiveTheirUsualAnswers) {
    // Two-key Triple-DES CBC from a zero IV (openssl enc -des-ede-cbc -iv 0):
    // a random IV would change the first block and so every block after it.
    EXPECT_EQ(kAtStartup.encryptResult, 0);
    EXPECT_EQ(BytesToHex(kAtStartup.cipherText), "D8 0A 0D 8B 2B AE 5E 4E 31 9E 5E 68 C3 E8 89 1B");
    EXPECT_TRUE(kAtStartup.selfTestPassed);
}

}  // namespace
}  // namespace keymint
