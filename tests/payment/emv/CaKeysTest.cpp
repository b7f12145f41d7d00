// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include "payment/emv/CaKeys.h"

namespace keymint {
namespace {

// Loads CA keys from the shipped rows and from key file text and checks what reaches the lookup.
// Both sources append to one CaKeySet, where a key gets a check state and a problem or a name
// clash leaves a note. A refused key stays in the set, and it is FindCaKey that passes it over, so
// the tests look at the stored state and at the lookup separately. Order in the set matters: a
// later usable key wins over an earlier one of the same RID and index.
TEST(CaKeys, ShippedTestKeysHoldTheirPublishedChecksums) {
    const CaKeySet set = ShippedCaKeys();
    // An ASSERT, since keys[0] and keys[1] are indexed below and a shorter set would be read past
    // its end.
    ASSERT_EQ(set.keys.size(), 2u);
    EXPECT_TRUE(set.notes.empty());
    for (const CaKey& key : set.keys) {
        SCOPED_TRACE(CaKeyName(key.rid, key.index));
        EXPECT_EQ(key.check, CaKeyCheck::Verified);
        EXPECT_TRUE(key.inUse);
        EXPECT_EQ(key.modulus.size(), 248u);  // 1984 bits
        // The exponent is held as raw bytes, here the single byte 3, not as the hex text of the
        // row.
        EXPECT_EQ(key.exponent, "\x03");
        EXPECT_EQ(CaKeyOriginText(key), "shipped test key");
    }
    EXPECT_EQ(CaKeyName(set.keys[0].rid, set.keys[0].index), "A000000003 94");
    EXPECT_EQ(CaKeyName(set.keys[1].rid, set.keys[1].index), "A000000004 EF");
}

// One byte changed anywhere in a row (modulus, exponent, index) makes its
// checksum fail: the key is refused by name and never found.
TEST(CaKeys, ARowWithOneByteChangedIsRefusedByName) {
    const auto rows = ShippedCaKeyRows();
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // Two hex digits are overwritten by two others, so the modulus keeps its length and only
        // byte 50, counted from 0, changes. The test needs that byte not to be 00 in the shipped
        // row. The string is a named local so that the c_str() put into the row stays valid
        // through the load.
        const std::string modulus = std::string(rows[r].modulus).replace(100, 2, "00");
        // Both cases keep the row's own checksum and alter one field. 05 is also an exponent EMV
        // does not allow, yet Mismatch is expected for it: with both faults present, the checksum
        // is the one reported.
        const struct {
            const char* what;
            CaKeyRow row;
        } cases[] = {
            {"modulus",
             {rows[r].rid, rows[r].index, rows[r].exponent, modulus.c_str(), rows[r].checksum}},
            {"exponent", {rows[r].rid, rows[r].index, "05", rows[r].modulus, rows[r].checksum}},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(rows[r].rid) + " " + c.what);
            CaKeySet set;
            // A pointer and a count of one: only the altered row is loaded into the fresh set, so
            // keys[0] and notes[0] belong to it.
            LoadCaKeyRows({&c.row, 1}, set);
            ASSERT_EQ(set.keys.size(), 1u);
            EXPECT_EQ(set.keys[0].check, CaKeyCheck::Mismatch);
            ASSERT_EQ(set.notes.size(), 1u);
            EXPECT_EQ(set.notes[0], "CA key " + std::string(rows[r].rid) + " " + rows[r].index +
                                        " (shipped test key): the checksum does not match the "
                                        "key: refused");
            std::string replaced;
            EXPECT_EQ(FindCaKey(set, set.keys[0].rid, set.keys[0].index, replaced), nullptr);
        }
    }
}

TEST(CaKeys, KeyFileAddsAndReplacesKeysAndNamesBoth) {
    const auto shipped = ShippedCaKeyRows()[0];
    CaKeySet set = ShippedCaKeys();
    std::string problem;
    const std::string text =
        std::string("# my keys\n\n") +
        // the shipped key again, without its checksum
        shipped.rid + " " + shipped.index + " 03 " + shipped.modulus +
        "   # a comment\n"
        "A000000025 0f 03 C1D2E3F5\n"
        "A000000025 0F 010001 C1D2E3F5 0000000000000000000000000000000000000000\n";
    ASSERT_TRUE(ReadCaKeyFile(text, set, problem)) << problem;
    ASSERT_EQ(set.keys.size(), 5u);
    std::string replaced;
    // The later key wins although it has no checksum and the shipped one is verified.
    const CaKey* key = FindCaKey(set, set.keys[0].rid, set.keys[0].index, replaced);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(CaKeyOriginText(*key), "key file line 3");
    EXPECT_EQ(key->check, CaKeyCheck::NotGiven);
    EXPECT_EQ(replaced, "the shipped test key");
    // The refused line 5 does not replace line 4.
    key = FindCaKey(set, set.keys[3].rid, 0x0F, replaced);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->line, 4u);
    // The string still held the shipped key's name from the lookup above, so this also shows that
    // FindCaKey clears it when nothing was replaced.
    EXPECT_TRUE(replaced.empty());
    ASSERT_EQ(set.notes.size(), 2u);
    EXPECT_EQ(set.notes[0],
              "CA key A000000003 94 names two keys: the shipped test key and the key file line 3; "
              "the key file line 3 is used");
    EXPECT_EQ(set.notes[1],
              "CA key A000000025 0F (key file line 5): the checksum does not match the key: "
              "refused");
}

