// Signals standing in for the PC's break key and abnormal end: SIGINT raises the
// break event; SIGTERM, SIGHUP, SIGABRT and every other signal sent to end the
// program (SIGQUIT, SIGUSR1, SIGALRM, the real-time signals, and the fault signals
// when another process sends them) end it abnormally after the terminal is given
// back; SIGWINCH asks the terminal back end to redraw; a stop (SIGTSTP) gives the
// terminal back first and SIGCONT asks for it again. A fault of the program itself
// (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS) gives the terminal back, lets
// the fault hook rescue what it can and ends with that signal.
#pragma once

#include <csignal>

// Set by SIGWINCH; the terminal back end clears it when it has redrawn.
extern volatile std::sig_atomic_t resizePending;
// The last abnormal-end signal received (0: none).
extern volatile std::sig_atomic_t abnormalEndSignal;
// Set by SIGCONT: the terminal back end takes the terminal, its size and the whole
// screen back at its next safe point, and clears it.
extern volatile std::sig_atomic_t continuePending;

// Called from the signal handler, after the terminal has been restored, with the
// signal number. It runs in signal context, so it should only do what is safe
// there (write a rescue file with plain system calls, set a flag). Returning
// false ends the program with status 2; returning true lets it go on (the hook
// then brings the terminal back with ResumeTerminalConsole). The program's own
// abort() does not reach it (see the fault hook); a SIGABRT sent by another
// process is passed to it like any other end.
using AbnormalEndHook = bool (*)(int signalNumber);

// Readable after a signal that a waiting key read must hear (the break, a resize,
// a continue), so that one coming just before the wait is not missed; the waiting
// code drains it and then looks at the flags. -1 before the handlers are installed.
int SignalWakeFd();
void DrainSignalWake();

// Installs the hook; nullptr restores the default, which ends with status 2.
void SetAbnormalEndHook(AbnormalEndHook hook);

// Called in signal context on a fault of the program itself and on its own
// abort(), after the terminal has been restored: it may write what it can rescue
// with plain system calls and no allocation. The program then ends with the fault's
// signal, after abort() with status 2. Default: nothing.
using FaultHook = void (*)(int signalNumber);
void SetFaultHook(FaultHook hook);

// Runs the abnormal end of `signalNumber` at once, as its arrival would, whether or
// not the signal is blocked: an end of input on the terminal is the hang-up even
// when the program was started with SIGHUP blocked. Returns only when the hook
// lets the program go on.
void RunAbnormalEnd(int signalNumber);

// Installs the handlers for SIGINT, SIGWINCH, the stop and continue signals, the
// faults and the signals of an abnormal end, and ignores SIGXFSZ and SIGPIPE so that
// such writes fail instead of ending the program. `restore` (async-signal-safe)
// gives the terminal back at an abnormal end before the hook runs, and `suspend`
// (async-signal-safe) before the program stops; the terminal back end passes its
// own. Harmless to call again. Returns false when a handler could not be installed.
bool InstallSignalHandlers(void (*restore)() = nullptr, void (*suspend)() = nullptr);

// In a forked child before it runs another program: SIGXFSZ and SIGPIPE back to
// their default, as an ignored signal would stay ignored across exec.
void DefaultSignalsForChild();

// Start-up state: default hooks, flags clear.
void ResetSignals();
