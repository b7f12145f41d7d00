// SPDX-License-Identifier: Apache-2.0
#include "cli/OutputTarget.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <system_error>
#include <utility>
#include <vector>

#include "cipher/SystemRandom.h"
#include "cli/SignalCleanup.h"
#include "codecs/TextFaults.h"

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

[[noreturn]] void Throw(int error, const std::string& what, const std::string& path) {
    throw std::system_error(error, std::generic_category(), what + " " + QuotedText(path));
}

// A directory descriptor that closes itself.
class Directory {
public:
    explicit Directory(int fd) : FFd(fd) {}
    ~Directory() {
        if (FFd >= 0) ::close(FFd);
    }
    Directory(const Directory&) = delete;
    Directory& operator=(const Directory&) = delete;
    int Fd() const { return FFd; }
    void Reset(int fd) {
        if (FFd >= 0) ::close(FFd);
        FFd = fd;
    }
    int Release() { return std::exchange(FFd, -1); }

private:
    int FFd;
};

// A directory reached by name from another, never through a link.
int OpenDirectoryAt(int at, const char* name) {
    return ::openat(at, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Pushes the parts of text onto pending so that the first part is taken
// first. Empty parts ("a//b") are dropped, but a final slash asks for a
// directory, and stands as a last part ".".
void PushParts(std::vector<std::string>& pending, const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t slash = text.find('/'); slash != std::string::npos;
         start = slash + 1, slash = text.find('/', start))
        parts.push_back(text.substr(start, slash - start));
    parts.push_back(text.substr(start));
    if (parts.back().empty()) parts.back() = ".";
    for (auto part = parts.rbegin(); part != parts.rend(); ++part)
        if (!part->empty()) pending.push_back(*part);
}

std::string Joined(const std::string& directory, const std::string& name) {
    if (directory.empty()) return name;
    return directory.back() == '/' ? directory + name : directory + "/" + name;
}

// The kernel's protected_symlinks rule: a link in a directory that is
// world-writable and sticky is followed only by its owner, or when its owner
// owns the directory too. place is the link as the walk reached it.
void CheckLinkMayBeFollowed(int directory, const struct stat& linkInfo, const std::string& place) {
    if (linkInfo.st_uid == ::geteuid()) return;
    struct stat info {};
    if (::fstat(directory, &info) != 0) Throw(errno, "cannot examine", place);
    const mode_t sticky = S_ISVTX | S_IWOTH;
    if ((info.st_mode & sticky) != sticky || info.st_uid == linkInfo.st_uid) return;
    throw std::system_error(EACCES, std::generic_category(),
                            "not following the symbolic link " + QuotedText(place) +
                                ": in a world-writable sticky directory, a link whose owner is "
                                "neither the directory's owner nor the user is not followed "
                                "(the kernel's protected_symlinks rule)");
}

std::string LinkText(int directory, const std::string& name, const std::string& place) {
    char text[kMaxLinkText + 1];
    const ssize_t length = ::readlinkat(directory, name.c_str(), text, sizeof text);
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof text)
        Throw(length < 0 ? errno : ENAMETOOLONG, "cannot resolve", place);
    if (length == 0) Throw(ENOENT, "cannot resolve", place);
    return std::string(text, static_cast<std::size_t>(length));
}

// Walks path one part at a time from a directory descriptor, as the kernel
// walks it, with every symbolic link on the way (a folder's name as much as
// the last part) checked by the protected_symlinks rule and followed by
// hand, a relative one from its own directory. Ends at the first last part
// that is not a link: an existing file, or the missing name that OUTPUT or a
// dangling link gives. directory is then that part's folder, open.
struct WalkedPath {
    int directory = -1;
    std::string name;
};

