// SPDX-License-Identifier: Apache-2.0
#pragma once

// A temporary file without a name, read and written as a stream: a copy of
// standard input for a command that must read it twice. Nothing is left
// behind however the process ends: on POSIX systems the file is unlinked as
// soon as it is open; on Windows it is opened to be deleted when its last
// handle closes, which the system does for a killed process too.
//
// Failure contract: when no file can be had, Stream() is in a failed state
// from the start; nothing throws but std::bad_alloc.

#include <ext/stdio_filebuf.h>
#include <iostream>
#include <memory>

namespace keymint {

class SpoolFile {
public:
    SpoolFile();
    ~SpoolFile();
    SpoolFile(const SpoolFile&) = delete;
    SpoolFile& operator=(const SpoolFile&) = delete;

    std::iostream& Stream() { return FStream; }

private:
    std::unique_ptr<__gnu_cxx::stdio_filebuf<char>> FBuffer;
    std::iostream FStream;
};

// The platform's side: a descriptor of a new temporary file without a name,
// open for reading and writing, or -1.
int OpenSpoolDescriptor();

}  // namespace keymint
