// SPDX-License-Identifier: Apache-2.0
#pragma once

// Windows only, what the Windows sides of the system call units share: the
// program speaks UTF-8 everywhere, the system UTF-16, and every name crosses
// here; and the system's error codes, told as errno values so that messages
// read as on POSIX systems.

#include <string>

namespace keymint {

// UTF-8 to UTF-16 and back; false, with errno EILSEQ, for bytes that are
// not UTF-8 (or UTF-16 that is not well formed).
bool Utf8ToWide(const std::string& utf8, std::wstring& wide);
bool WideToUtf8(const std::wstring& wide, std::string& utf8);

// The name to give the system's calls for a UTF-8 path: UTF-16, and for a
// name as long as MAX_PATH (260) or longer, the full path in its "\\?\"
// (or "\\?\UNC\") form, which the calls take up to 32767 characters long.
// A device name (CON, NUL, COM1, "\\.\...") is left as it is. false, with
// errno, as Utf8ToWide.
bool SystemPath(const std::string& utf8, std::wstring& path);

// The errno value for a Windows error code (GetLastError()): ENOENT, EACCES,
// EEXIST, ENAMETOOLONG, ENOSPC, EBUSY, EINVAL, ... EIO for the rest.
int ErrnoFromWindowsError(unsigned long error);

}  // namespace keymint
