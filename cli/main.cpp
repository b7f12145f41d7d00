// SPDX-License-Identifier: Apache-2.0
// keymint-cli: wires the process's streams to RunCli. The standard streams
// carry bytes unchanged and the arguments arrive in UTF-8, on every system
// (cli/ProgramStart.h).
//
// Whatever escapes a command ends the process with one line and status 1,
// never with an abort: running out of memory included (cli/OutOfMemory.h).

#include <iostream>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "cipher/PosixIo.h"
#include "cipher/SecureWipe.h"
#include "cli/CliMain.h"
#include "cli/OutOfMemory.h"
#include "cli/ProgramStart.h"

int main(int argc, char** argv) {
    keymint::PrepareForOutOfMemory();
    keymint::PrepareStandardStreams();
    try {
        std::ios::sync_with_stdio(false);
        // Unbuffered: output that carries a key goes from the command's own
        // strings, which it wipes, straight to the descriptor; no stream
        // buffer that nobody wipes keeps a copy until the process ends.
        std::cout.rdbuf()->pubsetbuf(nullptr, 0);
        std::vector<std::string> args = keymint::ProgramArguments(argc, argv);
        const keymint::WipeOnExit wipeArgs(args);  // any of them may be a key or a PIN
        keymint::CliStreams io{std::cin, std::cout, std::cerr, keymint::kStandardInput};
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
