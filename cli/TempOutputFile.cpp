/*
 * Creates an empty file beside the destination and closes it, so that writers open it again by
 * Path(). Commit renames it into place; without a successful Commit the destructor unlinks it. A
 * failed creation, mode change or rename throws with its errno.
 */
#include "cli/TempOutputFile.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

namespace keymint {

namespace {

std::system_error LastError(const std::string& what) {
    return std::system_error(errno, std::generic_category(), what);
}

// mkstemp makes the file 0600; a plain create would honour the umask.
mode_t NewFileMode() {
    // umask gives the mask only by replacing it, so the next call puts it back; a mask of 022
    // leaves 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

TempOutputFile::TempOutputFile(std::string finalPath) : FFinalPath(std::move(finalPath)) {
    const std::filesystem::path finalName(FFinalPath);
    // rename cannot cross file systems, so the file goes into the destination's own directory.
    std::filesystem::path pattern = finalName.parent_path();
    std::string hiddenName = ".";
    hiddenName += finalName.filename().string();
    hiddenName += ".keymint-XXXXXX";
    pattern /= hiddenName;
    std::string name = pattern.string();
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');
    const int fd = ::mkstemp(buffer.data());
    if (fd < 0) throw LastError("cannot create a temporary file");
    FPath = buffer.data();
    const bool modeSet = ::fchmod(fd, NewFileMode()) == 0;
    const int savedErrno = errno;
    ::close(fd);
    // The destructor does not run when the constructor throws, so the file is removed here.
    if (!modeSet) {
        ::unlink(FPath.c_str());
        errno = savedErrno;
        throw LastError("cannot set the permissions of a temporary file");
    }
}

TempOutputFile::~TempOutputFile() {
    if (!FCommitted) ::unlink(FPath.c_str());
}

void TempOutputFile::Commit() {
    if (::rename(FPath.c_str(), FFinalPath.c_str()) != 0)
        throw LastError("cannot replace the file");
    FCommitted = true;
}

}  // namespace keymint
