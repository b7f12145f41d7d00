// SPDX-License-Identifier: Apache-2.0
// The workbench's Cryptogram tab through its widgets: issue 31's Visa CVN 18
// example generated, verified, answered and named back; the keys only while
// "Show keys" is ticked; pasted hex with its line end; the faults in words;
// the Script part's MAC, its check and the PIN change command, each against
// the core's result for the same card. Its tab order is walked with every
// tab's (WorkbenchTest).

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include "app/CryptogramScript.h"
#include "app/CryptogramTab.h"
#include "app/StrictField.h"
#include "codecs/UTHHexUtilities.h"
#include "payment/emv/IssuerScript.h"
#include "tests/app/WorkbenchFixture.h"

namespace keymint::testing {
namespace {

const std::string kImk = "0123456789ABCDEFFEDCBA9876543210";
// The 9F36 object holds the ATC 001C, which VisaScriptInput repeats. Any change to these objects
// changes the ARQC, and with it the values expected in nearly every test below.
const std::string kVisaTlv =
    "9F0206000000004000 9F0306000000000000 9F1A020124 95058000048000 5F2A020124 9A03191105 "
    "9C0101 9F370452BF4585 82021800 9F3602001C 9F100706011203A0B800";

class CryptogramTab : public WorkbenchTabTest {
protected:
    void SetUp() override {
        WorkbenchTabTest::SetUp();
        tab = bench->CryptogramTab;
        ASSERT_NE(tab, nullptr);
        // Puts the page in front, so that isVisible() can be true for its widgets; the tests of
        // the Script part and of cut text depend on that.
        bench->findChild<QTabWidget*>()->setCurrentWidget(tab);
    }
    // The Visa CVN 18 example of issue 31, as a person types it.
    void FillVisa() {
        tab->MasterKey->SetText(kImk);
        tab->Pan->SetText("1234 5678 9012 3456");
        // Picks the entry with this text. The data kind, the key kind and the card's ARQC are not
        // set here, so a test that changes them has to put them back itself.
        tab->Version->setCurrentText(QStringLiteral("visa-18"));
        tab->CardData->SetText(kVisaTlv);
    }
    std::string Steps() const { return tab->Steps->Text(); }

