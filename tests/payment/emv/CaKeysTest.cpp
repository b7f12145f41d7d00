// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include "payment/emv/CaKeys.h"

namespace keymint {
namespace {

TEST(CaKeys, ShippedTestKeysHoldTheirPublishedChecksums) {
    const CaKeySet set = ShippedCaKeys();
    ASSERT_EQ(set.keys.size(), 2u);
    EXPECT_TRUE(set.notes.empty());
    for (const CaKey& key : set.keys) {
        SCOPED_TRACE(CaKeyName(key.rid, key.index));
        EXPECT_EQ(key.check, CaKeyCheck::Verified);
        EXPECT_TRUE(key.inUse);
        EXPECT_EQ(key.modulus.size(), 248u);  // 1984 bits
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
        const std::string modulus = std::string(rows[r].modulus).replace(100, 2, "00");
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
    const CaKey* key = FindCaKey(set, set.keys[0].rid, set.keys[0].index, replaced);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(CaKeyOriginText(*key), "key file line 3");
    EXPECT_EQ(key->check, CaKeyCheck::NotGiven);
    EXPECT_EQ(replaced, "the shipped test key");
    // The refused line 5 does not replace line 4.
    key = FindCaKey(set, set.keys[3].rid, 0x0F, replaced);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->line, 4u);
    EXPECT_TRUE(replaced.empty());
    ASSERT_EQ(set.notes.size(), 2u);
    EXPECT_EQ(set.notes[0],
              "CA key A000000003 94 names two keys: the shipped test key and the key file line 3; "
              "the key file line 3 is used");
    EXPECT_EQ(set.notes[1],
              "CA key A000000025 0F (key file line 5): the checksum does not match the key: "
              "refused");
}

TEST(CaKeys, KeyFileLineThatCannotBeReadIsNamed) {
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
        EXPECT_EQ(set.keys.size(), 1u) << "the line before stays added";
    }
}

}  // namespace
}  // namespace keymint
