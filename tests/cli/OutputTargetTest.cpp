// SPDX-License-Identifier: Apache-2.0
// OutputTarget on every kind of OUTPUT: what the name stood for before is
// what it stands for after, and nothing but OUTPUT is left in the directory.

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "cli/OutputTarget.h"
#include "cli/SignalCleanup.h"
#include "tests/support/ScratchDevice.h"
#include "tests/support/TempDirectory.h"

namespace keymint {
namespace {

namespace fs = std::filesystem;
using testing::EntryCount;
using testing::ReadFile;
using testing::TempDirectory;
using testing::WriteFile;

const std::string kBytes = "cipher text\n";
constexpr uid_t kNobody = 65534;

void WriteAll(int fd, const std::string& bytes) {
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

void WriteThrough(const std::string& path, const std::string& bytes) {
    OutputTarget target(path);
    WriteAll(target.Descriptor(), bytes);
    target.Commit();
}

struct stat Lstat(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info;
}

// The errno of the std::system_error that body throws, 0 when it throws none.
int ErrorOf(const std::function<void()>& body) {
    try {
        body();
    } catch (const std::system_error& e) {
        return e.code().value();
    }
    return 0;
}

// Root writes into any directory, so a closed directory is tried as the
// unprivileged user in a child process; anyone else tries it in place.
int AsUnprivilegedUser(const std::function<int()>& body) {
    if (::geteuid() != 0) return body();
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            ::_exit(255);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A regular OUTPUT is replaced as a whole (a new inode), with the mode it
// had; a new one is 0600 whatever the umask. Set-user and set-group bits stay
// only where the owner does, which the process may keep here.
TEST(OutputTargetRegular, ReplacedWithItsModeAndOwner) {
    TempDirectory dir;
    const fs::path output = dir / "out.bin";
    struct Case {
        int mode;  // -1: no OUTPUT yet
        uid_t owner;
    };
    const uid_t me = ::geteuid();
    const Case cases[] = {{-1, me},   {0600, me}, {0640, me},  {0644, me},
                          {0444, me}, {0604, me}, {04755, me}, {0640, kNobody}};
    for (const Case& c : cases) {
        std::ostringstream trace;
        trace << "mode " << std::oct << c.mode << std::dec << ", owner " << c.owner;
        SCOPED_TRACE(trace.str());
        fs::remove(output);
        ino_t before = 0;
        if (c.mode >= 0) {
            WriteFile(output, "old and longer contents");
            if (c.owner != me && me != 0) continue;   // only root can give a file away
            if (c.mode == 0444 && me != 0) continue;  // refused: only root may write it
            ASSERT_EQ(::chown(output.c_str(), c.owner, c.owner), 0);
            ASSERT_EQ(::chmod(output.c_str(), static_cast<mode_t>(c.mode)), 0);
            before = Lstat(output).st_ino;
        }
        const mode_t oldMask = ::umask(0);
        WriteThrough(output, kBytes);
        ::umask(oldMask);

        const struct stat after = Lstat(output);
        EXPECT_TRUE(S_ISREG(after.st_mode));
        EXPECT_EQ(after.st_mode & 07777, static_cast<mode_t>(c.mode >= 0 ? c.mode : 0600));
        EXPECT_EQ(after.st_uid, c.owner);
        EXPECT_NE(after.st_ino, before);
        EXPECT_EQ(ReadFile(output), kBytes);
        EXPECT_EQ(EntryCount(dir.Path()), 1u) << "a temporary file was left behind";
    }
}

// A link stays a link with the same text; its target at the end of the chain,
// relative links followed from their own directory, gets the bytes, and a
// dangling link's target is created 0600.
TEST(OutputTargetLinks, WrittenThroughToTheTarget) {
    TempDirectory dir;
    fs::create_directory(dir / "sub");
    struct Case {
        const char* name;
        fs::path link;
        std::string linkText;
        fs::path target;
        bool targetExists;
    };
    const Case cases[] = {
        {"link to a file", dir / "link", (dir / "file").string(), dir / "file", true},
        {"dangling link", dir / "dangling", "sub/missing", dir / "sub" / "missing", false},
        {"chain of relative links", dir / "chain", "sub/next", dir / "file", true},
    };
    fs::create_symlink("../file", dir / "sub" / "next");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(c.target);
        if (c.targetExists) {
            WriteFile(c.target, "old");
            fs::permissions(c.target, fs::perms(0640));
        }
        fs::create_symlink(c.linkText, c.link);

        WriteThrough(c.link.string(), kBytes);

        EXPECT_TRUE(fs::is_symlink(c.link));
        EXPECT_EQ(fs::read_symlink(c.link).string(), c.linkText);
        EXPECT_EQ(ReadFile(c.target), kBytes);
        EXPECT_EQ(Lstat(c.target).st_mode & 07777, c.targetExists ? 0640u : 0600u);
        fs::remove(c.link);
    }
    EXPECT_EQ(EntryCount(dir.Path()), 2u) << "a temporary file was left behind";  // sub, file
    EXPECT_EQ(EntryCount(dir / "sub"), 2u);                                       // next, missing
}

// Anything but a regular file is opened and written as it is: a device stays
// a device, a FIFO delivers the bytes to its reader, and a descriptor's name
// gives that descriptor without opening anything.
TEST(OutputTargetDirect, NonRegularFilesAndDescriptorsAreWrittenAsTheyAre) {
    TempDirectory dir;
    const std::string device = testing::ScratchDevice(dir, "null");
    if (!device.empty()) {
        OutputTarget target(device);
        EXPECT_FALSE(target.ReplacesOnCommit());
        WriteAll(target.Descriptor(), kBytes);
        target.Commit();
        EXPECT_TRUE(S_ISCHR(Lstat(device).st_mode));
    }
    {
        const fs::path fifo = dir / "fifo";
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        // A reader opened first lets the target open the FIFO at once; the
        // few bytes wait in the pipe until they are read.
        const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(reader, 0);
        {
            OutputTarget target(fifo.string());
            EXPECT_FALSE(target.ReplacesOnCommit());
            WriteAll(target.Descriptor(), kBytes);
            target.Commit();
        }
        char received[64] = {};
        EXPECT_EQ(::read(reader, received, sizeof received), static_cast<ssize_t>(kBytes.size()));
        EXPECT_EQ(std::string(received), kBytes);
        ::close(reader);
        EXPECT_TRUE(S_ISFIFO(Lstat(fifo).st_mode));
    }
    for (const auto& [name, fd] :
         {std::pair{"-", 1}, std::pair{"/dev/stdout", 1}, std::pair{"/dev/stderr", 2},
          std::pair{"/dev/fd/7", 7}, std::pair{"/proc/self/fd/12", 12}}) {
        SCOPED_TRACE(name);
        OutputTarget target(name);
        EXPECT_EQ(target.Descriptor(), fd);
        EXPECT_FALSE(target.ReplacesOnCommit());
    }
    EXPECT_EQ(EntryCount(dir.Path()), device.rfind(dir.Path().string(), 0) == 0 ? 2u : 1u)
        << "a temporary file was left behind";
}

// A target that cannot be written fails with the system's reason and leaves
// everything as it was: an existing OUTPUT keeps its bytes, a directory
// stays empty, and no temporary file stays, also when the run is abandoned.
TEST(OutputTargetFailures, LeaveEverythingAsItWas) {
    TempDirectory dir;
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    const fs::path output = dir / "out.bin";
    const fs::path closed = dir / "closed";
    fs::create_directory(dir / "subdirectory");
    fs::create_directory(closed);
    WriteFile(output, "old");
    WriteFile(closed / "out.bin", "old");
    ASSERT_EQ(::chmod(closed.c_str(), 0555), 0);

    EXPECT_EQ(ErrorOf([&] { OutputTarget target((dir / "subdirectory").string()); }), EISDIR);
    EXPECT_EQ(ErrorOf([&] { OutputTarget target((dir / "none" / "out.bin").string()); }), ENOENT);
    for (const fs::path& path : {closed / "new.bin", closed / "out.bin"}) {
        SCOPED_TRACE(path.string());
        EXPECT_EQ(AsUnprivilegedUser(
                      [&] { return ErrorOf([&] { OutputTarget target(path.string()); }); }),
                  EACCES);
    }
    for (const auto temporary :
         {OutputTarget::Temporary::Named, OutputTarget::Temporary::Unnamed}) {
        OutputTarget abandoned(output.string(), temporary);
        WriteAll(abandoned.Descriptor(), kBytes);
        EXPECT_EQ(EntryCount(dir.Path()), abandoned.HasNamedTemporary() ? 4u : 3u)
            << "the temporary file is missing";
    }
    EXPECT_EQ(ReadFile(output), "old");
    EXPECT_EQ(ReadFile(closed / "out.bin"), "old");
    EXPECT_EQ(EntryCount(dir.Path()), 3u);
    EXPECT_EQ(EntryCount(closed), 1u);
    EXPECT_TRUE(fs::is_empty(dir / "subdirectory"));
    ::chmod(closed.c_str(), 0755);
}

// ".NAME.keymint-XXXXXX" for a NAME of 250 bytes is longer than a directory
// entry may be; the shorter ".keymint-XXXXXX" takes its place, from the
// start for a named temporary file, at the end for an unnamed one.
TEST(OutputTargetRegular, LongNameGetsAShortTemporaryName) {
    for (const auto temporary :
         {OutputTarget::Temporary::Named, OutputTarget::Temporary::Unnamed}) {
        TempDirectory dir;
        const fs::path output = dir / std::string(250, 'n');
        OutputTarget target(output.string(), temporary);
        ASSERT_TRUE(target.ReplacesOnCommit());
        if (target.HasNamedTemporary()) {
            ASSERT_EQ(EntryCount(dir.Path()), 1u);
            const std::string temporaryName =
                fs::directory_iterator(dir.Path())->path().filename().string();
            EXPECT_EQ(temporaryName.rfind(".keymint-", 0), 0u) << temporaryName;
        } else {
            EXPECT_EQ(EntryCount(dir.Path()), 0u) << "an unnamed file has a name";
        }
        WriteAll(target.Descriptor(), kBytes);
        target.Commit();
        EXPECT_EQ(ReadFile(output), kBytes);
        EXPECT_EQ(EntryCount(dir.Path()), 1u);
    }
}

// The names that an unnamed temporary file takes at Commit, as the
// directory's watch reports them: a new OUTPUT is linked in under its own
// name and no other, so not even SIGKILL can leave a hidden file beside
// it; an existing one is replaced by a hidden name renamed onto it.
TEST(OutputTargetRegular, ANewOutputNeverHasAnotherName) {
    TempDirectory dir;
    const fs::path output = dir / "out.bin";
    for (const bool exists : {false, true}) {
        SCOPED_TRACE(exists ? "OUTPUT exists" : "no OUTPUT yet");
        if (exists) WriteFile(output, "old");
        OutputTarget target(output.string());
        if (target.HasNamedTemporary()) GTEST_SKIP() << "the file system has no unnamed files";
        WriteAll(target.Descriptor(), kBytes);
        const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        ASSERT_GE(::inotify_add_watch(watch, dir.Path().c_str(), IN_CREATE | IN_MOVED_TO), 0);
        target.Commit();
        std::vector<std::string> names;
        alignas(struct inotify_event) char events[4096];
        const ssize_t length = ::read(watch, events, sizeof events);
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const struct inotify_event*>(events + at);
            names.emplace_back(event->name);
            at += static_cast<ssize_t>(sizeof(struct inotify_event) + event->len);
        }
        ::close(watch);
        ASSERT_EQ(names.size(), exists ? 2u : 1u);
        EXPECT_EQ(names.back(), "out.bin");
        if (exists) {
            EXPECT_EQ(names.front().rfind(".out.bin.keymint-", 0), 0u) << names.front();
        }
        EXPECT_EQ(ReadFile(output), kBytes);
        EXPECT_EQ(EntryCount(dir.Path()), 1u);
    }
}

// The kernel's protected_symlinks rule, applied whatever the system's own
// setting: in a world-writable sticky directory a link is followed only when
// its owner is the user or the directory's owner, at every link of a chain.
// A refusal names the link and the rule and leaves the target as it was.
TEST(OutputTargetLinks, StickyDirectoriesFollowTheKernelsRule) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can make a link that another user owns";
    TempDirectory dir;
    const fs::path shared = dir / "shared";
    const fs::path secret = dir / "secret";
    fs::create_directory(shared);
    struct Case {
        const char* what;
        mode_t directoryMode;
        uid_t directoryOwner;
        uid_t firstOwner;     // of shared/out, a link to shared/next
        uid_t secondOwner;    // of shared/next, a link to the secret
        const char* refused;  // the link named in the refusal, or nullptr
    };
    const Case cases[] = {
        {"another user's link in a world-writable sticky directory", 01777, 0, kNobody, 0, "out"},
        {"another user's link further down the chain", 01777, 0, 0, kNobody, "next"},
        {"the user's own links", 01777, 0, 0, 0, nullptr},
        {"links of the directory's owner", 01777, kNobody, kNobody, kNobody, nullptr},
        {"no sticky bit", 0777, 0, kNobody, kNobody, nullptr},
        {"sticky but writable by its owner only", 01755, 0, kNobody, kNobody, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(::chown(shared.c_str(), c.directoryOwner, c.directoryOwner), 0);
        ASSERT_EQ(::chmod(shared.c_str(), c.directoryMode), 0);
        WriteFile(secret, "root's secret");
        fs::create_symlink("next", shared / "out");
        fs::create_symlink(secret, shared / "next");
        ASSERT_EQ(::lchown((shared / "out").c_str(), c.firstOwner, c.firstOwner), 0);
        ASSERT_EQ(::lchown((shared / "next").c_str(), c.secondOwner, c.secondOwner), 0);

        std::string refusal;
        try {
            WriteThrough((shared / "out").string(), kBytes);
        } catch (const std::system_error& e) {
            EXPECT_EQ(e.code().value(), EACCES);
            refusal = e.what();
        }
        if (c.refused == nullptr) {
            EXPECT_EQ(refusal, "");
            EXPECT_EQ(ReadFile(secret), kBytes);
        } else {
            EXPECT_NE(refusal.find("'" + (shared / c.refused).string() + "'"), std::string::npos)
                << refusal;
            EXPECT_NE(refusal.find("protected_symlinks"), std::string::npos) << refusal;
            EXPECT_EQ(ReadFile(secret), "root's secret");
        }
        EXPECT_TRUE(fs::is_symlink(shared / "out"));
        EXPECT_EQ(EntryCount(shared), 2u) << "a temporary file was left behind";
        fs::remove(shared / "out");
        fs::remove(shared / "next");
    }
}

// The rule holds for every link of OUTPUT's path, not only the last part:
// a link that another user planted as a folder's name in a world-writable
// sticky directory (the first part of a relative path, a part in the middle)
// is refused like one as the last part, and the folder it leads to keeps
// what it had. The user's own links, and any link in a plain folder, are
// followed.
TEST(OutputTargetLinks, EveryPartOfThePathFollowsTheKernelsRule) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can make a link that another user owns";
    TempDirectory dir;
    const fs::path secret = dir / "secret";
    fs::create_directory(secret);
    struct Place {
        const char* what;
        const char* link;      // in the folder, and its text
        const char* linkText;  //
        const char* path;      // OUTPUT, from the folder
        const char* written;   // the file in secret/ that OUTPUT reaches
    };
    const Place places[] = {
        {"the first part", "dl", "../secret", "dl/victim", "victim"},
        {"a part in the middle", "dl", "../secret", "@/dl/new", "new"},
        {"the last part", "fl", "../secret/victim", "@/fl", "victim"},
    };
    const int home = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(home, 0);
    for (const mode_t folderMode : {mode_t{01777}, mode_t{0777}}) {
        const fs::path folder = dir / (folderMode == 01777 ? "sticky" : "plain");
        fs::create_directory(folder);
        ASSERT_EQ(::chmod(folder.c_str(), folderMode), 0);
        for (const Place& place : places) {
            for (const uid_t owner : {uid_t{0}, kNobody}) {
                SCOPED_TRACE(std::string(place.what) + " in " + folder.filename().string() +
                             (owner == 0 ? ", the user's link" : ", another user's link"));
                fs::remove(secret / "new");
                WriteFile(secret / "victim", "root's secret");
                fs::create_symlink(place.linkText, folder / place.link);
                ASSERT_EQ(::lchown((folder / place.link).c_str(), owner, owner), 0);
                std::string path = place.path;
                if (path.starts_with("@"))
                    path = folder.string() + path.substr(1);
                else
                    ASSERT_EQ(::chdir(folder.c_str()), 0);  // a relative path starts here

                std::string refusal;
                try {
                    WriteThrough(path, kBytes);
                } catch (const std::system_error& e) {
                    refusal = e.what();
                }
                ASSERT_EQ(::fchdir(home), 0);
                const bool refused = folderMode == 01777 && owner == kNobody;
                if (refused) {
                    const std::string link =
                        path.starts_with("/") ? (folder / place.link).string() : place.link;
                    EXPECT_NE(refusal.find("symbolic link '" + link + "'"), std::string::npos)
                        << refusal;
                    EXPECT_EQ(ReadFile(secret / "victim"), "root's secret");
                    EXPECT_EQ(EntryCount(secret), 1u);
                } else {
                    EXPECT_EQ(refusal, "");
                    EXPECT_EQ(ReadFile(secret / place.written), kBytes);
                }
                EXPECT_EQ(EntryCount(folder), 1u) << "a temporary file was left behind";
                fs::remove(folder / place.link);
            }
        }
    }
    ::close(home);
}

// What the user could not have opened for writing is refused with the
// system's words, as cp refuses it: another owner's file and the user's own
// read-only file. A file whose group the user cannot give is refused before
// anything is written, rather than replaced with another group. Each stays
// as it was, with nothing beside it.
TEST(OutputTargetRegular, RefusesWhatTheUserCouldNotHaveWritten) {
    const bool root = ::geteuid() == 0;
    TempDirectory dir;
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    const fs::path home = dir / "home";
    fs::create_directory(home);
    const uid_t user = root ? kNobody : ::geteuid();
    if (root) {
        ASSERT_EQ(::chown(home.c_str(), kNobody, kNobody), 0);
    }
    struct Case {
        const char* name;
        uid_t owner;
        gid_t group;
        mode_t mode;
        int error;
    };
    const Case cases[] = {
        {"roots.bin", 0, 0, 0644, EACCES},
        {"read-only.bin", user, user, 0444, EACCES},
        {"other-group.bin", user, 0, 0664, EPERM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!root && c.owner != user) continue;  // only root can make them
        const fs::path path = home / c.name;
        WriteFile(path, "old");
        if (root) {
            ASSERT_EQ(::chown(path.c_str(), c.owner, c.group), 0);
        }
        ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
        for (const auto temporary :
             {OutputTarget::Temporary::Named, OutputTarget::Temporary::Unnamed}) {
            EXPECT_EQ(AsUnprivilegedUser([&] {
                          return ErrorOf([&] { OutputTarget target(path.string(), temporary); });
                      }),
                      c.error);
        }
        EXPECT_EQ(ReadFile(path), "old");
        EXPECT_EQ(Lstat(path).st_uid, c.owner);
        EXPECT_EQ(Lstat(path).st_mode & 07777, c.mode);
    }
    EXPECT_EQ(EntryCount(home), root ? 3u : 1u) << "a temporary file was left behind";
}

// A signal that ends the process in the middle of the writing leaves OUTPUT
// as it was and nothing beside it: the handler removes a named temporary
// file for every signal of the list, and an unnamed one has no name to
// leave, SIGKILL included.
TEST(OutputTargetSignals, NothingIsLeftBehind) {
    TempDirectory dir;
    const fs::path output = dir / "out.bin";
    WriteFile(output, "old");
    std::vector<std::pair<OutputTarget::Temporary, int>> runs;
    for (const int sig : CleanupSignalList()) {
        runs.emplace_back(OutputTarget::Temporary::Named, sig);
        runs.emplace_back(OutputTarget::Temporary::Unnamed, sig);
    }
    runs.emplace_back(OutputTarget::Temporary::Unnamed, SIGKILL);
    for (const auto& [temporary, sig] : runs) {
        SCOPED_TRACE(std::string(strsignal(sig)) +
                     (temporary == OutputTarget::Temporary::Named ? ", named" : ", unnamed"));
        const pid_t pid = ::fork();
        if (pid == 0) {
            const struct rlimit noCore {};
            ::setrlimit(RLIMIT_CORE, &noCore);
            ::signal(sig, SIG_DFL);
            OutputTarget target(output.string(), temporary);
            if (::write(target.Descriptor(), kBytes.data(), kBytes.size()) < 0) ::_exit(254);
            ::kill(::getpid(), sig);
            ::_exit(255);  // the signal did not end the process
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
        EXPECT_EQ(ReadFile(output), "old");
        EXPECT_EQ(EntryCount(dir.Path()), 1u) << "a temporary file was left behind";
    }
}

}  // namespace
}  // namespace keymint
