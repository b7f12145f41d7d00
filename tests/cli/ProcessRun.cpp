// SPDX-License-Identifier: Apache-2.0
#include "tests/cli/ProcessRun.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <stdexcept>
#include <system_error>
#include <tuple>

// Starts programs with posix_spawn, passing on this process's environment, and turns their end
// into a single status number. RunProcess connects three pipes, closes the ends that belong to the
// child, lets Exchange move the data until the pipes are closed, and then collects the status
// through WaitForProcess. StartProcess returns while the program runs, so its caller has to pass
// the pid to WaitForProcess to have it reaped. SIGPIPE is ignored for the whole process while
// Exchange runs.
extern char** environ;

namespace keymint::testing {

namespace {

// Owns both ends of a pipe; -1 marks a closed end, so closing twice does no harm.
struct Pipe {
    int read = -1;
    int write = -1;
    Pipe() {
        int fds[2];
        // Close-on-exec keeps the original descriptors out of the child. If it inherited the write
        // end of its own input, it would never see end of file.
        if (::pipe2(fds, O_CLOEXEC) != 0)
            throw std::system_error(errno, std::generic_category(), "pipe");
        read = fds[0];
        write = fds[1];
    }
    ~Pipe() {
        CloseRead();
        CloseWrite();
    }
    void CloseRead() {
        if (read >= 0) ::close(read);
        read = -1;
    }
    void CloseWrite() {
        if (write >= 0) ::close(write);
        write = -1;
    }
};

// Feeds the input and drains both outputs together, so that neither side
// can block the other on a full pipe.
void Exchange(Pipe& in, Pipe& out, Pipe& err, const std::string& input, ProcessResult& result) {
    std::size_t written = 0;
    // Without input there is nothing to write, so the child gets end of file at once.
    if (input.empty()) in.CloseWrite();
    std::array<char, 65536> buffer{};
    while (out.read >= 0 || err.read >= 0 || in.write >= 0) {
        // poll skips negative descriptors and reports no events for them, so closed pipes can keep
        // their places.
        pollfd fds[3] = {{in.write, POLLOUT, 0}, {out.read, POLLIN, 0}, {err.read, POLLIN, 0}};
        if (::poll(fds, 3, -1) < 0) {
            if (errno == EINTR) continue;
            throw std::system_error(errno, std::generic_category(), "poll");
        }
        if (in.write >= 0 && fds[0].revents) {
            // A write may take only part: if 65536 of 100000 bytes fit, the next one starts at
            // offset 65536.
            const ssize_t n = ::write(in.write, input.data() + written, input.size() - written);
            if (n < 0 && errno != EINTR && errno != EAGAIN)
                in.CloseWrite();  // the child stopped reading
            if (n > 0) written += static_cast<std::size_t>(n);
            if (written == input.size()) in.CloseWrite();
        }
        for (auto [pipe, target, revents] : {std::tuple{&out, &result.out, fds[1].revents},
                                             std::tuple{&err, &result.err, fds[2].revents}}) {
            // Any event counts, not just POLLIN, because a hang-up may come alone; the read then
            // returns 0 and closes the pipe.
            if (pipe->read < 0 || revents == 0) continue;
            const ssize_t n = ::read(pipe->read, buffer.data(), buffer.size());
            if (n > 0)
                target->append(buffer.data(), static_cast<std::size_t>(n));
            else if (n == 0 || errno != EINTR)
                pipe->CloseRead();
        }
    }
}

}  // namespace

ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& input) {
    Pipe in, out, err;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copies made by dup2 lose close-on-exec and so survive into the program.
    posix_spawn_file_actions_adddup2(&actions, in.read, 0);
    posix_spawn_file_actions_adddup2(&actions, out.write, 1);
    posix_spawn_file_actions_adddup2(&actions, err.write, 2);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    // Comes before SIGPIPE is ignored, since an ignored signal stays ignored across exec. Errors
    // are returned, not set in errno.
    const int spawned = ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw std::runtime_error("cannot start " + argv[0]);
    // Output reaches end of file only when no write end is left open, so keeping these would leave
    // Exchange waiting forever.
    in.CloseRead();
    out.CloseWrite();
    err.CloseWrite();
    // A blocking write of a large input would wait for the child to read
    // it all while the child waits for its output to be read.
    ::fcntl(in.write, F_SETFL, ::fcntl(in.write, F_GETFL) | O_NONBLOCK);

    // A child that stops reading early must not kill the test with SIGPIPE.
    struct sigaction ignore {
    }, previous{};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &previous);
    ProcessResult result{0, {}, {}};
    Exchange(in, out, err, input, result);
    ::sigaction(SIGPIPE, &previous, nullptr);

    result.status = WaitForProcess(pid);
    return result;
}

pid_t StartProcess(const std::vector<std::string>& argv) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (const int fd : {0, 1, 2})
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY,
                                         0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t all;
    sigset_t none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);
    // Without these flags both signal sets would have no effect.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, args[0], &actions, &attributes, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) throw std::runtime_error("cannot start " + argv[0]);
    return pid;
}

int WaitForProcess(pid_t pid) {
    int wstatus = 0;
    while (::waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
    }
    // A program killed by SIGKILL, signal 9, gives 137.
    return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
}

}  // namespace keymint::testing
