// SPDX-License-Identifier: Apache-2.0
// The workbench's offline authentication tab, on the DDA card of
// tests/cli/oda (made with keys generated once for it): the chain as steps
// with ticks and crosses, a changed signature failing at its step, and
// columns that show their text. Its tab order is walked with every tab's
// (WorkbenchTest).

#include <gtest/gtest.h>

#include <QComboBox>
#include <QTabWidget>
#include <QTreeWidget>
#include <fstream>
#include <sstream>

#include "app/OdaTab.h"
#include "app/StrictField.h"
#include "tests/app/WorkbenchFixture.h"

namespace keymint::testing {
namespace {

std::string Fixture(const char* name) {
    std::ifstream file(std::string(KEYMINT_ODA_FIXTURES) + "/" + name);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

class OdaTab : public WorkbenchTabTest {
protected:
    void SetUp() override {
        WorkbenchTabTest::SetUp();
        tab = bench->OdaTab;
        ASSERT_NE(tab, nullptr);
        bench->Tabs->setCurrentWidget(tab);
        card = Fixture("dda-card.hex");
        ASSERT_FALSE(card.empty());
        tab->CaKeys->SetText(Fixture("ca-keys.txt"));
        tab->Records->SetText(Fixture("dda-records.txt"));
    }
    // "✓ CA public key | passed" for each step.
    std::vector<std::string> StepLines() const {
        std::vector<std::string> lines;
        for (int i = 0; i < tab->Steps->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = tab->Steps->topLevelItem(i);
            lines.push_back((item->text(0) + " | " + item->text(1)).toStdString());
        }
        return lines;
    }
    std::string FieldOf(int step, const char* name) const {
        const QTreeWidgetItem* item = tab->Steps->topLevelItem(step);
        for (int i = 0; item != nullptr && i < item->childCount(); ++i)
            if (item->child(i)->text(0) == QLatin1String(name))
                return item->child(i)->text(1).toStdString();
        return "(none)";
    }

    // The widest line of the column's texts, with the children's indentation.
    int WidestText(int column) const {
        int widest = 0;
        for (int i = 0; i < tab->Steps->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* step = tab->Steps->topLevelItem(i);
            for (int j = -1; j < step->childCount(); ++j) {
                const QTreeWidgetItem* item = j < 0 ? step : step->child(j);
                // The decoration of the top level and one step in for a field.
                const int indent = column == 0 ? tab->Steps->indentation() * (j < 0 ? 1 : 2) : 0;
                const QFontMetrics metrics(item->data(column, Qt::FontRole).isValid()
                                               ? item->font(column)
                                               : tab->Steps->font());
                for (const QString& line : item->text(column).split(QLatin1Char('\n')))
                    widest = std::max(widest, indent + metrics.horizontalAdvance(line));
            }
        }
        return widest;
    }

    TOdaTab* tab = nullptr;
    std::string card;
};

TEST_F(OdaTab, PastedChainShowsEveryStepTicked) {
    // Pasted as from a trace: blanks and CR LF around the hex and inside it.
    tab->CardObjects->SetText("  \r\n" + card.substr(0, 200) + "\r\n" + card.substr(200) + " \n");
    tab->TerminalObjects->SetText(
        "\n9F37 04 1A2B3C4D\n");  // already in the card's paste: found first
    Press(tab, "OdaAuthenticate");
    EXPECT_EQ(StepLines(),
              (std::vector<std::string>{
                  "\u2713 CA public key | passed", "\u2713 issuer certificate | passed",
                  "\u2713 static data | passed", "\u2713 ICC certificate | passed",
                  "\u2713 dynamic signature | passed"}));
    EXPECT_EQ(FieldOf(4, "ICC dynamic number"), "12 34 56 78");
    EXPECT_EQ(FieldOf(0, "key"), "A000000999 01");
    EXPECT_EQ(MessageOf(*tab),
              "DDA (from the AIP 82 (38 00: DDA supported) and 9F4B present), transaction date "
              "261215 (the transaction date 9A): authenticated");
    // Every column as wide as its widest line of text: nothing cut.
    for (int column = 0; column < tab->Steps->columnCount(); ++column)
        EXPECT_GE(tab->Steps->columnWidth(column), WidestText(column)) << column;
}

TEST_F(OdaTab, ChangedSignatureFailsAtItsStepWithACross) {
    // One byte inside the signed dynamic data 9F4B (81 80: 128 bytes).
    std::string changed = card;
    const std::size_t at = changed.find("9F4B8180");
    ASSERT_NE(at, std::string::npos);
    changed[at + 20] = changed[at + 20] == 'A' ? 'B' : 'A';
    tab->CardObjects->SetText(changed);
    tab->Method->setCurrentIndex(tab->Method->findText(QStringLiteral("DDA")));
    tab->Date->setText(QStringLiteral("261201"));
    Press(tab, "OdaAuthenticate");
    const std::vector<std::string> lines = StepLines();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[3], "\u2713 ICC certificate | passed");
    EXPECT_EQ(lines[4], "\u2717 dynamic signature | failed");
    EXPECT_NE(MessageOf(*tab).find("DDA (given), transaction date 261201 (given): dynamic "
                                   "signature: "),
              std::string::npos)
        << MessageOf(*tab);
}

TEST_F(OdaTab, FaultyInputIsNamedAndNoStepShown) {
    const struct {
        const char* objects;
        const char* records;
        const char* message;
    } cases[] = {
        {"9F02 05 00", "", "Card's objects: at byte 0: tag 9F02 says 5 bytes, but 1 remain"},
        {"5A 01 4G", "", "Card's objects (hex): character 8 ('G') is not a hex digit"},
        {"5A0147", "31:1:7000",
         "Records, line 1: not SFI:NUMBER:HEX with an SFI of 1 to 30 "
         "and a record number of 1 to 255"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.objects);
        tab->CardObjects->SetText(c.objects);
        tab->Records->SetText(c.records);
        Press(tab, "OdaAuthenticate");
        EXPECT_EQ(MessageOf(*tab), c.message);
        EXPECT_EQ(tab->Steps->topLevelItemCount(), 0);
    }
}

}  // namespace
}  // namespace keymint::testing