WalkedPath Walk(const std::string& path) {
    if (path.empty()) Throw(ENOENT, "cannot open", path);
    const bool absolute = path.front() == '/';
    Directory directory(OpenDirectoryAt(AT_FDCWD, absolute ? "/" : "."));
    if (directory.Fd() < 0) Throw(errno, "cannot open", path);
    std::string where = absolute ? "/" : "";  // the folder reached, as the walk spells it
    std::vector<std::string> pending;
    PushParts(pending, path);
    int links = 0;
    while (true) {
        const std::string part = pending.back();
        pending.pop_back();
        const bool last = pending.empty();
        if (part == "." && !last) continue;
        const std::string place = Joined(where, part);
        if (last && (part == "." || part == "..")) return {directory.Release(), part};
        struct stat info {};
        if (::fstatat(directory.Fd(), part.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT && last) return {directory.Release(), part};
            Throw(errno, "cannot open", place);
        }
        if (S_ISLNK(info.st_mode)) {
            if (++links > kMaxLinks) Throw(ELOOP, "cannot resolve", path);
            CheckLinkMayBeFollowed(directory.Fd(), info, place);
            const std::string text = LinkText(directory.Fd(), part, place);
            if (text.front() == '/') {
                directory.Reset(OpenDirectoryAt(AT_FDCWD, "/"));
                if (directory.Fd() < 0) Throw(errno, "cannot open", place);
                where = "/";
            }
            PushParts(pending, text);
            continue;
        }
        if (last) return {directory.Release(), part};
        // O_NOFOLLOW: a link swapped in since fstatat is refused (ENOTDIR).
        directory.Reset(OpenDirectoryAt(directory.Fd(), part.c_str()));
        if (directory.Fd() < 0) Throw(errno, "cannot open", place);
        where = place;
    }
}

