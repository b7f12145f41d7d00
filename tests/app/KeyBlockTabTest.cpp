// SPDX-License-Identifier: Apache-2.0
// The workbench's key-block tab: a pasted block's header as a table with no
// key, the published example blocks unwrapped through the tab with the
// main window's key or its own, a MAC that does not verify told in words
// with no key shown, and a block wrapped from the fields and opened again.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTableWidget>

#include "app/FieldLook.h"
#include "app/KeyBlockTab.h"
#include "app/KeySource.h"
#include "app/StrictField.h"
#include "codecs/UTHHexUtilities.h"
#include "payment/keyblock/KeyBlock.h"
#include "tests/app/WorkbenchFixture.h"

namespace keymint::testing {
namespace {

// The examples of the TR-31:2018 annex, as other tools' test suites carry
// them: KBPK, key, block.
struct Example {
    // Shown in failure messages, so that a failure inside the loop over the examples tells which
    // one broke.
    const char* name;
    // All three are unspaced hex or block text. Result fields show hex in the form BytesToHex
    // gives, so the tests send the key through HexToBytes and BytesToHex before comparing.
    std::string kbpk, key, block;
};
// The block's first character is its version and the next four its whole length in characters:
// here 72, made of 16 header characters, 48 of encrypted key and 8 of MAC.
const Example kVersionA{"A", "89E88CF7931444F334BD7547FC3F380C", "F039121BEC83D26B169BDCD5B22AAF8F",
                        "A0072P0TE00E0000F5161ED902807AF26F1D62263644BD24192FDB3193C730301CEE8701"};
const Example kVersionB{
    "B", "DD7515F2BFC17F85CE48F3CA25CB21F6", "3F419E1CB7079442AA37474C2EFBF8B8",
    "B0080P0TE00E000094B420079CC80BA3461F86FE26EFC4A3B8E4FA4C5F5341176EED7B727B8A248E"};
// The one example with an optional block. KS18 opens it: hex 18 is 24 characters, the four of KS18
// and the 20 hex digits of the serial number 00604B120F9292800000.
const Example kVersionC{"C with KS", "B8ED59E0A279A295E9F5ED7944FD06B9",
                        "EDB380DD340BC2620247D445F5B8D678",
                        "C0096B0TX12S0100KS1800604B120F9292800000BFB9B689CB567E66FC3FEE5AD5F52161FC"
                        "6545B9D60989015D02155C"};
// The AES case: the KBPK has 32 bytes and the algorithm character at index 7 is A, where the other
// three blocks have T.
const Example kVersionD{
    "D", "88E1AB2A2E3DD38C1FA039A536500CC8A87AB9D62DC92C01058FA79F44657DE6",
    "3F419E1CB7079442AA37474C2EFBF8B8",
    "D0112P0AE00E0000B82679114F470F540165EDFBF7E250FCEA43F810D215F8D207E2E417C07156A27E8E31DA05F74"
    "25509593D03A457DC34"};

// Gives each test a fresh way into the tab: the tests set its fields, press buttons by object
// name, and read the header table through Row.
class KeyBlockTab : public WorkbenchTabTest {
protected:
    // The base class goes first because bench is read right after it. A null tab fails fatally
    // here, and GoogleTest then skips the test body, so no test dereferences it.
    void SetUp() override {
        WorkbenchTabTest::SetUp();
        tab = bench->KeyBlockTab;
        ASSERT_NE(tab, nullptr);
    }
    // The header table's value and meaning in the row of the named field.
    std::pair<std::string, std::string> Row(const std::string& field) const {
        // Column 0 is trimmed, so an indented field name matches too. The first matching row wins,
        // and every row passed on the way must have an item in column 0.
        for (int row = 0; row < tab->Header->rowCount(); ++row) {
            if (tab->Header->item(row, 0)->text().trimmed().toStdString() == field)
                return {tab->Header->item(row, 1)->text().toStdString(),
                        tab->Header->item(row, 2)->text().toStdString()};
        }
        // A value no header field has, so a missing row fails the caller's comparison with a
        // readable text instead of a crash.
        return {"<no row>", ""};
    }
    // Picks an entry by the code stored as its item data, not by its visible caption. The
    // assertion leaves this helper alone: after an unknown code the test runs on with the box
    // unchanged.
    void ChooseCode(QComboBox* box, const char* code) {
        const int index = box->findData(QString::fromLatin1(code));
        ASSERT_GE(index, 0) << code;
        box->setCurrentIndex(index);
    }

