// SPDX-License-Identifier: Apache-2.0
#include "cli/SignalCleanup.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace keymint {

namespace {

// Every signal whose default action ends the process and that a handler
// can catch; SIGKILL and SIGSTOP cannot be.
constexpr int kSignals[] = {SIGINT,  SIGTERM,   SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2,
                            SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGPIPE};
constexpr std::size_t kSignalCount = sizeof kSignals / sizeof kSignals[0];

// What the handler may touch: a name filled in before gArmed is set, and
// the set is made with the signals held back.
char gArmedPath[4096];
volatile sig_atomic_t gArmed = 0;
struct sigaction gPrevious[kSignalCount];
bool gInstalled[kSignalCount];

sigset_t CleanupSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (const int sig : kSignals) sigaddset(&set, sig);
    return set;
}

// SA_RESETHAND has put the default action back when the handler starts; the
// signal raised here waits, held by the handler's mask, until the handler
// returns, and then ends the process.
extern "C" void RemoveAndReraise(int sig) {
    const int savedErrno = errno;
    if (gArmed) ::unlink(gArmedPath);
    ::raise(sig);
    errno = savedErrno;
}

}  // namespace

HeldSignals::HeldSignals() {
    const sigset_t held = CleanupSignals();
    ::pthread_sigmask(SIG_BLOCK, &held, &FPrevious);
}

HeldSignals::~HeldSignals() { ::pthread_sigmask(SIG_SETMASK, &FPrevious, nullptr); }

void ArmRemovalOnSignal(const std::string& path) {
    if (gArmed) throw std::logic_error("a temporary file is armed already");
    if (path.size() >= sizeof gArmedPath)
        throw std::system_error(ENAMETOOLONG, std::generic_category(), "cannot arm '" + path + "'");
    std::memcpy(gArmedPath, path.c_str(), path.size() + 1);

    struct sigaction action {};
    action.sa_handler = RemoveAndReraise;
    action.sa_mask = CleanupSignals();
    action.sa_flags = SA_RESETHAND;
    for (std::size_t i = 0; i < kSignalCount; ++i) {
        gInstalled[i] = false;
        if (::sigaction(kSignals[i], nullptr, &gPrevious[i]) != 0) continue;
        if (gPrevious[i].sa_handler == SIG_IGN) continue;
        gInstalled[i] = ::sigaction(kSignals[i], &action, nullptr) == 0;
    }
    gArmed = 1;
}

void DisarmRemovalOnSignal() {
    gArmed = 0;
    for (std::size_t i = 0; i < kSignalCount; ++i) {
        if (gInstalled[i]) ::sigaction(kSignals[i], &gPrevious[i], nullptr);
        gInstalled[i] = false;
    }
}

const std::vector<int>& CleanupSignalList() {
    static const std::vector<int> list(std::begin(kSignals), std::end(kSignals));
    return list;
}

}  // namespace keymint
