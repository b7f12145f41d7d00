// SPDX-License-Identifier: Apache-2.0
// OutputTarget on every kind of OUTPUT: what the name stood for before is
// what it stands for after, and nothing but OUTPUT is left in the directory.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <sstream>
#include <string>
#include <system_error>

#include "cli/OutputTarget.h"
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
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(255);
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
            if (c.owner != me && me != 0) continue;  // only root can give a file away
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
    {
        OutputTarget abandoned(output.string());
        WriteAll(abandoned.Descriptor(), kBytes);
        EXPECT_EQ(EntryCount(dir.Path()), 4u) << "the temporary file is missing";
    }
    EXPECT_EQ(ReadFile(output), "old");
    EXPECT_EQ(ReadFile(closed / "out.bin"), "old");
    EXPECT_EQ(EntryCount(dir.Path()), 3u);
    EXPECT_EQ(EntryCount(closed), 1u);
    EXPECT_TRUE(fs::is_empty(dir / "subdirectory"));
    ::chmod(closed.c_str(), 0755);
}

// ".NAME.keymint-XXXXXX" for a NAME of 250 bytes is longer than a directory
// entry may be; the shorter ".keymint-XXXXXX" takes its place.
TEST(OutputTargetRegular, LongNameGetsAShortTemporaryName) {
    TempDirectory dir;
    const fs::path output = dir / std::string(250, 'n');
    OutputTarget target(output.string());
    ASSERT_TRUE(target.ReplacesOnCommit());
    const std::string temporary = fs::directory_iterator(dir.Path())->path().filename().string();
    EXPECT_EQ(temporary.rfind(".keymint-", 0), 0u) << temporary;
    WriteAll(target.Descriptor(), kBytes);
    target.Commit();
    EXPECT_EQ(ReadFile(output), kBytes);
    EXPECT_EQ(EntryCount(dir.Path()), 1u);
}

}  // namespace
}  // namespace keymint
