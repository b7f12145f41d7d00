// SPDX-License-Identifier: Apache-2.0
// keymint-cli emv oda and emv ca-keys, in-process, on the DDA card of
// tests/cli/oda (made once with generated keys; its CA key comes with
// --ca-keys) and on the shipped test keys.

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "tests/cli/CommandCases.h"
#include "tests/support/RawRsa.h"

namespace keymint {
namespace {

using testing::RunInProcess;

// Runs emv oda and emv ca-keys inside the test process and checks exit status, standard output and
// standard error. Fixture reads one fixture file, Oda builds a full argument list from the card's
// records, and RunInProcess runs it, with a second argument as standard input where a test needs
// one. StepLines cuts text output down to its unindented lines, so a whole chain compares as a
// short list. Tests that follow the chain to its signature are skipped where RSA without padding
// is not available. Status 4 goes with a failed check or refused key, 1 with unreadable input, 2
// with wrong usage.
const std::string kFixtures = KEYMINT_ODA_FIXTURES;
const std::string kKeys = kFixtures + "/ca-keys.txt";

// Trailing newlines are dropped because the card's hex goes to the command as one argument.
// Newlines inside the text stay, and Oda splits the records on them. A file that cannot be opened
// gives an empty string, so the fault shows up later as a failed expectation.
std::string Fixture(const std::string& name) {
    std::ifstream file(kFixtures + "/" + name);
    std::stringstream text;
    text << file.rdbuf();
    std::string s = text.str();
    while (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
}

// Each line of dda-records.txt becomes its own --record option, in file order. The key file name
// must stay at index 3 of the result: the refused-key test overwrites that element with "-" to
// read the keys from standard input.
std::vector<std::string> Oda(std::vector<std::string> more, const std::string& card) {
    std::vector<std::string> args = {"emv", "oda", "--ca-keys", kKeys, "--tlv", card};
    std::istringstream records(Fixture("dda-records.txt"));
    for (std::string line; std::getline(records, line);) {
        args.push_back("--record");
        args.push_back(line);
    }
    // The extra options go last, after the card and its records, so a test can add --date or
    // --method without knowing how many records there are.
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

using testing::kNoRsa;
using testing::RsaWithoutPadding;

// The first lines of each step, which the README shows whole.
std::vector<std::string> StepLines(const std::string& out) {
    // Detail lines under a step are indented, so the first character alone tells a step's headline
    // from its fields. Blank lines are skipped before line[0] is looked at.
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != ' ') lines.push_back(line);
    return lines;
}

// The whole chain with nothing named by the caller: the method must come from the AIP and the
// presence of 9F4B, and the date from the card's own 9A. The expected list fixes the order of the
// steps as well as their verdicts.
TEST(EmvOdaCommand, DdaChainStepByStep) {
    if (!RsaWithoutPadding()) GTEST_SKIP() << kNoRsa;
    const auto r = RunInProcess(Oda({}, Fixture("dda-card.hex")));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(StepLines(r.out),
              (std::vector<std::string>{
                  "method: DDA (from the AIP 82 (38 00: DDA supported) and 9F4B present)",
                  "transaction date: 261215 (the transaction date 9A)", "CA public key: passed",
                  "issuer certificate: passed", "static data: passed", "ICC certificate: passed",
                  "dynamic signature: passed", "ICC dynamic number: 12 34 56 78",
                  "result: authenticated"}));
    // This line is indented, so StepLines drops it and it is looked for in the full output. It
    // ties the key to its RID, its index and its line in the key file.
    EXPECT_NE(r.out.find("  key                           A000000999 01  (key file line 2)\n"),
              std::string::npos)
        << r.out;
}

// With --method dda the source of the method must read "given", where the test above has it
// derived from the card.
TEST(EmvOdaCommand, JsonNamesMethodResultAndEachStep) {
    if (!RsaWithoutPadding()) GTEST_SKIP() << kNoRsa;
    const auto r = RunInProcess(Oda({"--json", "--method", "dda"}, Fixture("dda-card.hex")));
    ASSERT_EQ(r.status, 0) << r.err;
    const auto json = nlohmann::json::parse(r.out);
    EXPECT_EQ(json["method"], "DDA");
    EXPECT_EQ(json["method_source"], "given");
    EXPECT_EQ(json["result"], "authenticated");
    EXPECT_EQ(json["icc_dynamic_number"], "12 34 56 78");
    // An ASSERT, because the lines below index into the array. The five steps are the ones the
    // text output shows with a verdict, so index 1 is the issuer certificate, after the CA public
    // key.
    ASSERT_EQ(json["steps"].size(), 5u);
    EXPECT_EQ(json["steps"][1]["step"], "issuer certificate");
    EXPECT_EQ(json["steps"][1]["verdict"], "passed");
    EXPECT_EQ(json["steps"][1]["fields"][0]["name"], "header");
    EXPECT_EQ(json["steps"][1]["fields"][0]["value"], "6A");
}

TEST(EmvOdaCommand, AFailedStepIsExitStatusFourAndNamed) {
    if (!RsaWithoutPadding()) GTEST_SKIP() << kNoRsa;
    std::string card = Fixture("dda-card.hex");
    // The search text is tag 9F4B with its length 81 80, which is 128 bytes in the long form. It
    // is 8 characters long, so an offset of 20 lands 12 hex digits into the value, on the first
    // digit of its seventh byte. Tag and length stay whole, and the card still parses.
    const std::size_t at = card.find("9F4B8180") + 20;
    // Swapping A for B, and anything else for A, changes the digit whatever the fixture holds
    // there and keeps it valid hex.
    card[at] = card[at] == 'A' ? 'B' : 'A';
    const auto r = RunInProcess(Oda({}, card));
    EXPECT_EQ(r.status, 4);
    EXPECT_NE(r.out.find("dynamic signature: failed: "), std::string::npos) << r.out;
    // rfind with position 0 tests for a prefix: the message must begin with the command and the
    // name of the failed step, while the reason after it is left open.
    EXPECT_EQ(r.err.rfind("keymint-cli emv oda: dynamic signature: ", 0), 0u) << r.err;
    EXPECT_NE(r.out.find("result: failed\n"), std::string::npos);

    // The transaction date past the certificates' expiry: expired, not invalid.
    const auto late = RunInProcess(Oda({"--date", "310101"}, Fixture("dda-card.hex")));
    // The card is unaltered here, so only the date given can cause the failure. 310101 is 1
    // January 2031, one day after the last day of 12/2030, and it takes the place of the card's
    // 9A.
    EXPECT_EQ(late.status, 4);
    EXPECT_EQ(late.err,
              "keymint-cli emv oda: issuer certificate: expired: valid through 12/2030, before "
              "the transaction date\n");
    EXPECT_NE(late.out.find("transaction date: 310101 (given)\n"), std::string::npos);
}

// The name is shown with its escape as \x1B; the system's reason after it
// differs (Windows refuses such a name as an invalid argument).
TEST(EmvOdaCommand, AKeyFileNameIsShownWithoutItsControlBytes) {
    // The C++ escape \x1B ends at '[', which is no hex digit, so the name holds one real escape
    // byte. No records are passed, since the run is expected to end at the key file.
    const auto r = RunInProcess(
        {"emv", "oda", "--ca-keys", "no\x1B[2Jsuch", "--tlv", Fixture("dda-card.hex")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("keymint-cli emv oda: --ca-keys: cannot open 'no\\x1B[2Jsuch': ", 0), 0u)
        << r.err;
    // The prefix check above covers only the start of the message; this one makes sure no raw
    // escape byte follows anywhere else in it.
    EXPECT_EQ(r.err.find('\x1B'), std::string::npos);
}

TEST(EmvOdaCommand, InputThatCannotBeReadIsExitStatusOne) {
    const std::string card = Fixture("dda-card.hex");
    // A row holds its name, the arguments, standard input, the exit status, standard output and
    // standard error. Positions in the messages count from 1 for options and hex digits, so the G
    // of 9F0G is character 4, but from 0 for TLV bytes. 9F02 05 00 announces 5 bytes and has 1
    // left. The repeated record differs in content and has another SFI's record between, yet SFI
    // and number alone make it a duplicate. The last two rows are usage faults and expect 2.
    testing::RunCommandCases(
        {
            {"malformed hex",
             {"emv", "oda", "--tlv", "9F0G"},
             "",
             1,
             "",
             "keymint-cli emv oda: --tlv 1: character 4 ('G') is not a hex digit"},
            {"malformed TLV",
             {"emv", "oda", "--tlv", "5A0147", "--tlv", "9F02 05 00"},
             "",
             1,
             "",
             "keymint-cli emv oda: --tlv 2: at byte 0: tag 9F02 says 5 bytes, but 1 remain"},
            {"a record that is not SFI:NUMBER:HEX",
             {"emv", "oda", "--record", "0:1:7000"},
             "",
             1,
             "",
             "keymint-cli emv oda: --record 1: not SFI:NUMBER:HEX with an SFI of 1 to 30 and a "
             "record number of 1 to 255"},
            {"a date that is not YYMMDD",
             {"emv", "oda", "--date", "2026-12-15", "--tlv", card},
             "",
             1,
             "",
             "keymint-cli emv oda: --date: not a date YYMMDD of six digits"},
            {"a date that does not exist",
             {"emv", "oda", "--date", "310231", "--tlv", card},
             "",
             1,
             "",
             "keymint-cli emv oda: --date: 31 February 2031 does not exist"},
            {"a record given twice",
             {"emv", "oda", "--tlv", card, "--record", "1:1:7000", "--record", "2:1:7000",
              "--record", "1:1:7003010203"},
             "",
             1,
             "",
             "keymint-cli emv oda: record SFI 1 number 1 is given twice"},
            {"a modulus that is not hex",
             {"emv", "oda", "--ca-keys", "-", "--tlv", card},
             "A000000999 01 03 C1D2Z3\n",
             1,
             "",
             "keymint-cli emv oda: --ca-keys: line 1: MODULUS: character 5 ('Z') is not a hex "
             "digit"},
            {"a key file that is not there",
             {"emv", "oda", "--ca-keys", kFixtures + "/none.txt", "--tlv", card},
             "",
             1,
             "",
             "keymint-cli emv oda: --ca-keys: cannot open '" + kFixtures +
                 "/none.txt': No such file or directory"},
            {"no method to tell",
             {"emv", "oda", "--tlv", "5A01 47"},
             "",
             1,
             "",
             "keymint-cli emv oda: cannot tell the method: the AIP 82 and the objects given "
             "offer none of SDA (93), DDA (9F4B) and CDA (9F4B with 9F27); name it"},
            {"an unknown method",
             {"emv", "oda", "--method", "xda"},
             "",
             2,
             "",
             "keymint-cli emv oda: --method takes sda, dda or cda"},
            {"--tlv without its value",
             {"emv", "oda", "--tlv"},
             "",
             2,
             "",
             "keymint-cli emv oda: --tlv needs a value"},
        },
        {});
}

// With exponent 01 the "signature" is the plain text: such a key is refused
// as it is read, checksum or not, and oda does not use it.
TEST(EmvCaKeysCommand, AKeyEmvDoesNotAllowIsRefused) {
    std::string line;
    std::istringstream keys(Fixture("ca-keys.txt"));
    // The condition does all the work and the body is empty. The loop stops on the first line that
    // begins with the RID, which skips whatever stands before the key.
    while (std::getline(keys, line) && line.rfind("A000000999", 0) != 0) {
    }
    std::istringstream fields(line);
    std::string rid, index, exponent, modulus;
    // Only the first four fields are taken. A checksum after the modulus is left behind, so the
    // rebuilt line has none and the exponent must be the reason for the refusal.
    fields >> rid >> index >> exponent >> modulus;
    const std::string weak = rid + " " + index + " 01 " + modulus + "\n";
    const auto listed = RunInProcess({"emv", "ca-keys", "--ca-keys", "-"}, weak);
    EXPECT_EQ(listed.status, 4);
    EXPECT_EQ(listed.err,
              "keymint-cli emv ca-keys: warning: CA key A000000999 01 (key file line 1): exponent "
              "01 is not 3 or 65537: refused\n");
    // The key stays in the listing although it is refused; the verdict stands in the checksum
    // column.
    EXPECT_NE(listed.out.find("  01        not an EMV key: refused  key file line 1\n"),
              std::string::npos)
        << listed.out;

    auto args = Oda({}, Fixture("dda-card.hex"));
    // Index 3 is the value of --ca-keys in the list Oda builds. With "-" the same weak key line
    // arrives on standard input.
    args[3] = "-";
    const auto oda = RunInProcess(args, weak);
    EXPECT_EQ(oda.status, 4);
    // The step has to give the reason for the refusal, not merely report that no key was found.
    EXPECT_NE(oda.out.find("CA public key: failed: CA key A000000999 01 was refused: exponent 01 "
                           "is not 3 or 65537\n"),
              std::string::npos)
        << oda.out;
}

TEST(EmvCaKeysCommand, ListsTheTableWithEachChecksumsVerdict) {
    const auto r = RunInProcess({"emv", "ca-keys"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The whole table is compared, column widths included, so a change in spacing or in the
    // shipped keys shows here.
    EXPECT_EQ(
        r.out,
        "RID         index  bits       exponent  checksum                 origin\n"
        "A000000003  94     1984 bits  03        verified                 shipped test key\n"
        "A000000004  EF     1984 bits  03        verified                 shipped test key\n");

    // The shipped A000000003 94 again with one modulus byte changed and its
    // published checksum: refused by name, exit status 4.
    const auto refused = RunInProcess(
        {"emv", "ca-keys", "--ca-keys", "-", "--json"},
        "A000000003 94 03 00D2B123 C4A3C43CCF87327D136B804160E47D43B60E6E0F\n" +
            std::string("# a comment line\n") + "A000000004 EF 03 A191 # no checksum: replaces\n");
    EXPECT_EQ(refused.status, 4);
    EXPECT_EQ(refused.err,
              "keymint-cli emv ca-keys: warning: CA key A000000003 94 (key file line 1): the "
              "checksum does not match the key: refused\n"
              "keymint-cli emv ca-keys: warning: CA key A000000004 EF names two keys: the shipped "
              "test key and the key file line 3; the key file line 3 is used\n");
    const auto json = nlohmann::json::parse(refused.out);
    // Two shipped keys come first, then the two from standard input, so neither the refused nor
    // the replaced key is left out. Index 2 is the refused one and index 3 the replacement.
    ASSERT_EQ(json["keys"].size(), 4u);
    EXPECT_EQ(json["keys"][2]["checksum"], "does not match: refused");
    EXPECT_EQ(json["keys"][2]["rid"], "A0 00 00 00 03");
    EXPECT_EQ(json["keys"][3]["checksum"], "no checksum given");
    // Index 1 is the shipped A000000004 EF, which the key of the same name at index 3 has
    // displaced.
    EXPECT_EQ(json["keys"][1]["in_use"], false);
}

}  // namespace
}  // namespace keymint
