// SPDX-License-Identifier: Apache-2.0
// The workbench's transaction tab, on the DDA transaction of tests/cli/trace
// (a reader's log, and a replay file whose TVR contradicts it; made with
// keys generated once for them, the IMK 0123...3210): the exchanges as a
// list that opens into the objects, the six checks with ticks and crosses,
// a trace that cannot be read named with its line, the PIN never shown, the
// copy buttons' texts, and its lists taking the spare height. The Tab key's
// walk through it is WorkbenchTest's, as for every tab.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <fstream>
#include <functional>
#include <sstream>

#include "app/StrictField.h"
#include "app/TransactionTab.h"
#include "tests/app/WorkbenchFixture.h"
#include "tests/cli/ProcessRun.h"

namespace keymint::testing {
namespace {

const std::string kImkText = "0123456789ABCDEFFEDCBA9876543210";

std::string FixturePath(const char* name) {
    return std::string(KEYMINT_TRACE_FIXTURES) + "/" + name;
}

std::string Fixture(const char* name) {
    std::ifstream file(FixturePath(name), std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The text with every occurrence of from made to.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

// The text as a paste leaves it in a memo: each line break CR LF.
std::string Pasted(const std::string& text) {
    std::string pasted;
    for (const char c : text) pasted += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return pasted;
}

class TransactionTab : public WorkbenchTabTest {
protected:
    void SetUp() override {
        WorkbenchTabTest::SetUp();
        tab = bench->TransactionTab;
        ASSERT_NE(tab, nullptr);
        bench->Tabs->setCurrentWidget(tab);
        tab->CaKeys->SetText(Fixture("ca-keys.txt"));
        log = Fixture("dda.log");
        ASSERT_FALSE(log.empty());
    }
    // Types the IMK as the tab's own key, pastes the trace and checks it.
    void CheckTrace(const std::string& trace, bool withImk = true) {
        if (withImk) {
            tab->KeySource()->OwnKey->clear();
            QTest::keyClicks(tab->KeySource()->OwnKey, QString::fromStdString(kImkText));
        }
        tab->Trace->SetText(Pasted(trace));
        QTest::mouseClick(tab->findChild<QPushButton*>(QStringLiteral("TransactionCheck")),
                          Qt::LeftButton);
    }
    // "✓ records | passed" for each check.
    std::vector<std::string> CheckLines() const {
        std::vector<std::string> lines;
        for (int i = 0; i < tab->Checks->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = tab->Checks->topLevelItem(i);
            lines.push_back((item->text(0) + " | " + item->text(1)).toStdString());
        }
        return lines;
    }
    // The row's texts, "|" between columns.
    static std::string Row(const QTreeWidgetItem* item) {
        QStringList texts;
        for (int column = 0; column < item->treeWidget()->columnCount(); ++column)
            texts << item->text(column);
        return texts.join(u'|').toStdString();
    }
    // Every text of the tree, each row on a line.
    static std::string AllText(const QTreeWidget& tree) {
        std::string text;
        const std::function<void(const QTreeWidgetItem*)> walk = [&](const QTreeWidgetItem* item) {
            for (int i = 0; i < item->childCount(); ++i) {
                text += Row(item->child(i)) + "\n";
                walk(item->child(i));
            }
        };
        walk(tree.invisibleRootItem());
        return text;
    }
    // The child of item whose first or second column reads so.
    static QTreeWidgetItem* Child(QTreeWidgetItem* item, const char* text) {
        for (int i = 0; item != nullptr && i < item->childCount(); ++i) {
            if (item->child(i)->text(0) == QLatin1String(text) ||
                item->child(i)->text(1) == QLatin1String(text))
                return item->child(i);
        }
        return nullptr;
    }

    TTransactionTab* tab = nullptr;
    std::string log;  // dda.log
};

const std::vector<std::string> kAllPassed = {"\u2713 records | passed",
                                             "\u2713 data object lists | passed",
                                             "\u2713 offline data authentication | passed",
                                             "\u2713 application cryptogram | passed",
                                             "\u2713 terminal verification results | passed",
                                             "\u2713 application transaction counter | passed"};

TEST_F(TransactionTab, ATraceShowsItsExchangesOpeningIntoObjectsAndEveryCheckTicked) {
    CheckTrace(log);
    EXPECT_TRUE(tab->CheckCryptogram->isChecked()) << "a typed key is a key to check with";
    EXPECT_EQ(MessageOf(*tab),
              "13 exchanges, the transaction from exchange 2; result: passed\n"
              "1 line skipped: not a command or response");
    EXPECT_EQ(CheckLines(), kAllPassed);
    EXPECT_EQ(tab->Checks->topLevelItem(3)->text(2).toStdString(), "made by: visa-10");
    // The directory's SELECT comes before the transaction.
    ASSERT_EQ(tab->Exchanges->topLevelItemCount(), 13);
    QTreeWidgetItem* select = tab->Exchanges->topLevelItem(0);
    EXPECT_EQ(Row(select), "1|SELECT  1PAY.SYS.DDF01|23|90 00  normal processing|");
    EXPECT_NE(select->foreground(1), tab->Exchanges->topLevelItem(1)->foreground(1));
    EXPECT_EQ(Row(tab->Exchanges->topLevelItem(3)),
              "4|READ RECORD  SFI 1 record 1|22|90 00  normal processing|");
    // GET PROCESSING OPTIONS opens into its format 1 answer taken apart, the
    // AIP into its bits.
    QTreeWidgetItem* gpo = tab->Exchanges->topLevelItem(2);
    EXPECT_EQ(gpo->text(1).toStdString(), "GET PROCESSING OPTIONS  PDOL data of 2 bytes");
    EXPECT_FALSE(gpo->isExpanded());
    EXPECT_EQ(Row(Child(gpo, "command")).substr(0, 21), "|command||80 A8 00 00");
    QTreeWidgetItem* aip = Child(Child(gpo, "80"), "82");
    ASSERT_NE(aip, nullptr) << AllText(*tab->Exchanges);
    EXPECT_GT(aip->childCount(), 0) << "the AIP's bits";
    EXPECT_NE(AllText(*tab->Exchanges).find("|DDA supported"), std::string::npos);
    // What each check found opens beneath it: the chain's steps under ODA.
    QTreeWidgetItem* oda = tab->Checks->topLevelItem(2);
    ASSERT_EQ(oda->childCount(), 5);
    EXPECT_EQ(Row(oda->child(4)).substr(0, 34), "\u2713 dynamic signature|passed|");
}

// Each fault made in the log's text: a record's lines taken out, a byte of
// the cryptogram changed; the replay file's first TVR says offline data
// authentication was not performed (its cryptogram made over that TVR).
TEST_F(TransactionTab, AFaultIsCrossedAtItsCheckAndWhatIsNotRunSaysWhy) {
    const std::size_t record = log.find("[12:00:17]");
    const std::size_t verify = log.find("[12:00:18]");
    ASSERT_LT(record, verify);
    const struct {
        const char* what;
        std::string trace;
        bool withImk;
        std::size_t check;
        const char* line;   // the check's row
        const char* why;    // the start of its reason
        const char* found;  // the first row beneath it; "" for none
    } cases[] = {
        {"a record not read", log.substr(0, record) + log.substr(verify), true, 0,
         "\u2717 records | failed", "SFI 3 record 2 not read", ""},
        {"cryptogram changed",
         Replaced(log, "9f 26 08 b8 26 da a6 16 bb 85 9e", "9f 26 08 b8 26 da a6 16 bb 85 9f"),
         true, 3, "\u2717 application cryptogram | failed", "9F26: none of the ", ""},
        {"ODA bit set though INTERNAL AUTHENTICATE answered", Fixture("tvr.replay"), true, 4,
         "\u2717 terminal verification results | failed",
         "GENERATE AC 1: byte 1 bit 8 (offline data authentication was not performed): ",
         "GENERATE AC 1: byte 1 bit 8|set|offline data authentication was not performed: "
         "INTERNAL AUTHENTICATE was answered 90 00"},
        {"no IMK", log, false, 3, "\u2013 application cryptogram | not run",
         "no issuer master key given", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CheckTrace(c.trace, c.withImk);
        const std::vector<std::string> lines = CheckLines();
        ASSERT_EQ(lines.size(), kAllPassed.size());
        for (std::size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(lines[i], i == c.check ? c.line : kAllPassed[i]);
        QTreeWidgetItem* row = tab->Checks->topLevelItem(static_cast<int>(c.check));
        EXPECT_EQ(row->text(2).toStdString().rfind(c.why, 0), 0u) << row->text(2).toStdString();
        EXPECT_EQ(row->isExpanded(), c.withImk) << "a failed check is open";
        EXPECT_EQ(row->childCount() > 0 ? Row(row->child(0)) : "", c.found);
        EXPECT_NE(MessageOf(*tab).find(c.withImk ? "result: failed" : "result: passed"),
                  std::string::npos)
            << MessageOf(*tab);
        tab->KeySource()->OwnKey->clear();
        tab->CheckCryptogram->setChecked(false);
    }
}

TEST_F(TransactionTab, ATraceThatCannotBeReadIsNamedWithItsLine) {
    const struct {
        const char* trace;
        const char* message;
        int line;  // the line the cursor is put on, from 1
    } cases[] = {
        {">> 00 A4 04 00 07 A0 00 00 00 03 10 10 00\n<< 6F 1A 84 ...\n",
         "Trace: line 2 is cut short", 2},
        {"Reader: one\n00B2010C00\n70025A0190 0\n", "Trace: line 3: 11 hex digits, an odd count",
         3},
        {"Reader: one\n", "Trace: no command in the trace", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trace);
        CheckTrace(log);
        ASSERT_EQ(tab->Exchanges->topLevelItemCount(), 13);
        CheckTrace(c.trace, false);
        EXPECT_EQ(MessageOf(*tab), c.message);
        EXPECT_EQ(tab->Exchanges->topLevelItemCount(), 0) << "no exchange of another trace";
        EXPECT_EQ(tab->Checks->topLevelItemCount(), 0);
        EXPECT_EQ(tab->Trace->textCursor().blockNumber() + 1, c.line);
        QApplication::clipboard()->setText(QStringLiteral("before"));
        Press(tab, "TransactionCopyRedacted");
        EXPECT_EQ(MessageOf(*tab), c.message);
        EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "before") << "nothing copied";
    }
}

// The log's VERIFY sends the plaintext PIN block 24 97 53 FF FF FF FF FF.
TEST_F(TransactionTab, ThePinIsNeverShown) {
    ASSERT_NE(log.find("00 20 00 80 08 24 97 53 ff ff ff ff ff"), std::string::npos);
    CheckTrace(log);
    QTreeWidgetItem* verify = tab->Exchanges->topLevelItem(8);
    EXPECT_EQ(Row(verify), "9|VERIFY  plaintext PIN, 4 digits|0|90 00  normal processing|");
    EXPECT_EQ(Row(Child(verify, "command")), "|command||00 20 00 80 08|");
    Press(tab, "TransactionCopyReport");
    const std::string shown = AllText(*tab->Exchanges) + AllText(*tab->Checks) + MessageOf(*tab) +
                              QApplication::clipboard()->text().toStdString();
    for (const char* pin : {"24 97 53", "249753", "97 53 FF", "9753"})
        EXPECT_EQ(shown.find(pin), std::string::npos) << pin;
}

TEST_F(TransactionTab, CopyReportGivesWhatTheCommandLinePrints) {
    CheckTrace(Fixture("tvr.replay"));
    Press(tab, "TransactionCopyReport");
    const ProcessResult cli =
        RunProcess({KEYMINT_CLI_PATH, "emv", "trace", "--ca-keys", FixturePath("ca-keys.txt"),
                    "--imk", kImkText, FixturePath("tvr.replay")});
    EXPECT_EQ(cli.status, 4) << cli.err;
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), cli.out);
    EXPECT_EQ(tab->findChild<QPushButton*>(QStringLiteral("TransactionCopyReport"))->text(),
              QStringLiteral("Copied"));
}

TEST_F(TransactionTab, CopyRedactedTraceKeepsTheShapeAndHidesThePanTheNameAndThePin) {
    tab->Trace->SetText(Pasted(log));
    Press(tab, "TransactionCopyRedacted");
    std::string expected = Pasted(log);
    expected = Replaced(expected, "47 61 73 90 01 01 00 10", "47 61 73 00 00 00 00 10");  // 5A, 57
    expected = Replaced(expected, "43 41 52 44 48 4f 4c 44 45 52 2f 54 45 53 54",
                        "58 58 58 58 58 58 58 58 58 58 58 58 58 58 58");  // CARDHOLDER/TEST
    expected = Replaced(expected, "24 97 53 ff ff ff ff ff", "24 00 00 00 00 00 00 00");
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), expected);
    EXPECT_EQ(MessageOf(*tab).substr(0, 17), "Copied the trace ");
}

TEST_F(TransactionTab, ItsListsTakeTheSpareHeightOfTheWorkbench) {
    EXPECT_LE(tab->minimumSizeHint().height(), tab->height()) << "nothing squeezed at its size";
    const int exchanges = tab->Exchanges->height();
    const int checks = tab->Checks->height();
    bench->resize(bench->width(), bench->height() + 200);
    QTRY_VERIFY(tab->Exchanges->height() + tab->Checks->height() >= exchanges + checks + 190);
    EXPECT_GT(tab->Exchanges->height(), exchanges);
    EXPECT_GT(tab->Checks->height(), checks);
}

}  // namespace
}  // namespace keymint::testing
