// SPDX-License-Identifier: Apache-2.0
// des-file as a real process on what INPUT and OUTPUT can stand for: devices,
// FIFOs fed in small pieces, standard input and output, an input that never
// ends, and signals in the middle of a run; cipher texts against the openssl
// command line.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <future>
#include <random>
#include <thread>

#include "tests/cli/ProcessRun.h"
#include "tests/support/RandomBytes.h"
#include "tests/support/ScratchDevice.h"
#include "tests/support/TempDirectory.h"

#ifndef KEYMINT_CLI_PATH
#error "KEYMINT_CLI_PATH is set by tests/cli/CMakeLists.txt"
#endif
#ifndef KEYMINT_OPENSSL_PATH
#error "KEYMINT_OPENSSL_PATH is set by tests/cli/CMakeLists.txt"
#endif

namespace keymint {
namespace {

namespace fs = std::filesystem;
using testing::EntryCount;
using testing::ProcessResult;
using testing::ReadFile;
using testing::RunProcess;
using testing::WriteFile;

const std::string kKey = "133457799BBCDFF1";
const std::string kIv = "0102030405060708";

std::vector<std::string> DesFile(const std::string& direction, const std::string& input,
                                 const std::string& output, std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {KEYMINT_CLI_PATH, "des-file", direction, "--mode", "cbc",
                                     "--key",          kKey,       "--iv",    kIv};
    args.insert(args.end(), extra.begin(), extra.end());
    args.insert(args.end(), {input, output});
    return args;
}

// What des-file encrypt in cbc mode must give: openssl over the zero-filled input.
std::string ExpectedCipher(std::string plain) {
    plain.resize((plain.size() + 7) / 8 * 8, '\0');
    const ProcessResult r =
        RunProcess({KEYMINT_OPENSSL_PATH, "enc", "-des-cbc", "-K", kKey, "-iv", kIv, "-nopad",
                    "-provider", "legacy", "-provider", "default"},
                   plain);
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
}

void WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        ASSERT_GT(n, 0) << "write: " << std::strerror(errno);
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

// Opens a FIFO for writing once a reader has it open; -1 when none comes
// within 20 seconds, rather than waiting for ever.
int OpenFifoWriter(const std::string& path) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            return fd;
        }
        if (errno != ENXIO) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return -1;
}

class DesFileProcess : public ::testing::Test {
protected:
    testing::TempDirectory dir;
    const std::string input = dir / "plain.bin";
    const std::string output = dir / "cipher.bin";
    const std::string fifo = dir / "fifo";
};

// The device stays a device, and a device that cannot take the bytes is a
// write error with status 1, not a success.
TEST_F(DesFileProcess, DeviceOutputsStayDevices) {
    WriteFile(input, std::string(1000, 'p'));
    struct Case {
        const char* device;
        int status;
        const char* errPart;
    };
    for (const Case& c : {Case{"null", 0, ""}, Case{"full", 1, "No space left on device"}}) {
        SCOPED_TRACE(c.device);
        const std::string device = testing::ScratchDevice(dir, c.device);
        if (device.empty()) GTEST_SKIP() << "no device node can be made here";
        const ProcessResult r = RunProcess(DesFile("encrypt", input, device));
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.errPart), std::string::npos) << r.err;
        struct stat info {};
        ASSERT_EQ(::stat(device.c_str(), &info), 0);
        EXPECT_TRUE(S_ISCHR(info.st_mode));
    }
}

// A FIFO can be read only once and delivers what its writer gives as it
// comes: 100,000 bytes in pieces of 512 give the whole cipher text every time.
TEST_F(DesFileProcess, FifoInputFedInSmallPiecesGivesTheWholeCipherText) {
    const auto start = testing::RngStart();
    std::mt19937 rng(start);
    const std::string plain = testing::RandomBytes(rng, 100000);
    const std::string expected = ExpectedCipher(plain);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE("round " + std::to_string(round) + ", rng " + std::to_string(start));
        auto run = std::async(std::launch::async,
                              [&] { return RunProcess(DesFile("encrypt", fifo, output)); });
        const int writer = OpenFifoWriter(fifo);
        ASSERT_GE(writer, 0);
        for (std::size_t at = 0; at < plain.size(); at += 512) {
            WriteAll(writer, plain.data() + at, std::min<std::size_t>(512, plain.size() - at));
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        ::close(writer);
        const ProcessResult r = run.get();
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(ReadFile(output) == expected) << "output of " << ReadFile(output).size();
        EXPECT_EQ(EntryCount(dir.Path()), 2u) << "a temporary file was left behind";
    }
}

// Whether the process holds open a file of dir other than the FIFO: its
// temporary OUTPUT, named or not ("dir/#1234 (deleted)" for an unnamed one).
bool HoldsTemporaryFile(pid_t pid, const fs::path& dir, const std::string& fifo) {
    std::error_code error;
    for (const auto& entry :
         fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        const std::string target = fs::read_symlink(entry.path(), error).string();
        if (!error && target.rfind(dir.string() + "/", 0) == 0 && target != fifo) return true;
    }
    return false;
}

