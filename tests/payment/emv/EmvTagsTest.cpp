// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <set>

#include "payment/emv/EmvTags.h"

namespace keymint {
namespace {

// Pins the tag dictionary from two sides. A lookup is checked by its printed label, in which a tag
// without a name falls back to proprietary or unknown, and by the texts for an entry's source,
// format and length. A walk over the whole table then checks that it agrees with the lookup.
TEST(EmvTags, NamesTheBooksElementsAndSaysWhatItDoesNotKnow) {
    struct Row {
        std::uint32_t tag;
        const char* label;
    };
    // Names as EMV Book 3 (v4.3) Annex A, Table 33 spells them.
    const Row rows[] = {
        {0x9F02, "9F02 (Amount, Authorised (Numeric))"},
        {0x95, "95 (Terminal Verification Results)"},
        {0x5F2A, "5F2A (Transaction Currency Code)"},
        {0xBF0C, "BF0C (File Control Information (FCI) Issuer Discretionary Data)"},
        {0x9F6E, "9F6E (Form Factor Indicator / Third Party Data)"},  // scheme
        {0xDF8101, "DF8101 (proprietary)"},
        {0xDF01, "DF01 (proprietary)"},
        {0x9F8101, "9F8101 (unknown)"},
        {0x5F99, "5F99 (unknown)"},
    };
    for (const Row& row : rows) EXPECT_EQ(EmvTagLabel(row.tag), row.label);

    const EmvTag* amount = FindEmvTag(0x9F02);
    ASSERT_NE(amount, nullptr);
    EXPECT_STREQ(EmvSourceText(amount->source), "terminal");
    EXPECT_STREQ(EmvFormatText(amount->format), "n");
    EXPECT_STREQ(amount->length, "6");
    EXPECT_STREQ(EmvSourceText(FindEmvTag(0x8A)->source), "issuer or terminal");
}

TEST(EmvTags, HoldsEachTagOnceWithAllItsFields) {
    std::set<std::uint32_t> seen;
    for (const EmvTag& entry : EmvTags()) {
        // The second member of insert's result is false for a tag already seen, so a duplicate row
        // fails here.
        EXPECT_TRUE(seen.insert(entry.tag).second) << std::hex << entry.tag;
        EXPECT_NE(std::string(entry.name), "");
        EXPECT_NE(std::string(entry.length), "");
        // Addresses are compared, not contents: the lookup must return this very row of the table.
        EXPECT_EQ(FindEmvTag(entry.tag), &entry);
    }
}

}  // namespace
}  // namespace keymint
