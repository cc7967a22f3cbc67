// Signal handlers: they only set flags, restore the terminal and call the
// installable hooks; all real work happens at the program's safe points.
#include "platform/signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/console.h"

volatile std::sig_atomic_t resizePending = 0;
volatile std::sig_atomic_t abnormalEndSignal = 0;
volatile std::sig_atomic_t continuePending = 0;

namespace {

// Signals whose default ends the program, besides SIGINT (the break key), SIGKILL
// and SIGSTOP (which cannot be caught) and the faults of the program itself: they
// end it abnormally through the hook, like SIGTERM.
constexpr int endSignals[] = {SIGTERM,   SIGHUP,  SIGABRT, SIGQUIT, SIGUSR1, SIGUSR2,  SIGALRM,
                              SIGVTALRM, SIGPROF, SIGXCPU, SIGPOLL, SIGPWR,  SIGSTKFLT};

// Signals a fault of the program raises; sent by another process they are an end.
constexpr int faultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS};

// A fault may come from an overflowing stack: its handler runs on a stack of its
// own, large enough for a rescue writer's buffer.
constexpr std::size_t faultStackSize = 256 * 1024;
alignas(16) char faultStack[faultStackSize];

bool DefaultAbnormalEnd(int) { return false; }
void DefaultFault(int) {}

struct SignalState {
    AbnormalEndHook hook = DefaultAbnormalEnd;
    FaultHook faultHook = DefaultFault;
};
SignalState signalState;

// Give the terminal back before the hook runs and before a stop; set with the handlers.
void (*restoreTerminal)() = nullptr;
void (*suspendTerminal)() = nullptr;

// The pipe behind SignalWakeFd: read end, write end.
int wakePipe[2] = {-1, -1};

void Wake() {
    const int savedErrno = errno;
    const char byte = 0;
    [[maybe_unused]] const ssize_t n = write(wakePipe[1], &byte, 1);  // a full pipe wakes already
    errno = savedErrno;
}

void OnBreak(int) {
    breakPending = 1;
    Wake();
}

void OnResize(int) {
    resizePending = 1;
    Wake();
}

void OnContinue(int) {
    continuePending = 1;
    Wake();
}

void AbnormalEnd(int signalNumber, bool ownAbort) {
    abnormalEndSignal = signalNumber;
    if (restoreTerminal != nullptr) {
        restoreTerminal();
    }
    if (ownAbort) {
        // As after a fault: what can be rescued without allocating, then the end.
        signalState.faultHook(signalNumber);
        _exit(2);
    }
    if (!signalState.hook(signalNumber)) {
        _exit(2);
    }
}

// True when another process sent the signal (kill, sigqueue), not the program itself.
bool SentByAnotherProcess(const siginfo_t* info) {
    return info != nullptr && (info->si_code == SI_USER || info->si_code == SI_QUEUE) &&
           info->si_pid != getpid();
}

void OnAbnormalEnd(int signalNumber, siginfo_t* info, void*) {
    // The program's own abort() (an exception nobody catches among others) comes
    // from a state not to be trusted: it ends at once, after the fault's rescue. A
    // SIGABRT sent by another process is an end like the others.
    const bool ownAbort = signalNumber == SIGABRT && (info == nullptr || info->si_code != SI_USER);
    AbnormalEnd(signalNumber, ownAbort);
}

void SetDefault(int signalNumber) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signalNumber, &action, nullptr);
}

void Unblock(int signalNumber) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signalNumber);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

void OnFault(int signalNumber, siginfo_t* info, void*) {
    if (SentByAnotherProcess(info)) {
        AbnormalEnd(signalNumber, false);
        return;
    }
    // Only once: a fault inside the rescue ends the program with it at once.
    SetDefault(signalNumber);
    if (restoreTerminal != nullptr) {
        restoreTerminal();
    }
    signalState.faultHook(signalNumber);
    // Pending until the handler returns, where it ends the program as the fault's
    // default does (a hardware fault would also come again at the same instruction).
    raise(signalNumber);
}

bool InstallStop();

