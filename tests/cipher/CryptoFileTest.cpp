// SPDX-License-Identifier: Apache-2.0
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>
#include <tuple>

#include "cipher/Cryptcon.h"
#include "tests/cipher/CipherTestSupport.h"
#include "tests/cipher/DesOracle.h"
#include "tests/support/RandomBytes.h"

namespace keymint {
namespace {

namespace fs = std::filesystem;
using testing::OpenSslDes;
using testing::ProbeDES;
using testing::ReadFile;
using testing::TempDirectory;
using testing::WriteFile;
using testing::ZeroFill;

const std::string kKey = testing::Hex("0E329232EA6D0D73");
const std::string kIv = testing::Hex("8765432112345678");

void FileRun(TCrypto& cipher, TCipherMode mode, const fs::path& in, const fs::path& out,
             bool encrypt) {
    cipher.SetKey(kKey);
    cipher.SetIVector(kIv);
    cipher.SetCipherMode(mode);
    cipher.SetInputType(SourceFile);
    cipher.SetInputFilePath(in.string());
    cipher.SetOutputFilePath(out.string());
    if (encrypt)
        cipher.Encrypt(false);
    else
        cipher.Decrypt(false);
}

std::size_t OpenDescriptorCount() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

class CryptoFileSizes : public ::testing::TestWithParam<std::tuple<std::size_t, TCipherMode>> {};

// 4096-byte chunks in place form one unbroken chain: the output file is the
// cipher over the whole file, zero-filled to whole blocks in ECB and CBC, and
// decrypting it gives back the plain bytes followed by that fill.
TEST_P(CryptoFileSizes, WholeFileIsOneRun) {
    const auto [size, mode] = GetParam();
    std::mt19937 rng(testing::RngStart() + static_cast<std::uint32_t>(size));
    const std::string plain = testing::RandomBytes(rng, size);
    const std::string filled = mode == CFBMode ? plain : ZeroFill(plain);
    TempDirectory dir;
    WriteFile(dir / "plain", plain);

    ProbeDES encryptor;
    FileRun(encryptor, mode, dir / "plain", dir / "cipher", true);
    EXPECT_EQ(ReadFile(dir / "cipher"), OpenSslDes(mode, kKey, kIv, filled, true));

    ProbeDES decryptor;
    FileRun(decryptor, mode, dir / "cipher", dir / "back", false);
    EXPECT_EQ(ReadFile(dir / "back"), filled);
}

INSTANTIATE_TEST_SUITE_P(SizesAndModes, CryptoFileSizes,
                         ::testing::Combine(::testing::Values(0, 10, 4096, 8192, 4096 * 3 + 5),
                                            ::testing::Values(ECBMode, CBCMode, CFBMode)),
                         [](const auto& info) {
                             const TCipherMode mode = std::get<1>(info.param);
                             return std::string(mode == ECBMode   ? "ECB"
                                                : mode == CBCMode ? "CBC"
                                                                  : "CFB") +
                                    "_" + std::to_string(std::get<0>(info.param));
                         });

// The input is opened for reading only, so a file the process may read but
// not write is a valid input. The temporary file settles it for an ordinary
// user; the kernel's read-only file does for root, who may write anything else.
TEST(CryptoFileMends, ReadOnlyInputIsAccepted) {
    TempDirectory dir;
    const fs::path own = dir / "read-only";
    WriteFile(own, "a file nobody may write to");
    fs::permissions(own, fs::perms::owner_read);
    int tried = 0;
    for (const fs::path& input : {own, fs::path("/proc/sys/kernel/ostype")}) {
        const int fd = ::open(input.c_str(), O_RDWR);
        if (fd >= 0) {
            ::close(fd);
            continue;  // writable for this process: proves nothing
        }
        ++tried;
        SCOPED_TRACE(input.string());
        const std::string plain = ReadFile(input);
        ProbeDES encryptor;
        ASSERT_NO_THROW(FileRun(encryptor, CBCMode, input, dir / "cipher", true));
        ProbeDES decryptor;
        FileRun(decryptor, CBCMode, dir / "cipher", dir / "back", false);
        EXPECT_EQ(ReadFile(dir / "back"), ZeroFill(plain));
    }
    if (tried == 0) GTEST_SKIP() << "no input file here is closed to writing";
}

// Creating the output would empty the input before it is read; the run is
// refused under every name the input can go by, and the input is unchanged.
TEST(CryptoFileMends, OutputNamingTheInputIsRefused) {
    TempDirectory dir;
    fs::create_directory(dir / "sub");
    const fs::path input = dir / "sub" / "data";
    const std::string plain(5000, 'p');
    WriteFile(input, plain);
    fs::create_hard_link(input, dir / "hard");
    fs::create_symlink(input, dir / "soft");
    const fs::path names[] = {
        input,        dir / "sub" / "." / "data", dir / "sub" / ".." / "sub" / "data", dir / "hard",
        dir / "soft",
    };
    const std::size_t descriptors = OpenDescriptorCount();
    for (const fs::path& output : names) {
        for (bool encrypt : {true, false}) {
            SCOPED_TRACE(output.string());
            ProbeDES des;
            EXPECT_THROW(FileRun(des, CBCMode, input, output, encrypt), std::invalid_argument);
            EXPECT_EQ(ReadFile(input), plain);
            EXPECT_EQ(OpenDescriptorCount(), descriptors);
        }
    }
}

// Sets a file size limit for the process and ignores the signal that would
// otherwise end it, so that a write beyond the limit stores only part of its
// bytes and the next one fails with EFBIG.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &FOld);
        rlimit limit = FOld;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &FOld);
        std::signal(SIGXFSZ, FOldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit FOld{};
    void (*FOldHandler)(int) = nullptr;
};

// A write that cannot store all its bytes is an I/O failure with the
// system's error, not a quiet end of the run; both files are closed.
TEST(CryptoFileMends, ShortOrFailedWriteRaisesTheSystemError) {
    TempDirectory dir;
    WriteFile(dir / "plain", std::string(4096 * 2, 'w'));
    const std::size_t descriptors = OpenDescriptorCount();
    {
        ProbeDES des;
        try {
            const FileSizeLimit limit(5000);  // the last chunk gets 904 of its 4096 bytes in
            FileRun(des, ECBMode, dir / "plain", dir / "cipher", true);
            ADD_FAILURE() << "no exception";
        } catch (const std::system_error& e) {
            EXPECT_EQ(e.code(), std::errc::file_too_large) << e.what();
        }
        EXPECT_EQ(fs::file_size(dir / "cipher"), 5000u);
    }
    {
        ProbeDES des;
        try {
            FileRun(des, CFBMode, dir / "plain", "/dev/full", true);
            ADD_FAILURE() << "no exception";
        } catch (const std::system_error& e) {
            EXPECT_EQ(e.code(), std::errc::no_space_on_device) << e.what();
        }
    }
    EXPECT_EQ(OpenDescriptorCount(), descriptors);
}

// Failed opens and reads raise std::system_error with the OS error code and
// leave no file open.
TEST(CryptoFileMends, OpenAndReadFailuresCarryTheSystemError) {
    TempDirectory dir;
    WriteFile(dir / "plain", "some bytes");
    struct Case {
        const char* name;
        fs::path input;
        fs::path output;
        std::errc error;
    };
    const Case cases[] = {
        {"missing input", dir / "missing", dir / "out", std::errc::no_such_file_or_directory},
        {"empty input path", "", dir / "out", std::errc::no_such_file_or_directory},
        {"output in a missing folder", dir / "plain", dir / "none" / "out",
         std::errc::no_such_file_or_directory},
        {"input is a folder", dir.Path(), dir / "out", std::errc::is_a_directory},
    };
    const std::size_t descriptors = OpenDescriptorCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProbeDES des;
        try {
            FileRun(des, ECBMode, c.input, c.output, true);
            ADD_FAILURE() << "no exception";
        } catch (const std::system_error& e) {
            EXPECT_EQ(e.code(), c.error) << e.what();
        }
        EXPECT_EQ(OpenDescriptorCount(), descriptors);
    }
    EXPECT_EQ(ReadFile(dir / "plain"), "some bytes");
}

