// The printer stream (PRN) and the parallel-port status on Linux.
#include "platform/printer.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>

#include "platform/clock.h"
#include "platform/dos_names.h"
#include "platform/outside_file.h"
#include "platform/signals.h"

// Carries a printout from its first byte to its close, with the progress kept in this one global.
// PrinterWrite picks the destination from PRN on its first call and opens it, either as a file to
// append to or as a shell command fed through a pipe; later calls reuse the descriptor.
// EndPrintout closes it, collects the child and clears the state, so the next write starts a new
// printout. A failure sticks until then and turns the port status to not ready. Status reads go
// through a replaceable function pointer.
PrinterState printer;

namespace {

std::uint8_t RealPrinterStatus(int port);

// Unset and empty both come back as an empty string; FindPrinterDestination needs the difference
// and calls getenv itself.
std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

bool IsExecutable(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

// Searches PATH the way the shell would for a command word without a slash.
bool FoundOnPath(const std::string& program) {
    if (program.empty()) {
        return false;
    }
    if (program.find('/') != std::string::npos) {
        return IsExecutable(program);
    }
    const std::string path = Environment("PATH");
    std::size_t start = 0;
    // The <= lets an empty last entry count, and an empty entry means the current directory. With
    // "/bin:" the second round starts at 5, equal to the size, and looks in "."; start then
    // becomes 6 and the loop ends.
    while (start <= path.size()) {
        std::size_t end = path.find(':', start);
        if (end == std::string::npos) {
            end = path.size();
        }
        const std::string directory = end > start ? path.substr(start, end - start) : std::string(".");
        if (IsExecutable(directory + "/" + program)) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

// Splits at blanks only and knows no shell quoting: "  lp -d x" gives "lp". A blank or empty
// command gives an empty string.
std::string FirstWord(const std::string& command) {
    const std::size_t begin = command.find_first_not_of(" \t");
    if (begin == std::string::npos) {
        return {};
    }
    const std::size_t end = command.find_first_of(" \t", begin);
    return command.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

// A file can take a printout when it is a writable non-directory, or when it does
// not exist yet and its directory lets us create it.
bool PathWritable(const std::string& path) {
    if (path.empty()) {
        return false;
    }
    struct stat info {};
    if (stat(path.c_str(), &info) == 0) {
        return !S_ISDIR(info.st_mode) && access(path.c_str(), W_OK) == 0;
    }
    if (errno != ENOENT) {
        return false;
    }
    const std::size_t slash = path.rfind('/');
    const std::string directory = slash == std::string::npos
                                      ? std::string(".")
                                      : (slash == 0 ? std::string("/") : path.substr(0, slash));
    return access(directory.c_str(), W_OK | X_OK) == 0;
}

// Bytes gathered before one write to a regular file or a command.
constexpr std::size_t pendingCapacity = std::size_t{1} << 16;
// Steps in which the end of a piped command is looked for.
constexpr int commandLookMilliseconds = 10;

bool OpenFilePrintout(const std::string& path) {
    printer.fd = OpenFileForWriting(path, O_CREAT | O_APPEND);
    if (printer.fd < 0) {
        return false;
    }
    struct stat info {};
    printer.buffered = fstat(printer.fd, &info) == 0 && S_ISREG(info.st_mode);
    return true;
}

// Exit status of the command as its guard hands it on.
int GuardStatus(int status) {
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : 1;
}

// Every signal back to its default in a forked child: the program's handlers
// (a rescue at an end signal) are not the child's business.
void DefaultAllSignals() {
    for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
        if (signalNumber != SIGKILL && signalNumber != SIGSTOP) {
            std::signal(signalNumber, SIG_DFL);
        }
    }
}

// The forked child, with every signal blocked: leader of a process group of its
// own, it runs the command in a child and waits for it. Should the program end
// first, in whatever way (even SIGKILL), the kernel tells the guard, which then
// ends the whole group, so no command outlives the program that started it. The
// command's input is the pipe, its output /dev/null: a spooler's "request id"
// line must not land on the screen.
[[noreturn]] void RunCommandGuard(const std::string& command, int input, pid_t program) {
    setpgid(0, 0);
    DefaultAllSignals();
    const int null = open("/dev/null", O_RDWR);
    if (input < 0 || null < 0 || dup2(input, STDIN_FILENO) < 0) {
        _exit(1);
    }
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    close_range(3, ~0U, 0);  // the pipe's write end and the program's files among them
    sigset_t watched;
    sigemptyset(&watched);
    sigaddset(&watched, SIGCHLD);
    sigaddset(&watched, SIGUSR1);
    prctl(PR_SET_PDEATHSIG, SIGUSR1);
    if (getppid() != program) {
        _exit(1);  // the program ended before the guard was set
    }
    const pid_t shell = fork();
    if (shell == 0) {
        prctl(PR_SET_PDEATHSIG, 0);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // Only the command holds the pipe's read end, so a command that ends early
    // makes the program's next write fail.
    dup2(STDOUT_FILENO, STDIN_FILENO);
    if (shell < 0) {
        _exit(1);
    }
    sigprocmask(SIG_SETMASK, &watched, nullptr);  // the guard itself still ends by SIGTERM
    for (;;) {
        int signalNumber = 0;
        if (sigwait(&watched, &signalNumber) != 0) {
            continue;
        }
        if (signalNumber == SIGUSR1) {
            kill(0, SIGKILL);
        }
        int status = 0;
        if (waitpid(shell, &status, WNOHANG) == shell) {
            _exit(GuardStatus(status));
        }
    }
}

// Starts the command's guard with the printout on the command's input. The
// write end does not block: a command that stops reading fails the printout after
// the writer's wait.
bool OpenPipePrintout(const std::string& command) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        return false;
    }
    const pid_t program = getpid();
    sigset_t all;
    sigfillset(&all);
    sigset_t before;
    sigprocmask(SIG_SETMASK, &all, &before);
    const pid_t child = fork();
    if (child == 0) {
        RunCommandGuard(command, ends[0], program);
    }
    sigprocmask(SIG_SETMASK, &before, nullptr);
    close(ends[0]);
    if (child < 0) {
        close(ends[1]);
        return false;
    }
    setpgid(child, child);  // also here: the group must exist before it may be ended
    fcntl(ends[1], F_SETFL, fcntl(ends[1], F_GETFL) | O_NONBLOCK);
    printer.fd = ends[1];
    printer.child = child;
    printer.buffered = true;
    // A command that ends early must make the write fail, not end the program.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &printer.oldPipeAction);
    return true;
}

std::string PortVariable(int port) {
    const char name[] = {'L', 'P', 'T', static_cast<char>('1' + port), '\0'};
    return Environment(name);
}

bool OpenPrintout() {
    printer.open = true;
    for (int port = 0; port < printerPorts; ++port) {
        printer.portDevices[port] = PortVariable(port);
    }
    const PrinterDestination destination = FindPrinterDestination();
    bool opened = false;
    switch (destination.target) {
        case PrinterTarget::None:
            break;
        case PrinterTarget::File:
            opened = OpenFilePrintout(destination.where);
            break;
        case PrinterTarget::Pipe:
            opened = OpenPipePrintout(destination.where);
            break;
    }
    if (!opened) {
        printer.failed = true;
    }
    return opened;
}

// Takes the command's guard once it has ended; true when it has (or there is none).
bool ReapChild(int options) {
    if (printer.child <= 0) {
        return true;
    }
    int status = 0;
    pid_t waited = 0;
    do {
        waited = waitpid(printer.child, &status, options);
    } while (waited < 0 && errno == EINTR);
    if (waited == 0) {
        return false;
    }
    sigaction(SIGPIPE, &printer.oldPipeAction, nullptr);
    printer.child = -1;
    printer.childEnded = true;
    printer.childSucceeded = waited > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return true;
}

std::uint8_t RealPrinterStatus(int port) {
    if (printer.failed) {
        return printerNotReadyStatus;
    }
    if (port >= 0 && port < printerPorts) {
        // An open printout asks its ports as they were named at its start.
        const std::string device = printer.open ? printer.portDevices[port] : PortVariable(port);
        if (!device.empty()) {
            return PathWritable(device) ? printerReadyStatus : printerNotReadyStatus;
        }
    }
    if (printer.open) {
        return printerReadyStatus;  // the destination is open and has taken every byte so far
    }
    return PrinterDestinationUsable(FindPrinterDestination()) ? printerReadyStatus : printerNotReadyStatus;
}

}  // namespace

std::uint8_t (*printerStatusSource)(int port) = RealPrinterStatus;

PrinterDestination FindPrinterDestination() {
    // Unset and empty differ here: unset falls back to lp, while empty means no printer even if lp
    // exists.
    const char* prn = std::getenv("PRN");
    if (prn == nullptr) {
        if (FoundOnPath("lp")) {
            return PrinterDestination{.target = PrinterTarget::Pipe, .where = "lp"};
        }
        return PrinterDestination{};
    }
    const std::string value(prn);
    if (value.empty()) {
        return PrinterDestination{};
    }
    if (value.front() == '|') {
        // "|lp -d x" yields the command "lp -d x"; a bar followed only by blanks yields no
        // printer.
        const std::string command = value.substr(1);
        if (FirstWord(command).empty()) {
            return PrinterDestination{};
        }
        return PrinterDestination{.target = PrinterTarget::Pipe, .where = command};
    }
    return PrinterDestination{.target = PrinterTarget::File, .where = value};
}

bool PrinterDestinationUsable(const PrinterDestination& destination) {
    switch (destination.target) {
        case PrinterTarget::None:
            return false;
        case PrinterTarget::File:
            return PathWritable(destination.where);
        case PrinterTarget::Pipe:
            return FoundOnPath(FirstWord(destination.where));
    }
    return false;
}

void ResetPrinter() {
    if (printer.open) {
        AbandonPrintout();
    }
    printer = PrinterState{};
    printerStatusSource = RealPrinterStatus;
}

std::uint8_t ReadPrinterStatus(int port) { return printerStatusSource(port); }

namespace {

// A destination that takes no more bytes is a printer out of paper, which DOS
// reported through its critical-error handler; once per printout.
void ReportPaperEnd(int error) {
    const bool full = error == ENOSPC || error == EDQUOT || error == EFBIG;
    if (full && !printer.failed) {
        ReportDeviceError(driveC, DeviceErrorCode::OutOfPaper);
    }
}

bool Send(std::string_view bytes) {
    const std::span<const std::uint8_t> raw(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                            bytes.size());
    if (!WriteOutsideFile(printer.fd, raw)) {
        ReportPaperEnd(errno);
        printer.failed = true;
        return false;
    }
    return true;
}

}  // namespace

bool FlushPrinter() {
    if (printer.pending.empty() || printer.fd < 0 || printer.failed) {
        printer.pending.clear();
        return !printer.failed;
    }
    const bool sent = Send(printer.pending);
    printer.pending.clear();
    return sent;
}

bool PrinterWrite(std::string_view bytes) {
    if (!printer.open && !OpenPrintout()) {
        return false;
    }
    if (printer.fd < 0 || printer.failed) {
        return false;
    }
    if (!printer.buffered) {
        return Send(bytes);
    }
    if (printer.pending.size() + bytes.size() > pendingCapacity && !FlushPrinter()) {
        return false;
    }
    if (bytes.size() >= pendingCapacity) {
        return Send(bytes);
    }
    printer.pending.append(bytes);
    return true;
}

bool ClosePrintoutStream() {
    bool delivered = FlushPrinter();
    if (printer.fd >= 0 && close(printer.fd) != 0) {
        delivered = false;
    }
    printer.fd = -1;
    if (!delivered) {
        printer.failed = true;
    }
    return delivered;
}

bool PrinterCommandEnded(int milliseconds) {
    const std::int64_t until = MonotonicMs() + milliseconds;
    while (!ReapChild(WNOHANG)) {
        const std::int64_t left = until - MonotonicMs();
        if (left <= 0) {
            return false;
        }
        Delay(static_cast<int>(std::min<std::int64_t>(left, commandLookMilliseconds)));
    }
    return true;
}

bool EndPrintout() {
    if (!printer.open) {
        return true;
    }
    bool delivered = ClosePrintoutStream();
    ReapChild(0);
    if (printer.childEnded && !printer.childSucceeded) {
        delivered = false;
    }
    printer = PrinterState{};
    return delivered;
}

void AbandonPrintout() {
    if (printer.child > 0) {
        printer.pending.clear();  // a command given up gets nothing more
        kill(-printer.child, SIGKILL);
    }
    if (printer.open) {
        EndPrintout();
    }
}
