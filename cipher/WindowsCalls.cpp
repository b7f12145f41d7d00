// SPDX-License-Identifier: Apache-2.0
#include "cipher/WindowsCalls.h"

#include <windows.h>

#include <cerrno>
#include <climits>

namespace keymint {

// Converts names between UTF-8 and UTF-16, gives long paths the form that Windows accepts beyond
// MAX_PATH, and maps Windows error codes to errno values. SystemPath builds on Utf8ToWide and
// passes its errno on. The converters and SystemPath report failure as false with errno set, while
// ErrnoFromWindowsError only returns a value and leaves setting errno to its caller.
bool Utf8ToWide(const std::string& utf8, std::wstring& wide) {
    wide.clear();
    if (utf8.empty()) return true;
    if (utf8.size() > INT_MAX) return errno = EILSEQ, false;
    const int size = static_cast<int>(utf8.size());
    // With no output buffer the call only measures: the two bytes C3 A9 give length 1. As size is
    // passed explicitly, no terminator is counted.
    const int length =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
    if (length <= 0) return errno = EILSEQ, false;
    wide.resize(static_cast<std::size_t>(length));
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, wide.data(), length);
    return true;
}

bool WideToUtf8(const std::wstring& wide, std::string& utf8) {
    utf8.clear();
    if (wide.empty()) return true;
    // The system call takes its lengths as int, so a longer string could not be passed without
    // truncation.
    if (wide.size() > INT_MAX) return errno = EILSEQ, false;
    const int size = static_cast<int>(wide.size());
    const int length = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), size,
                                           nullptr, 0, nullptr, nullptr);
    if (length <= 0) return errno = EILSEQ, false;
    utf8.resize(static_cast<std::size_t>(length));
    WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), size, utf8.data(), length,
                        nullptr, nullptr);
    return true;
}

bool SystemPath(const std::string& utf8, std::wstring& path) {
    std::wstring wide;
    if (!Utf8ToWide(utf8, wide)) return false;
    // MAX_PATH counts the terminator, so 259 characters still fit. Names already carrying a prefix
    // must not get a second one.
    if (wide.size() < MAX_PATH || wide.rfind(L"\\\\?\\", 0) == 0 ||
        wide.rfind(L"\\\\.\\", 0) == 0) {
        path = wide;
        return true;
    }
    // The prefixed form switches off the system's own path parsing, so relative parts, dots and
    // forward slashes must be resolved first.
    const DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return errno = ENOENT, false;
    std::wstring full(needed, L'\0');
    const DWORD written = GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
    // needed includes the terminator and written does not: a full path of 300 characters gives
    // 301, then 300. A written value of needed or more means the buffer was too small.
    if (written == 0 || written >= needed) return errno = ENOENT, false;
    full.resize(written);
    if (full.rfind(L"\\\\", 0) == 0)
        path = L"\\\\?\\UNC\\" + full.substr(2);  // \\server\share\... -> \\?\UNC\server\share\...
    else
        path = L"\\\\?\\" + full;
    return true;
}

int ErrnoFromWindowsError(unsigned long error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
            return ENOENT;
        case ERROR_ACCESS_DENIED:
        // A file that another opener holds or has locked reads as a refusal, the same as missing
        // rights.
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_WRITE_PROTECT:
            return EACCES;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return EEXIST;
        case ERROR_FILENAME_EXCED_RANGE:
            return ENAMETOOLONG;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_BUSY:
            return EBUSY;
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_INVALID_PARAMETER:
            return EINVAL;
        case ERROR_DIRECTORY:
            return ENOTDIR;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            return ENOMEM;
        default:
            return EIO;
    }
}

}  // namespace keymint
