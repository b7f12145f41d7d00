// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <algorithm>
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

// Beside the re-derivation: the shapes that the standard's tables must have,
// so that a mistyped entry shows even where it was copied into both the
// printed table and its derivation.

// Which of the positions 1..n the table names, and how often.
template <std::size_t N>
std::vector<int> Counts(const std::uint8_t (&table)[N], std::size_t n) {
    std::vector<int> count(n + 1, 0);
    for (const std::uint8_t position : table) {
        if (position >= 1 && position <= n) ++count[position];
    }
    return count;
}

TEST(DesTables, IpAndPArePermutationsAndIpInverseUndoesIp) {
    for (const auto& count : {Counts(IP, 64), Counts(IP_INV, 64), Counts(P, 32)}) {
        for (std::size_t position = 1; position < count.size(); ++position)
            EXPECT_EQ(count[position], 1) << "position " << position;
    }
    // Output bit i of IP is input bit IP[i]; IP^-1 must bring it back.
    for (std::size_t i = 0; i < 64; ++i) {
        EXPECT_EQ(IP_INV[IP[i] - 1], i + 1) << "IP entry " << i + 1;
        EXPECT_EQ(IP[IP_INV[i] - 1], i + 1) << "IP^-1 entry " << i + 1;
        EXPECT_EQ(kIPInverse[kIP[i]], i) << "working entry " << i;
    }
}

// PC-1 drops the eight parity bits (every eighth) and takes each other key
// bit once; PC-2 drops eight of the 56 and takes the rest once.
TEST(DesTables, KeyPermutationsTakeEachKeptBitOnce) {
    const auto pc1 = Counts(PC_1, 64);
    for (std::size_t bit = 1; bit <= 64; ++bit)
        EXPECT_EQ(pc1[bit], bit % 8 == 0 ? 0 : 1) << "PC-1, key bit " << bit;
    const auto pc2 = Counts(PC_2, 56);
    const std::vector<std::size_t> dropped = {9, 18, 22, 25, 35, 38, 43, 54};
    for (std::size_t bit = 1; bit <= 56; ++bit) {
        const bool drops = std::find(dropped.begin(), dropped.end(), bit) != dropped.end();
        EXPECT_EQ(pc2[bit], drops ? 0 : 1) << "PC-2, bit " << bit;
    }
    // C and D each turn 28 places over the 16 rounds: back where they began.
    int shifts = 0;
    for (const std::uint8_t s : LEFT_SHIFTS) shifts += s;
    EXPECT_EQ(shifts, 28);
}

// E is no permutation: its row j takes bits 4j .. 4j + 5 of R, counted
// round the 32 (so R's bit 32 leads the first row and bit 1 ends the last).
TEST(DesTables, ExpansionRowsOverlapRoundTheHalfBlock) {
    for (std::size_t row = 0; row < 8; ++row) {
        for (std::size_t k = 0; k < 6; ++k) {
            const std::size_t expected = (4 * row + k + 31) % 32 + 1;
            EXPECT_EQ(E[6 * row + k], expected) << "E row " << row + 1 << " entry " << k + 1;
        }
    }
}

TEST(DesTables, EachSBoxRowIsAPermutationOfSixteenValues) {
    for (int box = 0; box < 8; ++box) {
        for (int row = 0; row < 4; ++row) {
            std::vector<int> seen(16, 0);
            for (const std::uint8_t value : S[box][row]) {
                ASSERT_LT(value, 16);
                ++seen[value];
            }
            EXPECT_EQ(seen, std::vector<int>(16, 1)) << "S" << box + 1 << " row " << row;
        }
    }
}

}  // namespace
}  // namespace keymint::des
