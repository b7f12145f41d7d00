// encrypt and decrypt, in-process. Cipher texts from the openssl command
// line: des-ede-cbc, IV 0000000000000000, -nopad over the "$80"-padded
// message; the variant keys are the key XOR 1111 (tc) and CCCC (pin).

#include <gtest/gtest.h>

#include "tests/cli/RunInProcess.h"

namespace keymint {
namespace {

using testing::RunInProcess;

const std::string kKey = "0123456789ABCDEFFEDCBA9876543210";
const std::string kShortKey = "0123456789ABCDEFFEDCBA98765432";  // 15 bytes
const std::string kAbcCipher = "88 0F 0D 04 F0 2E C4 D8";

struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string input;  // standard input
    int status;
    std::string out;
    std::string err;
};

void RunCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = RunInProcess(c.args, c.input);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
    }
}

TEST(MessageCommands, EncryptTable) {
    // clang-format off
    RunCases({
        {"text argument", {"encrypt", kKey, "abc"}, "", 0, kAbcCipher + "\n", ""},
        {"hex argument", {"encrypt", "--hex", kKey, "61 62 63"}, "", 0, kAbcCipher + "\n", ""},
        {"standard input", {"encrypt", kKey}, "abc", 0, kAbcCipher + "\n", ""},
        {"dash reads standard input", {"encrypt", kKey, "-"}, "abc", 0, kAbcCipher + "\n", ""},
        {"line end of standard input is encrypted", {"encrypt", kKey}, "abc\n", 0,
         "2A D6 1A EF C5 7F 03 54\n", ""},
        {"key spelt in pairs", {"encrypt", "01 23 45 67 89 AB CD EF FE DC BA 98 76 54 32 10", "abc"}, "",
         0, kAbcCipher + "\n", ""},
        {"empty message gains a padding block", {"encrypt", kKey, ""}, "", 0,
         "F1 FB CF 2A 56 D1 9B A7\n", ""},
        {"empty message without padding", {"encrypt", "--no-padding", kKey, ""}, "", 0, "\n", ""},
        {"whole block gains a padding block", {"encrypt", kKey, "ABCDEFGH"}, "", 0,
         "5E DF AC 24 A0 CD C2 38 A1 2F 22 9B 9E AF A0 A2\n", ""},
        {"whole block without padding", {"encrypt", kKey, "ABCDEFGH", "--no-padding"}, "", 0,
         "5E DF AC 24 A0 CD C2 38\n", ""},
        {"variant tc", {"encrypt", "--use", "tc", kKey, "abc"}, "", 0, "39 71 33 89 80 73 68 D3\n", ""},
        {"variant pin", {"encrypt", "--use=pin", kKey, "abc"}, "", 0, "38 CF 8F 93 94 6F 0B 3E\n", ""},
        {"explicit plain key", {"encrypt", "--use", "plain", kKey, "abc"}, "", 0, kAbcCipher + "\n", ""},
        {"short key", {"encrypt", kShortKey, "abc"}, "", 1, "", "Error 2\n"},
        {"short key with a variant", {"encrypt", "--use", "mac-send", kShortKey, "abc"}, "", 1, "",
         "Error 2\n"},
        {"248 bytes with padding", {"encrypt", kKey, std::string(248, 'x')}, "", 1, "", "Error 7\n"},
        {"key error comes first", {"encrypt", kShortKey, std::string(1000, 'x')}, "", 1, "", "Error 2\n"},
    });
    // clang-format on
}

TEST(MessageCommands, DecryptTable) {
    // clang-format off
    RunCases({
        {"hex argument", {"decrypt", kKey, kAbcCipher}, "", 0, "61 62 63\n", ""},
        {"raw text", {"decrypt", "--text", kKey, kAbcCipher}, "", 0, "abc", ""},
        {"standard input", {"decrypt", kKey}, kAbcCipher + "\n", 0, "61 62 63\n", ""},
        {"padding kept", {"decrypt", "--no-padding", kKey, kAbcCipher}, "", 0,
         "61 62 63 80 00 00 00 00\n", ""},
        {"variant tc", {"decrypt", "--use", "tc", kKey, "39 71 33 89 80 73 68 D3"}, "", 0,
         "61 62 63\n", ""},
        {"empty cipher text", {"decrypt", kKey, ""}, "", 0, "\n", ""},
        {"short key", {"decrypt", kShortKey, kAbcCipher}, "", 1, "", "Error 9\n"},
        // As in the window: the variant of a short key is empty, and the
        // decryption reports its own key error.
        {"short key with a variant", {"decrypt", "--use", "encryption", kShortKey, kAbcCipher}, "", 1,
         "", "Error 9\n"},
        {"12 bytes of cipher text", {"decrypt", kKey, "00112233445566778899AABB"}, "", 1, "",
         "Error 10\n"},
    });
    // clang-format on
}

TEST(MessageCommands, RawTextRoundTripKeepsZeroAndPaddingBytes) {
    const std::string message("A\0B\x80\x80\n\r", 7);
    const auto encrypted = RunInProcess({"encrypt", kKey}, message);
    ASSERT_EQ(encrypted.status, 0) << encrypted.err;
    const auto decrypted = RunInProcess({"decrypt", "--text", kKey}, encrypted.out);
    EXPECT_EQ(decrypted.status, 0) << decrypted.err;
    EXPECT_EQ(decrypted.out, message);
}

TEST(MessageCommands, LongestMessages) {
    const auto padded = RunInProcess({"encrypt", kKey, std::string(247, 'x')});
    EXPECT_EQ(padded.status, 0);
    EXPECT_EQ(padded.out.size(), 248u * 3);  // 248 pairs, 247 blanks and the line end
    const auto unpadded = RunInProcess({"encrypt", "--no-padding", kKey, std::string(248, 'x')});
    EXPECT_EQ(unpadded.status, 0);
    EXPECT_EQ(unpadded.out.size(), 248u * 3);
}

TEST(MessageCommands, UnknownKeyChoiceIsWrongUsageAndNotEchoed) {
    for (const char* command : {"encrypt", "decrypt"}) {
        const auto r = RunInProcess({command, "--use", "secret-word", kKey, "00"});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("--use takes plain, tc"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("Usage: keymint-cli"), std::string::npos);
        EXPECT_EQ(r.err.find("secret-word"), std::string::npos);
    }
}

}  // namespace
}  // namespace keymint
