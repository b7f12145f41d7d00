// SPDX-License-Identifier: Apache-2.0
#include "cli/OutputTarget.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include "cipher/PosixIo.h"
#include "cipher/SystemRandom.h"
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

// The kernel's protected_symlinks rule: a link in a directory that is
// world-writable and sticky is followed only by its owner, or when its owner
// owns the directory too.
void CheckLinkMayBeFollowed(const std::filesystem::path& link, const struct stat& linkInfo,
                            const std::string& path) {
    if (linkInfo.st_uid == ::geteuid()) return;
    const std::filesystem::path parent = link.has_parent_path() ? link.parent_path() : ".";
    struct stat directory {};
    if (::stat(parent.c_str(), &directory) != 0)
        throw std::system_error(errno, std::generic_category(), "cannot examine '" + path + "'");
    const mode_t sticky = S_ISVTX | S_IWOTH;
    if ((directory.st_mode & sticky) != sticky || directory.st_uid == linkInfo.st_uid) return;
    throw std::system_error(EACCES, std::generic_category(),
                            "not following the symbolic link '" + link.string() +
                                "': in a world-writable sticky directory, a link whose owner is "
                                "neither the directory's owner nor the user is not followed "
                                "(the kernel's protected_symlinks rule)");
}

// Follows a chain of symbolic links by their texts, a relative one from the
// link's own directory, to the first name that is not a link: an existing
// file, or the missing name a dangling link points at. Each link must pass
// the protected_symlinks rule.
std::string ResolveLinks(const std::string& path) {
    std::filesystem::path current(path);
    for (int hops = 0; hops <= kMaxLinks; ++hops) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current.string();
        CheckLinkMayBeFollowed(current, info, path);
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

std::filesystem::path DirectoryOf(const std::string& target) {
    const std::filesystem::path path(target);
    return path.has_parent_path() ? path.parent_path() : ".";
}

// ".NAME.keymint-" or, short, ".keymint-", in the target's directory; the
// caller adds six characters.
std::string TemporaryPrefix(const std::string& target, bool shortName) {
    std::string hidden = ".";
    if (!shortName) {
        hidden += std::filesystem::path(target).filename().string();
        hidden += '.';
    }
    hidden += "keymint-";
    return (DirectoryOf(target) / hidden).string();
}

// Six random characters of the kind mkstemp puts in place of XXXXXX.
bool RandomSuffix(std::string& suffix) {
    static constexpr char kLetters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::uint8_t bytes[6];
    if (!SystemRandom(bytes, sizeof bytes)) return false;
    suffix.clear();
    for (const std::uint8_t b : bytes) suffix += kLetters[b % (sizeof kLetters - 1)];
    return true;
}

// An unnamed file reaches a name through its descriptor's entry in /proc.
bool ProcFdAvailable() { return ::access("/proc/self/fd", X_OK) == 0; }

}  // namespace

