// SPDX-License-Identifier: Apache-2.0
// keymint-cli pin-block, in-process. The format 0 block is the clear block
// 04 12 2D 78 9A BC DE F6 (PIN 1234, PAN 4321987654321098) enciphered by the
// openssl command line (des-ede-cbc, zero IV, -nopad).

#include <gtest/gtest.h>

#include "tests/cli/CommandCases.h"

namespace keymint {
namespace {

using testing::RunInProcess;

// Runs keymint-cli's pin-block build and open commands in-process and checks the status, output
// and error text. Two tables hold known blocks and the messages for refused input: in them status
// 1 goes with a PIN, PAN, key or block that is refused, and 2 with a command line that is
// incomplete or contradicts itself. Where the fill is random there is no known block to compare,
// so the last two tests build a block and feed the printed result back to open. The tests share
// the constants, so a changed key or PAN needs newly computed blocks.
const std::string kKey = "0123456789ABCDEFFEDCBA9876543210";
// Format 0 takes the twelve digits before the check digit, 198765432109, as 00 00 19 87 65 43 21
// 09. XORed with the PIN field 04 12 34 FF FF FF FF FF this gives the clear block quoted at the
// top.
const std::string kPan = "4321987654321098";
// Spaced capital pairs are what build prints by default. The same text serves as input to open, so
// the rows also show that open accepts the spaces.
const std::string kBlock0 = "A1 CE D0 BF E2 5F DA 02";

// Each row gives a name, the arguments, standard input, and the expected status, output and error
// text. The row with another account changes only the last PAN digit that enters the block, 9 to
// 1, so the PIN digits still come out right and just the final fill nibble shows it: F6 XOR 01 is
// F7, not FF. Opened as format 3, the PAN is right but the control nibble is 0 instead of 3.
// Character positions in messages count from one: the letter O follows seven good bytes, so it is
// character 15.
TEST(PinBlockCommand, Table) {
    // clang-format off
    testing::RunCommandCases({
        {"build format 0", {"pin-block", "build", "--pin-format", "0", "--pan", kPan, kKey, "1234"}, "", 0, kBlock0 + "\n", ""},
        {"PIN on stdin, line end dropped", {"pin-block", "build", "--pin-format", "0", "--pan", kPan, kKey, "-"}, "1234\r\n", 0, kBlock0 + "\n", ""},
        {"compact hex", {"pin-block", "build", "--pin-format", "0", "--pan", kPan, "--format", "hex", kKey, "1234"}, "", 0, "A1CED0BFE25FDA02\n", ""},
        {"open format 0", {"pin-block", "open", "--pin-format", "0", "--pan", kPan, kKey, kBlock0}, "", 0, "1234\n", ""},
        {"block on stdin", {"pin-block", "open", "--pin-format", "0", "--pan", kPan, kKey}, kBlock0 + "\n", 0, "1234\n", ""},
        {"no subcommand", {"pin-block"}, "", 2, "", "keymint-cli pin-block: the first argument is build or open"},
        {"unknown subcommand", {"pin-block", "check"}, "", 2, "", "keymint-cli pin-block: the first argument is build or open"},
        {"no format", {"pin-block", "build", "--pan", kPan, kKey, "1234"}, "", 2, "", "keymint-cli pin-block build: --pin-format takes 0, 1, 3 or 4"},
        {"format 2", {"pin-block", "open", "--pin-format", "2", "--pan", kPan, kKey, kBlock0}, "", 2, "", "keymint-cli pin-block open: --pin-format takes 0, 1, 3 or 4"},
        {"format 1 with a PAN", {"pin-block", "build", "--pin-format", "1", "--pan", kPan, kKey, "1234"}, "", 2, "", "keymint-cli pin-block build: --pan: format 1 takes no PAN"},
        {"format 3 without a PAN", {"pin-block", "build", "--pin-format", "3", kKey, "1234"}, "", 2, "", "keymint-cli pin-block build: --pan: formats 0, 3 and 4 need the PAN"},
        {"PIN with a letter", {"pin-block", "build", "--pin-format", "0", "--pan", kPan, kKey, "98a76"}, "", 1, "", "keymint-cli pin-block build: PIN holds a character that is not a digit"},
        {"PIN too short", {"pin-block", "build", "--pin-format", "1", kKey, "987"}, "", 1, "", "keymint-cli pin-block build: PIN is not 4 to 12 digits long"},
        {"PAN too short", {"pin-block", "build", "--pin-format", "0", "--pan", "432198765432", kKey, "1234"}, "", 1, "", "keymint-cli pin-block build: PAN is not 13 to 19 digits long"},
        {"PAN not digits", {"pin-block", "open", "--pin-format", "3", "--pan", "43219876543210X8", kKey, kBlock0}, "", 1, "", "keymint-cli pin-block open: PAN holds a character that is not a digit"},
        {"key of 15 bytes", {"pin-block", "build", "--pin-format", "1", kKey.substr(0, 30), "1234"}, "", 1, "", "keymint-cli pin-block build: key: 15 bytes, a Triple-DES key has 16 or 24"},
        {"block of 7 bytes", {"pin-block", "open", "--pin-format", "0", "--pan", kPan, kKey, "A1CED0BFE25FDA"}, "", 1, "", "keymint-cli pin-block open: PIN block is not 8 bytes"},
        {"block not hex", {"pin-block", "open", "--pin-format", "0", "--pan", kPan, kKey, "A1CED0BFE25FDAOZ"}, "", 1, "", "keymint-cli pin-block open: block: character 15 ('O') is not a hex digit"},
        {"another account", {"pin-block", "open", "--pin-format", "0", "--pan", "4321987654321018", kKey, kBlock0}, "", 1, "", "keymint-cli pin-block open: a fill nibble is not allowed by the format (wrong key or PAN?)"},
        {"opened as format 3", {"pin-block", "open", "--pin-format", "3", "--pan", kPan, kKey, kBlock0}, "", 1, "", "keymint-cli pin-block open: control nibble is not the format's (wrong key, PAN or format?)"},
    }, {kKey, "98a76", "987"});
    // clang-format on
}

// Format 4 under AES. The block is the published example of the ANSI
// X9.24-3:2017 supplement (AES-128 PIN key, PIN 1234, PAN 4111111111111111,
// fill 2F69ADDE2E9E7ACE).
const std::string kAesKey = "AF18A39BCC54ABEDFC5B39D541C6A91E";
// Format 4 uses the whole PAN, check digit included, which is why the row with another PAN need
// only change the last digit to 2.
const std::string kPan4 = "4111111111111111";
// 32 hex digits are one 16-byte AES block; its first 16 digits give the 8-byte block that the
// table expects to be refused.
const std::string kBlock4 = "A912150391AB65A67E52883D81CE2D15";

// The length limits differ from those of format 0: the PAN may have 12 digits here but needs 13
// there, so the short one has 11. The key is judged by the format's cipher, hence 8 bytes are
// refused as an AES key and 32 bytes as a Triple-DES key. The KCV row uses a good key and block,
// so a failure there comes from the check value alone.
TEST(PinBlockCommand, Format4Table) {
    // clang-format off
    testing::RunCommandCases({
        {"published block", {"pin-block", "open", "--pin-format", "4", "--pan", kPan4, kAesKey, kBlock4}, "", 0, "1234\n", ""},
        // The key's CMAC check value, from openssl mac -cipher AES-128-CBC ... CMAC.
        {"its KCV gate, CMAC", {"pin-block", "open", "--pin-format", "4", "--pan", kPan4, "--expect-kcv", "BAD0", kAesKey, kBlock4}, "", 1, "",
         "keymint-cli pin-block open: key: KCV mismatch: expected BA D0, computed 98 96"},
        {"another PAN", {"pin-block", "open", "--pin-format", "4", "--pan", "4111111111111112", kAesKey, kBlock4}, "", 1, "",
         "keymint-cli pin-block open: control nibble is not the format's (wrong key, PAN or format?)"},
        {"an 8-byte block", {"pin-block", "open", "--pin-format", "4", "--pan", kPan4, kAesKey, kBlock4.substr(0, 16)}, "", 1, "",
         "keymint-cli pin-block open: PIN block is not 16 bytes (format 4)"},
        {"an 11-digit PAN", {"pin-block", "build", "--pin-format", "4", "--pan", "41111111111", kAesKey, "1234"}, "", 1, "",
         "keymint-cli pin-block build: PAN is not 12 to 19 digits long (format 4)"},
        {"a DES-length key", {"pin-block", "build", "--pin-format", "4", "--pan", kPan4, "0123456789ABCDEF", "1234"}, "", 1, "",
         "keymint-cli pin-block build: key: 8 bytes, an AES key has 16, 24 or 32"},
        {"an AES-256 key for format 0", {"pin-block", "build", "--pin-format", "0", "--pan", kPan, kAesKey + kAesKey, "1234"}, "", 1, "",
         "keymint-cli pin-block build: key: 32 bytes, a Triple-DES key has 16 or 24"},
        {"format 4 needs a PAN", {"pin-block", "build", "--pin-format", "4", kAesKey, "1234"}, "", 2, "",
         "keymint-cli pin-block build: --pan: formats 0, 3 and 4 need the PAN"},
    }, {kAesKey});
    // clang-format on
}

// Every key length of each format's cipher, built and opened again.
TEST(PinBlockCommand, EveryKeyLengthRoundTrips) {
    // Appending 16 hex digits turns a 16-byte key into 24 bytes, and doubling the AES key gives
    // 32. Triple-DES keys of 16 bytes are left to the other tests.
    const struct {
        const char* format;
        std::string key;
    } cases[] = {
        {"0", kKey + "0011223344556677"},    {"3", kKey + "0011223344556677"}, {"4", kAesKey},
        {"4", kAesKey + "0011223344556677"}, {"4", kAesKey + kAesKey},
    };
    for (const auto& c : cases) {
        // Names the failing row by format and key bytes; two hex digits make a byte, so 48 digits
        // show as 24.
        SCOPED_TRACE(std::string("format ") + c.format + ", " + std::to_string(c.key.size() / 2));
        // The last argument is the PIN for build and the block for open; the rest must be the same
        // for both, or the PIN could not be recovered.
        const auto command = [&](const char* subcommand, const std::string& last) {
            return std::vector<std::string>{"pin-block", subcommand, "--pin-format", c.format,
                                            "--pan",     kPan,       c.key,          last};
        };
        const auto built = RunInProcess(command("build", "20260512"));
        // A failed build ends the whole test here, since there would be no block to open.
        ASSERT_EQ(built.status, 0) << built.err;
        // Each byte prints as two digits plus a space or the final newline, three characters in
        // all: 16 bytes give 48 and 8 bytes give 24.
        EXPECT_EQ(built.out.size(), std::string(c.format) == "4" ? 48u : 24u);
        // The output goes back unedited, spaces and newline included, so open has to accept
        // exactly what build prints.
        const auto opened = RunInProcess(command("open", built.out));
        EXPECT_EQ(opened.status, 0) << opened.err;
        EXPECT_EQ(opened.out, "20260512\n");
    }
}

TEST(PinBlockCommand, RandomFormatsRoundTrip) {
    // A short PIN leaves ten fill digits: a 12-digit one left two, and two
    // format 3 builds (fill A to F) then matched once in 36 runs.
    for (const std::string format : {"1", "3"}) {
        const auto command = [&](const char* subcommand, const std::string& last) {
            std::vector<std::string> args = {"pin-block", subcommand, "--pin-format", format};
            // Format 1 refuses a PAN with status 2, while format 3 cannot do without one, so the
            // option is added for format 3 only.
            if (format == "3") args.insert(args.end(), {"--pan", kPan});
            args.insert(args.end(), {kKey, last});
            return args;
        };
        const auto built = RunInProcess(command("build", "4321"));
        ASSERT_EQ(built.status, 0) << built.err;
        // Key, PAN and PIN are the same in both builds, so only the fill can make them differ. For
        // format 3, ten digits with six values each make a chance match one in 6^10, about 60
        // million.
        EXPECT_NE(built.out, RunInProcess(command("build", "4321")).out)
            << "a fresh random fill every time";
        // Opens the first block; the second was needed only for the comparison.
        const auto opened = RunInProcess(command("open", built.out));
        EXPECT_EQ(opened.status, 0) << opened.err;
        EXPECT_EQ(opened.out, "4321\n") << "format " << format;
    }
}

}  // namespace
}  // namespace keymint
