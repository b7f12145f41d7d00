// SPDX-License-Identifier: Apache-2.0
// encrypt and decrypt, in-process. Cipher texts from the openssl command
// line: des-ede-cbc, IV 0000000000000000, -nopad over the "$80"-padded
// message; the variant keys are the key XOR 1111 (tc) and CCCC (pin).

#include <gtest/gtest.h>

#include "tests/cli/CommandCases.h"
#include "tests/cli/RunInProcess.h"

namespace keymint {
namespace {

using testing::ErrorCheck;
using testing::RunCommandCases;
using testing::RunInProcess;

const std::string kKey = "0123456789ABCDEFFEDCBA9876543210";
const std::string kShortKey = "0123456789ABCDEFFEDCBA98765432";  // 15 bytes
// One block, the encryption of 61 62 63 80 00 00 00 00. It has no line end, so it serves both as
// input to decrypt and, with one added, as output of encrypt.
const std::string kAbcCipher = "88 0F 0D 04 F0 2E C4 D8";

// Padding is one 80 byte and then 00 up to a multiple of 8, so it is added even to an empty
// message or a whole block. "ABCDEFGH" gives the same first cipher block with and without it,
// since in CBC a block depends only on itself and those before. A 248-byte message would grow to
// 256 and is refused. Strict hex counts blanks too, so the G in "41 4G" is character 5; lenient
// hex skips other characters and drops the lone last 6 of "x61-62 63 6". The 16385 bytes are one
// more than standard input may give.
TEST(MessageCommands, EncryptTable) {
    // clang-format off
    RunCommandCases({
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
        {"short key", {"encrypt", kShortKey, "abc"}, "", 1, "",
         "keymint-cli encrypt: key: 15 bytes, a double-length key has 16\n"},
        {"short key with a variant", {"encrypt", "--use", "mac-send", kShortKey, "abc"}, "", 1, "",
         "keymint-cli encrypt: key: 15 bytes, a double-length key has 16\n"},
        {"248 bytes with padding", {"encrypt", kKey, std::string(248, 'x')}, "", 1, "",
         "keymint-cli encrypt: message: 248 bytes, longer than the 248 bytes a padded message may take (Error 7)\n"},
        {"key error comes first", {"encrypt", kShortKey, std::string(1000, 'x')}, "", 1, "",
         "keymint-cli encrypt: key: 15 bytes, a double-length key has 16\n"},
        {"hex message strictly", {"encrypt", "--hex", kKey, "41 4G"}, "", 1, "",
         "keymint-cli encrypt: message: character 5 ('G') is not a hex digit\n"},
        {"hex message leniently", {"encrypt", "--hex", "--lenient", kKey, "x61-62 63 6"}, "", 0,
         kAbcCipher + "\n", ""},
        {"formats", {"encrypt", "--format", "base64", kKey, "abc"}, "", 0, "iA8NBPAuxNg=\n", ""},
        {"standard input is bounded", {"encrypt", kKey}, std::string(16385, 'x'), 1, "",
         "keymint-cli encrypt: message: more than 16384 bytes on standard input, far more than a message can take\n"},
    }, {kKey, kShortKey}, ErrorCheck::Whole);
    // clang-format on
}

// Decryption gives hex pairs and a line end by default, while raw output is the bare bytes with no
// line end added, hence "abc" without one. Padding is cut from the last 80 onward unless
// --no-padding keeps it. Strict hex refuses the 15-digit text because its last digit has no
// partner; lenient reading drops the single 0 after the full block and decrypts the rest.
TEST(MessageCommands, DecryptTable) {
    // clang-format off
    RunCommandCases({
        {"hex argument", {"decrypt", kKey, kAbcCipher}, "", 0, "61 62 63\n", ""},
        {"raw text", {"decrypt", "--text", kKey, kAbcCipher}, "", 0, "abc", ""},
        {"standard input", {"decrypt", kKey}, kAbcCipher + "\n", 0, "61 62 63\n", ""},
        {"padding kept", {"decrypt", "--no-padding", kKey, kAbcCipher}, "", 0,
         "61 62 63 80 00 00 00 00\n", ""},
        {"variant tc", {"decrypt", "--use", "tc", kKey, "39 71 33 89 80 73 68 D3"}, "", 0,
         "61 62 63\n", ""},
        {"format hex", {"decrypt", "--format", "hex", kKey, kAbcCipher}, "", 0, "616263\n", ""},
        {"format raw", {"decrypt", "--format", "raw", kKey, kAbcCipher}, "", 0, "abc", ""},
        {"short key", {"decrypt", kShortKey, kAbcCipher}, "", 1, "",
         "keymint-cli decrypt: key: 15 bytes, a double-length key has 16\n"},
        {"12 bytes of cipher text", {"decrypt", kKey, "00112233445566778899AABB"}, "", 1, "",
         "keymint-cli decrypt: cipher text: 12 bytes, not a whole number of 8-byte blocks (Error 10)\n"},
        {"cipher text strictly", {"decrypt", kKey, "880F0D04F02EC4D"}, "", 1, "",
         "keymint-cli decrypt: cipher text: the hex digit at character 15 has no partner; hex digits go in pairs\n"},
        {"cipher text leniently", {"decrypt", "--lenient", kKey, "880F0D04F02EC4D8 0"}, "", 0, "61 62 63\n", ""},
        {"text and format", {"decrypt", "--text", "--format", "hex", kKey, kAbcCipher}, "", 2, "",
         "keymint-cli decrypt: --text is --format raw; give one of them\n" + std::string("Usage")},
    }, {kKey, kShortKey}, ErrorCheck::Whole);
    // clang-format on
}

// Cipher texts whose decryption under kKey is not "$80"-padded, from the
// openssl command line (des-ede-cbc, zero IV, -nopad) over the bytes named.
TEST(MessageCommands, PaddingThatIsNotSoundIsReportedAndExitThreeWhenStrict) {
    const std::string noMarker = "41 D2 FF BA 3C DC 15 FE";      // "12345678"
    // The last 80 is byte 4, and the 01 among the four bytes after it breaks the padding rule. The
    // message is still cut at that 80, so the lenient result is 61 62 63.
    const std::string nonZeroAfter = "0F 7C 65 AE D5 03 44 AC";  // 61 62 63 80 00 00 01 00
    const std::string hint =
        "; this usually means a wrong key or variant, or that the sender did not pad\n";
    // The warning and the strict error share this text and differ only in the "warning: " before
    // it. Without --strict-padding the run ends with 0 and prints what it could recover; with it,
    // the run ends with 3 and prints nothing. Quiet drops the warning but never the strict error,
    // and --no-padding skips the check altogether.
    const std::string noMarkerProblem =
        "padding: no 80 byte in the 8 bytes decrypted, so the message is empty" + hint;
    const std::string nonZeroProblem =
        "padding: 4 bytes after the last 80 (byte 4 of 8) are not all 00" + hint;
    // clang-format off
    RunCommandCases({
        {"no marker", {"decrypt", kKey, noMarker}, "", 0, "\n",
         "keymint-cli decrypt: warning: " + noMarkerProblem},
        {"no marker, quiet", {"decrypt", "-q", kKey, noMarker}, "", 0, "\n", ""},
        {"no marker, strict", {"decrypt", "--strict-padding", kKey, noMarker}, "", 3, "",
         "keymint-cli decrypt: " + noMarkerProblem},
        {"no marker, strict and quiet", {"decrypt", "--strict-padding", "--quiet", kKey, noMarker}, "", 3, "",
         "keymint-cli decrypt: " + noMarkerProblem},
        {"no marker, padding kept", {"decrypt", "--no-padding", kKey, noMarker}, "", 0,
         "31 32 33 34 35 36 37 38\n", ""},
        {"bytes after the marker", {"decrypt", kKey, nonZeroAfter}, "", 0, "61 62 63\n",
         "keymint-cli decrypt: warning: " + nonZeroProblem},
        {"bytes after the marker, strict", {"decrypt", "--strict-padding", kKey, nonZeroAfter}, "", 3, "",
         "keymint-cli decrypt: " + nonZeroProblem},
        {"empty cipher text", {"decrypt", kKey, ""}, "", 0, "\n",
         "keymint-cli decrypt: warning: padding: no 80 byte in the 0 bytes decrypted, so the message is empty" + hint},
        {"sound padding, strict", {"decrypt", "--strict-padding", kKey, kAbcCipher}, "", 0, "61 62 63\n", ""},
    }, {kKey, kShortKey}, ErrorCheck::Whole);
    // clang-format on
}

TEST(MessageCommands, RawTextRoundTripKeepsZeroAndPaddingBytes) {
    // The length is given because a plain C string would end at the zero byte. Padding makes these
    // seven bytes one block ending in a further 80, and decryption cuts only at the last 80, so
    // the message's own two 80 bytes survive.
    const std::string message("A\0B\x80\x80\n\r", 7);
    const auto encrypted = RunInProcess({"encrypt", kKey}, message);
    ASSERT_EQ(encrypted.status, 0) << encrypted.err;
    // The hex output is passed on as it is, blanks and line end included, so decrypt has to accept
    // exactly what encrypt prints.
    const auto decrypted = RunInProcess({"decrypt", "--text", kKey}, encrypted.out);
    EXPECT_EQ(decrypted.status, 0) << decrypted.err;
    EXPECT_EQ(decrypted.out, message);
}

TEST(MessageCommands, LongestMessages) {
    // 247 bytes and the 80 marker fill 31 blocks of 8, which is the limit of 248. One byte more
    // would need another block.
    const auto padded = RunInProcess({"encrypt", kKey, std::string(247, 'x')});
    EXPECT_EQ(padded.status, 0);
    EXPECT_EQ(padded.out.size(), 248u * 3);  // 248 pairs, 247 blanks and the line end
    // Without padding the message itself may fill all 248 bytes, so both outputs have the same
    // size: 496 digits, 247 blanks and a line end.
    const auto unpadded = RunInProcess({"encrypt", "--no-padding", kKey, std::string(248, 'x')});
    EXPECT_EQ(unpadded.status, 0);
    EXPECT_EQ(unpadded.out.size(), 248u * 3);
}

TEST(MessageCommands, UnknownKeyChoiceIsWrongUsageAndNotEchoed) {
    for (const char* command : {"encrypt", "decrypt"}) {
        // The last argument, "00", is a single byte and no valid cipher text, which decrypt
        // refuses with status 1. Status 2 therefore shows that the key choice is judged before the
        // data.
        const auto r = RunInProcess({command, "--use", "secret-word", kKey, "00"});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("--use takes plain, tc"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("Usage: keymint-cli"), std::string::npos);
        // The error lists the choices that exist but leaves out the word typed, so a secret put
        // after --use by mistake does not end up on the screen or in a log.
        EXPECT_EQ(r.err.find("secret-word"), std::string::npos);
    }
}

}  // namespace
}  // namespace keymint