OutputTarget::OutputTarget(std::string path, Temporary temporary) : FPath(std::move(path)) {
    const int named = NamedDescriptor(FPath);
    if (named >= 0) {
        FFd = named;
        return;
    }
    const std::string target = ResolveLinks(FPath);
    struct stat info {};
    const bool exists = ::lstat(target.c_str(), &info) == 0;
    if (!exists && errno != ENOENT) Fail("cannot examine");
    if (exists && !S_ISREG(info.st_mode)) {
        OpenDirectly(target);
        return;
    }
    // What cp and ">" would refuse: the effective user's right to write the
    // file itself, not only its directory, which the rename needs.
    if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) Fail("cannot open");
    try {
        if (temporary == Temporary::Named || !CreateUnnamed(target)) CreateNamed(target);
        CopyOwnerAndMode(target);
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

// The links have been followed and checked already; O_NOFOLLOW keeps a
// link put in the target's place meanwhile from being followed unchecked.
void OutputTarget::OpenDirectly(const std::string& target) {
    FFd = OpenFile(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW);
    if (FFd < 0) Fail("cannot open");
    FOwned = true;
}

// False, with nothing created, when the file system or the system offers no
// unnamed files; throws for any other reason the directory refuses one.
bool OutputTarget::CreateUnnamed(const std::string& target) {
    if (!ProcFdAvailable()) return false;
    FTarget = target;
    FFd = OpenFile(DirectoryOf(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (FFd < 0) {
        if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) return false;
        Fail("cannot create a temporary file for");
    }
    FOwned = true;
    FReplaces = true;
    return true;
}

void OutputTarget::CreateNamed(const std::string& target) {
    FTarget = target;
    const HeldSignals held;
    for (const bool shortName : {false, true}) {
        std::string pattern = TemporaryPrefix(target, shortName) + "XXXXXX";
        FFd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (FFd >= 0) {
            FTemporaryPath = pattern;
            break;
        }
        if (errno != ENAMETOOLONG) break;
    }
    if (FFd < 0) Fail("cannot create a temporary file for");
    FOwned = true;
    FReplaces = true;
    try {
        ArmRemovalOnSignal(FTemporaryPath);
    } catch (...) {
        // Not armed: the name armed now, if any, is another file's.
        ::unlink(FTemporaryPath.c_str());
        FTemporaryPath.clear();
        throw;
    }
}

// chown clears the set-user and set-group bits, so the owner comes first.
// An owner or group that cannot be kept stops the run before any byte is
// written: replacing the file would give it away silently.
void OutputTarget::CopyOwnerAndMode(const std::string& target) {
    mode_t mode = 0600;
    struct stat existing {};
    struct stat created {};
    if (::lstat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
        if (::fstat(FFd, &created) != 0) Fail("cannot examine the temporary file for");
        mode = existing.st_mode & 07777;
        if ((existing.st_uid != created.st_uid || existing.st_gid != created.st_gid) &&
            ::fchown(FFd, existing.st_uid, existing.st_gid) != 0)
            Fail("cannot keep the owner and group of");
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
    if (FReplaces && ::fsync(FFd) != 0) Fail("cannot write");
    if (FReplaces && FTemporaryPath.empty()) {
        CommitUnnamed();
        return;
    }
    const int fd = FFd;
    FFd = -1;
    if (::close(fd) != 0) Fail("cannot write");
    if (!FReplaces) return;
    const HeldSignals held;
    if (::rename(FTemporaryPath.c_str(), FTarget.c_str()) != 0) Fail("cannot replace");
    DisarmRemovalOnSignal();
    FTemporaryPath.clear();
}

// The unnamed file gets a hidden name beside OUTPUT and is renamed onto it,
// with the signals held back so that none can come between the two.
void OutputTarget::CommitUnnamed() {
    const HeldSignals held;
    const std::string source = "/proc/self/fd/" + std::to_string(FFd);
    std::string name;
    std::string suffix;
    bool linked = false;
    for (int attempt = 0; attempt < 100 && !linked; ++attempt) {
        if (!RandomSuffix(suffix)) Fail("cannot name the temporary file for");
        for (const bool shortName : {false, true}) {
            name = TemporaryPrefix(FTarget, shortName) + suffix;
            linked =
                ::linkat(AT_FDCWD, source.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
            if (linked || errno != ENAMETOOLONG) break;
        }
        if (!linked && errno != EEXIST) Fail("cannot name the temporary file for");
    }
    if (!linked) Fail("cannot name the temporary file for");
    const int fd = FFd;
    FFd = -1;
    const bool closed = ::close(fd) == 0;
    if (closed && ::rename(name.c_str(), FTarget.c_str()) == 0) return;
    const int error = errno;
    ::unlink(name.c_str());
    errno = error;
    Fail(closed ? "cannot replace" : "cannot write");
}

void OutputTarget::Fail(const std::string& what) const {
    throw std::system_error(errno, std::generic_category(), what + " '" + FPath + "'");
}

}  // namespace keymint
