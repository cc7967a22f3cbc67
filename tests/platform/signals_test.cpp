// The abnormal end and the break signal, each in a child process of its own.
#include "platform/signals.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/console.h"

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

// The break, a resize and a continue also make the wake pipe readable, so that a
// key wait that was just about to begin hears them; draining empties it again.
TEST(Signals, FlagSignalsWakeAWaitThatIsAboutToBegin) {
    EXPECT_EQ(InChild([] {
                  ResetSignals();
                  InstallSignalHandlers();
                  pollfd wake{.fd = SignalWakeFd(), .events = POLLIN, .revents = 0};
                  int woken = 0;
                  for (const int signalNumber : {SIGINT, SIGWINCH, SIGCONT}) {
                      raise(signalNumber);
                      woken += poll(&wake, 1, 0) == 1 ? 1 : 0;
                      DrainSignalWake();
                      woken += poll(&wake, 1, 0) == 0 ? 1 : 0;
                  }
                  _exit(woken == 6 && continuePending == 1 ? 3 : 4);
              }),
              3);
}

// Hooks of the children below report through this pipe.
int reportFd = -1;
void ReportFault(int) { [[maybe_unused]] const ssize_t n = write(reportFd, "F", 1); }
void ReportSuspend() { [[maybe_unused]] const ssize_t n = write(reportFd, "S", 1); }

std::string Reported(int fd) {
    std::string text;
    char c = 0;
    while (read(fd, &c, 1) == 1) {
        text += c;
    }
    return text;
}

struct ChildRun {
    int status;
    std::string reported;
};

template <typename Body>
ChildRun InChildReporting(Body body) {
    int ends[2];
    if (pipe(ends) != 0) {
        return {-1, ""};
    }
    const int status = InChild([&] {
        close(ends[0]);
        reportFd = ends[1];
        const rlimit noCore{.rlim_cur = 0, .rlim_max = 0};
        setrlimit(RLIMIT_CORE, &noCore);
        ResetSignals();
        SetFaultHook(ReportFault);
        InstallSignalHandlers(nullptr, ReportSuspend);
        body();
    });
    close(ends[1]);
    const std::string reported = Reported(ends[0]);
    close(ends[0]);
    return {status, reported};
}

// A fault of the program itself runs the fault hook and ends with the signal; the
// same signal sent by another process is an end like SIGTERM, without the hook.
TEST(Signals, FaultsRescueAndEndWithTheirSignalWhenSentTheyEnd) {
    for (const int signalNumber : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS}) {
        SCOPED_TRACE(signalNumber);
        const ChildRun own = InChildReporting([signalNumber] { raise(signalNumber); });
        EXPECT_EQ(own.status, 100 + signalNumber);
        EXPECT_EQ(own.reported, "F");
        const ChildRun sent = InChildReporting([signalNumber] {
            if (fork() == 0) {
                kill(getppid(), signalNumber);
                _exit(0);
            }
            for (;;) {
                pause();
            }
        });
        EXPECT_EQ(sent.status, 2);
        EXPECT_EQ(sent.reported, "");
    }
}

// The program's own abort() (an exception nobody catches) rescues the same way
// and ends with status 2.
TEST(Signals, OwnAbortRunsTheFaultHookAndEndsWithStatusTwo) {
    const ChildRun run = InChildReporting([] { std::abort(); });
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.reported, "F");
}

// A real fault, a write to a page that may not be written, goes the same way.
TEST(Signals, AWriteToAProtectedPageRunsTheFaultHook) {
    const ChildRun run = InChildReporting([] {
        void* page = mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        *static_cast<volatile char*>(page) = 1;
    });
    EXPECT_EQ(run.status, 100 + SIGSEGV);
    EXPECT_EQ(run.reported, "F");
}

// A stop gives the terminal back first and stops; the continue asks for it again.
TEST(Signals, StopSuspendsTheTerminalAndContinueAsksForItAgain) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const pid_t child = fork();
    if (child == 0) {
        close(ends[0]);
        reportFd = ends[1];
        // A group of its own under this one is never orphaned, so the stop is not dropped.
        setpgid(0, 0);
        ResetSignals();
        InstallSignalHandlers(nullptr, ReportSuspend);
        raise(SIGTSTP);
        _exit(continuePending == 1 ? 3 : 4);
    }
    close(ends[1]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
    EXPECT_TRUE(WIFSTOPPED(status));
    kill(child, SIGCONT);
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
    EXPECT_EQ(Reported(ends[0]), "S");
    close(ends[0]);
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
