// SPDX-License-Identifier: Apache-2.0
#include "cli/SpoolFile.h"

namespace keymint {

SpoolFile::SpoolFile() : FStream(nullptr) {
    const int fd = OpenSpoolDescriptor();
    if (fd < 0) {
        FStream.setstate(std::ios::badbit);
        return;
    }
    // The buffer owns the descriptor and closes it when it dies.
    FBuffer = std::make_unique<__gnu_cxx::stdio_filebuf<char>>(
        fd, std::ios::in | std::ios::out | std::ios::binary);
    FStream.rdbuf(FBuffer.get());
}

SpoolFile::~SpoolFile() { FStream.rdbuf(nullptr); }

}  // namespace keymint
