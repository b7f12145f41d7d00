// SPDX-License-Identifier: Apache-2.0
// "Generate Variants", the "Use key" choice, and the key check value shown
// as the tooltip of every key field.

#include <gtest/gtest.h>

#include <QTest>

#include "codecs/UTHHexUtilities.h"
#include "ep2/SECep2Security.h"
#include "tests/app/WindowFixture.h"

namespace keymint::testing {
namespace {

// Drives the main window's key commands through its fields and buttons. A key in Edit1 is turned
// into five variants, shown in the fields listed here in variant order, and RadioGroup1 chooses
// whether a cipher button takes its key from Edit1 or from one of them. The variant fields are
// ordinary inputs: they are read when a button is pressed, and stay as they are until variants are
// generated again. Expected variants come from TSECep2Security directly, so the window is compared
// with the core.
const char* const kVariantFields[] = {"Edit7", "Edit8", "Edit9", "Edit10", "Edit11"};
const std::string kKeyText = "01 23 45 67 89 AB CD EF FE DC BA 98 76 54 32 10";

// The index runs from 0 to 4, matching the order of the field list. A failed derivation is
// reported by EXPECT, because ASSERT cannot be used in a function that returns a value.
std::string VariantHex(int index, const std::string& keyText) {
    TSECep2Security security(0);
    std::string variant;
    EXPECT_EQ(security.KeyVariant(index, HexToBytes(keyText), variant), 0);
    return BytesToHex(variant);
}

class KeyForms : public WindowTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(KeyForms, EveryWayOfTypingTheKeyGivesTheSameFiveVariants) {
    GenerateVariants(GetParam());
    EXPECT_EQ(Text("Edit1"), GetParam());  // the key field stays as typed
    for (int index = 0; index < 5; ++index) {
        EXPECT_EQ(Text(kVariantFields[index]), VariantHex(index, kKeyText)) << index;
        // 16 bytes as two digits each, with 15 blanks between them: 32 + 15 = 47.
        EXPECT_EQ(Text(kVariantFields[index]).size(), 47u);
    }
    // Each byte is XORed with 11: 01 gives 10, 23 gives 32 and EF gives FE.
    EXPECT_EQ(Text("Edit7"), "10 32 54 76 98 BA DC FE EF CD AB 89 67 45 23 01");  // mask 1111
}

INSTANTIATE_TEST_SUITE_P(Typed, KeyForms,
                         ::testing::Values("01 23 45 67 89 AB CD EF FE DC BA 98 76 54 32 10",
                                           "0123456789ABCDEFFEDCBA9876543210",
                                           "0123456789abcdef fedcba9876543210",
                                           "01-23-45-67-89-ab-cd-ef\tFE:DC:BA:98:76:54:32:10"),
                         [](const auto& info) { return "Form" + std::to_string(info.index); });

using KeyCommands = WindowTest;

TEST_F(KeyCommands, TypedKeyFillsTheVariantFields) {
    // Sends real key events instead of setting the text, so the path of a typing user is covered,
    // mixed case included.
    QTest::keyClicks(form->Edit1, QString::fromLatin1("0123456789abcdefFEDCBA9876543210"));
    Click("Button5");
    EXPECT_EQ(Text("Edit11"), VariantHex(4, kKeyText));
}

TEST_F(KeyCommands, KeyOfWrongLengthEmptiesAllVariantFields) {
    for (const char* wrongKey : {"01 23 45 67 89 AB CD EF FE DC BA 98 76 54 32",        // 15
                                 "01 23 45 67 89 AB CD EF FE DC BA 98 76 54 32 10 FF",  // 17
                                 "", "not a key"}) {
        // Fills the fields anew before each wrong key; otherwise they would still be empty from
        // the round before and the check would prove nothing.
        GenerateVariants(kKeyText);
        ASSERT_FALSE(Text("Edit7").empty());
        GenerateVariants(wrongKey);
        for (const char* field : kVariantFields) EXPECT_EQ(Text(field), "") << wrongKey;
    }
}

TEST_F(KeyCommands, VariantFieldsKeepTheirTextWhenTheKeyChanges) {
    GenerateVariants(kKeyText);
    const std::string before = Text("Edit9");
    // The old variants stay on show beside the new key until they are generated again.
    SetText("Edit1", "00112233445566778899AABBCCDDEEFF");
    EXPECT_EQ(Text("Edit9"), before);
}

// The key of each "Use key" item encrypts like the same bytes typed as the
// plain key: item i takes the field of variant i - 1.
TEST_F(KeyCommands, EachItemUsesItsOwnField) {
    GenerateVariants(kKeyText);
    SetText("Memo2", "ep2 message");
    std::vector<std::string> cipherTexts;
    // Items 1 to 5 are the variants and item 0 is the plain key, so item 1 reads Edit7 and its
    // cipher text lands at index 0.
    for (int item = 1; item <= 5; ++item) {
        form->RadioGroup1->SetItemIndex(item);
        Click("Button3");
        cipherTexts.push_back(Text("Memo3"));
    }
    form->RadioGroup1->SetItemIndex(0);
    for (int item = 1; item <= 5; ++item) {
        SetText("Edit1", VariantHex(item - 1, kKeyText));
        Click("Button3");
        EXPECT_EQ(Text("Memo3"), cipherTexts[static_cast<std::size_t>(item - 1)]) << item;
    }
}

TEST_F(KeyCommands, VariantEditedByHandIsUsedAsEdited) {
    GenerateVariants(kKeyText);
    const std::string edited = "00 11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF";
    SetText("Edit10", edited);
    // Item 4 takes variant 3, whose field is Edit10, the one edited above.
    form->RadioGroup1->SetItemIndex(4);  // "Variant Encryption"
    SetText("Memo2", "ep2 message");
    Click("Button3");
    const std::string withEdited = Text("Memo3");

    form->RadioGroup1->SetItemIndex(0);
    SetText("Edit1", edited);
    Click("Button3");
    EXPECT_EQ(Text("Memo3"), withEdited);
}

TEST_F(KeyCommands, VariantChosenBeforeGeneratingIsAnEmptyKey) {
    SetText("Edit1", kKeyText);
    // Edit1 holds a good key, but the chosen variant field is empty. The window must report an
    // error and not fall back on Edit1.
    form->RadioGroup1->SetItemIndex(1);
    Click("Button3");
    EXPECT_EQ(Text("Memo3"), "Error 2");
    // Button11 works the other way and reports in Memo2, with a different error number for the
    // same empty key.
    Click("Button11");
    EXPECT_EQ(Text("Memo2"), "Error 9");
}

TEST_F(KeyCommands, NoItemSelectedGivesAnEmptyKey) {
    SetText("Edit1", kKeyText);
    // An index of -1 clears the selection; the key is then empty even though Edit1 is filled.
    form->RadioGroup1->SetItemIndex(-1);
    EXPECT_EQ(form->RadioGroup1->ItemIndex(), -1);
    EXPECT_EQ(form->GetSelectedKey(), "");
    Click("Button10");
    EXPECT_EQ(Text("Memo3"), "Error 2");
}

TEST_F(KeyCommands, KeyFieldsShowTheirCheckValueForSixteenBytes) {
    EXPECT_EQ(form->Edit1->toolTip(), QString());
    // Thirty digits make 15 bytes. The next two complete the key and bring up the tooltip, and two
    // more take it away, so it follows each change of the text.
    QTest::keyClicks(form->Edit1, QString::fromLatin1("0123456789ABCDEFFEDCBA98765432"));
    EXPECT_EQ(form->Edit1->toolTip(), QString());  // 15 bytes
    QTest::keyClicks(form->Edit1, QString::fromLatin1("10"));
    // Computed with: openssl enc -des-ede-ecb -K 0123456789ABCDEFFEDCBA9876543210 -nopad
    EXPECT_EQ(form->Edit1->toolTip(), QLatin1String("KCV 08 D7 B4"));
    QTest::keyClicks(form->Edit1, QString::fromLatin1("FF"));
    EXPECT_EQ(form->Edit1->toolTip(), QString());  // 17 bytes

    GenerateVariants(kKeyText);
    // Computed with: openssl enc -des-ede-ecb -K 1032547698BADCFEEFCDAB8967452301 -nopad
    EXPECT_EQ(form->Edit7->toolTip(), QLatin1String("KCV 8A 64 16"));
    for (const char* field : kVariantFields) {
        EXPECT_TRUE(Find<TEdit>(field)->toolTip().startsWith(QLatin1String("KCV "))) << field;
    }
    // One byte is no valid key, so the variant fields are emptied and their tooltips must go with
    // them.
    GenerateVariants("12");
    for (const char* field : kVariantFields) EXPECT_EQ(Find<TEdit>(field)->toolTip(), QString());
    EXPECT_EQ(form->Edit2->toolTip(), QString());  // no other field gets one
}

}  // namespace
}  // namespace keymint::testing
