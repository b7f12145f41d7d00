// SPDX-License-Identifier: Apache-2.0
#include "cipher/PosixIo.h"

#include <cerrno>

namespace keymint {

// Repeats the single transfers of ReadSome and WriteSome until a whole buffer is done, and
// compares two files by their FileFacts.
bool ReadFull(int fd, void* data, std::size_t size, std::size_t& got) {
    auto* bytes = static_cast<unsigned char*>(data);
    got = 0;
    while (got < size) {
        const ssize_t n = ReadSome(fd, bytes + got, size - got);
        if (n < 0) return false;
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

bool WriteAll(int fd, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (size > 0) {
        const ssize_t n = WriteSome(fd, bytes, size);
        if (n < 0) return false;
        // Zero is not an error to WriteSome, so errno is set here; without this exit size would
        // never shrink and the loop could spin forever.
        if (n == 0) {
            errno = EIO;
            return false;
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool SameFile(const FileFacts& a, const FileFacts& b) {
    // Unidentified facts keep device and file at 0, so two unrelated pipes would otherwise compare
    // equal.
    if (a.characterDevice || b.characterDevice || !a.identified || !b.identified) return false;
    return a.device == b.device && a.file == b.file;
}

}  // namespace keymint
