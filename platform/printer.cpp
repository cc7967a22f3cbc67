// The printer stream (PRN) and the parallel-port status on Linux.
#include "printer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "dos_names.h"
#include "outside_file.h"
#include "signals.h"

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
    // ENOENT also covers a missing parent directory; the access check on that directory below then
    // fails.
    if (errno != ENOENT) {
        return false;
    }
    const std::size_t slash = path.rfind('/');
    // "out.txt" gives ".", "/out.txt" gives "/", and "a/out.txt" gives "a".
    const std::string directory =
        slash == std::string::npos ? std::string(".") : (slash == 0 ? std::string("/") : path.substr(0, slash));
    return access(directory.c_str(), W_OK | X_OK) == 0;
}

bool OpenFilePrintout(const std::string& path) {
    printer.fd = OpenFileForWriting(path, O_CREAT | O_APPEND);
    return printer.fd >= 0;
}

// Starts the command with the printout on its standard input. Its own output goes
// to /dev/null: a spooler's "request id" line must not land on the screen.
bool OpenPipePrintout(const std::string& command) {
    int ends[2];
    // Close-on-exec matters for the write end: if the command inherited a copy, it would hold its
    // own input open and never see end of file. The dup2 copies below don't carry the flag, so
    // they survive the exec.
    if (pipe2(ends, O_CLOEXEC) != 0) {
        return false;
    }
    const pid_t child = fork();
    if (child < 0) {
        close(ends[0]);
        close(ends[1]);
        return false;
    }
    if (child == 0) {
        DefaultSignalsForChild();
        const int null = open("/dev/null", O_RDWR);
        dup2(ends[0], STDIN_FILENO);
        if (null >= 0) {
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
        }
        // execl returns only on failure. _exit then leaves without running the parent's exit
        // handlers or flushing its copied stdio buffers, and status 127 makes FinishChild report
        // failure.
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // With the parent's read end gone, a write after the command has ended fails with EPIPE.
    close(ends[0]);
    printer.fd = ends[1];
    printer.child = child;
    // A command that ends early must make the write fail, not end the program.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    // Set after the fork, since an ignored signal stays ignored across exec and the command would
    // inherit it. FinishChild puts the old action back.
    sigaction(SIGPIPE, &ignore, &printer.oldPipeAction);
    return true;
}

bool OpenPrintout() {
    // Set before the attempt, so a failed opening also counts as a printout: further writes find
    // fd at -1 and return false without retrying until EndPrintout resets the state.
    printer.open = true;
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

// Waits for the piped command; true when it ended with status 0.
bool FinishChild() {
    // The write end must be closed before this call, or a command that reads to end of file would
    // never finish and the wait would not return.
    int status = 0;
    pid_t waited = 0;
    do {
        waited = waitpid(printer.child, &status, 0);
    } while (waited < 0 && errno == EINTR);
    sigaction(SIGPIPE, &printer.oldPipeAction, nullptr);
    printer.child = -1;
    // A command killed by a signal counts as failed, like one with a nonzero status.
    return waited >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::uint8_t RealPrinterStatus(int port) {
    if (printer.failed) {
        return printerNotReadyStatus;
    }
    if (port >= 0 && port < printerPorts) {
        // Port 0 gives "LPT1" and port 2 gives "LPT3". Other port numbers skip the lookup and
        // report on the PRN destination.
        const char name[] = {'L', 'P', 'T', static_cast<char>('1' + port), '\0'};
        const std::string device = Environment(name);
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
    // The printout must end before the state is overwritten, or its descriptor, its child and the
    // saved SIGPIPE action would be lost.
    if (printer.open) {
        EndPrintout();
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
    if (full && !printer.failed && deviceErrorHandler != nullptr) {
        deviceErrorHandler(driveC, DeviceErrorCode::OutOfPaper);
    }
}

}  // namespace

bool PrinterWrite(std::string_view bytes) {
    // Even an empty write opens the printout. After a failed write the descriptor stays open and
    // later calls try it again, but EndPrintout still returns false.
    if (!printer.open && !OpenPrintout()) {
        return false;
    }
    if (printer.fd < 0) {
        return false;
    }
    const std::span<const std::uint8_t> raw(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                            bytes.size());
    if (!WriteOutsideFile(printer.fd, raw)) {
        // Must come before failed is set, because ReportPaperEnd uses that flag to tell the first
        // failure from later ones.
        ReportPaperEnd(errno);
        printer.failed = true;
        return false;
    }
    return true;
}

bool EndPrintout() {
    if (!printer.open) {
        return true;
    }
    bool delivered = !printer.failed;
    // Closing gives a piped command its end of file, so it has to precede FinishChild. close can
    // also report a late write error, which counts as not delivered.
    if (printer.fd >= 0 && close(printer.fd) != 0) {
        delivered = false;
    }
    printer.fd = -1;
    if (printer.child > 0 && !FinishChild()) {
        delivered = false;
    }
    printer.open = false;
    printer.failed = false;
    return delivered;
}
