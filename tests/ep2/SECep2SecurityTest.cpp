// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <cstdint>

#include "codecs/UTHHexUtilities.h"
#include "ep2/SECep2Security.h"
#include "payment/ErrorNumber.h"

namespace keymint {
namespace {

using namespace std::string_literals;

// Checks key variants, Triple-DES messages and error texts by calling TSECep2Security and looking
// at its results and output strings. An operation returns 0 or an error code added to the
// constructor's base, so several tests repeat their cases under more than one base. Outputs are
// often filled with a marker beforehand, which shows that KeyVariant and Decrypt3DES empty them on
// error while Encrypt3DES leaves them as they were. Tests that need exact plain bytes after
// decryption encrypt them first with the padding flag clear. The fixed key is the one value the
// tests share.
const std::string kKey = HexToBytes("01 23 45 67 89 AB CD EF FE DC BA 98 76 54 32 10");

// The loop runs over the length of a, so b must be at least as long.
std::string Xor(const std::string& a, const std::string& b) {
    std::string x(a.size(), '\0');
    for (std::size_t i = 0; i < a.size(); ++i) x[i] = static_cast<char>(a[i] ^ b[i]);
    return x;
}

// The mask for the index is XORed over the key two bytes at a time. With index 0 the key's first
// pair 01 23 becomes 10 32, and with index 4 it becomes CD EF.
TEST(KeyVariant, XorsEachBytePairWithTheVariantMask) {
    const std::string masks[] = {"11 11", "22 22", "44 44", "88 88", "CC CC"};
    TSECep2Security sec(0);
    std::string seen[5];
    for (int index = 0; index < 5; ++index) {
        std::string variant;
        ASSERT_EQ(sec.KeyVariant(index, kKey, variant), 0);
        std::string pattern;
        // Eight copies of a two-byte mask make 16 bytes, the length of the key.
        for (int i = 0; i < 8; ++i) pattern += HexToBytes(masks[index]);
        EXPECT_EQ(Xor(kKey, variant), pattern) << index;
        std::string back;
        // XOR with the same mask twice cancels out: 10 32 under 11 11 gives 01 23 again. The same
        // index must be used both ways.
        EXPECT_EQ(sec.KeyVariant(index, variant, back), 0);
        EXPECT_EQ(back, kKey) << "a variant of a variant is the key";
        seen[index] = variant;
    }
    // Compares the ten pairs of variants, so that two indexes sharing a mask would be noticed.
    for (int i = 0; i < 5; ++i)
        for (int j = i + 1; j < 5; ++j) EXPECT_NE(seen[i], seen[j]);
}

TEST(KeyVariant, TakesAnyByteValuesAndTheOutputMayBeTheKey) {
    TSECep2Security sec(0);
    // Built by count because a plain literal would end at its first zero byte. Under mask CC CC
    // the 00 bytes become CC and the FF bytes become 33.
    std::string key = std::string(8, '\x00') + std::string(8, '\xFF');
    // Key and output are the same string here, so the key must not be lost by clearing the output
    // before it has been read.
    ASSERT_EQ(sec.KeyVariant(4, key, key), 0);
    EXPECT_EQ(BytesToHex(key), "CC CC CC CC CC CC CC CC 33 33 33 33 33 33 33 33");
}

// Code 1 stands for a bad index and code 2 for a bad key length, each added to the base: base 100
// with a 15-byte key gives 102. When both are wrong, as with index 5 and 15 bytes, the length is
// reported. INT32_MAX plus 2 wraps to INT32_MIN + 1, while INT32_MAX - 1 plus 1 just reaches
// INT32_MAX.
TEST(KeyVariant, ErrorsEmptyTheVariantAndTheKeyLengthWins) {
    const struct {
        std::int32_t base, index;
        std::size_t keyLength;
        std::int32_t result;
    } cases[] = {
        {0, 5, 16, 1},
        {0, -1, 16, 1},
        {0, 0, 15, 2},
        {0, 0, 17, 2},
        {0, 0, 0, 2},
        {0, 5, 15, 2},
        {100, 5, 16, 101},
        {100, 0, 15, 102},
        {-50, 7, 16, -49},
        // Bases at the ends of the 32-bit range wrap rather than overflow.
        {INT32_MAX, 0, 15, INT32_MIN + 1},
        {INT32_MAX - 1, 9, 16, INT32_MAX},
    };
    for (const auto& c : cases) {
        TSECep2Security sec(c.base);
        // Starts non-empty so that the check below proves the call cleared it.
        std::string variant = "previous variant";
        EXPECT_EQ(sec.KeyVariant(c.index, std::string(c.keyLength, 'k'), variant), c.result)
            << "base " << c.base << " index " << c.index << " key " << c.keyLength;
        EXPECT_EQ(variant, "");
    }
}

// With the flag set, at least one padding byte is added, so 8 bytes grow to 16 and 248 would grow
// to 256, past the limit. With it clear, just a partial block is filled up: 7 becomes 8, while 0,
// 8 and 248 stay as they are and 249 is refused because it would need 256.
TEST(Encrypt3DES, PadsByLengthAndFlagAndLimitsTo248Bytes) {
    // expected: cipher text length, or -error
    const struct {
        std::size_t length;
        bool padding;
        int expected;
    } cases[] = {
        {0, true, 8},     {0, false, 0},     {7, true, 8},     {7, false, 8},
        {8, true, 16},    {8, false, 8},     {247, true, 248}, {247, false, 248},
        {248, true, -7},  {248, false, 248}, {249, true, -7},  {249, false, -7},
        {255, false, -7}, {256, false, -7},  {1000, true, -7}, {1000, false, -7},
    };
    for (const std::int32_t base : {0, 1000}) {
        TSECep2Security sec(base);
        for (const auto& c : cases) {
            std::string cipherText = "untouched";
            const auto result =
                sec.Encrypt3DES(std::string(c.length, 'm'), kKey, c.padding, cipherText);
            if (c.expected < 0) {
                // The expected value holds the error code negated, so subtracting it adds the
                // code: base 1000 and -7 give 1007.
                EXPECT_EQ(result, base - c.expected) << c.length << " " << c.padding;
                EXPECT_EQ(cipherText, "untouched") << "written only on success";
            } else {
                EXPECT_EQ(result, 0) << c.length << " " << c.padding;
                EXPECT_EQ(cipherText.size(), static_cast<std::size_t>(c.expected));
            }
        }
    }
}

// A 1000-byte message alone would give code 7, so getting 2 shows that the key is looked at first.
// Lengths 17 and 32 show that a longer key is refused, not cut to 16 bytes.
TEST(Encrypt3DES, ChecksTheKeyBeforeTheMessage) {
    for (const std::size_t keyLength : {0, 8, 15, 17, 32}) {
        TSECep2Security sec(0);
        std::string cipherText = "untouched";
        EXPECT_EQ(
            sec.Encrypt3DES(std::string(1000, 'm'), std::string(keyLength, 'k'), true, cipherText),
            2);
        EXPECT_EQ(sec.Encrypt3DES("m", std::string(keyLength, 'k'), true, cipherText), 2);
        EXPECT_EQ(cipherText, "untouched");
    }
}

// The rows fix the order of the checks. Empty cipher text succeeds with a good key but gives 9
// with a 15-byte key, and 12 bytes give 10 with a good key but 9 with a bad one.
TEST(Decrypt3DES, ChecksKeyThenEmptinessThenBlockLength) {
    const struct {
        std::size_t keyLength, cipherLength;
        std::int32_t result;
        std::size_t messageLength;
    } cases[] = {
        {16, 0, 0, 0},     {16, 12, 10, 0},     {16, 7, 10, 0}, {16, 8, 0, 8},
        {16, 256, 0, 256}, {16, 1024, 0, 1024},  // longer than any encryption makes
        {15, 0, 9, 0},     {15, 12, 9, 0},      {17, 8, 9, 0},  {0, 8, 9, 0},
    };
    for (const std::int32_t base : {0, 1000}) {
        TSECep2Security sec(base);
        for (const auto& c : cases) {
            std::string message = "previous message";
            const auto result = sec.Decrypt3DES(std::string(c.cipherLength, 'c'),
                                                std::string(c.keyLength, 'k'), false, message);
            // Success stays 0 whatever the base; the base is added to error codes alone.
            EXPECT_EQ(result, c.result == 0 ? 0 : base + c.result)
                << c.keyLength << " " << c.cipherLength;
            EXPECT_EQ(message.size(), c.messageLength);
        }
    }
}

TEST(Decrypt3DES, RemovesFromTheLast0x80Found) {
    TSECep2Security sec(0);
    // Encrypts with the flag clear and decrypts with it set, so the padding search sees exactly
    // the bytes given. The plain text must be whole blocks, or encryption would add its own 0x80;
    // the size check below guards this.
    auto decryptPadded = [&](const std::string& plain) {
        std::string cipherText, message = "x";
        EXPECT_EQ(sec.Encrypt3DES(plain, kKey, false, cipherText), 0);
        EXPECT_EQ(cipherText.size(), plain.size());
        EXPECT_EQ(sec.Decrypt3DES(cipherText, kKey, true, message), 0);
        return message;
    };
    EXPECT_EQ(decryptPadded("ABCDEFGH"), "") << "no 0x80 at all drops everything";
    EXPECT_EQ(decryptPadded("ABC\x80\x01\x02\x03\x04"), "ABC")
        << "bytes after the 0x80 need not be zero";
    // The literal is split because B to F are hex digits and would otherwise be read as part of
    // the \x80 escape. The second block holds no 0x80, so the search reaches back to index 1.
    EXPECT_EQ(decryptPadded("A\x80"
                            "BCDEFG"
                            "HIJKLMNO"),
              "A")
        << "search goes on into earlier blocks";
    // The s suffix keeps the zero bytes in the string. The last 0x80 is at index 2, which leaves
    // the two before it as message.
    EXPECT_EQ(decryptPadded("\x80\x80\x80\x00\x00\x00\x00\x00"s), "\x80\x80")
        << "only the last 0x80 is padding";
}

// An empty message from padding found and from padding missing look the
// same; only the report tells them apart.
TEST(Decrypt3DES, ReportsWhetherThePaddingWasFound) {
    TSECep2Security sec(0);
    const struct {
        const char* why;
        std::string plain;
        bool padding;
        bool found;
    } cases[] = {
        {"padded empty message", "\x80\0\0\0\0\0\0\0"s, true, true},
        {"no 0x80", "ABCDEFGH", true, false},
        {"padding off", "ABCDEFGH", false, true},
        {"no cipher text", "", true, true},
    };
    for (const auto& c : cases) {
        std::string cipherText, message;
        ASSERT_EQ(sec.Encrypt3DES(c.plain, kKey, false, cipherText), 0);
        // Starts as the opposite of the expected value, so a call that fails to set it is caught.
        bool found = !c.found;
        EXPECT_EQ(sec.Decrypt3DES(cipherText, kKey, c.padding, message, found), 0) << c.why;
        EXPECT_EQ(found, c.found) << c.why;
        EXPECT_EQ(message, c.padding ? "" : c.plain) << c.why;
    }
    bool found = false;
    std::string message;
    // Seven bytes are not whole blocks, hence code 10. The flag goes in as false and must still
    // come out true.
    EXPECT_EQ(sec.Decrypt3DES("1234567", kKey, true, message, found), 10);
    EXPECT_TRUE(found) << "an error is no missing padding";
}

// Encryption puts its own 0x80 after the message, so removal from the last one leaves earlier ones
// alone: a message of one 0x80 is padded to 80 80 and six zeros, and comes back as one 0x80. The
// 247-byte entry is the longest that fits with the flag set.
TEST(TripleDesMessages, RoundTripWithPaddingBytesInsideTheMessage) {
    TSECep2Security sec(0);
    const std::string messages[] = {
        "",
        "\x80",
        "\x00"s,
        "ABC\x80",
        "ABCDEFG\x80",
        "\x80\x00\x00\x00\x00\x00\x00\x00"s,
        std::string(247, '\x80'),
        std::string(100, '\0'),
        "Now is the time for all ",
    };
    for (const auto& m : messages) {
        std::string cipherText, back;
        ASSERT_EQ(sec.Encrypt3DES(m, kKey, true, cipherText), 0);
        ASSERT_EQ(sec.Decrypt3DES(cipherText, kKey, true, back), 0);
        EXPECT_EQ(back, m) << BytesToHex(m);
    }
}

// Five bytes are filled up to eight even with the flag clear, and decrypting with it clear hands
// the three added bytes back to the caller.
TEST(TripleDesMessages, FlagClearKeepsThePaddingOfAPartialBlock) {
    TSECep2Security sec(0);
    std::string cipherText, back;
    ASSERT_EQ(sec.Encrypt3DES("ABCDE", kKey, false, cipherText), 0);
    ASSERT_EQ(sec.Decrypt3DES(cipherText, kKey, false, back), 0);
    EXPECT_EQ(back, "ABCDE\x80\x00\x00"s);
}

// The padded-length rule that the window and the command line read from the
// header is the one that Encrypt3DES applies: across the limit, with and
// without the flag, the rule and the cipher text agree byte for byte.
TEST(Encrypt3DES, FollowsThePublishedPaddedLength) {
    TSECep2Security sec(0);
    // Runs 16 bytes, or two blocks, past the limit, so that both flag settings cross it.
    for (std::size_t length = 0; length <= kLongestPaddedMessage + 16; ++length) {
        for (const bool padding : {true, false}) {
            std::string cipherText;
            const auto result =
                sec.Encrypt3DES(std::string(length, 'm'), kKey, padding, cipherText);
            const std::size_t padded = PaddedLength(length, padding);
            if (padded > kLongestPaddedMessage) {
                EXPECT_EQ(result, MessageTooLongError) << length << " " << padding;
            } else {
                EXPECT_EQ(result, 0) << length << " " << padding;
                EXPECT_EQ(cipherText.size(), padded) << length << " " << padding;
            }
        }
    }
}

TEST(Ep2ErrorText, NamesEachCodeAboveTheErrorBase) {
    const struct {
        std::int32_t code;
        const char* text;
    } cases[] = {
        {BadVariantIndexError, "variant index outside 0..4"},
        {EncryptKeyLengthError, "key is not 16 bytes"},
        {MessageTooLongError, "padded message longer than 248 bytes"},
        {DecryptKeyLengthError, "key is not 16 bytes"},
        {CipherTextLengthError, "cipher text length is not a multiple of 8"},
        {0, ""},
        {3, ""},
    };
    for (const std::int32_t base : {0, 1000, INT32_MAX}) {
        const TSECep2Security sec(base);
        for (const auto& c : cases) {
            // Code 0 is kept as 0 because success is not shifted by the base. With INT32_MAX as
            // base the error numbers wrap, and the text must still be found.
            const std::int32_t number = c.code == 0 ? 0 : ErrorNumber(base, c.code);
            EXPECT_EQ(sec.ErrorText(number), c.text) << base << " " << c.code;
        }
    }
    // What the operations return is what the text explains.
    std::string out;
    // Five bytes fail with code 10, so the number passed on is 60, and the same object has to take
    // its base off again.
    TSECep2Security sec(50);
    EXPECT_EQ(sec.ErrorText(sec.Decrypt3DES("12345", kKey, true, out)),
              "cipher text length is not a multiple of 8");
}

}  // namespace
}  // namespace keymint
