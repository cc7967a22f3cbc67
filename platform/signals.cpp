// Signal handlers: they only set flags, restore the terminal and call the
// installable abnormal-end hook; all real work happens at the program's safe points.
#include "signals.h"

#include <unistd.h>

#include "console.h"

volatile std::sig_atomic_t resizePending = 0;
volatile std::sig_atomic_t abnormalEndSignal = 0;

namespace {

// Signals whose default ends the program, besides SIGINT (the break key), SIGKILL
// and SIGSTOP (which cannot be caught) and the faults of the program itself: they
// end it abnormally through the hook, like SIGTERM.
constexpr int endSignals[] = {SIGTERM,   SIGHUP,  SIGABRT, SIGQUIT, SIGUSR1, SIGUSR2,  SIGALRM,
                              SIGVTALRM, SIGPROF, SIGXCPU, SIGPOLL, SIGPWR,  SIGSTKFLT};

bool DefaultAbnormalEnd(int) { return false; }

struct SignalState {
    AbnormalEndHook hook = DefaultAbnormalEnd;
};
SignalState signalState;

// Gives the terminal back before the hook runs; set with the handlers.
void (*restoreTerminal)() = nullptr;

void OnBreak(int) { breakPending = 1; }

void OnResize(int) { resizePending = 1; }

void OnAbnormalEnd(int signalNumber, siginfo_t* info, void*) {
    abnormalEndSignal = signalNumber;
    if (restoreTerminal != nullptr) {
        restoreTerminal();
    }
    // The program's own abort() comes from a state not to be trusted: it ends at
    // once. A SIGABRT sent by another process is an end like the others.
    const bool ownAbort = signalNumber == SIGABRT && (info == nullptr || info->si_code != SI_USER);
    if (ownAbort || !signalState.hook(signalNumber)) {
        _exit(2);
    }
}

bool Install(int signalNumber, struct sigaction& action) {
    sigemptyset(&action.sa_mask);
    // One abnormal end at a time: the others wait until the hook is done.
    for (const int end : endSignals) {
        sigaddset(&action.sa_mask, end);
    }
    for (int end = SIGRTMIN; end <= SIGRTMAX; ++end) {
        sigaddset(&action.sa_mask, end);
    }
    return sigaction(signalNumber, &action, nullptr) == 0;
}

bool Install(int signalNumber, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    return Install(signalNumber, action);
}

bool InstallEnd(int signalNumber) {
    struct sigaction action {};
    action.sa_sigaction = OnAbnormalEnd;
    action.sa_flags = SA_RESTART | SA_SIGINFO;
    return Install(signalNumber, action);
}

}  // namespace

void SetAbnormalEndHook(AbnormalEndHook hook) {
    signalState.hook = hook != nullptr ? hook : DefaultAbnormalEnd;
}

bool InstallSignalHandlers(void (*restore)()) {
    restoreTerminal = restore;
    // SA_RESTART keeps file reads and writes from failing when a key signal comes
    // in between; poll() is never restarted, so a waiting key read still wakes up.
    bool ok = Install(SIGINT, OnBreak, SA_RESTART);
    ok = Install(SIGWINCH, OnResize, SA_RESTART) && ok;
    for (const int end : endSignals) {
        ok = InstallEnd(end) && ok;
    }
    for (int end = SIGRTMIN; end <= SIGRTMAX; ++end) {
        ok = InstallEnd(end) && ok;
    }
    // A write beyond the file-size limit or into a closed pipe fails with EFBIG or
    // EPIPE, so that the caller's error path runs instead of the program dying.
    ok = Install(SIGXFSZ, SIG_IGN, 0) && ok;
    ok = Install(SIGPIPE, SIG_IGN, 0) && ok;
    return ok;
}

void DefaultSignalsForChild() {
    std::signal(SIGXFSZ, SIG_DFL);
    std::signal(SIGPIPE, SIG_DFL);
}

void ResetSignals() {
    signalState = SignalState{};
    resizePending = 0;
    abnormalEndSignal = 0;
}
