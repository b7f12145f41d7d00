// SPDX-License-Identifier: Apache-2.0
// keymint-cli: wires the process's streams to RunCli. On this platform the
// standard streams carry bytes unchanged; nothing is translated.
//
// Whatever escapes a command ends the process with one line and status 1,
// never with an abort: running out of memory included (cli/OutOfMemory.h).

#include <fcntl.h>
#include <unistd.h>

#include <iostream>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "cipher/SecureWipe.h"
#include "cli/CliMain.h"
#include "cli/OutOfMemory.h"

namespace {

// A standard descriptor the process was started without is taken by
// /dev/null opened the other way round, so that using it fails with EBADF
// as it would have, and no file the program opens takes its number: an
// INPUT given descriptor 1 would pass for standard output.
void TakeClosedStandardDescriptors() {
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(fd, F_GETFD) >= 0) continue;
        const int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
        if (opened >= 0 && opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    keymint::PrepareForOutOfMemory();
    TakeClosedStandardDescriptors();
    try {
        std::ios::sync_with_stdio(false);
        // Unbuffered: output that carries a key goes from the command's own
        // strings, which it wipes, straight to the descriptor; no stream
        // buffer that nobody wipes keeps a copy until the process ends.
        std::cout.rdbuf()->pubsetbuf(nullptr, 0);
        std::vector<std::string> args(argv + 1, argv + argc);
        const keymint::WipeOnExit wipeArgs(args);  // any of them may be a key or a PIN
        keymint::CliStreams io{std::cin, std::cout, std::cerr, STDIN_FILENO};
        const int status = keymint::RunCli(args, io);
        // Output that did not reach its destination must not pass as success.
        std::cout.flush();
        if (!std::cout) {
            std::cerr << "keymint-cli: cannot write standard output\n";
            return keymint::kExitFailure;
        }
        return status;
    } catch (const std::bad_alloc&) {
        std::cerr << keymint::kOutOfMemoryMessage;
    } catch (const std::exception& e) {
        std::cerr << "keymint-cli: " << e.what() << "\n";
    }
    return keymint::kExitFailure;
}
