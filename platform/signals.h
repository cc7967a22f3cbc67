// Signals standing in for the PC's break key and abnormal end: SIGINT raises the
// break event; SIGTERM, SIGHUP, SIGABRT and every other signal sent to end the
// program (SIGQUIT, SIGUSR1, SIGALRM, the real-time signals ...) end it abnormally
// after the terminal is given back; SIGWINCH asks the terminal back end to redraw.
#pragma once

#include <csignal>

// Set by SIGWINCH; the terminal back end clears it when it has redrawn.
extern volatile std::sig_atomic_t resizePending;
// The last abnormal-end signal received (0: none).
extern volatile std::sig_atomic_t abnormalEndSignal;

// Called from the signal handler, after the terminal has been restored, with the
// signal number. It runs in signal context, so it should only do what is safe
// there (write a rescue file with plain system calls, set a flag). Returning
// false ends the program with status 2; returning true lets it go on (the hook
// then brings the terminal back with ResumeTerminalConsole). After the program's
// own abort() it ends anyway, unasked; a SIGABRT sent by another process is
// passed to the hook like any other end.
using AbnormalEndHook = bool (*)(int signalNumber);

// Installs the hook; nullptr restores the default, which ends with status 2.
void SetAbnormalEndHook(AbnormalEndHook hook);

// Installs the handlers for SIGINT, SIGWINCH and the signals of an abnormal end, and
// ignores SIGXFSZ and SIGPIPE so that such writes fail instead of ending the
// program. `restore` (async-signal-safe) gives the terminal back at an abnormal end
// before the hook runs; the terminal back end passes its own. Harmless to call
// again. Returns false when a handler could not be installed.
bool InstallSignalHandlers(void (*restore)() = nullptr);

// In a forked child before it runs another program: SIGXFSZ and SIGPIPE back to
// their default, as an ignored signal would stay ignored across exec.
void DefaultSignalsForChild();

// Start-up state: default hook, flags clear.
void ResetSignals();
