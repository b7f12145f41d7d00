// SPDX-License-Identifier: Apache-2.0
#include "cipher/CryptoFile.h"

#include <cerrno>
#include <stdexcept>
#include <system_error>

#include "cipher/PosixIo.h"

namespace keymint {

// Wraps a POSIX descriptor so that a file run can treat opened and lent files alike. FOwned
// decides whether closing is this object's job, and failed operations turn errno into an exception
// through Fail. RefuseSameFile compares an already open input with the output, so it has to run
// before the output is opened with truncation.
TCryptoFile::TCryptoFile(const std::string& path, int flags, const char* role) : FPath(path) {
    FFd = OpenFile(path.c_str(), flags | O_CLOEXEC);
    if (FFd < 0) Fail(std::string("cannot open ") + role + " file");
}

TCryptoFile::TCryptoFile(int lentFd, const std::string& name)
    : FPath(name), FFd(lentFd), FOwned(false) {}

TCryptoFile::~TCryptoFile() {
    if (FOwned && FFd >= 0) CloseFile(FFd);
}

TCryptoFile TCryptoFile::OpenOrLend(int lentFd, const std::string& path, int flags,
                                    const char* role) {
    // Copying is deleted, so both returns rely on C++17 building the result directly in the
    // caller's object.
    if (lentFd >= 0) return TCryptoFile(lentFd, path);
    return TCryptoFile(path, flags, role);
}

std::size_t TCryptoFile::ReadUpTo(std::uint8_t* dest, std::size_t count) {
    std::size_t total = 0;
    if (!ReadFull(FFd, dest, count, total)) Fail("cannot read");
    // With 4096-byte requests, a 4096-byte file gives 4096, then 0.
    return total;
}

void TCryptoFile::Write(const std::uint8_t* data, std::size_t count) {
    if (!WriteAll(FFd, data, count)) Fail("cannot write");
}

void TCryptoFile::Close() {
    if (!FOwned) return;
    const int fd = FFd;
    // Cleared before closing, so that if Fail throws, the destructor does not close the same
    // number again.
    FFd = -1;
    if (CloseFile(fd) != 0) Fail("cannot close");
}

// Reads errno, so call it before anything else can change that.
void TCryptoFile::Fail(const std::string& what) const {
    throw std::system_error(errno, std::generic_category(), what + " '" + FPath + "'");
}

void RefuseSameFile(const TCryptoFile& input, int outputFd, const std::string& outputPath) {
    FileFacts in;
    FileFacts out;
    if (!DescribeDescriptor(input.Fd(), in))
        throw std::system_error(errno, std::generic_category(),
                                "cannot examine input file '" + input.Name() + "'");
    const bool examined =
        outputFd >= 0 ? DescribeDescriptor(outputFd, out) : DescribePath(outputPath, out);
    if (!examined) return;  // not there yet: cannot be the input
    if (SameFile(in, out))
        throw std::invalid_argument("output file '" + outputPath + "' is the input file '" +
                                    input.Name() + "'");
}

}  // namespace keymint
