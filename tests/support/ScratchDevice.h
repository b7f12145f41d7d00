// SPDX-License-Identifier: Apache-2.0
#pragma once

// A character device for tests that write to a device by name. Root may
// replace anything, so a faulty run would replace the machine's /dev/null or
// /dev/full: for root the test gets its own node of the same device in its
// directory, and a fault replaces only that. Anyone else gets the node in
// /dev, which they cannot replace.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <string>

#include "tests/support/TempDirectory.h"

namespace keymint::testing {

// "null", "full", ...; empty when no node can be made or opened here (a
// file system mounted nodev, a process without the right to make nodes).
inline std::string ScratchDevice(const TempDirectory& dir, const std::string& name) {
    const std::string system = "/dev/" + name;
    if (::geteuid() != 0) return system;
    struct stat info {};
    if (::stat(system.c_str(), &info) != 0 || !S_ISCHR(info.st_mode)) return "";
    const std::string node = (dir / name).string();
    if (::mknod(node.c_str(), S_IFCHR | 0666, info.st_rdev) != 0) return "";
    const int fd = ::open(node.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        ::unlink(node.c_str());
        return "";
    }
    ::close(fd);
    return node;
}

}  // namespace keymint::testing
