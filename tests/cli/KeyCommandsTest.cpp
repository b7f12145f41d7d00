// SPDX-License-Identifier: Apache-2.0
// variants and kcv, and the key options all key commands share, in-process.
// Known answers from the openssl command line (des-ecb and des-ede-cbc over
// eight zero bytes) and from the variant masks 1111, 2222, 4444, 8888 and
// CCCC.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <nlohmann/json.hpp>

#include "tests/cli/CommandCases.h"
#include "tests/cli/RunInProcess.h"
#include "tests/support/Environment.h"
#include "tests/support/TempDirectory.h"

namespace keymint {
namespace {

using testing::ErrorCheck;
using testing::RunCommandCases;
using testing::RunInProcess;

// Runs the keymint-cli commands inside the test process and compares status, output and error text
// with fixed answers. Tables hand rows of arguments, standard input and expected results to
// RunCommandCases; tests that look at part of an output, at parsed JSON or at two runs side by
// side call RunInProcess themselves. Many cases share kKey, so its variants and check values can
// be compared from test to test. The KeyOptions fixture adds an environment variable and a
// temporary path for the other sources of a key. Status 1 goes with unsuitable keys, files or
// check values, 2 with malformed or clashing options.
const std::string kKey = "0123456789ABCDEFFEDCBA9876543210";  // KCV 08 D7 B4 FB 62 9D 08 85
// One mask byte is XORed into all 16 bytes of kKey, the same for both halves. TC uses 11, so 01
// becomes 10 and FE becomes EF; PIN uses CC, so 01 becomes CD. The order of the lines counts too,
// because the JSON and raw checks pick a variant by its position.
const std::string kVariantLines =
    "TC: 10 32 54 76 98 BA DC FE EF CD AB 89 67 45 23 01\n"
    "MAC Send: 23 01 67 45 AB 89 EF CD DC FE 98 BA 54 76 10 32\n"
    "MAC Receive: 45 67 01 23 CD EF 89 AB BA 98 FE DC 32 10 76 54\n"
    "Encryption: 89 AB CD EF 01 23 45 67 76 54 32 10 FE DC BA 98\n"
    "PIN: CD EF 89 AB 45 67 01 23 32 10 76 54 BA 98 FE DC\n";

// An odd number of digits is refused unless --lenient is given: kKey plus one 0 has 33 digits, and
// --lenient drops the last, which leaves the 16 bytes of kKey. It does not relax the length, so 8
// bytes still fail. An empty KEY counts as a key of 0 bytes and gets the length error. The KCV
// label names cmac but leaves zeros unnamed. Raw output has no place for labels, so --kcv with it
// is a usage error.
TEST(KeyCommands, VariantsTable) {
    // clang-format off
    RunCommandCases({
        {"", {"variants", kKey}, "", 0, kVariantLines, ""},
        {"", {"variants", "01 23 45 67 89 ab cd ef fe dc ba 98 76 54 32 10"}, "", 0, kVariantLines, ""},
        {"", {"variants", "--kcv", "--format", "hex", kKey}, "", 0,
         "TC: 1032547698BADCFEEFCDAB8967452301 (KCV 8A6416)\n"
         "MAC Send: 23016745AB89EFCDDCFE98BA54761032 (KCV A08478)\n"
         "MAC Receive: 45670123CDEF89ABBA98FEDC32107654 (KCV E22229)\n"
         "Encryption: 89ABCDEF0123456776543210FEDCBA98 (KCV EB7A8D)\n"
         "PIN: CDEF89AB4567012332107654BA98FEDC (KCV 299CD2)\n", ""},
        // The method as every command spells it (CMAC values by openssl mac CMAC).
        {"", {"variants", "--kcv", "--kcv-method", "cmac", "--format", "hex", kKey}, "", 0,
         "TC: 1032547698BADCFEEFCDAB8967452301 (KCV cmac CC1B23)\n"
         "MAC Send: 23016745AB89EFCDDCFE98BA54761032 (KCV cmac BE80C2)\n"
         "MAC Receive: 45670123CDEF89ABBA98FEDC32107654 (KCV cmac BD8D87)\n"
         "Encryption: 89ABCDEF0123456776543210FEDCBA98 (KCV cmac E1414C)\n"
         "PIN: CDEF89AB4567012332107654BA98FEDC (KCV cmac FC2AEC)\n", ""},
        {"", {"variants", "", }, "", 1, "", "keymint-cli variants: key: 0 bytes, a double-length key has 16\n"},
        {"", {"variants", kKey + "00"}, "", 1, "", "keymint-cli variants: key: 17 bytes, a double-length key has 16\n"},
        {"", {"variants", kKey.substr(0, 30)}, "", 1, "", "keymint-cli variants: key: 15 bytes, a double-length key has 16\n"},
        {"", {"variants", kKey + "0"}, "", 1, "",
         "keymint-cli variants: key: the hex digit at character 33 has no partner; hex digits go in pairs\n"},
        {"", {"variants", "--lenient", kKey + "0"}, "", 0, kVariantLines, ""},
        {"", {"variants", "--lenient", "0123456789ABCDEF"}, "", 1, "", "keymint-cli variants: key: 8 bytes, a double-length key has 16\n"},
        {"", {"variants", "--kcv", "--format", "raw", kKey}, "", 2, "", "keymint-cli variants: --kcv needs a text --format"},
    }, {kKey}, ErrorCheck::Whole);
    // clang-format on
    const auto raw = RunInProcess({"variants", "--format", "raw", kKey});
    // Raw output is the five keys end to end, without names or separators: 5 times 16 bytes make
    // 80.
    EXPECT_EQ(raw.out.size(), 80u);
    // 01 23 XOR 11 11 is 10 32, the start of TC, so raw output begins with the same variant as the
    // text table.
    EXPECT_EQ(raw.out.substr(0, 2), "\x10\x32");
}

TEST(KeyCommands, VariantsJsonNamesEveryField) {
    const auto r = RunInProcess({"variants", "--json", "--kcv", kKey});
    // The parser throws on text that is not JSON, so a failed command has to stop the test here,
    // where its error text is still shown.
    ASSERT_EQ(r.status, 0) << r.err;
    const auto json = nlohmann::json::parse(r.out);
    ASSERT_EQ(json.at("variants").size(), 5u);
    // Index 1 is the second line of kVariantLines. at() throws when an index or field is missing,
    // so a renamed field fails the test instead of reading as null.
    const auto& mac = json.at("variants").at(1);
    EXPECT_EQ(mac.at("name"), "MAC Send");
    EXPECT_EQ(mac.at("use"), "mac-send");
    EXPECT_EQ(mac.at("key"), "23 01 67 45 AB 89 EF CD DC FE 98 BA 54 76 10 32");
    EXPECT_EQ(mac.at("kcv"), "A0 84 78");
    EXPECT_EQ(mac.at("kcv_method"), "zeros");
    // Without --kcv the field is left out altogether. A null or an empty string would not do,
    // since contains is true for both.
    EXPECT_FALSE(nlohmann::json::parse(RunInProcess({"variants", "--json", kKey}).out)
                     .at("variants")
                     .at(0)
                     .contains("kcv"));
    // Raw bytes cannot be put into JSON text as they are, so the two options clash and the status
    // is that of a usage error.
    EXPECT_EQ(RunInProcess({"variants", "--json", "--format", "raw", kKey}).status, 2);
}

// Without --length the result has 3 bytes, or as many as --expect gives. The 8 bytes of a full DES
// block are the upper limit for a tdes key, and 9 is refused with status 1, while 03 is malformed
// and gets 2. The 21-digit length is ten times 2 to the 64th, which would wrap to 0 in 64 bits; it
// must be refused as too large with its digits intact. In base64 the single byte 08 is CA==. The
// -q row shows the length warning silenced with the result unchanged.
TEST(KeyCommands, KcvTable) {
    // clang-format off
    RunCommandCases({
        {"", {"kcv", "0123456789ABCDEF"}, "", 0, "D5 D4 4F\n", ""},
        {"", {"kcv", kKey}, "", 0, "08 D7 B4\n", ""},
        // K1 equal to K2 is single DES under K1.
        {"", {"kcv", "0123456789ABCDEF0123456789ABCDEF"}, "", 0, "D5 D4 4F\n", ""},
        {"", {"kcv", "--length", "2", kKey}, "", 0, "08 D7\n", ""},
        {"", {"kcv", "--length=8", "--format", "hex", kKey}, "", 0, "08D7B4FB629D0885\n",
         "keymint-cli kcv: warning: 8 bytes are longer than the 3 that the standard allows for a zeros check value\n"},
        {"", {"kcv", "-q", "--length=8", "--format", "hex", kKey}, "", 0, "08D7B4FB629D0885\n", ""},
        {"", {"kcv", "--length", "1", "--format", "base64", kKey}, "", 0, "CA==\n", ""},
        {"", {"kcv", "--format", "raw", kKey}, "", 0, "\x08\xD7\xB4", ""},
        {"", {"kcv", "--expect", "08 d7 b4", kKey}, "", 0, "08 D7 B4\n", ""},
        {"", {"kcv", "--expect", "08D7", kKey}, "", 0, "08 D7\n", ""},  // its length is the default
        {"", {"kcv", "--expect", "AABBCC", kKey}, "", 1, "",
         "keymint-cli kcv: KCV mismatch: expected AA BB CC, computed 08 D7 B4\n"},
        {"", {"kcv", "--expect", "08D7B4", "--length", "2", kKey}, "", 2, "",
         "keymint-cli kcv: --expect gives 3 bytes but --length asks for 2\n"},
        {"", {"kcv", "--expect", "08D7B4FB629D088500", kKey}, "", 1, "",
         "keymint-cli kcv: --expect: 9 bytes, a key check value has 1 to 8\n"},
        {"", {"kcv", "--expect", "08D7B", kKey}, "", 1, "",
         "keymint-cli kcv: --expect: the hex digit at character 5 has no partner; hex digits go in pairs\n"},
        {"", {"kcv", "0123456789ABCD"}, "", 1, "",
         "keymint-cli kcv: key: 7 bytes, a key has 8 (DES), 16 or 24 (Triple-DES) or 32 (AES); "
         "--key-type aes names a 16- or 24-byte AES key\n"},
        {"", {"kcv", kKey + "00112233"}, "", 1, "",
         "keymint-cli kcv: key: 20 bytes, a key has 8 (DES), 16 or 24 (Triple-DES) or 32 (AES); "
         "--key-type aes names a 16- or 24-byte AES key\n"},
        {"", {"kcv", "--length", "9", kKey}, "", 1, "", "keymint-cli kcv: --length 9: the check value of a tdes key has at most 8 bytes\n"},
        {"", {"kcv", "--length", "17", kKey}, "", 1, "", "keymint-cli kcv: --length 17: the check value of a tdes key has at most 8 bytes\n"},
        {"", {"kcv", "--length", "184467440737095516160", kKey}, "", 1, "", "keymint-cli kcv: --length 184467440737095516160: the check value of a tdes key has at most 8 bytes\n"},
        {"", {"kcv", "--length", "03", kKey}, "", 2, "", "keymint-cli kcv: --length takes a whole number of bytes from 1\n"},
    }, {kKey}, ErrorCheck::Whole);
    // clang-format on
    const auto json = RunInProcess({"kcv", "--json", "--length", "4", "0123456789ABCDEF"});
    // Only status and output are looked at here, not the error text.
    ASSERT_EQ(json.status, 0);
    // A braced list made up of pairs that start with a string becomes a JSON object. The whole
    // object is compared, so an added field fails the test just as a missing one does. An 8-byte
    // key is reported as des without --key-type.
    EXPECT_EQ(nlohmann::json::parse(json.out), nlohmann::json({{"key_bytes", 8},
                                                               {"key_type", "des"},
                                                               {"kcv", "D5 D4 4F F7"},
                                                               {"kcv_method", "zeros"},
                                                               {"length", 4}}));
}

// Three-key and AES keys by both methods, the type named or from the
// length. Known answers from the openssl command line: enc -des-ede3 and
// -aes-128-ecb over a zero block, mac -cipher ... CMAC over a zero block.
TEST(KeyCommands, KcvOfEveryKeyTypeByBothMethods) {
    // 16 bytes and 8 more make 24, a Triple-DES key with three different parts.
    const std::string three = kKey + "0011223344556677";
    // Repeating kKey gives 32 bytes, a length that means AES without --key-type. 16 and 24 bytes
    // are taken as Triple-DES unless the type is named, so kKey gives 08 D7 B4 by default but 20
    // 90 A6 with --key-type aes. The default method follows the type: zeros for DES and
    // Triple-DES, cmac for AES. This is why CFB1A5, the cmac value of the three-part key, is a
    // mismatch when --kcv-method is left out. AES allows up to 16 bytes, and its cmac warning
    // starts above 5.
    const std::string aes256 = kKey + kKey;
    // clang-format off
    RunCommandCases({
        {"", {"kcv", three}, "", 0, "CB E6 A7\n", ""},
        {"", {"kcv", "--kcv-method", "cmac", three}, "", 0, "CF B1 A5\n", ""},
        {"", {"kcv", "--key-type", "aes", kKey}, "", 0, "20 90 A6\n", ""},
        {"", {"kcv", "--key-type", "aes", "--length", "5", kKey}, "", 0, "20 90 A6 73 75\n", ""},
        {"", {"kcv", "--key-type", "aes", "--kcv-method", "zeros", kKey}, "", 0, "D5 C8 25\n", ""},
        {"", {"kcv", aes256}, "", 0, "8B 98 02\n", ""},
        {"", {"kcv", "--key-type", "aes", "--length", "16", "--format", "hex", aes256}, "", 0,
         "8B98028C00E5CBDB224C3AFC88AD9458\n",
         "keymint-cli kcv: warning: 16 bytes are longer than the 5 that the standard allows for a cmac check value\n"},
        {"", {"kcv", "--key-type", "aes", "--expect", "2090A6", kKey}, "", 0, "20 90 A6\n", ""},
        {"", {"kcv", "--kcv-method", "cmac", "--expect-kcv", "CFB1A5", three}, "", 0, "CF B1 A5\n", ""},
        {"", {"kcv", "--expect-kcv", "CFB1A5", three}, "", 1, "",
         "keymint-cli kcv: key: KCV mismatch: expected CF B1 A5, computed CB E6 A7\n"},
        {"", {"kcv", "--key-type", "tdes", "0123456789ABCDEF"}, "", 1, "",
         "keymint-cli kcv: key: 8 bytes, --key-type tdes takes 16 or 24 bytes\n"},
        {"", {"kcv", "--key-type", "des", kKey}, "", 1, "", "keymint-cli kcv: key: 16 bytes, --key-type des takes 8 bytes\n"},
        {"", {"kcv", "--key-type", "aes", "0123456789ABCDEF"}, "", 1, "",
         "keymint-cli kcv: key: 8 bytes, --key-type aes takes 16, 24 or 32 bytes\n"},
        {"", {"kcv", "--kcv-method", "cmac", "0123456789ABCDEF"}, "", 1, "",
         "keymint-cli kcv: --kcv-method cmac: CMAC takes a Triple-DES or AES key, not DES\n"},
        {"", {"kcv", "--key-type", "3des", kKey}, "", 2, "", "keymint-cli kcv: --key-type takes des, tdes or aes\n"},
        {"", {"kcv", "--kcv-method", "ZEROS", kKey}, "", 2, "", "keymint-cli kcv: --kcv-method takes zeros or cmac\n"},
    }, {kKey}, ErrorCheck::Whole);
    // clang-format on
    const auto json = RunInProcess({"kcv", "--json", "--key-type", "aes", kKey});
    ASSERT_EQ(json.status, 0);
    // Neither the method nor the length was given, so cmac and 3 are the defaults for an AES key.
    EXPECT_EQ(nlohmann::json::parse(json.out), nlohmann::json({{"key_bytes", 16},
                                                               {"key_type", "aes"},
                                                               {"kcv", "20 90 A6"},
                                                               {"kcv_method", "cmac"},
                                                               {"length", 3}}));
}

// Each test gets a new fixture object, and so its own directory object and its own setting of the
// variable. Nothing is written to keyFile here; a test that reads it has to write it first.
class KeyOptions : public ::testing::Test {
protected:
    // The value ends in a newline, so the tests also show that trailing white space around a key
    // is accepted. The commands run in this process and therefore see the variable at once.
    void SetUp() override { testing::SetEnvironment("KEYMINT_TEST_KEY", kKey + "\n"); }
    // The environment belongs to the whole process, so the variable would otherwise stay set for
    // later tests. TearDown also runs after a failed assertion in the test body.
    void TearDown() override { testing::UnsetEnvironment("KEYMINT_TEST_KEY"); }

