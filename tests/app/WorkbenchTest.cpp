// SPDX-License-Identifier: Apache-2.0
// The workbench window: opened from Tools, not modal; each tab takes the main
// window's chosen key or its own, shows its check value, and gives what the
// core unit gives, in hex, or the error in words.

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

#include "app/KeySource.h"
#include "app/MainMenu.h"
#include "app/Workbench.h"
#include "app/WorkbenchTabs.h"
#include "codecs/UTHHexUtilities.h"
#include "ep2/SECep2Security.h"
#include "payment/Mac.h"
#include "payment/PinBlock.h"
#include "tests/app/WindowFixture.h"

namespace keymint::testing {
namespace {

const std::string kKeyText = "01 23 45 67 89 AB CD EF FE DC BA 98 76 54 32 10";

class Workbench : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        SetText("Edit1", kKeyText);
        form->Frame().findChild<QAction*>(QStringLiteral("actionWorkbench"))->trigger();
        bench = form->MainMenu().Workbench();
        ASSERT_NE(bench, nullptr);
    }

    static void Press(QWidget* tab, const char* button) {
        tab->findChild<QPushButton*>(QLatin1String(button))->click();
    }

    TWorkbench* bench = nullptr;
};

TEST_F(Workbench, OpensBesideTheMainWindowWithFourTabs) {
    EXPECT_TRUE(bench->isVisible());
    EXPECT_TRUE(bench->isWindow());
    EXPECT_FALSE(bench->isModal());
    ASSERT_EQ(bench->Tabs->count(), 4);
    EXPECT_EQ(bench->Tabs->tabText(3), QLatin1String("&Diagnosis"));
    // The main window stays usable while it is open.
    SetText("Memo2", "AB");
    Click("Button9");
    EXPECT_EQ(Text("Memo3"), "41 42");
}

TEST_F(Workbench, TabsFollowTheMainKeyOrTakeTheirOwn) {
    TKeySource& source = bench->MacTab->KeySource();
    EXPECT_EQ(source.CheckValueText(), QLatin1String("16 bytes, KCV 08 D7 B4"));
    GenerateVariants(kKeyText);
    form->RadioGroup1->SetItemIndex(2);  // "Variant MAC Send"
    for (TWorkbenchTab* tab : std::initializer_list<TWorkbenchTab*>{
             bench->MacTab, bench->PinBlockTab, bench->KeyPartsTab, bench->DiagnosisTab}) {
        EXPECT_EQ(tab->KeySource().CheckValueText(), QLatin1String("16 bytes, KCV A0 84 78"));
    }
    source.UseOwnKey("0123456789ABCDEF");
    EXPECT_EQ(source.CheckValueText().left(9), QLatin1String("8 bytes, "));
    EXPECT_EQ(source.Key(), HexToBytes("0123456789ABCDEF"));
    source.UseOwnKey("0123");
    EXPECT_EQ(source.CheckValueText(), QLatin1String("2 bytes: a key has 8 or 16 bytes"));
    EXPECT_EQ(bench->PinBlockTab->KeySource().Key(), form->GetSelectedKey());
}

TEST_F(Workbench, MacTabGivesTheCoreMac) {
    TMacTab& tab = *bench->MacTab;
    tab.Message->SetText("4E 6F 77 20 69 73 20 74 68 65 20 74 69 6D 65 20 66 6F 72 20");
    struct Case {
        int algorithmRow, paddingRow, length;
    };
    for (const Case c : {Case{0, 0, 8}, Case{1, 1, 4}, Case{1, 2, 6}}) {
        tab.Algorithm->setCurrentIndex(c.algorithmRow);
        tab.Padding->setCurrentIndex(c.paddingRow);
        tab.Length->setValue(c.length);
        Press(&tab, "ComputeMac");
        std::string mac;
        ASSERT_EQ(TMac(0).Compute(static_cast<TMacAlgorithm>(tab.Algorithm->currentData().toInt()),
                                  static_cast<TMacPadding>(tab.Padding->currentData().toInt()),
                                  HexToBytes(kKeyText), HexToBytes(tab.Message->Text()),
                                  static_cast<std::size_t>(c.length), mac),
                  0);
        EXPECT_EQ(tab.ResultText().toStdString(), "MAC: " + BytesToHex(mac));
    }
    tab.KeySource().UseOwnKey("0123456789ABCDEF");  // the retail MAC needs 16 bytes
    Press(&tab, "ComputeMac");
    EXPECT_EQ(tab.ResultText().toStdString(),
              "Error 3: key length (algorithm 1 takes 8 or 16 bytes, algorithm 3 takes 16)");
}

