// SPDX-License-Identifier: Apache-2.0
#pragma once

// Removal of a temporary file when a signal ends the process: every signal
// that can be caught and whose default action ends the process (SIGINT,
// SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
// SIGXCPU, SIGXFSZ and SIGPIPE). The handler unlinks the name prepared
// beforehand (unlink is async-signal-safe) and raises the signal again with
// its default action, so that the process still ends with that signal. A
// signal the process ignores when the file is armed stays ignored. One file
// at a time: the process writes one OUTPUT. SIGKILL cannot be caught: only a
// file without a name (O_TMPFILE) is safe from it.

#include <signal.h>

#include <string>
#include <vector>

namespace keymint {

// Holds those signals back in the calling thread while it lives; one that arrives meanwhile is
// delivered when it dies. Creating and arming a file, and renaming and disarming it, go under one
// such block, so that no signal finds a file that exists and is not armed, or a name that is armed
// and belongs to someone else's file already.
class HeldSignals {
public:
    HeldSignals();
    ~HeldSignals();
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;

private:
    sigset_t FPrevious{};
};

// Installs the handlers and arms path (copied). Throws std::system_error
// (ENAMETOOLONG) for a path longer than the handler's buffer, which no file
// name the system accepts is, and std::logic_error when a file is armed
// already.
void ArmRemovalOnSignal(const std::string& path);

// Forgets the armed name and puts back the handlers that were there before.
void DisarmRemovalOnSignal();

// The signals above, for tests.
const std::vector<int>& CleanupSignalList();

}  // namespace keymint
