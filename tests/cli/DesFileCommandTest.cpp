// SPDX-License-Identifier: Apache-2.0
// des-file, in-process, on files in a fresh temporary directory.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <random>

#include "cli/DesFileCommand.h"
#include "codecs/UTHHexUtilities.h"
#include "tests/cli/RunInProcess.h"
#include "tests/support/RandomBytes.h"
#include "tests/support/TempDirectory.h"

namespace keymint {
namespace {

using testing::ReadFile;
using testing::RunInProcess;
using testing::WriteFile;

const std::string kKey = "0123456789ABCDEF";
const std::string kIv = "1122334455667788";

// GoogleTest builds a new fixture for each test, so every test starts with a directory of its own,
// and the entry counts rely on that. dir is declared first because the paths are built from it.
// Neither file exists until a test writes it.
class DesFileCommand : public ::testing::Test {
protected:
    testing::TempDirectory dir;
    const std::string input = dir / "plain.bin";
    const std::string output = dir / "cipher.bin";
};

// An empty iv leaves --iv out entirely, as ecb mode requires and as an encryption that generates
// its own IV needs. The key is kKey in each call.
std::vector<std::string> DesFileArgs(const std::string& direction, const std::string& mode,
                                     const std::string& in, const std::string& out,
                                     const std::string& iv) {
    std::vector<std::string> args = {"des-file", direction, "--mode", mode, "--key", kKey};
    if (!iv.empty()) args.insert(args.end(), {"--iv", iv});
    args.insert(args.end(), {in, out});
    return args;
}

std::string ZeroFilled(std::string bytes) {
    // Rounds up to whole blocks of 8: 10 bytes become 17 / 8 * 8 = 16, while 0, 8 and 16 stay as
    // they are, so a full block gains no extra one.
    bytes.resize((bytes.size() + 7) / 8 * 8, '\0');
    return bytes;
}

TEST_F(DesFileCommand, RoundTripInEveryModeAcrossChunkAndBlockBoundaries) {
    const auto start = testing::RngStart();
    std::mt19937 rng(start);
    for (const std::string mode : {"ecb", "cbc", "cfb"}) {
        // The sizes are nothing, part of a block, a block and a part, 4096 with its neighbours,
        // and 8200, which is twice 4096 plus one block.
        for (const std::size_t size : {0u, 1u, 10u, 4095u, 4096u, 4097u, 8200u}) {
            SCOPED_TRACE(mode + ", " + std::to_string(size) + " bytes, rng " +
                         std::to_string(start));
            const std::string plain = testing::RandomBytes(rng, size);
            WriteFile(input, plain);
            const std::string iv = mode == "ecb" ? "" : kIv;
            const auto encrypted = RunInProcess(DesFileArgs("encrypt", mode, input, output, iv));
            ASSERT_EQ(encrypted.status, 0) << encrypted.err;
            // An exact match: when --iv is given, or the mode is ecb, no IV line may follow the
            // warning.
            EXPECT_EQ(encrypted.err, std::string(kLegacyDesWarning) + "\n");
            const std::string cipher = ReadFile(output);
            // cfb keeps the length, so 10 bytes stay 10; ecb and cbc fill with zeros to 16, and
            // decryption does not take them off again.
            const std::string restored = mode == "cfb" ? plain : ZeroFilled(plain);
            EXPECT_EQ(cipher.size(), restored.size());
            if (size > 0) {
                EXPECT_NE(cipher, restored);
            }

            const std::string back = dir / "back.bin";
            const auto decrypted = RunInProcess(DesFileArgs("decrypt", mode, output, back, iv));
            ASSERT_EQ(decrypted.status, 0) << decrypted.err;
            EXPECT_EQ(ReadFile(back), restored);
        }
    }
    EXPECT_EQ(testing::EntryCount(dir.Path()), 3u) << "a temporary file was left behind";
}

TEST_F(DesFileCommand, KnownAnswerOfEightZeroBytes) {
    WriteFile(input, std::string(8, '\0'));
    ASSERT_EQ(RunInProcess(DesFileArgs("encrypt", "ecb", input, output, "")).status, 0);
    // One block gives one block, with no padding block behind it. The first three bytes are the
    // KCV of kKey that other tests compare with --expect-kcv.
    EXPECT_EQ(BytesToHex(ReadFile(output)), "D5 D4 4F F7 20 68 3D 0D");
}

TEST_F(DesFileCommand, GeneratedIvIsPrintedAndDecryptsTheFile) {
    // Sixteen bytes are two whole blocks, so cbc adds no zeros and the result can be compared with
    // plain itself.
    const std::string plain = "sixteen bytes!!!";
    WriteFile(input, plain);
    for (const std::string mode : {"cbc", "cfb"}) {
        SCOPED_TRACE(mode);
        const auto encrypted = RunInProcess(DesFileArgs("encrypt", mode, input, output, ""));
        ASSERT_EQ(encrypted.status, 0) << encrypted.err;
        const std::string prefix = std::string(kLegacyDesWarning) + "\nIV: ";
        ASSERT_EQ(encrypted.err.rfind(prefix, 0), 0u) << encrypted.err;
        const std::string ivHex = encrypted.err.substr(prefix.size());
        // Eight pairs, seven blanks between them and the line end are 24 characters. The text goes
        // to --iv uncut, so strict hex reading must accept the blanks and the line end.
        ASSERT_EQ(ivHex.size(), 8u * 3) << "eight pairs and a line end";
        const std::string back = dir / "back.bin";
        const auto decrypted = RunInProcess(DesFileArgs("decrypt", mode, output, back, ivHex));
        ASSERT_EQ(decrypted.status, 0) << decrypted.err;
        EXPECT_EQ(ReadFile(back), plain);
    }
}

TEST_F(DesFileCommand, RefusesAnOutputThatIsTheInput) {
    const std::string plain = "keep me intact";
    WriteFile(input, plain);
    const std::string hardLink = dir / "hard.bin";
    const std::string softLink = dir / "soft.bin";
    ASSERT_EQ(::link(input.c_str(), hardLink.c_str()), 0);
    ASSERT_EQ(::symlink(input.c_str(), softLink.c_str()), 0);
    // The path's operator/ keeps the ".", so this is a different string for the same file.
    const std::string otherSpelling = (dir.Path() / "." / "plain.bin").string();
    // Comparing names as text would catch just the first of these; the hard link shares the
    // input's inode and the symbolic link leads to it. The arguments are otherwise complete, so
    // nothing else gives a reason to refuse.
    for (const std::string& same : {input, otherSpelling, hardLink, softLink}) {
        SCOPED_TRACE(same);
        const auto r = RunInProcess(DesFileArgs("encrypt", "cbc", input, same, kIv));
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("is the input file"), std::string::npos) << r.err;
        EXPECT_EQ(ReadFile(input), plain);
    }
    EXPECT_EQ(testing::EntryCount(dir.Path()), 3u);
}

TEST_F(DesFileCommand, FileErrorsNameTheFileAndLeaveTheOutputAsItWas) {
    // The old content is there to show that a failed run neither empties nor replaces the output.
    WriteFile(output, "old output");
    WriteFile(input, "some plain text");
    const std::string missing = dir / "missing.bin";
    const std::string subdirectory = dir / "subdirectory";
    ASSERT_EQ(::mkdir(subdirectory.c_str(), 0700), 0);
    struct Case {
        std::string in, out, errPart;
    };
    const Case cases[] = {
        {missing, output, missing + ": No such file or directory"},
        {subdirectory, output, subdirectory + ": Is a directory"},
        {input, (dir.Path() / "no-such-dir" / "out.bin").string(), "No such file or directory"},
        {input, subdirectory, "Is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in + " -> " + c.out);
        const auto r = RunInProcess(DesFileArgs("encrypt", "ecb", c.in, c.out, ""));
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.errPart), std::string::npos) << r.err;
        EXPECT_EQ(ReadFile(output), "old output");
    }
    EXPECT_EQ(testing::EntryCount(dir.Path()), 3u) << "a temporary file was left behind";
    // This directory was named as the output in the last case, so a leftover could lie inside it
    // too.
    EXPECT_TRUE(std::filesystem::is_empty(subdirectory));
}

