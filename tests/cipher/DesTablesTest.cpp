// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "cipher/DesTables.h"

namespace keymint::des {
namespace {

// Each working table derived again here, plainly, from the table printed in
// the standard, and compared entry by entry.

template <std::size_t N, std::size_t M>
void ExpectZeroBased(const std::uint8_t (&printed)[N], const std::array<std::uint8_t, M>& working,
                     const char* name) {
    ASSERT_EQ(N, M) << name;
    for (std::size_t i = 0; i < N; ++i)
        EXPECT_EQ(working[i] + 1, printed[i]) << name << " entry " << i + 1;
}

TEST(DesTables, PermutationsAreThePrintedOnesCountedFromZero) {
    ExpectZeroBased(IP, kIP, "IP");
    ExpectZeroBased(IP_INV, kIPInverse, "IP^-1");
    ExpectZeroBased(E, kE, "E");
    ExpectZeroBased(P, kP, "P");
    ExpectZeroBased(PC_1, kPC1, "PC-1");
    ExpectZeroBased(PC_2, kPC2, "PC-2");
}

// Bit n of a byte is the bit of value 2^(8 - n).
TEST(DesTables, ByteBitsGiveTheBitsOfEachByteMostSignificantFirst) {
    for (unsigned byte = 0; byte < 256; ++byte)
        for (unsigned n = 1; n <= 8; ++n)
            ASSERT_EQ(kByteBits[byte][n - 1], (byte & (1u << (8 - n))) != 0 ? 1 : 0)
                << "byte " << byte << " bit " << n;
}

// Six bits b1..b6 pick row 2 b1 + b6 and column 8 b2 + 4 b3 + 2 b4 + b5;
// the value's bits come out from the one of value 8 to the one of value 1.
TEST(DesTables, SBoxBitsAreThePrintedBoxesByRowAndColumn) {
    for (int box = 0; box < 8; ++box)
        for (int six = 0; six < 64; ++six) {
            std::vector<int> b(7);
            for (int i = 1; i <= 6; ++i) b[i] = (six >> (6 - i)) & 1;
            const int value = S[box][2 * b[1] + b[6]][8 * b[2] + 4 * b[3] + 2 * b[4] + b[5]];
            for (int bit = 0; bit < 4; ++bit)
                ASSERT_EQ(kSBoxBits[box][six][bit], (value >> (3 - bit)) & 1)
                    << "S" << box + 1 << " input " << six << " output bit " << bit + 1;
        }
}

}  // namespace
}  // namespace keymint::des