TEST_F(Workbench, PinBlockTabBuildsAndOpensWithTheCore) {
    TPinBlockTab& tab = *bench->PinBlockTab;
    tab.Pin->SetText("1234");
    tab.Pan->SetText("4111111111111111");
    Press(&tab, "BuildPinBlock");  // ISO 0: no random fill, one answer
    std::string block;
    ASSERT_EQ(
        TPinBlock(0).Build(Iso0Format, HexToBytes(kKeyText), "1234", "4111111111111111", block), 0);
    EXPECT_EQ(tab.Block->Text(), BytesToHex(block));
    EXPECT_EQ(tab.ResultText().toStdString(), "PIN block: " + BytesToHex(block));
    tab.Pin->SetText("");
    Press(&tab, "OpenPinBlock");
    EXPECT_EQ(tab.ResultText(), QLatin1String("PIN: 1234"));

    tab.Pin->SetText("12a4");
    Press(&tab, "BuildPinBlock");
    EXPECT_EQ(tab.ResultText(),
              QLatin1String("Error 4: PIN holds a character that is not a digit"));
}

TEST_F(Workbench, KeyPartsTabCombinesAndChecksParity) {
    TKeyPartsTab& tab = *bench->KeyPartsTab;
    tab.Parts[0]->SetText("01 23 45 67 89 AB CD EF");
    tab.Parts[1]->SetText("FF FF FF FF FF FF FF FF");
    Press(&tab, "CombineParts");
    EXPECT_TRUE(tab.ResultText().startsWith(QLatin1String("Key: FE DC BA 98 76 54 32 10\nKCV: ")))
        << tab.ResultText().toStdString();
    EXPECT_TRUE(tab.ResultText().contains(QLatin1String("Component 2 KCV: ")));

    tab.Parts[1]->SetText("FF FF");
    Press(&tab, "CombineParts");
    EXPECT_TRUE(tab.ResultText().startsWith(QLatin1String("Error 2: ")))
        << tab.ResultText().toStdString();

    tab.KeySource().UseOwnKey("01 23 45 67 89 AB CD EF");  // every byte has odd parity
    Press(&tab, "CheckParity");
    EXPECT_EQ(tab.ResultText(), QLatin1String("Every byte has odd parity"));
    tab.KeySource().UseOwnKey("00 23 45 67 89 AB CD EE");
    Press(&tab, "CheckParity");
    EXPECT_EQ(tab.ResultText(), QLatin1String("Even parity in byte 1, 8 (counting from 1)"));
    Press(&tab, "AdjustParity");
    EXPECT_TRUE(
        tab.ResultText().startsWith(QLatin1String("Adjusted key: 01 23 45 67 89 AB CD EF")));
}

// A message encrypted under a variant in the main window while the plain key
// is chosen: the diagnosis names the variant.
TEST_F(Workbench, WhyDontTheseMatchFindsTheKeyUseFromTheMainWindow) {
    GenerateVariants(kKeyText);
    SetText("Memo2", "ep2 message");
    form->RadioGroup1->SetItemIndex(2);  // "Variant MAC Send"
    Click("Button3");
    form->RadioGroup1->SetItemIndex(0);
    TDiagnosisTab& tab = *bench->DiagnosisTab;
    tab.KeySource().UseOwnKey("00");
    Press(&tab, "WhyNoMatch");
    EXPECT_FALSE(tab.KeySource().UsesOwnKey());
    EXPECT_EQ(tab.Message->Text(), "ep2 message");
    EXPECT_EQ(tab.CipherText->Text(), Text("Memo3"));
    EXPECT_TRUE(tab.ResultText().contains(QLatin1String("matches: Variant MAC Send, padding on")))
        << tab.ResultText().toStdString();

    form->Edit1->SetText("01 23");
    Press(&tab, "Diagnose");
    EXPECT_TRUE(tab.ResultText().contains(QLatin1String("Error 1: ")))
        << tab.ResultText().toStdString();
}

}  // namespace
}  // namespace keymint::testing
