// SPDX-License-Identifier: Apache-2.0
// A fault of a KSN, a key block, a PIN block or a cryptogram reads the same
// in the window and on the command line: both show the core's one text for
// it.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <cctype>
#include <functional>

#include "app/CryptogramTab.h"
#include "app/DukptTab.h"
#include "app/KeyBlockTab.h"
#include "app/StrictField.h"
#include "codecs/TextFaults.h"
#include "codecs/UTHHexUtilities.h"
#include "payment/dukpt/Dukpt.h"
#include "payment/emv/CryptogramRecipes.h"
#include "payment/emv/CryptogramTlv.h"
#include "payment/keyblock/KeyBlockHeader.h"
#include "tests/app/WorkbenchFixture.h"
#include "tests/cli/ProcessRun.h"

namespace keymint::testing {
namespace {

const std::string kBdk = "0123456789ABCDEFFEDCBA9876543210";
const std::string kKsn = "FFFF9876543210E00001";

// Issue 31's Visa CVN 18 example: ARQC 7A 78 8E A6 B8 A3 E7 33.
const std::string kImk = "0123456789ABCDEFFEDCBA9876543210";
const std::string kPan = "1234567890123456";
// Tag, length and value in hex, one object to a line, joined by the compiler into one string. 9F36
// carries the ATC 001C, the same value Arpc passes with --atc.
const std::string kVisaTlv =
    "9F0206000000004000"
    "9F0306000000000000"
    "9F1A020124"
    "95058000048000"
    "5F2A020124"
    "9A03191105"
    "9C0101"
    "9F370452BF4585"
    "82021800"
    "9F3602001C"
    "9F100706011203A0B800";
// Keeps what stands before 9F36, so the 9F10 after it goes too. The order of objects above
// matters, and this constant must be defined after kVisaTlv, since it is built from it at
// start-up.
const std::string kNoAtcTlv = kVisaTlv.substr(0, kVisaTlv.find("9F3602"));

// Drives the window to the fault and gives its words for it.
using WindowWords = std::function<std::string(TWorkbench&)>;

// One fault reached by two roads: the arguments for the command line and the function that brings
// the window to the same state. Both must describe the same input, or the texts are not
// comparable.
struct Fault {
    const char* why;
    std::vector<std::string> cli;  // keymint-cli's arguments
    // The table expects 1 for input that is refused and 4 for an ARQC that is well formed but does
    // not verify.
    int status;                    // and its exit status
    WindowWords window;
    // Taken from the core's own functions instead of being typed here. Rewording a text in the
    // core keeps the test passing, while a window or command line with words of its own fails it.
    std::string coreText;  // the one text both show
};

void PrintTo(const Fault& c, std::ostream* os) { *os << c.why; }

// A free function, because the lambdas below are not fixture members. A missing button ends only
// this function: the test is marked failed, yet the caller goes on and reads the message.
void Click(QWidget& tab, const char* button) {
    auto* control = tab.findChild<QPushButton*>(QLatin1String(button));
    ASSERT_NE(control, nullptr) << button;
    control->click();
}

// The DUKPT tab's key, KSN and PIN, and the button pressed.
WindowWords Dukpt(std::string key, std::string ksn, std::string pin, const char* button) {
    // Captured by value, as the function runs long after the parameters are gone. The button stays
    // a bare pointer, so callers must pass a string literal. The tab is looked up inside, since a
    // workbench exists only while a test runs.
    return [=](TWorkbench& bench) {
        TDukptTab& tab = *bench.DukptTab;
        tab.BaseKey->SetText(key);
        tab.KsnField->SetText(ksn);
        tab.Pin->SetText(pin);
        tab.Pan->SetText("4012345678909");
        Click(tab, button);
        return tab.MessageText().toStdString();
    };
}

// A key block pasted into its tab.
WindowWords KeyBlock(std::string block) {
    return [=](TWorkbench& bench) {
        bench.KeyBlockTab->Block->SetText(block);
        // Setting the block is enough, no button is involved. The fault is read from the Form
        // label, not from the message line the other two tabs use.
        return bench.KeyBlockTab->Form->text().toStdString();
    };
}

// The Cryptogram tab filled with the Visa example, one thing changed, and
// the button pressed.
WindowWords Cryptogram(std::function<void(TCryptogramTab&)> change, const char* button) {
    return [=](TWorkbench& bench) {
        TCryptogramTab& tab = *bench.CryptogramTab;
        tab.MasterKey->SetText(kImk);
        tab.Pan->SetText(kPan);
        tab.Version->setCurrentText(QStringLiteral("visa-18"));
        tab.CardData->SetText(kVisaTlv);
        // Runs after the valid example is filled in and before the click, so it overrides just the
        // fields it touches and the rest cannot cause the fault.
        change(tab);
        Click(tab, button);
        return tab.MessageText().toStdString();
    };
}

// Whether the words hold the text, which a message may begin with a
// capital.
bool Holds(const std::string& words, std::string text) {
    // An empty text would be found in any words; the test rules that out before it calls this.
    if (words.find(text) != std::string::npos) return true;
    // Only the first letter may differ, so "counter 000000" also matches "Counter 000000". The
    // cast matters because toupper is undefined for a negative char.
    text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return words.find(text) != std::string::npos;
}

class FaultAgreement : public WorkbenchTabTest, public ::testing::WithParamInterface<Fault> {};

TEST_P(FaultAgreement, WindowAndCommandLineShowTheCoreText) {
    const Fault& c = GetParam();
    // The helpers below ignore whether the core reported a fault. Had it found none, the text
    // could be empty and match everything, so the case must stop here.
    ASSERT_FALSE(c.coreText.empty());
    // The program's own path comes first, then the case's arguments.
    std::vector<std::string> argv{KEYMINT_CLI_PATH};
    argv.insert(argv.end(), c.cli.begin(), c.cli.end());
    const ProcessResult cli = RunProcess(argv);
    EXPECT_EQ(cli.status, c.status);
    EXPECT_TRUE(Holds(cli.err, c.coreText)) << cli.err;
    const std::string window = c.window(*bench);
    EXPECT_TRUE(Holds(window, c.coreText)) << window;
}

// Needs a KSN of valid length, since the text quotes its counter: FFFF9876543210E007FF gives one
// about 0007FF and its 11 one-bits. The result of Parse is not looked at.
std::string CounterText(const std::string& ksnHex, DukptError error) {
    Ksn ksn;
    Ksn::Parse(HexToBytes(ksnHex), ksn);
    return ksn.CounterErrorText(error);
}

std::string BlockProblem(const std::string& block) {
    KeyBlockParts parts;
    std::string problem;
    ReadKeyBlock(block, parts, problem);
    return problem;
}

// Reads the objects as the core does and turns its report into words; the card data itself is not
// used.
std::string CardDataProblem(const std::string& tlv) {
    CardData card;
    CardDataReport report;
    ReadCardData(HexToBytes(tlv), card, report);
    return CardDataFaultText(report);
}

// Only 16 characters stand here, the header alone, so the block ends long before the stated
// length.
const std::string kShortBlock = "B0080P0TE00E0000";  // the length field says 80

// Leaves out the PAN, because one case needs a wrong one; each case adds its own.
std::vector<std::string> Arqc(std::vector<std::string> more) {
    std::vector<std::string> args{"emv", "arqc", "--imk", kImk, "--cvn", "visa-18"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// Leaves out the version, as a CSU goes with visa-18 and an ARC with visa-10. PAN and ATC are the
// example's.
std::vector<std::string> Arpc(std::vector<std::string> more) {
    std::vector<std::string> args{"emv", "arpc", "--imk", kImk, "--pan", kPan, "--atc", "001C"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, FaultAgreement, ::testing::Values(
    Fault{"KSN of 9 bytes", {"dukpt", "keys", "--bdk", kBdk, "--ksn", "FFFF9876543210E000"}, 1,
          Dukpt(kBdk, "FFFF9876543210E000", "", "DeriveDukptKeys"), DukptErrorText(DukptError::KsnLength)},
    Fault{"counter 0", {"dukpt", "keys", "--bdk", kBdk, "--ksn", "FFFF9876543210E00000"}, 1,
          Dukpt(kBdk, "FFFF9876543210E00000", "", "DeriveDukptKeys"),
          CounterText("FFFF9876543210E00000", DukptError::CounterZero)},
    Fault{"counter with eleven one-bits", {"dukpt", "keys", "--bdk", kBdk, "--ksn", "FFFF9876543210E007FF"}, 1,
          Dukpt(kBdk, "FFFF9876543210E007FF", "", "DeriveDukptKeys"),
          CounterText("FFFF9876543210E007FF", DukptError::CounterOneBits)},
    Fault{"no counter after the last", {"dukpt", "next-ksn", "FFFF9876543210FFF800"}, 1,
          Dukpt(kBdk, "FFFF9876543210FFF800", "", "NextKsn"),
          CounterText("FFFF9876543210FFF800", DukptError::CounterPastEnd)},
    Fault{"PIN of 3 digits", {"dukpt", "pin", "encrypt", "--bdk", kBdk, "--ksn", kKsn, "--pan", "4012345678909", "123"}, 1,
          Dukpt(kBdk, kKsn, "123", "DukptEncryptPin"), DukptErrorText(DukptError::PinLength)},
    Fault{"key block shorter than its length field", {"key-block", "inspect", kShortBlock}, 1,
          KeyBlock(kShortBlock), BlockProblem(kShortBlock)},
    Fault{"an ARQC that does not verify", Arqc({"--pan", kPan, "--tlv", kVisaTlv, "--verify", "7A788EA6B8A3E734"}), 4,
          Cryptogram([](TCryptogramTab& t) { t.CardArqc->SetText("7A788EA6B8A3E734"); }, "VerifyArqc"),
          ArqcMismatchText(HexToBytes("7A788EA6B8A3E734"), HexToBytes("7A788EA6B8A3E733"))},
    Fault{"the card's objects without the ATC", Arqc({"--pan", kPan, "--tlv", kNoAtcTlv}), 1,
          Cryptogram([](TCryptogramTab& t) { t.CardData->SetText(kNoAtcTlv); }, "GenerateArqc"),
          CardDataProblem(kNoAtcTlv)},
    Fault{"a PAN of 11 digits", Arqc({"--pan", "12345678901", "--tlv", kVisaTlv}), 1,
          Cryptogram([](TCryptogramTab& t) { t.Pan->SetText("12345678901"); }, "GenerateArqc"),
          EmvKeyFaultText(EmvKeyFault::PanDigits)},
    Fault{"an ATC of 3 bytes", Arqc({"--pan", kPan, "--data", "00", "--atc", "001C00"}), 1,
          Cryptogram([](TCryptogramTab& t) {
              // With this kind the field holds plain data, like --data on the command line, so the
              // ATC comes from its own field and not from a 9F36 object.
              t.DataKind->setCurrentIndex(1);
              t.CardData->SetText("00");
              t.Atc->SetText("001C00");
          }, "GenerateArqc"),
          ByteCount(3) + ", " + EmvKeyFaultText(EmvKeyFault::AtcLength)},
    Fault{"an ARQC of 7 bytes to answer", Arpc({"--cvn", "visa-18", "--arqc", "7A788EA6B8A3E7", "--csu", "00000000"}), 1,
          Cryptogram([](TCryptogramTab& t) {
              // The example's ARQC without its last byte. The CSU has its full four bytes, which
              // leaves the cryptogram's length as the fault.
              t.CardArqc->SetText("7A788EA6B8A3E7");
              t.Csu->SetText("00000000");
          }, "GenerateArpc"),
          CryptogramFaultText(CryptogramFault::CryptogramLength)},
    Fault{"a CSU of 3 bytes", Arpc({"--cvn", "visa-18", "--arqc", "7A788EA6B8A3E733", "--csu", "000000"}), 1,
          Cryptogram([](TCryptogramTab& t) {
              // Here the ARQC is complete and the CSU is one byte short.
              t.CardArqc->SetText("7A788EA6B8A3E733");
              t.Csu->SetText("000000");
          }, "GenerateArpc"),
          CryptogramFaultText(CryptogramFault::CsuLength)},
    Fault{"an ARC of 1 byte", Arpc({"--cvn", "visa-10", "--arqc", "7A788EA6B8A3E733", "--arc", "30"}), 1,
          Cryptogram([](TCryptogramTab& t) {
              // Replaces the visa-18 that Cryptogram has set, since the ARC belongs to the other
              // way of answering.
              t.Version->setCurrentText(QStringLiteral("visa-10"));
              t.CardArqc->SetText("7A788EA6B8A3E733");
              t.Arc->SetText("30");
          }, "GenerateArpc"),
          CryptogramFaultText(CryptogramFault::ArcLength)}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });
// clang-format on

}  // namespace
}  // namespace keymint::testing
