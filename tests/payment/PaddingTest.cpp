// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include "codecs/UTHHexUtilities.h"
#include "payment/Padding.h"

namespace keymint {
namespace {

// The shapes of the four paddings around the block boundary, 8-byte blocks:
//   none 41 | zeros 41 00 .. | iso7816 41 80 00 .. | pkcs7 41 07 07 ..
TEST(Padding, PadsToWholeBlocksByItsRule) {
    // Both columns are hex. The data is decoded before padding, while the padded column is the
    // text BytesToHex gives, upper case with a space between bytes. Data that already fills its
    // block gains eight more bytes under Iso7816, and empty data gains eight under Pkcs7; Zeros
    // adds nothing to either.
    const struct {
        Padding padding;
        const char* data;
        const char* padded;
    } cases[] = {
        {Padding::None, "41", "41"},
        {Padding::Zeros, "", ""},
        {Padding::Zeros, "41", "41 00 00 00 00 00 00 00"},
        {Padding::Zeros, "4142434445464748", "41 42 43 44 45 46 47 48"},
        {Padding::Iso7816, "", "80 00 00 00 00 00 00 00"},
        {Padding::Iso7816, "41424344454647", "41 42 43 44 45 46 47 80"},
        {Padding::Iso7816, "4142434445464748", "41 42 43 44 45 46 47 48 80 00 00 00 00 00 00 00"},
        {Padding::Pkcs7, "", "08 08 08 08 08 08 08 08"},
        {Padding::Pkcs7, "41", "41 07 07 07 07 07 07 07"},
        {Padding::Pkcs7, "41424344454647", "41 42 43 44 45 46 47 01"},
    };
    for (const auto& c : cases) {
        const std::string padded = Pad(c.padding, HexToBytes(c.data), 8);
        EXPECT_EQ(BytesToHex(padded), c.padded) << PaddingName(c.padding) << " " << c.data;
        std::string back, problem;
        ASSERT_TRUE(Unpad(c.padding, padded, 8, back, problem)) << problem;
        // Zero fill can't be told from data, so this round trip isn't exact: 41 pads to eight
        // bytes, and those eight come back, not the one that went in.
        if (c.padding != Padding::Zeros) {
            EXPECT_EQ(back, HexToBytes(c.data));
        }
    }
    // Sixteen bytes already end on a boundary, so a whole block is added, and its count byte is
    // 16, hex 10.
    EXPECT_EQ(Pad(Padding::Pkcs7, std::string(16, 'a'), 16),
              std::string(16, 'a') + std::string(16, '\x10'));
}

// Each malformed padding on purpose, with the fault it guards.
TEST(Padding, MalformedPaddingIsRefusedAndLeavesTheResult) {
    // The data goes to Unpad as it stands. In 41 .. 46 03 03 the last byte asks for three bytes of
    // 03, but the third from the end is 46. In the long Iso7816 row the 80 and its fifteen zeros
    // make sixteen bytes of padding, where a block of 8 allows eight.
    const struct {
        Padding padding;
        const char* data;
        std::size_t block;
        const char* fault;
    } cases[] = {
        {Padding::Pkcs7, "4142434445464700", 8, "a length of 0"},
        {Padding::Pkcs7, "4142434445464709", 8, "a length beyond the block"},
        {Padding::Pkcs7, "41424344454603 03", 8, "too few bytes of the length's value"},
        {Padding::Pkcs7, "0102030405060708090A0B0C0D0E0F11", 16, "17 in a 16-byte block"},
        {Padding::Pkcs7, "", 8, "no block at all"},
        {Padding::Iso7816, "4142434445464748", 8, "no 80, data to the end"},
        {Padding::Iso7816, "0000000000000000", 8, "zeros alone"},
        {Padding::Iso7816, "4142434480000001", 8, "a byte after the 80 that is not 00"},
        {Padding::Iso7816, "80000000000000000000000000000000", 8, "the 80 a block too early"},
        {Padding::Iso7816, "", 16, "no block at all"},
    };
    for (const auto& c : cases) {
        // The preset text exposes a write to the result made before the fault was found.
        std::string out = "untouched", problem;
        EXPECT_FALSE(Unpad(c.padding, HexToBytes(c.data), c.block, out, problem)) << c.fault;
        EXPECT_EQ(out, "untouched") << c.fault;
        EXPECT_NE(problem, "") << c.fault;
    }
    // None and zeros take any whole blocks as they are.
    std::string out, problem;
    EXPECT_TRUE(Unpad(Padding::Zeros, std::string(8, '\0'), 8, out, problem));
    EXPECT_EQ(out, std::string(8, '\0'));
}

TEST(Padding, NamesRoundTrip) {
    for (const Padding p : {Padding::None, Padding::Zeros, Padding::Iso7816, Padding::Pkcs7}) {
        Padding back = Padding::None;
        ASSERT_TRUE(PaddingFromName(PaddingName(p), back));
        EXPECT_EQ(back, p);
    }
    // The lookup is exact: case counts, and a near name is no alias.
    Padding untouched = Padding::Pkcs7;
    EXPECT_FALSE(PaddingFromName("pkcs5", untouched));
    EXPECT_FALSE(PaddingFromName("ISO7816", untouched));
    EXPECT_EQ(untouched, Padding::Pkcs7);
}

}  // namespace
}  // namespace keymint
