// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include "ep2/KeyUse.h"
#include "ep2/SECep2Security.h"

namespace keymint {
namespace {

// The table's mask is the one KeyVariant applies: the variant of the
// all-zero key is the mask, high byte first, eight times over.
TEST(KeyUse, MasksAreTheOnesKeyVariantApplies) {
    for (std::size_t index = 0; index < kVariantCount; ++index) {
        const TKeyUseRow& row = VariantRow(index);
        ASSERT_EQ(VariantIndexOf(row.use), static_cast<std::int32_t>(index));
        std::string variant;
        ASSERT_EQ(
            TSECep2Security(0).KeyVariant(VariantIndexOf(row.use), std::string(16, '\0'), variant),
            0);
        for (std::size_t i = 0; i < variant.size(); i += 2) {
            EXPECT_EQ(static_cast<unsigned char>(variant[i]), row.mask >> 8) << row.caption;
            EXPECT_EQ(static_cast<unsigned char>(variant[i + 1]), row.mask & 0xFF) << row.caption;
        }
    }
}

TEST(KeyUse, OptionsFindTheirRowAndNothingElse) {
    for (const TKeyUseRow& row : kKeyUses) {
        ASSERT_EQ(FindKeyUse(row.option), &row);
        EXPECT_EQ(KeyUseName(row.use), row.caption);
    }
    for (const char* unknown : {"", "Plain", "mac_send", "MAC Send", "variant tc", "pin "})
        EXPECT_EQ(FindKeyUse(unknown), nullptr) << unknown;
    EXPECT_EQ(KeyUseName(static_cast<TKeyUse>(kKeyUseCount)), "unknown key use");
}

}  // namespace
}  // namespace keymint
