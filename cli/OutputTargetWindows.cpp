// SPDX-License-Identifier: Apache-2.0
// The Windows side of OutputTarget.h, the same choices in Windows' terms:
//   - "-": standard output, written directly;
//   - a device (CON, NUL, COM1 and the other reserved names, with any
//     extension and in any folder, or a "\\.\" name) and anything else that
//     is not a file on a disk (a named pipe): opened and written directly,
//     never replaced, as POSIX devices are; one that cannot be opened is
//     refused with the system's reason;
//   - a file, or no file yet: written to ".NAME.keymint-XXXXXX" beside it,
//     flushed (FlushFileBuffers) and put in its place by ReplaceFileW,
//     which keeps the replaced file's attributes and access rights, or by
//     MoveFileExW (MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) for a
//     new one. A read-only file, or one the user may not write, is refused
//     first with EACCES, as on POSIX systems. A link (a symbolic link or a
//     junction, any reparse point) is followed to the file it names, which
//     is what is replaced; the link stays a link.
// A missing folder on the way, or a file where a folder should be, is
// named as on POSIX systems ("cannot open 'no-such-dir'").
// Names are UTF-8 and go to the system as UTF-16 (cipher/WindowsCalls.h),
// in the "\\?\" form when they are 260 characters or longer. Ctrl+C,
// Ctrl+Break and closing the console remove the temporary file
// (SignalCleanup.h). Windows has no unnamed files: Temporary::Unnamed is
// Named there.
#include "cli/OutputTarget.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cwctype>
#include <system_error>

#include "cipher/PosixIo.h"
#include "cipher/SystemRandom.h"
#include "cipher/WindowsCalls.h"
#include "cli/SignalCleanup.h"
#include "codecs/TextFaults.h"

namespace keymint {

namespace {

std::size_t LastSeparator(const std::wstring& path) { return path.find_last_of(L"\\/"); }

// The name's last part, as the system reads a device name in it: up to its
// first dot or colon, trailing blanks dropped, in capitals.
std::wstring DeviceStem(const std::wstring& path) {
    const std::size_t separator = LastSeparator(path);
    std::wstring stem = separator == std::wstring::npos ? path : path.substr(separator + 1);
    stem = stem.substr(0, stem.find_first_of(L".:"));
    while (!stem.empty() && stem.back() == L' ') stem.pop_back();
    std::transform(stem.begin(), stem.end(), stem.begin(),
                   [](wchar_t c) { return static_cast<wchar_t>(std::towupper(c)); });
    return stem;
}

bool IsDeviceName(const std::wstring& path) {
    if (path.rfind(L"\\\\.\\", 0) == 0) return true;
    static const std::array<const wchar_t*, 6> kNames = {L"CON", L"PRN",    L"AUX",
                                                         L"NUL", L"CONIN$", L"CONOUT$"};
    const std::wstring stem = DeviceStem(path);
    if (std::find(kNames.begin(), kNames.end(), stem) != kNames.end()) return true;
    // COM1 to COM9 and LPT1 to LPT9.
    return stem.size() == 4 && (stem.rfind(L"COM", 0) == 0 || stem.rfind(L"LPT", 0) == 0) &&
           stem[3] >= L'1' && stem[3] <= L'9';
}

// The file the name leads to, its links followed; the name itself when
// nothing can tell more.
std::wstring FinalPath(HANDLE file, const std::wstring& name) {
    const DWORD size = GetFinalPathNameByHandleW(file, nullptr, 0, FILE_NAME_NORMALIZED);
    if (size == 0) return name;
    std::wstring path(size, L'\0');
    const DWORD length = GetFinalPathNameByHandleW(file, path.data(), size, FILE_NAME_NORMALIZED);
    if (length == 0 || length >= size) return name;
    path.resize(length);
    return path;
}

bool RandomSuffix(std::wstring& suffix) {
    static constexpr wchar_t kLetters[] =
        L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::uint8_t bytes[6];
    if (!SystemRandom(bytes, sizeof bytes)) return false;
    suffix.clear();
    for (const std::uint8_t b : bytes) suffix += kLetters[b % (std::size(kLetters) - 1)];
    return true;
}

void SetErrnoFromSystem() { errno = ErrnoFromWindowsError(GetLastError()); }

std::wstring Wide(const std::string& utf8) {
    std::wstring wide;
    Utf8ToWide(utf8, wide);
    return wide;
}

std::string Narrow(const std::wstring& wide) {
    std::string utf8;
    WideToUtf8(wide, utf8);
    return utf8;
}

// The first folder on OUTPUT's path that stops it, spelled as the user gave
// it, with ENOENT when it does not exist or ENOTDIR when it is no folder:
// what the POSIX side's walk names. False when each folder is there, and
// for "\\server\share\..." and "\\?\..." paths, which keep the system's
// message about the whole path.
bool BlockingFolder(const std::string& path, std::string& folder, int& error) {
    const auto separator = [](char c) { return c == '\\' || c == '/'; };
    if (path.size() >= 2 && separator(path[0]) && separator(path[1])) return false;
    for (std::size_t end = path.find_first_of("\\/"); end != std::string::npos;
         end = path.find_first_of("\\/", end + 1)) {
        folder = path.substr(0, end);
        // The root of the drive or of the path, or a doubled separator.
        if (folder.empty() || separator(folder.back()) || folder.back() == ':') continue;
        std::wstring name;
        if (!SystemPath(folder, name)) return false;
        const DWORD attributes = GetFileAttributesW(name.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            error = ErrnoFromWindowsError(GetLastError());
            return true;
        }
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            error = ENOTDIR;
            return true;
        }
    }
    return false;
}

}  // namespace

