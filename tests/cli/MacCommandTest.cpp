// SPDX-License-Identifier: Apache-2.0
// keymint-cli mac, in-process. The MACs of "Now is the time for all " with
// padding method 1 are the examples of ISO/IEC 9797-1:1999 Annex B; with
// padding method 2 under a double-length key, from the openssl command line
// (des-ede-cbc, zero IV, -nopad over the text, 80 and seven 00: last block).

#include <gtest/gtest.h>

#include "tests/cli/CommandCases.h"

namespace keymint {
namespace {

using testing::CommandCase;

const std::string kKey = "0123456789ABCDEFFEDCBA9876543210";
const std::string kDesKey = "0123456789ABCDEF";
const std::string kText = "Now is the time for all ";
const std::string kTextHex = "4E6F77206973207468652074696D6520666F7220616C6C20";
const std::string kAlg1 = "70 A3 06 40 CC 76 DD 8B\n";
const std::string kAlg3 = "A1 C7 2E 74 EA 3F A9 B6\n";

TEST(MacCommand, Table) {
    // clang-format off
    testing::RunCommandCases({
        {"algorithm 1, DES key", {"mac", "--algorithm", "1", "--padding", "1", kDesKey, kText}, "", 0, kAlg1, ""},
        {"defaults: algorithm 3, padding 1, 8 bytes", {"mac", kKey, kText}, "", 0, kAlg3, ""},
        {"hex message", {"mac", "--hex", kKey, kTextHex}, "", 0, kAlg3, ""},
        {"message on stdin", {"mac", kKey, "-"}, kText, 0, kAlg3, ""},
        {"message missing: stdin", {"mac", kKey}, kText, 0, kAlg3, ""},
        {"key file on stdin", {"mac", "--key-file", "-", kText}, kKey, 0, kAlg3, ""},
        {"length 4, compact hex", {"mac", "--length", "4", "--format", "hex", kKey, kText}, "", 0, "A1C72E74\n", ""},
        {"algorithm 1, double-length key, padding 2", {"mac", "--algorithm", "1", "--padding", "2", "--format", "hex", kKey, kText}, "", 0, "805036D50BB76107\n", ""},
        {"algorithm 2", {"mac", "--algorithm", "2", kKey, kText}, "", 2, "", "keymint-cli mac: --algorithm takes 1 or 3"},
        {"padding 4", {"mac", "--padding", "4", kKey, kText}, "", 2, "", "keymint-cli mac: --padding takes 1, 2 or 3"},
        {"length 9", {"mac", "--length", "9", kKey, kText}, "", 2, "", "keymint-cli mac: --length takes a number from 4 to 8"},
        {"length 3", {"mac", "--length", "3", kKey, kText}, "", 2, "", "keymint-cli mac: --length takes a number from 4 to 8"},
        {"algorithm 3 with a DES key", {"mac", kDesKey, kText}, "", 1, "", "keymint-cli mac: key: 8 bytes, a double-length key has 16"},
        {"bad hex", {"mac", "--hex", kKey, "41 4G"}, "", 1, "", "keymint-cli mac: message: character 5 ('G') is not a hex digit"},
        {"key and message both on stdin", {"mac", "--key-file", "-"}, kKey, 2, "", "keymint-cli mac: standard input cannot give both the key and the message"},
    }, {kKey, kDesKey});
    // clang-format on
}

// Padding method 3 of an empty message is its length block alone, eight
// zero bytes, which method 1 makes of it too; the other reading adds one
// zero block, which "diagnose --mac" recognises.
TEST(MacCommand, EmptyMessageUnderMethodThreeIsTheLengthBlockAlone) {
    const auto method1 = testing::RunInProcess({"mac", "--padding", "1", kKey, ""});
    const auto method3 = testing::RunInProcess({"mac", "--padding", "3", kKey, ""});
    const auto twoBlocks =
        testing::RunInProcess({"mac", "--padding", "1", "--hex", kKey, std::string(32, '0')});
    ASSERT_EQ(method3.status, 0);
    EXPECT_EQ(method3.out, method1.out);
    EXPECT_NE(method3.out, twoBlocks.out);
    const auto diagnosed = testing::RunInProcess(
        {"diagnose", kKey, "--message", "", "--mac", twoBlocks.out.substr(0, 23)});
    EXPECT_EQ(diagnosed.status, 0) << diagnosed.err;
    EXPECT_EQ(diagnosed.out,
              "matches: Plain key, algorithm 3, padding method 3 with a zero block after the "
              "length block\n");
}

}  // namespace
}  // namespace keymint
