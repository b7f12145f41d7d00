// SPDX-License-Identifier: Apache-2.0
#include "cipher/SystemRandom.h"

#include <sys/random.h>

#include <cerrno>

#include "cipher/PosixIo.h"

namespace keymint {
namespace {

// Kernels before getrandom(2) still have the device.
bool ReadUrandom(std::uint8_t* data, std::size_t size) {
    const int fd = OpenFile("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    std::size_t got = 0;
    // ReadFull also returns true when the file ends early, so the count must be checked too.
    const bool ok = ReadFull(fd, data, size, got) && got == size;
    CloseFile(fd);
    return ok;
}

}  // namespace

bool SystemRandom(std::uint8_t* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        // A large request may come back short after a signal, so done moves on by what arrived and
        // only the rest is asked for.
        const ssize_t n = getrandom(data + done, size - done, 0);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == ENOSYS) {
            return ReadUrandom(data + done, size - done);
        } else if (n < 0 && errno != EINTR) {
            return false;
        }
    }
    return true;
}

}  // namespace keymint
