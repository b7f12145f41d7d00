// SPDX-License-Identifier: Apache-2.0
// keymint-cli cipher, in-process. AES answers are published: FIPS 197
// Appendix C.1 and SP 800-38A F.2.1. The DES and Triple-DES answers and the
// AES-256 pkcs7 one come from the openssl command line (enc -des-ecb,
// -des-ede3-cbc -nopad, -aes-256-cbc with its default pkcs7 padding).

#include <gtest/gtest.h>

#include <random>

#include "tests/cli/CommandCases.h"
#include "tests/support/RandomBytes.h"

namespace keymint {
namespace {

using testing::RunInProcess;

// Runs the cipher command inside the test process: first against known answers and expected
// faults, then by encrypting and decrypting random data over a grid of key types, modes and
// paddings. The table fixes the exact cipher text, which the round trips cannot do, as they would
// also pass if both directions shared a mistake. The constants are keys and an IV in hex; their
// lengths matter, because without --key-type the length decides the cipher.
const std::string kAes128 = "000102030405060708090a0b0c0d0e0f";
const std::string kSp800Key = "2b7e151628aed2a6abf7158809cf4f3c";
// Has the same digits as kAes128 but serves as the CBC starting block, so the two can change
// separately.
const std::string kSp800Iv = "000102030405060708090a0b0c0d0e0f";
const std::string kAes256 = "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4";
// 24 bytes: three different DES keys in a row.
const std::string kThree = "0123456789ABCDEFFEDCBA98765432100011223344556677";
const std::string kDes = "0123456789ABCDEF";

// A key of 8 bytes means DES, 16 or 24 Triple-DES and 32 AES, so the 16-byte AES rows need
// --key-type aes. Faulty values give status 1, wrong options 2, and padding that does not hold
// after decryption 3. In the DES pkcs7 row 15 bytes gain one byte, 01, and come out as two blocks.
// Messages count characters from 1: in 00112233445566zz the first z is number 15.
TEST(CipherCommand, Table) {
    // 24 characters with the closing space, three DES blocks; the row that uses it names no
    // padding, so 23 would be refused.
    const std::string text = "Now is the time for all ";
    // clang-format off
    testing::RunCommandCases({
        {"FIPS 197 C.1", {"cipher", "encrypt", "--mode", "ecb", "--key-type", "aes", "--format", "hex", kAes128, "00112233445566778899aabbccddeeff"}, "", 0,
         "69C4E0D86A7B0430D8CDB78070B4C55A\n", ""},
        {"FIPS 197 C.1 back", {"cipher", "decrypt", "--mode", "ecb", "--key-type", "aes", "--format", "hex", kAes128, "69c4e0d86a7b0430d8cdb78070b4c55a"}, "", 0,
         "00112233445566778899AABBCCDDEEFF\n", ""},
        {"SP 800-38A F.2.1, first block", {"cipher", "encrypt", "--mode", "cbc", "--key-type", "aes", "--iv", kSp800Iv, "--format", "hex", kSp800Key, "6bc1bee22e409f96e93d7e117393172a"}, "", 0,
         "7649ABAC8119B246CEE98E9B12E9197D\n", ""},
        {"three-key CBC with an IV", {"cipher", "encrypt", "--mode", "cbc", "--iv", "1234567890ABCDEF", "--text", "--format", "hex", kThree, text}, "", 0,
         "0B1A2D632A9CB6288AF4F7A1E3CF596E34C0D58362DEAEFE\n", ""},
        {"DES ECB, pkcs7", {"cipher", "encrypt", "--mode", "ecb", "--padding", "pkcs7", "--text", kDes, "Now is the time"}, "", 0,
         "3F A4 0E 8A 98 4D 48 15 3B CB 07 2C 7D F8 48 B1\n", ""},
        {"AES-256 by its length, pkcs7", {"cipher", "encrypt", "--mode", "cbc", "--iv", kSp800Iv, "--padding", "pkcs7", "--text", kAes256, "abc"}, "", 0,
         "83 28 6A FE 49 59 4C E4 05 A2 51 BD B2 03 75 0F\n", ""},
        {"data on stdin", {"cipher", "decrypt", "--mode", "ecb", "--padding", "pkcs7", "--format", "raw", kDes}, "3FA40E8A984D48153BCB072C7DF848B1\n", 0, "Now is the time", ""},
        {"no subcommand", {"cipher"}, "", 2, "", "keymint-cli cipher: the first argument is encrypt or decrypt"},
        {"no mode", {"cipher", "encrypt", kDes, "00"}, "", 2, "", "keymint-cli cipher encrypt: --mode takes ecb or cbc"},
        {"an IV in ECB", {"cipher", "encrypt", "--mode", "ecb", "--iv", "0000000000000000", kDes, "0011223344556677"}, "", 2, "", "keymint-cli cipher encrypt: --iv: ECB takes no IV"},
        {"unknown padding", {"cipher", "encrypt", "--mode", "ecb", "--padding", "pkcs5", kDes, "00"}, "", 2, "", "keymint-cli cipher encrypt: --padding takes none, zeros, iso7816 or pkcs7"},
        {"unknown key type", {"cipher", "encrypt", "--mode", "ecb", "--key-type", "3des", kDes, "00"}, "", 2, "", "keymint-cli cipher encrypt: --key-type takes des, tdes or aes"},
        {"an 8-byte IV for AES", {"cipher", "encrypt", "--mode", "cbc", "--iv", "0000000000000000", kAes256, "00"}, "", 1, "",
         "keymint-cli cipher encrypt: --iv: 8 bytes, an IV is one block: 16 bytes for AES"},
        {"not whole blocks, no padding", {"cipher", "encrypt", "--mode", "ecb", kDes, "00112233445566"}, "", 1, "",
         "keymint-cli cipher encrypt: data: 7 bytes, not whole 8-byte blocks (--padding none)"},
        {"cipher text not whole blocks", {"cipher", "decrypt", "--mode", "cbc", "--padding", "pkcs7", "--key-type", "aes", kAes128, "00112233445566778899"}, "", 1, "",
         "keymint-cli cipher decrypt: data: 10 bytes, not whole 16-byte blocks"},
        {"a key that fits no type", {"cipher", "encrypt", "--mode", "ecb", kDes + "0011", "00"}, "", 1, "",
         "keymint-cli cipher encrypt: key: 10 bytes, a key has 8 (DES), 16 or 24 (Triple-DES) or 32 (AES); --key-type aes names a 16- or 24-byte AES key"},
        {"a DES key named AES", {"cipher", "encrypt", "--mode", "ecb", "--key-type", "aes", kDes, "00"}, "", 1, "",
         "keymint-cli cipher encrypt: key: 8 bytes, --key-type aes takes 16, 24 or 32 bytes"},
        {"data not hex", {"cipher", "encrypt", "--mode", "ecb", kDes, "00112233445566zz"}, "", 1, "",
         "keymint-cli cipher encrypt: data: character 15 ('z') is not a hex digit"},
        {"pkcs7 that does not hold", {"cipher", "decrypt", "--mode", "ecb", "--padding", "pkcs7", kDes, "0011223344556677"}, "", 3, "",
         "keymint-cli cipher decrypt: padding: the last byte AD is not a pkcs7 length of 1 to 8 (wrong key, IV, mode or padding?)"},
        {"no data to unpad", {"cipher", "decrypt", "--mode", "ecb", "--padding", "iso7816", kDes, ""}, "", 3, "",
         "keymint-cli cipher decrypt: padding: no data, so no padding block (wrong key, IV, mode or padding?)"},
    }, {kAes128, kSp800Key, kAes256, kThree, kDes});
    // clang-format on
}

// Writes upper-case hex without spaces, the same spelling as --format hex, so results can be
// compared as text.
std::string Hex(const std::string& bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    for (const char c : bytes) {
        // The cast keeps bytes from 0x80 up positive where char is signed; a negative value would
        // index before the table. 0xAD gives 10 and 13, so AD.
        hex += kDigits[static_cast<unsigned char>(c) >> 4];
        hex += kDigits[static_cast<unsigned char>(c) & 0x0F];
    }
    return hex;
}

// Every type, mode and padding over lengths across two blocks: decryption
// gives the data back (zeros: the data with its zero fill).
TEST(CipherCommand, RoundTripsEveryTypeModeAndPadding) {
    const auto start = testing::RngStart();
    std::mt19937 rng(start);
    // Triple-DES appears with two and three keys. The type is passed by name, since 16 and 24
    // bytes fit AES as well.
    const struct {
        const char* type;
        std::size_t keyLength;
    } types[] = {{"des", 8}, {"tdes", 16}, {"tdes", 24}, {"aes", 16}, {"aes", 24}, {"aes", 32}};
    for (const auto& t : types) {
        const std::size_t block = std::string(t.type) == "aes" ? 16 : 8;
        const std::string key = Hex(testing::RandomBytes(rng, t.keyLength));
        for (const char* mode : {"ecb", "cbc"}) {
            for (const char* padding : {"none", "zeros", "iso7816", "pkcs7"}) {
                // Runs to one byte past two blocks, 17 for DES and 33 for AES, so empty, partial
                // and exactly full blocks occur.
                for (std::size_t n = 0; n <= 2 * block + 1; ++n) {
                    // Without padding the command refuses partial blocks, a fault the table
                    // covers.
                    if (std::string(padding) == "none" && n % block != 0) continue;
                    SCOPED_TRACE(std::string(t.type) + "/" + std::to_string(t.keyLength) + " " +
                                 mode + " " + padding + " " + std::to_string(n) + " bytes, rng " +
                                 std::to_string(start));
                    const std::string data = testing::RandomBytes(rng, n);
                    // Captures the loop variables by reference, so it is good for the current
                    // pass. No --iv is given even for cbc: both directions have to agree on the
                    // starting block by themselves.
                    const auto run = [&](const char* direction, const std::string& hex) {
                        return RunInProcess({"cipher", direction, "--mode", mode, "--padding",
                                             padding, "--key-type", t.type, "--format", "hex", key,
                                             hex});
                    };
                    const auto sealed = run("encrypt", Hex(data));
                    ASSERT_EQ(sealed.status, 0) << sealed.err;
                    // Two digits a byte, without the final newline. Were the output empty, size()
                    // - 1 would wrap to a huge number that is no multiple either, and the check
                    // would still fail.
                    ASSERT_EQ((sealed.out.size() - 1) % (2 * block), 0u);
                    // The text goes back with its newline, which the hex reading has to accept.
                    const auto opened = run("decrypt", sealed.out);
                    ASSERT_EQ(opened.status, 0) << opened.err;
                    std::string expected = data;
                    // Zero fill cannot be told from data, so decryption leaves it. With 8-byte
                    // blocks 10 bytes gain 6; the outer remainder turns the 8 of a full block into
                    // 0.
                    if (std::string(padding) == "zeros")
                        expected.append((block - n % block) % block, '\0');
                    EXPECT_EQ(opened.out, Hex(expected) + "\n");
                }
            }
        }
    }
}

}  // namespace
}  // namespace keymint
