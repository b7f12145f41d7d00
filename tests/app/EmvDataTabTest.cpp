// SPDX-License-Identifier: Apache-2.0
// The workbench's EMV data tab: pasted objects as a tree with their values
// and bits in words, a fault named with the objects before it kept, Base64
// and lenient reading, the DOL box that fills from the objects, and the
// tab's columns. Its keyboard order is walked with every tab's
// (WorkbenchTest).

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QTabWidget>
#include <QTreeWidget>

#include "app/EmvDataTab.h"
#include "app/StrictField.h"
#include "tests/app/WorkbenchFixture.h"

namespace keymint::testing {
namespace {

// A record as EMV Book 3, 10.2 reads it (70: expiry, PAN of the Visa test
// card set, PAN sequence number) and a TVR.
const std::string kRecord = "70145F24032512315A0847617390010100105F340101 95050000008000";

class EmvDataTab : public WorkbenchTabTest {
protected:
    void SetUp() override {
        WorkbenchTabTest::SetUp();
        tab = bench->EmvDataTab;
        ASSERT_NE(tab, nullptr);
        bench->Tabs->setCurrentWidget(tab);
    }
    // "TAG|NAME|LENGTH|VALUE|MEANING" of an item.
    static std::string Line(const QTreeWidgetItem* item) {
        std::string line;
        for (int column = 0; column < item->treeWidget()->columnCount(); ++column) {
            if (column > 0) line += "|";
            line += item->text(column).toStdString();
        }
        return line;
    }
    QTreeWidgetItem* Top(int index) const { return tab->Tree->topLevelItem(index); }

    TEmvDataTab* tab = nullptr;
};

TEST_F(EmvDataTab, APastedRecordShowsAsATreeInWords) {
    tab->Input->SetText(" " + kRecord + "\r\n");
    EXPECT_EQ(MessageOf(*tab), "2 objects in 29 bytes; took off 1 line break and 1 blank");
    ASSERT_EQ(tab->Tree->topLevelItemCount(), 2);
    EXPECT_EQ(Line(Top(0)), "70|READ RECORD Response Message Template|20||");
    ASSERT_EQ(Top(0)->childCount(), 3);
    EXPECT_TRUE(Top(0)->isExpanded());
    EXPECT_EQ(Line(Top(0)->child(0)), "5F24|Application Expiration Date|3|25 12 31|2025-12-31");
    EXPECT_EQ(Line(Top(0)->child(1)),
              "5A|Application Primary Account Number (PAN)|8|47 61 73 90 01 01 00 10|"
              "4761739001010010");
    // The TVR opens into its bits.
    EXPECT_EQ(Line(Top(1)), "95|Terminal Verification Results|5|00 00 00 80 00|1 bit set");
    EXPECT_FALSE(Top(1)->isExpanded());
    ASSERT_EQ(Top(1)->childCount(), 1);
    EXPECT_EQ(Line(Top(1)->child(0)), "|byte 4 bit 8|||Transaction exceeds floor limit");
}

TEST_F(EmvDataTab, AFaultIsNamedWithTheObjectsBeforeItStillShown) {
    tab->Input->SetText("9A03251231 5F2403251231 9F0206000000");
    EXPECT_EQ(MessageOf(*tab),
              "at byte 11: tag 9F02 says 6 bytes, but 3 remain; the objects before it are shown");
    EXPECT_EQ(tab->Tree->topLevelItemCount(), 2);

    tab->Input->SetText("9A0G");
    EXPECT_EQ(MessageOf(*tab), "EMV data: character 4 ('G') is not a hex digit");
    EXPECT_EQ(tab->Tree->topLevelItemCount(), 0);
}

TEST_F(EmvDataTab, ReadsBase64AndLenientlyWhenTicked) {
    // The PSE's FCI (EMV Book 1, 11.3.4, Table 45) in Base64.
    tab->Input->SetText("bxqEDjFQQVkuU1lTLkRERjAxpQiIAQFfLQJlbg==");
    EXPECT_EQ(tab->Tree->topLevelItemCount(), 0);
    tab->Base64->setChecked(true);
    EXPECT_EQ(MessageOf(*tab), "1 object in 28 bytes");
    EXPECT_EQ(Top(0)->child(1)->child(1)->text(4).toStdString(), "\"en\"");

    tab->Base64->setChecked(false);
    tab->Input->SetText("9F4B85" + std::string(266, 'A'));
    EXPECT_EQ(MessageOf(*tab).substr(0, 40), "at byte 0: tag 9F4B: a length of 5 bytes");
    tab->Lenient->setChecked(true);
    EXPECT_EQ(MessageOf(*tab), "1 object in 136 bytes");
    EXPECT_EQ(Top(0)->text(2).toStdString(), "133");
}

TEST_F(EmvDataTab, TheDolBoxFillsFromTheObjectsAndKeepsATypedOne) {
    // A CDOL1 among the objects; the amount and currency are given, the
    // rest is missing.
    tab->Input->SetText("8C0B 9F0206 9F1A02 9505 9F3704  9F0204 00001000  9F1A02 0756");
    EXPECT_EQ(tab->Dol->Text(), "9F 02 06 9F 1A 02 95 05 9F 37 04");
    EXPECT_EQ(tab->DolData->Text(), "00 00 00 00 10 00 07 56 00 00 00 00 00 00 00 00 00");
    EXPECT_EQ(tab->DolSource->text().toStdString(),
              "The 8C (Card Risk Management Data Object List 1 (CDOL1)) of the objects: 4 "
              "entries, 17 bytes of data built from the objects");
    ASSERT_EQ(tab->DolTable->topLevelItemCount(), 4);
    EXPECT_EQ(Line(tab->DolTable->topLevelItem(0)),
              "9F02|Amount, Authorised (Numeric)|6|00 00 00 00 10 00|n, 2 bytes shorter: padded "
              "with leading zeros");
    EXPECT_EQ(Line(tab->DolTable->topLevelItem(3)),
              "9F37|Unpredictable Number|4|00 00 00 00|missing: zeros");

    tab->Dol->SetText("9F1A02");
    tab->Input->SetText("8C03 9F0206 9F1A02 0840");
    EXPECT_EQ(tab->Dol->Text(), "9F1A02");
    EXPECT_EQ(tab->DolData->Text(), "08 40");
    EXPECT_EQ(tab->DolSource->text().toStdString(),
              "The DOL typed: 1 entries, 2 bytes of data built from the objects");
}

TEST_F(EmvDataTab, ColumnsFitTheirText) {
    tab->Input->SetText(
        kRecord + " 9F10 20 0FA501A00000000000000000000000000F000000000000000000000000000000");
    QApplication::processEvents();
    // Every column already as wide as the tree's own measure of its texts:
    // sizing it to its contents again changes nothing.
    for (int column = 0; column < tab->Tree->columnCount(); ++column) {
        const int width = tab->Tree->header()->sectionSize(column);
        tab->Tree->resizeColumnToContents(column);
        EXPECT_EQ(tab->Tree->header()->sectionSize(column), width) << column;
    }
}

}  // namespace
}  // namespace keymint::testing
