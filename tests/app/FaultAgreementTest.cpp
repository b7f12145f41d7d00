// SPDX-License-Identifier: Apache-2.0
// A fault of a KSN, a key block or a PIN block reads the same in the window
// and on the command line: both show the core's one text for it.

#include <gtest/gtest.h>

#include <QLabel>

#include "app/DukptTab.h"
#include "app/KeyBlockTab.h"
#include "app/StrictField.h"
#include "codecs/UTHHexUtilities.h"
#include "payment/dukpt/Dukpt.h"
#include "payment/keyblock/KeyBlockHeader.h"
#include "tests/app/WorkbenchFixture.h"
#include "tests/cli/ProcessRun.h"

namespace keymint::testing {
namespace {

const std::string kBdk = "0123456789ABCDEFFEDCBA9876543210";
const std::string kKsn = "FFFF9876543210E00001";

struct Fault {
    const char* why;
    std::vector<std::string> cli;  // keymint-cli's arguments
    // What the window is given: the DUKPT tab's key, KSN and PIN and the
    // button pressed; or, with no button, a key block pasted into its tab.
    std::string key, ksn, pin;
    const char* button;
    std::string coreText;  // the one text both show
};

void PrintTo(const Fault& c, std::ostream* os) { *os << c.why; }

class FaultAgreement : public WorkbenchTabTest, public ::testing::WithParamInterface<Fault> {
protected:
    // The window's words for the fault.
    std::string WindowText(const Fault& c) {
        if (c.button == nullptr) {
            bench->KeyBlockTab->Block->SetText(c.cli.back());
            return bench->KeyBlockTab->Form->text().toStdString();
        }
        TDukptTab& tab = *bench->DukptTab;
        tab.BaseKey->SetText(c.key);
        tab.KsnField->SetText(c.ksn);
        tab.Pin->SetText(c.pin);
        tab.Pan->SetText("4012345678909");
        Press(&tab, c.button);
        return MessageOf(tab);
    }
};

TEST_P(FaultAgreement, WindowAndCommandLineShowTheCoreText) {
    const Fault& c = GetParam();
    ASSERT_FALSE(c.coreText.empty());
    std::vector<std::string> argv{KEYMINT_CLI_PATH};
    argv.insert(argv.end(), c.cli.begin(), c.cli.end());
    const ProcessResult cli = RunProcess(argv);
    EXPECT_EQ(cli.status, 1);
    EXPECT_NE(cli.err.find(c.coreText), std::string::npos) << cli.err;
    const std::string window = WindowText(c);
    EXPECT_NE(window.find(c.coreText), std::string::npos) << window;
}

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

const std::string kShortBlock = "B0080P0TE00E0000";  // the length field says 80

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, FaultAgreement, ::testing::Values(
    Fault{"KSN of 9 bytes", {"dukpt", "keys", "--bdk", kBdk, "--ksn", "FFFF9876543210E000"},
          kBdk, "FFFF9876543210E000", "", "DeriveDukptKeys", DukptErrorText(DukptError::KsnLength)},
    Fault{"counter 0", {"dukpt", "keys", "--bdk", kBdk, "--ksn", "FFFF9876543210E00000"},
          kBdk, "FFFF9876543210E00000", "", "DeriveDukptKeys",
          CounterText("FFFF9876543210E00000", DukptError::CounterZero)},
    Fault{"counter with eleven one-bits", {"dukpt", "keys", "--bdk", kBdk, "--ksn", "FFFF9876543210E007FF"},
          kBdk, "FFFF9876543210E007FF", "", "DeriveDukptKeys",
          CounterText("FFFF9876543210E007FF", DukptError::CounterOneBits)},
    Fault{"no counter after the last", {"dukpt", "next-ksn", "FFFF9876543210FFF800"},
          kBdk, "FFFF9876543210FFF800", "", "NextKsn",
          CounterText("FFFF9876543210FFF800", DukptError::CounterPastEnd)},
    Fault{"PIN of 3 digits", {"dukpt", "pin", "encrypt", "--bdk", kBdk, "--ksn", kKsn, "--pan", "4012345678909", "123"},
          kBdk, kKsn, "123", "DukptEncryptPin", DukptErrorText(DukptError::PinLength)},
    Fault{"key block shorter than its length field", {"key-block", "inspect", kShortBlock},
          "", "", "", nullptr, BlockProblem(kShortBlock)}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });
// clang-format on

}  // namespace
}  // namespace keymint::testing
