// SPDX-License-Identifier: Apache-2.0
#include "cli/SpoolFile.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace keymint {

// Made with a name and unlinked at once: gone with the process.
int OpenSpoolDescriptor() {
    std::error_code error;
    std::filesystem::path directory = std::filesystem::temp_directory_path(error);
    if (error) directory = "/tmp";
    std::string name = (directory / "keymint-spool-XXXXXX").string();
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) ::unlink(name.c_str());
    return fd;
}

}  // namespace keymint