TEST_F(DesFileCommand, ArgumentProblemsWriteNothing) {
    WriteFile(input, "some plain text");
    struct Case {
        std::vector<std::string> args;
        // 2 is for a command line that is wrong in form, 1 for a key, IV or KCV whose value is
        // refused.
        int status;
        // Positions count the blanks: in "0011223344556677 8" the lone digit is character 18. A
        // part that ends in a line end also pins where the message stops.
        std::string errPart;
    };
    const Case cases[] = {
        {DesFileArgs("encrypt", "ecb", input, output, kIv), 2, "--iv has no use in ecb mode"},
        {DesFileArgs("decrypt", "cbc", input, output, ""), 2, "needs --iv"},
        {DesFileArgs("decrypt", "cfb", input, output, ""), 2, "needs --iv"},
        {DesFileArgs("encrypt", "ofb", input, output, ""), 2, "--mode must be ecb, cbc or cfb"},
        {DesFileArgs("scramble", "ecb", input, output, ""), 2, "encrypt or decrypt"},
        {{"des-file", "encrypt", "--mode", "ecb", input, output},
         2,
         "the key is missing: give --key, --key-file or --key-env"},
        {{"des-file", "encrypt", "--key", kKey, input, output}, 2, "--mode must be"},
        {{"des-file", "encrypt", "--mode", "ecb", "--key", "00112233445566", input, output},
         1,
         "keymint-cli des-file: key: 7 bytes, a DES key has 8\n"},
        {{"des-file", "encrypt", "--mode", "ecb", "--key", "0011223344556677 8", input, output},
         1,
         "keymint-cli des-file: key: the hex digit at character 18 has no partner"},
        {DesFileArgs("encrypt", "cbc", input, output, "112233445566778899"), 1,
         "keymint-cli des-file: --iv: 9 bytes, an IV has 8\n"},
        {DesFileArgs("encrypt", "cbc", input, output, "11223344556677 8"), 1,
         "keymint-cli des-file: --iv: the hex digit at character 16 has no partner"},
        {{"des-file", "encrypt", "--mode", "ecb", "--key", kKey, "--expect-kcv", "D5D450", input,
          output},
         1,
         "keymint-cli des-file: key: KCV mismatch: expected D5 D4 50, computed D5 D4 4F\n"},
        {{"des-file", "encrypt", "--mode", "ecb", "--key-file", "-", "-", output},
         2,
         "standard input cannot give both the key and INPUT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const auto r = RunInProcess(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.err.find(c.errPart), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(output));
    }
    EXPECT_EQ(testing::EntryCount(dir.Path()), 1u);
}

TEST_F(DesFileCommand, KeyOptionsLenientReadingAndQuiet) {
    WriteFile(input, std::string(8, '\0'));
    const std::string keyFile = dir / "key.hex";
    WriteFile(keyFile, "01:23:45:67:89:ab:cd:ef\n");
    // The key file has colons, small letters and a line end, which strict reading takes. The
    // second key has a foreign "x" and a lone "F", which --lenient drops. Getting the same block
    // from all three runs shows that each read the same eight bytes.
    const std::vector<std::vector<std::string>> runs = {
        {"des-file", "encrypt", "--mode", "ecb", "--key-file", keyFile, input, output},
        {"des-file", "encrypt", "--mode", "ecb", "--key", "x01 23 45 67 89 AB CD EF F", "--lenient",
         input, output},
        {"des-file", "encrypt", "--mode", "ecb", "--key", kKey, "--expect-kcv", "D5D44F", "-q",
         input, output},
    };
    for (const auto& args : runs) {
        SCOPED_TRACE(::testing::PrintToString(args));
        // Without this, the output of the run before would satisfy the check below even if this
        // run wrote nothing.
        std::filesystem::remove(output);
        const auto r = RunInProcess(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(BytesToHex(ReadFile(output)), "D5 D4 4F F7 20 68 3D 0D");
        const bool quiet = std::find(args.begin(), args.end(), "-q") != args.end();
        EXPECT_EQ(r.err, quiet ? "" : std::string(kLegacyDesWarning) + "\n");
    }
}

TEST_F(DesFileCommand, ReplacesAnExistingOutputOnSuccess) {
    // The old output is longer than the 8 new bytes, so any rest of it would show in the
    // comparison.
    WriteFile(output, std::string(100, 'o'));
    WriteFile(input, std::string(8, '\0'));
    ASSERT_EQ(RunInProcess(DesFileArgs("encrypt", "ecb", input, output, "")).status, 0);
    EXPECT_EQ(BytesToHex(ReadFile(output)), "D5 D4 4F F7 20 68 3D 0D");
}

}  // namespace
}  // namespace keymint
