// Signal handlers: they only set flags, restore the terminal and call the
// installable abnormal-end hook; all real work happens at the program's safe points.
#include "signals.h"

#include <unistd.h>

#include "console.h"

volatile std::sig_atomic_t resizePending = 0;
volatile std::sig_atomic_t abnormalEndSignal = 0;

namespace {

bool DefaultAbnormalEnd(int) { return false; }

struct SignalState {
    AbnormalEndHook hook = DefaultAbnormalEnd;
};
SignalState signalState;

// Gives the terminal back before the hook runs; set with the handlers.
void (*restoreTerminal)() = nullptr;

void OnBreak(int) { breakPending = 1; }

void OnResize(int) { resizePending = 1; }

void OnAbnormalEnd(int signalNumber) {
    abnormalEndSignal = signalNumber;
    if (restoreTerminal != nullptr) {
        restoreTerminal();
    }
    if (!signalState.hook(signalNumber)) {
        _exit(2);
    }
}

bool Install(int signalNumber, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    // One abnormal end at a time: the others wait until the hook is done.
    sigaddset(&action.sa_mask, SIGTERM);
    sigaddset(&action.sa_mask, SIGHUP);
    sigaddset(&action.sa_mask, SIGABRT);
    return sigaction(signalNumber, &action, nullptr) == 0;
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
    ok = Install(SIGTERM, OnAbnormalEnd, SA_RESTART) && ok;
    ok = Install(SIGHUP, OnAbnormalEnd, SA_RESTART) && ok;
    ok = Install(SIGABRT, OnAbnormalEnd, SA_RESTART) && ok;
    return ok;
}

void ResetSignals() {
    signalState = SignalState{};
    resizePending = 0;
    abnormalEndSignal = 0;
}
