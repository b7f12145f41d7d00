// SPDX-License-Identifier: Apache-2.0
// The workbench's DUKPT tab: the standards' example keys through the tab,
// check values always and keys only on request, the next counter, the PIN,
// MAC and data operations, and the refusals in words.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTableWidget>

#include "app/DukptTab.h"
#include "app/FieldLook.h"
#include "app/StrictField.h"
#include "codecs/UTHHexUtilities.h"
#include "payment/dukpt/Dukpt.h"
#include "tests/app/WorkbenchFixture.h"

namespace keymint::testing {
namespace {

// ANSI X9.24-1:2009 A.4.2 (Triple-DES) and the ANSI X9.24-3:2017
// supplement's AES-128 example.
const std::string kTdesBdk = "0123456789ABCDEFFEDCBA9876543210";
// The low 21 bits of the ten bytes are the counter and the 19 bits before them the device ID. So
// 32 10 E0 00 01 splits into device ID 19087 (hex) and counter 1, with FF FF 98 76 54 left as the
// key set ID.
const std::string kTdesKsn = "FFFF9876543210E00001";
const std::string kTdesInitialKey = "6AC292FAA1315B4D858AB3A3D7D5933A";
const std::string kTdesKey1 = "042666B49184CFA368DE9628D0397BC9";  // transaction key, counter 1
const std::string kTdesKey2 = "C46551CEF9FD24B0AA9AD834130D3BC7";  // counter 2
const std::string kAesBdk = "FEDCBA9876543210F1F1F1F1F1F1F1F1";
const std::string kAesKsn = "123456789012345600000001";
const std::string kAesInitialKey = "1273671EA26AC29AFA4D1084127652A1";
const std::string kAesDerivationKey = "4F21B565BAD9835E112B6465635EAE44";
const std::string kAesPinKey = "AF8CB133A78F8DC2D1359F18527593FB";

// Expected check values are computed from the known key, so a row agrees only when the tab derived
// a key with the same check value. The method that comes back is dropped here; the tests compare
// the table's method column with literals instead.
std::string CheckValueOf(DukptKeyType type, const std::string& keyHex) {
    std::string checkValue;
    KcvMethod method = KcvMethod::Zeros;
    DukptCheckValue(type, HexToBytes(keyHex), checkValue, method);
    return BytesToHex(checkValue);
}

class DukptTab : public WorkbenchTabTest {
protected:
    void SetUp() override {
        // The base class has to run first, as bench is read on the next line. A failed assertion
        // in SetUp keeps the test body from running with a null tab.
        WorkbenchTabTest::SetUp();
        tab = bench->DukptTab;
        ASSERT_NE(tab, nullptr);
    }
    void Fill(const std::string& key, const std::string& ksn) {
        tab->BaseKey->SetText(key);
        tab->KsnField->SetText(ksn);
    }
    std::string Cell(int row, int column) const {
        const QTableWidgetItem* item = tab->KeyTable->item(row, column);
        return item != nullptr ? item->text().toStdString() : "<none>";
    }
    // The row of the named key, -1 when the table has none.
    int RowOf(const std::string& name) const {
        for (int row = 0; row < tab->KeyTable->rowCount(); ++row) {
            if (Cell(row, 0) == name) return row;
        }
        return -1;
    }

