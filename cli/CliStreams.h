// SPDX-License-Identifier: Apache-2.0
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
    // The descriptor behind in, which texts read whole (keys, PINs, messages)
    // are read from directly, past in's own buffer (SecretInput.h); -1 when
    // in is no descriptor's stream.
    int inFd = -1;
};

// Exit statuses of keymint-cli.
enum CliExit : int {
    kExitOk = 0,
    kExitFailure = 1,  // malformed text, key or value, KCV mismatch, ep2 error, file error
    kExitUsage = 2,    // wrong usage; the usage text has been printed
    kExitPadding = 3,  // decrypt --strict-padding: the message is not "$80"-padded
    kExitCheckFailed =
        4,  // a cryptographic check failed: a key block's MAC, a cryptogram, a certificate
};

}  // namespace keymint