    // Points at the tab that bench holds; the fixture does not delete it.
    TKeyBlockTab* tab = nullptr;
};

// No key source is set and no button pressed: setting the block's text is enough to fill the
// table.
TEST_F(KeyBlockTab, APastedBlockShowsItsHeaderInWordsWithNoKey) {
    tab->Block->SetText(kVersionC.block);
    EXPECT_EQ(tab->Form->text().left(12), QStringLiteral("Well formed:"));
    EXPECT_EQ(Row("version").first, "C");
    EXPECT_EQ(Row("key usage"),
              std::make_pair(std::string("B0"), std::string("BDK: base derivation key")));
    EXPECT_EQ(Row("mode of use").first, "X");
    EXPECT_EQ(Row("optional block 1"),
              std::make_pair(std::string("KS"),
                             std::string("key set identifier (DUKPT key serial number)")));
    // The first five bytes of the serial number 00604B120F9292800000. The counter is its last 21
    // bits, which are all zero here.
    EXPECT_EQ(Row("key set identifier").first, "00604B120F");
    EXPECT_EQ(Row("transaction counter").first, "0");

    // A damaged block: the core's words, no table.
    std::string damaged = kVersionB.block;
    // Overwrites the length field, 0080 becoming 0079, while the block keeps its 80 characters, so
    // the two disagree.
    damaged.replace(1, 4, "0079");
    KeyBlockParts parts;
    std::string problem;
    // The expected words are taken from the core's own reader, so the test holds the tab to
    // passing them on unchanged and need not repeat them.
    ASSERT_NE(ReadKeyBlock(damaged, parts, problem), KeyBlockFault::None);
    tab->Block->SetText(damaged);
    EXPECT_EQ(tab->Form->text().toStdString(), problem);
    EXPECT_EQ(tab->Header->rowCount(), 0);
}

// A block pasted from a mail or a document: what the paste brought is taken
// off and said, the header shows and the block opens; a real length fault
// still names both lengths.
TEST_F(KeyBlockTab, APastedBlockIsReadWithoutWhatThePasteBrought) {
    const std::string& block = kVersionB.block;
    struct Paste {
        std::string text;
        const char* said;
    };
    // CR LF counts as one line break and a tab as a blank. In the last case the break inside the
    // block is told as two joined lines, the one at the end as a break taken off, and the blanks
    // are one in front plus two after the join.
    for (const Paste& paste : {
             Paste{block + "\r\n", "took off 1 line break"},
             Paste{"  " + block + " \t", "took off 4 blanks"},
             Paste{" " + block.substr(0, 40) + "\r\n  " + block.substr(40) + "\r\n",
                   "took off 1 line break and 3 blanks; joined 2 lines"},
         }) {
        tab->Block->SetText(paste.text);
        EXPECT_EQ(Row("version").first, "B") << paste.said;
        // The note on the paste stands in parentheses at the end of the form line, hence the
        // closing one added to the expected text.
        EXPECT_TRUE(tab->Form->text().endsWith(QString::fromLatin1(paste.said) + u')'))
            << tab->Form->text().toStdString();
        tab->KeySource()->UseOwnKey(kVersionB.kbpk);
        // Unwrapping shows that the cleaned text is what reaches the MAC check, not just what the
        // table is drawn from.
        Press(tab, "UnwrapKeyBlock");
        EXPECT_EQ(Result(tab, "KeyBlockKey"), BytesToHex(HexToBytes(kVersionB.key))) << paste.said;
    }
    // Two extra digits make 82 characters against a length field of 80. The line break is taken
    // off before counting, so it does not add to the 82.
    tab->Block->SetText(block + "00\r\n");
    EXPECT_EQ(tab->Form->text(),
              QStringLiteral("the length field says 80 characters, but the block has 82 "
                             "(pasted text: took off 1 line break)"));
    EXPECT_EQ(tab->Header->rowCount(), 0);
}

TEST_F(KeyBlockTab, UnwrapsThePublishedBlocksAndNamesTheKbpksCheckValue) {
    for (const Example& example : {kVersionA, kVersionB, kVersionC, kVersionD}) {
        tab->KeySource()->UseOwnKey(example.kbpk);
        tab->Block->SetText(example.block);
        Press(tab, "UnwrapKeyBlock");
        EXPECT_EQ(Result(tab, "KeyBlockKey"), BytesToHex(HexToBytes(example.key)))
            << example.name << ": " << MessageOf(*tab);
        // Index 7 of the header is the algorithm of the wrapped key, T or A, and index 0 the block
        // version. They tell the two functions which check value method applies to the key and to
        // the KBPK.
        const KeyBlockCheckValue keyCheckValue =
            KeyBlockKeyCheckValue(example.block[7], HexToBytes(example.key));
        const KeyBlockCheckValue kbpkCheckValue =
            KeyBlockKbpkCheckValue(example.block[0], HexToBytes(example.kbpk));
        EXPECT_EQ(Result(tab, "KeyBlockKeyKcv"), BytesToHex(keyCheckValue.value)) << example.name;
        EXPECT_EQ(Result(tab, "KeyBlockKbpkKcv"), BytesToHex(kbpkCheckValue.value)) << example.name;
        // The message must name the method beside the value, since the method depends on the block
        // version.
        EXPECT_NE(MessageOf(*tab).find(std::string("KBPK of KCV (") +
                                       KcvMethodName(kbpkCheckValue.method) + ") " +
                                       BytesToHex(kbpkCheckValue.value)),
                  std::string::npos)
            << MessageOf(*tab);
    }
    // The main window's key as the KBPK.
    SetText("Edit1", kVersionB.kbpk);
    // Switches back from the own key, which the loop above left set to version D's KBPK.
    tab->KeySource()->UseMainKey();
    tab->Block->SetText(kVersionB.block);
    Press(tab, "UnwrapKeyBlock");
    EXPECT_EQ(Result(tab, "KeyBlockKey"), BytesToHex(HexToBytes(kVersionB.key)));
    // Puts the unwrapped key into the main window's key field, replacing the KBPK that was there.
    Press(tab, "KeyBlockKeyUseAsKey");
    EXPECT_EQ(Text("Edit1"), BytesToHex(HexToBytes(kVersionB.key)));
}

// One refused operation: the inputs, the button to press and the exact message expected.
struct Refusal {
    const char* why;
    std::string kbpk;  // empty: the main window's key, 0123...3210
    // Empty for the wrapping case, which reads no block. The altered block has its character at
    // index 20 changed from 2 to 0, in the encrypted part just after the 16 header characters, so
    // the header still reads well.
    std::string block;
    const char* button;
    std::string message;
};

// GoogleTest finds this by its name and prints the case in words; without it a failure would show
// the struct's raw bytes.
void PrintTo(const Refusal& c, std::ostream* os) { *os << c.why; }

class KeyBlockRefusal : public KeyBlockTab, public ::testing::WithParamInterface<Refusal> {};

// The words of the core, and no key byte anywhere in the tab.
TEST_P(KeyBlockRefusal, SaysWhyAndShowsNoKey) {
    const Refusal& c = GetParam();
    SetText("Edit1", "0123456789ABCDEFFEDCBA9876543210");
    if (!c.kbpk.empty()) tab->KeySource()->UseOwnKey(c.kbpk);
    tab->Block->SetText(c.block);
    // Set in every case, so that wrapping fails on the KBPK and not for want of a key to wrap.
    tab->KeyToWrap->SetText("3F419E1CB7079442AA37474C2EFBF8B8");
    Press(tab, c.button);
    EXPECT_EQ(MessageOf(*tab), c.message);
    // Walks all result fields of the tab, so check values must be empty too and a field added
    // later is covered without a change here.
    for (auto* result : tab->findChildren<TResultField*>()) {
        EXPECT_EQ(result->Text(), "") << result->Value().objectName().toStdString();
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, KeyBlockRefusal, ::testing::Values(
    Refusal{"wrong KBPK", "", kVersionB.block, "UnwrapKeyBlock",
            "the MAC does not verify: either this is not the block's protection key (KBPK KCV "
            "08 D7 B4) or the block was altered"},
    Refusal{"altered block", kVersionB.kbpk, kVersionB.block.substr(0, 20) + "0" + kVersionB.block.substr(21),
            "UnwrapKeyBlock",
            "the MAC does not verify: either this is not the block's protection key (KBPK KCV "
            "F7 BA A8) or the block was altered"},
    Refusal{"AES KBPK for version B", kVersionD.kbpk, kVersionB.block, "UnwrapKeyBlock",
            "version B needs a Triple-DES KBPK of 16 or 24 bytes; an AES KBPK needs version D "
            "(this KBPK has 32 bytes)"},
    Refusal{"typo in the own KBPK", "DD7515F2BFC17F85CE48F3CA25CB21FG", kVersionB.block,
            "UnwrapKeyBlock", "Own key: character 32 ('G') is not a hex digit"},
    Refusal{"single-DES KBPK to wrap in version B", "0123456789ABCDEF", "", "WrapKeyBlock",
            "version B needs a Triple-DES KBPK of 16 or 24 bytes; an AES KBPK needs version D "
            "(this KBPK has 8 bytes)"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });
// clang-format on

TEST_F(KeyBlockTab, WrapsFromTheFieldsAndOpensWhatItWrapped) {
    const std::string kbpk = kVersionD.kbpk;
    const std::string key = "00112233445566778899AABBCCDDEEFF";
    tab->KeySource()->UseOwnKey(kbpk);
    ChooseCode(tab->Version, "D");
    ChooseCode(tab->Usage, "D0");
    ChooseCode(tab->Algorithm, "A");
    ChooseCode(tab->Mode, "B");
    ChooseCode(tab->Exportability, "N");
    tab->KeyVersion->SetText("12");
    // Each box adds one optional block to the header: KC for the wrapped key's check value, then
    // KP for the KBPK's, as the rows below expect.
    tab->AddKeyCheckValue->setChecked(true);
    tab->AddKbpkCheckValue->setChecked(true);
    tab->KeyToWrap->SetText(key);
    Press(tab, "WrapKeyBlock");
    const std::string block = Result(tab, "KeyBlockWrapped");
    // After a refusal the result is empty and substr(0, 1) gives an empty string, so this stops
    // the test with the tab's message.
    ASSERT_EQ(block.substr(0, 1), "D") << MessageOf(*tab);
    // Wrapping also puts the new block into the block field. The rows below and the later
    // unwrapping read it from there.
    EXPECT_EQ(tab->Block->Text(), block);
    EXPECT_EQ(Row("key usage").first, "D0");
    EXPECT_EQ(Row("algorithm").first, "A");
    EXPECT_EQ(Row("mode of use").first, "B");
    EXPECT_EQ(Row("key version").first, "12");
    EXPECT_EQ(Row("exportability").first, "N");
    EXPECT_EQ(Row("optional block 1").first, "KC");
    EXPECT_EQ(Row("optional block 2").first, "KP");
    const KeyBlockCheckValue kbpkCheckValue = KeyBlockKbpkCheckValue('D', HexToBytes(kbpk));
    EXPECT_EQ(Result(tab, "KeyBlockKbpkKcv"), BytesToHex(kbpkCheckValue.value));

    Press(tab, "UnwrapKeyBlock");
    EXPECT_EQ(Result(tab, "KeyBlockKey"), BytesToHex(HexToBytes(key))) << MessageOf(*tab);

    // A faulty key to wrap is refused, the field tinted and the fault named.
    tab->KeyToWrap->SetText("00112233445566778899AABBCCDDEEF");
    EXPECT_TRUE(IsTinted(*tab->KeyToWrap));
    Press(tab, "WrapKeyBlock");
    EXPECT_EQ(MessageOf(*tab),
              "Key to wrap (hex): the hex digit at character 31 has no partner; hex digits go "
              "in pairs");
    // The block from the earlier wrapping must be gone, or it would look like the result of the
    // refused key.
    EXPECT_EQ(Result(tab, "KeyBlockWrapped"), "");
}

}  // namespace
}  // namespace keymint::testing
