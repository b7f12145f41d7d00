// SPDX-License-Identifier: Apache-2.0
// keymint-cli emv trace, in-process, on the transaction of tests/cli/trace
// (made once with generated keys by tests/support/TraceCard.h; its CA key
// comes with --ca-keys): the README's traces, the JSON, the exit statuses,
// the PIN never printed and the redaction.

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "tests/cli/CommandCases.h"
#include "tests/support/Environment.h"
#include "tests/support/RawRsa.h"

namespace keymint {
namespace {

using testing::kNoRsa;
using testing::RsaWithoutPadding;
using testing::RunInProcess;

// Runs emv trace on a recorded card transaction and on variants of it, and checks the text output,
// the JSON, the exit status and what must stay hidden. Fixture reads a log for the runs that take
// the trace on standard input, TopLines keeps the unindented lines, and Checks cuts those down to
// the verdicts at the end. One test redacts the log and feeds the result back in, so output of one
// run becomes input of the next. Tests that need RSA without padding are skipped where it is not
// available. Status 4 goes with a failed check, 1 with bad input and 2 with wrong usage.
const std::string kFixtures = KEYMINT_TRACE_FIXTURES;
const std::string kKeys = kFixtures + "/ca-keys.txt";
const std::string kLog = kFixtures + "/dda.log";        // 13 exchanges, every check passes
const std::string kReplay = kFixtures + "/tvr.replay";  // the same with TVR byte 1 bit 8 set
// The last test also puts this key in an environment variable and expects its KCV 08 D7 B4 in a
// message, so the key cannot be changed alone.
const std::string kImk = "0123456789ABCDEFFEDCBA9876543210";

// Takes a full path and keeps the trailing newline: the redaction test compares the size and line
// count of the output with this text.
std::string Fixture(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The lines that do not begin with a space: exchanges, notes, checks, result.
std::vector<std::string> TopLines(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != ' ') lines.push_back(line);
    return lines;
}

// The verdicts begin at the line "records:" and run to the end, with the exchanges before them
// left out. If there is no such line, both iterators are the end and the list is empty.
std::vector<std::string> Checks(const std::string& out) {
    std::vector<std::string> lines = TopLines(out);
    const auto first = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.rfind("records:", 0) == 0;
    });
    return {first, lines.end()};
}

TEST(EmvTraceCommand, TheReadmeTracesInTwoShapes) {
    if (!RsaWithoutPadding()) GTEST_SKIP() << kNoRsa;
    const auto passed = RunInProcess({"emv", "trace", "--ca-keys", kKeys, "--imk", kImk, kLog});
    EXPECT_EQ(passed.status, 0) << passed.err;
    EXPECT_EQ(passed.err, "");
    // Six checks in a fixed order and then the overall result, so index 4, used below, is the
    // check of the terminal verification results.
    EXPECT_EQ(Checks(passed.out),
              (std::vector<std::string>{
                  "records: passed: the 5 records that the AFL 94 names were read",
                  "data object lists: passed: PDOL 2 bytes, CDOL1 29 bytes and CDOL2 11 bytes: "
                  "the data sent has the length asked",
                  "offline data authentication: passed: DDA: every step passed",
                  "application cryptogram: passed: made by: visa-10",
                  "terminal verification results: passed: the TVR of GENERATE AC 1 and 2 agrees "
                  "with the trace in 5 bits checked",
                  "application transaction counter: passed: ATC 00 01 in all 2 GENERATE AC "
                  "answers",
                  "result: passed"}));
    // The exchange line may tell the kind of PIN and how many digits it has, but not the digits.
    EXPECT_NE(passed.out.find("9  VERIFY  plaintext PIN, 4 digits  90 00  normal processing\n"),
              std::string::npos)
        << passed.out;

    const auto failed = RunInProcess({"emv", "trace", "--ca-keys", kKeys, "--imk", kImk, kReplay});
    EXPECT_EQ(failed.status, 4) << failed.err;
    // The replayed log claims in its TVR that offline data authentication was not performed, while
    // the same trace holds a successful INTERNAL AUTHENTICATE. The check has to name both the bit
    // and the exchange that contradicts it.
    EXPECT_EQ(Checks(failed.out)[4],
              "terminal verification results: failed: GENERATE AC 1: byte 1 bit 8 (offline data "
              "authentication was not performed): INTERNAL AUTHENTICATE was answered 90 00");
    EXPECT_EQ(Checks(failed.out).back(), "result: failed");
}

