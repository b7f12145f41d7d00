// SPDX-License-Identifier: Apache-2.0
// The workbench's cipher tab: published AES known answers through the tab,
// a padded round trip, and the refusals in words.

#include <gtest/gtest.h>

#include <QComboBox>

#include "app/CipherTab.h"
#include "app/KeySource.h"
#include "app/KeyTypeChoice.h"
#include "app/StrictField.h"
#include "codecs/UTHHexUtilities.h"
#include "payment/BlockCipher.h"
#include "payment/Padding.h"
#include "tests/app/WorkbenchFixture.h"

namespace keymint::testing {
namespace {

// The bench opens the tab with Triple-DES as the key type: the second test leaves it so and gets
// 8-byte blocks, while the AES test has to choose its own.
class CipherTab : public WorkbenchTabTest {
protected:
    void SetUp() override {
        WorkbenchTabTest::SetUp();
        tab = bench->CipherTab;
        ASSERT_NE(tab, nullptr);
    }
    static void Choose(QComboBox* box, int data) {
        const int index = box->findData(data);
        // findData gives -1 for a value the box does not offer, and setting that index would
        // quietly clear the choice. The assertion names the value instead.
        ASSERT_GE(index, 0) << data;
        box->setCurrentIndex(index);
    }

    TCipherTab* tab = nullptr;
};

// FIPS 197 Appendix C.1 (ECB) and SP 800-38A F.2.1 (CBC), AES-128.
TEST_F(CipherTab, AesKnownAnswersInEcbAndCbc) {
    struct Case {
        const char* why;
        std::string key, iv, data, result;
        // The value stored in the mode box: 0 is ECB and 1 is CBC, as the cases here and the
        // refusals below use them.
        int mode;
    };
    Choose(tab->KeyType->Type, int(KeyType::Aes));
    for (const Case& c : {
             Case{"FIPS 197 C.1", "000102030405060708090A0B0C0D0E0F", "",
                  "00112233445566778899AABBCCDDEEFF",
                  "69 C4 E0 D8 6A 7B 04 30 D8 CD B7 80 70 B4 C5 5A", 0},
             Case{"SP 800-38A F.2.1", "2B7E151628AED2A6ABF7158809CF4F3C",
                  "000102030405060708090A0B0C0D0E0F", "6BC1BEE22E409F96E93D7E117393172A",
                  "76 49 AB AC 81 19 B2 46 CE E9 8E 9B 12 E9 19 7D", 1},
         }) {
        tab->KeySource()->UseOwnKey(c.key);
        Choose(tab->Mode, c.mode);
        // Set in the ECB case too, where it is empty: ECB refuses an IV.
        tab->Iv->SetText(c.iv);
        tab->Data->SetText(c.data);
        Press(tab, "CipherEncrypt");
        EXPECT_EQ(Result(tab, "CipherResult"), c.result) << c.why << ": " << MessageOf(*tab);
        // The shown result goes back in with its blanks, so the data field has to accept the tab's
        // own output. Because of those blanks the deciphered text is compared as bytes.
        tab->Data->SetText(c.result);
        Press(tab, "CipherDecrypt");
        EXPECT_EQ(HexToBytes(Result(tab, "CipherResult")), HexToBytes(c.data)) << c.why;
    }
}

TEST_F(CipherTab, TextRoundTripWithPaddingAndTheRefusals) {
    tab->KeySource()->UseOwnKey("0123456789ABCDEFFEDCBA987654321089ABCDEF01234567");  // 3 keys
    Choose(tab->Padding, int(Padding::Pkcs7));
    Choose(tab->DataFormat, int(TFieldReading::Text));
    tab->Data->SetText("Hello, terminal");
    Press(tab, "CipherEncrypt");
    const std::string enciphered = Result(tab, "CipherResult");
    // "Hello, terminal" has 15 bytes, so PKCS #7 adds a single byte 01 and fills two 8-byte
    // blocks.
    ASSERT_EQ(HexToBytes(enciphered).size(), 16u) << MessageOf(*tab);
    // The cipher text is hex, so the reading must change before it is put in. The refusals below
    // rely on this choice and on the key set at the top.
    Choose(tab->DataFormat, int(TFieldReading::Hex));
    tab->Data->SetText(enciphered);
    Press(tab, "CipherDecrypt");
    EXPECT_EQ(HexToBytes(Result(tab, "CipherResult")), "Hello, terminal");

    struct Refusal {
        const char* why;
        int mode;
        int padding;
        std::string iv, data;
        const char* button;
        std::string message;
    };
    // The last case deciphers 23 characters, which are the first 8 bytes. They come out as "Hello,
    // t", with no 80 at the end for the ISO 7816 padding to be found.
    for (const Refusal& c : {
             Refusal{"IV in ECB", 0, int(Padding::None), "0000000000000000", "0011223344556677",
                     "CipherEncrypt", "IV: ECB takes no IV"},
             Refusal{"short IV", 1, int(Padding::None), "00000000", "0011223344556677",
                     "CipherEncrypt", "IV: 4 bytes, an IV is one block of 8 bytes"},
             Refusal{"no padding, no whole blocks", 1, int(Padding::None), "", "00112233445566",
                     "CipherEncrypt", "Data: 7 bytes, not whole 8-byte blocks (padding none)"},
             Refusal{"a padding that is not there", 1, int(Padding::Iso7816), "",
                     enciphered.substr(0, 23), "CipherDecrypt", "Padding: "},
         }) {
        Choose(tab->Mode, c.mode);
        Choose(tab->Padding, c.padding);
        tab->Iv->SetText(c.iv);
        tab->Data->SetText(c.data);
        Press(tab, c.button);
        // Only the start is compared, because the padding case fixes no more than the field's
        // name.
        EXPECT_EQ(MessageOf(*tab).substr(0, c.message.size()), c.message) << c.why;
        EXPECT_EQ(Result(tab, "CipherResult"), "") << c.why;
    }
}

}  // namespace
}  // namespace keymint::testing
