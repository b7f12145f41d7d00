// SPDX-License-Identifier: Apache-2.0
#pragma once

// The system calls of file input and output, each retried when a signal
// interrupts it (EINTR) and, for reading and writing, continued after a
// partial transfer. They report as the system calls do: -1 or false with
// errno set; nothing throws.
//
// Two sides, chosen by the build: PosixIoPosix.cpp calls open(2), read(2)
// and write(2); PosixIoWindows.cpp the C runtime's _wopen, _read and _write
// on descriptors in binary mode, with names turned from UTF-8 to UTF-16
// (cipher/WindowsCalls.h). Descriptors and errno mean the same on both.

#include <fcntl.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

// The flags of open(2) that Windows lacks: a descriptor not inherited by
// programs started later is what O_CLOEXEC asks for; there is no
// controlling terminal to avoid, and the names a caller opens with
// O_NOFOLLOW have had their links followed and checked already.
#ifndef O_CLOEXEC
#define O_CLOEXEC O_NOINHERIT
#endif
#ifndef O_NOCTTY
#define O_NOCTTY 0
#endif
#ifndef O_NOFOLLOW
#define O_NOFOLLOW 0
#endif

namespace keymint {

// The standard descriptors, the same numbers on every system.
inline constexpr int kStandardInput = 0;
inline constexpr int kStandardOutput = 1;
inline constexpr int kStandardError = 2;

// open(2): the descriptor, or -1 with errno. mode matters only with O_CREAT.
int OpenFile(const char* path, int flags, mode_t mode = 0666);

// close(2) once (a retried close could close a descriptor another thread has
// just been given): 0, or -1 with errno.
int CloseFile(int fd);

// One read(2): the bytes read, 0 at the end of the file, or -1 with errno.
// Fewer bytes than asked for is no sign of the end (a pipe, a terminal).
ssize_t ReadSome(int fd, void* data, std::size_t size);

// One write(2): the bytes written, or -1 with errno.
ssize_t WriteSome(int fd, const void* data, std::size_t size);

// Reads until size bytes are in or the file ends; got says how many came,
// so got < size means the end of the file. false with errno on a read error,
// got then holding what came before it.
bool ReadFull(int fd, void* data, std::size_t size, std::size_t& got);

// Writes all size bytes, continuing after a partial write. false with errno
// when the system takes no more (EIO for a write that stores nothing).
bool WriteAll(int fd, const void* data, std::size_t size);

// What the callers need to know of a file to tell whether two names or
// descriptors are one file: its identity (device and inode number, or the
// volume's serial number and the file's index on Windows) and its kind.
struct FileFacts {
    bool identified = false;  // device and file say which file it is (not so for a Windows pipe)
    std::uint64_t device = 0;
    std::uint64_t file = 0;
    bool directory = false;
    bool characterDevice = false;  // a terminal or console, /dev/null, NUL
    bool regular = false;          // a file on a disk (not a pipe, FIFO or device)
};

// The facts of an open descriptor, or of the file a path names (its links
// followed); false with errno (ENOENT for a missing one).
bool DescribeDescriptor(int fd, FileFacts& facts);
bool DescribePath(const std::string& path, FileFacts& facts);

// The same file under two names or descriptors; never for a character
// device, which may be read and written at once (a terminal to itself), nor
// for a file without an identity.
bool SameFile(const FileFacts& a, const FileFacts& b);

}  // namespace keymint