    TCryptogramTab* tab = nullptr;
};

TEST_F(CryptogramTab, GeneratesTheVisaExampleAndShowsKeysOnlyOnRequest) {
    FillVisa();
    Press(tab, "GenerateArqc");
    EXPECT_EQ(tab->ArqcResult->Text(), "7A 78 8E A6 B8 A3 E7 33") << MessageOf(*tab);
    EXPECT_EQ(MessageOf(*tab), "ARQC by visa-18");
    // The check values are shown whether or not the box is ticked; only the keys themselves depend
    // on it.
    EXPECT_NE(Steps().find("UDK KCV: BA B0 2F"), std::string::npos) << Steps();
    EXPECT_NE(Steps().find("session key KCV: 22 C8 10"), std::string::npos);
    // The colon and blank matter: "UDK: " starts the line with the key and does not match "UDK
    // KCV: ".
    EXPECT_EQ(Steps().find("UDK: "), std::string::npos);
    // Ticking derives again with the keys; unticking clears them.
    tab->ShowKeys->setChecked(true);
    EXPECT_NE(Steps().find("UDK: "), std::string::npos);
    EXPECT_NE(Steps().find("session key: "), std::string::npos);
    tab->ShowKeys->setChecked(false);
    EXPECT_EQ(Steps().find("UDK: "), std::string::npos);
    EXPECT_EQ(Steps().find("session key: "), std::string::npos);
    // Ticking and unticking rewrites the steps, but the result must stay as it was.
    EXPECT_EQ(tab->ArqcResult->Text(), "7A 78 8E A6 B8 A3 E7 33");
}

TEST_F(CryptogramTab, VerifiesAnswersAndNamesTheRecipe) {
    FillVisa();
    struct Case {
        const char* cardArqc;  // as pasted
        const char* button;
        std::string message;
    };
    // The pasted values carry a leading blank or a line end, which the field must accept. The
    // wrong ARQC differs in its last digit only, 34 for 33. The search names two recipes because
    // both come to the same ARQC for this card: with a PAN of 16 digits, options A and B derive
    // the same key.
    const Case cases[] = {
        {" 7A788EA6B8A3E733\r\n", "VerifyArqc", "The ARQC verifies"},
        {"7A788EA6B8A3E734", "VerifyArqc",
         "The ARQC does not verify: expected 7A 78 8E A6 B8 A3 E7 34, computed 7A 78 8E A6 B8 A3 "
         "E7 33; \"Which recipe?\" searches for the one that made it"},
        {"7A788EA6B8A3E733\n", "WhichRecipe",
         "made by: visa-18 and visa-22 (option A = B for this PAN, PSN 00, common session key, "
         "padding 2, the whole 9F10)"},
        {"7A788EA6B8A3E734", "WhichRecipe", "none of the 20 recipes tried made it"},
    };
    for (const Case& c : cases) {
        tab->CardArqc->SetText(c.cardArqc);
        Press(tab, c.button);
        EXPECT_EQ(MessageOf(*tab), c.message) << c.cardArqc;
    }
    // Belongs to the last case: a search that finds nothing still lists the session keys it tried.
    EXPECT_NE(Steps().find("tried session keys: "), std::string::npos) << Steps();
    // The loop ended with the wrong ARQC in the field. The ARPC is made from this field, so the
    // right one has to be put back first.
    tab->CardArqc->SetText("7A788EA6B8A3E733");
    tab->Csu->SetText("00000000");
    Press(tab, "GenerateArpc");
    EXPECT_EQ(tab->ArpcResult->Text(), "9A F5 14 C1") << MessageOf(*tab);
    EXPECT_EQ(MessageOf(*tab), "ARPC by method 2 of visa-18");
}

TEST_F(CryptogramTab, NamesTheFaults) {
    struct Case {
        const char* what;
        // Makes one change to a form that is otherwise complete, so that the message can only come
        // from that change.
        std::function<void(TCryptogramTab&)> change;
        std::string message;
    };
    const std::vector<Case> cases{
        {"a short key", [](TCryptogramTab& t) { t.MasterKey->SetText("0123456789ABCDEF"); },
         "Master key: 8 bytes, a master key has 16 bytes"},
        {"a PAN of 11 digits", [](TCryptogramTab& t) { t.Pan->SetText("12345678901"); },
         "PAN: a PAN has 12 to 19 digits"},
        {"a missing tag",
         [](TCryptogramTab& t) {
             // Cuts the list before 9F36, which takes the 9F10 behind it away too. The message
             // names the ATC's tag.
             t.CardData->SetText(kVisaTlv.substr(0, kVisaTlv.find("9F3602")));
         },
         "Card data: missing tag 9F36 (Application Transaction Counter (ATC))"},
        {"finished data without ATC", [](TCryptogramTab& t) { t.DataKind->setCurrentIndex(1); },
         "ATC: 0 bytes, an ATC has 2 bytes"},
    };
    for (const Case& c : cases) {
        // Undoes the change of the case before. The data kind needs its own line because FillVisa
        // does not set it, and the change has to come after both.
        FillVisa();
        tab->DataKind->setCurrentIndex(0);
        c.change(*tab);
        Press(tab, "GenerateArqc");
        EXPECT_EQ(MessageOf(*tab), c.message) << c.what;
        // A refused input leaves no result, not even the ARQC of an earlier press.
        EXPECT_EQ(tab->ArqcResult->Text(), "") << c.what;
    }
}

// Differs from kImk and from kImkSmc, so a command made with the wrong one of the three keys gives
// a different result and fails.
const std::string kImkSmi = "FEDCBA98765432100123456789ABCDEF";
const std::string kImkSmc = "89ABCDEF01234567FEDCBA9876543210";

// The card of FillVisa as the core takes it: the ATC of its objects, the
// ARQC it makes.
ScriptInput VisaScriptInput(unsigned commandNumber = 1) {
    ScriptInput input;
    input.pan = "1234567890123456";
    input.atc = HexToBytes("001C");
    input.arqc = HexToBytes("7A788EA6B8A3E733");
    // The default of 1 is what the PIN change test uses: it leaves the tab's command number alone
    // and compares with this input.
    input.commandNumber = commandNumber;
    return input;
}

CryptogramRecipe RecipeOf(const std::string& name) {
    CryptogramRecipe recipe;
    // A function that returns a value cannot use a fatal assertion. An unknown name is recorded as
    // a failure, and the caller goes on with a default recipe.
    EXPECT_TRUE(FindCryptogramVersion(name, recipe));
    return recipe;
}

TEST_F(CryptogramTab, TheScriptPartMakesAndChecksACommandsMac) {
    FillVisa();
    EXPECT_FALSE(tab->Script->isVisible());
    tab->ShowScript->click();
    ASSERT_TRUE(tab->Script->isVisible());
    tab->CardArqc->SetText("7A788EA6B8A3E733");
    tab->Script->ImkSmi->SetText(kImkSmi);
    // The card's objects stay those of visa-18. The script takes the PAN, the ATC and the ARQC
    // from the form, and only the recipe changes.
    tab->Version->setCurrentText(QStringLiteral("mc-20"));
    // The last byte is Lc. There is no data, so 08 counts only the MAC of 8 bytes that is still to
    // be added.
    tab->Script->Command->SetText("84 1E 00 00 08");
    // Not the first command, so that the step from one command to the next is tested: the ARQC
    // that is MACed is one higher than the one typed, E7 34 for E7 33.
    tab->Script->CommandNumber->setValue(2);
    Press(tab, "ScriptMacButton");
    ScriptMacSteps steps;
    std::string problem;
    // First computed with the wrong key on purpose, to show that the tab does not use the key of
    // the IMK field for the script's MAC.
    ASSERT_TRUE(ScriptMac(RecipeOf("mc-20"), HexToBytes(kImk), VisaScriptInput(2),
                          HexToBytes("841E000008"), KcvMethod::Zeros, steps, problem));
    // The IMK field is the AC key; the SMI key is the part's.
    EXPECT_NE(tab->Script->Result->Text(), BytesToHex(steps.mac));
    // Fills steps again with the right key. Everything from here on uses this MAC, so the two
    // calls must keep their order.
    ASSERT_TRUE(ScriptMac(RecipeOf("mc-20"), HexToBytes(kImkSmi), VisaScriptInput(2),
                          HexToBytes("841E000008"), KcvMethod::Zeros, steps, problem));
    EXPECT_EQ(tab->Script->Result->Text(), BytesToHex(steps.mac)) << MessageOf(*tab);
    EXPECT_NE(Steps().find("ARQC MACed: 7A 78 8E A6 B8 A3 E7 34"), std::string::npos) << Steps();

    tab->Script->Mac->SetText(BytesToHex(steps.mac));
    Press(tab, "VerifyScriptMac");
    EXPECT_EQ(MessageOf(*tab), "The script MAC verifies");
    std::string wrong = steps.mac;
    // Flips one bit and keeps the length, so the check gets as far as comparing and does not stop
    // at the length of the MAC.
    wrong[0] = static_cast<char>(wrong[0] ^ 1);
    tab->Script->Mac->SetText(BytesToHex(wrong));
    Press(tab, "VerifyScriptMac");
    EXPECT_EQ(MessageOf(*tab), ScriptMacMismatchText(wrong, steps.mac));

    // The changes capture by reference and run inside this test, after the form has been filled
    // with good values. The Lc case declares 00 where the MAC alone needs 08.
    const struct {
        const char* what;
        std::function<void()> change;
        std::string message;
    } faults[] = {
        {"a MAC of 3 bytes", [&] { tab->Script->Mac->SetText("112233"); },
         "MAC: 3 bytes, a script MAC has 4 to 8 bytes"},
        {"an Lc without the MAC", [&] { tab->Script->Command->SetText("8424000000"); },
         "Script MAC: Lc 00 does not agree with 0 bytes of data and a MAC of 8 (Lc counts both)"},
        {"a custom recipe", [&] { tab->Version->setCurrentText(QStringLiteral("custom")); },
         "Script: a script takes one of the versions visa-10, visa-18, visa-22, mc-16, mc-17, "
         "mc-20, mc-21"},
    };
    for (const auto& fault : faults) {
        // Each round starts from a MAC that verifies and changes one thing, so the faults do not
        // add up from case to case.
        tab->Script->Mac->SetText(BytesToHex(steps.mac));
        tab->Script->Command->SetText("841E000008");
        tab->Version->setCurrentText(QStringLiteral("mc-20"));
        fault.change();
        Press(tab, "VerifyScriptMac");
        EXPECT_EQ(MessageOf(*tab), fault.message) << fault.what;
        // Pressing the button with a faulty input also clears the result of the press before.
        EXPECT_EQ(tab->Script->Result->Text(), "") << fault.what;
    }
}

TEST_F(CryptogramTab, TheScriptPartMakesPinChangeCommandsWithoutShowingAPin) {
    FillVisa();
    tab->ShowScript->click();
    tab->CardArqc->SetText("7A788EA6B8A3E733");
    tab->Script->ImkSmi->SetText(kImkSmi);
    tab->Script->ImkSmc->SetText(kImkSmc);
    tab->Script->NewPin->SetText("4826");
    // The first byte of the PIN block tells the two layouts apart: 04 for the visa versions and 24
    // for format 2, where 2 is the format and 4 the length of the PIN. The ** ** stand for the
    // digits 48 26.
    const struct {
        const char* version;
        const char* current;
        const char* field;
    } cases[] = {
        {"visa-18", "", "PIN block: 04 ** ** FF FF FF FF FF (Visa"},
        {"visa-22", "7391", "PIN block: 04 ** ** FF FF FF FF FF (Visa"},
        {"mc-21", "", "PIN block: 24 ** ** FF FF FF FF FF (ISO 9564-1 format 2"},
    };
    for (const auto& c : cases) {
        tab->Version->setCurrentText(QLatin1String(c.version));
        tab->Script->CurrentPin->SetText(c.current);
        Press(tab, "PinChangeButton");
        // The order is AC key, SMI key, SMC key, card, new PIN, current PIN. The three keys have
        // the same type, so swapping two of them would still compile and show only in the result.
        PinChangeInput input{
            HexToBytes(kImk), HexToBytes(kImkSmi), HexToBytes(kImkSmc), VisaScriptInput(), "4826",
            c.current};
        PinChangeSteps steps;
        std::string problem;
        ASSERT_TRUE(PinChange(RecipeOf(c.version), input, KcvMethod::Zeros, steps, problem));
        // The whole command is compared, not just its MAC, so the enciphered PIN data has to agree
        // too.
        EXPECT_EQ(tab->Script->Result->Text(), BytesToHex(steps.command)) << MessageOf(*tab);
        EXPECT_NE(Steps().find(c.field), std::string::npos) << Steps();
        // The new PIN 4826 would stand in the block as 48 26, so this is the form to look for in
        // the steps.
        EXPECT_EQ(Steps().find("48 26"), std::string::npos) << c.version;
    }
    // Relies on mc-21 still being chosen from the last case: the current PIN that visa-22 took
    // above is refused here.
    tab->Script->CurrentPin->SetText("7391");
    Press(tab, "PinChangeButton");
    EXPECT_EQ(MessageOf(*tab), "Current PIN: mc-21 takes no current PIN (ISO 9564-1 format 2)");
    EXPECT_EQ(tab->Script->Result->Text(), "");
    // The card's key in place of the IMK: no AC key for Visa's PIN block.
    tab->KeyKind->setCurrentIndex(1);
    tab->Version->setCurrentText(QStringLiteral("visa-10"));
    // Emptied again, so that the key kind is the only thing left to refuse.
    tab->Script->CurrentPin->SetText("");
    Press(tab, "PinChangeButton");
    EXPECT_EQ(MessageOf(*tab),
              "PIN change: visa-10's PIN block takes the AC key: the issuer master key (IMK) "
              "above");
}

// The part opens on request only, so that the workbench's size stays as it
// was; opened, nothing of it is cut.
TEST_F(CryptogramTab, TheClosedScriptPartTakesNoRoom) {
    const QSize closed = tab->minimumSizeHint();
    // Hiding the button as well leaves the size hint the same, so neither the closed part nor the
    // button that opens it adds to the tab's size. It is shown again below because the part is
    // opened with it.
    tab->ShowScript->hide();
    EXPECT_EQ(tab->minimumSizeHint(), closed);
    tab->ShowScript->show();
    tab->ShowScript->click();
    EXPECT_GT(tab->minimumSizeHint().height(), closed.height());
    // The window takes its new size only when events are handled, so the condition is tried again
    // until it holds or the time runs out.
    QTRY_VERIFY(tab->minimumSizeHint().height() <= tab->height());
    // Looks at the part's own children only; the next test measures the tab with the part closed.
    for (QWidget* widget : tab->Script->findChildren<QWidget*>()) {
        if (qobject_cast<QLabel*>(widget) || qobject_cast<QAbstractButton*>(widget))
            EXPECT_GE(widget->width(), widget->minimumSizeHint().width())
                << widget->objectName().toStdString();
    }
}

TEST_F(CryptogramTab, NoTextIsCutAtTheWorkbenchsSize) {
    EXPECT_LE(tab->minimumSizeHint().height(), tab->height());
    // Covers whatever is visible as the tab opens. The widgets of the closed Script part are
    // hidden and passed over.
    for (QWidget* widget : tab->findChildren<QWidget*>()) {
        if (!widget->isVisible() ||
            (!qobject_cast<QLabel*>(widget) && !qobject_cast<QComboBox*>(widget) &&
             !qobject_cast<QAbstractButton*>(widget)))
            continue;
        EXPECT_GE(widget->width(), widget->minimumSizeHint().width())
            << widget->objectName().toStdString() << " " << widget->metaObject()->className();
    }
    // The widest result, a whole ARQC, fits its field.
    FillVisa();
    Press(tab, "GenerateArqc");
    const TEdit& field = *tab->ArqcResult->Field;
    // A text field scrolls a text that is too long, so the loop above would not notice it. The
    // width of the 23 characters is measured in the field's own font instead.
    EXPECT_GE(field.width(), field.fontMetrics().horizontalAdvance(
                                 QString::fromStdString(tab->ArqcResult->Text())));
}

}  // namespace
}  // namespace keymint::testing
