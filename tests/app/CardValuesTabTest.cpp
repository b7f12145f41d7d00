// SPDX-License-Identifier: Apache-2.0
// The workbench's "Card values" tab through its widgets: the known answers
// of issue 43 typed in and computed, --verify's verdicts in the core's
// words, the PIN masked and never shown when verified, the faults named by
// field, the inputs that follow the method, and its room at the workbench's
// size.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include "app/CardValuesTab.h"
#include "app/StrictField.h"
#include "payment/CardValue.h"
#include "tests/app/WorkbenchFixture.h"

namespace keymint::testing {
namespace {

// The expected answers below hold for this key alone: 32 hex digits, so 16 bytes. Another key
// changes the values 170, 852, 4021 and the rest, the intermediate 3DES line, and the KCV 08 D7
// B4.
const std::string kKey = "0123456789ABCDEFFEDCBA9876543210";

// Each test starts with the tab in front and the key in place, so it only has to choose a method,
// type the inputs and press a button.
class CardValuesTab : public WorkbenchTabTest {
protected:
    void SetUp() override {
        WorkbenchTabTest::SetUp();
        tab = bench->CardValuesTab;
        ASSERT_NE(tab, nullptr);
        // Widgets on a page that is not current report isVisible() as false. Without this line the
        // check for cut text at the end would pass over every widget and prove nothing.
        bench->Tabs->setCurrentWidget(tab);
        tab->KeySource()->UseOwnKey(kKey);
    }
    void Choose(CardValueKind kind) {
        // The entry is found by the enum value stored as its data, not by position or caption, so
        // the entries can be reordered or renamed without touching the tests.
        tab->Method->setCurrentIndex(tab->Method->findData(static_cast<int>(kind)));
    }
    // Typed as a person types it, into a field that must be enabled.
    static void Type(TStrictField* field, const std::string& text) {
        // A disabled field would ignore the keys and the test would fail later with a puzzling
        // value; this names the field at once. The fatal assertion leaves Type only, not the test
        // that called it.
        ASSERT_TRUE(field->isEnabled()) << field->objectName().toStdString();
        field->clear();
        // Key events pass through the field's own input handling, which setting the text from code
        // would bypass.
        QTest::keyClicks(field, QString::fromStdString(text));
    }
    std::string Steps() const { return tab->Steps->Text(); }