    // Borrowed from bench in SetUp; the fixture does not delete it.
    TDukptTab* tab = nullptr;
};

TEST_F(DukptTab, TripleDesKeysShowTheirCheckValuesAndTheKeysOnlyOnRequest) {
    Fill(kTdesBdk, kTdesKsn);
    // No button has been pressed yet: the KSN is taken apart as soon as the field is set.
    EXPECT_EQ(tab->KsnParts->text().toStdString(),
              "000001 (1) \u00B7 Triple-DES, key set ID FF FF 98 76 54, device ID 19087");
    EXPECT_EQ(tab->BaseKeyCheckValue->text().toStdString(),
              "16 bytes, KCV (zeros) " + CheckValueOf(DukptKeyType::Tdes2, kTdesBdk));
    Press(tab, "DeriveDukptKeys");
    // An assertion, not an expectation, because the checks below read rows of this table. The
    // message label is printed with it to tell why a derivation failed.
    ASSERT_EQ(tab->KeyTable->rowCount(), 7) << MessageOf(*tab);
    struct Row {
        const char* name;
        std::string key;
    };
    for (const Row& row :
         {Row{"initial key", kTdesInitialKey}, Row{"transaction key", kTdesKey1}}) {
        const int at = RowOf(row.name);
        ASSERT_GE(at, 0) << row.name;
        EXPECT_EQ(Cell(at, 1), "Triple-DES, 2 keys");
        EXPECT_EQ(Cell(at, 2), "zeros");
        EXPECT_EQ(Cell(at, 3), CheckValueOf(DukptKeyType::Tdes2, row.key)) << row.name;
        // The cell's text itself must be empty. Hiding the column alone would leave the key in the
        // table's items, where the selection below could still pick it up.
        EXPECT_EQ(Cell(at, 4), "") << "a key shown unasked";
    }
    EXPECT_TRUE(tab->KeyTable->isColumnHidden(4));
    tab->KeyTable->selectRow(1);
    EXPECT_EQ(tab->SelectedKey->Text(), "");

    tab->ShowKeys->setChecked(true);
    EXPECT_FALSE(tab->KeyTable->isColumnHidden(4));
    // The constants are written without blanks; the round trip through bytes gives them the
    // spelling of BytesToHex, which the tab uses as well.
    EXPECT_EQ(Cell(RowOf("initial key"), 4), BytesToHex(HexToBytes(kTdesInitialKey)));
    tab->KeyTable->selectRow(RowOf("transaction key"));
    EXPECT_EQ(tab->SelectedKey->Text(), BytesToHex(HexToBytes(kTdesKey1)));
    Press(tab, "DukptSelectedKeyUseAsKey");
    EXPECT_EQ(Text("Edit1"), BytesToHex(HexToBytes(kTdesKey1)));

    tab->ShowKeys->setChecked(false);
    // Clearing the tick must take the keys out of the cells and out of the selected-key field,
    // although the table itself stays.
    EXPECT_EQ(Cell(RowOf("initial key"), 4), "");
    EXPECT_EQ(tab->SelectedKey->Text(), "");

    // The next counter: the KSN field steps on and the table follows it.
    Press(tab, "NextKsn");
    EXPECT_EQ(tab->KsnField->Text(), "FF FF 98 76 54 32 10 E0 00 02");
    // Ten characters cover the counter in hex and in decimal: six digits, a blank and "(2)".
    EXPECT_EQ(tab->KsnParts->text().left(10), QStringLiteral("000002 (2)"));
    // DeriveDukptKeys was not pressed again, so this row shows that NextKsn derives the table anew
    // for counter 2.
    EXPECT_EQ(Cell(RowOf("transaction key"), 3), CheckValueOf(DukptKeyType::Tdes2, kTdesKey2));

    // A key typed anew leaves no table made from the old one.
    tab->BaseKey->SetText(kTdesInitialKey);
    EXPECT_EQ(tab->KeyTable->rowCount(), 0);
    // The field now holds the initial key, so the kind must change before deriving; read as a BDK,
    // the same bytes would lead to other keys. The KSN still stands at counter 2, which is why the
    // key expected below is the one the BDK gave.
    tab->KeyKind->setCurrentIndex(tab->KeyKind->findData(1));  // the terminal's view
    Press(tab, "DeriveDukptKeys");
    EXPECT_EQ(Cell(RowOf("transaction key"), 3), CheckValueOf(DukptKeyType::Tdes2, kTdesKey2));
}

TEST_F(DukptTab, AesKeysOfTheSupplementsExample) {
    Fill(kAesBdk, kAesKsn);
    EXPECT_EQ(tab->KsnParts->text().toStdString(),
              "00000001 (1) \u00B7 AES, BDK ID 12 34 56 78, derivation ID 90123456");
    tab->ShowKeys->setChecked(true);
    Press(tab, "DeriveDukptKeys");
    ASSERT_EQ(tab->KeyTable->rowCount(), 10) << MessageOf(*tab);
    // Each pair deduces to const char* and std::string, whatever the length of its literal. The
    // braced list needs that one common type.
    for (const auto& [name, key] : {std::pair{"initial key", kAesInitialKey},
                                    std::pair{"intermediate derivation key", kAesDerivationKey},
                                    std::pair{"PIN encryption", kAesPinKey}}) {
        const int row = RowOf(name);
        ASSERT_GE(row, 0) << name;
        EXPECT_EQ(Cell(row, 1), "AES-128");
        EXPECT_EQ(Cell(row, 2), "cmac");
        EXPECT_EQ(Cell(row, 3), CheckValueOf(DukptKeyType::Aes128, key)) << name;
        EXPECT_EQ(Cell(row, 4), BytesToHex(HexToBytes(key))) << name;
    }
    // Working keys of another type, none stronger than the BDK.
    tab->WorkingKey->setCurrentIndex(tab->WorkingKey->findData(int(DukptKeyType::Tdes3)));
    Press(tab, "DeriveDukptKeys");
    EXPECT_EQ(Cell(RowOf("PIN encryption"), 1), "Triple-DES, 3 keys");
    EXPECT_EQ(Cell(RowOf("PIN encryption"), 2), "zeros");
}

TEST_F(DukptTab, PinMacAndDataWithTheCountersWorkingKeys) {
    Fill(kTdesBdk, kTdesKsn);
    tab->Pin->SetText("1234");
    tab->Pan->SetText("4012 3456 7890 9");
    Press(tab, "DukptEncryptPin");
    EXPECT_EQ(Result(tab, "DukptPinBlockResult"), "1B 9C 18 45 EB 99 3A 7A") << MessageOf(*tab);
    // The block is also put into the PIN block field, which is what the decryption below reads.
    EXPECT_EQ(tab->PinBlock->Text(), "1B 9C 18 45 EB 99 3A 7A");
    Press(tab, "DukptDecryptPin");
    EXPECT_EQ(Result(tab, "DukptPinResult"), "1234") << MessageOf(*tab);
    // A format 0 block mixes the PIN with PAN digits. In the clear it is 04 12 74 ED CB A9 87 6F
    // for the first PAN; taking out 4111111111111111 leaves 04 12 65 FC DA B8 96 7E, whose filler
    // is no longer all F.
    tab->Pan->SetText("4111111111111111");
    Press(tab, "DukptDecryptPin");
    EXPECT_EQ(Result(tab, "DukptPinResult"), "");
    // Searching back from position 0 can only match at the start, so this pins the opening words
    // and leaves the reason after them open.
    EXPECT_EQ(MessageOf(*tab).rfind("The PIN block does not open: ", 0), 0u) << MessageOf(*tab);

    tab->Message->SetText("4012345678909D987");
    Press(tab, "DukptComputeMac");
    // Eleven characters are four bytes in spaced hex, the leading half of an eight-byte MAC. The
    // message is taken as text: its 17 characters could not be whole bytes of hex.
    EXPECT_EQ(Result(tab, "DukptMacResult").substr(0, 11), "9C CC 78 17") << MessageOf(*tab);

    // Sixteen bytes fill two Triple-DES blocks exactly, so the enciphered text is expected to be
    // as long as the clear one.
    const std::string clear = "00 11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF";
    tab->Data->SetText(clear);
    Press(tab, "DukptEncryptData");
    const std::string enciphered = Result(tab, "DukptDataResult");
    ASSERT_EQ(enciphered.size(), clear.size()) << MessageOf(*tab);
    EXPECT_NE(enciphered, clear);
    tab->Data->SetText(enciphered);
    Press(tab, "DukptDecryptData");
    EXPECT_EQ(Result(tab, "DukptDataResult"), clear);
    tab->Direction->setCurrentIndex(1);  // the response key opens it as something else
    Press(tab, "DukptDecryptData");
    EXPECT_NE(Result(tab, "DukptDataResult"), clear);
}

struct Refusal {
    const char* why;
    std::string key, ksn;
    const char* button;
    // Compared whole. Characters are counted from 1, so the G that ends FFFF9876543210E0000G is
    // character 20.
    std::string message;
};

// GoogleTest finds this by argument-dependent lookup and names a failing case by its reason
// instead of dumping the struct.
void PrintTo(const Refusal& c, std::ostream* os) { *os << c.why; }

class DukptRefusal : public DukptTab, public ::testing::WithParamInterface<Refusal> {};

// Nothing is computed: the message names the field and what is wrong with
// it, no result and no table stand beside it.
TEST_P(DukptRefusal, NamesTheFaultAndShowsNoKey) {
    const Refusal& c = GetParam();
    Fill(c.key, c.ksn);
    // A valid PIN and PAN for the PIN case, so that the fault in the key or KSN is the only one
    // there is to report.
    tab->Pin->SetText("1234");
    tab->Pan->SetText("4012345678909");
    Press(tab, c.button);
    EXPECT_EQ(MessageOf(*tab), c.message);
    EXPECT_EQ(tab->KeyTable->rowCount(), 0);
    // Searches the whole tab, so a result field added later is covered without a change here.
    for (auto* result : tab->findChildren<TResultField*>()) {
        EXPECT_EQ(result->Text(), "") << result->Value().objectName().toStdString();
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, DukptRefusal, ::testing::Values(
    Refusal{"letter in the KSN", kTdesBdk, "FFFF9876543210E0000G", "DeriveDukptKeys",
            "KSN: character 20 ('G') is not a hex digit"},
    Refusal{"KSN of 9 bytes", kTdesBdk, "FFFF9876543210E000", "DukptEncryptPin",
            "KSN: 9 bytes: KSN is not 10 bytes (Triple-DES) or 12 bytes (AES)"},
    Refusal{"BDK of 15 bytes", kTdesBdk.substr(2), kTdesKsn, "DeriveDukptKeys",
            "BDK: 15 bytes: BDK length does not fit the scheme (Triple-DES 16 bytes, AES 16, 24 or 32)"},
    Refusal{"counter zero", kTdesBdk, "FFFF9876543210E00000", "DeriveDukptKeys",
            "KSN: counter 000000 belongs to the initial key; no transaction uses it"},
    Refusal{"a counter with eleven one-bits", kTdesBdk, "FFFF9876543210E007FF", "DukptComputeMac",
            "KSN: counter 0007FF has 11 one-bits; a device skips counters with more than 10"},
    Refusal{"no counter after the last", kTdesBdk, "FFFF9876543210FFF800", "NextKsn",
            "KSN: counter 1FF800 is the last one; no counter follows"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });
// clang-format on

TEST_F(DukptTab, NextSkipsCountersWithTooManyOneBits) {
    tab->KsnField->SetText("FFFF9876543210E007FE");  // ten one-bits; 7FF has eleven
    Press(tab, "NextKsn");
    // Counter 7FE steps to 7FF, which is passed over, and then to 800 with a single one-bit. The
    // three bits above the counter belong to the device ID, so the byte E0 stays.
    EXPECT_EQ(tab->KsnField->Text(), "FF FF 98 76 54 32 10 E0 08 00");
    EXPECT_EQ(MessageOf(*tab), "Counter 000800 (2048)");
    // FFFF0000 is the highest 32-bit value with 16 one-bits, the most an AES counter may have;
    // FFFF0001 has 17. The label says so without a button.
    tab->KsnField->SetText("1234567890123456FFFF0001");  // AES: past FFFF0000, the last
    EXPECT_TRUE(tab->KsnParts->text().contains(QStringLiteral("is past the last one, FFFF0000")))
        << tab->KsnParts->text().toStdString();
}

TEST_F(DukptTab, WorkingKeysNoStrongerThanTheBdk) {
    Fill(kAesBdk, kAesKsn);
    tab->WorkingKey->setCurrentIndex(tab->WorkingKey->findData(int(DukptKeyType::Aes256)));
    Press(tab, "DeriveDukptKeys");
    EXPECT_EQ(MessageOf(*tab), "Working keys: AES-256 is stronger than the BDK (AES-128)");
    EXPECT_EQ(tab->KeyTable->rowCount(), 0);
    // The length of the KSN picks the scheme: ten bytes mean Triple-DES, and the choice is
    // disabled at once, even with the AES BDK still in its field.
    tab->KsnField->SetText(kTdesKsn);
    EXPECT_FALSE(tab->WorkingKey->isEnabled()) << "Triple-DES DUKPT has one working-key type";
}

}  // namespace
}  // namespace keymint::testing
