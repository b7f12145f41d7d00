// keymint-cli: wires the process's streams to RunCli. On this platform the
// standard streams carry bytes unchanged; nothing is translated.

#include <iostream>
#include <string>
#include <vector>

#include "cli/CliMain.h"

int main(int argc, char** argv) {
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
}
