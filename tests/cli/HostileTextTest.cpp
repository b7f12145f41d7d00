// SPDX-License-Identifier: Apache-2.0
// Outside text that a message quotes (a received key block's fields, a KSN,
// a file or variable name, an option) never puts a control code on the
// terminal: whatever a run prints holds printable ASCII and line ends only.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/RunInProcess.h"

namespace keymint {
namespace {

using testing::RunInProcess;

// Clears the screen and homes the cursor on a terminal; E9 is Latin-1 "é".
const std::string kEscape = "\x1B[2J\x1B[1H";
const std::string kHigh = "\xE9\x9B";
const std::string kKbpk = "DD7515F2BFC17F85CE48F3CA25CB21F6";
const std::string kKey = "3F419E1CB7079442AA37474C2EFBF8B8";
const std::string kMacAndData(56, '0');

std::vector<std::string> Wrap(const std::string& option, const std::string& value) {
    std::vector<std::string> args = {"key-block", "wrap",   "--version", "B",      "--usage",
                                     "P0",        "--mode", "E",         "--kbpk", kKbpk};
    args.insert(args.end(), {"--algorithm", "T", option, value, kKey});
    return args;
}

// The first byte outside printable ASCII, line ends aside, or npos.
std::size_t FirstUnprintable(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c != '\n' && (c < 0x20 || c > 0x7E)) return i;
    }
    return std::string::npos;
}

TEST(HostileText, MessagesShowOutsideTextAsPrintableAscii) {
    const struct {
        const char* what;
        std::vector<std::string> args;
    } cases[] = {
        {"a block's extended length",
         {"key-block", "inspect", "B0080P0TE00E0100LB00" + kEscape + "00" + kMacAndData}},
        {"the same, unwrapped",
         {"key-block", "unwrap", "--kbpk", kKbpk,
          "B0080P0TE00E0100LB00" + kEscape + "00" + kMacAndData}},
        {"an optional block's ID",
         {"key-block", "inspect", "B0080P0TE00E0100" + kHigh + "08ABCD" + kMacAndData}},
        {"an optional block's length field",
         {"key-block", "inspect", "B0080P0TE00E0100KS" + kEscape + kMacAndData}},
        {"the length of the extended length",
         {"key-block", "inspect", "B0080P0TE00E0100KS00" + kEscape + kMacAndData}},
        {"the version", {"key-block", "inspect", kEscape + "0080P0TE00E0000" + kMacAndData}},
        {"the length field", {"key-block", "inspect", "B00" + kHigh + "P0TE00E0000" + kMacAndData}},
        {"the optional-block count",
         {"key-block", "inspect", "B0080P0TE00E" + kHigh + "00" + kMacAndData}},
        {"a wrap field", Wrap("--exportability", kEscape)},
        {"a wrap version", Wrap("--version", kHigh)},
        {"a wrap optional block's ID", Wrap("--opt", kEscape + "=AB")},
        {"a wrap optional block's value", Wrap("--opt", "KS=" + kEscape)},
        {"a KSN", {"dukpt", "keys", "--bdk", kKbpk, "--ksn", "FFFF" + kEscape}},
        {"an unknown option", {"kcv", "--" + kEscape, "0123456789ABCDEF"}},
        {"a key file's name", {"kcv", "--key-file", "none" + kEscape}},
        {"a key variable's name", {"kcv", "--key-env", "NONE" + kEscape}},
        {"emv ca-keys's key file", {"emv", "ca-keys", "--ca-keys", "no" + kEscape + "such"}},
        {"emv oda's key file",
         {"emv", "oda", "--ca-keys", "no" + kHigh, "--tlv", "4F05A000000999"}},
        {"des-file's INPUT",
         {"des-file", "encrypt", "-q", "--mode", "ecb", "--key", "0123456789ABCDEF",
          "/nonexistent/" + kEscape, "out"}},
        {"des-file's OUTPUT",
         {"des-file", "encrypt", "-q", "--mode", "ecb", "--key", "0123456789ABCDEF", "/dev/null",
          "/nonexistent/" + kHigh + "/out"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = RunInProcess(c.args);
        EXPECT_NE(r.status, 0);
        EXPECT_FALSE(r.err.empty());
        EXPECT_EQ(FirstUnprintable(r.err), std::string::npos) << r.err;
        EXPECT_EQ(FirstUnprintable(r.out), std::string::npos) << r.out;
    }
}

// A backslash is shown doubled, so that a literal "\x1B" in a name never
// reads as the escape byte that is shown so.
TEST(HostileText, ABackslashIsShownDoubled) {
    const auto literal = RunInProcess({"kcv", "--key-file", "none\\x1B"});
    const auto escape = RunInProcess({"kcv", "--key-file", "none\x1B"});
    EXPECT_NE(literal.err.find("key file none\\\\x1B:"), std::string::npos) << literal.err;
    EXPECT_NE(escape.err.find("key file none\\x1B:"), std::string::npos) << escape.err;
}

// A message quotes at most 256 bytes of outside text or data and counts
// the rest: a 9A of 61000 bytes once made a line of 183 KB.
TEST(HostileText, AMessageQuotesABoundedPieceAndCountsTheRest) {
    const std::string longDate = "9A83" + std::string("00EE48") + std::string(2 * 61000, 'A');
    const struct {
        const char* what;
        std::vector<std::string> args;
        const char* more;
    } cases[] = {
        {"a long 9A", {"emv", "oda", "--method", "dda", "--tlv", longDate}, "(60744 more bytes)"},
        {"a long unknown option", {"kcv", "--" + std::string(60000, 'x')}, "(59746 more bytes)"},
        {"a long key file name",
         {"emv", "ca-keys", "--ca-keys", std::string(5000, 'n')},
         "(4744 more bytes)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = RunInProcess(c.args);
        EXPECT_NE(r.status, 0);
        EXPECT_NE(r.err.find(c.more), std::string::npos) << r.err.substr(0, 300);
        std::istringstream lines(r.err);
        for (std::string line; std::getline(lines, line);) EXPECT_LT(line.size(), 1200u);
    }
}

}  // namespace
}  // namespace keymint
