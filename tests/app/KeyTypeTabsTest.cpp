// SPDX-License-Identifier: Apache-2.0
// Three-key Triple-DES and AES in the workbench: the key type beside a key
// field (by length, or named), check values with their method named, CMAC
// in the MAC tab, PIN block format 4 under AES, and keys generated in
// components with the key itself shown only on request.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSpinBox>

#include "app/KeySource.h"
#include "app/KeyTypeChoice.h"
#include "app/StrictField.h"
#include "app/WorkbenchTabs.h"
#include "codecs/UTHHexUtilities.h"
#include "payment/KeyCheckValue.h"
#include "payment/Mac.h"
#include "payment/PinBlock.h"
#include "tests/app/WorkbenchFixture.h"

namespace keymint::testing {
namespace {

void Choose(QComboBox* box, int data) {
    const int index = box->findData(data);
    ASSERT_GE(index, 0) << data;
    box->setCurrentIndex(index);
}

std::string CheckValue(KeyType type, KcvMethod method, const std::string& keyHex) {
    std::string checkValue;
    KeyCheckValue(type, method, HexToBytes(keyHex), kDefaultKcvLength, checkValue);
    return BytesToHex(checkValue);
}

class KeyTypeTabs : public WorkbenchTabTest {};

// RFC 4493 section 4 (AES-128, a 16-byte message) and SP 800-38B Appendix D
// (three-key TDEA, the empty message).
TEST_F(KeyTypeTabs, MacTabGivesCmacUnderAesAndThreeKeyTripleDes) {
    TMacTab& tab = *bench->MacTab;
    Choose(tab.Algorithm, CmacAlgorithm);
    struct Case {
        const char* why;
        std::string key;
        int type;  // -1 by length
        std::string message;
        int length;
        std::string mac;
        std::string checkValue;
    };
    const std::string aesKey = "2B7E151628AED2A6ABF7158809CF4F3C";
    const std::string tdesKey = "8AA83BF8CBDA10620BC1BF19FBB6CD58BC313D4A371CA8B5";
    for (const Case& c : {
             Case{"AES-128 named", aesKey, int(KeyType::Aes), "6BC1BEE22E409F96E93D7E117393172A",
                  16, "07 0A 16 B4 6B 4D 41 44 F7 9B DD 9D D0 4A 28 7C",
                  "16 bytes, KCV (cmac) " + CheckValue(KeyType::Aes, KcvMethod::Cmac, aesKey)},
             Case{"three-key by length", tdesKey, -1, "", 8, "B7 A6 88 E1 22 FF AF 95",
                  "24 bytes, KCV (zeros) " + CheckValue(KeyType::Tdes, KcvMethod::Zeros, tdesKey)},
         }) {
        tab.KeySource()->UseOwnKey(c.key);
        Choose(tab.KeyType->Type, c.type);
        EXPECT_EQ(tab.KeySource()->CheckValueText().toStdString(), c.checkValue) << c.why;
        tab.Message->SetText(c.message);
        tab.Length->setValue(c.length);
        Press(&tab, "ComputeMac");
        EXPECT_EQ(Result(&tab, "MacResult"), c.mac) << c.why << ": " << MessageOf(tab);
    }
    // The method named instead of the type's.
    Choose(tab.KeyType->Method, int(KcvMethod::Cmac));
    EXPECT_EQ(tab.KeySource()->CheckValueText().toStdString(),
              "24 bytes, KCV (cmac) " + CheckValue(KeyType::Tdes, KcvMethod::Cmac, tdesKey));
    // A key whose length does not fit the type named is refused before the MAC.
    tab.KeySource()->UseOwnKey("0123456789ABCDEF");
    Choose(tab.KeyType->Type, int(KeyType::Aes));
    Press(&tab, "ComputeMac");
    EXPECT_EQ(MessageOf(tab), "Key: 8 bytes: an AES key has 16, 24 or 32 bytes");
    EXPECT_EQ(Result(&tab, "MacResult"), "");
}

TEST_F(KeyTypeTabs, PinBlockFormatFourUnderAnAesKey) {
    TPinBlockTab& tab = *bench->PinBlockTab;
    tab.KeySource()->UseOwnKey("AF8CB133A78F8DC2D1359F18527593FB");
    Choose(tab.Format, Iso4Format);
    tab.Pin->SetText("1234");
    tab.Pan->SetText("4111 1111 1111 1111");
    Press(&tab, "BuildPinBlock");
    EXPECT_EQ(Result(&tab, "PinBlockResult").size(), 16u * 3 - 1) << MessageOf(tab);
    EXPECT_EQ(Result(&tab, "PinFieldResult").substr(0, 23), "44 12 34 AA AA AA AA AA");
    tab.Pin->SetText("");
    Press(&tab, "OpenPinBlock");
    EXPECT_EQ(Result(&tab, "PinResult"), "1234") << MessageOf(tab);
}

TEST_F(KeyTypeTabs, GenerateGivesComponentsWithCheckValuesAndTheKeyOnlyOnRequest) {
    TKeyPartsTab& tab = *bench->KeyPartsTab;
    Choose(tab.GenerateLength, 32);  // AES by its length
    tab.GenerateCount->setValue(3);
    Press(&tab, "GenerateKey");
    const QStringList lines = tab.GeneratedParts->toPlainText().split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << MessageOf(tab);
    std::string key(32, '\0');
    for (const QString& line : lines) {
        // "Component 1: XX .. XX   KCV (cmac) XX XX XX"
        const QStringList halves = line.split(QStringLiteral("   KCV (cmac) "));
        ASSERT_EQ(halves.size(), 2) << line.toStdString();
        const std::string part = HexToBytes(halves[0].section(u':', 1).toStdString());
        ASSERT_EQ(part.size(), 32u);
        EXPECT_EQ(halves[1].toStdString(),
                  CheckValue(KeyType::Aes, KcvMethod::Cmac, BytesToHex(part)));
        for (std::size_t i = 0; i < key.size(); ++i) key[i] ^= part[i];
    }
    EXPECT_EQ(Result(&tab, "GeneratedKcv"),
              CheckValue(KeyType::Aes, KcvMethod::Cmac, BytesToHex(key)));
    EXPECT_EQ(Result(&tab, "GeneratedKey"), "") << "the key shown unasked";
    tab.ShowGeneratedKey->setChecked(true);
    Press(&tab, "GenerateKey");
    EXPECT_EQ(HexToBytes(Result(&tab, "GeneratedKey")).size(), 32u);

    // Parity does not apply to AES keys; the core says why.
    tab.ParityKey->SetText(BytesToHex(key));
    Press(&tab, "CheckParity");
    EXPECT_EQ(MessageOf(tab).substr(0, 8), "Error 4:") << MessageOf(tab);

    // A three-key component shows its check value by its length.
    const std::string threeKey = "0123456789ABCDEFFEDCBA987654321089ABCDEF01234567";
    tab.Parts[0]->SetText(threeKey);
    EXPECT_EQ(tab.PartCheckValues[0]->text().toStdString(),
              "KCV (zeros) " + CheckValue(KeyType::Tdes, KcvMethod::Zeros, threeKey));
}

}  // namespace
}  // namespace keymint::testing
