// SPDX-License-Identifier: Apache-2.0
// keymint-cli: wires the process's streams to RunCli. On this platform the
// standard streams carry bytes unchanged; nothing is translated.
//
// Whatever escapes a command ends the process with one line and status 1,
// never with an abort: running out of memory included.

#include <iostream>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/CliMain.h"

int main(int argc, char** argv) {
    try {
        std::ios::sync_with_stdio(false);
        std::vector<std::string> args(argv + 1, argv + argc);
        keymint::CliStreams io{std::cin, std::cout, std::cerr};
        const int status = keymint::RunCli(args, io);
        // Output that did not reach its destination must not pass as success.
        std::cout.flush();
        if (!std::cout) {
            std::cerr << "keymint-cli: cannot write standard output\n";
            return keymint::kExitFailure;
        }
        return status;
    } catch (const std::bad_alloc&) {
        std::cerr << "keymint-cli: out of memory\n";
    } catch (const std::exception& e) {
        std::cerr << "keymint-cli: " << e.what() << "\n";
    }
    return keymint::kExitFailure;
}
