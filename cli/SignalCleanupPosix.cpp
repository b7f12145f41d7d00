// SPDX-License-Identifier: Apache-2.0
#include "cli/SignalCleanup.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

namespace keymint {

namespace {

// What the handler may touch: a name filled in before gArmed is set, and
// the set is made with the signals held back. Indexed by signal number.
char gArmedName[4096];
volatile sig_atomic_t gArmedDirectory = AT_FDCWD;
volatile sig_atomic_t gArmed = 0;
struct sigaction gPrevious[NSIG];
bool gInstalled[NSIG];

sigset_t CleanupSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (const int sig : CleanupSignalList()) sigaddset(&set, sig);
    return set;
}

// A fault the kernel raised for an instruction (si_code above 0) comes back
// when that instruction runs again; one that was sent must be sent again.
bool ComesBack(int sig, const siginfo_t* info) {
    const bool fault = sig == SIGSEGV || sig == SIGBUS || sig == SIGILL || sig == SIGFPE;
    return fault && info != nullptr && info->si_code > 0;
}

// The handler's mask holds the signal raised here back until the handler
// returns; it then meets the action put back, by default the end of the
// process.
extern "C" void RemoveAndReraise(int sig, siginfo_t* info, void*) {
    const int savedErrno = errno;
    if (gArmed) ::unlinkat(gArmedDirectory, gArmedName, 0);
    ::sigaction(sig, &gPrevious[sig], nullptr);
    if (!ComesBack(sig, info)) ::raise(sig);
    errno = savedErrno;
}

}  // namespace

static_assert(sizeof(sigset_t) <= sizeof(HeldSignals), "HeldSignals holds a sigset_t");

HeldSignals::HeldSignals() {
    const sigset_t held = CleanupSignals();
    sigset_t previous;
    ::pthread_sigmask(SIG_BLOCK, &held, &previous);
    std::memcpy(FPrevious, &previous, sizeof previous);
}

HeldSignals::~HeldSignals() {
    sigset_t previous;
    std::memcpy(&previous, FPrevious, sizeof previous);
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

void ArmRemovalOnSignal(const std::string& path) { ArmRemovalOnSignal(AT_FDCWD, path); }

void ArmRemovalOnSignal(int directory, const std::string& name) {
    if (gArmed) throw std::logic_error("a temporary file is armed already");
    if (name.size() >= sizeof gArmedName)
        throw std::system_error(ENAMETOOLONG, std::generic_category(), "cannot arm '" + name + "'");
    std::memcpy(gArmedName, name.c_str(), name.size() + 1);
    gArmedDirectory = directory;

    struct sigaction action {};
    action.sa_sigaction = RemoveAndReraise;
    action.sa_mask = CleanupSignals();
    action.sa_flags = SA_SIGINFO;
    for (const int sig : CleanupSignalList()) {
        gInstalled[sig] = false;
        if (::sigaction(sig, nullptr, &gPrevious[sig]) != 0) continue;
        if (gPrevious[sig].sa_handler == SIG_IGN) continue;
        gInstalled[sig] = ::sigaction(sig, &action, nullptr) == 0;
    }
    gArmed = 1;
}

void DisarmRemovalOnSignal() {
    gArmed = 0;
    for (const int sig : CleanupSignalList()) {
        if (gInstalled[sig]) ::sigaction(sig, &gPrevious[sig], nullptr);
        gInstalled[sig] = false;
    }
}

// Every signal whose default action ends the process, but SIGKILL and
// SIGSTOP's kin that no handler can catch; SIGCHLD, SIGURG, SIGWINCH and
// SIGCONT are ignored by default, SIGTSTP, SIGTTIN and SIGTTOU only stop it.
const std::vector<int>& CleanupSignalList() {
    static const std::vector<int> list = [] {
        std::vector<int> signals = {SIGHUP,  SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT, SIGBUS,
                                    SIGFPE,  SIGUSR1, SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM, SIGTERM,
                                    SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGSYS};
#ifdef SIGSTKFLT
        signals.push_back(SIGSTKFLT);
#endif
#ifdef SIGPWR
        signals.push_back(SIGPWR);
#endif
        for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) signals.push_back(sig);
        return signals;
    }();
    return list;
}

}  // namespace keymint
