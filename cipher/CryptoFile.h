// SPDX-License-Identifier: Apache-2.0
#pragma once

// The files of a block cipher's file run: an input and an output, each
// either opened by the run from its path or lent, already open, by the
// caller.
//
// Failure contract: every failure throws, naming the file. A failed open,
// read, write (a write the system cannot complete included) or close throws
// std::system_error carrying the OS error code; an output that is the input
// file under another name throws std::invalid_argument. A file the run
// opened is closed on every way out: Close() is the checked close of a run
// that went well, the destructor's close the silent one of a run that is
// being abandoned. A lent file stays open for its owner.

#include <cstddef>
#include <cstdint>
#include <string>

namespace keymint {

class TCryptoFile {
public:
    // Opens path with flags (O_CLOEXEC added, mode 0666 before the umask
    // where flags create it); role ("input", "output") names it in errors.
    TCryptoFile(const std::string& path, int flags, const char* role);
    // A descriptor lent by the caller; name is only what messages call it.
    TCryptoFile(int lentFd, const std::string& name);
    ~TCryptoFile();
    TCryptoFile(const TCryptoFile&) = delete;
    TCryptoFile& operator=(const TCryptoFile&) = delete;

    // The lent descriptor when lentFd >= 0, otherwise path opened.
    static TCryptoFile OpenOrLend(int lentFd, const std::string& path, int flags, const char* role);

    int Fd() const { return FFd; }
    const std::string& Name() const { return FPath; }

    // Reads until count bytes are in or the file ends; fewer than count
    // therefore means the end of the file, never a pipe's partial delivery.
    std::size_t ReadUpTo(std::uint8_t* dest, std::size_t count);

    // A write that stores fewer bytes than asked is continued; when the
    // system cannot take the rest, its error ends the run.
    void Write(const std::uint8_t* data, std::size_t count);

    void Close();

private:
    [[noreturn]] void Fail(const std::string& what) const;

    std::string FPath;
    int FFd = -1;
    bool FOwned = true;
};

// Refuses an output that is the input file itself under whatever name
// (another spelling of the path, a hard or symbolic link): creating the
// output would empty the input before a single byte of it is read, and a
// FIFO would be fed its own output. outputFd, when >= 0, is the output
// already open; otherwise outputPath is looked at, and a missing output is
// never the input. A character device may be both (/dev/null to /dev/null,
// a terminal to itself): that harms nothing.
void RefuseSameFile(const TCryptoFile& input, int outputFd, const std::string& outputPath);

}  // namespace keymint
