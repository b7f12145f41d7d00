// SPDX-License-Identifier: Apache-2.0
#pragma once

// Removal of a temporary file when a signal ends the process: every signal
// that a handler can catch and whose default action ends the process
// (SIGHUP, SIGINT, SIGQUIT, SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE,
// SIGUSR1, SIGSEGV, SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU,
// SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGSYS and the real-time
// signals SIGRTMIN to SIGRTMAX), however it was sent. The handler unlinks
// the name prepared beforehand (unlinkat is async-signal-safe), puts back
// the action the signal had before and lets it act: a signal sent by kill,
// raise or the kernel's limits is raised again, a fault (SIGSEGV, SIGBUS,
// SIGILL, SIGFPE from an instruction) happens again when the handler
// returns, so the process still ends with that signal, and a sanitizer's
// own handler still sees it. A signal the process ignores when the file is
// armed stays ignored. One file at a time: the process writes one OUTPUT.
// SIGKILL and SIGSTOP cannot be caught: only a file without a name
// (O_TMPFILE) is safe from SIGKILL.
//
// On Windows (SignalCleanupWindows.cpp) the same is done for what ends a
// console program there: Ctrl+C, Ctrl+Break and the closing of its console
// window, caught with SetConsoleCtrlHandler. The handler runs in a thread of
// its own; it removes the armed file and lets the system's default end the
// process. A process ended by TerminateProcess (the task manager) cannot
// remove anything.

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
    // What the side needs to undo the hold: on POSIX systems the signal
    // mask before (a sigset_t, copied in); unused on Windows, where the hold
    // is a lock that the console's handler waits for.
    alignas(8) unsigned char FPrevious[128]{};
};

// Installs the handlers and arms path (copied). Throws std::system_error
// (ENAMETOOLONG) for a path longer than the handler's buffer, which no file
// name the system accepts is, and std::logic_error when a file is armed
// already.
void ArmRemovalOnSignal(const std::string& path);

// The same for the file name in the open directory descriptor directory,
// which must stay open until the file is disarmed: a name that no link
// swapped into the path meanwhile can move elsewhere.
void ArmRemovalOnSignal(int directory, const std::string& name);

// Forgets the armed name and puts back the handlers that were there before.
void DisarmRemovalOnSignal();

// The signals above, for tests.
const std::vector<int>& CleanupSignalList();

}  // namespace keymint