void OnStop(int) {
    const int savedErrno = errno;
    if (suspendTerminal != nullptr) {
        suspendTerminal();
    }
    // Stop as the default does, and take the handler back when continued.
    SetDefault(SIGTSTP);
    Unblock(SIGTSTP);
    raise(SIGTSTP);
    InstallStop();
    continuePending = 1;
    Wake();
    errno = savedErrno;
}

void BlockEndSignals(sigset_t& set) {
    for (const int end : endSignals) {
        sigaddset(&set, end);
    }
    for (int end = SIGRTMIN; end <= SIGRTMAX; ++end) {
        sigaddset(&set, end);
    }
}

bool Install(int signalNumber, struct sigaction& action) {
    sigemptyset(&action.sa_mask);
    // One abnormal end at a time: the others wait until the hook is done.
    BlockEndSignals(action.sa_mask);
    return sigaction(signalNumber, &action, nullptr) == 0;
}

bool Install(int signalNumber, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    return Install(signalNumber, action);
}

bool InstallWithInfo(int signalNumber, void (*handler)(int, siginfo_t*, void*), int flags) {
    struct sigaction action {};
    action.sa_sigaction = handler;
    action.sa_flags = SA_SIGINFO | flags;
    return Install(signalNumber, action);
}

bool InstallStop() { return Install(SIGTSTP, OnStop, SA_RESTART); }

// A stop signal the program was started with ignored stays ignored (a shell
// without job control), as nobody could continue the program.
bool StopIgnored() {
    struct sigaction old {};
    return sigaction(SIGTSTP, nullptr, &old) == 0 && old.sa_handler == SIG_IGN;
}

bool InstallFaultStack() {
    stack_t stack{};
    stack.ss_sp = faultStack;
    stack.ss_size = faultStackSize;
    return sigaltstack(&stack, nullptr) == 0;
}

}  // namespace

void SetAbnormalEndHook(AbnormalEndHook hook) {
    signalState.hook = hook != nullptr ? hook : DefaultAbnormalEnd;
}

void SetFaultHook(FaultHook hook) { signalState.faultHook = hook != nullptr ? hook : DefaultFault; }

int SignalWakeFd() { return wakePipe[0]; }

void DrainSignalWake() {
    char bytes[64];
    while (wakePipe[0] >= 0 && read(wakePipe[0], bytes, sizeof bytes) > 0) {
    }
}

void RunAbnormalEnd(int signalNumber) {
    // As in the handler: the other ends wait until this one is done.
    sigset_t set;
    sigset_t before;
    sigemptyset(&set);
    BlockEndSignals(set);
    sigprocmask(SIG_BLOCK, &set, &before);
    AbnormalEnd(signalNumber, false);
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

bool InstallSignalHandlers(void (*restore)(), void (*suspend)()) {
    restoreTerminal = restore;
    suspendTerminal = suspend;
    if (wakePipe[0] < 0 && pipe2(wakePipe, O_NONBLOCK | O_CLOEXEC) != 0) {
        wakePipe[0] = wakePipe[1] = -1;
    }
    // SA_RESTART keeps file reads and writes from failing when a key signal comes
    // in between; poll() is never restarted, so a waiting key read still wakes up.
    bool ok = Install(SIGINT, OnBreak, SA_RESTART);
    ok = Install(SIGWINCH, OnResize, SA_RESTART) && ok;
    ok = Install(SIGCONT, OnContinue, SA_RESTART) && ok;
    ok = (StopIgnored() || InstallStop()) && ok;
    for (const int end : endSignals) {
        ok = InstallWithInfo(end, OnAbnormalEnd, SA_RESTART) && ok;
    }
    for (int end = SIGRTMIN; end <= SIGRTMAX; ++end) {
        ok = InstallWithInfo(end, OnAbnormalEnd, SA_RESTART) && ok;
    }
    ok = InstallFaultStack() && ok;
    for (const int fault : faultSignals) {
        ok = InstallWithInfo(fault, OnFault, SA_RESTART | SA_ONSTACK) && ok;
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
    continuePending = 0;
}
