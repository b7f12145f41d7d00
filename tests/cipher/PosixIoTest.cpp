// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>

#include "cipher/PosixIo.h"
#include "tests/support/TempDirectory.h"

namespace keymint {
namespace {

// A pipe delivers what its writer wrote in pieces; ReadFull gathers them
// until it has all it asked for, and a short count means the end.
TEST(PosixIo, ReadFullGathersPiecesUntilTheEnd) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // The pauses make it likely that the pieces arrive apart, but the expected counts hold for any
    // timing.
    std::thread writer([fd = fds[1]] {
        for (const char* piece : {"abc", "defgh", "ij"}) {
            WriteAll(fd, piece, std::char_traits<char>::length(piece));
            ::usleep(2000);
        }
        // Closing the only write end is what signals the end; without it the second ReadFull would
        // wait for six more bytes.
        CloseFile(fd);
    });
    std::string first(8, '\0');
    std::string rest(8, '\0');
    std::size_t got = 0;
    // The first two pieces, 3 + 5 bytes, fill this request exactly and leave "ij" for the next.
    ASSERT_TRUE(ReadFull(fds[0], first.data(), first.size(), got));
    EXPECT_EQ(got, 8u);
    EXPECT_EQ(first, "abcdefgh");
    ASSERT_TRUE(ReadFull(fds[0], rest.data(), rest.size(), got));
    EXPECT_EQ(got, 2u) << "the end of the pipe";
    EXPECT_EQ(rest.substr(0, got), "ij");
    // A std::thread destroyed while still joinable ends the process.
    writer.join();
    CloseFile(fds[0]);
}

TEST(PosixIo, FailuresKeepTheSystemsError) {
    testing::TempDirectory dir;
    EXPECT_EQ(OpenFile((dir.Path() / "missing").c_str(), O_RDONLY), -1);
    EXPECT_EQ(errno, ENOENT);

    const int fd = OpenFile((dir.Path() / "file").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(WriteAll(fd, "key", 3));
    char byte;
    std::size_t got = 0;
    EXPECT_FALSE(ReadFull(fd, &byte, 1, got)) << "opened for writing only";
    EXPECT_EQ(errno, EBADF);
    EXPECT_EQ(ReadSome(fd, &byte, 1), -1);
    ASSERT_EQ(CloseFile(fd), 0);
    // Nothing opens a file after the close, so the old number is still unused and the write must
    // fail with EBADF.
    EXPECT_FALSE(WriteAll(fd, "x", 1));
    EXPECT_EQ(errno, EBADF);
}

}  // namespace
}  // namespace keymint
