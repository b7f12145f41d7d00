// SPDX-License-Identifier: Apache-2.0
#include "cli/OutputTarget.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <filesystem>
#include <system_error>

#include "cipher/PosixIo.h"
#include "cli/SignalCleanup.h"

namespace keymint {

namespace {

// Links followed before giving up with ELOOP, as the kernel does, and the
// longest link text the kernel stores.
constexpr int kMaxLinks = 40;
constexpr std::size_t kMaxLinkText = 4096;

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// The descriptor a name stands for, or -1. These names reach an open
// descriptor rather than a file: written directly, a regular file behind
// them keeps its offset (an append stays an append) and is not replaced.
int NamedDescriptor(const std::string& path) {
    if (path == "-" || path == "/dev/stdout") return STDOUT_FILENO;
    if (path == "/dev/stderr") return STDERR_FILENO;
    std::string number;
    if (StartsWith(path, "/dev/fd/"))
        number = path.substr(8);
    else if (StartsWith(path, "/proc/self/fd/"))
        number = path.substr(14);
    else
        return -1;
    int fd = -1;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), fd);
    if (error != std::errc{} || end != number.data() + number.size() || number.empty()) return -1;
    return fd;
}

// Follows a chain of symbolic links by their texts, a relative one from the
// link's own directory, to the first name that is not a link: an existing
// file, or the missing name a dangling link points at.
std::string ResolveLinks(const std::string& path) {
    std::filesystem::path current(path);
    for (int hops = 0; hops <= kMaxLinks; ++hops) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current.string();
        char text[kMaxLinkText + 1];
        const ssize_t length = ::readlink(current.c_str(), text, sizeof text);
        if (length < 0 || static_cast<std::size_t>(length) >= sizeof text)
            throw std::system_error(length < 0 ? errno : ENAMETOOLONG, std::generic_category(),
                                    "cannot resolve '" + path + "'");
        const std::filesystem::path next(std::string(text, static_cast<std::size_t>(length)));
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    throw std::system_error(ELOOP, std::generic_category(), "cannot resolve '" + path + "'");
}

std::string TemporaryPattern(const std::filesystem::path& target, bool shortName) {
    std::string hidden = ".";
    if (!shortName) {
        hidden += target.filename().string();
        hidden += '.';
    }
    hidden += "keymint-XXXXXX";
    return (target.parent_path() / hidden).string();
}

}  // namespace

OutputTarget::OutputTarget(std::string path) : FPath(std::move(path)) {
    const int named = NamedDescriptor(FPath);
    if (named >= 0) {
        FFd = named;
        return;
    }
    struct stat info {};
    const bool exists = ::stat(FPath.c_str(), &info) == 0;
    if (!exists && errno != ENOENT) Fail("cannot examine");
    if (exists && !S_ISREG(info.st_mode)) {
        OpenDirectly();
        return;
    }
    try {
        CreateTemporary(ResolveLinks(FPath));
    } catch (...) {
        Release();
        throw;
    }
}

OutputTarget::~OutputTarget() { Release(); }

void OutputTarget::Release() {
    if (!FTemporaryPath.empty()) RemoveTemporary();
    if (FOwned && FFd >= 0) ::close(FFd);
    FFd = -1;
}

void OutputTarget::OpenDirectly() {
    FFd = OpenFile(FPath.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (FFd < 0) Fail("cannot open");
    FOwned = true;
}

void OutputTarget::CreateTemporary(const std::string& target) {
    FTarget = target;
    const HeldSignals held;
    for (const bool shortName : {false, true}) {
        std::string pattern = TemporaryPattern(target, shortName);
        FFd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (FFd >= 0) {
            FTemporaryPath = pattern;
            break;
        }
        if (errno != ENAMETOOLONG) break;
    }
    if (FFd < 0) Fail("cannot create a temporary file for");
    FOwned = true;
    try {
        ArmRemovalOnSignal(FTemporaryPath);
    } catch (...) {
        // Not armed: the name armed now, if any, is another file's.
        ::unlink(FTemporaryPath.c_str());
        FTemporaryPath.clear();
        throw;
    }
    CopyOwnerAndMode(target);
}

// chown clears the set-user and set-group bits, so the owner comes first;
// a bit whose owner or group could not be kept is dropped.
void OutputTarget::CopyOwnerAndMode(const std::string& target) {
    mode_t mode = 0600;
    struct stat existing {};
    struct stat created {};
    if (::lstat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode) &&
        ::fstat(FFd, &created) == 0) {
        mode = existing.st_mode & 07777;
        bool ownerKept = existing.st_uid == created.st_uid;
        bool groupKept = existing.st_gid == created.st_gid;
        if (!ownerKept || !groupKept) {
            if (::fchown(FFd, existing.st_uid, existing.st_gid) == 0)
                ownerKept = groupKept = true;
            else if (!groupKept)
                groupKept = ::fchown(FFd, static_cast<uid_t>(-1), existing.st_gid) == 0;
        }
        if (!ownerKept) mode &= ~static_cast<mode_t>(S_ISUID);
        if (!groupKept) mode &= ~static_cast<mode_t>(S_ISGID);
    }
    if (::fchmod(FFd, mode) != 0) Fail("cannot set the mode of the temporary file for");
}

void OutputTarget::RemoveTemporary() {
    const HeldSignals held;
    ::unlink(FTemporaryPath.c_str());
    DisarmRemovalOnSignal();
    FTemporaryPath.clear();
}

void OutputTarget::Commit() {
    if (!FOwned) return;
    if (!FTemporaryPath.empty() && ::fsync(FFd) != 0) Fail("cannot write");
    const int fd = FFd;
    FFd = -1;
    if (::close(fd) != 0) Fail("cannot write");
    if (FTemporaryPath.empty()) return;
    const HeldSignals held;
    if (::rename(FTemporaryPath.c_str(), FTarget.c_str()) != 0) Fail("cannot replace");
    DisarmRemovalOnSignal();
    FTemporaryPath.clear();
}

void OutputTarget::Fail(const std::string& what) const {
    throw std::system_error(errno, std::generic_category(), what + " '" + FPath + "'");
}

}  // namespace keymint
