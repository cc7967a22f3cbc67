// The abnormal end and the break signal, each in a child process of its own.
#include "signals.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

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
    for (const int signalNumber : {SIGTERM, SIGHUP, SIGABRT, SIGQUIT, SIGUSR1, SIGALRM, SIGRTMIN}) {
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

bool KeepGoing(int signalNumber) { return signalNumber == SIGTERM || signalNumber == SIGABRT; }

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
    // SIGABRT from another process goes to the hook; the program's own abort() does not.
    EXPECT_EQ(InChild([] {
                  ResetSignals();
                  SetAbnormalEndHook(KeepGoing);
                  InstallSignalHandlers();
                  kill(getpid(), SIGABRT);
                  _exit(abnormalEndSignal == SIGABRT ? 5 : 6);
              }),
              5);
    EXPECT_EQ(InChild([] {
                  ResetSignals();
                  SetAbnormalEndHook(KeepGoing);
                  InstallSignalHandlers();
                  raise(SIGABRT);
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

// A write past the file-size limit or into a pipe nobody reads fails; the program
// goes on to report it.
TEST(Signals, WritesPastALimitOrIntoAClosedPipeFail) {
    EXPECT_EQ(InChild([] {
                  ResetSignals();
                  InstallSignalHandlers();
                  const rlimit limit{.rlim_cur = 512, .rlim_max = RLIM_INFINITY};
                  char path[] = "/tmp/signals_test_XXXXXX";
                  const int fd = mkstemp(path);
                  unlink(path);
                  if (fd < 0 || setrlimit(RLIMIT_FSIZE, &limit) != 0) {
                      _exit(7);
                  }
                  const char block[1024] = {};
                  const ssize_t first = write(fd, block, sizeof block);  // cut at the limit
                  const bool tooBig = write(fd, block, sizeof block) < 0 && errno == EFBIG;
                  int ends[2];
                  if (first != 512 || !tooBig || pipe(ends) != 0) {
                      _exit(8);
                  }
                  close(ends[0]);
                  _exit(write(ends[1], block, 1) < 0 && errno == EPIPE ? 3 : 9);
              }),
              3);
}