// The trace comes through standard input here, so the "-" argument is covered along with the JSON.
TEST(EmvTraceCommand, JsonNamesEveryExchangeAndCheck) {
    if (!RsaWithoutPadding()) GTEST_SKIP() << kNoRsa;
    const auto r = RunInProcess(
        {"emv", "trace", "--ca-keys", kKeys, "--imk", kImk, "--json", "--format", "base64", "-"},
        Fixture(kLog));
    ASSERT_EQ(r.status, 0) << r.err;
    const auto json = nlohmann::json::parse(r.out);
    // An ASSERT, because the indexes 3, 8 and 10 below rely on it. They count from 0, while the
    // text output counts from 1: index 8 is the VERIFY printed as exchange 9.
    ASSERT_EQ(json["exchanges"].size(), 13u);
    const auto& record = json["exchanges"][3];
    EXPECT_EQ(record["command"], "READ RECORD");
    // P1 01 is the record number. P2 0C is 00001 100 in bits, and its upper five bits give SFI 1,
    // as the two fields below expect.
    EXPECT_EQ(record["command_apdu"], "00B2010C00");
    EXPECT_EQ(record["sw"], "9000");
    EXPECT_EQ(record["sfi"], 1);
    EXPECT_EQ(record["record"], 1);
    const auto& verify = json["exchanges"][8];
    EXPECT_EQ(verify["command"], "VERIFY");
    // Only the header and Lc 08 are given. The 8 bytes that would follow are the PIN block, and
    // they are left out.
    EXPECT_EQ(verify["command_apdu"], "0020008008");
    EXPECT_EQ(verify["asked"], "plaintext PIN, 4 digits");
    const auto& ac = json["exchanges"][10];
    EXPECT_EQ(ac["requested"], "ARQC");
    EXPECT_EQ(ac["cda"], false);
    EXPECT_EQ(ac["cid"], "ARQC");
    EXPECT_EQ(ac["atc"], "0001");
    // AAE= is base64 for the bytes 00 01, the same counter that the atc field above gives in hex.
    EXPECT_EQ(ac["objects"][0]["children"][1]["value"], "AAE=");  // --format words values only
    const std::vector<std::string> names = {"records",
                                            "data object lists",
                                            "offline data authentication",
                                            "application cryptogram",
                                            "terminal verification results",
                                            "application transaction counter"};
    // The loop indexes the array by names, so a missing check has to end the test here.
    ASSERT_EQ(json["checks"].size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(json["checks"][i]["check"], names[i]);
        EXPECT_EQ(json["checks"][i]["verdict"], "passed");
    }
    EXPECT_EQ(json["result"], "passed");
}

// No --imk is given in these runs and they still end with 0: a check without its key does not
// count as failed. The plain text, the JSON and the hex format are each searched.
TEST(EmvTraceCommand, ThePinIsNeverPrinted) {
    if (!RsaWithoutPadding()) GTEST_SKIP() << kNoRsa;
    for (const std::vector<std::string>& more :
         {std::vector<std::string>{}, {"--json"}, {"--format", "hex"}}) {
        std::vector<std::string> args = {"emv", "trace", "--ca-keys", kKeys, kLog};
        args.insert(args.end(), more.begin(), more.end());
        const auto r = RunInProcess(args);
        EXPECT_EQ(r.status, 0) << r.err;
        // The block of PIN 9753: digits this short could stand in any hex by chance.
        for (const char* pin : {"249753", "24 97 53", "97 53 FF", "97 53 ff"}) {
            // The patterns take in the byte before or after the digits, with and without spaces
            // and with the filler in both cases. Standard error is searched too, since a warning
            // could quote the data.
            EXPECT_EQ(r.out.find(pin), std::string::npos) << pin;
            EXPECT_EQ(r.err.find(pin), std::string::npos) << pin;
        }
    }
}

