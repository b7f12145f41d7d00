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
        {"algorithm 2", {"mac", "--algorithm", "2", kKey, kText}, "", 2, "", "keymint-cli mac: --algorithm takes 1, 3 or cmac"},
        {"padding 4", {"mac", "--padding", "4", kKey, kText}, "", 2, "", "keymint-cli mac: --padding takes 1, 2 or 3"},
        {"length 9", {"mac", "--length", "9", kKey, kText}, "", 2, "", "keymint-cli mac: --length takes a number from 4 to 8"},
        {"length 3", {"mac", "--length", "3", kKey, kText}, "", 2, "", "keymint-cli mac: --length takes a number from 4 to 8"},
        {"algorithm 3 with a DES key", {"mac", kDesKey, kText}, "", 1, "", "keymint-cli mac: key: 8 bytes, a double-length key has 16"},
        {"bad hex", {"mac", "--hex", kKey, "41 4G"}, "", 1, "", "keymint-cli mac: message: character 5 ('G') is not a hex digit"},
        {"key and message both on stdin", {"mac", "--key-file", "-"}, kKey, 2, "", "keymint-cli mac: standard input cannot give both the key and the message"},
    }, {kKey, kDesKey});
    // clang-format on
}

// CMAC: RFC 4493 example 2 (AES-128) and SP 800-38B D.4 example 14
// (three-key TDEA); algorithm 1 under a three-key key from the openssl
// command line (des-ede3-cbc, zero IV, -nopad, the last block).
TEST(MacCommand, CmacAndThreeKeyTable) {
    const std::string aesKey = "2b7e151628aed2a6abf7158809cf4f3c";
    const std::string tdeaKey = "8aa83bf8cbda10620bc1bf19fbb6cd58bc313d4a371ca8b5";
    const std::string three = kKey + "0011223344556677";
    // clang-format off
    testing::RunCommandCases({
        {"AES CMAC, the whole block", {"mac", "--algorithm", "cmac", "--key-type", "aes", "--hex", "--format", "hex", aesKey, "6bc1bee22e409f96e93d7e117393172a"}, "", 0,
         "070A16B46B4D4144F79BDD9DD04A287C\n", ""},
        {"AES CMAC, 4 bytes", {"mac", "--algorithm", "cmac", "--key-type", "aes", "--length", "4", "--hex", aesKey, "6bc1bee22e409f96e93d7e117393172a"}, "", 0,
         "07 0A 16 B4\n", ""},
        {"three-key CMAC", {"mac", "--algorithm", "cmac", "--hex", tdeaKey, "6bc1bee22e409f96"}, "", 0, "8E 8F 29 31 36 28 37 97\n", ""},
        {"algorithm 1, three-key", {"mac", "--algorithm", "1", three, kText}, "", 0, "1A 9B 83 25 88 30 BC 09\n", ""},
        {"CMAC with a DES key", {"mac", "--algorithm", "cmac", kDesKey, kText}, "", 1, "", "keymint-cli mac: key: CMAC takes a Triple-DES or AES key, not DES"},
        {"algorithm 1 with AES", {"mac", "--algorithm", "1", "--key-type", "aes", kKey, kText}, "", 1, "",
         "keymint-cli mac: key: algorithm 1 takes a DES or Triple-DES key, not AES"},
        {"algorithm 3 with a three-key key", {"mac", three, kText}, "", 1, "", "keymint-cli mac: key: 24 bytes, a double-length key has 16"},
        {"algorithm 3 named AES", {"mac", "--key-type", "aes", kKey, kText}, "", 2, "", "keymint-cli mac: --key-type: algorithm 3 takes a Triple-DES key"},
        {"CMAC takes no padding", {"mac", "--algorithm", "cmac", "--padding", "2", kKey, kText}, "", 2, "", "keymint-cli mac: --padding: CMAC pads its own way and takes none"},
        {"CMAC length 17", {"mac", "--algorithm", "cmac", "--length", "17", kKey, kText}, "", 2, "", "keymint-cli mac: --length takes a number from 4 to 16 for CMAC"},
        {"Triple-DES CMAC length 9", {"mac", "--algorithm", "cmac", "--length", "9", kKey, kText}, "", 1, "",
         "keymint-cli mac: --length 9: a CMAC under a tdes key has at most 8 bytes"},
    }, {aesKey, tdeaKey, three, kDesKey});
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