// Every signal that ends the process, SIGKILL included, in the middle of a
// run that would replace OUTPUT: the process ends by the signal, OUTPUT keeps
// its bytes, and no temporary file is left beside it.
TEST_F(DesFileProcess, SignalInTheMiddleLeavesNoTemporaryFile) {
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    WriteFile(output, "old");
    for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM,
                          SIGPROF, SIGXCPU, SIGXFSZ, SIGPIPE, SIGKILL}) {
        SCOPED_TRACE(strsignal(sig));
        std::vector<std::string> args = {"/bin/sh", "-c", "ulimit -c 0 && exec \"$@\"", "sh"};
        const std::vector<std::string> run = DesFile("decrypt", fifo, output);
        args.insert(args.end(), run.begin(), run.end());
        const pid_t pid = testing::StartProcess(args);
        const int writer = OpenFifoWriter(fifo);
        if (writer < 0) {
            ::kill(pid, SIGKILL);
            testing::WaitForProcess(pid);
            FAIL() << "des-file never opened its input";
        }
        WriteAll(writer, std::string(8192, 'c').data(), 8192);
        // Wait for the temporary file; the run then blocks reading the FIFO.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!HoldsTemporaryFile(pid, dir.Path(), fifo) &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_TRUE(HoldsTemporaryFile(pid, dir.Path(), fifo)) << "no temporary file appeared";
        ::kill(pid, sig);
        const int status = testing::WaitForProcess(pid);
        ::close(writer);
        EXPECT_EQ(status, 128 + sig);
        EXPECT_EQ(ReadFile(output), "old");
        EXPECT_EQ(EntryCount(dir.Path()), 2u) << "the temporary file was left behind";
    }
}

// An input that never ends stops at --max-bytes with status 1 and no OUTPUT;
// an input of exactly that size passes.
TEST_F(DesFileProcess, MaxBytesBoundsTheInput) {
    const ProcessResult endless =
        RunProcess(DesFile("encrypt", "/dev/zero", output, {"--max-bytes", "100000"}));
    EXPECT_EQ(endless.status, 1);
    EXPECT_NE(
        endless.err.find("/dev/zero -> " + output +
                         ": input longer than --max-bytes 100000; stopped, output not written"),
        std::string::npos)
        << endless.err;
    EXPECT_EQ(EntryCount(dir.Path()), 0u);

    const std::string plain(100000, 'z');
    WriteFile(input, plain);
    for (const auto& [limit, status] : {std::pair{"100000", 0}, std::pair{"99999", 1}}) {
        SCOPED_TRACE(limit);
        fs::remove(output);
        EXPECT_EQ(RunProcess(DesFile("encrypt", "-", output, {"--max-bytes", limit}), plain).status,
                  status);
        EXPECT_EQ(fs::exists(output), status == 0);
    }
    const ProcessResult bad = RunProcess(DesFile("encrypt", input, output, {"--max-bytes", "1e5"}));
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("--max-bytes must be a whole number of bytes"), std::string::npos);
}

// "-" is standard input or output; /dev/fd/1 names standard output too (the
// name, unlike /dev/stdout, that a faulty run as root could not replace).
TEST_F(DesFileProcess, StandardInputAndOutput) {
    const auto start = testing::RngStart();
    std::mt19937 rng(start);
    const std::string plain = testing::RandomBytes(rng, 9000);
    const std::string expected = ExpectedCipher(plain);
    WriteFile(input, plain);
    struct Case {
        std::string in, out, stdinBytes;
    };
    const Case cases[] = {
        {"-", "-", plain},
        {input, "-", ""},
        {input, "/dev/fd/1", ""},
        {"-", output, plain},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in + " -> " + c.out + ", rng " + std::to_string(start));
        fs::remove(output);
        const ProcessResult r = RunProcess(DesFile("encrypt", c.in, c.out), c.stdinBytes);
        ASSERT_EQ(r.status, 0) << r.err;
        const bool toStdout = c.out != output;
        EXPECT_TRUE((toStdout ? r.out : ReadFile(output)) == expected);
        EXPECT_EQ(r.out.empty(), !toStdout);
    }
}

// Started with standard output closed, OUTPUT "-" is a write error with the
// system's reason; INPUT must not take descriptor 1 and pass for it.
TEST_F(DesFileProcess, ClosedStandardOutputIsAWriteError) {
    WriteFile(input, "plain text");
    std::vector<std::string> args = {"/bin/sh", "-c", "exec \"$@\" >&-", "sh"};
    const std::vector<std::string> run = DesFile("encrypt", input, "-", {"-q"});
    args.insert(args.end(), run.begin(), run.end());
    const ProcessResult r = RunProcess(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "keymint-cli des-file: " + input +
                         " -> standard output: cannot write 'standard output': Bad file "
                         "descriptor\n");
    EXPECT_EQ(ReadFile(input), "plain text");
}

}  // namespace
}  // namespace keymint
