// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <iostream>
#include <random>
#include <string>

#include "cipher/Cryptcon.h"
#include "tests/cipher/CipherTestSupport.h"
#include "tests/cipher/DesOracle.h"
#include "tests/support/RandomBytes.h"

namespace keymint {
namespace {

using testing::ByteRun;
using testing::ModeName;
using testing::OpenSslDes;
using testing::ProbeDES;
using testing::ZeroFill;

// Prints the start value before any random draw, so the log holds it even if the process dies in
// the middle of a round, when a SCOPED_TRACE message would never be shown.
std::uint32_t PrintedRngStart() {
    const auto start = testing::RngStart();
    std::cout << "rng start value " << start << " (KEYMINT_TEST_RNG replays another)\n";
    return start;
}

// Random keys, vectors and lengths up to a full buffer, both directions.
// ECB and CBC are compared over the zero-filled data, CFB-64 over whole
// blocks and over any length.
TEST(OpenSslCrossCheck, ByteAreasInEveryMode) {
    const auto start = PrintedRngStart();
    std::mt19937 rng(start);
    // Both ends are included, so an empty run and an exactly full buffer can both come up.
    std::uniform_int_distribution<std::size_t> length(0, TCrypto::kBufferSize);
    for (TCipherMode mode : {ECBMode, CBCMode, CFBMode}) {
        for (int round = 0; round < 150; ++round) {
            const std::string key = testing::RandomBytes(rng, 8);
            const std::string iv = testing::RandomBytes(rng, 8);
            std::size_t size = length(rng);
            // Even CFB rounds are cut down to whole blocks, odd ones keep the drawn length: 4003
            // becomes 4000 in round 2 and stays 4003 in round 3.
            if (mode == CFBMode && round % 2 == 0) size -= size % 8;
            const std::string plain = testing::RandomBytes(rng, size);
            // ECB and CBC output keeps no record of the true length, so the filled text is both
            // what the reference enciphers and what deciphering must return: 10 bytes come back as
            // 16.
            const std::string filled = mode == CFBMode ? plain : ZeroFill(plain);
            SCOPED_TRACE(std::string(ModeName(mode)) + ", rng start value " +
                         std::to_string(start) + ", round " + std::to_string(round));

            const std::string cipher = OpenSslDes(mode, key, iv, filled, true);
            ProbeDES des;
            des.SetKey(key);
            des.SetIVector(iv);
            des.SetCipherMode(mode);
            // The run gets the unfilled bytes, so the zero fill has to come from the cipher
            // object. The same object then deciphers with no new SetIVector here.
            ASSERT_EQ(ByteRun(des, plain, true).output, cipher);
            ASSERT_EQ(ByteRun(des, cipher, false).output, filled);
        }
    }
}

TEST(OpenSslCrossCheck, WholeFilesInEveryMode) {
    const auto start = PrintedRngStart();
    std::mt19937 rng(start);
    std::uniform_int_distribution<std::size_t> length(0, 5 * TCrypto::kBufferSize);
    testing::TempDirectory dir;
    for (TCipherMode mode : {ECBMode, CBCMode, CFBMode}) {
        for (int round = 0; round < 6; ++round) {
            const std::string key = testing::RandomBytes(rng, 8);
            const std::string iv = testing::RandomBytes(rng, 8);
            const std::string plain = testing::RandomBytes(rng, length(rng));
            const std::string filled = mode == CFBMode ? plain : ZeroFill(plain);
            SCOPED_TRACE(std::string(ModeName(mode)) + ", rng start value " +
                         std::to_string(start) + ", round " + std::to_string(round));
            testing::WriteFile(dir / "plain", plain);

            // Encryption has to come first, since the second pass reads the file it writes. Each
            // pass uses a new object, so only that file links them.
            for (bool encrypt : {true, false}) {
                ProbeDES des;
                des.SetKey(key);
                des.SetIVector(iv);
                des.SetCipherMode(mode);
                des.SetInputFilePath((dir / (encrypt ? "plain" : "cipher")).string());
                des.SetOutputFilePath((dir / (encrypt ? "cipher" : "back")).string());
                if (encrypt)
                    des.Encrypt(false);
                else
                    des.Decrypt(false);
            }
            // The reference check catches a fault that encryption and decryption share, which the
            // round trip alone would miss. The file names are reused each round, so bytes left
            // over from a longer earlier output would also fail here.
            ASSERT_EQ(testing::ReadFile(dir / "cipher"), OpenSslDes(mode, key, iv, filled, true));
            ASSERT_EQ(testing::ReadFile(dir / "back"), filled);
        }
    }
}

}  // namespace
}  // namespace keymint