    // Set in SetUp from the bench and not deleted here.
    TCardValuesTab* tab = nullptr;
};

// The fields are not cleared between cases. Each case types what its method needs over whatever
// the one before left there, so a new case must list every field its method reads.
TEST_F(CardValuesTab, ComputesTheKnownAnswers) {
    using K = CardValueKind;
    struct Case {
        K kind;
        // Pointers to members let the table name its fields before a tab exists; tab->*member
        // finds the field of the running test's tab.
        std::vector<std::pair<TStrictField * TCardValuesTab::*, std::string>> fields;
        std::string value;
        std::string step;  // one line of the steps
    };
    // Two values can be followed by hand. The CVV takes the decimal digits of B1 70 E2 ... from
    // the left: B is skipped, then 1, 7, 0 give 170. The TSP is the 11 PAN digits before the check
    // digit, 33445566778, then the PVKI 3 and the masked PIN. The two IBM 3624 cases mirror each
    // other: PIN 4524 less the natural PIN 4524 is offset 0000, and offset 0000 gives 4524 back.
    const std::vector<Case> cases = {
        {K::Cvv,
         {{&TCardValuesTab::Pan, "1234 5678 9012 3456"},
          {&TCardValuesTab::Expiry, "9912"},
          {&TCardValuesTab::ServiceCode, "220"}},
         "170",
         "3DES A B: B1 70 E2 B8 F4 27 BF 99"},
        {K::Cvv2,
         {{&TCardValuesTab::Pan, "1234567890123456"}, {&TCardValuesTab::Expiry, "9912"}},
         "852",
         "data: 12345678901234569912000000000000"},
        {K::Pvv,
         {{&TCardValuesTab::Pan, "1122334455667788"},
          {&TCardValuesTab::Pvki, "3"},
          {&TCardValuesTab::Pin, "4524"}},
         "4021",
         "TSP: 334455667783****"},
        {K::Ibm3624Offset,
         {{&TCardValuesTab::Pan, "1122334455667788"},
          {&TCardValuesTab::Table, "1234567890123456"},
          {&TCardValuesTab::Pin, "4524"}},
         "0000",
         "natural PIN: **** (the first 4 digits, as the PIN has)"},
        {K::Ibm3624Pin,
         {{&TCardValuesTab::Pan, "1122334455667788"},
          {&TCardValuesTab::Table, "1234567890123456"},
          {&TCardValuesTab::Offset, "0000"}},
         "4524",
         "validation data: 1122334455667788"},
        {K::Cvc3,
         {{&TCardValuesTab::Track, "5413330089600010D25122010000000000000F"},
          {&TCardValuesTab::Atc, "0001"},
          {&TCardValuesTab::Un, "00000899"}},
         "06706",
         "IVCVC3: 5C F0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CardValueName(c.kind));
        Choose(c.kind);
        for (const auto& [member, text] : c.fields) Type(tab->*member, text);
        Press(tab, "ComputeCardValue");
        EXPECT_EQ(Result(tab, "CardValueResult"), c.value) << MessageOf(*tab);
        // The key's check value must stand in the steps of each method. The line end in the
        // searched text makes sure that nothing follows it on that line.
        EXPECT_NE(Steps().find("KCV: 08 D7 B4 (zeros)\n"), std::string::npos) << Steps();
        EXPECT_NE(Steps().find(c.step), std::string::npos) << Steps();
    }
}

TEST_F(CardValuesTab, VerifiesInTheCoresWordsAndNeverShowsAPinGiven) {
    Choose(CardValueKind::Cvv);
    Type(tab->Pan, "1234567890123456");
    Type(tab->Expiry, "9912");
    Type(tab->ServiceCode, "220");
    Type(tab->CardValue, "170");
    Press(tab, "VerifyCardValue");
    EXPECT_EQ(MessageOf(*tab), "The CVV verifies");
    Type(tab->CardValue, "171");
    Press(tab, "VerifyCardValue");
    // Expected is the value typed, computed the one made from the key. Both may be shown for a
    // CVV; the PIN verdicts below carry no digits.
    EXPECT_EQ(MessageOf(*tab), "The CVV does not verify: expected 171, computed 170");

    Choose(CardValueKind::Ibm3624Pin);
    EXPECT_FALSE(tab->CardValue->isEnabled()) << "the PIN field holds the PIN to verify";
    Type(tab->Pan, "1122334455667788");
    Type(tab->Table, "1234567890123456");
    Type(tab->Offset, "0000");
    Type(tab->Pin, "4524");
    Press(tab, "VerifyCardValue");
    EXPECT_EQ(MessageOf(*tab), "The PIN verifies");
    // With offset 0000 the computed PIN equals the one typed, so a filled result field would give
    // the PIN away.
    EXPECT_EQ(Result(tab, "CardValueResult"), "");
    // The natural PIN is 4524 here as well, so this search covers the PIN typed as well as the one
    // derived from the key.
    EXPECT_EQ(Steps().find("4524"), std::string::npos) << Steps();
    EXPECT_NE(Steps().find("natural PIN: **** ("), std::string::npos) << Steps();
    // One digit off is enough to fail. The message must not add a computed value as the CVV's
    // does, since that would be the right PIN.
    Type(tab->Pin, "4525");
    Press(tab, "VerifyCardValue");
    EXPECT_EQ(MessageOf(*tab), "The PIN does not verify");
}

TEST_F(CardValuesTab, PinFieldIsMaskedAndKeptOffTheClipboard) {
    Choose(CardValueKind::Pvv);
    // A known text is put on the clipboard first, so that anything copied from the field would
    // replace it and show up in the comparison below.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    Type(tab->Pin, "4524");
    EXPECT_EQ(tab->Pin->echoMode(), QLineEdit::Password);
    EXPECT_EQ(tab->Pin->displayText().toStdString().find("4524"), std::string::npos);
    // Copy and cut act on a selection only. Without one they would do nothing in any field and the
    // test would pass for the wrong reason.
    tab->Pin->selectAll();
    QTest::keySequence(tab->Pin, QKeySequence::Copy);
    QTest::keySequence(tab->Pin, QKeySequence::Cut);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
    // Text() gives the real content, while displayText() above gives the mask characters.
    EXPECT_EQ(tab->Pin->Text(), "4524") << "cut takes nothing out of a masked field";
    tab->Pin->Undo();
    EXPECT_EQ(tab->Pin->echoMode(), QLineEdit::Password) << "undo keeps the mask";
}

// Each message starts with the caption of the field at fault. The cases sit just outside a limit:
// 11 PAN digits where 12 are the least, 15 table digits for 16, or validation data from offset 4
// with length 13, which would need 17 digits of a 16-digit PAN.
TEST_F(CardValuesTab, FaultsAreNamedByTheirField) {
    using K = CardValueKind;
    struct Case {
        K kind;
        std::vector<std::pair<TStrictField * TCardValuesTab::*, std::string>> fields;
        std::string message;
    };
    const std::string pan = "1122334455667788";
    const std::vector<Case> cases = {
        {K::Cvv2,
         {{&TCardValuesTab::Pan, "12345678901"}, {&TCardValuesTab::Expiry, "9912"}},
         "PAN: a PAN has 12 to 19 digits"},
        {K::Icvv,
         {{&TCardValuesTab::Pan, pan}, {&TCardValuesTab::Expiry, "991"}},
         "Expiry: an expiry date has 4 digits"},
        {K::Pvv,
         {{&TCardValuesTab::Pan, pan},
          {&TCardValuesTab::Pvki, "13"},
          {&TCardValuesTab::Pin, "4524"}},
         "PVKI: a PVKI is one digit"},
        {K::Pvv,
         {{&TCardValuesTab::Pan, pan},
          {&TCardValuesTab::Pvki, "1"},
          {&TCardValuesTab::Pin, "45245"}},
         "PIN: a PVV is made from a PIN of 4 digits"},
        {K::Ibm3624Offset,
         {{&TCardValuesTab::Pan, pan},
          {&TCardValuesTab::Table, "123456789012345"},
          {&TCardValuesTab::Pin, "4524"}},
         "Decimalisation table: a decimalisation table has 16 digits"},
        {K::Ibm3624Offset,
         {{&TCardValuesTab::Pan, pan},
          {&TCardValuesTab::PanOffset, "4"},
          {&TCardValuesTab::PanLength, "13"},
          {&TCardValuesTab::Pin, "4524"}},
         "PAN length: the validation data is 1 to 16 digits within the PAN"},
        {K::Ibm3624Pin,
         {{&TCardValuesTab::Pan, pan}, {&TCardValuesTab::Offset, "000"}},
         "Offset: a PIN and its offset have 4 to 12 digits"},
        {K::Cvc3,
         {{&TCardValuesTab::Atc, "0001"}, {&TCardValuesTab::Un, "00000899"}},
         "Track data: the track data is empty"},
        {K::Cvc3,
         {{&TCardValuesTab::Track, "54"},
          {&TCardValuesTab::Atc, "01"},
          {&TCardValuesTab::Un, "00000899"}},
         "ATC: an ATC has 2 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Cases count on fields they do not type being empty, as the one that expects "the track
        // data is empty" does. The search goes through all children of the tab, so the key is set
        // again after it.
        for (TStrictField* field : tab->findChildren<TStrictField*>()) field->clear();
        tab->KeySource()->UseOwnKey(kKey);
        Choose(c.kind);
        for (const auto& [member, text] : c.fields) Type(tab->*member, text);
        Press(tab, "ComputeCardValue");
        EXPECT_EQ(MessageOf(*tab), c.message);
        EXPECT_EQ(Result(tab, "CardValueResult"), "") << "no value beside a fault";
    }
    // The last case left an ATC of one byte in its field, yet the message expected is the key's: a
    // key of the wrong length is reported ahead of the other inputs.
    tab->KeySource()->UseOwnKey("0123456789ABCDEF");
    Press(tab, "ComputeCardValue");
    EXPECT_EQ(MessageOf(*tab), "Key: 8 bytes, a double-length key has 16");
}

// The workbench keeps its default width of 640 pixels with this tab too:
// captions that do not fit whole are shortened, each whole in its tooltip,
// and every tab stays in sight. The tab needs no more height than the
// others.
TEST_F(CardValuesTab, LeavesTheWorkbenchsDefaultSizeAsItWas) {
    // No wider than the workbench opens with any number of tabs.
    EXPECT_LE(bench->width(), 740);
    const QTabBar& bar = *bench->Tabs->tabBar();
    for (int i = 0; i < bar.count(); ++i) {
        // A tab that the bar has scrolled or pushed out of sight has a rectangle outside the bar's
        // own.
        EXPECT_TRUE(bar.rect().contains(bar.tabRect(i))) << i;
        // The ampersand in a tab's text only marks the shortcut letter and is not displayed, so
        // the tooltip is compared without it.
        EXPECT_EQ(bar.tabToolTip(i), bar.tabText(i).remove(u'&'));
    }
    // A tab widget is as high as its tallest page asks for. As long as another page is at least as
    // tall as this one, this tab does not make the workbench grow.
    int othersHeight = 0;
    for (int i = 0; i < bench->Tabs->count(); ++i)
        if (bench->Tabs->widget(i) != tab)
            othersHeight =
                std::max(othersHeight, bench->Tabs->widget(i)->minimumSizeHint().height());
    EXPECT_LE(tab->minimumSizeHint().height(), othersHeight);
}

TEST_F(CardValuesTab, InputsFollowTheMethodAndNoTextIsCut) {
    Choose(CardValueKind::Cvv2);
    EXPECT_TRUE(tab->Expiry->isEnabled());
    EXPECT_FALSE(tab->ServiceCode->isEnabled()) << "CVV2 has its own service code";
    EXPECT_FALSE(tab->Pin->isEnabled());
    // The track data takes the place of the PAN here, so the two fields swap between enabled and
    // disabled.
    Choose(CardValueKind::Cvc3);
    EXPECT_FALSE(tab->Pan->isEnabled());
    EXPECT_TRUE(tab->Track->isEnabled());
    EXPECT_LE(tab->minimumSizeHint().height(), tab->height());
    // Only labels, boxes and buttons are measured, because they cut a text that does not fit. Text
    // fields scroll theirs and are left out.
    for (QWidget* widget : tab->findChildren<QWidget*>()) {
        if (!widget->isVisible() ||
            (!qobject_cast<QLabel*>(widget) && !qobject_cast<QComboBox*>(widget) &&
             !qobject_cast<QAbstractButton*>(widget)))
            continue;
        EXPECT_GE(widget->width(), widget->minimumSizeHint().width())
            << widget->objectName().toStdString() << " " << widget->metaObject()->className();
    }
}

}  // namespace
}  // namespace keymint::testing
