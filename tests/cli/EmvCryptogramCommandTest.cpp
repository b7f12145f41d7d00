// SPDX-License-Identifier: Apache-2.0
// keymint-cli emv udk, session-key, arqc, arpc and diagnose, in-process, on
// the published values of issue 31 and the faults each option can have.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/cli/CommandCases.h"
#include "tests/support/Environment.h"

namespace keymint {
namespace {

using testing::RunCommandCases;
using testing::RunInProcess;

// With PAN 5413339000006165 and PSN 00 this key derives kEmvcoUdk, so the two constants have to
// change together.
const std::string kEmvcoImk = "9E15204313F7318ACB79B90BD986AD29";
// Serves both as the expected result of the UDK rows and as the --mk input of rows that start from
// the card's key and so need no PAN.
const std::string kEmvcoUdk = "08DF34253220A720EFF2C1343852E63D";
// The key of the Visa example. Its KCV, 08 D7 B4, is written out in the --expect-kcv cases below
// and must follow any change here.
const std::string kImk = "0123456789ABCDEFFEDCBA9876543210";

// The Visa CVN 18 example of issue 31 as the card's objects, in the order a
// terminal lists them, and as the data they make.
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
// The values of kVisaTlv in order, without tags and lengths: 29 bytes up to the unpredictable
// number, then 2 of 82, 2 of 9F36 and 7 of 9F10, 40 in all. The literal breaks inside a byte,
// between the 5 and the 2 of 52BF4585, so neither half is usable alone.
const std::string kVisaData =
    "000000004000000000000000012480000480000124191105015"
    "2BF45851800001C06011203A0B800";

// Takes its list by value, so the caller's copy stays as it was. The subcommand has to be the
// first element passed in, because only the group name is put before it.
std::vector<std::string> Emv(std::vector<std::string> args) {
    args.insert(args.begin(), "emv");
    return args;
}

// The ARQC 7A788EA6B8A3E733 ties the rows together: it is made from objects under visa-18, made
// from finished data under visa-22, verified, used as input for the ARPC, and traced back by
// diagnose. visa-18 and visa-22 agree because they share one recipe, as the diagnose rows spell
// out. A failed --verify has its own status, 4, and leaves stdout empty, while diagnose without a
// match ends with 1. A wrong --psn does not stop diagnose: given 01, it still finds the match
// under PSN 00.
TEST(EmvCryptogramCommand, PublishedValues) {
    // The PAN has 16 digits, for which options A and B derive the same key. That is why diagnose
    // reports "option A = B for this PAN" and cannot tell them apart.
    const std::vector<std::string> visa{"--imk", kImk, "--pan", "1234567890123456"};
    // Appends the key and PAN after the row's own arguments, so that the subcommand stays in front
    // for Emv to prefix.
    auto with = [&](std::vector<std::string> args, const std::vector<std::string>& more) {
        args.insert(args.end(), more.begin(), more.end());
        return Emv(args);
    };
    // clang-format off
    RunCommandCases({
        {"UDK, option A (EMVCo)", Emv({"udk", "--imk", kEmvcoImk, "--pan", "5413339000006165"}), "", 0, "08 DF 34 25 32 20 A7 20 EF F2 C1 34 38 52 E6 3D\n", ""},
        {"UDK, IMK from stdin, compact", Emv({"udk", "--imk", "-", "--pan", "5413339000006165", "--psn", "00", "--format", "hex"}), kEmvcoImk, 0, "08DF34253220A720EFF2C1343852E63D\n", ""},
        {"common session key (EMVCo)", Emv({"session-key", "--mk", kEmvcoUdk, "--atc", "3456"}), "", 0, "18 20 25 BA 4F AB 32 F5 A6 3A 1B A5 E6 84 5D 4E\n", ""},
        {"Visa CVN 18 ARQC from objects", with({"arqc", "--cvn", "visa-18", "--tlv", kVisaTlv}, visa), "", 0, "7A 78 8E A6 B8 A3 E7 33\n", ""},
        {"Visa CVN 18 ARQC from data", with({"arqc", "--cvn", "visa-22", "--data", kVisaData, "--atc", "001C"}, visa), "", 0, "7A 78 8E A6 B8 A3 E7 33\n", ""},
        {"the ARQC verifies", with({"arqc", "--cvn", "visa-18", "--tlv", kVisaTlv, "--verify", "7A788EA6B8A3E733"}, visa), "", 0, "7A 78 8E A6 B8 A3 E7 33\n", ""},
        {"the ARQC does not verify", with({"arqc", "--cvn", "visa-10", "--tlv", kVisaTlv, "--verify", "7A788EA6B8A3E733"}, visa), "", 4, "", "keymint-cli emv arqc: the ARQC does not verify: expected 7A 78 8E A6 B8 A3 E7 33, computed AE 00 5B 9F 9E F6 1D 28"},
        {"ARPC method 2", with({"arpc", "--cvn", "visa-18", "--atc", "001C", "--arqc", "7A788EA6B8A3E733", "--csu", "00000000"}, visa), "", 0, "9A F5 14 C1\n", ""},
        {"which recipe", with({"diagnose", "--tlv", kVisaTlv, "--arqc", "7A788EA6B8A3E733"}, visa), "", 0, "made by: visa-18 and visa-22 (option A = B for this PAN, PSN 00, common session key, padding 2, the whole 9F10)\n", ""},
        {"which recipe, PSN 01 given", with({"diagnose", "--tlv", kVisaTlv, "--arqc", "7A788EA6B8A3E733", "--psn", "01"}, visa), "", 0, "made by: visa-18 and visa-22 (option A = B for this PAN, PSN 00, common session key, padding 2, the whole 9F10)\n", ""},
        {"no recipe", with({"diagnose", "--tlv", kVisaTlv, "--arqc", "7A788EA6B8A3E734"}, visa), "", 1, "", "keymint-cli emv diagnose: none of the 20 recipes tried made it"},
    }, {kImk, kEmvcoImk});
    // clang-format on
}

// The order of steps matters: the first run has to find the variable unset and fail with 1, and
// only then is it set for the run whose output is compared. A KEYMINT_TEST_IMK already present in
// the environment would break the first expectation.
TEST(EmvCryptogramCommand, Explain) {
    const auto r =
        RunInProcess(Emv({"arqc", "--imk-env", "KEYMINT_TEST_IMK", "--pan", "1234567890123456",
                          "--cvn", "visa-18", "--tlv", kVisaTlv, "--explain", "--format", "hex"}));
    EXPECT_EQ(r.status, 1) << "the variable is not set yet";
    // Stops the test here if the variable cannot be set, since the second run would then fail for
    // want of a key and hide the real cause.
    ASSERT_TRUE(testing::SetEnvironment("KEYMINT_TEST_IMK", kImk));
    // --expect-kcv gives the true check value of kImk, so this run also covers the accepting side;
    // the Faults table has the mismatch.
    const auto s = RunInProcess(Emv({"arqc", "--imk-env", "KEYMINT_TEST_IMK", "--pan",
                                     "1234567890123456", "--cvn", "visa-18", "--tlv", kVisaTlv,
                                     "--explain", "--format", "hex", "--expect-kcv", "08D7B4"}));
    // The command runs inside the test process, so the variable would stay visible to later tests.
    // It is removed before the expectations.
    testing::UnsetEnvironment("KEYMINT_TEST_IMK");
    EXPECT_EQ(s.status, 0) << s.err;
    // Each intermediate value can be followed by hand. R is the ATC 001C filled up with zeros to 8
    // bytes. The data is 40 bytes, already a multiple of 8, yet padding method 2 always adds its
    // 80, so a whole block 80 00 00 00 00 00 00 00 follows and the MAC runs over 48 bytes. Both
    // padded and unpadded lines use kVisaData, so the block is the only difference between them.
    EXPECT_EQ(s.out,
              "version: visa-18: option B, common session key, padding 2, the whole 9F10; ARPC "
              "method 2 under the session key\n"
              "UDK KCV: BAB02F (option B, the same as A for a PAN of 16 digits or fewer, PSN 00; "
              "zeros)\n"
              "session key R: 001C000000000000\n"
              "session key KCV: 22C810 (common session key; zeros; the key as derived, parity not "
              "adjusted)\n"
              "data: " +
                  kVisaData +
                  "\n"
                  "padded data: " +
                  kVisaData +
                  "8000000000000000 (padding method 2, 80 00 ..)\n"
                  "method: ISO/IEC 9797-1 algorithm 3 (retail MAC) under the session key\n"
                  "ARQC: 7A788EA6B8A3E733\n");
}

// A failed --verify still writes its JSON to stdout, with verified false beside status 4, whereas
// the text form prints nothing there. A caller can therefore read the computed values after a
// mismatch.
TEST(EmvCryptogramCommand, Json) {
    // The all-zero --verify value is there to mismatch. Since --data carries no tags, the ATC and
    // UN have to be given as options of their own.
    const auto r = RunInProcess(
        Emv({"arqc", "--mk", kEmvcoUdk, "--cvn", "mc-16", "--data", "00", "--atc", "3456", "--un",
             "01020304", "--verify", "0000000000000000", "--json", "--format", "hex"}));
    EXPECT_EQ(r.status, 4);
    const auto json = nlohmann::json::parse(r.out);
    EXPECT_EQ(json["version"], "mc-16");
    // For mc-16, R is the ATC, two zero bytes, then the UN: 3456, 0000, 01020304. The common
    // method used by visa-18 has zeros in place of the UN.
    EXPECT_EQ(json["r"], "3456000001020304");
    // Padding method 2 on the single byte 00: an 80 follows, then six zeros up to 8 bytes. Method
    // 1 would give eight zeros, so this value tells the two apart.
    EXPECT_EQ(json["padded_data"], "0080000000000000");
    EXPECT_EQ(json["kcv_method"], "zeros");
    EXPECT_EQ(json["verified"], false);
    // Only the presence of these fields is checked; their values are not pinned here.
    for (const char* field : {"udk_kcv", "session_key_kcv", "data", "cryptogram"})
        EXPECT_TRUE(json.contains(field)) << field;

    // Without --format the JSON strings use the spaced form, so the same key reads differently
    // here from kEmvcoUdk.
    const auto u = RunInProcess(Emv({"udk", "--imk", kEmvcoImk, "--pan", "5413339000006165",
                                     "--json", "--kcv-method", "cmac"}));
    const auto udk = nlohmann::json::parse(u.out);
    EXPECT_EQ(udk["udk"], "08 DF 34 25 32 20 A7 20 EF F2 C1 34 38 52 E6 3D");
    EXPECT_EQ(udk["kcv_method"], "cmac");
    // Eight characters are three bytes in spaced form, as in "08 D7 B4": the CMAC method keeps the
    // usual length of the check value.
    EXPECT_EQ(udk["udk_kcv"].get<std::string>().size(), 8U);
}

// Status 1 marks a value that is malformed or does not fit, 2 a combination of options that makes
// no sense; the few rows with 0 mark what must stay accepted beside a similar fault. The emv2000
// rule comes from the ATC's 2 bytes: the tree needs 65536 leaves, which is 2 to the 16th or 4 to
// the 8th, so branch 2 with height 8 reaches only 256. For mc-17, the CVR takes bytes 3 to 8 of
// 9F10 and the counters 11 to 18, hence 18 bytes against the 7 given.
TEST(EmvCryptogramCommand, Faults) {
    const std::vector<std::string> imk{"--imk", kImk, "--pan", "1234567890123456"};
    // Presets --cvn visa-18 and, unless withKey is false, the IMK and PAN. A row that needs
    // another version has to build its arguments with Emv directly, because a second --cvn is
    // refused as given twice before its value matters. Rows about the key itself pass false and
    // bring their own, or none.
    auto arqc = [&](std::vector<std::string> more, bool withKey = true) {
        std::vector<std::string> args{"arqc", "--cvn", "visa-18"};
        if (withKey) args.insert(args.end(), imk.begin(), imk.end());
        args.insert(args.end(), more.begin(), more.end());
        return Emv(args);
    };
    // Cuts the list at the ATC, which also drops the 9F10 after it; the message still names only
    // 9F36. Other rows edit kVisaTlv by position too. substr(8) skips 9F0206 and one value byte,
    // so that 9F0205 fits the 5 left. The split at 80 digits falls between 9A and 9C: 40 bytes (28
    // hex) go into template 77 and the other 29 (1D hex) into 70. Reordering or resizing the
    // objects means redoing these numbers.
    const std::string tlvNoAtc = kVisaTlv.substr(0, kVisaTlv.find("9F3602"));
    // clang-format off
    RunCommandCases({
        {"PAN of 11 digits", Emv({"udk", "--imk", kImk, "--pan", "12345678901"}), "", 1, "", "keymint-cli emv udk: --pan: 11 digits, a PAN has 12 to 19 digits"},
        {"PAN not digits", Emv({"udk", "--imk", kImk, "--pan", "1234567890123x"}), "", 1, "", "keymint-cli emv udk: --pan: not all digits, a PAN has 12 to 19 digits"},
        {"PSN of 3 digits", Emv({"udk", "--imk", kImk, "--pan", "1234567890123", "--psn", "001"}), "", 1, "", "keymint-cli emv udk: --psn: a PAN sequence number has 2 digits"},
        {"IMK of 8 bytes", Emv({"udk", "--imk", "0123456789ABCDEF", "--pan", "1234567890123"}), "", 1, "", "keymint-cli emv udk: IMK: 8 bytes, a double-length key has 16"},
        {"IMK's KCV", Emv({"udk", "--imk", kImk, "--pan", "1234567890123", "--expect-kcv", "000000"}), "", 1, "", "keymint-cli emv udk: IMK: KCV mismatch: expected 00 00 00, computed 08 D7 B4"},
        {"no PAN", Emv({"udk", "--imk", kImk}), "", 2, "", "keymint-cli emv udk: the IMK needs the card's --pan PAN"},
        {"ATC of 3 bytes", Emv({"session-key", "--mk", kEmvcoUdk, "--atc", "001C00"}), "", 1, "", "keymint-cli emv session-key: --atc: 3 bytes, an ATC has 2 bytes"},
        {"UN of 3 bytes", Emv({"session-key", "--mk", kEmvcoUdk, "--atc", "001C", "--method", "mastercard", "--un", "010203"}), "", 1, "", "keymint-cli emv session-key: --un: 3 bytes, an unpredictable number has 4 bytes"},
        {"Mastercard without UN", Emv({"session-key", "--mk", kEmvcoUdk, "--atc", "001C", "--method", "mastercard"}), "", 2, "", "keymint-cli emv session-key: --un HEX goes with --method mastercard, and only there"},
        {"a tree too low", Emv({"session-key", "--mk", kEmvcoUdk, "--atc", "001C", "--method", "emv2000", "--branch", "2", "--height", "8"}), "", 1, "", "keymint-cli emv session-key: --height: the tree's height must reach every ATC (at least 16 with branch 2, 8 with branch 4) and be at most 32"},
        {"tree options without the tree", Emv({"session-key", "--mk", kEmvcoUdk, "--atc", "001C", "--branch", "2"}), "", 2, "", "keymint-cli emv session-key: --branch, --height and --iv go with --method emv2000"},
        {"card key of 24 bytes", Emv({"session-key", "--mk", kImk + "0123456789ABCDEF", "--atc", "001C"}), "", 1, "", "keymint-cli emv session-key: card master key: 24 bytes, a double-length key has 16"},
        {"a missing tag", arqc({"--tlv", tlvNoAtc}), "", 1, "", "keymint-cli emv arqc: --tlv: missing tag 9F36 (Application Transaction Counter (ATC))"},
        {"a tag of the wrong length", arqc({"--tlv", kVisaTlv + "9F360100"}), "", 1, "", "keymint-cli emv arqc: --tlv: tag 9F36 (Application Transaction Counter (ATC)) has two different values"},
        {"a tag of the wrong length", arqc({"--tlv", "9F0205" + kVisaTlv.substr(6 + 2)}), "", 1, "", "keymint-cli emv arqc: --tlv: tag 9F02 (Amount, Authorised (Numeric)) has 5 bytes, not 6"},
        {"9F10 short for mc-17", Emv({"arqc", "--cvn", "mc-17", "--imk", kImk, "--pan", "1234567890123456", "--tlv", kVisaTlv}), "", 1, "", "keymint-cli emv arqc: 9F10 has 7 bytes, the CVR (6 bytes of 9F10 from its 3rd) and the counters (8 from its 11th) takes 18"},
        {"a duplicate of the same value", arqc({"--tlv", kVisaTlv + "9F3602001C"}), "", 0, "7A 78 8E A6 B8 A3 E7 33\n", ""},
        {"inside a template", arqc({"--tlv", "7728" + kVisaTlv.substr(0, 80) + "701D" + kVisaTlv.substr(80)}), "", 0, "7A 78 8E A6 B8 A3 E7 33\n", ""},
        {"both keys", arqc({"--mk", kEmvcoUdk, "--tlv", kVisaTlv}), "", 2, "", "keymint-cli emv arqc: give the IMK (--imk ...) or the card master key (--mk ...), not both"},
        {"no key", arqc({"--tlv", kVisaTlv}, false), "", 2, "", "keymint-cli emv arqc: the IMK is missing: give --imk, --imk-file or --imk-env"},
        {"PAN with the card key", arqc({"--mk", kEmvcoUdk, "--pan", "1234567890123456", "--tlv", kVisaTlv}, false), "", 2, "", "keymint-cli emv arqc: --pan and --psn go with the IMK, not --mk"},
        {"data and objects", arqc({"--tlv", kVisaTlv, "--data", "00", "--atc", "0001"}), "", 2, "", "keymint-cli emv arqc: give the card's data once: --data HEX --atc HEX, or --tlv HEX"},
        {"data without ATC", arqc({"--data", "00"}), "", 2, "", "keymint-cli emv arqc: --data needs --atc HEX"},
        {"Mastercard data without UN", Emv({"arqc", "--cvn", "mc-16", "--mk", kEmvcoUdk, "--data", "00", "--atc", "0001"}), "", 2, "", "keymint-cli emv arqc: mc-16 takes the UN for its session key: --un HEX"},
        {"unknown version", arqc({"--tlv", kVisaTlv, "--cvn", "visa-17"}), "", 2, "", "keymint-cli emv arqc: option --cvn given twice"},
        {"unknown version", Emv({"arqc", "--cvn", "18", "--mk", kEmvcoUdk, "--data", "00", "--atc", "0001"}), "", 2, "", "keymint-cli emv arqc: --cvn takes visa-10, visa-18, visa-22, mc-16, mc-17, mc-20, mc-21 or custom"},
        {"custom, half given", Emv({"arqc", "--cvn", "custom", "--session", "common", "--mk", kEmvcoUdk, "--data", "00", "--atc", "0001"}), "", 2, "", "keymint-cli emv arqc: --cvn custom needs --session none|common|mastercard|emv2000 and --padding 1|2"},
        // One zero block under the card key: its first 3 bytes are the key's KCV 8F 2C 44.
        {"custom, none, padding 1", Emv({"arqc", "--cvn", "custom", "--session", "none", "--padding", "1", "--mk", kEmvcoUdk, "--data", "00", "--atc", "0001"}), "", 0, "8F 2C 44 84 04 9D 89 5E\n", ""},
        {"custom with objects", Emv({"arqc", "--cvn", "custom", "--session", "none", "--padding", "1", "--mk", kEmvcoUdk, "--tlv", kVisaTlv}), "", 2, "", "keymint-cli emv arqc: --cvn custom takes the finished --data, not --tlv"},
        {"custom options with a version", arqc({"--tlv", kVisaTlv, "--padding", "1"}), "", 2, "", "keymint-cli emv arqc: --session, --padding and --option go with --cvn custom"},
        {"verify of 4 bytes", arqc({"--tlv", kVisaTlv, "--verify", "7A788EA6"}), "", 1, "", "keymint-cli emv arqc: --verify: 4 bytes, an ARQC has 8 bytes"},
        {"raw", arqc({"--tlv", kVisaTlv, "--format", "raw"}), "", 2, "", "keymint-cli emv arqc: --format takes spaced, hex or base64 here"},
        {"stdin twice", arqc({"--tlv", "-", "--imk", "-"}, false), "", 2, "", "keymint-cli emv arqc: standard input can give one value at most"},
        {"objects from stdin", arqc({"--tlv", "-"}), kVisaTlv + "\n", 0, "7A 78 8E A6 B8 A3 E7 33\n", ""},
        {"ARPC of the wrong method", Emv({"arpc", "--cvn", "visa-18", "--mk", kEmvcoUdk, "--atc", "0001", "--arqc", "7A788EA6B8A3E733", "--arc", "3030"}), "", 2, "", "keymint-cli emv arpc: visa-18 makes its ARPC by method 2: give --csu HEX"},
        {"ARC of 1 byte", Emv({"arpc", "--cvn", "visa-10", "--mk", kEmvcoUdk, "--atc", "0001", "--arqc", "7A788EA6B8A3E733", "--arc", "30"}), "", 1, "", "keymint-cli emv arpc: --arc: 1 byte, an authorisation response code has 2 bytes"},
        {"CSU of 2 bytes", Emv({"arpc", "--cvn", "visa-18", "--mk", kEmvcoUdk, "--atc", "0001", "--arqc", "7A788EA6B8A3E733", "--csu", "0000"}), "", 1, "", "keymint-cli emv arpc: --csu: 2 bytes, a card status update has 4 bytes"},
        {"proprietary data of 9 bytes", Emv({"arpc", "--cvn", "visa-18", "--mk", kEmvcoUdk, "--atc", "0001", "--arqc", "7A788EA6B8A3E733", "--csu", "00000000", "--proprietary", "000000000000000000"}), "", 1, "", "keymint-cli emv arpc: --proprietary: 9 bytes, proprietary authentication data has at most 8 bytes"},
        {"diagnose without the ARQC", Emv({"diagnose", "--mk", kEmvcoUdk, "--tlv", kVisaTlv}), "", 2, "", "keymint-cli emv diagnose: --arqc HEX is missing"},
    }, {kImk, kEmvcoImk, kEmvcoUdk});
    // clang-format on
}

}  // namespace
}  // namespace keymint
