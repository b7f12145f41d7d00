// SPDX-License-Identifier: Apache-2.0
// The Windows side of SignalCleanup.h: Ctrl+C, Ctrl+Break and the closing
// of the console remove the armed temporary file.
#include "cli/SignalCleanup.h"

#include <windows.h>

#include <cerrno>
#include <mutex>
#include <stdexcept>
#include <system_error>

#include "cipher/WindowsCalls.h"

namespace keymint {

namespace {

// The console's handler runs in a thread of its own: it waits on this lock
// for a HeldSignals block to end, so that it never finds a file that exists
// and is not armed yet, or a name that is armed and has just been renamed.
std::recursive_mutex& Lock() {
    static std::recursive_mutex lock;
    return lock;
}

std::wstring gArmedPath;
bool gArmed = false;

// Removes the file and answers "not handled", so that the next handler,
// the system's default, ends the process as it would have. The file was
// opened to be shared for deletion: it goes when the process has closed it.
BOOL WINAPI RemoveAndPassOn(DWORD) {
    const std::lock_guard<std::recursive_mutex> hold(Lock());
    if (gArmed) DeleteFileW(gArmedPath.c_str());
    gArmed = false;
    return FALSE;
}

}  // namespace

HeldSignals::HeldSignals() { Lock().lock(); }

HeldSignals::~HeldSignals() { Lock().unlock(); }

void ArmRemovalOnSignal(const std::string& path) {
    const std::lock_guard<std::recursive_mutex> hold(Lock());
    if (gArmed) throw std::logic_error("a temporary file is armed already");
    std::wstring wide;
    if (!SystemPath(path, wide))
        throw std::system_error(errno, std::generic_category(), "cannot arm '" + path + "'");
    gArmedPath = wide;
    SetConsoleCtrlHandler(RemoveAndPassOn, TRUE);
    gArmed = true;
}

void DisarmRemovalOnSignal() {
    const std::lock_guard<std::recursive_mutex> hold(Lock());
    gArmed = false;
    SetConsoleCtrlHandler(RemoveAndPassOn, FALSE);
}

// Windows has no signals to list: its console events are not numbered as
// signals are.
const std::vector<int>& CleanupSignalList() {
    static const std::vector<int> none;
    return none;
}

}  // namespace keymint
