// SPDX-License-Identifier: Apache-2.0
// The workbench's Cryptogram tab through its widgets: issue 31's Visa CVN 18
// example generated, verified, answered and named back; the keys only while
// "Show keys" is ticked; pasted hex with its line end; the faults in words;
// the tab order.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTabWidget>

#include "app/CryptogramTab.h"
#include "app/StrictField.h"
#include "tests/app/WorkbenchFixture.h"

namespace keymint::testing {
namespace {

const std::string kImk = "0123456789ABCDEFFEDCBA9876543210";
const std::string kVisaTlv =
    "9F0206000000004000 9F0306000000000000 9F1A020124 95058000048000 5F2A020124 9A03191105 "
    "9C0101 9F370452BF4585 82021800 9F3602001C 9F100706011203A0B800";

class CryptogramTab : public WorkbenchTabTest {
protected:
    void SetUp() override {
        WorkbenchTabTest::SetUp();
        tab = bench->CryptogramTab;
        ASSERT_NE(tab, nullptr);
        bench->findChild<QTabWidget*>()->setCurrentWidget(tab);
    }
    // The Visa CVN 18 example of issue 31, as a person types it.
    void FillVisa() {
        tab->MasterKey->SetText(kImk);
        tab->Pan->SetText("1234 5678 9012 3456");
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
    EXPECT_NE(Steps().find("UDK KCV: BA B0 2F"), std::string::npos) << Steps();
    EXPECT_NE(Steps().find("session key KCV: 22 C8 10"), std::string::npos);
    EXPECT_EQ(Steps().find("UDK: "), std::string::npos);
    // Ticking derives again with the keys; unticking clears them.
    tab->ShowKeys->setChecked(true);
    EXPECT_NE(Steps().find("UDK: "), std::string::npos);
    EXPECT_NE(Steps().find("session key: "), std::string::npos);
    tab->ShowKeys->setChecked(false);
    EXPECT_EQ(Steps().find("UDK: "), std::string::npos);
    EXPECT_EQ(Steps().find("session key: "), std::string::npos);
    EXPECT_EQ(tab->ArqcResult->Text(), "7A 78 8E A6 B8 A3 E7 33");
}

TEST_F(CryptogramTab, VerifiesAnswersAndNamesTheRecipe) {
    FillVisa();
    struct Case {
        const char* cardArqc;  // as pasted
        const char* button;
        std::string message;
    };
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
    EXPECT_NE(Steps().find("tried session keys: "), std::string::npos) << Steps();
    tab->CardArqc->SetText("7A788EA6B8A3E733");
    tab->Csu->SetText("00000000");
    Press(tab, "GenerateArpc");
    EXPECT_EQ(tab->ArpcResult->Text(), "9A F5 14 C1") << MessageOf(*tab);
    EXPECT_EQ(MessageOf(*tab), "ARPC by method 2 of visa-18");
}

TEST_F(CryptogramTab, NamesTheFaults) {
    struct Case {
        const char* what;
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
             t.CardData->SetText(kVisaTlv.substr(0, kVisaTlv.find("9F3602")));
         },
         "Card data: missing tag 9F36 (Application Transaction Counter (ATC))"},
        {"finished data without ATC", [](TCryptogramTab& t) { t.DataKind->setCurrentIndex(1); },
         "ATC: 0 bytes, an ATC has 2 bytes"},
    };
    for (const Case& c : cases) {
        FillVisa();
        tab->DataKind->setCurrentIndex(0);
        c.change(*tab);
        Press(tab, "GenerateArqc");
        EXPECT_EQ(MessageOf(*tab), c.message) << c.what;
        EXPECT_EQ(tab->ArqcResult->Text(), "") << c.what;
    }
}

// The focus chain of the tab's enabled inputs, from the key kind on.
QStringList FocusChain(QWidget& tab, QWidget* first) {
    QStringList chain;
    QWidget* widget = first;
    do {
        if (tab.isAncestorOf(widget) && widget->isVisible() && widget->isEnabled() &&
            (widget->focusPolicy() & Qt::TabFocus))
            chain << widget->objectName();
        widget = widget->nextInFocusChain();
    } while (widget != first);
    return chain;
}

TEST_F(CryptogramTab, TabOrderFollowsTheReadingOrder) {
    const QStringList head = {"CryptogramKeyKind", "CryptogramKey", "CryptogramPan",
                              "CryptogramPsn", "CryptogramVersion"};
    const QStringList tail = {"CryptogramCardArqc",   "CryptogramArc",
                              "CryptogramCsu",        "CryptogramProprietary",
                              "CryptogramShowKeys",   "GenerateArqc",
                              "VerifyArqc",           "WhichRecipe",
                              "GenerateArpc",         "CryptogramArqcResult",
                              "CryptogramArpcResult", "CryptogramSteps"};
    const QStringList tlv = head + QStringList{"CryptogramDataKind", "CryptogramCardData"} + tail;
    EXPECT_EQ(FocusChain(*tab, tab->KeyKind), tlv);
    // A custom recipe over finished data: its choices and the ATC and UN join in place.
    tab->Version->setCurrentText(QStringLiteral("custom"));
    tab->DataKind->setCurrentIndex(1);
    const QStringList finished =
        head + QStringList{"CryptogramSession",  "CryptogramPadding", "CryptogramDataKind",
                           "CryptogramCardData", "CryptogramAtc",     "CryptogramUn"} +
        tail;
    EXPECT_EQ(FocusChain(*tab, tab->KeyKind), finished);
}

TEST_F(CryptogramTab, NoTextIsCutAtTheWorkbenchsSize) {
    EXPECT_LE(tab->minimumSizeHint().height(), tab->height());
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
    EXPECT_GE(field.width(), field.fontMetrics().horizontalAdvance(
                                 QString::fromStdString(tab->ArqcResult->Text())));
}

}  // namespace
}  // namespace keymint::testing
