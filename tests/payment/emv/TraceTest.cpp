// SPDX-License-Identifier: Apache-2.0
// A trace of a DDA transaction made here (tests/support/TraceCard.h) read
// in every shape and checked whole; each check's fault made on purpose;
// T=0, unanswered commands and traces that cannot be read; the redaction.

#include <gtest/gtest.h>

#include <functional>

#include "payment/emv/Trace.h"
#include "tests/support/TraceCard.h"

namespace keymint {
namespace {

using testing::TraceApdu;
using testing::TraceFaults;
using testing::TraceShape;
using testing::TraceText;
using testing::TraceTransaction;

// Turns hex text into raw bytes, so that expected values and dates can be written as hex and
// compared with the byte strings in a report.
std::string Bytes(const std::string& hex) { return testing::oda_detail::Hex(hex); }

// What one run of RunTrace left behind. `read` is its return value: when it is false, `error`
// gives the line and the problem, and the tests expect `report` to hold no exchanges. A failed
// check does not make `read` false.
struct Outcome {
    bool read = false;
    TraceReport report;
    TraceReadError error;
};

// Runs a trace with the test CA key and, unless `withImk` is false, the test issuer master key.
// Tests of the reader alone use it too and just ignore the checks.
Outcome Check(const std::string& text, bool withImk = true) {
    // Built on the first call and shared by every later one. Being static, it also outlives
    // `options`, which holds only a pointer to it.
    static const CaKeySet keys = [] {
        CaKeySet set;
        std::string problem;
        ReadCaKeyFile(testing::TraceCaKeyLine(), set, problem);
        return set;
    }();
    TraceOptions options;
    options.caKeys = &keys;
    // Left unset, the cryptogram check cannot run and reports NotRun instead of a failure.
    if (withImk) options.imk = testing::TraceImk();
    // A fixed date, written YYMMDD, in place of the clock's. It lies after the transaction date
    // 261215 and before the expiry 301231 that the fault cases below quote.
    options.today = Bytes("270101");
    Outcome run;
    run.read = RunTrace(text, options, run.report, run.error);
    return run;
}

// The verdicts in the order of the report's checks, so that one comparison covers their number as
// well as each value.
std::vector<OdaVerdict> Verdicts(const TraceReport& report) {
    std::vector<OdaVerdict> verdicts;
    for (const TraceCheck& check : report.checks) verdicts.push_back(check.verdict);
    return verdicts;
}

// Uses the id's numeric value as an index, so `checks` must be in the order of TraceCheckId. With
// at(), a report with too few checks throws and fails the test instead of reading past the end.
std::string Why(const TraceReport& report, TraceCheckId id) {
    return report.checks.at(static_cast<std::size_t>(id)).why;
}

// Writes one transaction in each text shape and expects the same exchanges from all of them. The
// fixed indexes used here and in later tests (2 for GET PROCESSING OPTIONS, 3 for the first
// record, 8 for VERIFY, 10 and 12 for GENERATE AC) depend on the order in which TraceTransaction
// lists its commands.
TEST(Trace, OneTransactionInEveryShapeGivesTheSameExchangesAndChecks) {
    const std::vector<TraceApdu> apdus = TraceTransaction();
    const struct {
        TraceShape shape;
        std::size_t skipped;  // the reader's line, the replay's comment and ATR
    } shapes[] = {
        {TraceShape::Bare, 0},       {TraceShape::Spaced, 1}, {TraceShape::Arrows, 1},
        {TraceShape::LongArrows, 1}, {TraceShape::CApdu, 1},  {TraceShape::Capdu, 1},
        {TraceShape::SendRecv, 1},   {TraceShape::InOut, 1},  {TraceShape::ReqRes, 1},
        {TraceShape::DebugLog, 1},   {TraceShape::Replay, 2},
    };
    for (const auto& s : shapes) {
        SCOPED_TRACE(static_cast<int>(s.shape));
        const Outcome run = Check(TraceText(apdus, s.shape));
        ASSERT_TRUE(run.read) << run.error.problem;
        const TraceReport& r = run.report;
        EXPECT_EQ(r.skippedLines, s.skipped);
        // Must stop the test on a mismatch, because the loop below indexes both lists with the
        // same `i`.
        ASSERT_EQ(r.exchanges.size(), apdus.size());
        for (std::size_t i = 0; i < apdus.size(); ++i) {
            const TraceExchange& ex = r.exchanges[i];
            const std::string& answer = apdus[i].answer;
            EXPECT_EQ(ex.number, i + 1);
            // INS 20 is VERIFY. Its command is reported without the PIN block and so differs from
            // what was sent; ThePinIsNeverInTheReport checks what is left.
            if (ex.ins != 0x20) EXPECT_EQ(ex.command, apdus[i].command);
            // The card's answer ends with the two status bytes, so 70 03 5A 01 47 90 00 splits
            // into the response 70 03 5A 01 47 and the status word 90 00.
            EXPECT_EQ(ex.response, answer.substr(0, answer.size() - 2));
            EXPECT_EQ(ex.sw, answer.substr(answer.size() - 2));
            EXPECT_EQ(ex.objectsProblem, "");
        }
        EXPECT_EQ(r.exchanges[0].asked, "1PAY.SYS.DDF01");
        EXPECT_TRUE(r.applicationSelected);
        EXPECT_EQ(r.transactionFirst, 1u);
        EXPECT_EQ(r.exchanges[2].name, "GET PROCESSING OPTIONS");
        ASSERT_EQ(r.exchanges[2].objects.size(), 1u);
        ASSERT_EQ(r.exchanges[2].objects[0].children.size(), 2u);  // format 1: 82 and 94
        EXPECT_EQ(r.exchanges[2].objects[0].children[0].tag, 0x82u);
        EXPECT_EQ(r.exchanges[3].asked, "SFI 1 record 1");
        EXPECT_EQ(r.exchanges[10].asked, "ARQC; answer: ARQC, ATC 00 01");
        EXPECT_EQ(r.exchanges[12].asked, "TC; answer: TC, ATC 00 01");
        EXPECT_EQ(r.exchanges[12].objects[0].children.size(), 4u);
        // Stricter than `passed` below, which stays true when a check did not run: here every
        // check must have run and passed.
        EXPECT_EQ(Verdicts(r), std::vector<OdaVerdict>(kTraceCheckCount, OdaVerdict::Passed));
        EXPECT_TRUE(r.passed);
    }
    // The wording of the reasons is compared for one shape only, as the loop has already shown
    // that all shapes give the same verdicts.
    const Outcome run = Check(TraceText(apdus, TraceShape::Bare));
    const auto why = [&](TraceCheckId id) { return Why(run.report, id); };
    EXPECT_EQ(why(TraceCheckId::Records), "the 5 records that the AFL 94 names were read");
    EXPECT_EQ(why(TraceCheckId::DataObjectLists),
              "PDOL 2 bytes, CDOL1 29 bytes and CDOL2 11 bytes: the data sent has the length "
              "asked");
    EXPECT_EQ(why(TraceCheckId::OfflineDataAuthentication), "DDA: every step passed");
    EXPECT_EQ(why(TraceCheckId::ApplicationCryptogram), "made by: visa-10");
    EXPECT_EQ(why(TraceCheckId::ApplicationTransactionCounter),
              "ATC 00 01 in all 2 GENERATE AC answers");
}

// Each case changes one thing in the transaction and names the single check that must notice it. A
// new check that also reacts to one of these faults would break the test.
TEST(Trace, EachFaultFailsItsOwnCheckAndNoOther) {
    // Spells the five bytes of a TVR. EMV counts bits from 8 down to 1, so 8000000000 sets byte 1
    // bit 8, 0040000000 byte 2 bit 7 and 0000000040 byte 5 bit 7, the places named in the expected
    // reasons.
    const auto tvr = [](const char* hex) { return Bytes(hex); };
    const struct {
        const char* what;
        std::function<void(TraceFaults&)> fault;
        TraceCheckId fails;
        const char* why;
    } cases[] = {
        {"a record not read", [](TraceFaults& f) { f.dropRecord = true; }, TraceCheckId::Records,
         "SFI 3 record 2 not read"},
        {"PDOL data short", [](TraceFaults& f) { f.shortPdolData = true; },
         TraceCheckId::DataObjectLists, "PDOL asks for 2 bytes; GET PROCESSING OPTIONS sent 1"},
        // The TVR shows the DDA failure in both GENERATE ACs, as it should.
        {"signed dynamic data changed",
         [&](TraceFaults& f) {
             f.badSignature = true;
             // 08 in byte 1 is bit 4, offline DDA failed. With the bit set, the TVR agrees with
             // the broken signature, and only the authentication check is left to fail.
             f.tvr1 = f.tvr2 = tvr("0800000000");
         },
         TraceCheckId::OfflineDataAuthentication, "DDA: dynamic signature: "},
        {"cryptogram changed", [](TraceFaults& f) { f.badCryptogram = true; },
         TraceCheckId::ApplicationCryptogram, "9F26: none of the "},
        {"ODA not performed though INTERNAL AUTHENTICATE answered",
         [&](TraceFaults& f) { f.tvr1 = tvr("8000000000"); },
         TraceCheckId::TerminalVerificationResults,
         "GENERATE AC 1: byte 1 bit 8 (offline data authentication was not performed): "
         "INTERNAL AUTHENTICATE was answered 90 00"},
        {"expired though 5F24 says not", [&](TraceFaults& f) { f.tvr2 = tvr("0040000000"); },
         TraceCheckId::TerminalVerificationResults,
         "GENERATE AC 2: byte 2 bit 7 (expired application): 5F24 says 301231, the transaction "
         "date 9A is 261215"},
        {"issuer authentication failed though answered 90 00",
         [&](TraceFaults& f) { f.tvr2 = tvr("0000000040"); },
         TraceCheckId::TerminalVerificationResults,
         "GENERATE AC 2: byte 5 bit 7 (issuer authentication failed): EXTERNAL AUTHENTICATE was "
         "answered 90 00"},
        {"ATC differs", [](TraceFaults& f) { f.atc2 = std::string("\x00\x02", 2); },
         TraceCheckId::ApplicationTransactionCounter,
         "GENERATE AC 1 answered ATC 00 01, GENERATE AC 2 answered ATC 00 02"},
    };
    // Starts from fresh faults each time, so no case inherits the change of the one before. The
    // trace must still read: a wrong transaction is a matter for the checks, not a read error.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TraceFaults faults;
        c.fault(faults);
        const Outcome run = Check(TraceText(TraceTransaction(faults), TraceShape::Arrows));
        ASSERT_TRUE(run.read) << run.error.problem;
        // The comparison works both ways: the named check must have failed, and no other may have.
        // A NotRun among the others would not be noticed here.
        for (const TraceCheck& check : run.report.checks)
            EXPECT_EQ(check.verdict == OdaVerdict::Failed, check.id == c.fails)
                << TraceCheckName(check.id) << ": " << check.why;
        // rfind with position 0 tests for a prefix. Some expected reasons stop early, such as
        // "9F26: none of the ", and the rest of the text is left open.
        EXPECT_EQ(Why(run.report, c.fails).rfind(c.why, 0), 0u) << Why(run.report, c.fails);
        EXPECT_FALSE(run.report.passed);
    }
}

// A missing key gives NotRun with a reason, never Failed. Index 3 is the application cryptogram
// and index 2 offline data authentication, in the order of TraceCheckId.
TEST(Trace, WhatCannotRunSaysWhy) {
    const std::string trace = TraceText(TraceTransaction(), TraceShape::Bare);
    const Outcome noImk = Check(trace, false);
    ASSERT_TRUE(noImk.read);
    EXPECT_EQ(noImk.report.checks[3].verdict, OdaVerdict::NotRun);
    EXPECT_EQ(noImk.report.checks[3].why, "no issuer master key given");
    // A check that did not run does not count against the whole result.
    EXPECT_TRUE(noImk.report.passed);

    // Built by hand because Check() always supplies the CA key. The reason names the key that the
    // card asks for: the RID A000000999, then the key index 01.
    TraceOptions options;  // no CA key
    TraceReport report;
    TraceReadError error;
    ASSERT_TRUE(RunTrace(trace, options, report, error));
    EXPECT_EQ(report.checks[2].verdict, OdaVerdict::NotRun);
    EXPECT_EQ(report.checks[2].why, "DDA: CA key A000000999 01 is not known");
}

// One line of text for each exchange: its line in the trace, name, command, response, status word
// and any notes in brackets. Empty parts keep their separators, which is why an unanswered command
// ends in "->" and two spaces.
std::vector<std::string> Summary(const TraceReport& report) {
    std::vector<std::string> lines;
    for (const TraceExchange& ex : report.exchanges) {
        std::string line = std::to_string(ex.line) + " " + ex.name + " " +
                           testing::oda_detail::HexText(ex.command) + " -> " +
                           testing::oda_detail::HexText(ex.response) + " " +
                           testing::oda_detail::HexText(ex.sw);
        for (const std::string& note : ex.notes) line += " [" + note + "]";
        lines.push_back(line);
    }
    return lines;
}

// Sixteen lines become seven exchanges. A 61 04 with its GET RESPONSE, or a 6C 05 with the
// repeated command, folds into one exchange that keeps the line of the first command. After 6C the
// command shown is the one sent again, with Le 05.
TEST(TraceReader, JoinsT0AndKeepsUnansweredCommands) {
    // Most lines carry no direction mark, so the reader must tell commands from answers by their
    // form and place. The line after VERIFY is itself a whole command, which leaves VERIFY
    // unanswered and starts GET CHALLENGE.
    const Outcome run = Check(
        "00A404000E315041592E5359532E444446303100\n"
        "<< 5A\n"       // marked: an answer of 1 byte
        "00B2010C00\n"  // READ RECORD
        "6104\n"        // 4 more bytes
        "00C0000004\n"  // GET RESPONSE
        "70035A01479000\n"
        "00B2020C00\n"  // READ RECORD
        "6C05\n"        // wrong Le: 5
        "00B2020C05\n"  // sent again with Le 5
        "70035F20009000\n"
        "0020008008241234FFFFFFFFFF\n"  // VERIFY, unanswered:
        "0084000008\n"                  // a well-formed command where its answer should be
        "01020304050607089000\n"
        "00C0000002\n"  // GET RESPONSE with no 61 before it
        "6A82\n"
        "80AE800000\n");  // unanswered at the end
    ASSERT_TRUE(run.read) << run.error.problem;
    EXPECT_EQ(Summary(run.report),
              (std::vector<std::string>{
                  "1 SELECT 00A404000E315041592E5359532E444446303100 -> 5A ",
                  "3 READ RECORD 00B2010C00 -> 70035A0147 9000 [joined: 61 04 and GET RESPONSE on "
                  "line 5]",
                  "7 READ RECORD 00B2020C05 -> 70035F2000 9000 [joined: 6C 05 and the command "
                  "sent again on line 9]",
                  "11 VERIFY 0020008008 ->  ",
                  "12 GET CHALLENGE 0084000008 -> 0102030405060708 9000",
                  "14 GET RESPONSE 00C0000002 ->  6A82 [no 61 xx before this GET RESPONSE]",
                  "16 GENERATE AC 80AE800000 ->  ",
              }));
    const auto& ex = run.report.exchanges;
    // An answer without a status word says so; a GET RESPONSE without 61 xx too.
    EXPECT_EQ(ex[0].sw, "");
    // One byte cannot hold a two-byte status word, so it stays in the response and `sw` is empty.
    EXPECT_EQ(ex[0].status, "no status word: the answer has 1 byte");
    EXPECT_FALSE(ex[3].answered);
    EXPECT_EQ(ex[3].status, "no answer in the trace");
    // The PIN block starts with 24: control digit 2, then the number of PIN digits, 4. The count
    // is reported, but the command kept ends at Lc.
    EXPECT_EQ(ex[3].asked, "plaintext PIN, 4 digits");
    EXPECT_EQ(ex[5].status, "file or application not found");
    // Known from the command alone, so it is set although no answer followed. For the same reason
    // `asked` is just "ARQC", from P1 80, without the "; answer:" part seen in the full
    // transaction.
    EXPECT_TRUE(ex[6].isGenerateAc);
    EXPECT_EQ(ex[6].asked, "ARQC");
}

// The last two bytes, 12 34, stand where the status word belongs, but SW1 must begin with 6 or 9.
// The trace is still read, and the exchange says what is wrong.
TEST(TraceReader, AnAnswerThatIsNoStatusWordIsSaidSo) {
    const Outcome run = Check("00B2010C00\n70025A011234\n");
    ASSERT_TRUE(run.read);
    EXPECT_EQ(run.report.exchanges[0].status, "not a status word (SW1 12)");
    EXPECT_FALSE(run.report.exchanges[0].swValid);
}

// The first record claims hex 10, that is 16 bytes, and only 5A 01 follows once 90 00 is taken
// off. The problem stays with that exchange, and the next record is read as usual.
TEST(TraceReader, ObjectsThatDoNotReadAreSaidInTheirExchangeAlone) {
    const Outcome run =
        Check(">> 00B2010C00\n<< 70 10 5A 01 90 00\n>> 00B2020C00\n<< 70 03 5A 01 47 90 00\n");
    ASSERT_TRUE(run.read);
    ASSERT_EQ(run.report.exchanges.size(), 2u);
    EXPECT_EQ(run.report.exchanges[0].objectsProblem,
              "at byte 0: tag 70 says 16 bytes, but 2 remain");
    EXPECT_EQ(run.report.exchanges[1].objectsProblem, "");
    EXPECT_EQ(run.report.exchanges[1].objects.size(), 1u);
}

// Line numbers count from 1, and 0 means that the problem belongs to the whole trace. Columns
// count from the start of the line, mark and spaces included, so the G in ">> 00 A4 04 0G" is
// column 14.
TEST(TraceReader, RefusesWhatCannotBeRead) {
    const struct {
        const char* what;
        std::string text;
        std::size_t line;
        const char* problem;
    } cases[] = {
        {"empty", "", 0, "the trace is empty"},
        {"blank lines", "\n  \n\r\n", 0, "the trace is empty"},
        {"prose only", "Reader: one\n12 records read\n", 0, "no command in the trace"},
        {"odd hex", "00A4040000\n70025A0190 0\n", 2, "line 2: 11 hex digits, an odd count"},
        {"not hex inside", ">> 00 A4 04 0G\n", 1, "line 1: column 14 is not a hex digit"},
        {"nothing after a mark", "00B2010C00\n<<\n", 2, "line 2: no hex after its mark"},
        {"cut with dots", "00B2010C00\n<< 70 81 C8 5A 08 47 61 ...\n", 2, "line 2 is cut short"},
        {"cut with an ellipsis",
         "00B2010C00\n7081C85A0847\xE2\x80\xA6"
         "9000\n",
         2, "line 2 is cut short"},
        {"an answer first", "<< 90 00\n", 1, "line 1: a response with no command before it"},
        {"a replay line without its fields", "C:00A4040000\n", 1,
         "line 1: not C:COMMAND:SW:RESPONSE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome run = Check(c.text);
        EXPECT_FALSE(run.read);
        EXPECT_EQ(run.error.line, c.line);
        EXPECT_EQ(run.error.problem, c.problem);
        EXPECT_TRUE(run.report.exchanges.empty());
    }
}

TEST(Trace, ThePinIsNeverInTheReport) {
    const Outcome run = Check(TraceText(TraceTransaction(), TraceShape::Spaced));
    ASSERT_TRUE(run.read);
    const TraceExchange& verify = run.report.exchanges[8];
    EXPECT_EQ(verify.name, "VERIFY");
    // Five bytes remain: CLA, INS, P1, P2 and Lc. Lc still says 08 although the eight bytes it
    // announces are left out.
    EXPECT_EQ(verify.command, Bytes("0020008008"));
    EXPECT_EQ(verify.asked, "plaintext PIN, 4 digits");
    // Looks through every command, not only VERIFY, for the control byte 24 followed by the PIN
    // digits.
    for (const TraceExchange& ex : run.report.exchanges)
        EXPECT_EQ(ex.command.find(Bytes("249753")), std::string::npos);
}

// The lines of a text.
std::vector<std::string> Lines(const std::string& text) {
    // Only text that ends in a line break becomes a line: "a\nb" gives just "a", while empty lines
    // are kept.
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// Redaction must replace characters one for one, so that the result still reads as the same trace
// in the same shape. The exchanges are then compared by value, and the verdicts of the checks are
// not looked at.
TEST(TraceRedact, KeepsTheShapeAndHidesThePanTheNameAndThePin) {
    const std::vector<TraceApdu> apdus = TraceTransaction();
    for (const TraceShape shape :
         {TraceShape::Spaced, TraceShape::Replay, TraceShape::Bare, TraceShape::DebugLog}) {
        SCOPED_TRACE(static_cast<int>(shape));
        const std::string text = TraceText(apdus, shape);
        std::string redacted;
        TraceReadError error;
        ASSERT_TRUE(RedactTrace(text, redacted, error)) << error.problem;
        // Equal sizes let the loop below compare position by position, and let an offset found in
        // `text` be used in `redacted`.
        ASSERT_EQ(redacted.size(), text.size());
        const auto before = Lines(text);
        const auto after = Lines(redacted);
        ASSERT_EQ(before.size(), after.size());
        // Only hex digits change: marks, spaces, stamps and notes stay.
        for (std::size_t i = 0; i < text.size(); ++i)
            if (text[i] != redacted[i])
                EXPECT_TRUE(std::isxdigit(text[i]) && std::isxdigit(redacted[i]));
        const Outcome run = Check(redacted, false);
        ASSERT_TRUE(run.read) << run.error.problem;
        const auto& ex = run.report.exchanges;
        ASSERT_EQ(ex.size(), apdus.size());
        // Gives "(none)" for a tag that is not found, so a lost object shows up as a failed
        // comparison and not as a null pointer being read.
        const auto value = [&](std::size_t exchange, std::uint32_t tag) {
            const TlvObject* found = FindTlv(ex[exchange].objects, tag);
            return found == nullptr ? std::string("(none)") : found->value;
        };
        EXPECT_EQ(value(3, 0x5A), Bytes("4761730000000010"));
        EXPECT_EQ(value(7, 0x5F20), std::string(15, 'X'));
        // Track 2 keeps its separator D, the expiry 3012, the service code 201 and the digits
        // after them; zeros stand only within the PAN.
        EXPECT_EQ(value(7, 0x57), Bytes("4761730000000010D30122011234567890"));
        // The PIN block: its control byte kept, zeros after it.
        const bool spaced = shape == TraceShape::Spaced || shape == TraceShape::DebugLog;
        // Finds the VERIFY header in the original text, written with or without spaces to suit the
        // shape. The 40 characters taken from there cover the 13 bytes of header and PIN block
        // either way: 38 characters spaced, 26 unspaced.
        const std::size_t verify = text.find(spaced ? "00 20 00 80" : "00200080");
        ASSERT_NE(verify, std::string::npos);
        const std::string block = redacted.substr(verify, 40);
        EXPECT_EQ(block.find("9753"), std::string::npos) << block;
        EXPECT_EQ(block.find("97 53"), std::string::npos) << block;
        // Everything else reads as before.
        for (std::size_t i = 0; i < ex.size(); ++i)
            if (i != 3 && i != 7 && i != 8)
                EXPECT_EQ(ex[i].response, Check(text, false).report.exchanges[i].response);
    }
}

// Track 1 is text, not packed digits, so its fields are found by the ^ separators. The record is
// built here, with tag 56 and the discretionary data 9F1F inside a 70.
TEST(TraceRedact, Track1KeepsItsShape) {
    const std::string track1 = "B4761739001010010^CARDHOLDER/TEST^3012201";
    const std::string record =
        testing::Tlv(0x70, testing::Tlv(0x56, track1) + testing::Tlv(0x9F1F, "1234"));
    std::string redacted;
    TraceReadError error;
    ASSERT_TRUE(RedactTrace("00B2010C00\n" + testing::oda_detail::HexText(record) + "9000\n",
                            redacted, error));
    const Outcome run = Check(redacted, false);
    ASSERT_TRUE(run.read);
    // The PAN 4761739001010010 keeps its first six and last four digits, with zeros for the six
    // between. The 15 characters of the name become 15 X, and the expiry and service code stay, so
    // the length is unchanged.
    EXPECT_EQ(FindTlv(run.report.exchanges[0].objects, 0x56)->value,
              "B4761730000000010^XXXXXXXXXXXXXXX^3012201");
    // Discretionary data is hidden whole, one X for each character.
    EXPECT_EQ(FindTlv(run.report.exchanges[0].objects, 0x9F1F)->value, "XXXX");
}

}  // namespace
}  // namespace keymint