const char* OutputWritingHelp() {
    return "A file OUTPUT, or a new one, is written to a temporary file\n"
           "\".NAME.keymint-XXXXXX\" next to it and only put in its place when the run\n"
           "succeeds, keeping its attributes and access rights (a new OUTPUT gets\n"
           "the rights its folder gives new files); a read-only OUTPUT, or one you\n"
           "may not write, is refused before anything is written. Ctrl+C,\n"
           "Ctrl+Break and closing the console remove the temporary file; a run\n"
           "ended from the Task Manager leaves it behind. A symbolic link or\n"
           "junction in OUTPUT's path is followed; a link to a file is written\n"
           "through to it. A device (NUL, CON, COM1, ...), a named pipe and\n"
           "standard output are written directly, and what was written before a\n"
           "failure stays.\n";
}

OutputTarget::OutputTarget(std::string path, Temporary) : FPath(std::move(path)) {
    if (FPath == "-") {
        FFd = kStandardOutput;
        return;
    }
    std::wstring name;
    if (!SystemPath(FPath, name)) Fail("cannot open");
    if (IsDeviceName(name)) {
        FName = Narrow(name);
        OpenDirectly();
        return;
    }
    // No access asked for: only what the name is, its links followed.
    const HANDLE file =
        CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        std::string folder;
        int folderError = 0;
        if (error == ERROR_PATH_NOT_FOUND || error == ERROR_DIRECTORY) {
            if (BlockingFolder(FPath, folder, folderError)) {
                throw std::system_error(folderError, std::generic_category(),
                                        "cannot open " + QuotedText(folder));
            }
        }
        if (error != ERROR_FILE_NOT_FOUND) {
            errno = ErrnoFromWindowsError(error);
            Fail("cannot open");
        }
        FName = Narrow(name);  // a new file
    } else {
        const DWORD type = GetFileType(file);
        BY_HANDLE_FILE_INFORMATION info{};
        const bool described = type == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info);
        const std::wstring target = FinalPath(file, name);
        CloseHandle(file);
        if (type != FILE_TYPE_DISK) {
            FName = Narrow(name);
            OpenDirectly();
            return;
        }
        if (!described) {
            SetErrnoFromSystem();
            Fail("cannot examine");
        }
        errno = EISDIR;
        if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) Fail("cannot open");
        // What the user could not write is refused, as cp refuses it.
        errno = EACCES;
        if ((info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) Fail("cannot open");
        const HANDLE writable = CreateFileW(target.c_str(), GENERIC_WRITE,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                            nullptr, OPEN_EXISTING, 0, nullptr);
        if (writable == INVALID_HANDLE_VALUE) {
            SetErrnoFromSystem();
            Fail("cannot open");
        }
        CloseHandle(writable);
        FName = Narrow(target);
    }
    try {
        CreateNamed();
    } catch (...) {
        Release();
        throw;
    }
}

