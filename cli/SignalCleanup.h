// SPDX-License-Identifier: Apache-2.0
#pragma once

// Removal of a temporary file when SIGINT, SIGTERM or SIGHUP ends the
// process: the handler unlinks the name prepared beforehand (unlink is
// async-signal-safe) and raises the signal again with its default action,
// so that the process still ends with that signal. A signal the process
// ignores when the file is armed stays ignored. One file at a time: the
// process writes one OUTPUT.

#include <signal.h>

#include <string>

namespace keymint {

// Holds SIGINT, SIGTERM and SIGHUP back in the calling thread while it
// lives; one that arrives meanwhile is delivered when it dies. Creating and
// arming a file, and renaming and disarming it, go under one such block, so
// that no signal finds a file that exists and is not armed, or a name that
// is armed and belongs to someone else's file already.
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

}  // namespace keymint
