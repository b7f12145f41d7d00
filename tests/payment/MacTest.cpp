// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <random>

#include "codecs/UTHHexUtilities.h"
#include "payment/Mac.h"
#include "tests/support/OpenSslOracle.h"
#include "tests/support/RandomBytes.h"

namespace keymint {
namespace {

const std::string kZeroIv(8, '\0');

std::string Mac(TMacAlgorithm algorithm, TMacPadding padding, const std::string& key,
                const std::string& message, std::size_t length = 8) {
    std::string mac;
    EXPECT_EQ(TMac(0).Compute(algorithm, padding, key, message, length, mac), 0);
    return mac;
}

// The padding methods written out from their definitions, for the oracle.
std::string OraclePad(TMacPadding padding, std::string m) {
    std::string prefix;
    if (padding == BitPadding) m += '\x80';
    if (padding == ZeroPadding && m.empty()) m.assign(8, '\0');
    if (padding == LengthPadding) {
        const std::uint64_t bits = m.size() * 8ull;
        for (int shift = 56; shift >= 0; shift -= 8) prefix += static_cast<char>(bits >> shift);
    }
    while (m.size() % 8 != 0) m += '\0';
    return prefix + m;
}

std::string LastBlock(const std::string& s) { return s.substr(s.size() - 8); }

// Algorithm 1 is the last block of a CBC run from a zero IV; algorithm 3 is
// single-DES CBC under K1, then D_K2 and E_K1 of the last block in ECB.
std::string OracleMac(TMacAlgorithm algorithm, const std::string& key, const std::string& padded) {
    using testing::OpenSslRun;
    if (algorithm == CbcMacAlgorithm && key.size() == 8)
        return LastBlock(OpenSslRun("DES-CBC", true, key, kZeroIv, padded));
    if (algorithm == CbcMacAlgorithm && key.size() == 24)
        return LastBlock(OpenSslRun("DES-EDE3-CBC", true, key, kZeroIv, padded));
    if (algorithm == CbcMacAlgorithm)
        return LastBlock(testing::OpenSslTripleDesCbc(key, padded, true));
    const std::string k1 = key.substr(0, 8);
    const std::string h = LastBlock(OpenSslRun("DES-CBC", true, k1, kZeroIv, padded));
    const std::string d = OpenSslRun("DES-ECB", false, key.substr(8), "", h);
    return OpenSslRun("DES-ECB", true, k1, "", d);
}

// Published examples, each with its source.
TEST(Mac, PublishedExamples) {
    const struct {
        const char* source;
        TMacAlgorithm algorithm;
        TMacPadding padding;
        const char* key;
        std::string message;
        std::size_t length;
        const char* mac;
    } cases[] = {
        {"ISO/IEC 9797-1:1999 Annex B, MAC algorithm 1, padding method 1", CbcMacAlgorithm,
         ZeroPadding, "0123456789ABCDEF", "Now is the time for all ", 8, "70 A3 06 40 CC 76 DD 8B"},
        {"ISO/IEC 9797-1:1999 Annex B, MAC algorithm 3, padding method 1", RetailMacAlgorithm,
         ZeroPadding, "0123456789ABCDEF FEDCBA9876543210", "Now is the time for all ", 8,
         "A1 C7 2E 74 EA 3F A9 B6"},
        {"ANSI X9.9 authentication example (zero fill, 32-bit MAC)", CbcMacAlgorithm, ZeroPadding,
         "0123456789ABCDEF", "7654321 Now is the time for ", 4, "F1 D3 0F 68"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BytesToHex(Mac(c.algorithm, c.padding, HexToBytes(c.key), c.message, c.length)),
                  c.mac)
            << c.source;
    }
}

TEST(Mac, EveryAlgorithmAndPaddingMatchesOpenSsl) {
    const auto start = testing::RngStart();
    std::mt19937 rng(start);
    std::uniform_int_distribution<std::size_t> macLength(4, 8);
    const struct {
        TMacAlgorithm algorithm;
        std::size_t keyLength;
    } setups[] = {{CbcMacAlgorithm, 8},
                  {CbcMacAlgorithm, 16},
                  {CbcMacAlgorithm, 24},
                  {RetailMacAlgorithm, 16}};
    // Every length across the first blocks, and beyond the cipher engine's
    // 4096-byte run.
    std::vector<std::size_t> lengths;
    for (std::size_t n = 0; n <= 33; ++n) lengths.push_back(n);
    for (const std::size_t n : {255, 256, 4095, 4096, 4097, 10000}) lengths.push_back(n);

    for (const auto& setup : setups) {
        for (const auto padding : {ZeroPadding, BitPadding, LengthPadding}) {
            for (const std::size_t n : lengths) {
                const std::string key = testing::RandomBytes(rng, setup.keyLength);
                const std::string message = testing::RandomBytes(rng, n);
                const std::size_t length = macLength(rng);
                SCOPED_TRACE("rng " + std::to_string(start) + ", algorithm " +
                             std::to_string(setup.algorithm) + ", key " +
                             std::to_string(setup.keyLength) + ", padding " +
                             std::to_string(padding) + ", message " + std::to_string(n));
                const std::string expected =
                    OracleMac(setup.algorithm, key, OraclePad(padding, message)).substr(0, length);
                ASSERT_EQ(BytesToHex(Mac(setup.algorithm, padding, key, message, length)),
                          BytesToHex(expected));
            }
        }
    }
}

// Pairs of inputs that the padding definitions make equal, and pairs they
// keep apart: these pin the methods down beyond the oracle's own reading.
TEST(Mac, PaddingMethodsAtTheBlockBoundaries) {
    const std::string key = HexToBytes("0123456789ABCDEF FEDCBA9876543210");
    const std::string zeros(8, '\0');
    const std::string eight = "12345678";
    const auto mac = [&](TMacPadding p, const std::string& m) {
        return Mac(RetailMacAlgorithm, p, key, m);
    };
    // Method 1: the empty message is one zero block; trailing zeros vanish.
    EXPECT_EQ(mac(ZeroPadding, ""), mac(ZeroPadding, zeros));
    EXPECT_EQ(mac(ZeroPadding, "abc"), mac(ZeroPadding, std::string("abc\0\0", 5)));
    // Method 2 always adds: a full block gains 80 00 .. 00.
    EXPECT_EQ(mac(BitPadding, eight), mac(ZeroPadding, eight + "\x80"));
    EXPECT_EQ(mac(BitPadding, ""), mac(ZeroPadding, "\x80"));
    EXPECT_NE(mac(BitPadding, "abc"), mac(BitPadding, std::string("abc\0", 4)));
    // Method 3: the bit length block comes first, big-endian; the empty
    // message is that block alone.
    EXPECT_EQ(mac(LengthPadding, "abc"),
              mac(ZeroPadding, std::string("\0\0\0\0\0\0\0\x18", 8) + "abc"));
    EXPECT_EQ(mac(LengthPadding, ""), mac(ZeroPadding, zeros));
    EXPECT_NE(mac(LengthPadding, "abc"), mac(LengthPadding, std::string("abc\0", 4)));
    // Algorithm 3 with K1 = K2 is plain single-DES algorithm 1.
    const std::string k1 = key.substr(0, 8);
    EXPECT_EQ(Mac(RetailMacAlgorithm, BitPadding, k1 + k1, "message"),
              Mac(CbcMacAlgorithm, BitPadding, k1, "message"));
}

// CMAC through the MAC interface: the published tags, cut to the length
// asked for, the key's type taken from its length or named, and the padding
// method left unused.
TEST(Mac, CmacGivesThePublishedTagsCut) {
    const std::string aesKey = HexToBytes("2b7e151628aed2a6abf7158809cf4f3c");
    const std::string message = HexToBytes("6bc1bee22e409f96e93d7e117393172a");
    std::string mac;
    ASSERT_EQ(TMac(0).Compute(CmacAlgorithm, ZeroPadding, KeyType::Aes, aesKey, message, 16, mac),
              0);
    EXPECT_EQ(BytesToHex(mac), "07 0A 16 B4 6B 4D 41 44 F7 9B DD 9D D0 4A 28 7C")
        << "RFC 4493 example 2";
    const std::string tdeaKey = HexToBytes("8aa83bf8cbda1062 0bc1bf19fbb6cd58 bc313d4a371ca8b5");
    for (const auto padding : {ZeroPadding, BitPadding, LengthPadding}) {
        EXPECT_EQ(BytesToHex(Mac(CmacAlgorithm, padding, tdeaKey, "", 4)), "B7 A6 88 E1")
            << "SP 800-38B D.4 example 13";
    }
    // A 16-byte key is Triple-DES unless AES is named.
    std::string asTdes;
    ASSERT_EQ(TMac(0).Compute(CmacAlgorithm, ZeroPadding, aesKey, message, 8, asTdes), 0);
    EXPECT_NE(asTdes, mac.substr(0, 8));
    EXPECT_EQ(TMac::MaxLength(CmacAlgorithm, KeyType::Aes), 16u);
    EXPECT_EQ(TMac::MaxLength(CmacAlgorithm, KeyType::Tdes), 8u);
}

TEST(Mac, ErrorsLeaveTheMacUntouched) {
    const struct {
        int algorithm, padding;
        std::size_t keyLength, macLength;
        std::int32_t code;
    } cases[] = {
        {2, 1, 16, 8, 1}, {0, 1, 16, 8, 1}, {1, 0, 16, 8, 2}, {1, 4, 16, 8, 2}, {1, 1, 0, 8, 3},
        {1, 1, 7, 8, 3},  {1, 1, 15, 8, 3}, {1, 1, 32, 8, 3}, {3, 1, 8, 8, 3},  {1, 1, 16, 3, 4},
        {3, 1, 24, 8, 3}, {5, 1, 8, 8, 3},  {5, 1, 12, 8, 3}, {5, 1, 16, 9, 4}, {5, 2, 32, 17, 4},
        {5, 1, 24, 3, 4}, {3, 2, 16, 9, 4}, {1, 3, 8, 0, 4},  {2, 0, 7, 3, 1},  {1, 0, 7, 3, 2},
        {3, 1, 8, 9, 3},
    };
    for (const std::int32_t base : {0, 100}) {
        const TMac mac(base);
        for (const auto& c : cases) {
            std::string out = "untouched";
            EXPECT_EQ(mac.Compute(static_cast<TMacAlgorithm>(c.algorithm),
                                  static_cast<TMacPadding>(c.padding),
                                  std::string(c.keyLength, 'k'), "message", c.macLength, out),
                      base + c.code)
                << "algorithm " << c.algorithm << " padding " << c.padding << " key " << c.keyLength
                << " length " << c.macLength;
            EXPECT_EQ(out, "untouched");
            EXPECT_NE(mac.ErrorText(base + c.code), "");
        }
    }
}

}  // namespace
}  // namespace keymint
