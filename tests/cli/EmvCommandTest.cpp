// SPDX-License-Identifier: Apache-2.0
// keymint-cli emv tlv, explain and dol, in-process.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli/EmvTree.h"
#include "codecs/TextReading.h"
#include "tests/cli/CommandCases.h"

namespace keymint {
namespace {

using testing::CommandCase;
using testing::RunCommandCases;
using testing::RunInProcess;

// The FCI of the payment system environment as EMV Book 1 (v4.3), 11.3.4,
// Table 45 lays it out.
const std::string kPseFci = "6F1A840E315041592E5359532E4444463031A5088801015F2D02656E";

// A CDOL1 of the shape EMV Book 3, 9.2.1 asks the first GENERATE AC for.
const std::string kCdol1 = "9F0206 9F0306 9F1A02 9505 5F2A02 9A03 9C01 9F3704";

// Three rows feed the same object in different ways (hex argument, "-" with standard input,
// --base64) and must print the same text, so they share one expected string. The filler rows reuse
// the amounts string in the same way: skipped bytes may cost a warning on stderr but must leave
// stdout unchanged. Offsets in the warning count from 0 over the whole input: 00 is byte 0, 9F02
// with its length and value fills 1 to 9, FF is byte 10, 5F2A fills 11 to 15, and the last two
// zeros are 16-17.
TEST(EmvCommand, TlvPrintsTheTree) {
    // Each level of nesting indents by two spaces, and two spaces also part the fields of a line.
    // A template shows only its length, because its value follows as child lines: 6F holds 16
    // bytes of 84 and 10 of A5, hence 26.
    const std::string tree =
        "6F  File Control Information (FCI) Template  26\n"
        "  84  Dedicated File (DF) Name  14  31 50 41 59 2E 53 59 53 2E 44 44 46 30 31\n"
        "  A5  File Control Information (FCI) Proprietary Template  8\n"
        "    88  Short File Identifier (SFI)  1  01\n"
        "    5F2D  Language Preference  2  65 6E  \"en\"\n";
    // The amount comes before its currency in the input, yet prints as 1000 and not 10.00. The
    // currency therefore has to be known before the amount's line is written.
    const std::string amounts =
        "9F02  Amount, Authorised (Numeric)  6  00 00 00 00 10 00  1000\n"
        "5F2A  Transaction Currency Code  2  03 92  JPY\n";
    // clang-format off
    RunCommandCases({
        {"a tree", {"emv", "tlv", kPseFci}, "", 0, tree, ""},
        {"standard input", {"emv", "tlv", "-"}, kPseFci + "\n", 0, tree, ""},
        {"Base64", {"emv", "tlv", "--base64", "bxqEDjFQQVkuU1lTLkRERjAxpQiIAQFfLQJlbg=="}, "", 0, tree, ""},
        {"nothing", {"emv", "tlv", ""}, "", 0, "", ""},
        {"the exponent of the currency (JPY: none)",
         {"emv", "tlv", "9F0206000000001000 5F2A020392"}, "", 0, amounts, ""},
        {"compact hex values", {"emv", "tlv", "--format", "hex", "5F2A020756"}, "", 0,
         "5F2A  Transaction Currency Code  2  0756  CHF\n", ""},
        {"filler, with a warning", {"emv", "tlv", "00 9F0206000000001000 FF 5F2A020392 0000"}, "", 0,
         amounts, "keymint-cli emv tlv: warning: skipped filler bytes at 0, 10, 16-17"},
        {"filler, quiet", {"emv", "tlv", "-q", "00 9F0206000000001000 5F2A020392"}, "", 0, amounts, ""},
    }, {});
    // clang-format on
}

// Under BER, 85 would announce five further length bytes. Only --lenient takes the byte itself as
// the length, and the malformed-input test below holds the strict side of that rule with 93 91.
TEST(EmvCommand, LenientReadingTakesALoneLengthByte) {
    // 85 meaning 133, as some cards send a length above 127.
    std::string hex = "9F4B85";
    // The count has to equal the length byte, 85 hex = 133, so that the value ends exactly where
    // the input does.
    for (int i = 0; i < 133; ++i) hex += "AB";
    const auto r = RunInProcess({"emv", "tlv", "--lenient", "--format", "hex", hex});
    EXPECT_EQ(r.status, 0) << r.err;
    // substr(6) drops the six digits of 9F4B85 and leaves the value. The comparison works because
    // --format hex prints values without spaces, just as the loop built them.
    EXPECT_EQ(r.out, "9F4B  Signed Dynamic Application Data  133  " + hex.substr(6) + "\n");
}

// Bits are numbered 8 down to 1 from the high end, so 80 in the fourth byte of 95 is byte 4 bit 8.
// Flags that are clear print nothing, but a field of several bits prints even at zero: 9F27 = 80
// gives 10 in bits 8-7 (ARQC) and 000 in bits 3-1, which still gets its line.
TEST(EmvCommand, TlvExplainsTheBitsUnderTheirLine) {
    const auto r = RunInProcess({"emv", "tlv", "--explain", "770B 9505 0000008000 9F270180"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "77  Response Message Template Format 2  11\n"
              "  95  Terminal Verification Results  5  00 00 00 80 00  1 bit set\n"
              "      byte 4 bit 8: Transaction exceeds floor limit\n"
              "  9F27  Cryptogram Information Data  1  80  ARQC\n"
              "      byte 1 bits 8-7: Cryptogram type: ARQC\n"
              "      byte 1 bits 3-1: Reason/advice code: No information given\n");
}

// The leading FF is filler, so the record's offset is 1, counted in the input and not among the
// objects. Its 8 bytes are 5 for 9F02 and 3 for 82. An element of the wrong length does not fail
// the run: 82 keeps its place, with no bits and the complaint as its meaning.
TEST(EmvCommand, TlvAsJson) {
    const auto r = RunInProcess({"emv", "tlv", "--json", "--explain", "FF 7008 9F02020010 820100"});
    // The run has to succeed before parsing, since parse throws on text that is not JSON.
    ASSERT_EQ(r.status, 0) << r.err;
    const auto json = nlohmann::json::parse(r.out);
    // This has to stop the test on failure: indexing a const JSON array past its end, as the next
    // lines would, is undefined.
    ASSERT_EQ(json["objects"].size(), 1u);
    const auto& record = json["objects"][0];
    EXPECT_EQ(record["tag"], "70");
    EXPECT_EQ(record["offset"], 1);
    EXPECT_EQ(record["length"], 8);
    const auto& amount = record["children"][0];
    EXPECT_EQ(amount["name"], "Amount, Authorised (Numeric)");
    EXPECT_EQ(amount["value"], "00 10");
    EXPECT_EQ(amount["meaning"], "0.10");
    EXPECT_EQ(record["children"][1]["bits"].size(), 0u);  // 82 01 00: the wrong length
    EXPECT_EQ(record["children"][1]["meaning"], "82 has 2 bytes, not 1");
    EXPECT_EQ(json["notes"][0], "skipped filler bytes at 0");
    // The filler note goes to stderr as well as into notes, which keeps stdout parseable as one
    // JSON document.
    EXPECT_EQ(r.err, "keymint-cli emv tlv: warning: skipped filler bytes at 0\n");
}

// --json writes its objects one at a time as it reads them (EmvTreeJsonWriter),
// byte for byte what the JSON tree of the whole would dump: nested
// objects, empty ones, bits, filler notes, texts to escape.
TEST(EmvCommand, TlvJsonIsTheWholeTreesDumpByteForByte) {
    // E9 followed by 61 is not valid UTF-8, so the name cannot go into a JSON string as raw bytes.
    // The quote, backslash and control characters need escapes.
    const std::string name = "5F2009 41225C0A1B7F20E961";  // A " \ LF ESC DEL blank E9 a
    // All elements of this braced list must have the same type for the loop to deduce it, which is
    // why the bare literals are wrapped in std::string. The inputs cover nesting, filler at both
    // ends, no objects at all, a template within a template, and templates of length zero.
    for (const std::string& hex :
         {kPseFci, std::string("FF 7008 9F02020010 820100 00"), std::string(""),
          "701A 610C 5F2A020392 95050000000000 " + name, std::string("6100 A100")}) {
        for (const bool bits : {false, true}) {
            SCOPED_TRACE(hex + (bits ? " --explain" : ""));
            std::vector<std::string> args = {"emv", "tlv", "--json", hex};
            if (bits) args.push_back("--explain");
            const auto r = RunInProcess(args);
            ASSERT_EQ(r.status, 0) << r.err;
            std::string bytes, problem;
            // From here the expected text is built through the library, not the command: strict
            // hex reading, ReadTlv into a full list, then one dump. Keep these settings equal to
            // the command's defaults, or the two sides differ for reasons that have nothing to do
            // with the writer.
            ASSERT_TRUE(ReadHexText(hex, TextReading::Strict, bytes, problem)) << problem;
            std::vector<TlvObject> objects;
            TlvReport report;
            ReadTlv(bytes, {}, objects, report);
            // bits has to follow --explain, and the context is taken from the complete list
            // because a later object can change how an earlier one reads, as a currency does for
            // an amount.
            const TreeStyle style{.bits = bits, .context = ContextOf(objects)};
            JsonValue notes = JsonValue::array();
            // However many filler runs there are, they make one note; without any, notes stays an
            // empty array and is still written.
            if (!report.fillers.empty()) notes.push_back(TlvFillerText(report.fillers));
            const JsonValue whole = {{"objects", EmvTreeJson(objects, style)}, {"notes", notes}};
            EXPECT_EQ(r.out, whole.dump(2) + "\n");
        }
    }
}

// Status 1 means the data is bad, 2 that the options are. Stdout stays empty in every row, even
// where good objects come before the fault: 9A fills bytes 0 to 4, 5F24 fills 5 to 10, and 9F02 at
// 11 fails. Places in TLV count bytes from 0, but places in hex text count characters from 1, so
// the G of 9A0G is character 4. The NUL row gives its length explicitly, since a plain literal
// would end at the NUL.
TEST(EmvCommand, RefusesMalformedInputWithItsPlace) {
    // clang-format off
    RunCommandCases({
        {"a value past the end", {"emv", "tlv", "9A03251231 5F2403251231 9F0206000000"}, "", 1, "",
         "keymint-cli emv tlv: at byte 11: tag 9F02 says 6 bytes, but 3 remain"},
        {"as JSON too, nothing on stdout", {"emv", "tlv", "--json", "9F02"}, "", 1, "",
         "keymint-cli emv tlv: at byte 0: tag 9F02 has no length"},
        {"a lone length byte", {"emv", "tlv", "9391 00"}, "", 1, "",
         "keymint-cli emv tlv: at byte 0: tag 93: a length of 17 bytes is not BER (some cards send "
         "one byte above 7F as the length itself, 91 for 145); --lenient reads it so"},
        {"not hex", {"emv", "tlv", "9A0G"}, "", 1, "",
         "keymint-cli emv tlv: character 4 ('G') is not a hex digit"},
        {"a NUL", {"emv", "tlv", std::string("9A\0", 3)}, "", 1, "",
         "keymint-cli emv tlv: character 3 (byte 0x00) is not a hex digit"},
        {"explain: wrong length", {"emv", "explain", "95", "00"}, "", 1, "",
         "keymint-cli emv explain: VALUE: 95 has 5 bytes, not 1"},
        {"explain: not a tag", {"emv", "explain", "9F", "00"}, "", 1, "",
         "keymint-cli emv explain: TAG: not one BER-TLV tag in hex (such as 95 or 9F10)"},
        {"dol: cut", {"emv", "dol", "9F0206 9F03"}, "", 1, "",
         "keymint-cli emv dol: DOL: at byte 3: tag 9F03 has no length"},
        {"dol: data of the wrong length", {"emv", "dol", kCdol1, "--data", "00"}, "", 1, "",
         "keymint-cli emv dol: --data: 1 byte, the DOL asks for 29"},
        {"dol: broken objects", {"emv", "dol", kCdol1, "--tlv", "9F0206"}, "", 1, "",
         "keymint-cli emv dol: --tlv: at byte 0: tag 9F02 says 6 bytes, but 0 remain"},
        {"a raw tree", {"emv", "tlv", "--format", "raw", "9A03251231"}, "", 2, "",
         "keymint-cli emv tlv: --format raw has no place in lines of text"},
        {"both --data and --tlv", {"emv", "dol", kCdol1, "--data", "00", "--tlv", "00"}, "", 2, "",
         "keymint-cli emv dol: --data and --tlv exclude each other"},
        {"no subcommand", {"emv", "tlvs"}, "", 2, "",
         "keymint-cli emv: the first argument is tlv, explain, dol, udk, session-key, arqc, arpc, diagnose, script-mac, script-encrypt, pin-change, ca-keys, oda or trace"},
    }, {});
    // clang-format on
}

// The command lists bits without being asked, unlike emv tlv. In 80 00 04 80 00 the 04 is bit 3 of
// byte 3. A set bit with no assigned meaning still counts and prints as RFU, and an unknown tag is
// shown with status 0, not refused.
TEST(EmvCommand, ExplainsOneElement) {
    // clang-format off
    RunCommandCases({
        {"a TVR", {"emv", "explain", "95", "8000048000"}, "", 0,
         "95  Terminal Verification Results  5  80 00 04 80 00  3 bits set\n"
         "    byte 1 bit 8: Offline data authentication was not performed\n"
         "    byte 3 bit 3: Online PIN entered\n"
         "    byte 4 bit 8: Transaction exceeds floor limit\n", ""},
        {"an RFU bit", {"emv", "explain", "9B", "0100"}, "", 0,
         "9B  Transaction Status Information  2  01 00  1 bit set\n"
         "    byte 1 bit 1: RFU\n", ""},
        {"a value without bits", {"emv", "explain", "5F2A", "0756"}, "", 0,
         "5F2A  Transaction Currency Code  2  07 56  CHF\n", ""},
        {"an unknown tag", {"emv", "explain", "9F8101", "01"}, "", 0, "9F8101  unknown  1  01\n", ""},
    }, {});
    // clang-format on
}

// A DOL holds tags and lengths without values, so 9F0206 is a complete entry.
TEST(EmvCommand, DolListsSplitsAndBuilds) {
    const auto list = RunInProcess({"emv", "dol", "9F0206 9505 DF0102"});
    EXPECT_EQ(list.out,
              "9F02  Amount, Authorised (Numeric)  6\n"
              "95  Terminal Verification Results  5\n"
              "DF01  proprietary  2\n");
    // The data has no tags and is cut purely by the DOL's lengths: 6 bytes for 9F02, then 5 for
    // 95. With no currency among the entries the amount is shown with two decimals.
    const auto split =
        RunInProcess({"emv", "dol", "9F0206 9505", "--data", "000000001000 0000008000"});
    EXPECT_EQ(split.out,
              "9F02  Amount, Authorised (Numeric)  6  00 00 00 00 10 00  10.00\n"
              "95  Terminal Verification Results  5  00 00 00 80 00  1 bit set\n");

    // Each entry asks for a length other than the object has, to reach three ways of fitting: 9F02
    // goes from 6 bytes to 4 and keeps its right end (00001000), 5A grows from 8 to 10 with FF FF
    // at the end, and 9F37 is cut from 4 to 2 and keeps its left end (1122).
    const std::vector<std::string> build = {"emv",
                                            "dol",
                                            "9F0204 5A0A 9F3702",
                                            "--tlv",
                                            "9F0206000000001000 5A0847617390010100109F370411223344",
                                            "--format",
                                            "hex"};
    const auto built = RunInProcess(build);
    EXPECT_EQ(built.status, 0) << built.err;
    EXPECT_EQ(built.out, "000010004761739001010010FFFF1122\n");
    // Fitting a value is not an error: the status stays 0, and each change is reported on stderr
    // in DOL order.
    EXPECT_EQ(built.err,
              "keymint-cli emv dol: 9F02 (Amount, Authorised (Numeric)), 4 bytes: n, 2 bytes "
              "longer: leftmost bytes dropped\n"
              "keymint-cli emv dol: 5A (Application Primary Account Number (PAN)), 10 bytes: cn, 2 "
              "bytes shorter: padded with trailing FF\n"
              "keymint-cli emv dol: 9F37 (Unpredictable Number), 2 bytes: 2 bytes longer: "
              "rightmost bytes dropped\n");
    std::vector<std::string> quiet = build;
    quiet.push_back("-q");
    EXPECT_EQ(RunInProcess(quiet).err, "");
}

}  // namespace
}  // namespace keymint
