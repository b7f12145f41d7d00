// SPDX-License-Identifier: Apache-2.0
// keymint-cli card cvv, pvv, ibm3624 and cvc3, in-process: the known answers
// of issue 43, --verify both ways, the steps and JSON, and the faults each
// input can have (exit 1, one line, nothing on standard output, no key or
// PIN in any message).

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/cli/CommandCases.h"

namespace keymint {
namespace {

using testing::RunCommandCases;
using testing::RunInProcess;

// Runs the card commands inside the test process and compares exit status, standard output and
// standard error. Small builders put together a command line from a fixed key and PAN or track,
// pass it through Card, and let a test append what it varies. Two tables hold the plain answers
// and the faults, while the explain and JSON tests look into the longer output and search it for
// the PIN. The PIN 4524 is the natural PIN of this key and PAN under the table Ibm passes, which
// is why its offset is 0000.
const std::string kKey = "0123456789ABCDEFFEDCBA9876543210";
const std::string kPin = "4524";

// Puts the group name in front, so callers start with the subcommand.
std::vector<std::string> Card(std::vector<std::string> args) {
    args.insert(args.begin(), "card");
    return args;
}
// Has no service code of its own: a case adds --service-code or --kind, and one that adds neither
// is a usage fault with status 2. Cases needing another key, PAN or expiry spell out the whole
// line through Card, as the builder's options are already in place.
std::vector<std::string> Cvv(std::vector<std::string> more) {
    std::vector<std::string> args{"cvv",      "--cvk", kKey, "--pan", "1234567890123456",
                                  "--expiry", "9912"};
    args.insert(args.end(), more.begin(), more.end());
    return Card(args);
}
// Leaves the PIN out, so a case can add it as the last argument, add "-", or give it on standard
// input.
std::vector<std::string> Pvv(std::vector<std::string> more) {
    std::vector<std::string> args{"pvv", "--pvk", kKey, "--pan", "1122334455667788", "--pvki", "3"};
    args.insert(args.end(), more.begin(), more.end());
    return Card(args);
}
// Takes offset or pin as sub, which stands right after ibm3624. A decimalisation table is part of
// the line, so the row for the default table goes through Card instead.
std::vector<std::string> Ibm(const std::string& sub, std::vector<std::string> more) {
    std::vector<std::string> args{
        "ibm3624",         sub, "--pvk", kKey, "--pan", "1122334455667788", "--decimalisation",
        "1234567890123456"};
    args.insert(args.end(), more.begin(), more.end());
    return Card(args);
}
// The track is 38 hex digits, 19 whole bytes; --atc and --un are left to the case.
std::vector<std::string> Cvc3(std::vector<std::string> more) {
    std::vector<std::string> args{"cvc3", "--key", kKey, "--track",
                                  "5413330089600010D25122010000000000000F"};
    args.insert(args.end(), more.begin(), more.end());
    return Card(args);
}

// Each row gives a label, the arguments, standard input, exit status, standard output and standard
// error. A failed --verify gives status 4 and an empty standard output; the message quotes the
// expected and computed values, except for a PIN. PIN and offset are tied digit by digit modulo
// 10: natural PIN 4524 with offset 0001 makes 4525, so 4524 is refused. In the row with a PAN
// range, 11 digits from position 4, counted from 0, are 33445566778, and five pads AAAAA bring
// them to 16.
TEST(CardCommand, KnownAnswersAndVerify) {
    const std::string cvv = "keymint-cli card cvv: ";
    // clang-format off
    RunCommandCases({
        {"CVV, service code 220", Cvv({"--service-code", "220"}), "", 0, "170\n", ""},
        {"CVV of 5 digits", Cvv({"--service-code", "220", "--digits", "5"}), "", 0, "17028\n", ""},
        {"CVV2 is service code 000", Cvv({"--kind", "cvv2"}), "", 0, "852\n", ""},
        {"the same as --service-code 000", Cvv({"--service-code", "000"}), "", 0, "852\n", ""},
        {"iCVV is service code 999", Cvv({"--kind", "icvv"}), "", 0, "293\n", ""},
        {"the CVV verifies", Cvv({"--service-code", "220", "--verify", "170"}), "", 0, "170\n", ""},
        {"the CVV2 does not verify", Cvv({"--kind", "cvv2", "--verify", "170"}), "", 4, "", cvv + "the CVV2 does not verify: expected 170, computed 852"},
        {"PVV, PIN as the last argument", Pvv({kPin}), "", 0, "4021\n", ""},
        {"PVV, PIN from standard input", Pvv({}), kPin + "\n", 0, "4021\n", ""},
        {"the PVV verifies", Pvv({"--verify", "4021", "-"}), kPin + "\r\n", 0, "4021\n", ""},
        {"the PVV does not verify", Pvv({"--verify", "4022", kPin}), "", 4, "", "keymint-cli card pvv: the PVV does not verify: expected 4022, computed 4021"},
        {"IBM 3624 offset", Ibm("offset", {kPin}), "", 0, "0000\n", ""},
        {"IBM 3624 PIN", Ibm("pin", {"--offset", "0000"}), "", 0, "4524\n", ""},
        {"the offset verifies", Ibm("offset", {"--verify", "0000"}), kPin, 0, "0000\n", ""},
        {"the offset does not verify", Ibm("offset", {"--verify", "1000", kPin}), "", 4, "", "keymint-cli card ibm3624 offset: the IBM 3624 offset does not verify: expected 1000, computed 0000"},
        {"the PIN verifies: nothing printed", Ibm("pin", {"--offset", "0000", "--verify"}), kPin + "\n", 0, "", ""},
        {"the PIN does not verify: not quoted", Ibm("pin", {"--offset", "0001", "--verify", kPin}), "", 4, "", "keymint-cli card ibm3624 pin: the PIN does not verify"},
        {"default table, pan range, pad", Card({"ibm3624", "offset", "--pvk", kKey, "--pan", "1122334455667788", "--pan-offset", "4", "--pan-length", "11", "--pad", "a", "123456789012"}), "", 0, "120290435856\n", ""},
        {"CVC3", Cvc3({"--atc", "0001", "--un", "00000899"}), "", 0, "06706\n", ""},
        {"the CVC3 verifies", Cvc3({"--atc", "0001", "--un", "00000899", "--verify", "06706"}), "", 0, "06706\n", ""},
        {"the CVC3 does not verify", Cvc3({"--atc", "0002", "--un", "00000899", "--verify", "06706"}), "", 4, "", "keymint-cli card cvc3: the CVC3 does not verify: expected 06706, computed 05437"},
    }, {kKey});
    // clang-format on
}

// Status 1 marks a faulty value, status 2 a command line that is incomplete or contradicts itself.
// Some rows have the right number of characters and fail on one of them, such as the expiry 12/9,
// so checking the length alone would not pass the table. The range row asks for 13 digits from
// position 4 of a 16-digit PAN, where 12 are left. The faulty PINs 45245 and 45A4 are listed
// beside the key after the rows, since they are as secret as a good one.
TEST(CardCommand, FaultsAreOneLineWithoutSecrets) {
    const std::string cvv = "keymint-cli card cvv: ";
    const std::string pvv = "keymint-cli card pvv: ";
    const std::string offset = "keymint-cli card ibm3624 offset: ";
    const std::string cvc3 = "keymint-cli card cvc3: ";
    const std::string code = "--service-code";
    // clang-format off
    RunCommandCases({
        {"a PAN with a letter", Card({"cvv", "--cvk", kKey, "--pan", "12345678901234A6", "--expiry", "9912", code, "220"}), "", 1, "", cvv + "--pan: a PAN has 12 to 19 digits"},
        {"a PAN of 11 digits", Card({"pvv", "--pvk", kKey, "--pan", "11223344556", "--pvki", "3", kPin}), "", 1, "", pvv + "--pan: a PAN has 12 to 19 digits"},
        {"an expiry of 3 digits", Card({"cvv", "--cvk", kKey, "--pan", "1234567890123456", "--expiry", "912", code, "220"}), "", 1, "", cvv + "--expiry: an expiry date has 4 digits"},
        {"an expiry with a slash", Card({"cvv", "--cvk", kKey, "--pan", "1234567890123456", "--expiry", "12/9", code, "220"}), "", 1, "", cvv + "--expiry: an expiry date has 4 digits"},
        {"a service code of 2 digits", Cvv({code, "22"}), "", 1, "", cvv + "--service-code: a service code has 3 digits"},
        {"a CVV of 17 digits", Cvv({code, "220", "--digits", "17"}), "", 1, "", cvv + "--digits: a CVV has 1 to 16 digits"},
        {"--digits not a number", Cvv({code, "220", "--digits", "x"}), "", 1, "", cvv + "--digits: not a number of 1 or 2 digits"},
        {"a value to verify of 4 digits", Cvv({code, "220", "--verify", "1700"}), "", 1, "", cvv + "--verify: the value to verify has as many digits as the value computed"},
        {"a PVKI of two digits", Card({"pvv", "--pvk", kKey, "--pan", "1122334455667788", "--pvki", "13", kPin}), "", 1, "", pvv + "--pvki: a PVKI is one digit"},
        {"a PIN of 5 digits for a PVV", Pvv({"45245"}), "", 1, "", pvv + "PIN: a PVV is made from a PIN of 4 digits"},
        {"a PIN with a letter", Ibm("offset", {"45A4"}), "", 1, "", offset + "PIN: a PIN and its offset have 4 to 12 digits"},
        {"an offset of 3 digits", Ibm("pin", {"--offset", "000"}), "", 1, "", "keymint-cli card ibm3624 pin: --offset: a PIN and its offset have 4 to 12 digits"},
        {"a table of 15 digits", Card({"ibm3624", "offset", "--pvk", kKey, "--pan", "1122334455667788", "--decimalisation", "123456789012345", kPin}), "", 1, "", offset + "--decimalisation: a decimalisation table has 16 digits"},
        {"a table with a letter", Card({"ibm3624", "offset", "--pvk", kKey, "--pan", "1122334455667788", "--decimalisation", "12345678901234A6", kPin}), "", 1, "", offset + "--decimalisation: a decimalisation table has 16 digits"},
        {"offset and length past the PAN", Ibm("offset", {"--pan-offset", "4", "--pan-length", "13", kPin}), "", 1, "", offset + "--pan-offset, --pan-length: the validation data is 1 to 16 digits within the PAN"},
        {"a length of 0", Ibm("offset", {"--pan-length", "0", kPin}), "", 1, "", offset + "--pan-offset, --pan-length: the validation data is 1 to 16 digits within the PAN"},
        {"a pad of two digits", Ibm("offset", {"--pad", "FF", kPin}), "", 1, "", offset + "--pad: the pad is one hex digit"},
        {"an odd-length track", Card({"cvc3", "--key", kKey, "--track", "541", "--atc", "0001", "--un", "00000899"}), "", 1, "", cvc3 + "--track: the hex digit at character 3 has no partner; hex digits go in pairs"},
        {"an ATC of 3 bytes", Cvc3({"--atc", "000001", "--un", "00000899"}), "", 1, "", cvc3 + "--atc: an ATC has 2 bytes"},
        {"a UN of 2 bytes", Cvc3({"--atc", "0001", "--un", "0899"}), "", 1, "", cvc3 + "--un: an unpredictable number has 4 bytes"},
        {"a key of 24 bytes", Card({"cvv", "--cvk", kKey + "0123456789ABCDEF", "--pan", "1234567890123456", "--expiry", "9912", code, "220"}), "", 1, "", cvv + "CVK: 24 bytes, a double-length key has 16"},
        {"a KCV that does not match", Cvv({code, "220", "--expect-kcv", "08D7B5"}), "", 1, "", cvv + "CVK: KCV mismatch: expected 08 D7 B5, computed 08 D7 B4"},
        {"no service code", Cvv({}), "", 2, "", cvv + "give --service-code NNN or --kind cvv2|icvv"},
        {"a kind and a service code", Cvv({"--kind", "icvv", code, "999"}), "", 2, "", cvv + "--kind icvv has its own service code: leave out --service-code"},
        {"key and PIN both from standard input", Card({"pvv", "--pvk", "-", "--pan", "1122334455667788", "--pvki", "3"}), kKey, 2, "", pvv + "standard input cannot give both the key and the PIN"},
        {"--json with --explain", Pvv({"--json", "--explain", kPin}), "", 2, "", pvv + "give --json or --explain, not both"},
        {"a PIN without --verify", Ibm("pin", {"--offset", "0000", kPin}), "", 2, "", "keymint-cli card ibm3624 pin: a PIN goes with --verify"},
        {"no subcommand", Card({"ibm3624"}), "", 2, "", "keymint-cli card ibm3624: the first argument is offset or pin"},
    }, {kKey, "45245", "45A4"});
    // clang-format on
}

TEST(CardCommand, ExplainShowsTheStepsButNoPin) {
    // A CVV involves no PIN, so nothing is masked and the output can be compared whole. With
    // --format hex the KCV reads 08D7B4; the JSON test, which leaves the format out, gets 08 D7
    // B4.
    const auto cvv = RunInProcess(Cvv({"--service-code", "220", "--explain", "--format", "hex"}));
    EXPECT_EQ(cvv.status, 0) << cvv.err;
    // Apart from the DES steps the numbers can be checked by hand: 16 PAN digits, 4 of expiry and
    // 3 of service code make 23, so 9 zeros follow. E1F6 xor 9912 is 78E4. B170E2B8F427BF99 gives
    // its decimal digits 1702842799 first, then B, E, B, F, B, F as 141515; the CVV is the first
    // three, and --digits 5 takes 17028.
    EXPECT_EQ(cvv.out,
              "CVK KCV: 08D7B4 (zeros)\n"
              "data: 12345678901234569912220000000000 (PAN, expiry, service code, zeros to 32 "
              "digits)\n"
              "block 1: 1234567890123456 (the data's first 16 digits)\n"
              "block 2: 9912220000000000 (its last 16 digits)\n"
              "DES A: E1F6393467841300 (block 1 enciphered under key A)\n"
              "xor: 78E41B3467841300 (that xor block 2)\n"
              "3DES A B: B170E2B8F427BF99 (that enciphered under key A, deciphered under B, "
              "enciphered under A)\n"
              "decimalised: 1702842799141515 (the digits 0-9 left to right, then A-F as 0-5)\n"
              "CVV: 170 (the leftmost 3 digits)\n");

    // The PIN 9173 leads to a PVV other than 4021, so the check fails, and the steps are withheld
    // along with the value.
    const auto pvv = RunInProcess(Pvv({"--explain", "--verify", "4021"}), "9173\n");
    EXPECT_EQ(pvv.status, 4);
    EXPECT_EQ(pvv.out, "");
    const auto shown = RunInProcess(Pvv({"--explain"}), "9173\n");
    // The PAN without its last digit ends in 33445566778; the PVKI 3 follows, then four asterisks
    // where the PIN stands.
    EXPECT_NE(shown.out.find("TSP: 334455667783**** ("), std::string::npos) << shown.out;
    EXPECT_EQ(shown.out.find("9173"), std::string::npos);

    const auto offset = RunInProcess(Ibm("offset", {"--explain"}), kPin + "\n");
    // The natural PIN is masked too: adding the offset to it digit by digit, modulo 10, gives the
    // PIN, and the offset is printed on a line of its own.
    EXPECT_NE(offset.out.find("\nnatural PIN: **** ("), std::string::npos) << offset.out;
    EXPECT_NE(offset.out.find("\noffset: 0000 ("), std::string::npos) << offset.out;
    EXPECT_EQ(offset.out.find(kPin), std::string::npos) << "nor the digits it follows from";

    // For pin, --verify is a flag and the PIN arrives separately; if it took a value, it would
    // swallow --explain. For offset the value to compare follows --verify.
    const auto verified =
        RunInProcess(Ibm("pin", {"--offset", "0000", "--verify", "--explain"}), kPin + "\n");
    EXPECT_EQ(verified.status, 0) << verified.err;
    EXPECT_NE(verified.out.find("\nnatural PIN: **** ("), std::string::npos) << verified.out;
    // The line break in the search text keeps this from matching inside the natural PIN line.
    EXPECT_NE(verified.out.find("\nPIN: **** ("), std::string::npos) << verified.out;
    EXPECT_EQ(verified.out.find(kPin), std::string::npos);
    EXPECT_NE(verified.out.find("verified: PIN\n"), std::string::npos);
}

// The KCV identifies the key without showing it, and the inputs are reported as they were used,
// not as typed: the pad a comes back as A.
TEST(CardCommand, JsonHoldsTheValueAndInputsButNoKeyOrPin) {
    const auto offset =
        RunInProcess(Ibm("offset", {"--json", "--pad", "a", "--pan-offset", "2"}), kPin + "\n");
    // Stops here on failure, since parse throws on text that is not JSON.
    ASSERT_EQ(offset.status, 0) << offset.err;
    const auto json = nlohmann::json::parse(offset.out);
    EXPECT_EQ(json["method"], "IBM 3624");
    EXPECT_EQ(json["pvk_kcv"], "08 D7 B4");
    EXPECT_EQ(json["kcv_method"], "zeros");
    // Without --pan-length the range runs from position 2 to the end of the PAN: 14 digits,
    // 22334455667788, then two pads to reach 16.
    EXPECT_EQ(json["inputs"]["validation_data"], "22334455667788AA");
    EXPECT_EQ(json["inputs"]["pan_length"], 14);
    EXPECT_EQ(json["inputs"]["pad"], "A");
    EXPECT_EQ(offset.out.find(kPin), std::string::npos);
    EXPECT_EQ(offset.out.find(kKey), std::string::npos);

    // No service code is given, so the 999 below shows that the command reports the one that
    // --kind icvv stands for.
    const auto cvv = RunInProcess(Cvv({"--kind", "icvv", "--json", "--verify", "293"}));
    const auto cvvJson = nlohmann::json::parse(cvv.out);
    EXPECT_EQ(cvvJson["method"], "iCVV");
    EXPECT_EQ(cvvJson["cvv"], "293");
    EXPECT_EQ(cvvJson["verified"], true);
    EXPECT_EQ(cvvJson["inputs"]["service_code"], "999");

    const auto pin = RunInProcess(Ibm("pin", {"--offset", "0000", "--verify", "--json"}), kPin);
    const auto pinJson = nlohmann::json::parse(pin.out);
    EXPECT_EQ(pinJson["verified"], true);
    EXPECT_FALSE(pinJson.contains("pin")) << "a PIN given to verify is not echoed";
}

}  // namespace
}  // namespace keymint