// Open descriptors in place of the paths: the run reads from where the input
// descriptor stands, writes through the output descriptor, leaves both open,
// and still refuses one file on both sides; the paths only name the files.
TEST(CryptoFileDescriptors, LentDescriptorsAreUsedAndLeftOpen) {
    TempDirectory dir;
    const std::string plain(5000, 'd');
    WriteFile(dir / "plain", "skip" + plain);
    const int in = ::open((dir / "plain").c_str(), O_RDONLY | O_CLOEXEC);
    const int out = ::open((dir / "cipher").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(in, 0);
    ASSERT_GE(out, 0);
    ASSERT_EQ(::lseek(in, 4, SEEK_SET), 4);
    const std::size_t descriptors = OpenDescriptorCount();

    ProbeDES des;
    des.SetInputFileDescriptor(in);
    des.SetOutputFileDescriptor(out);
    FileRun(des, CBCMode, "input name", dir / "no file of this name", true);
    EXPECT_EQ(OpenDescriptorCount(), descriptors);
    EXPECT_EQ(::close(out), 0) << "the output descriptor was closed by the run";
    EXPECT_EQ(ReadFile(dir / "cipher"), OpenSslDes(CBCMode, kKey, kIv, ZeroFill(plain), true));
    EXPECT_FALSE(fs::exists(dir / "no file of this name"));

    // A read-only descriptor as the output: the error names the path given.
    ASSERT_EQ(::lseek(in, 0, SEEK_SET), 0);
    const int readOnly = ::open((dir / "cipher").c_str(), O_RDONLY | O_CLOEXEC);
    ProbeDES failing;
    failing.SetInputFileDescriptor(in);
    failing.SetOutputFileDescriptor(readOnly);
    try {
        FileRun(failing, ECBMode, "input name", "output name", true);
        ADD_FAILURE() << "no exception";
    } catch (const std::system_error& e) {
        EXPECT_EQ(e.code(), std::errc::bad_file_descriptor);
        EXPECT_NE(std::string(e.what()).find("'output name'"), std::string::npos) << e.what();
    }

    const int sameAsInput = ::open((dir / "plain").c_str(), O_WRONLY | O_CLOEXEC);
    ProbeDES refused;
    refused.SetInputFileDescriptor(in);
    refused.SetOutputFileDescriptor(sameAsInput);
    EXPECT_THROW(FileRun(refused, ECBMode, "input name", "output name", true),
                 std::invalid_argument);
    EXPECT_EQ(ReadFile(dir / "plain"), "skip" + plain);
    for (const int fd : {in, readOnly, sameAsInput}) EXPECT_EQ(::close(fd), 0);
}

// A character device may be input and output at once: nothing is lost.
TEST(CryptoFileDescriptors, DevNullToItselfIsNoConflict) {
    ProbeDES des;
    EXPECT_NO_THROW(FileRun(des, ECBMode, "/dev/null", "/dev/null", true));
}

// The limit allows exactly InputFileLimit bytes; the chunk that goes past it
// is neither processed nor written, the chunks before it are.
TEST(CryptoFileDescriptors, InputLongerThanTheLimitStopsTheRun) {
    struct Case {
        std::size_t size;
        std::uint64_t limit;
        bool stops;
        std::size_t written;  // output bytes in the end
    };
    // clang-format off
    const Case cases[] = {
        {0, 0, false, 0},
        {1, 0, true, 0},
        {10, 10, false, 16},
        {11, 10, true, 0},
        {4096, 4096, false, 4096},
        {4097, 4096, true, 4096},
        {8192, 5000, true, 4096},
    };
    // clang-format on
    TempDirectory dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + " bytes, limit " + std::to_string(c.limit));
        WriteFile(dir / "plain", std::string(c.size, 'x'));
        ProbeDES des;
        des.SetInputFileLimit(c.limit);
        if (c.stops) {
            EXPECT_THROW(FileRun(des, ECBMode, dir / "plain", dir / "cipher", true),
                         std::length_error);
        } else {
            EXPECT_NO_THROW(FileRun(des, ECBMode, dir / "plain", dir / "cipher", true));
        }
        EXPECT_EQ(fs::file_size(dir / "cipher"), c.written);
    }
}

}  // namespace
}  // namespace keymint
