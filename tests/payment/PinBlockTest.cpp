// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "codecs/UTHHexUtilities.h"
#include "payment/PinBlock.h"
#include "tests/support/OpenSslOracle.h"
#include "tests/support/RandomBytes.h"

namespace keymint {
namespace {

// Sixteen bytes, so it serves as a two-key Triple-DES key and, where a test passes it to format 4,
// as an AES-128 key.
const std::string kKey = HexToBytes("0123456789ABCDEF FEDCBA9876543210");
// Sixteen digits. The leading 432 lies outside the twelve digits that formats 0 and 3 mix in, so a
// change there would not show in their blocks.
const std::string kPan = "4321987654321098";
// 0000 and the 12 PAN digits before the check digit 8.
const std::string kPanField = HexToBytes("0000198765432109");

// The result has the length of a, so b must be at least as long.
std::string Xor(const std::string& a, const std::string& b) {
    std::string x(a.size(), '\0');
    for (std::size_t i = 0; i < a.size(); ++i) x[i] = static_cast<char>(a[i] ^ b[i]);
    return x;
}

// The tests pass a single 8-byte block. With a zero IV, CBC over one block is the bare block
// cipher, so this stands for the encipherment of a PIN block independently of the code under test.
std::string Encipher(const std::string& clear) {
    return testing::OpenSslTripleDesCbc(kKey, clear, true);
}
// For formats 0 and 3 the result still has the PAN field mixed in; callers XOR it with kPanField
// to see the PIN field.
std::string Decipher(const std::string& block) {
    return testing::OpenSslTripleDesCbc(kKey, block, false);
}

// Hands out 00, 01, 02, ... so that the fill can be predicted.
TRandomSource CountingSource() {
    // The counter sits behind a shared pointer so that copies of the source go on with one
    // sequence, and because a lambda that isn't mutable can't change a value it captured by copy.
    // After FF it wraps to 00.
    auto next = std::make_shared<std::uint8_t>(0);
    return [next](std::uint8_t* data, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) data[i] = (*next)++;
        return true;
    };
}

// Build's output is deciphered by OpenSSL, not by Open, so a layout mistake shared by Build and
// Open would still show.
TEST(PinBlock, ClearBlocksAreLaidOutByFormat) {
    const struct {
        TPinFormat format;
        const char* clear;
    } cases[] = {
        // 04 12 34 FF FF FF FF FF  XOR  00 00 19 87 65 43 21 09
        {Iso0Format, "04 12 2D 78 9A BC DE F6"},
        // Fill nibbles: the low nibbles of 00, 01, 02, ...
        {Iso1Format, "14 12 34 01 23 45 67 89"},
        // Fill A..F from the low three bits of 00, 01, ...: 06 and 07 are
        // drawn again. 34 12 34 AB CD EF AB CD  XOR  the PAN field.
        {Iso3Format, "34 12 2D 2C A8 AC 8A C4"},
    };
    for (const auto& c : cases) {
        std::string block;
        // A new source for each row starts the count at 00 again; the expected fill relies on
        // that.
        ASSERT_EQ(TPinBlock(0, CountingSource()).Build(c.format, kKey, "1234", kPan, block), 0);
        EXPECT_EQ(BytesToHex(Decipher(block)), c.clear) << "format " << int{c.format};
    }
}

// Format 2 (a chip card's PIN) is the field alone; format 0's field is its
// block before the PAN, so both agree with Build's layout.
TEST(PinBlock, BuildFieldLaysOutControlLengthDigitsAndFFill) {
    // The base of 100 is added to error codes, while success stays 0.
    const TPinBlock pinBlock(100);
    // The first byte holds the control value in its high nibble and the PIN length in its low one,
    // so twelve digits under control 0 give 0C. An odd PIN ends in the middle of a byte: 12345
    // gives 12 34 5F.
    const struct {
        std::uint8_t control;
        const char* pin;
        const char* field;
    } cases[] = {
        {2, "1234", "24 12 34 FF FF FF FF FF"},
        {2, "12345", "25 12 34 5F FF FF FF FF"},
        {0, "123456789012", "0C 12 34 56 78 90 12 FF"},
    };
    for (const auto& c : cases) {
        std::string field;
        ASSERT_EQ(pinBlock.BuildField(c.control, c.pin, field), 0);
        EXPECT_EQ(BytesToHex(field), c.field) << c.pin;
    }
    std::string block, field = "untouched";
    ASSERT_EQ(TPinBlock(0).Build(Iso0Format, kKey, "1234", kPan, block), 0);
    ASSERT_EQ(pinBlock.BuildField(0, "1234", field), 0);
    // XOR with the PAN field undoes the mixing: 2D XOR 19 is 34 again, and F6 XOR 09 is FF.
    EXPECT_EQ(Xor(field, kPanField), Decipher(block));
    // Three and thirteen digits lie just outside the accepted 4 to 12. The field is set once
    // before the three refusals, so a write by any of them shows in the last check.
    field = "untouched";
    EXPECT_EQ(pinBlock.BuildField(2, "123", field), 100 + kPinBlockPinLength);
    EXPECT_EQ(pinBlock.BuildField(2, "1234567890123", field), 100 + kPinBlockPinLength);
    EXPECT_EQ(pinBlock.BuildField(2, "12a4", field), 100 + kPinBlockPinNotDigits);
    EXPECT_EQ(field, "untouched");
}

// The clear fields that a person compares with the standard's layout.
TEST(PinBlock, FieldsSplitTheClearBlockIntoPinAndPanField) {
    // The PIN field here is what remains once the PAN is taken out again, so the third byte of
    // format 0 reads 34, not the 2D found in the deciphered block. Format 1 binds no PAN and
    // reports a PAN field of zeros, even though a PAN is passed.
    const struct {
        TPinFormat format;
        const char* pinField;
        const char* panField;
    } cases[] = {
        {Iso0Format, "04 12 34 FF FF FF FF FF", "00 00 19 87 65 43 21 09"},
        {Iso1Format, "14 12 34 01 23 45 67 89", "00 00 00 00 00 00 00 00"},
        {Iso3Format, "34 12 34 AB CD EF AB CD", "00 00 19 87 65 43 21 09"},
    };
    for (const auto& c : cases) {
        const TPinBlock pinBlock(0, CountingSource());
        std::string block, pinField, panField;
        ASSERT_EQ(pinBlock.Build(c.format, kKey, "1234", kPan, block), 0);
        ASSERT_EQ(pinBlock.Fields(c.format, kKey, block, kPan, pinField, panField), 0);
        EXPECT_EQ(BytesToHex(pinField), c.pinField) << "format " << int{c.format};
        EXPECT_EQ(BytesToHex(panField), c.panField) << "format " << int{c.format};
    }
    // Two refusals, a block one byte short (5) and a PAN of five digits (6), must leave what the
    // caller had in the fields.
    std::string pinField = "kept", panField = "kept";
    EXPECT_EQ(TPinBlock(0).Fields(Iso0Format, kKey, std::string(7, '\0'), kPan, pinField, panField),
              5);
    EXPECT_EQ(
        TPinBlock(0).Fields(Iso0Format, kKey, std::string(8, '\0'), "41111", pinField, panField),
        6);
    EXPECT_EQ(pinField, "kept");
}

// Build and Open are run against each other with random PINs and keys. This shows that they agree,
// not that the layout is right; the tests with fixed blocks do that. The printed start value lets
// a failing run be repeated.
TEST(PinBlock, RoundTripsEveryFormatAndPinLength) {
    const auto start = testing::RngStart();
    std::mt19937 rng(start);
    std::uniform_int_distribution<int> digit(0, 9);
    // Key lengths: Triple-DES 16 and 24 bytes, format 4 AES 16, 24, 32.
    std::uniform_int_distribution<std::size_t> keyLength(2, 4);
    const TPinBlock pinBlock(0);
    for (const auto format : {Iso0Format, Iso1Format, Iso3Format, Iso4Format}) {
        for (std::size_t length = 4; length <= 12; ++length) {
            for (const std::string pan :
                 {"4321987654321098", "5500000000000004", "6011000990139424123"}) {
                std::string pin;
                for (std::size_t i = 0; i < length; ++i) pin += static_cast<char>('0' + digit(rng));
                std::size_t eighths = keyLength(rng);
                // Four eighths make 32 bytes, a length that the Triple-DES formats refuse, so it
                // is brought down to 24. Format 4 keeps it as an AES-256 key.
                if (format != Iso4Format && eighths == 4) eighths = 3;
                const std::string key = testing::RandomBytes(rng, 8 * eighths);
                std::string block, back;
                ASSERT_EQ(pinBlock.Build(format, key, pin, pan, block), 0);
                ASSERT_EQ(block.size(), format == Iso4Format ? 16u : 8u);
                ASSERT_EQ(pinBlock.Open(format, key, block, pan, back), 0)
                    << "rng " << start << " format " << int{format} << " PIN " << pin;
                EXPECT_EQ(back, pin);
            }
        }
    }
}

// Many system-random builds of formats 1 and 3: the fill takes every value
// the format allows and no other, and no two blocks are alike.
TEST(PinBlock, SystemRandomFillCoversTheFormatsRange) {
    const TPinBlock pinBlock(0);
    for (const auto format : {Iso1Format, Iso3Format}) {
        // The sets gather what 200 builds produce: ten fill nibbles a block, 2000 for each format,
        // far more than needed to meet sixteen or six possible values.
        std::set<char> fill;
        std::set<std::string> blocks;
        for (int i = 0; i < 200; ++i) {
            std::string block;
            ASSERT_EQ(pinBlock.Build(format, kKey, "1234", kPan, block), 0);
            blocks.insert(block);
            std::string clear = Decipher(block);
            // Format 1 mixes in no PAN, so its deciphered block already shows the fill.
            if (format == Iso3Format) clear = Xor(clear, kPanField);
            const std::string nibbles = BytesToHex(clear).substr(9);  // after "x4 12 34 "
            for (const char c : nibbles) {
                if (c != ' ') fill.insert(c);
            }
        }
        EXPECT_EQ(blocks.size(), 200u);
        // A set iterates in character order, and digits sort before capital letters, so the joined
        // string can be compared with a fixed one.
        EXPECT_EQ(std::string(fill.begin(), fill.end()),
                  format == Iso1Format ? "0123456789ABCDEF" : "ABCDEF");
    }
}

// Clear PIN fields built by hand, enciphered by OpenSSL (XOR the PAN field
// for formats 0 and 3), then opened: each fault is named, never a wrong PIN.
TEST(PinBlock, OpenChecksEveryNibble) {
    // The PIN fields are written before the PAN is mixed in. Codes 9 to 12 stand for the control
    // nibble, the length, a PIN digit and the fill. The stated length decides which check a nibble
    // meets: in 04123F.. the F stands at the fourth digit and gives 11, while in 0412345F.. the 5
    // comes after the fourth digit and gives 12.
    const struct {
        TPinFormat format;
        const char* pinField;
        std::int32_t code;
        const char* pin;
        const char* fault;
    } cases[] = {
        {Iso0Format, "041234FFFFFFFFFF", 0, "1234", "well-formed"},
        {Iso0Format, "0C123456789012FF", 0, "123456789012", "twelve digits"},
        {Iso3Format, "341234ABCDEFABCD", 0, "1234", "well-formed"},
        {Iso1Format, "1412340123456789", 0, "1234", "any fill"},
        {Iso0Format, "141234FFFFFFFFFF", 9, "", "format 1's control nibble"},
        {Iso0Format, "341234FFFFFFFFFF", 9, "", "format 3's control nibble"},
        {Iso3Format, "041234FFFFFFFFFF", 9, "", "format 0 opened as 3"},
        {Iso1Format, "0412340123456789", 9, "", "format 0 opened as 1"},
        {Iso0Format, "031234FFFFFFFFFF", 10, "", "three digits"},
        {Iso0Format, "0D1234FFFFFFFFFF", 10, "", "thirteen digits"},
        {Iso1Format, "1F12340123456789", 10, "", "length F"},
        {Iso0Format, "04123AFFFFFFFFFF", 11, "", "PIN nibble A"},
        {Iso0Format, "04123FFFFFFFFFFF", 11, "", "a short PIN claiming four"},
        {Iso1Format, "14123A0123456789", 11, "", "PIN nibble A"},
        {Iso0Format, "041234FFFFFFFFFE", 12, "", "fill E"},
        {Iso0Format, "0412345FFFFFFFFF", 12, "", "a fifth digit where fill belongs"},
        {Iso3Format, "341234ABCDEFAB9D", 12, "", "fill 9"},
    };
    const TPinBlock pinBlock(0);
    for (const auto& c : cases) {
        std::string clear = HexToBytes(c.pinField);
        if (c.format != Iso1Format) clear = Xor(clear, kPanField);
        std::string pin = "untouched";
        EXPECT_EQ(pinBlock.Open(c.format, kKey, Encipher(clear), kPan, pin), c.code) << c.fault;
        // On a fault the caller's string must stay as it was, so a half-read PIN can't leak out
        // through it.
        EXPECT_EQ(pin, c.code == 0 ? c.pin : "untouched") << c.fault;
        if (c.code != 0) {
            EXPECT_NE(pinBlock.ErrorText(c.code), "") << c.fault;
        }
    }
}

// The PIN block carries no checksum. A wrong PAN or key is noticed because the deciphered field
// breaks the layout rules, so the code reported is that of a layout fault.
TEST(PinBlock, WrongPanOrKeyIsAFaultNotAPin) {
    const TPinBlock pinBlock(0);
    for (const auto format : {Iso0Format, Iso3Format}) {
        std::string block;
        ASSERT_EQ(pinBlock.Build(format, kKey, "1234", kPan, block), 0);
        std::string pin = "untouched";
        // Another account whose last digit before the check digit differs
        // by 8 from ours: that flips the top bit of the last fill nibble,
        // which neither F nor A..F survives.
        EXPECT_EQ(pinBlock.Open(format, kKey, block, "4321987654321018", pin), 12);
        std::string otherKey = kKey;
        // DES ignores the lowest bit of each key byte, so the change must touch another bit: 67
        // becomes 77, which is a different key.
        otherKey[3] ^= 0x10;
        // A wrong key scrambles the whole block, and which check fails first depends on the
        // scrambled bytes, so the test accepts 9 or above.
        EXPECT_GE(pinBlock.Open(format, otherKey, block, kPan, pin), 9);
        EXPECT_EQ(pin, "untouched");
    }
}

TEST(PinBlock, ArgumentErrorsLeaveTheResultUntouched) {
    // A good format 0 block for PIN 1234 under kKey and kPan. It lets Open succeed in rows where
    // only Build's PIN argument is at fault.
    const std::string block8 = Encipher(Xor(HexToBytes("041234FFFFFFFFFF"), kPanField));
    // Build and Open have separate codes because they see different arguments: a PIN of 123 stops
    // Build with 3, but Open never receives it and returns 0. The row with format 2 and a 15-byte
    // key has two faults and expects 1, so the format is checked before the key.
    const struct {
        int format;
        std::size_t keyLength;
        const char* pin;  // for Build
        const char* pan;
        std::size_t blockLength;  // for Open
        std::int32_t buildCode, openCode;
    } cases[] = {
        {2, 16, "1234", "4321987654321098", 8, 1, 1},
        {0, 15, "1234", "4321987654321098", 8, 2, 2},
        {2, 15, "1234", "4321987654321098", 8, 1, 1},
        {0, 16, "123", "4321987654321098", 8, 3, 0},
        {0, 16, "1234567890123", "4321987654321098", 8, 3, 0},
        {0, 16, "12a4", "4321987654321098", 8, 4, 0},
        {0, 16, "12 4", "4321987654321098", 8, 4, 0},
        {0, 16, "1234", "4321987654321098", 7, 0, 5},
        {0, 16, "1234", "4321987654321098", 9, 0, 5},
        {0, 16, "1234", "432198765432", 8, 6, 6},
        {3, 16, "1234", "43219876543210987654", 8, 6, 6},
        {0, 16, "1234", "", 8, 6, 6},
        {0, 16, "1234", "432198765432109x", 8, 7, 7},
        {3, 16, "1234", "4321-98765432109", 8, 7, 7},
        {1, 16, "1234", "", 8, 0, 0},  // format 1 takes no PAN
    };
    // Running the table with two bases shows that the base is added to faults and not to success:
    // a bad format gives 1 and then 501, while a good call gives 0 both times.
    for (const std::int32_t base : {0, 500}) {
        const TPinBlock pinBlock(base);
        for (const auto& c : cases) {
            const auto format = static_cast<TPinFormat>(c.format);
            // Rows with a 16-byte key need the real one, since the prepared blocks were enciphered
            // under it. For other lengths the content doesn't matter, as the length is refused.
            const std::string key = c.keyLength == 16 ? kKey : std::string(c.keyLength, 'k');
            std::string block = "untouched";
            const std::int32_t built = pinBlock.Build(format, key, c.pin, c.pan, block);
            EXPECT_EQ(built, c.buildCode == 0 ? 0 : base + c.buildCode) << c.pin << " " << c.pan;
            if (c.buildCode != 0) {
                EXPECT_EQ(block, "untouched");
            }

            // Format 1 needs a block with its own control nibble. The format 3 rows can take the
            // format 0 block because their PAN is refused, with 6 or 7, before the control nibble
            // would give 9.
            std::string opened =
                format == Iso1Format ? Encipher(HexToBytes("1412340123456789")) : block8;
            // This cuts the block to 7 bytes or extends it to 9 for the length rows and leaves 8
            // as it is.
            opened.resize(c.blockLength, '\0');
            std::string pin = "untouched";
            const std::int32_t open = pinBlock.Open(format, key, opened, c.pan, pin);
            EXPECT_EQ(open, c.openCode == 0 ? 0 : base + c.openCode) << c.pan;
            EXPECT_EQ(pin, c.openCode == 0 ? "1234" : "untouched");
        }
    }
}

// A three-key key enciphers formats 0, 1 and 3 as OpenSSL's des-ede3 does.
TEST(PinBlock, ThreeKeyTripleDesMatchesOpenSsl) {
    // The block is deciphered with OpenSSL's three-key mode. The expected bytes equal those of the
    // two-key layout test, because the clear layout depends on the PIN and PAN but not on the key.
    const std::string key = HexToBytes("8AA83BF8CBDA1062 0BC1BF19FBB6CD58 BC313D4A371CA8B5");
    std::string block;
    ASSERT_EQ(TPinBlock(0).Build(Iso0Format, key, "1234", kPan, block), 0);
    EXPECT_EQ(BytesToHex(testing::OpenSslRun("DES-EDE3-ECB", false, key, "", block)),
              "04 12 2D 78 9A BC DE F6");
}

// Hands out the given bytes, in order, once.
TRandomSource FixedSource(const std::string& bytes) {
    return [bytes](std::uint8_t* data, std::size_t size) {
        // A request for another size fails, which Build would report as an error, so the test also
        // pins how many random bytes are drawn. The captured bytes are not used up: a later call
        // of the same size gets them again.
        if (size != bytes.size()) return false;
        std::copy(bytes.begin(), bytes.end(), data);
        return true;
    };
}

const std::string kFormat4Key = HexToBytes("AF8CB133A78F8DC2D1359F18527593FB");
const std::string kFormat4Pan = "4111111111111111";
// Eight bytes, the second half of the 16-byte PIN field.
const std::string kFormat4Fill = HexToBytes("2F69ADDE2E9E7ACE");

// ANSI X9.24-3:2017 supplement, the AES-128 PIN key's example: PIN 1234,
// PAN 4111111111111111, random fill 2F69ADDE2E9E7ACE.
TEST(PinBlock, Format4PublishedExample) {
    const TPinBlock pinBlock(0, FixedSource(kFormat4Fill));
    std::string block;
    ASSERT_EQ(pinBlock.Build(Iso4Format, kFormat4Key, "1234", kFormat4Pan, block), 0);
    EXPECT_EQ(BytesToHex(block), "A9 12 15 03 91 AB 65 A6 7E 52 88 3D 81 CE 2D 15");
    std::string pin;
    ASSERT_EQ(pinBlock.Open(Iso4Format, kFormat4Key, block, kFormat4Pan, pin), 0);
    EXPECT_EQ(pin, "1234");
    std::string pinField, panField;
    ASSERT_EQ(pinBlock.Fields(Iso4Format, kFormat4Key, block, kFormat4Pan, pinField, panField), 0);
    // The first byte is control 4 and length 4. The rest of the first half is filled with A, and
    // the random bytes make up the second half.
    EXPECT_EQ(BytesToHex(pinField), "44 12 34 AA AA AA AA AA 2F 69 AD DE 2E 9E 7A CE");
    // The first nibble is the PAN length less 12, here 4. All sixteen digits follow, check digit
    // included, and zeros fill up the 32 nibbles.
    EXPECT_EQ(BytesToHex(panField), "44 11 11 11 11 11 11 11 10 00 00 00 00 00 00 00");

    // The same through a cipher keyed by the caller, as a derived working key is.
    auto aes = MakeBlockCipher(KeyType::Aes, kFormat4Key);
    // The pointer is dereferenced below, so a null must end the test here.
    ASSERT_NE(aes, nullptr);
    std::string again;
    // The blocks can be equal because the source gives the same fill on this second build; with
    // system randomness they would differ.
    ASSERT_EQ(pinBlock.Build(Iso4Format, *aes, "1234", kFormat4Pan, again), 0);
    EXPECT_EQ(again, block);
    // Without this, the PIN left by the earlier Open would satisfy the comparison.
    pin.clear();
    ASSERT_EQ(pinBlock.Open(Iso4Format, *aes, block, kFormat4Pan, pin), 0);
    EXPECT_EQ(pin, "1234");
}

// Format 4 the two-pass way written out: E(E(PIN field) XOR PAN field).
std::string Format4Encipher(const std::string& pinField, const std::string& panField) {
    auto aes = MakeBlockCipher(KeyType::Aes, kFormat4Key);
    std::string block = pinField;
    // The cipher works in place on one block, so the PIN field must be 16 bytes long.
    aes->Encipher(reinterpret_cast<std::uint8_t*>(block.data()));
    block = Xor(block, panField);
    aes->Encipher(reinterpret_cast<std::uint8_t*>(block.data()));
    return block;
}

// Clear format 4 fields built by hand: the PAN field's layout (M then every
// digit) and each check of the opened field.
TEST(PinBlock, Format4OpenChecksTheFieldAndThePanLayout) {
    // A row gives the PAN twice: panField goes into the hand-made block, and pan goes to Open,
    // which has to derive the same field. If its layout were different, the good rows would
    // decipher to noise. For 19 digits the first nibble is 19 - 12 = 7.
    const struct {
        const char* pinField;
        const char* pan;
        const char* panField;
        std::int32_t code;
        const char* pin;
        const char* fault;
    } cases[] = {
        {"441234AAAAAAAAAA 0123456789ABCDEF", "4111111111111111",
         "44111111111111111000000000000000", 0, "1234", "16-digit PAN, M = 4"},
        {"4C123456789012AA FFFFFFFFFFFFFFFF", "123456789012", "01234567890120000000000000000000", 0,
         "123456789012", "12-digit PAN, M = 0; twelve PIN digits"},
        {"441234AAAAAAAAAA 0000000000000000", "1234567890123456789",
         "71234567890123456789000000000000", 0, "1234", "19-digit PAN, M = 7"},
        {"041234AAAAAAAAAA 0000000000000000", "4111111111111111",
         "44111111111111111000000000000000", 9, "", "format 0's control nibble"},
        {"431234AAAAAAAAAA 0000000000000000", "4111111111111111",
         "44111111111111111000000000000000", 10, "", "three digits"},
        {"44123AAAAAAAAAAA 0000000000000000", "4111111111111111",
         "44111111111111111000000000000000", 11, "", "PIN nibble A"},
        {"441234AAAAAAAAAF 0000000000000000", "4111111111111111",
         "44111111111111111000000000000000", 12, "", "fill F before the random half"},
        {"4412345AAAAAAAAA 0000000000000000", "4111111111111111",
         "44111111111111111000000000000000", 12, "", "a fifth digit where fill belongs"},
    };
    const TPinBlock pinBlock(0);
    for (const auto& c : cases) {
        const std::string block = Format4Encipher(HexToBytes(c.pinField), HexToBytes(c.panField));
        std::string pin = "untouched";
        EXPECT_EQ(pinBlock.Open(Iso4Format, kFormat4Key, block, c.pan, pin), c.code) << c.fault;
        EXPECT_EQ(pin, c.code == 0 ? c.pin : "untouched") << c.fault;
    }
    // Another PAN, one digit apart, garbles the whole field.
    const std::string block = Format4Encipher(HexToBytes("441234AAAAAAAAAA 0123456789ABCDEF"),
                                              HexToBytes("44111111111111111000000000000000"));
    std::string pin = "untouched";
    // The PAN is mixed in between two encipherments, so a one-digit difference is spread over the
    // block by the last deciphering step. In format 0 it would alter a single nibble. The code can
    // therefore be that of whichever check fails first.
    EXPECT_GE(pinBlock.Open(Iso4Format, kFormat4Key, block, "4111111111111112", pin), 9);
    EXPECT_EQ(pin, "untouched");
}

TEST(PinBlock, KeysAndLengthsThatDoNotFitTheFormat) {
    // Format 4 has its own codes for lengths: 13 for the block and 14 for the PAN, where the other
    // formats use 5 and 6. Build returns 0 in the rows with a bad block length because it makes
    // the block itself.
    const struct {
        int format;
        std::size_t keyLength;
        const char* pan;
        std::size_t blockLength;  // for Open
        std::int32_t buildCode, openCode;
        const char* fault;
    } cases[] = {
        {0, 24, "4321987654321098", 8, 0, 0, "three-key Triple-DES"},
        {0, 32, "4321987654321098", 8, 2, 2, "formats 0, 1, 3 take no AES-256 key"},
        {3, 8, "4321987654321098", 8, 2, 2, "nor a single DES key"},
        {4, 8, "4111111111111111", 16, 2, 2, "format 4 takes AES"},
        {4, 40, "4111111111111111", 16, 2, 2, "format 4 takes AES"},
        {4, 24, "4111111111111111", 8, 0, 13, "a format 4 block is 16 bytes"},
        {4, 32, "4111111111111111", 17, 0, 13, "a format 4 block is 16 bytes"},
        {4, 16, "411111111111", 16, 0, 0, "12 digits are a PAN for format 4"},
        {4, 16, "41111111111", 16, 14, 14, "11 digits are not"},
        {4, 16, "41111111111111111111", 16, 14, 14, "20 digits are not"},
        {4, 16, "411111111111111x", 16, 7, 7, "not a digit"},
    };
    std::mt19937 rng(testing::RngStart());
    for (const auto& c : cases) {
        const auto format = static_cast<TPinFormat>(c.format);
        const TPinBlock pinBlock(0);
        const std::string key = testing::RandomBytes(rng, c.keyLength);
        std::string block = "untouched";
        EXPECT_EQ(pinBlock.Build(format, key, "1234", c.pan, block), c.buildCode) << c.fault;
        if (c.buildCode != 0) {
            EXPECT_EQ(block, "untouched") << c.fault;
            EXPECT_NE(pinBlock.ErrorText(c.buildCode), "");
            // Build left the preset text in place, so zeros of the row's length take its place as
            // input for Open. Their content doesn't matter, since the key or PAN is refused first.
            block.assign(c.blockLength, '\0');
        }
        // After a good build this matters in two rows, cutting 16 bytes to 8 and extending 16 to
        // 17, both of which Open refuses with 13.
        block.resize(c.blockLength, '\0');
        std::string pin = "untouched";
        EXPECT_EQ(pinBlock.Open(format, key, block, c.pan, pin), c.openCode) << c.fault;
        EXPECT_EQ(pin, c.openCode == 0 ? "1234" : "untouched") << c.fault;
    }
    // A cipher of the wrong block size for the format.
    auto aes = MakeBlockCipher(KeyType::Aes, std::string(16, 'k'));
    std::string block = "untouched";
    EXPECT_EQ(TPinBlock(0).Build(Iso0Format, *aes, "1234", kPan, block), 2);
    EXPECT_EQ(block, "untouched");
}

// Formats 1, 3 and 4 draw random fill. If the source fails, Build must stop with 8 and hand out no
// block, as one with predictable fill would otherwise look like a good result.
TEST(PinBlock, AFailingRandomSourceIsAnError) {
    const TPinBlock pinBlock(0, [](std::uint8_t*, std::size_t) { return false; });
    for (const auto format : {Iso1Format, Iso3Format, Iso4Format}) {
        std::string block = "untouched";
        EXPECT_EQ(pinBlock.Build(format, kKey, "1234", kPan, block), 8);
        EXPECT_EQ(block, "untouched");
    }
    std::string block;
    EXPECT_EQ(pinBlock.Build(Iso0Format, kKey, "1234", kPan, block), 0) << "format 0 needs none";
}

}  // namespace
}  // namespace keymint
