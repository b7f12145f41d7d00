// SPDX-License-Identifier: Apache-2.0
#include "cli/ProgramStart.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>
// shellapi.h needs windows.h first.
#include <shellapi.h>

#include "cipher/WindowsCalls.h"

namespace keymint {

void PrepareStandardStreams() {
    for (const int fd : {0, 1, 2}) {
        if (::_get_osfhandle(fd) == -1) {
            const int opened = ::_open("NUL", fd == 0 ? _O_WRONLY : _O_RDONLY);
            if (opened >= 0 && opened != fd) {
                ::_dup2(opened, fd);
                ::_close(opened);
            }
        }
        ::_setmode(fd, _O_BINARY);
    }
}

// argv holds the arguments in the ANSI code page, where characters outside
// it are lost; the UTF-16 command line has them all.
std::vector<std::string> ProgramArguments(int argc, char** argv) {
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    bool whole = wide != nullptr;
    for (int i = 1; whole && i < count; ++i) {
        std::string arg;
        whole = WideToUtf8(wide[i], arg);
        args.push_back(arg);
    }
    if (wide != nullptr) LocalFree(wide);
    if (whole) return args;
    return std::vector<std::string>(argv + 1, argv + argc);
}

}  // namespace keymint