    testing::TempDirectory dir;
    // Members are initialized in the order of their declaration, so dir has to stay above this
    // line.
    const std::string keyFile = (dir / "key.hex").string();
};

// For each command the run with KEY as an argument sets the expected output, and the same command
// with the key from a file, a variable or standard input must match it.
TEST_F(KeyOptions, FileEnvironmentAndStandardInputGiveTheKeyOfTheArgument) {
    // The key is split over two lines of 8 bytes, so a newline in the middle must be skipped like
    // the spaces.
    testing::WriteFile(keyFile, "01 23 45 67 89 AB CD EF\nFE DC BA 98 76 54 32 10\n");
    // These lists leave out the key; what follows the command name is the message or the cipher
    // text.
    const std::vector<std::vector<std::string>> commands = {
        {"variants"}, {"kcv"}, {"encrypt", "abc"}, {"decrypt", "88 0F 0D 04 F0 2E C4 D8"}};
    for (const auto& command : commands) {
        SCOPED_TRACE(command[0]);
        std::vector<std::string> byArgument = command;
        // KEY is the first argument after the command name, so it goes in at index 1: encrypt,
        // kKey, abc.
        byArgument.insert(byArgument.begin() + 1, kKey);
        const auto expected = RunInProcess(byArgument);
        // Two failed runs could have equal, empty outputs, so the comparison below means something
        // only if this run succeeded.
        ASSERT_EQ(expected.status, 0) << expected.err;
        // The element type is written out because a range-for has to deduce the type of its braced
        // list, which it cannot do from nested braces.
        for (const std::vector<std::string>& keyArgs :
             {std::vector<std::string>{"--key-file", keyFile},
              std::vector<std::string>{"--key-env", "KEYMINT_TEST_KEY"},
              std::vector<std::string>{"--key-file=-"}}) {
            std::vector<std::string> args = command;
            args.insert(args.begin() + 1, keyArgs.begin(), keyArgs.end());
            // Standard input holds the key in all three runs, though only --key-file=- asks for
            // it.
            const auto r = RunInProcess(args, kKey);
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.out, expected.out);
        }
    }
    // KEY "-" reads standard input too.
    EXPECT_EQ(RunInProcess({"kcv", "-"}, kKey + "\n").out, "08 D7 B4\n");
}

// Each row has 5000 digits waiting on standard input, which only matters where a dash asks for it.
// The KEY argument - then fails on the 4096-byte limit. Encrypt without a message would read that
// from standard input as well, so --key-file - leaves two readers for one stream and is refused
// with status 2. A key given by option takes the place of KEY, so an extra kKey is one argument
// too many.
TEST_F(KeyOptions, ProblemsNameThePlaceOfTheKeyButNeverTheKey) {
    // 33 digits, so the last one has no partner and the message must name character 33.
    testing::WriteFile(keyFile, kKey + "0\n");
    // No file is written at this path, so opening it must fail.
    const std::string missing = (dir / "missing.hex").string();
    const std::string big = (dir / "big.hex").string();
    // All 5000 characters are valid digits and their number is even, which leaves the size as the
    // first thing to refuse: 5000 is more than 4096.
    testing::WriteFile(big, std::string(5000, '0'));
    // clang-format off
    RunCommandCases({
        {"", {"kcv", "--key-file", keyFile}, std::string(5000, '0'), 1, "",
         "keymint-cli kcv: key file " + keyFile + ": the hex digit at character 33 has no partner; hex digits go in pairs\n"},
        {"", {"kcv", "--key-file", missing}, std::string(5000, '0'), 1, "", "keymint-cli kcv: key file " + missing + ": No such file or directory\n"},
        {"", {"kcv", "--key-file", dir.Path().string()}, std::string(5000, '0'), 1, "", "keymint-cli kcv: key file " + dir.Path().string() + ": Is a directory\n"},
        {"", {"kcv", "--key-file", big}, std::string(5000, '0'), 1, "", "keymint-cli kcv: key file " + big + ": more than 4096 bytes, too long for a key\n"},
        {"", {"kcv", "--key-env", "KEYMINT_NO_SUCH_VARIABLE"}, std::string(5000, '0'), 1, "", "keymint-cli kcv: key variable KEYMINT_NO_SUCH_VARIABLE: not set\n"},
        {"", {"kcv", "--key-env", "KEYMINT_TEST_KEY", "--key-file", keyFile}, std::string(5000, '0'), 2, "",
         "keymint-cli kcv: give the key once: KEY, --key-file or --key-env\n"},
        {"", {"kcv", "--key-env", "KEYMINT_TEST_KEY", kKey}, std::string(5000, '0'), 2, "", "keymint-cli kcv: too many arguments\n"},
        {"", {"kcv", "-"}, std::string(5000, '0'), 1, "", "keymint-cli kcv: key: more than 4096 bytes on standard input, too long for a key\n"},
        {"", {"encrypt", "--key-file", "-"}, std::string(5000, '0'), 2, "", "keymint-cli encrypt: standard input cannot give both the key and the message\n"},
        {"", {"decrypt", "-", "-"}, std::string(5000, '0'), 2, "", "keymint-cli decrypt: standard input cannot give both the key and the cipher text\n"},
    }, {kKey}, ErrorCheck::Whole);
    // clang-format on
}

// Each command runs with check values that fit and with ones that do not, so the option has to
// behave alike in all of them. With --use pin the expected value is still 08 D7 B4, not 29 9C D2,
// the check value of the PIN variant.
TEST_F(KeyOptions, ExpectKcvGatesEveryKeyCommand) {
    const std::vector<std::vector<std::string>> commands = {
        {"variants", kKey},
        {"kcv", kKey},
        {"encrypt", kKey, "abc"},
        {"decrypt", kKey, "880F0D04F02EC4D8"},
        {"encrypt", "--use", "pin", kKey, "abc"}};  // the KCV of KEY, before any variant
    for (const auto& command : commands) {
        SCOPED_TRACE(::testing::PrintToString(command));
        // One, three and eight bytes of the same check value: a shorter value is compared with as
        // many leading bytes, with or without spaces.
        for (const char* expected : {"08", "08 D7 B4", "08D7B4FB629D0885"}) {
            std::vector<std::string> args = command;
            args.insert(args.end(), {"--expect-kcv", expected});
            EXPECT_EQ(RunInProcess(args).status, 0) << expected;
        }
        struct Refusal {
            std::string expected;
            std::string problem;
        };
        // The first two differ from the true value only in their last byte, B5 for B4 and 86 for
        // 85, so every byte given must count. The computed value is shown at the length of the
        // expected one. An empty value is an error, not the same as leaving the option out.
        const Refusal refusals[] = {
            {"08D7B5", "key: KCV mismatch: expected 08 D7 B5, computed 08 D7 B4"},
            {"08D7B4FB629D0886",
             "key: KCV mismatch: expected 08 D7 B4 FB 62 9D 08 86, computed 08 D7 B4 FB 62 9D 08 "
             "85"},
            {"", "--expect-kcv: 0 bytes, a key check value has 1 to 8"},
            {"08D7B4FB629D088500", "--expect-kcv: 9 bytes, a key check value has 1 to 8"},
            {"08D7B4x", "--expect-kcv: character 7 ('x') is not a hex digit"},
        };
        for (const Refusal& refusal : refusals) {
            std::vector<std::string> args = command;
            args.insert(args.end(), {"--expect-kcv", refusal.expected});
            const auto r = RunInProcess(args);
            EXPECT_EQ(r.status, 1);
            // A refused key must leave no output behind, not even part of a variant table or a
            // decrypted text.
            EXPECT_EQ(r.out, "");
            // The text after the command name is the same for each command.
            EXPECT_EQ(r.err, "keymint-cli " + command[0] + ": " + refusal.problem + "\n");
        }
    }
}

}  // namespace
}  // namespace keymint
