#pragma once

// What a subcommand may touch: its standard input, output and error. The
// program wires these to the process's streams; tests pass string streams.

#include <istream>
#include <ostream>

namespace keymint {

struct CliStreams {
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
};

// Exit statuses of keymint-cli.
enum CliExit : int {
    kExitOk = 0,
    kExitFailure = 1,  // ep2 error, Base64 fault, file error, unusable key length
    kExitUsage = 2,    // wrong usage; the usage text has been printed
};

}  // namespace keymint
