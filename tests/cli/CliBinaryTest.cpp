// SPDX-License-Identifier: Apache-2.0
// The built keymint-cli run as a process, cross-checked against the openssl
// command line: des-ede-cbc (zero IV, -nopad over the padded message) for
// messages, and des-ecb, des-cbc and des-cfb (legacy provider, -nopad over
// the zero-filled input) for files.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <random>

#include "KeymintVersion.h"
#include "codecs/UTHHexUtilities.h"
#include "tests/cli/ProcessRun.h"
#include "tests/support/RandomBytes.h"
#include "tests/support/TempDirectory.h"

#ifndef KEYMINT_CLI_PATH
#error "KEYMINT_CLI_PATH is set by tests/cli/CMakeLists.txt"
#endif
#ifndef KEYMINT_OPENSSL_PATH
#error "KEYMINT_OPENSSL_PATH is set by tests/cli/CMakeLists.txt"
#endif

namespace keymint {
namespace {

using testing::ProcessResult;
using testing::ReadFile;
using testing::RunProcess;
using testing::WriteFile;

// Starts the built program as a separate process and compares its bytes with those openssl
// produces from the same key and input. Cli and OpenSsl wrap RunProcess; Padded and ZeroFilled
// prepare the input, because openssl runs with -nopad and then takes whole blocks in ECB and CBC.
// The remaining tests need no openssl: they check a large round trip, exit statuses, unchanged
// bytes on the standard streams, and a file against a pipe as input.
ProcessResult Cli(std::vector<std::string> args, const std::string& input = "") {
    args.insert(args.begin(), KEYMINT_CLI_PATH);
    return RunProcess(args, input);
}

// openssl enc with the given arguments; fails the test when it fails.
std::string OpenSsl(std::vector<std::string> args, const std::string& input = "") {
    args.insert(args.begin(), {KEYMINT_OPENSSL_PATH, "enc"});
    const ProcessResult r = RunProcess(args, input);
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
}

// OpenSSL keeps single DES in its legacy provider. Naming one provider stops the default one from
// loading by itself, so both are named.
const std::vector<std::string> kLegacy = {"-provider", "legacy", "-provider", "default"};

// Hex as openssl's -K and -iv take it.
std::string PlainHex(const std::string& bytes) {
    std::string hex = BytesToHex(bytes);
    std::erase(hex, ' ');
    return hex;
}

// Adds 80, then zeros to the next 8-byte edge. When padding is mandatory a full block gains
// another, so 8 bytes become 16; otherwise whole messages, the empty one included, stay as they
// are.
std::string Padded(std::string message, bool mandatory) {
    if (mandatory || message.size() % 8 != 0) {
        message += '\x80';
        // Rounds up after the 80 is added: 7 bytes are 8 by then and gain no zeros, 8 are 9 and
        // grow to 16.
        message.resize((message.size() + 7) / 8 * 8, '\0');
    }
    return message;
}

// Unlike Padded it adds no marker, so the original length cannot be recovered: 10 bytes become 16,
// and 16 stay 16.
std::string ZeroFilled(std::string bytes) {
    bytes.resize((bytes.size() + 7) / 8 * 8, '\0');
    return bytes;
}

TEST(CliBinary, TripleDesMessagesMatchOpenSsl) {
    const auto start = testing::RngStart();
    std::mt19937 rng(start);
    for (std::size_t length : {0u, 1u, 7u, 8u, 9u, 15u, 16u, 17u, 100u, 240u, 247u}) {
        for (const bool mandatory : {true, false}) {
            SCOPED_TRACE("length " + std::to_string(length) +
                         (mandatory ? ", padding" : ", no padding") + ", rng " +
                         std::to_string(start));
            const std::string key = testing::RandomBytes(rng, 16);
            const std::string message = testing::RandomBytes(rng, length);
            // The order matters further down, where entry 0 is replaced by decrypt and entry 1,
            // --hex, is erased.
            std::vector<std::string> args = {"encrypt", "--hex", BytesToHex(key)};
            if (!mandatory) args.push_back("--no-padding");
            const ProcessResult encrypted = Cli(args, BytesToHex(message));
            ASSERT_EQ(encrypted.status, 0) << encrypted.err;
            const std::string expected =
                OpenSsl({"-des-ede-cbc", "-K", PlainHex(key), "-iv", "0000000000000000", "-nopad"},
                        Padded(message, mandatory));
            EXPECT_EQ(encrypted.out, BytesToHex(expected) + "\n");

            // The key and any --no-padding carry over to decryption, while --hex gives way to
            // --text, which writes the message bytes as they are.
            args[0] = "decrypt";
            args.erase(args.begin() + 1);  // --hex
            args.push_back("--text");
            const ProcessResult decrypted = Cli(args, encrypted.out);
            ASSERT_EQ(decrypted.status, 0) << decrypted.err;
            // With --no-padding nothing is stripped, so a 7-byte message comes back as 8 bytes
            // ending in 80.
            EXPECT_EQ(decrypted.out, mandatory ? message : Padded(message, false));
        }
    }
}

// Each test gets its own directory. dir has to stay ahead of the paths, because members are built
// in the order declared and the paths are made from it.
class CliBinaryFiles : public ::testing::Test {
protected:
    testing::TempDirectory dir;
    const std::string plain = dir / "plain.bin";
    const std::string cipher = dir / "cipher.bin";
    const std::string back = dir / "back.bin";
    const std::string expected = dir / "expected.bin";
};

TEST_F(CliBinaryFiles, SingleDesFilesMatchOpenSslInEveryMode) {
    const auto start = testing::RngStart();
    std::mt19937 rng(start);
    const std::string key = "133457799BBCDFF1";
    const std::string iv = "0102030405060708";
    for (const std::string mode : {"ecb", "cbc", "cfb"}) {
        // 1 and 10 bytes need filling in ECB and CBC; 4096 and 5000 are multiples of 8 and do not.
        for (const std::size_t size : {1u, 10u, 4096u, 5000u}) {
            SCOPED_TRACE(mode + ", " + std::to_string(size) + " bytes, rng " +
                         std::to_string(start));
            const std::string bytes = testing::RandomBytes(rng, size);
            WriteFile(plain, bytes);
            std::vector<std::string> args = {"des-file", "encrypt", "--mode", mode, "--key", key};
            std::vector<std::string> oracle = {"-des-" + mode, "-K", key, "-nopad"};
            if (mode != "ecb") {
                args.insert(args.end(), {"--iv", iv});
                oracle.insert(oracle.end(), {"-iv", iv});
            }
            oracle.insert(oracle.end(), kLegacy.begin(), kLegacy.end());
            // CFB turns a partial last block into just as many bytes, so it takes the input
            // unfilled.
            const std::string input = mode == "cfb" ? bytes : ZeroFilled(bytes);

            std::vector<std::string> encryptArgs = args;
            encryptArgs.insert(encryptArgs.end(), {plain, cipher});
            const ProcessResult encrypted = Cli(encryptArgs);
            ASSERT_EQ(encrypted.status, 0) << encrypted.err;
            const std::string openSslCipher = OpenSsl(oracle, input);
            EXPECT_EQ(ReadFile(cipher), openSslCipher);

            // And the other way round: what openssl encrypted, keymint-cli decrypts.
            WriteFile(expected, openSslCipher);
            std::vector<std::string> decryptArgs = args;
            // Entry 1 is the direction here, as entry 0 is des-file.
            decryptArgs[1] = "decrypt";
            decryptArgs.insert(decryptArgs.end(), {expected, back});
            const ProcessResult decrypted = Cli(decryptArgs);
            ASSERT_EQ(decrypted.status, 0) << decrypted.err;
            // The zero fill stays after decryption: in ECB and CBC 10 bytes come back as 16.
            EXPECT_EQ(ReadFile(back), input);
        }
    }
}

TEST_F(CliBinaryFiles, OneMebibyteRoundTripInEveryMode) {
    const auto start = testing::RngStart();
    std::mt19937 rng(start);
    // 2^20 is a multiple of 8, so the file needs no fill and its size is the same in all three
    // modes.
    const std::string bytes = testing::RandomBytes(rng, 1 << 20);
    WriteFile(plain, bytes);
    for (const std::string mode : {"ecb", "cbc", "cfb"}) {
        SCOPED_TRACE(mode + ", rng " + std::to_string(start));
        std::vector<std::string> args = {"des-file", "encrypt", "--mode",
                                         mode,       "--key",   "FEDCBA9876543210"};
        if (mode != "ecb") args.insert(args.end(), {"--iv", "A1 B2 C3 D4 E5 F6 07 18"});
        std::vector<std::string> encryptArgs = args;
        encryptArgs.insert(encryptArgs.end(), {plain, cipher});
        ASSERT_EQ(Cli(encryptArgs).status, 0);
        EXPECT_EQ(std::filesystem::file_size(cipher), bytes.size());

        std::vector<std::string> decryptArgs = args;
        decryptArgs[1] = "decrypt";
        decryptArgs.insert(decryptArgs.end(), {cipher, back});
        ASSERT_EQ(Cli(decryptArgs).status, 0);
        // Compared inside EXPECT_TRUE because EXPECT_EQ would print both long strings on a
        // mismatch.
        EXPECT_TRUE(ReadFile(back) == bytes);
    }
    // The three are plain, cipher and back; expected is not written in this test, and later modes
    // overwrite earlier results.
    EXPECT_EQ(testing::EntryCount(dir.Path()), 3u) << "a temporary file was left behind";
}

TEST_F(CliBinaryFiles, ExitStatuses) {
    // Gives the des-file decrypt row a file that exists, so its status 2 comes from the missing
    // --iv.
    WriteFile(plain, "0123456789");
    struct Case {
        std::vector<std::string> args;
        std::string input;
        int status;
    };
    // Status 1 stands for faulty input or files, 2 for a wrong command line, 3 for padding that
    // does not hold. The file none is never created, and 0011223344 is 5 bytes, not a whole block.
    const Case cases[] = {
        {{"--version"}, "", 0},
        {{"--help"}, "", 0},
        {{"kcv", "--help"}, "", 0},
        {{"ascii-to-hex"}, "abc", 0},
        {{}, "", 2},
        {{"frobnicate"}, "", 2},
        {{"encrypt", "--use", "nothing", "00"}, "", 2},
        {{"des-file", "decrypt", "--mode", "cbc", "--key", "0011223344556677", plain, cipher},
         "",
         2},
        {{"variants", "0011"}, "", 1},
        {{"hex-to-base64", "zz"}, "", 1},
        {{"base64-to-hex", "QUJD!!"}, "", 1},
        {{"decrypt", "--strict-padding", "0123456789ABCDEFFEDCBA9876543210", "41D2FFBA3CDC15FE"},
         "",
         3},
        {{"encrypt", "0011"}, "abc", 1},
        {{"decrypt", "0123456789ABCDEFFEDCBA9876543210"}, "0011223344", 1},
        {{"base64-to-hex", "--lenient"}, "YQ=j", 1},
        {{"kcv", "0011"}, "", 1},
        {{"des-file", "encrypt", "--mode", "ecb", "--key", "0011223344556677", dir / "none",
          cipher},
         "",
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const ProcessResult r = Cli(c.args, c.input);
        EXPECT_EQ(r.status, c.status) << r.err;
        if (c.status == 2) {
            EXPECT_NE(r.err.find("Usage: keymint-cli"), std::string::npos) << r.err;
        }
    }
    EXPECT_EQ(Cli({"--version"}).out, std::string("keymint-cli ") + kVersion + "\n");
}

TEST(CliBinary, StandardStreamsCarryEveryByteUnchanged) {
    std::string all;
    // The counter is an int because an 8-bit one could never reach 256 and the loop would not end.
    // Zero bytes, line ends and bytes above 7F all occur.
    for (int round = 0; round < 3; ++round)
        for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    const ProcessResult hex = Cli({"ascii-to-hex"}, all);
    ASSERT_EQ(hex.status, 0);
    EXPECT_EQ(hex.out, BytesToHex(all) + "\n");
    const ProcessResult raw = Cli({"hex-to-ascii", "-"}, hex.out);
    ASSERT_EQ(raw.status, 0);
    EXPECT_TRUE(raw.out == all);

    // YWI= decodes to 61 62 and its padding ends the data, so more text after it is a fault; what
    // was decoded before stays on standard output despite status 1.
    const ProcessResult fault = Cli({"base64-to-hex", "--lenient"}, "YWI=YWJj\n");
    EXPECT_EQ(fault.status, 1);
    EXPECT_EQ(fault.out, "61 62\n");
    EXPECT_NE(fault.err.find("Base64 fault 4"), std::string::npos) << fault.err;
}

// Lenient Base64 must know the length of its text before it writes: a
// file on standard input is read twice, a pipe through a copy.
TEST_F(CliBinaryFiles, LenientBase64ReadsAFileOrAPipeAlike) {
    // The texts hold data after padding, a lone last character, white space and a foreign
    // character.
    for (const std::string text : {"YWJjYWI=YWJj", "YWJjYWJjY", "YW Jj\nYQ==", "*YWJj*"}) {
        SCOPED_TRACE(text);
        const ProcessResult piped = Cli({"base64-to-hex", "--lenient"}, text);
        WriteFile(plain, text);
        // The shell puts the file itself on standard input; cipher and back merely collect
        // standard output and standard error here.
        const std::string command = std::string(KEYMINT_CLI_PATH) + " base64-to-hex --lenient < " +
                                    plain + " > " + cipher + " 2> " + back;
        const int status = std::system(command.c_str());
        // system returns a wait status, and WEXITSTATUS has a meaning only once WIFEXITED holds.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), piped.status);
        EXPECT_EQ(ReadFile(cipher), piped.out);
        EXPECT_EQ(ReadFile(back), piped.err);
    }
}

}  // namespace
}  // namespace keymint
