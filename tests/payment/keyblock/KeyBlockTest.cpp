// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <set>

#include "codecs/UTHHexUtilities.h"
#include "payment/keyblock/KeyBlock.h"
#include "tests/payment/keyblock/KeyBlockVectors.h"
#include "tests/support/RandomBytes.h"

namespace keymint {
namespace {

// Keys are wrapped under a protection key (KBPK) and unwrapped again, against known vectors, over
// random round trips, and with damaged or unusable input that must be refused with a given fault
// code and wording. Small helpers build a plain request, wrap it with the default random source,
// or replace that source by fixed bytes so a block can be reproduced exactly. The hex helper
// strips the spaces BytesToHex puts between bytes, since the expected values are written without
// them. On a refusal, the tests also check that no key or block is handed back.
std::string Hex(const std::string& bytes) {
    std::string text = BytesToHex(bytes);
    std::erase(text, ' ');
    return text;
}

// Hands out the given bytes, then zeros.
TRandomSource FixedSource(const std::string& bytes) {
    // The lambda captures a copy, so the caller's string may be a temporary. It keeps no position:
    // a second call starts again from the first byte.
    return [bytes](std::uint8_t* data, std::size_t size) {
        // Clearing the whole buffer first supplies the zeros where the fixed bytes run out.
        std::memset(data, 0, size);
        // The smaller of the two sizes keeps the copy inside both the buffer and the string.
        std::memcpy(data, bytes.data(), std::min(size, bytes.size()));
        return true;
    };
}

// The fields not set here keep their defaults: no optional blocks, no added check values, key
// version 00 and a mask length of 0. Tests that need something else change the returned request
// before wrapping it.
KeyBlockWrapRequest Request(char version, char algorithm, const std::string& key) {
    KeyBlockWrapRequest request;
    request.header.version = version;
    request.header.usage = "K0";
    request.header.algorithm = algorithm;
    request.header.mode = 'B';
    request.header.exportability = 'E';
    request.key = key;
    return request;
}

std::string Wrap(const KeyBlockWrapRequest& request, const std::string& kbpk) {
    KeyBlockWrapped wrapped;
    // EXPECT rather than ASSERT, because ASSERT can only be used in a function that returns void.
    // After a failure the test goes on with whatever block holds, so look at this message first.
    EXPECT_EQ(WrapKeyBlock(request, kbpk, wrapped), KeyBlockFault::None) << wrapped.problem;
    return wrapped.block;
}

TEST(KeyBlock, KnownBlocksUnwrapAndWrapBitForBit) {
    for (const auto& v : testing::kKeyBlockVectors) {
        SCOPED_TRACE(v.source);
        const std::string kbpk = HexToBytes(v.kbpk);
        KeyBlockUnwrapped unwrapped;
        // A vector that fails here ends the test, and the ones after it are not tried.
        ASSERT_EQ(UnwrapKeyBlock(v.block, kbpk, unwrapped), KeyBlockFault::None)
            << unwrapped.problem;
        EXPECT_EQ(Hex(unwrapped.key), v.key);

        KeyBlockWrapRequest request;
        // The header read from the block goes back in whole, so the version, the codes and the
        // optional blocks have to survive the trip unchanged.
        request.header = unwrapped.parts.header;
        request.key = unwrapped.key;
        // The key's own length means no masking. Left at 0, a 16-byte Triple-DES key would be
        // padded as if it had 24 bytes, and the block would come out longer.
        request.maskLength = unwrapped.key.size();
        KeyBlockWrapped wrapped;
        // The padding is enciphered with the key, so only the vector's own padding bytes can give
        // the same characters again.
        ASSERT_EQ(WrapKeyBlock(request, kbpk, wrapped, FixedSource(HexToBytes(v.padding))),
                  KeyBlockFault::None)
            << wrapped.problem;
        EXPECT_EQ(wrapped.block, v.block);
    }
}

// The check value names its method: zeros for Triple-DES and DES keys, cmac
// for AES keys (ANSI X9.24-1:2017).
TEST(KeyBlock, UnwrappedKeyCheckValueNamesItsMethod) {
    // The cases refer to the vectors by position, so reordering kKeyBlockVectors breaks them.
    const struct {
        std::size_t vector;
        KcvMethod method;
        const char* value;
    } cases[] = {
        // Triple-DES F039..8F: E(0) under the key, first 3 bytes.
        {0, KcvMethod::Zeros, "CB9DEA"},
        // DES FEDCBA9876543210.
        {7, KcvMethod::Zeros, "A68CDC"},
        // AES-128 3F41..B8: CMAC of a zero block, first 3 bytes shown (the
        // KC block carries 5).
        {3, KcvMethod::Cmac, "08793E"},
    };
    for (const auto& c : cases) {
        const auto& v = testing::kKeyBlockVectors[c.vector];
        KeyBlockUnwrapped unwrapped;
        ASSERT_EQ(UnwrapKeyBlock(v.block, HexToBytes(v.kbpk), unwrapped), KeyBlockFault::None);
        EXPECT_EQ(unwrapped.checkValue.method, c.method) << v.source;
        EXPECT_EQ(Hex(unwrapped.checkValue.value), c.value) << v.source;
    }
}

// Every version with every KBPK length it takes, keys of 8, 16, 24 and 32
// bytes, with the default mask and with none; and the length a block shows.
TEST(KeyBlock, RoundTripsEveryVersionKbpkAndKeyLength) {
    // The start value goes into the trace below, so a failing run can be repeated with the same
    // keys.
    const auto start = testing::RngStart();
    std::mt19937 rng(start);
    // The cipher block is 8 bytes for the Triple-DES versions and 16 for D, which uses AES. It
    // sets how far the key data is rounded up.
    const struct {
        char version;
        std::vector<std::size_t> kbpkLengths;
        std::size_t cipherBlock;
    } versions[] = {
        {'A', {8, 16, 24}, 8}, {'B', {16, 24}, 8}, {'C', {8, 16, 24}, 8}, {'D', {16, 24, 32}, 16}};
    // The last member is the length the default mask pads to for that algorithm: 24 for both
    // Triple-DES keys, so a 16-byte key cannot be told from a 24-byte one by the size of its
    // block.
    const struct {
        std::size_t length;
        char algorithm;
        std::size_t longest;
    } keys[] = {{8, 'D', 8}, {16, 'T', 24}, {24, 'T', 24}, {32, 'A', 32}};
    for (const auto& v : versions) {
        for (const std::size_t kbpkLength : v.kbpkLengths) {
            for (const auto& k : keys) {
                for (const bool masked : {true, false}) {
                    SCOPED_TRACE(::testing::Message()
                                 << "rng " << start << " version " << v.version << " KBPK "
                                 << kbpkLength << " key " << k.length << " masked " << masked);
                    const std::string kbpk = testing::RandomBytes(rng, kbpkLength);
                    KeyBlockWrapRequest request =
                        Request(v.version, k.algorithm, testing::RandomBytes(rng, k.length));
                    // 0 asks for the default mask; the key's own length asks for none.
                    request.maskLength = masked ? 0 : k.length;
                    const std::string block = Wrap(request, kbpk);
                    const std::size_t shown = masked ? k.longest : k.length;
                    // Two bytes of key length come before the key, and the sum is rounded up to
                    // whole cipher blocks. A 16-byte key under version B gives 2 + 16 = 18, so 24
                    // bytes; masked to 24 it gives 26, so 32 bytes.
                    const std::size_t data =
                        (2 + shown + v.cipherBlock - 1) / v.cipherBlock * v.cipherBlock;
                    // MAC bytes by version: 16 for D, 8 for B, 4 for A and C.
                    const std::size_t mac = v.version == 'D' ? 16 : v.version == 'B' ? 8 : 4;
                    // There are no optional blocks, so the header is the fixed 16 characters, and
                    // every byte after it takes two hex digits. Unmasked, the 16-byte key under B
                    // gives 16 + 48 + 16 = 80.
                    EXPECT_EQ(block.size(), 16 + 2 * data + 2 * mac);
                    KeyBlockUnwrapped unwrapped;
                    ASSERT_EQ(UnwrapKeyBlock(block, kbpk, unwrapped), KeyBlockFault::None)
                        << unwrapped.problem;
                    // The mask bytes must not come back with the key: the enciphered length tells
                    // where the key ends.
                    EXPECT_EQ(unwrapped.key, request.key);
                }
            }
        }
    }
}

// The padding comes from the system's generator: the same key wrapped twice
// gives two blocks.
TEST(KeyBlock, PaddingIsRandom) {
    const std::string kbpk = HexToBytes(testing::kKeyBlockVectors[1].kbpk);
    // The default mask makes the clear data 32 bytes: 2 of length, 16 of key and 14 of padding.
    // Two equal draws of 14 random bytes are too unlikely to fail this test by chance.
    const KeyBlockWrapRequest request = Request('B', 'T', std::string(16, '\x11'));
    EXPECT_NE(Wrap(request, kbpk), Wrap(request, kbpk));
}

// Blocks built to hold a fault the MAC covers: a sound wrap never makes
// them, a faulty wrapper might.
std::string SealedWithKeyLength(unsigned bits) {
    const auto& v = testing::kKeyBlockVectors[1];
    // 24 bytes is what the borrowed header's length needs: 16 + 48 + 16 = 80 characters. Two of
    // them hold the key length, which leaves the 22 bytes named in the refusal of 256 bits.
    std::string clear(24, '\x5A');
    // The length is in bits, high byte first: 129 is stored as 00 81 and 256 as 01 00.
    clear[0] = static_cast<char>(bits >> 8);
    clear[1] = static_cast<char>(bits & 0xFF);
    // SealKeyBlock enciphers the clear data as given and adds a matching MAC, so the bad length is
    // the only thing wrong with the block.
    return SealKeyBlock(std::string(v.block, 16), clear, HexToBytes(v.kbpk));
}

// Overwrites as many characters as it is given, so the block keeps its size and its length field
// stays true. The copy taken by value leaves the caller's block intact.
std::string Replaced(std::string block, std::size_t pos, const std::string& with) {
    return block.replace(pos, with.size(), with);
}

// One fault each, each refused with its own code and its own words, none of
// them with a key byte.
TEST(KeyBlock, DamagedBlocksAreRefusedOneFaultEach) {
    // In b the header is characters 0 to 15, the key data 16 to 63 and the MAC 64 to 79. The
    // offsets in the cases below rest on this.
    const std::string b = testing::kKeyBlockVectors[1].block;  // B0080P0TE00E0000..
    // In c the KS block starts at 16, with its length field at 18 and its data from 20 to 39.
    const std::string c = testing::kKeyBlockVectors[2].block;  // C0096..01 00 KS18..
    const std::string bKbpk = testing::kKeyBlockVectors[1].kbpk;
    const std::string cKbpk = testing::kKeyBlockVectors[2].kbpk;
    // Offsets in the code count from 0 and the messages from 1, so a change at 6 is reported as
    // character 7. Where a case removes key data it also rewrites the length field, B0072 or
    // B0032, or the length mismatch would be reported instead. The changed key data digit becomes
    // 1 if it was 0 and 0 otherwise, so it always differs. The other KBPK has a length that
    // version B accepts, so it gets as far as the MAC.
    const struct {
        const char* fault;
        std::string block;
        std::string kbpk;
        KeyBlockFault expected;
        const char* words;
    } cases[] = {
        {"shorter than the fixed header", b.substr(0, 12), bKbpk, KeyBlockFault::TooShort,
         "fewer than the 16"},
        {"no room for the MAC", "B0024P0TE00E0000" + std::string(8, '0'), bKbpk,
         KeyBlockFault::TooShort, "16-digit MAC"},
        {"a control character in the header", Replaced(b, 6, "\t"), bKbpk,
         KeyBlockFault::HeaderCharacter, "header character 7 is byte 09"},
        {"a byte above ASCII in an optional block", Replaced(c, 30, "\xC3"), cKbpk,
         KeyBlockFault::HeaderCharacter, "optional block 1 (KS): character 31"},
        {"an unknown version", Replaced(b, 0, "E"), bKbpk, KeyBlockFault::UnknownVersion,
         "version \"E\""},
        {"a length field with a letter", Replaced(b, 1, "00A0"), bKbpk,
         KeyBlockFault::LengthFieldMalformed, "\"00A0\" is not four decimal digits"},
        {"a length field that does not match", Replaced(b, 1, "0096"), bKbpk,
         KeyBlockFault::LengthMismatch, "says 96 characters, but the block has 80"},
        {"a cut block", b.substr(0, 64), bKbpk, KeyBlockFault::LengthMismatch,
         "says 80 characters, but the block has 64"},
        {"an optional-block count with a letter", Replaced(c, 12, "0X"), cKbpk,
         KeyBlockFault::CountMalformed, "\"0X\" is not two decimal digits"},
        {"an optional-block ID that is not alphanumeric", Replaced(c, 16, "K-"), cKbpk,
         KeyBlockFault::OptionalMalformed, "its ID \"K-\""},
        {"an optional-block length that is not hex", Replaced(c, 18, "1G"), cKbpk,
         KeyBlockFault::OptionalMalformed, "length field \"1G\""},
        {"an optional-block length shorter than its fields", Replaced(c, 18, "03"), cKbpk,
         KeyBlockFault::OptionalMalformed, "length 3 is shorter"},
        {"an optional block running past the block", Replaced(c, 18, "FF"), cKbpk,
         KeyBlockFault::OptionalPastEnd, "needs 255 characters from position 17"},
        {"a count of two blocks where one stands", Replaced(c, 12, "02"), cKbpk,
         KeyBlockFault::CountMismatch, "counts 2 optional blocks, but only 1 stands before"},
        {"a count of one block where none stands", Replaced(b, 12, "01"), bKbpk,
         KeyBlockFault::CountMismatch, "counts 1 optional block, but only 0 stand before"},
        {"a count of none where one stands", Replaced(c, 12, "00"), cKbpk,
         KeyBlockFault::CountMismatch, "counts 0 optional blocks, but another (KS)"},
        {"key data with a letter beyond F", Replaced(b, 20, "G"), bKbpk, KeyBlockFault::NotHex,
         "the key data: character 21"},
        {"a MAC with a letter beyond F", Replaced(b, 75, "Z"), bKbpk, KeyBlockFault::NotHex,
         "the MAC: character 76"},
        {"key data that is not whole blocks", "B0072" + b.substr(5, 11) + b.substr(24), bKbpk,
         KeyBlockFault::NotWholeBlocks, "40 hex digits, not whole 8-byte blocks"},
        {"no key data at all", "B0032" + b.substr(5, 11) + b.substr(64), bKbpk,
         KeyBlockFault::NotWholeBlocks, "no key data"},
        {"an AES KBPK under version B", b, std::string(64, 'A'), KeyBlockFault::KbpkUnfit,
         "version B needs a Triple-DES KBPK of 16 or 24 bytes; an AES KBPK needs version D"},
        {"one key data digit changed", Replaced(b, 40, b[40] == '0' ? "1" : "0"), bKbpk,
         KeyBlockFault::MacMismatch, "the MAC does not verify"},
        {"the key usage changed", Replaced(b, 5, "P1"), bKbpk, KeyBlockFault::MacMismatch,
         "or the block was altered"},
        {"another KBPK", b, cKbpk, KeyBlockFault::MacMismatch, "not the block's protection key"},
        {"a key length of 129 bits", SealedWithKeyLength(129), bKbpk,
         KeyBlockFault::KeyLengthNotBits, "129 bits, not a whole number of bytes"},
        {"a key length of 0 bits", SealedWithKeyLength(0), bKbpk, KeyBlockFault::KeyLengthNotBits,
         "0 bits"},
        {"a key length past the key data", SealedWithKeyLength(256), bKbpk,
         KeyBlockFault::KeyLengthPastData, "256 bits, but holds only 22 bytes"},
    };
    std::set<std::string> problems;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        KeyBlockUnwrapped unwrapped;
        EXPECT_EQ(UnwrapKeyBlock(c.block, HexToBytes(c.kbpk), unwrapped), c.expected);
        EXPECT_NE(unwrapped.problem.find(c.words), std::string::npos) << unwrapped.problem;
        // This holds for the sealed cases too, where the MAC is right and only the length inside
        // is bad.
        EXPECT_TRUE(unwrapped.key.empty());
        // Neither the key nor a piece of it is in the words.
        EXPECT_EQ(unwrapped.problem.find("3F419E"), std::string::npos);
        // A set keeps equal texts once, so its size is the number of different messages.
        problems.insert(unwrapped.problem);
    }
    // Every refusal has words of its own, but the two altered blocks say the
    // same, as they must: a MAC cannot tell what was altered.
    EXPECT_EQ(problems.size(), std::size(cases) - 1);
}

// The failed MAC names the KBPK by its check value, by the version's method.
TEST(KeyBlock, MacFailureNamesTheKbpksCheckValue) {
    const auto& b = testing::kKeyBlockVectors[1];
    const auto& d = testing::kKeyBlockVectors[3];
    // Both wrong keys have 16 bytes, a length that versions B and D accept. Any other length would
    // be refused as unfit before the MAC is looked at.
    const std::string wrongTdes = HexToBytes("0123456789ABCDEFFEDCBA9876543210");
    const std::string wrongAes = HexToBytes("000102030405060708090A0B0C0D0E0F");
    std::string problem;
    // VerifyKeyBlock gives back only the fault and the words, not the key.
    EXPECT_EQ(VerifyKeyBlock(b.block, wrongTdes, problem), KeyBlockFault::MacMismatch);
    EXPECT_EQ(problem,
              "the MAC does not verify: either this is not the block's protection key (KBPK KCV "
              "08 D7 B4) or the block was altered");
    EXPECT_EQ(VerifyKeyBlock(d.block, wrongAes, problem), KeyBlockFault::MacMismatch);
    // CMAC of a zero block under AES-128 000102..0F.
    EXPECT_NE(problem.find("(KBPK KCV " + BytesToHex(KeyBlockKbpkCheckValue('D', wrongAes).value) +
                           " by cmac)"),
              std::string::npos)
        << problem;
    EXPECT_EQ(VerifyKeyBlock(b.block, HexToBytes(b.kbpk), problem), KeyBlockFault::None);
}

// CheckKbpk gets the version and a length, not the key itself, so it can only judge by size: 16 or
// 24 bytes pass for Triple-DES and AES versions alike.
TEST(KeyBlock, KbpkMustFitTheVersion) {
    // Version B takes two lengths only, so 24 stands twice to fill the array. Leaving the third
    // place out would set it to 0, a length that does not fit.
    const struct {
        char version;
        std::size_t fits[3];
        std::size_t unfit[3];
        const char* words;
    } cases[] = {
        {'A',
         {8, 16, 24},
         {0, 12, 32},
         "version A needs a DES or Triple-DES KBPK of 8, 16 or 24 bytes; an AES KBPK needs "
         "version D"},
        {'B',
         {16, 24, 24},
         {8, 32, 15},
         "version B needs a Triple-DES KBPK of 16 or 24 bytes; an AES KBPK needs version D"},
        {'C',
         {8, 16, 24},
         {7, 32, 40},
         "version C needs a DES or Triple-DES KBPK of 8, 16 or 24 bytes; an AES KBPK needs "
         "version D"},
        {'D',
         {16, 24, 32},
         {8, 0, 48},
         "version D needs an AES KBPK of 16, 24 or 32 bytes; a Triple-DES KBPK needs version B"},
    };
    for (const auto& c : cases) {
        std::string problem;
        for (const std::size_t length : c.fits)
            EXPECT_EQ(CheckKbpk(c.version, length, problem), KeyBlockFault::None) << c.version;
        for (const std::size_t length : c.unfit) {
            EXPECT_EQ(CheckKbpk(c.version, length, problem), KeyBlockFault::KbpkUnfit);
            // The words end with the length that was given, so they are put together here for each
            // one.
            EXPECT_EQ(problem, std::string(c.words) + " (this KBPK has " + std::to_string(length) +
                                   " bytes)");
        }
    }
}

// What wrap adds to the caller's optional blocks: KC and KP when asked, then
// PB to whole cipher blocks; a value of 256 characters or more takes the
// extended length form.
TEST(KeyBlock, WrapCompletesTheOptionalBlocks) {
    const std::string tdesKbpk = HexToBytes(testing::kKeyBlockVectors[1].kbpk);
    const std::string aesKbpk = HexToBytes(testing::kKeyBlockVectors[3].kbpk);
    // A 16-byte Triple-DES key is used in every case, under version D as well: the version sets
    // the KBPK's cipher, not the wrapped key's.
    const std::string tdesKey = HexToBytes(testing::kKeyBlockVectors[0].key);  // KCV CB9DEA
    // A PB block has at least 4 characters, ID and length. With KC the header is 16 + 12 = 28, so
    // PB04 fills it to 32. With LB07ABC it is 23, and the single character missing to 24 is too
    // few for a PB, so PB09 takes it to 32. LB08ABCD ends at 24, whole for B but not for D, which
    // needs 32. KS and KP give 16 + 24 + 12 = 52, and PB04 makes 56. The count field includes the
    // blocks wrap adds.
    const struct {
        char version;
        char algorithm;
        std::vector<KeyBlockOptional> given;
        bool kc, kp;
        const char* header;  // after the length field
    } cases[] = {
        {'B', 'T', {}, false, false, "K0TB00E0000"},
        {'B', 'T', {}, true, false, "K0TB00E0200KC0C00CB9DEAPB04"},
        {'B', 'T', {{"LB", "ABCD", 0}}, false, false, "K0TB00E0100LB08ABCD"},
        {'B', 'T', {{"LB", "ABC", 0}}, false, false, "K0TB00E0200LB07ABCPB0900000"},
        {'D', 'T', {{"LB", "ABCD", 0}}, false, false, "K0TB00E0200LB08ABCDPB080000"},
        {'B',
         'T',
         {{"KS", "00604B120F9292800000", 0}},
         false,
         true,
         "K0TB00E0300KS1800604B120F9292800000KP0C00F7BAA8PB04"},
    };
    for (const auto& c : cases) {
        KeyBlockWrapRequest request = Request(c.version, c.algorithm, tdesKey);
        request.header.optionalBlocks = c.given;
        request.addKeyCheckValue = c.kc;
        request.addKbpkCheckValue = c.kp;
        const std::string& kbpk = c.version == 'D' ? aesKbpk : tdesKbpk;
        const std::string block = Wrap(request, kbpk);
        // The comparison starts after the version and the four length digits, because the total
        // length also depends on the key data and the MAC.
        EXPECT_EQ(block.substr(5, std::strlen(c.header)), c.header);
        KeyBlockUnwrapped unwrapped;
        ASSERT_EQ(UnwrapKeyBlock(block, kbpk, unwrapped), KeyBlockFault::None) << block;
        EXPECT_EQ(unwrapped.parts.headerText.size() % (c.version == 'D' ? 16 : 8), 0u) << block;
    }

    KeyBlockWrapRequest request = Request('B', 'T', tdesKey);
    // The value with its ID and a two-digit length would be 304 characters, more than the 255 that
    // two hex digits can express.
    request.header.optionalBlocks = {{"LB", std::string(300, 'x'), 0}};
    const std::string block = Wrap(request, tdesKbpk);
    // "00", four length digits, 0x136 = 310 = 10 + 300 characters.
    EXPECT_EQ(block.substr(16, 10), "LB00040136");
    KeyBlockUnwrapped unwrapped;
    ASSERT_EQ(UnwrapKeyBlock(block, tdesKbpk, unwrapped), KeyBlockFault::None);
    // The caller's block is still the first one, since PB is added after it.
    EXPECT_EQ(unwrapped.parts.header.optionalBlocks[0].data, std::string(300, 'x'));
}

TEST(KeyBlock, WrapRefusesWhatCannotBeWrapped) {
    const std::string kbpk = HexToBytes(testing::kKeyBlockVectors[1].kbpk);
    const std::string key(16, '\x22');
    // Stands for a generator that reports failure; it is used after the table, as it is an
    // argument of wrap and not a part of the request.
    const auto failing = [](std::uint8_t*, std::size_t) { return false; };
    // A mask of 5000 bytes gives 5008 bytes of key data, 10016 digits, already past 9999 without
    // header and MAC. With SIZE_MAX, adding the two length bytes would wrap round to 1, so the
    // limit has to be checked before any such sum.
    const struct {
        const char* fault;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*change)(KeyBlockWrapRequest&);
        KeyBlockFault expected;
        const char* words;
    } cases[] = {
        {"unknown version", [](KeyBlockWrapRequest& r) { r.header.version = 'E'; },
         KeyBlockFault::FieldInvalid, "version: E"},
        {"usage of one character", [](KeyBlockWrapRequest& r) { r.header.usage = "P"; },
         KeyBlockFault::FieldInvalid, "key usage: \"P\""},
        {"mode not alphanumeric", [](KeyBlockWrapRequest& r) { r.header.mode = '*'; },
         KeyBlockFault::FieldInvalid, "mode of use"},
        {"empty key", [](KeyBlockWrapRequest& r) { r.key.clear(); }, KeyBlockFault::FieldInvalid,
         "key: 0 bytes"},
        {"a PB of the caller's",
         [](KeyBlockWrapRequest& r) {
             // Wrap works out the padding from the finished header, so a PB from the caller is
             // refused even when it is well formed.
             r.header.optionalBlocks = {{"PB", "00", 0}};
         },
         KeyBlockFault::OptionalInvalid, "wrap adds the padding block"},
        {"KC given and asked for",
         [](KeyBlockWrapRequest& r) {
             // The value is in order by itself. The refusal comes from asking for a computed KC as
             // well, which would put two in one header.
             r.header.optionalBlocks = {{"KC", "00ABCDEF", 0}};
             r.addKeyCheckValue = true;
         },
         KeyBlockFault::OptionalInvalid, "KC: given as a value and asked"},
        {"an ID of three characters",
         [](KeyBlockWrapRequest& r) {
             r.header.optionalBlocks = {{"LBX", "a", 0}};
         },
         KeyBlockFault::OptionalInvalid, "an ID is two letters or digits"},
        {"a line break in a value",
         [](KeyBlockWrapRequest& r) {
             r.header.optionalBlocks = {{"LB", "a\nb", 0}};
         },
         KeyBlockFault::OptionalInvalid, "character 2 of its value"},
        {"mask shorter than the key", [](KeyBlockWrapRequest& r) { r.maskLength = 8; },
         KeyBlockFault::MaskTooShort, "8 bytes, shorter than the key's 16"},
        {"KC for an HMAC key",
         [](KeyBlockWrapRequest& r) {
             // Only the algorithm code changes. The key still has 16 bytes, and without the
             // request for a KC there would be no check value to refuse.
             r.header.algorithm = 'H';
             r.addKeyCheckValue = true;
         },
         KeyBlockFault::NoCheckValue, "algorithm H and 16 bytes has no check value"},
        {"more than 9999 characters", [](KeyBlockWrapRequest& r) { r.maskLength = 5000; },
         KeyBlockFault::BlockTooLong, "more than the 9999"},
        {"an absurd mask", [](KeyBlockWrapRequest& r) { r.maskLength = SIZE_MAX; },
         KeyBlockFault::BlockTooLong, "more than the 9999"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        // Each case starts from a fresh request that wraps without fault, so the refusal can only
        // come from its one change.
        KeyBlockWrapRequest request = Request('B', 'T', key);
        c.change(request);
        KeyBlockWrapped wrapped;
        EXPECT_EQ(WrapKeyBlock(request, kbpk, wrapped), c.expected);
        EXPECT_NE(wrapped.problem.find(c.words), std::string::npos) << wrapped.problem;
        EXPECT_TRUE(wrapped.block.empty());
    }
    KeyBlockWrapped wrapped;
    // The request and the KBPK are sound, so wrap gets as far as asking for random bytes and must
    // then report the failure instead of sealing with unfilled padding.
    EXPECT_EQ(WrapKeyBlock(Request('B', 'T', key), kbpk, wrapped, failing),
              KeyBlockFault::RandomFailed);
    // 32 bytes fit an AES KBPK only, and the request is for version B.
    EXPECT_EQ(WrapKeyBlock(Request('B', 'T', key), std::string(32, 'k'), wrapped),
              KeyBlockFault::KbpkUnfit);
}

}  // namespace
}  // namespace keymint