// ".NAME.keymint-" or, short, ".keymint-"; the caller adds six characters.
std::string TemporaryPrefix(const std::string& name, bool shortName) {
    return shortName ? ".keymint-" : "." + name + ".keymint-";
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

// Gives a new hidden name beside name in directory to a file by create
// (which sets errno when it fails), with a fresh random suffix after a name
// taken and the short prefix where the long one is too long. False with
// errno when no name could be given.
template <typename Create>
bool GiveHiddenName(const std::string& name, Create create, std::string& chosen) {
    std::string suffix;
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (!RandomSuffix(suffix)) return false;
        for (const bool shortName : {false, true}) {
            chosen = TemporaryPrefix(name, shortName) + suffix;
            if (create(chosen)) return true;
            if (errno != ENAMETOOLONG) break;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

// An unnamed file reaches a name through its descriptor's entry in /proc.
bool ProcFdAvailable() { return ::access("/proc/self/fd", X_OK) == 0; }

}  // namespace

const char* OutputWritingHelp() {
    return "A regular OUTPUT, or a new one, is written to a temporary file next to\n"
           "it and only replaced when the run succeeds, keeping its mode, owner and\n"
           "group (a new OUTPUT gets mode 0600); an OUTPUT you could not write, or\n"
           "whose owner or group cannot be kept, is refused before anything is\n"
           "written. The temporary file has no name until the end where the file\n"
           "system allows it, so that only a SIGKILL in the instant an existing\n"
           "OUTPUT is replaced can leave it behind; else every signal that ends the\n"
           "run, but SIGKILL, removes it. A symbolic link in OUTPUT's path is\n"
           "followed; in a world-writable sticky directory (/tmp) only a link of\n"
           "yours or of the directory's owner, as the kernel's protected_symlinks\n"
           "rule has it, for a folder's name as for the file's. A link to a file is\n"
           "written through to it. Any other OUTPUT (a device, a FIFO, standard\n"
           "output) is written directly, and what was written before a failure\n"
           "stays.\n";
}

OutputTarget::OutputTarget(std::string path, Temporary temporary) : FPath(std::move(path)) {
    const int named = NamedDescriptor(FPath);
    if (named >= 0) {
        FFd = named;
        return;
    }
    const WalkedPath walked = Walk(FPath);
    FDirectory = walked.directory;
    FName = walked.name;
    try {
        struct stat info {};
        const bool exists = ::fstatat(FDirectory, FName.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
        if (!exists && errno != ENOENT) Fail("cannot examine");
        if (exists && !S_ISREG(info.st_mode)) {
            OpenDirectly();
            return;
        }
        // What cp and ">" would refuse: the effective user's right to write
        // the file itself, not only its directory, which the rename needs.
        if (exists && ::faccessat(FDirectory, FName.c_str(), W_OK, AT_EACCESS) != 0)
            Fail("cannot open");
        if (temporary == Temporary::Named || !CreateUnnamed()) CreateNamed();
        CopyOwnerAndMode();
    } catch (...) {
        Release();
        throw;
    }
}

OutputTarget::~OutputTarget() { Release(); }

void OutputTarget::Release() {
    if (!FTemporaryName.empty()) RemoveTemporary();
    if (FOwned && FFd >= 0) ::close(FFd);
    FFd = -1;
    if (FDirectory >= 0) ::close(FDirectory);
    FDirectory = -1;
}

// The links have been followed and checked already; O_NOFOLLOW keeps a
// link put in the target's place meanwhile from being followed unchecked.
void OutputTarget::OpenDirectly() {
    do {
        FFd = ::openat(FDirectory, FName.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW);
    } while (FFd < 0 && errno == EINTR);
    if (FFd < 0) Fail("cannot open");
    FOwned = true;
}

// False, with nothing created, when the file system or the system offers no
// unnamed files; throws for any other reason the directory refuses one.
bool OutputTarget::CreateUnnamed() {
    if (!ProcFdAvailable()) return false;
    FFd = ::openat(FDirectory, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (FFd < 0) {
        if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) return false;
        Fail("cannot create a temporary file for");
    }
    FOwned = true;
    FReplaces = true;
    return true;
}

void OutputTarget::CreateNamed() {
    const HeldSignals held;
    std::string name;
    const bool created = GiveHiddenName(
        FName,
        [&](const std::string& candidate) {
            FFd = ::openat(FDirectory, candidate.c_str(),
                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            return FFd >= 0;
        },
        name);
    if (!created) Fail("cannot create a temporary file for");
    FTemporaryName = name;
    FOwned = true;
    FReplaces = true;
    try {
        ArmRemovalOnSignal(FDirectory, FTemporaryName);
    } catch (...) {
        // Not armed: the name armed now, if any, is another file's.
        ::unlinkat(FDirectory, FTemporaryName.c_str(), 0);
        FTemporaryName.clear();
        throw;
    }
}

// chown clears the set-user and set-group bits, so the owner comes first.
// An owner or group that cannot be kept stops the run before any byte is
// written: replacing the file would give it away silently.
void OutputTarget::CopyOwnerAndMode() {
    mode_t mode = 0600;
    struct stat existing {};
    struct stat created {};
    if (::fstatat(FDirectory, FName.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(existing.st_mode)) {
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
    ::unlinkat(FDirectory, FTemporaryName.c_str(), 0);
    DisarmRemovalOnSignal();
    FTemporaryName.clear();
}

void OutputTarget::Commit() {
    if (!FOwned) return;
    if (FReplaces && ::fsync(FFd) != 0) Fail("cannot write");
    if (FReplaces && FTemporaryName.empty()) {
        CommitUnnamed();
        return;
    }
    const int fd = FFd;
    FFd = -1;
    if (::close(fd) != 0) Fail("cannot write");
    if (!FReplaces) return;
    const HeldSignals held;
    if (::renameat(FDirectory, FTemporaryName.c_str(), FDirectory, FName.c_str()) != 0)
        Fail("cannot replace");
    DisarmRemovalOnSignal();
    FTemporaryName.clear();
}

// Where OUTPUT does not exist, the unnamed file is linked in as OUTPUT at
// once, so that it never has another name. Otherwise it gets a hidden name
// beside OUTPUT and is renamed onto it, with the signals held back so that
// none that can be caught comes between the two; only SIGKILL can, and
// then leaves the complete file under its hidden name.
void OutputTarget::CommitUnnamed() {
    const HeldSignals held;
    const std::string source = "/proc/self/fd/" + std::to_string(FFd);
    const auto linkAs = [&](const std::string& name) {
        return ::linkat(AT_FDCWD, source.c_str(), FDirectory, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
    };
    const bool direct = linkAs(FName);
    if (!direct && errno != EEXIST) Fail("cannot replace");
    std::string name = FName;
    if (!direct && !GiveHiddenName(FName, linkAs, name)) Fail("cannot name the temporary file for");
    const int fd = FFd;
    FFd = -1;
    const bool closed = ::close(fd) == 0;
    if (closed && (direct || ::renameat(FDirectory, name.c_str(), FDirectory, FName.c_str()) == 0))
        return;
    const int error = errno;
    ::unlinkat(FDirectory, name.c_str(), 0);
    errno = error;
    Fail(closed ? "cannot replace" : "cannot write");
}

void OutputTarget::Fail(const std::string& what) const { Throw(errno, what, FPath); }

}  // namespace keymint
