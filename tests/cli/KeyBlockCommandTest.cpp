// SPDX-License-Identifier: Apache-2.0
// keymint-cli key-block, in-process, on the published version B and C
// examples (see tests/payment/keyblock/KeyBlockVectors.h).

#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "tests/cli/CommandCases.h"
#include "tests/payment/keyblock/KeyBlockVectors.h"
#include "tests/support/Environment.h"

namespace keymint {
namespace {

using testing::RunInProcess;

// The tests rely on positions in the vector table: entry 1 is the version B example and entry 2
// the version C one. Reordering the table would break the lengths, check values and messages
// written out below.
const std::string kB = testing::kKeyBlockVectors[1].block;
const std::string kBKbpk = testing::kKeyBlockVectors[1].kbpk;  // KCV F7 BA A8
const std::string kBKey = testing::kKeyBlockVectors[1].key;
const std::string kC = testing::kKeyBlockVectors[2].block;
const std::string kCKbpk = testing::kKeyBlockVectors[2].kbpk;
// A well-formed 16-byte Triple-DES key that protects neither block, so that an unwrap with it gets
// past the length checks and fails at the MAC.
const std::string kOtherKbpk = "0123456789ABCDEFFEDCBA9876543210";  // KCV 08 D7 B4

// Turns each pair of hex digits into one byte, "3F41" into the two bytes 3F 41, to compare with
// --format raw output. It expects an even number of digits; stoi throws where a pair does not
// start with a number.
std::string Raw(const std::string& hex) {
    std::string bytes;
    for (std::size_t i = 0; i < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

TEST(KeyBlockCommand, InspectExplainsTheHeaderWithoutAKey) {
    const auto r = RunInProcess({"key-block", "inspect", kC});
    EXPECT_EQ(r.status, 0) << r.err;
    // The whole text is compared, column spacing included. The sizes add up to the length field:
    // 40 header characters, 48 hex digits for 24 bytes of key data and 8 for the 4-byte MAC make
    // 96. In the KSN, the last five bytes 92 92 80 00 00 hold 19 device bits, hex 49494, above 21
    // counter bits that are all zero.
    EXPECT_EQ(r.out,
              "version                     C               key variant binding, Triple-DES "
              "(TR-31:2010)\n"
              "length                      0096            characters in the whole block\n"
              "key usage                   B0              BDK: base derivation key\n"
              "algorithm                   T               Triple-DES\n"
              "mode of use                 X               derives other keys\n"
              "key version                 12              key version 12\n"
              "exportability               S               sensitive: exportable under an "
              "untrusted key\n"
              "optional blocks             01              1 after the fixed header\n"
              "reserved                    00              reserved, 00 as the standard sets it\n"
              "optional block 1            KS              key set identifier (DUKPT key serial "
              "number)\n"
              "  value                     00604B120F9292800000\n"
              "  key set identifier        00604B120F      identifies the BDK (TDES DUKPT)\n"
              "  device identifier         49494           19 bits\n"
              "  transaction counter       0               21 bits\n"
              "  initial KSN               00604B120F9292800000  the counter bits cleared\n"
              "header length               40 characters   16 fixed, 24 in 1 optional block\n"
              "key data length             24 bytes        3 blocks of 8\n"
              "MAC length                  4 bytes\n"
              "form                        well formed     length field matches; header printable "
              "ASCII; key data and MAC hex\n");
    EXPECT_EQ(r.err, "");
}

TEST(KeyBlockCommand, UnwrapGivesTheKeyAndItsCheckValue) {
    const auto text = RunInProcess({"key-block", "unwrap", "--kbpk", kBKbpk, kB});
    ASSERT_EQ(text.status, 0) << text.err;
    // The search starts at a line end because the header lines come before the MAC line, and stops
    // at the KCV label, so the key's own check value is not compared here.
    EXPECT_NE(text.out.find("\nMAC                         verified        under the KBPK of KCV "
                            "F7 BA A8 (zeros)\n"
                            "key                         3F 41 9E 1C B7 07 94 42 AA 37 47 4C 2E "
                            "FB F8 B8  16 bytes\n"
                            "KCV                         "),
              std::string::npos)
        << text.out;

    // The block argument "-" takes the block from standard input, where the CR LF after it must
    // not count as part of the block.
    const auto json = RunInProcess(
        {"key-block", "unwrap", "--json", "--format", "hex", "--kbpk", kBKbpk, "-"}, kB + "\r\n");
    ASSERT_EQ(json.status, 0) << json.err;
    const auto report = nlohmann::json::parse(json.out);
    EXPECT_EQ(report["key"], kBKey);
    EXPECT_EQ(report["kcv"]["method"], "zeros");
    EXPECT_EQ(report["kbpk_kcv"]["value"], "F7BAA8");
    EXPECT_EQ(report["header"]["key_usage"]["meaning"], "PIN encryption key");
    // Version B carries an 8-byte MAC, against the 4 bytes that the version C example shows above.
    EXPECT_EQ(report["mac_bytes"], 8);

    // Here standard input gives the KBPK, so the block has to be an argument. The output must be
    // the 16 key bytes and nothing more: a line end after them would fail the comparison.
    const auto raw =
        RunInProcess({"key-block", "unwrap", "--format", "raw", "--kbpk-file", "-", kB}, kBKbpk);
    EXPECT_EQ(raw.out, Raw(kBKey));
}

// Each row gives a name, the arguments, standard input, the exit status, the output and the error
// text. Status 4 stands for a MAC that does not verify, 2 for a wrong use of the options or
// arguments, and 1 for a value that is refused. The altered block changes one hex digit of the key
// data (index 50, past the 40 header characters) to another hex digit, so the form stays valid and
// only the MAC can show it. The damaged block comes with the wrong KBPK and still gives 1, which
// shows that the form is checked first.
TEST(KeyBlockCommand, Table) {
    const std::string unwrap = "keymint-cli key-block unwrap: ";
    const std::string wrap = "keymint-cli key-block wrap: ";
    // A complete wrap command except for the key, so the row without a key can use it as it
    // stands.
    const std::vector<std::string> wrapB = {"key-block", "wrap", "--version",   "B",
                                            "--usage",   "P0",   "--algorithm", "T",
                                            "--mode",    "E",    "--kbpk",      kBKbpk};
    // Works on a copy, so no row changes the next one's arguments. Appending can also repeat an
    // option: adding --version D to the B already there gives the "given twice" row.
    const auto withWrap = [&](std::vector<std::string> more) {
        std::vector<std::string> args = wrapB;
        args.insert(args.end(), more.begin(), more.end());
        return args;
    };
    // clang-format off
    testing::RunCommandCases({
        {"another KBPK", {"key-block", "unwrap", "--kbpk", kOtherKbpk, kB}, "", 4, "", unwrap + "the MAC does not verify: either this is not the block's protection key (KBPK KCV 08 D7 B4) or the block was altered"},
        {"an altered block", {"key-block", "unwrap", "--kbpk", kCKbpk, kC.substr(0, 50) + (kC[50] == '0' ? "1" : "0") + kC.substr(51)}, "", 4, "", unwrap + "the MAC does not verify: either this is not the block's protection key (KBPK KCV 2F 0E EA) or the block was altered"},
        {"an AES KBPK for version B", {"key-block", "unwrap", "--kbpk", std::string(64, 'A'), kB}, "", 1, "", unwrap + "version B needs a Triple-DES KBPK of 16 or 24 bytes; an AES KBPK needs version D (this KBPK has 32 bytes)"},
        {"KBPK of no length at all", {"key-block", "unwrap", "--kbpk", kBKbpk.substr(2), kB}, "", 1, "", unwrap + "KBPK: 15 bytes, a KBPK has 8, 16, 24 or 32 bytes"},
        {"no KBPK", {"key-block", "unwrap", kB}, "", 2, "", unwrap + "the KBPK is missing: give --kbpk, --kbpk-file or --kbpk-env"},
        {"KBPK twice", {"key-block", "unwrap", "--kbpk", kBKbpk, "--kbpk-env", "X", kB}, "", 2, "", unwrap + "give the KBPK once: --kbpk, --kbpk-file or --kbpk-env"},
        {"KBPK and block both on stdin", {"key-block", "unwrap", "--kbpk", "-"}, kBKbpk, 2, "", unwrap + "standard input cannot give both the KBPK and the block"},
        {"expected KCV matches", {"key-block", "unwrap", "--kbpk", kBKbpk, "--expect-kcv", "F7BA", "--format", "raw", kB}, "", 0, Raw(kBKey), ""},
        {"expected KCV differs", {"key-block", "unwrap", "--kbpk", kBKbpk, "--expect-kcv", "08D7B4", kB}, "", 1, "", unwrap + "KBPK: KCV mismatch: expected 08 D7 B4, computed F7 BA A8"},
        {"expected KCV longer than a block", {"key-block", "unwrap", "--kbpk", kBKbpk, "--expect-kcv", "F7BAA8FFFFFFFFFFFF", kB}, "", 1, "", unwrap + "--expect-kcv: 9 bytes, a key check value has 1 to 8"},
        {"a damaged block, before the KBPK is tried", {"key-block", "unwrap", "--kbpk", kOtherKbpk, "B0096" + kB.substr(5)}, "", 1, "", unwrap + "the length field says 96 characters, but the block has 80"},
        {"JSON of raw bytes", {"key-block", "unwrap", "--json", "--format", "raw", "--kbpk", kBKbpk, kB}, "", 2, "", unwrap + "--json needs a text --format: spaced, hex or base64"},
        {"inspect a block with a line break inside", {"key-block", "inspect", kB.substr(0, 10) + "\n" + kB.substr(11)}, "", 1, "", "keymint-cli key-block inspect: header character 11 is byte 0A, not printable ASCII as a header must be"},
        {"inspect too long on stdin", {"key-block", "inspect"}, std::string(10002, 'A'), 1, "", "keymint-cli key-block inspect: block: more than 9999 characters on standard input, longer than any key block"},
        {"no subcommand", {"key-block"}, "", 2, "", "keymint-cli key-block: the first argument is inspect, unwrap or wrap"},
        {"wrap without --mode", {"key-block", "wrap", "--version", "B", "--usage", "P0", "--algorithm", "T", "--kbpk", kBKbpk, kBKey}, "", 2, "", wrap + "--mode is missing"},
        {"wrap with a version of two letters", {"key-block", "wrap", "--version", "BB", "--usage", "P0", "--algorithm", "T", "--mode", "E", "--kbpk", kBKbpk, kBKey}, "", 1, "", wrap + "--version takes A, B, C or D"},
        {"wrap with --version twice", withWrap({"--version", "D"}), "", 2, "", "keymint-cli key-block wrap: option --version given twice"},
        {"wrap under a single-DES KBPK", {"key-block", "wrap", "--version", "B", "--usage", "P0", "--algorithm", "T", "--mode", "E", "--kbpk", "0123456789ABCDEF", kBKey}, "", 1, "", wrap + "version B needs a Triple-DES KBPK of 16 or 24 bytes; an AES KBPK needs version D (this KBPK has 8 bytes)"},
        {"wrap with an --opt without ID", withWrap({"--opt", "=1", kBKey}), "", 1, "", wrap + "--opt takes ID=VALUE with a two-character ID"},
        {"wrap with PB given", withWrap({"--opt", "PB=00", kBKey}), "", 1, "", wrap + "optional block PB: wrap adds the padding block itself when needed"},
        {"wrap with --opt last and no value", withWrap({kBKey, "--opt"}), "", 2, "", wrap + "--opt needs a value"},
        {"wrap masking less than the key", withWrap({"--mask-length", "8", kBKey}), "", 1, "", wrap + "mask length: 8 bytes, shorter than the key's 16"},
        {"wrap with a mask that is no number", withWrap({"--mask-length", "16x", kBKey}), "", 1, "", wrap + "--mask-length takes a number of bytes, 1 to 9999"},
        {"wrap a key that is not hex", withWrap({kBKey.substr(0, 30) + "XY"}), "", 1, "", wrap + "key: character 31 ('X') is not a hex digit"},
        {"wrap without a key", wrapB, "", 2, "", wrap + "missing argument"},
        {"wrap with KBPK and key on stdin", {"key-block", "wrap", "--version", "B", "--usage", "P0", "--algorithm", "T", "--mode", "E", "--kbpk-file", "-", "-"}, kBKbpk, 2, "", wrap + "standard input cannot give both the KBPK and the key"},
    }, {kBKbpk, kCKbpk, kOtherKbpk, kBKey, "3F 41 9E"});
    // clang-format on
}

// A wrapped block opens again with its key; --opt may stand many times and
// keeps its order; --kc and --kp carry the check values.
TEST(KeyBlockCommand, WrapThenUnwrap) {
    // One variable serves as both the KBPK and the key to wrap, so the block holds its own
    // protection key and the KC and KP check values must be equal.
    testing::SetEnvironment("KEYMINT_TEST_KBPK", kBKbpk);
    const auto wrapped = RunInProcess({"key-block",
                                       "wrap",
                                       "--version",
                                       "B",
                                       "--usage",
                                       "K0",
                                       "--algorithm",
                                       "T",
                                       "--mode",
                                       "B",
                                       "--exportability",
                                       "N",
                                       "--key-version",
                                       "07",
                                       "--opt",
                                       "KS=00604B120F9292800000",
                                       "--opt=LB=terminal",
                                       "--kc",
                                       "--kp",
                                       "--kbpk-env",
                                       "KEYMINT_TEST_KBPK",
                                       "--key-env",
                                       "KEYMINT_TEST_KBPK"});
    // Removed before the first assertion, because a failing ASSERT returns at once and would leave
    // the variable set for later tests.
    testing::UnsetEnvironment("KEYMINT_TEST_KBPK");
    ASSERT_EQ(wrapped.status, 0) << wrapped.err;
    // Drops the line end that follows the block.
    const std::string block = wrapped.out.substr(0, wrapped.out.size() - 1);
    // After the version and length come usage K0, algorithm T, mode B, key version 07,
    // exportability N, a count of 05 and the reserved 00. Only four optional blocks were asked
    // for; the fifth is the padding block that wrap adds itself, since 16 fixed and 60 optional
    // characters make 76, which is not a multiple of the 8-byte cipher block.
    EXPECT_EQ(block.substr(5, 11), "K0TB07N0500");
    // A 16-byte Triple-DES key is padded as a 24-byte one by default.
    EXPECT_EQ(block.substr(16, 60), "KS1800604B120F9292800000LB0CterminalKC0C00F7BAA8KP0C00F7BAA8");

    // The KBPK is given directly this time, so the block must open with the key itself, however
    // wrap came by it.
    const auto unwrapped =
        RunInProcess({"key-block", "unwrap", "--json", "--format", "hex", "--kbpk", kBKbpk, block});
    ASSERT_EQ(unwrapped.status, 0) << unwrapped.err;
    const auto report = nlohmann::json::parse(unwrapped.out);
    EXPECT_EQ(report["key"], kBKbpk);
    // The 2-byte key length and the key padded to 24 bytes make 26, which rounds up to 32 in
    // 8-byte blocks. Without the masking, 2 + 16 would need just 24, so this also pins the default
    // padding.
    EXPECT_EQ(report["key_data_bytes"], 32);
    // Index 1 is the second --opt, which shows that the order is kept. It was given as
    // --opt=LB=terminal, so the option ends at the first equals sign and the ID at the second.
    EXPECT_EQ(report["header"]["optional_block_list"][1]["value"], "terminal");

    const auto json = RunInProcess({"key-block", "wrap", "--version", "D", "--usage", "P0",
                                    "--algorithm", "A", "--mode", "E", "--mask-length", "16",
                                    "--json", "--kbpk", std::string(64, 'A'), kBKey});
    ASSERT_EQ(json.status, 0) << json.err;
    const auto wrapReport = nlohmann::json::parse(json.out);
    EXPECT_EQ(wrapReport["kcv"]["method"], "cmac");
    // With a mask length of 16 the key gets no extra padding: 2 + 16 bytes round up to 32 in AES
    // blocks, or 64 hex digits. With the 16 header characters and 32 digits of a 16-byte MAC that
    // makes 112.
    EXPECT_EQ(wrapReport["block"].get<std::string>().size(), 112u);
}

TEST(KeyBlockCommand, WrapWarnsOfAKeyLengthItsAlgorithmDoesNotHave) {
    // The added 00 makes a 17-byte key, a length that AES does not have.
    const auto r =
        RunInProcess({"key-block", "wrap", "--version", "B", "--usage", "D0", "--algorithm", "A",
                      "--mode", "B", "--kbpk", kBKbpk, kBKey + "00"});
    // An odd key length is no failure: the status stays 0 and the warning goes to the error
    // stream, apart from the block. The exact comparison also rules out a second message.
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err,
              "keymint-cli key-block wrap: warning: key: 17 bytes, but an AES key has 16, 24 or 32 "
              "(wrapped all the same)\n");
}

}  // namespace
}  // namespace keymint
