// SPDX-License-Identifier: Apache-2.0
#include "cli/SpoolFile.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <string>

#include "cipher/SystemRandom.h"

namespace keymint {

// In the user's temporary folder, under a random name that no other process
// can open while it is ours (no sharing), deleted when the handle closes.
int OpenSpoolDescriptor() {
    wchar_t directory[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, directory);
    if (length == 0 || length > MAX_PATH) return -1;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::uint8_t random[8];
        if (!SystemRandom(random, sizeof random)) return -1;
        std::wstring name = directory;
        name += L"keymint-spool-";
        for (const std::uint8_t b : random) name += L"0123456789abcdef"[b % 16];
        const HANDLE handle =
            CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                        FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            if (GetLastError() == ERROR_FILE_EXISTS) continue;
            return -1;
        }
        const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
        if (fd < 0) CloseHandle(handle);
        return fd;
    }
    return -1;
}

}  // namespace keymint
