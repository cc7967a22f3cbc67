// The abnormal end and the break signal, each in a child process of its own.
#include "signals.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "console.h"

namespace {

// Runs body in a child; returns its exit status, or 100 + the signal that ended it.
template <typename Body>
int InChild(Body body) {
    const pid_t child = fork();
    if (child == 0) {
        body();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

TEST(Signals, AbnormalEndsWithStatusTwoByDefault) {
    for (const int signalNumber : {SIGTERM, SIGHUP, SIGABRT}) {
        SCOPED_TRACE(signalNumber);
        EXPECT_EQ(InChild([signalNumber] {
                      ResetSignals();
                      InstallSignalHandlers();
                      raise(signalNumber);
                      _exit(0);
                  }),
                  2);
    }
}

bool KeepGoing(int signalNumber) { return signalNumber == SIGTERM; }

TEST(Signals, HookSeesTheSignalAndMayGoOn) {
    EXPECT_EQ(InChild([] {
                  ResetSignals();
                  SetAbnormalEndHook(KeepGoing);
                  InstallSignalHandlers();
                  raise(SIGTERM);
                  _exit(abnormalEndSignal == SIGTERM ? 5 : 6);
              }),
              5);
    EXPECT_EQ(InChild([] {
                  ResetSignals();
                  SetAbnormalEndHook(KeepGoing);
                  InstallSignalHandlers();
                  raise(SIGHUP);
                  _exit(0);
              }),
              2);
}

TEST(Signals, InterruptAndResizeOnlySetFlags) {
    EXPECT_EQ(InChild([] {
                  ResetSignals();
                  InstallSignalHandlers();
                  breakPending = 0;
                  raise(SIGINT);
                  raise(SIGWINCH);
                  _exit(breakPending == 1 && resizePending == 1 ? 3 : 4);
              }),
              3);
}

}  // namespace
