// SPDX-License-Identifier: Apache-2.0
#include "cli/ProgramStart.h"

#include <fcntl.h>
#include <unistd.h>

namespace keymint {

// Fills any closed descriptor from 0 to 2 with /dev/null and copies the arguments after argv[0];
// the filling has to come before other files are opened.
void PrepareStandardStreams() {
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(fd, F_GETFD) >= 0) continue;
        const int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
        // open returns the lowest free number, usually fd itself, which must then stay open.
        if (opened >= 0 && opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
    }
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
    return std::vector<std::string>(argv + 1, argv + argc);
}

}  // namespace keymint