// With exponent 1 the "signature" is the plain text, and a card made with
// no private key at all authenticated. Such a key is refused as it is read,
// its checksum verified or not, and never found; EMV's two exponents pass.
TEST(CaKeys, AKeyEmvDoesNotAllowIsRefusedByName) {
    const std::string modulus = "C1D2E3F5";
    // A line holds the exponent and modulus fields, and problem is both the expected refusal text
    // and the mark of a usable key. 010000 is 65536, one below the allowed 65537 and of the same
    // length, so the value has to be compared, not the byte count.
    const struct {
        std::string line;
        const char* problem;  // nullptr: used
    } cases[] = {
        {"01 " + modulus, "exponent 01 is not 3 or 65537"},
        {"00 " + modulus, "exponent 00 is not 3 or 65537"},
        {"02 " + modulus, "exponent 02 is not 3 or 65537"},
        {"010000 " + modulus, "exponent 01 00 00 is not 3 or 65537"},
        {"03 00", "modulus of 1 byte begins with a zero byte"},
        {"03 00" + modulus, "modulus of 5 bytes begins with a zero byte"},
        {"03 " + modulus, nullptr},
        {"010001 " + modulus, nullptr},
        {"000003 " + modulus, nullptr},  // 3, leading zeros aside
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        CaKeySet set;
        std::string problem;
        CaKey key;
        // The length is spelled out because the RID contains zero bytes; taken as a C string it
        // would end after A0.
        key.rid = std::string("\xA0\x00\x00\x09\x99", 5);
        key.index = 1;
        // True even for a key that is refused: the return value says that the text could be read,
        // not that the key may be used.
        ASSERT_TRUE(ReadCaKeyFile("A000000999 01 " + c.line + "\n", set, problem)) << problem;
        ASSERT_EQ(set.keys.size(), 1u);
        // The same key with its true checksum is refused all the same.
        key.modulus = set.keys[0].modulus;
        // Modulus and exponent are taken as the reader stored them, so the checksum is computed
        // over the same bytes.
        key.exponent = set.keys[0].exponent;
        std::string checked = "A000000999 01 " + c.line + " ";
        // Appends the checksum as the line's fifth field, two hex digits a byte: 0x3C gives 3 from
        // the shift and 12 from the mask, hence "3C".
        for (unsigned char b : CaKeyChecksum(key)) {
            static constexpr char kDigits[] = "0123456789ABCDEF";
            checked += kDigits[b >> 4];
            checked += kDigits[b & 0x0F];
        }
        ASSERT_TRUE(ReadCaKeyFile(checked + "\n", set, problem)) << problem;
        ASSERT_EQ(set.keys.size(), 2u);
        std::string replaced;
        const CaKey* found = FindCaKey(set, key.rid, 1, replaced);
        if (c.problem == nullptr) {
            // Both copies are usable here, so the later one, with its checksum, is found.
            EXPECT_EQ(found, &set.keys[1]);
            EXPECT_EQ(set.keys[1].check, CaKeyCheck::Verified);
            continue;
        }
        EXPECT_EQ(found, nullptr);
        for (const CaKey& k : set.keys) {
            // NotEmv outranks a matching checksum: the second copy would otherwise be Verified.
            EXPECT_EQ(k.check, CaKeyCheck::NotEmv);
            EXPECT_TRUE(CaKeyRefused(k));
            EXPECT_EQ(k.refusal, c.problem);
        }
        ASSERT_EQ(set.notes.size(), 2u);
        EXPECT_EQ(set.notes[1], std::string("CA key A000000999 01 (key file line 1): ") +
                                    c.problem + ": refused");
    }
}

TEST(CaKeys, KeyFileLineThatCannotBeReadIsNamed) {
    // Character positions in the messages count from 1 within the field, not the line: in C1G2 the
    // G is character 3.
    const struct {
        const char* line;
        const char* problem;
    } cases[] = {
        {"A000000003 94 03", "line 2: 3 fields; a key is RID INDEX EXPONENT MODULUS [CHECKSUM]"},
        {"A0000000 94 03 C1", "line 2: RID: 4 bytes; it has 5"},
        {"A000000003 9 03 C1",
         "line 2: INDEX: the hex digit at character 1 has no partner; hex digits go in pairs"},
        {"A000000003 94 03 C1G2", "line 2: MODULUS: character 3 ('G') is not a hex digit"},
        {"A000000003 94 01000100 C1", "line 2: EXPONENT: 4 bytes; it has 1 to 3"},
        {"A000000003 94 03 C1 00", "line 2: CHECKSUM: 1 byte; it has 20"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        CaKeySet set;
        std::string problem;
        EXPECT_FALSE(
            ReadCaKeyFile(std::string("A000000025 0F 03 C1\n") + c.line + "\n", set, problem));
        EXPECT_EQ(problem, c.problem);
        // A false return does not undo the keys already added, so a caller that wants all or
        // nothing has to read into a separate set.
        EXPECT_EQ(set.keys.size(), 1u) << "the line before stays added";
    }
}

}  // namespace
}  // namespace keymint
