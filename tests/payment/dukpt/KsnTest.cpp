// SPDX-License-Identifier: Apache-2.0
// Key serial numbers: their parts, and the counters a device uses.

#include <gtest/gtest.h>

#include <bit>
#include <random>

#include "codecs/UTHHexUtilities.h"
#include "payment/dukpt/Ksn.h"
#include "tests/support/RandomBytes.h"

namespace keymint {
namespace {

Ksn Parsed(const std::string& hex) {
    Ksn ksn;
    EXPECT_EQ(Ksn::Parse(HexToBytes(hex), ksn), DukptError::None) << hex;
    return ksn;
}

TEST(Ksn, PartsOfBothLayouts) {
    // ANSI X9.24-1:2009 A.4.2's KSN: key set ID FFFF987654, then 3210E0 =
    // 0011 0010 0001 0000 111|0 0000, the device ID's 19 bits and the
    // counter's top 5.
    const Ksn tdes = Parsed("FFFF9876543210E00003");
    EXPECT_EQ(tdes.Scheme(), DukptScheme::Tdes);
    EXPECT_EQ(BytesToHex(tdes.KeySetId()), "FF FF 98 76 54");
    EXPECT_EQ(tdes.DeviceId(), 0x19087u);
    EXPECT_EQ(tdes.Counter(), 3u);
    EXPECT_EQ(BytesToHex(tdes.InitialKeyId()), "FF FF 98 76 54 32 10 E0 00 00");
    // The counter's top bits share a byte with the device ID.
    EXPECT_EQ(Parsed("FFFF98765432101FFFFF").Counter(), 0x1FFFFFu);
    EXPECT_EQ(Parsed("FFFF98765432101FFFFF").DeviceId(), 0x19080u);

    // ANSI X9.24-3:2017 supplement: initial key ID 1234567890123456.
    const Ksn aes = Parsed("1234567890123456FFFF0000");
    EXPECT_EQ(aes.Scheme(), DukptScheme::Aes);
    EXPECT_EQ(BytesToHex(aes.KeySetId()), "12 34 56 78");
    EXPECT_EQ(aes.DeviceId(), 0x90123456u);
    EXPECT_EQ(aes.Counter(), 0xFFFF0000u);
    EXPECT_EQ(BytesToHex(aes.InitialKeyId()), "12 34 56 78 90 12 34 56");

    EXPECT_EQ(BytesToHex(tdes.WithCounter(0x1FF800).Bytes()), "FF FF 98 76 54 32 10 FF F8 00");
    EXPECT_EQ(BytesToHex(tdes.WithCounter(0xFFFFFFFF).Bytes()), "FF FF 98 76 54 32 10 FF FF FF")
        << "cut to the counter's 21 bits, the device ID kept";
}

TEST(Ksn, LengthsAndSchemes) {
    Ksn ksn;
    for (const std::size_t length : {0, 8, 9, 11, 13, 16}) {
        EXPECT_EQ(Ksn::Parse(std::string(length, '\x11'), ksn), DukptError::KsnLength) << length;
    }
    EXPECT_EQ(Ksn::Parse(DukptScheme::Aes, std::string(10, '\x11'), ksn),
              DukptError::KsnSchemeLength);
    EXPECT_EQ(Ksn::Parse(DukptScheme::Tdes, std::string(12, '\x11'), ksn),
              DukptError::KsnSchemeLength);
    EXPECT_EQ(Ksn::Parse(DukptScheme::Aes, std::string(12, '\x11'), ksn), DukptError::None);
    EXPECT_EQ(ksn.Scheme(), DukptScheme::Aes);
}

TEST(Ksn, CounterChecks) {
    const Ksn tdes = Parsed("FFFF9876543210E00000");
    const Ksn aes = Parsed("123456789012345600000000");
    const struct {
        const Ksn& base;
        std::uint32_t counter;
        DukptError expected;
    } cases[] = {
        {tdes, 0, DukptError::CounterZero},
        {tdes, 1, DukptError::None},
        {tdes, 0x3FF, DukptError::None},            // 10 one-bits
        {tdes, 0x7FF, DukptError::CounterOneBits},  // 11
        {tdes, 0x1FF800, DukptError::None},         // the last
        {tdes, 0x1FF801, DukptError::CounterPastEnd},
        {tdes, 0x1FFFFF, DukptError::CounterPastEnd},
        {aes, 0, DukptError::CounterZero},
        {aes, 0xFFFF, DukptError::None},             // 16 one-bits
        {aes, 0x1FFFF, DukptError::CounterOneBits},  // 17
        {aes, 0xFFFF0000, DukptError::None},         // the last
        {aes, 0xFFFF0001, DukptError::CounterPastEnd},
        {aes, 0xFFFFFFFF, DukptError::CounterPastEnd},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.base.WithCounter(c.counter).CheckCounter(), c.expected)
            << std::hex << c.counter;
    }
    EXPECT_EQ(LastCounter(DukptScheme::Tdes), 0x1FF800u);
    EXPECT_EQ(LastCounter(DukptScheme::Aes), 0xFFFF0000u);
}

TEST(Ksn, NextCounterSkipsCountersWithTooManyOneBits) {
    const struct {
        DukptScheme scheme;
        std::uint32_t counter;
        bool found;
        std::uint32_t next;
    } cases[] = {
        {DukptScheme::Tdes, 0, true, 1},
        {DukptScheme::Tdes, 0xF, true, 0x10},
        {DukptScheme::Tdes, 0x3FE, true, 0x3FF},       // to 10 one-bits
        {DukptScheme::Tdes, 0x3FF, true, 0x400},       // 0x400 has one
        {DukptScheme::Tdes, 0x7FE, true, 0x800},       // 0x7FF has 11
        {DukptScheme::Tdes, 0x7FF, true, 0x800},       // from a counter a device skips
        {DukptScheme::Tdes, 0xFFC00, true, 0x100000},  // 0xFFC01 .. 0xFFFFF all have 11 or more
        {DukptScheme::Tdes, 0x1FF7FF, true, 0x1FF800},
        {DukptScheme::Tdes, 0x1FF800, false, 0},
        {DukptScheme::Tdes, 0x1FFFFF, false, 0},
        {DukptScheme::Aes, 0xFFFF, true, 0x10000},
        {DukptScheme::Aes, 0xFFFE0000, true, 0xFFFE0001},
        {DukptScheme::Aes, 0xFFFE8000, true, 0xFFFF0000},
        {DukptScheme::Aes, 0xFFFF0000, false, 0},
        {DukptScheme::Aes, 0xFFFFFFFF, false, 0},
    };
    for (const auto& c : cases) {
        std::uint32_t next = 0;
        EXPECT_EQ(NextCounter(c.scheme, c.counter, next), c.found) << std::hex << c.counter;
        if (c.found) {
            EXPECT_EQ(next, c.next) << std::hex << c.counter;
        }
    }
    Ksn last = Parsed("FFFF9876543210FFF800");
    Ksn next = Parsed("FFFF9876543210E00000");
    EXPECT_EQ(last.Next(next), DukptError::CounterPastEnd);
    EXPECT_EQ(BytesToHex(next.Bytes()), "FF FF 98 76 54 32 10 E0 00 00") << "left as it was";
    EXPECT_EQ(Parsed("FFFF9876543210E7FFFF").Next(next), DukptError::None);
    EXPECT_EQ(BytesToHex(next.Bytes()), "FF FF 98 76 54 32 10 E8 00 00");
}

// A device's walk from the initial key: every 21-bit counter with 1 to 10
// one-bits once, in order, and nothing after 1FF800. There are
// 2^21 / 2 - 1 of them (the binomial row of 21 is symmetric).
TEST(Ksn, TripleDesWalkVisitsEveryUsableCounter) {
    std::uint32_t counter = 0;
    std::uint32_t steps = 0;
    std::uint32_t next = 0;
    while (NextCounter(DukptScheme::Tdes, counter, next)) {
        ASSERT_GT(next, counter);
        ASSERT_LE(std::popcount(next), 10) << std::hex << next;
        for (std::uint32_t skipped = counter + 1; skipped < next; ++skipped) {
            ASSERT_GT(std::popcount(skipped), 10) << std::hex << skipped;
        }
        counter = next;
        ++steps;
    }
    EXPECT_EQ(counter, 0x1FF800u);
    EXPECT_EQ(steps, (1u << 20) - 1);
}

// AES counters are too many to walk. Any number above c first differs from
// c at some bit p where c has a zero, and the smallest such number is x_p:
// c's bits above p, then p, then zeros. The answer is the x_p of the lowest
// p whose x_p has at most 16 one-bits: a second reading to check against.
std::uint64_t SmallestAllowedAbove(std::uint32_t c) {
    for (unsigned p = 0; p < 32; ++p) {
        if ((c >> p & 1) != 0) continue;
        const std::uint64_t x = (std::uint64_t{c} >> (p + 1) << (p + 1)) | (std::uint64_t{1} << p);
        if (std::popcount(x) <= 16) return x;
    }
    return 0;
}

TEST(Ksn, AesNextCounterIsTheSmallestAllowed) {
    const auto start = testing::RngStart();
    std::mt19937 rng(start);
    std::uniform_int_distribution<std::uint32_t> any;
    for (int i = 0; i < 20000; ++i) {
        // Many one-bits in half of them, so that long skips are common.
        const std::uint32_t counter = i % 2 == 0 ? any(rng) : any(rng) | any(rng) | any(rng);
        const std::uint64_t expected = SmallestAllowedAbove(counter);
        std::uint32_t next = 0;
        const bool found = NextCounter(DukptScheme::Aes, counter, next);
        SCOPED_TRACE("rng " + std::to_string(start) + ", counter " + std::to_string(counter));
        ASSERT_EQ(found, expected != 0 && expected <= 0xFFFF0000u);
        if (found) {
            ASSERT_EQ(next, expected);
        }
    }
}

}  // namespace
}  // namespace keymint
