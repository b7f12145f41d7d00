// SPDX-License-Identifier: Apache-2.0
#include "cipher/PosixIo.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace keymint {

namespace {

// Hands each operation to its POSIX call and turns struct stat into FileFacts. Open, read and
// write start again while a signal interrupts them, but a short count goes back as it is, for
// ReadFull and WriteAll to continue. Take runs only once the stat call has succeeded, so a failed
// description leaves facts untouched.
void Take(const struct stat& info, FileFacts& facts) {
    facts.identified = true;
    facts.device = static_cast<std::uint64_t>(info.st_dev);
    facts.file = static_cast<std::uint64_t>(info.st_ino);
    facts.directory = S_ISDIR(info.st_mode);
    facts.characterDevice = S_ISCHR(info.st_mode);
    facts.regular = S_ISREG(info.st_mode);
}

}  // namespace

int OpenFile(const char* path, int flags, mode_t mode) {
    int fd;
    do {
        fd = ::open(path, flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

int CloseFile(int fd) { return ::close(fd); }

ssize_t ReadSome(int fd, void* data, std::size_t size) {
    ssize_t n;
    // The sign is tested before errno: a successful read does not clear errno, and an old EINTR
    // would repeat it.
    do {
        n = ::read(fd, data, size);
    } while (n < 0 && errno == EINTR);
    return n;
}

ssize_t WriteSome(int fd, const void* data, std::size_t size) {
    ssize_t n;
    do {
        n = ::write(fd, data, size);
    } while (n < 0 && errno == EINTR);
    return n;
}

bool DescribeDescriptor(int fd, FileFacts& facts) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) return false;
    Take(info, facts);
    return true;
}

bool DescribePath(const std::string& path, FileFacts& facts) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return false;
    Take(info, facts);
    return true;
}

}  // namespace keymint