TEST(EmvTraceCommand, RedactKeepsTheShapeAndHidesPanNameAndPin) {
    if (!RsaWithoutPadding()) GTEST_SKIP() << kNoRsa;
    const std::string log = Fixture(kLog);
    const auto r = RunInProcess({"emv", "trace", "--redact", kLog});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err,
              "keymint-cli emv trace: warning: signed data (certificates, signatures, "
              "cryptograms) no longer verifies after redaction\n");
    // Redaction must replace digits in place: the same size and the same number of lines mean
    // nothing was removed or reflowed.
    ASSERT_EQ(r.out.size(), log.size());
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'),
              std::count(log.begin(), log.end(), '\n'));
    // Looking in the original first gives the next line its meaning, since the absence of a number
    // that never was in the log would prove nothing.
    EXPECT_NE(log.find("47 61 73 90 01 01 00 10"), std::string::npos);
    EXPECT_EQ(r.out.find("47 61 73 90 01 01 00 10"), std::string::npos);
    // Of 4761739001010010 the first six digits and the ending stay, and 900101 between them
    // becomes zeros. Tag 5a and length 08 are untouched, so the object still parses.
    EXPECT_NE(r.out.find("5a 08 47 61 73 00 00 00 00 10"), std::string::npos);
    EXPECT_NE(log.find("4c 44 45 52"), std::string::npos);  // "LDER" of the name
    EXPECT_EQ(r.out.find("4c 44 45 52"), std::string::npos);
    // The VERIFY header, Lc and the first byte of the block, 24, remain. The digits and the filler
    // after it are zeros, so not even the filler shows where the PIN ended.
    EXPECT_NE(r.out.find("00 20 00 80 08 24 00 00 00 00 00 00 00"), std::string::npos);
    // What was redacted reads and checks as a trace; its signatures no longer hold.
    const auto again = RunInProcess({"emv", "trace", "--ca-keys", kKeys, "-"}, r.out);
    // The changed data is still readable as a trace, so the status is 4 for a failed check and not
    // 1 for bad input.
    EXPECT_EQ(again.status, 4);
    // With -q the warning about signed data is dropped. The trace comes from standard input this
    // time, which --redact takes as well.
    EXPECT_EQ(RunInProcess({"emv", "trace", "--redact", "-q", "-"}, log).err, "");
}

TEST(EmvTraceCommand, ExitStatuses) {
    // Read by the row with --imk-env and removed after the cases, so that it does not reach other
    // tests in the same process.
    testing::SetEnvironment("KEYMINT_TEST_TRACE_IMK", kImk);
    // Rows without a TRACE argument read standard input, which is why "--imk -" alone is a
    // conflict and ends with 2. In 70025A0190 0 the space is not counted, which leaves 11 digits.
    // A wrong KCV ends with 1, like other bad input, because the key is refused before it is used
    // for a check.
    testing::RunCommandCases(
        {
            {"a line cut short",
             {"emv", "trace"},
             ">> 00B2010C00\n<< 70 81 C8 5A 08 47 61 ...\n",
             1,
             "",
             "keymint-cli emv trace: line 2 is cut short"},
            {"odd hex",
             {"emv", "trace", "-"},
             "00B2010C00\n70025A0190 0\n",
             1,
             "",
             "keymint-cli emv trace: line 2: 11 hex digits, an odd count"},
            {"no command",
             {"emv", "trace"},
             "Reader: one\n",
             1,
             "",
             "keymint-cli emv trace: no command in the trace"},
            {"empty",
             {"emv", "trace", "--redact"},
             "",
             1,
             "",
             "keymint-cli emv trace: the trace is empty"},
            {"a file that is not there",
             {"emv", "trace", kFixtures + "/none.log"},
             "",
             1,
             "",
             "keymint-cli emv trace: cannot open '" + kFixtures +
                 "/none.log': No such file or directory"},
            {"a date that is not YYMMDD",
             {"emv", "trace", "--date", "2026-12-15", kLog},
             "",
             1,
             "",
             "keymint-cli emv trace: --date: not a date YYMMDD of six digits"},
            {"an IMK of the wrong length",
             {"emv", "trace", "--imk", "0123", kLog},
             "",
             1,
             "",
             "keymint-cli emv trace: IMK: 2 bytes, a double-length key has 16"},
            {"an IMK whose KCV is not the one expected",
             {"emv", "trace", "--imk-env", "KEYMINT_TEST_TRACE_IMK", "--expect-kcv", "000000",
              kLog},
             "",
             1,
             "",
             "keymint-cli emv trace: IMK: KCV mismatch: expected 00 00 00, computed 08 D7 B4"},
            {"--redact with --json",
             {"emv", "trace", "--redact", "--json", kLog},
             "",
             2,
             "",
             "keymint-cli emv trace: --redact goes with TRACE and -q alone"},
            {"two traces",
             {"emv", "trace", kLog, kLog},
             "",
             2,
             "",
             "keymint-cli emv trace: too many arguments"},
            {"the IMK and the trace both on standard input",
             {"emv", "trace", "--imk", "-"},
             "",
             2,
             "",
             "keymint-cli emv trace: standard input can give one of TRACE, the IMK and "
             "the CA keys"},
        },
        {kImk});
    testing::UnsetEnvironment("KEYMINT_TEST_TRACE_IMK");
}

}  // namespace
}  // namespace keymint
