// SPDX-License-Identifier: Apache-2.0
#include "cipher/PosixIo.h"

#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "cipher/WindowsCalls.h"

namespace keymint {

namespace {

constexpr std::size_t kMostAtOnce = INT_MAX;

bool DescribeHandle(HANDLE handle, FileFacts& facts) {
    facts = FileFacts{};
    switch (GetFileType(handle)) {
        case FILE_TYPE_CHAR:
            facts.characterDevice = true;
            return true;
        case FILE_TYPE_PIPE:
            return true;
        case FILE_TYPE_DISK:
            break;
        default:
            errno = EBADF;
            return false;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle, &info)) {
        errno = ErrnoFromWindowsError(GetLastError());
        return false;
    }
    facts.identified = true;
    facts.device = info.dwVolumeSerialNumber;
    facts.file = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    facts.directory = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    facts.regular = !facts.directory;
    return true;
}

}  // namespace

// Binary mode always: the bytes are the file's, no CR LF translation and no
// end at a Ctrl+Z.
int OpenFile(const char* path, int flags, mode_t mode) {
    std::wstring name;
    if (!SystemPath(path, name)) return -1;
    const int permission = (mode & 0200) != 0 ? _S_IREAD | _S_IWRITE : _S_IREAD;
    const int fd = ::_wopen(name.c_str(), flags | _O_BINARY, permission);
    // The C library says EACCES for a folder; POSIX systems say what it is,
    // and the messages are to be the same on both.
    if (fd < 0 && errno == EACCES) {
        const DWORD attributes = GetFileAttributesW(name.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            errno = EISDIR;
    }
    return fd;
}

int CloseFile(int fd) { return ::_close(fd); }

ssize_t ReadSome(int fd, void* data, std::size_t size) {
    const int n = ::_read(fd, data, static_cast<unsigned>(std::min(size, kMostAtOnce)));
    // A pipe whose writer has gone reads as its end, as on POSIX systems.
    if (n < 0 && errno == EPIPE) return 0;
    return n;
}

ssize_t WriteSome(int fd, const void* data, std::size_t size) {
    return ::_write(fd, data, static_cast<unsigned>(std::min(size, kMostAtOnce)));
}

bool DescribeDescriptor(int fd, FileFacts& facts) {
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    if (handle == INVALID_HANDLE_VALUE) {
        errno = EBADF;
        return false;
    }
    return DescribeHandle(handle, facts);
}

bool DescribePath(const std::string& path, FileFacts& facts) {
    std::wstring name;
    if (!SystemPath(path, name)) return false;
    // No access asked for: the file's facts only, even of a file open elsewhere.
    const HANDLE handle =
        CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        errno = ErrnoFromWindowsError(GetLastError());
        return false;
    }
    const bool described = DescribeHandle(handle, facts);
    CloseHandle(handle);
    return described;
}

}  // namespace keymint