OutputTarget::~OutputTarget() { Release(); }

void OutputTarget::Release() {
    if (!FTemporaryName.empty()) RemoveTemporary();
    if (FOwned && FFd >= 0) ::_close(FFd);
    FFd = -1;
}

void OutputTarget::OpenDirectly() {
    FFd = OpenFile(FName.c_str(), O_WRONLY);
    if (FFd < 0) Fail("cannot open");
    FOwned = true;
}

// Shared for deletion, so that the console's handler can remove it while it
// is open here.
void OutputTarget::CreateNamed() {
    const std::wstring target = Wide(FName);
    const std::size_t separator = LastSeparator(target);
    const std::wstring directory =
        separator == std::wstring::npos ? L"" : target.substr(0, separator + 1);
    const std::wstring file =
        separator == std::wstring::npos ? target : target.substr(separator + 1);
    const HeldSignals held;
    HANDLE handle = INVALID_HANDLE_VALUE;
    std::wstring temporary;
    std::wstring suffix;
    for (int attempt = 0; attempt < 100 && handle == INVALID_HANDLE_VALUE; ++attempt) {
        if (!RandomSuffix(suffix)) Fail("cannot name the temporary file for");
        for (const bool shortName : {false, true}) {
            temporary =
                directory + (shortName ? L".keymint-" : L"." + file + L".keymint-") + suffix;
            handle = CreateFileW(temporary.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_DELETE,
                                 nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (handle != INVALID_HANDLE_VALUE) break;
            const DWORD error = GetLastError();
            if (error != ERROR_FILENAME_EXCED_RANGE && error != ERROR_INVALID_NAME) break;
        }
        if (handle == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
    }
    if (handle == INVALID_HANDLE_VALUE) {
        SetErrnoFromSystem();
        Fail("cannot create a temporary file for");
    }
    FTemporaryName = Narrow(temporary);
    FFd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    if (FFd < 0) {
        CloseHandle(handle);
        DeleteFileW(temporary.c_str());
        FTemporaryName.clear();
        Fail("cannot create a temporary file for");
    }
    FOwned = true;
    FReplaces = true;
    try {
        ArmRemovalOnSignal(FTemporaryName);
    } catch (...) {
        DeleteFileW(temporary.c_str());
        FTemporaryName.clear();
        throw;
    }
}

void OutputTarget::RemoveTemporary() {
    const HeldSignals held;
    DeleteFileW(Wide(FTemporaryName).c_str());
    DisarmRemovalOnSignal();
    FTemporaryName.clear();
}

void OutputTarget::Commit() {
    if (!FOwned) return;
    if (FReplaces && !FlushFileBuffers(reinterpret_cast<HANDLE>(::_get_osfhandle(FFd)))) {
        SetErrnoFromSystem();
        Fail("cannot write");
    }
    const int fd = FFd;
    FFd = -1;
    if (::_close(fd) != 0) Fail("cannot write");
    if (!FReplaces) return;
    const std::wstring target = Wide(FName);
    const std::wstring temporary = Wide(FTemporaryName);
    const HeldSignals held;
    const bool replaced =
        (GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES &&
         ReplaceFileW(target.c_str(), temporary.c_str(), nullptr,
                      REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr,
                      nullptr)) ||
        MoveFileExW(temporary.c_str(), target.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!replaced) {
        SetErrnoFromSystem();
        Fail("cannot replace");
    }
    DisarmRemovalOnSignal();
    FTemporaryName.clear();
}

void OutputTarget::Fail(const std::string& what) const {
    throw std::system_error(errno, std::generic_category(), what + " " + QuotedText(FPath));
}

}  // namespace keymint
